// The screen-space passes the frame runs over the scene texture. Every pass is a PostFX: it
// renders into texture-mode targets by drawing screen quads with GLSL programs and hands back
// the texture holding its result, so that the renderer chains passes by handing one pass's
// output to the next. Here: the full-screen pass every effect draws with, the separable blur
// shared by the effects (process-wide programs, a small cache of temporary textures and one
// target), bloom, depth of field, ambient occlusion, the luminance reduction and the final
// composer, which tone-maps the chain's output onto the screen with the overlay over it. Graphics thread only; GL stays out of this header.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class FrameBufferObject;
class Material3D;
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

/// Bloom: the bright parts of the input at half size, blurred there and again at a quarter and
/// an eighth of the size, the three weighed together into a half-size glow. The frame adds the
/// glow in its final composition; `apply` adds it to the input in a full-size RGB16F output.
class FXbloom : public PostFX {
public:
    /// Builds "frameBright.shd", "bloomGlow.shd", "bloomed.shd" and its own target, then the
    /// textures.
    FXbloom(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano);
    ~FXbloom() override;
    /// Makes every texture anew for the size: bright, blurred and glow at half size, quarter and
    /// eighth at a quarter and an eighth, all RGB 8 bits, and the output at full size, RGB16F.
    void resize(const TamanoPost& tamano) override;
    /// Bright pass into the bright texture, its blur into the blurred texture, that blurred again
    /// into the quarter and the quarter into the eighth, then the three weighed into the glow
    /// texture, which it returns.
    const SimpleTextureInterface* applyGlow();
    /// `applyGlow`, then the combine of input and glow (units 0 and 1) into the output through
    /// the renderer's target.
    const SimpleTextureInterface* apply() override;

    const SimpleTextureInterface* input = nullptr;
    const SimpleTextureInterface* input2 = nullptr;
    std::unique_ptr<FrameBufferObject> brightTarget;
    std::unique_ptr<ShaderProgram> brightProgram;
    std::unique_ptr<ShaderProgram> glowProgram;
    std::unique_ptr<ShaderProgram> combineProgram;
    std::unique_ptr<TexturaGL> brightTexture;
    std::unique_ptr<TexturaGL> blurredTexture;
    std::unique_ptr<TexturaGL> quarterTexture;
    std::unique_ptr<TexturaGL> eighthTexture;
    std::unique_ptr<TexturaGL> glowTexture;
    std::unique_ptr<TexturaGL> output;
};

/// Depth of field, worked out at half the screen's size: a first pass makes the smaller image with
/// each texel's blur from the focus distance and the depth input's alpha (metres from the eye),
/// two passes of one program ("paso" 0 across, 1 down) blur what lies away from the focus, and a
/// last pass lays the blurred image over the sharp one as far as each pixel's blur reaches.
class FXDepthField : public PostFX {
public:
    /// The quality names, index 0 to 4; the program is built with "DOF_" + name + "_QUALITY".
    static constexpr const char* kQualityNames[5] = {"MIN", "LOW", "MEDIUM", "HIGH", "MAX"};

    /// Stores the settings (a quality outside 0 to 4 is clamped into it), then `resize`.
    FXDepthField(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, bool fixed, bool dynamic,
                 int quality, float depthResFactor);
    ~FXDepthField() override;
    /// Makes the textures anew (the two of half size RGBA16F, the output RGB16F of the screen's
    /// size); the first call builds the three programs from "depthField.shd" with the quality,
    /// fixed and dynamic defines (and DOF_PREPARE or DOF_COMPOSE) set only for that build. Then
    /// sets "frame" 0, "frame_depth" 1, "frame_blur" 2, "foco" 1.8, "scr_resX", "scr_resY" (the
    /// smaller image's size for the blur), "escala" and "depth_res_factor".
    void resize(const TamanoPost& tamano) override;
    /// The four passes into `output`; null while disabled.
    const SimpleTextureInterface* apply() override;
    std::vector<std::string> requiredExtensions() const override { return {}; }

    /// The focus values of the frame; the camera distance is kept at least 0.6.
    void setFocus(double blurAmount, double focusDistance, double cameraPitch, double cameraDistance);
    /// -blurAmount x 0.6 x (6 / cameraDistance + 0.2 x cameraPitch), sent as "factor".
    double factor() const;
    /// How far from the eye (metres) the picture stays sharp beyond the focus: the object ball
    /// the cue is aimed at lies within it. Sent as "nitidoHasta"; the blur grows only past it
    /// (and in front of the focus).
    void setSharpReach(double metros) { sharpReach = metros; }

    std::unique_ptr<ShaderProgram> prepareProgram;
    std::unique_ptr<ShaderProgram> program;
    std::unique_ptr<ShaderProgram> composeProgram;
    const SimpleTextureInterface* colorInput = nullptr;
    const SimpleTextureInterface* depthInput = nullptr;
    std::unique_ptr<TexturaGL> halfTexture;
    std::unique_ptr<TexturaGL> passTexture;
    std::unique_ptr<TexturaGL> output;
    double cameraPitch = 0.0;
    double focusDistance = 0.0;
    double cameraDistance = 0.6;
    double blurAmount = 0.0;
    double sharpReach = 0.0;  ///< metres from the eye; at most the focus means none
    bool focusSet = false;
    float depthResFactor = 1.0f;
    bool dynamic = false;
    bool fixed = false;
    int quality = 0;
};

