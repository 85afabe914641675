// The screen-space passes the frame runs over the scene texture. Every pass is a PostFX: it
// renders into texture-mode targets by drawing screen quads with GLSL programs and hands back
// the texture holding its result, so that the renderer chains passes by handing one pass's
// output to the next. Here: the full-screen pass every effect draws with, the separable blur
// shared by the effects (process-wide programs, a small cache of temporary textures and one
// target), bloom, the luminance reduction and the final composer, which tone-maps the chain's
// output onto the screen with the overlay over it. Depth of field, SMAA and ambient occlusion
// hand back their colour input unchanged. Graphics thread only; GL stays out of this header.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class FrameBufferObject;
class ShaderProgram;
class SimpleTextureInterface;
class TexturaGL;

/// What a pass is made with and resized to: the screen size and two values handed on as they
/// are (60 and 32 for bloom, depth of field and SMAA; the colour depth and 32 for the others).
struct TamanoPost {
    int width = 0;
    int height = 0;
    int a = 0;
    int b = 0;
};

/// Draws one screen quad of `width` x `height` pixels into the bound framebuffer (the caller
/// binds it) with the viewport set to that size: texture i of `textures` on unit GL_TEXTURE0 + i
/// (none bound for a null entry), unit 0 left active, depth testing off, `program` in use
/// unless it is -1 or a forced program is set (then the current program stays). Once the blur
/// programs are loaded, the units read through the passes' sampler (linear, clamped, no depth
/// comparison), unbound again afterwards. The enable bits and the viewport are as before
/// afterwards, and no program is in use when this pass set one.
void drawFullscreenPass(int width, int height, int program, std::initializer_list<const SimpleTextureInterface*> textures);
/// The same at the size of `target`'s current attachments.
void drawFullscreenPass(const FrameBufferObject& target, int program,
                        std::initializer_list<const SimpleTextureInterface*> textures);

/// Builds the blur programs from "../data/common/shaders/blurH.shd" and "blurV.shd" (the
/// previous ones released first), points each one's "colormap" at unit 0 and makes the sampler
/// the full-screen passes read through. Throws the program builder's error.
void loadBlurPrograms();
/// Blurs `source` into `destination`: vertically into a temporary texture of the destination's
/// size and formats, then horizontally into the destination, through the shared blur target
/// (framebuffer 0 bound afterwards). "blur" is the source's width for the horizontal program and
/// its height for the vertical one. Temporaries are kept for reuse, at most ten, the oldest
/// deleted first.
void blurTexture(const SimpleTextureInterface& source, const TexturaGL& destination);
/// Deletes the blur programs, temporaries, target and the passes' sampler (while their context
/// is current).
void releaseBlurResources();
/// The horizontal and vertical blur programs and the temporaries, oldest first.
const ShaderProgram& horizontalBlurProgram();
const ShaderProgram& verticalBlurProgram();
const std::vector<std::unique_ptr<TexturaGL>>& blurTemporaries();

class PostFX {
public:
    PostFX(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano);
    virtual ~PostFX();
    PostFX(const PostFX&) = delete;
    PostFX& operator=(const PostFX&) = delete;

    /// Takes a new size record.
    virtual void resize(const TamanoPost& tamano);
    /// Runs the pass on the inputs set in its fields; its output texture, or null for none.
    virtual const SimpleTextureInterface* apply() = 0;
    /// GL extensions the pass depends on.
    virtual std::vector<std::string> requiredExtensions() const { return {}; }

    bool enabled = true;
    /// Raised by the renderer when it sets new inputs.
    bool dirty = false;
    std::shared_ptr<FrameBufferObject> target;
    int screenWidth = 0;
    int screenHeight = 0;
    /// The whole record of the last construction or resize.
    TamanoPost tamano;
};

/// Bloom: the bright parts of the input at half size, blurred and added back, into a
/// full-size RGB16F output.
class FXbloom : public PostFX {
public:
    /// Builds "frameBright.shd", "bloomed.shd" and its own target, then the textures.
    FXbloom(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano);
    ~FXbloom() override;
    /// Makes every texture anew for the size: bright and blurred at half size, quarter and eighth
    /// (black) at a quarter and an eighth, all RGB 8 bits, and the output at full size, RGB16F.
    void resize(const TamanoPost& tamano) override;
    /// Bright pass into the bright texture, its blur, then the combine of input, input2,
    /// blurred, quarter and eighth (units 0 to 4) into the output through the renderer's target.
    const SimpleTextureInterface* apply() override;

