// The screen-space passes the frame runs over the scene texture, in their least form: every
// pass keeps the inputs, flags and sizes the renderer hands it, and bloom, depth of field and
// SMAA hand back their colour input unchanged, so a frame built with them shows the scene as
// drawn. The final composer really draws: the post-chain output and the overlay on texture
// units 0 and 1 through its program, with its four parameters as uniforms. Graphics thread
// only; GL stays out of this header.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class FrameBufferObject;
class ShaderProgram;
class SimpleTextureInterface;

/// What a pass is made with and resized to: the screen size and two values handed on as they
/// are (60 and 32 for bloom, depth of field and SMAA; the colour depth and 32 for the others).
struct TamanoPost {
    int width = 0;
    int height = 0;
    int a = 0;
    int b = 0;
};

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

/// Bloom: the same input in both of its input slots.
class FXbloom : public PostFX {
public:
    using PostFX::PostFX;
    const SimpleTextureInterface* apply() override { return entradas[0]; }
    std::array<const SimpleTextureInterface*, 2> entradas{};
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

/// Luminance reduction (built with the others, never run by the frame).
class FXHdr : public PostFX {
public:
    using PostFX::PostFX;
    const SimpleTextureInterface* apply() override { return entrada; }
    const SimpleTextureInterface* entrada = nullptr;
};

/// The final composition: draws `entradas` (post-chain output, overlay) on units 0 and 1 as one
/// screen quad into the bound frame buffer, depth test off.
class FXSceneComposer : public PostFX {
public:
    /// Exposure, maxInputLevel, gammaInv and grayMix at creation.
    static constexpr std::array<float, 4> kParametrosIniciales{3.0f, 0.8941176f, 0.55f, 0.87f};

    /// `programa` is the renderer's "finalFrame.shd" (it outlives the pass); the parameters are
    /// sent at once.
    FXSceneComposer(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano, const ShaderProgram* programa);
    const SimpleTextureInterface* apply() override;

    const std::array<float, 4>& parametros() const { return parametros_; }
    /// Stores the four values and sends them as the uniforms `exposure`, `maxInputLevel`,
    /// `gammaInv` and `grayMix` (unless a forced program is set).
    void setParametros(const std::array<float, 4>& valores);

    std::array<const SimpleTextureInterface*, 2> entradas{};

private:
    const ShaderProgram* programa_;
    std::array<float, 4> parametros_;
};