/// Subpixel morphological antialiasing in three passes over its input: edges (pass 1, which
/// marks the edge pixels in the stencil), blending weights on those pixels only (pass 2, with the
/// area and search tables) and the neighbourhood blending into `edgesTexture` (pass 3).
class FXSmaa : public PostFX {
public:
    /// The preset defines, by the preset clamped into 0 to 3.
    static constexpr const char* kPresetDefines[4] = {"SMAA_PRESET_LOW", "SMAA_PRESET_MEDIUM", "SMAA_PRESET_HIGH",
                                                      "SMAA_PRESET_ULTRA"};

    /// Builds "smaa1.shd" to "smaa3.shd" with the preset's define set only for those builds,
    /// uploads the two tables (swizzled to R,R,R,1 and R,G,0,1 where the context can), makes
    /// its target, then `resize`.
    FXSmaa(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, int preset);
    ~FXSmaa() override;
    /// Sets "SMAA_RT_METRICS" = (1/w, 1/h, w, h) on the three programs and makes the edges and
    /// blend textures anew (RGBA 8 bits, the blend texture with the identity swizzle).
    void resize(const TamanoPost& tamano) override;
    /// The three passes; returns `edgesTexture`, which then holds the result.
    const SimpleTextureInterface* apply() override;
    std::vector<std::string> requiredExtensions() const override { return {"EXT_texture_swizzle"}; }

    std::array<std::unique_ptr<ShaderProgram>, 3> programs;
    std::unique_ptr<TexturaGL> searchTexture;
    std::unique_ptr<TexturaGL> areaTexture;
    std::unique_ptr<TexturaGL> edgesTexture;
    std::unique_ptr<TexturaGL> blendTexture;
    std::unique_ptr<FrameBufferObject> smaaTarget;
    const SimpleTextureInterface* input = nullptr;
    int preset = 0;
};

/// Screen-space ambient occlusion from a normal texture whose alpha holds the eye depth, at half
/// size, blurred separably (`blurMode` 0), bilaterally (1) or not at all (any other mode).
class FXssao : public PostFX {
public:
    /// Builds the five programs with their uniforms, the three half-size RGB8 textures, its own
    /// target and the noise texture from "noiseSSAO.bmp"; without the noise the pass stays
    /// disabled.
    FXssao(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano);
    ~FXssao() override;
    /// The occlusion (blurred unless the mode says otherwise); null while disabled.
    const SimpleTextureInterface* apply() override;

    const SimpleTextureInterface* normalInput = nullptr;
    /// Holds the noise texture as its only stage once it loaded.
    std::unique_ptr<Material3D> noiseMaterial;
    std::unique_ptr<ShaderProgram> ssaoProgram;
    std::unique_ptr<ShaderProgram> bilateralX;
    std::unique_ptr<ShaderProgram> bilateralY;
    std::unique_ptr<ShaderProgram> blurH;
    std::unique_ptr<ShaderProgram> blurV;
    std::unique_ptr<TexturaGL> rawAo;
    std::unique_ptr<TexturaGL> blurTemp;
    std::unique_ptr<TexturaGL> blurredAo;
    std::unique_ptr<FrameBufferObject> aoTarget;
    int blurMode = 0;
};

/// Luminance reduction: the renderer's frame blitted into a 512 x 512 level, then halved nine
/// times down to a 1 x 1 texture holding the frame's average luminance. The frame does not run
/// it, and the renderer does not make it.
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
/// units 0 and 1 as one screen quad into the bound framebuffer, tone-mapped with its values. With
/// a `glowTexture` (bloom's glow) on unit 2, the glow is added to the scene at `glowStrength`
/// before the tone curve, through the program built again with CON_BRILLO.
class FXSceneComposer : public PostFX {
public:
    /// `program` is the renderer's "finalFrame.shd" (it outlives the pass); the renderer's
    /// starting tone values are sent at once.
    FXSceneComposer(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, const ShaderProgram* program);
    ~FXSceneComposer() override;
    /// At the size of the renderer's target (the screen size before it was ever bound); returns
    /// null. The glow's program is built at the first glow.
    const SimpleTextureInterface* apply() override;

    const ToneParams& toneParams() const { return toneParams_; }
    /// Stores the four values and sends them as the uniforms "exposure", "maxInputLevel",
    /// "gammaInv" and "grayMix" (unless a forced program is set), to both programs.
    void setToneParams(const ToneParams& valores);

    const SimpleTextureInterface* sceneTexture = nullptr;
    const SimpleTextureInterface* overlayTexture = nullptr;
    /// Bloom's glow, or null for none.
    const SimpleTextureInterface* glowTexture = nullptr;
    /// How much of the glow is added: 1, less while the frame fades to black.
    float glowStrength = 1.0f;
    /// "finalFrame.shd" built with CON_BRILLO, once a glow was composed.
    std::unique_ptr<ShaderProgram> glowProgram;

private:
    void enviarTonos(const ShaderProgram& programa) const;

    const ShaderProgram* program_;
    ToneParams toneParams_;
};