    const SimpleTextureInterface* input = nullptr;
    const SimpleTextureInterface* input2 = nullptr;
    std::unique_ptr<FrameBufferObject> brightTarget;
    std::unique_ptr<ShaderProgram> brightProgram;
    std::unique_ptr<ShaderProgram> combineProgram;
    std::unique_ptr<TexturaGL> brightTexture;
    std::unique_ptr<TexturaGL> blurredTexture;
    std::unique_ptr<TexturaGL> quarterTexture;
    std::unique_ptr<TexturaGL> eighthTexture;
    std::unique_ptr<TexturaGL> output;
};

/// Depth of field over a colour input and a depth input.
class FXDepthField : public PostFX {
public:
    FXDepthField(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, bool fijo, bool dinamico,
                 int calidad, float proporcion);
    const SimpleTextureInterface* apply() override { return enabled ? entradaColor : nullptr; }
    std::vector<std::string> requiredExtensions() const override { return {"XXX"}; }

    /// The focus values of the frame; the distance is kept at least 0.6.
    void setFocus(float mezcla, float distanciaMenosRadio, float focal, float distancia);

    const SimpleTextureInterface* entradaColor = nullptr;
    const SimpleTextureInterface* entradaProfundidad = nullptr;
    bool fijo = false;
    bool dinamico = false;
    int calidad = 0;
    /// Depth-texture width over window width.
    float proporcion = 1.0f;
    float mezclaFoco = 0.0f;
    float distanciaFocoMenosRadio = 0.0f;
    float focal = 0.0f;
    float distanciaFoco = 0.6f;
};

/// Subpixel antialiasing at a level.
class FXSmaa : public PostFX {
public:
    FXSmaa(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, int nivel);
    const SimpleTextureInterface* apply() override { return entrada; }
    std::vector<std::string> requiredExtensions() const override { return {"EXT_texture_swizzle"}; }
    const SimpleTextureInterface* entrada = nullptr;
    int nivel = 0;
};

/// Ambient occlusion (built with the others, never run by the frame); mode 0 or 1.
class FXssao : public PostFX {
public:
    using PostFX::PostFX;
    const SimpleTextureInterface* apply() override { return enabled ? entrada : nullptr; }
    const SimpleTextureInterface* entrada = nullptr;
    int mode = 0;
};

/// Luminance reduction: the renderer's frame blitted into a 512 x 512 level, then halved nine
/// times down to a 1 x 1 texture holding the frame's average luminance. Built with the others;
/// the frame does not run it.
class FXHdr : public PostFX {
public:
    static constexpr int kNiveles = 10;

    /// Makes the target and the ten RGBA16F levels (512 down to 1), builds "hdrLumi1.shd" and
    /// "hdrLumi2.shd" and sets the first one's "frameSize" to 512.
    FXHdr(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano);
    ~FXHdr() override;
    /// The 1 x 1 level after the blit from the renderer's target (at its current attachment
    /// size) and nine reducing passes.
    const SimpleTextureInterface* apply() override;

    std::unique_ptr<FrameBufferObject> reductionTarget;
    std::array<std::unique_ptr<TexturaGL>, kNiveles> levels;
    std::unique_ptr<ShaderProgram> firstProgram;
    std::unique_ptr<ShaderProgram> nextProgram;
};

/// The composer's tone values.
struct ToneParams {
    float exposure = 3.0f;
    float maxInputLevel = 0.8941176f;  ///< 228 / 255
    float gammaInv = 0.55f;
    float grayMix = 0.87f;
    bool operator==(const ToneParams&) const = default;
};

/// The final composition: draws `sceneTexture` (the post-chain output) and `overlayTexture` on
/// units 0 and 1 as one screen quad into the bound framebuffer, tone-mapped with its values.
class FXSceneComposer : public PostFX {
public:
    /// `program` is the renderer's "finalFrame.shd" (it outlives the pass); the renderer's
    /// starting tone values are sent at once.
    FXSceneComposer(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, const ShaderProgram* program);
    /// At the size of the renderer's target (the screen size before it was ever bound); returns
    /// null.
    const SimpleTextureInterface* apply() override;

    const ToneParams& toneParams() const { return toneParams_; }
    /// Stores the four values and sends them as the uniforms "exposure", "maxInputLevel",
    /// "gammaInv" and "grayMix" (unless a forced program is set).
    void setToneParams(const ToneParams& valores);

    const SimpleTextureInterface* sceneTexture = nullptr;
    const SimpleTextureInterface* overlayTexture = nullptr;

private:
    const ShaderProgram* program_;
    ToneParams toneParams_;
};
