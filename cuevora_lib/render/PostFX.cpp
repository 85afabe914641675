/*
 * Turns rendered images into new ones by drawing screen-sized quads: an effect attaches a
 * destination texture to a framebuffer object, sends its uniforms, and calls drawFullscreenPass
 * with the program and its inputs in texture unit order. Uniform helpers leave no program in use,
 * so they have to run before the draw, which selects the program itself. The blur programs, their
 * temporaries and the sampler live in one process-wide record that loadBlurPrograms fills and
 * releaseBlurResources empties. Compile-time shader variants go through global defines, set just
 * before a build and removed after it even when the build throws. Results are textures owned by
 * the effect, so a returned pointer lasts only until that effect is resized or destroyed, and the
 * next run overwrites its contents.
 */
#include "render/PostFX.h"

#include "render/DrawingPrimitives.h"
#include "render/FrameBufferObject.h"
#include "render/HiloGrafico.h"
#include "render/SmaaTables.h"
#include "render/TexturaGL.h"
#include "scene/Material3D.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "scene/TextureStage.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kCarpetaShaders = "../data/common/shaders/";

// A failed build throws out of here, and the unique_ptr then destroys the half-made program.
std::unique_ptr<ShaderProgram> construirPrograma(const char* archivo) {
    auto p = std::make_unique<ShaderProgram>();
    p->build(ShaderInfo(std::string(kCarpetaShaders) + archivo));
    return p;
}

/// Sets a float uniform of `program` with the program in use (nothing while a forced program
/// is set); a name the program lacks is skipped.
void fijarFloat(const ShaderProgram& program, const char* nombre, float valor) {
    if (!program.use()) return;
    const GLint lugar = glGetUniformLocation(static_cast<GLuint>(program.getId()), nombre);
    if (lugar != -1) glUniform1f(lugar, valor);
    // Leaves no program in use rather than the one used before, so a caller cannot set uniforms
    // between selecting a program and drawing with it.
    glUseProgram(0);
}

/// Sets an int uniform of `program` the same way.
void fijarEntero(const ShaderProgram& program, const char* nombre, int valor) {
    if (!program.use()) return;
    const GLint lugar = glGetUniformLocation(static_cast<GLuint>(program.getId()), nombre);
    if (lugar != -1) glUniform1i(lugar, valor);
    glUseProgram(0);
}

/// Sets a vec2 uniform of `program` the same way.
void fijarVec2(const ShaderProgram& program, const char* nombre, float x, float y) {
    if (!program.use()) return;
    const GLint lugar = glGetUniformLocation(static_cast<GLuint>(program.getId()), nombre);
    if (lugar != -1) glUniform2f(lugar, x, y);
    glUseProgram(0);
}

// The pixel pointer may be null for textures that a pass fills later. Data that is passed must
// match the unpack alignment in force at the call.
std::unique_ptr<TexturaGL> nuevaTextura(int w, int h, GLenum interno, GLenum formato, GLenum tipo,
                                        const void* datos = nullptr) {
    auto t = std::make_unique<TexturaGL>();
    t->create(w, h, interno, formato, tipo, datos);
    return t;
}

/// An RGB 8-bit texture of black texels.
std::unique_ptr<TexturaGL> texturaNegra(int w, int h) {
    // Rows of the upload are 4-byte aligned by default.
    const std::size_t fila = (static_cast<std::size_t>(std::max(w, 0)) * 3 + 3) / 4 * 4;
    // A width of 5 needs 15 bytes of texels, which rounds up to 16 per row; with a height of 3 the
    // buffer is 16 x 3 + 4 = 52 bytes. The 4 spare bytes keep the vector from being empty when a
    // side is 0, so a real pointer is still passed.
    const std::vector<std::uint8_t> ceros(fila * static_cast<std::size_t>(std::max(h, 0)) + 4, 0);
    return nuevaTextura(w, h, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, ceros.data());
}

/// The process-wide blur resources, and the sampler the full-screen passes read through.
struct RecursosBlur {
    ShaderProgram horizontal;
    ShaderProgram vertical;
    std::vector<std::unique_ptr<TexturaGL>> temporales;
    // Made by the first blurTexture call and then re-attached to a different texture for each
    // pass.
    std::shared_ptr<FrameBufferObject> objetivo;
    // Zero means no sampler exists, and the passes then read with the textures' own parameters.
    GLuint muestreador = 0;
};

/// Every texture is made with depth comparison on; it means nothing for colour textures, but
/// software rasterisers still pay for it on every read. The passes read their inputs through a
/// sampler with the textures' own filtering and wrapping and comparison off.
void crearMuestreador(RecursosBlur& r) {
    // Sampler objects are core from OpenGL 3.3, so older contexts keep 0 here. An existing sampler
    // is kept, which is why a reload deletes it first.
    if (r.muestreador != 0 || !GLEW_VERSION_3_3) return;
    glGenSamplers(1, &r.muestreador);
    glSamplerParameteri(r.muestreador, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r.muestreador, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r.muestreador, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(r.muestreador, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(r.muestreador, GL_TEXTURE_COMPARE_MODE, GL_NONE);
}

// Setting the name back to 0 makes a second call harmless and lets crearMuestreador make a new
// one.
void borrarMuestreador(RecursosBlur& r) {
    if (r.muestreador != 0) glDeleteSamplers(1, &r.muestreador);
    r.muestreador = 0;
}

// Constructed at the first call and kept until the process ends. Releasing only empties the
// record, so it can be filled again later.
RecursosBlur& blur() {
    static RecursosBlur r;
    return r;
}

// Bounds the memory held when destination sizes keep changing, as they do after window resizes.
constexpr std::size_t kMaxTemporales = 10;

}  // namespace

// ---- the full-screen pass -------------------------------------------------------------------------

void drawFullscreenPass(int width, int height, int program,
                        std::initializer_list<const SimpleTextureInterface*> textures) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawFullscreenPass");
    // Saves the depth test switch and the viewport, both changed below. Texture bindings and the
    // active unit are not part of these groups, so they stay changed after the pop.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_DEPTH_TEST);
    const GLuint muestreador = blur().muestreador;
    GLuint unidad = 0;
    for (const SimpleTextureInterface* t : textures) {
        glActiveTexture(GL_TEXTURE0 + unidad);
        // A null entry binds 0 so that the program cannot read a texture left on that unit by an
        // earlier pass.
        glBindTexture(GL_TEXTURE_2D, t ? static_cast<GLuint>(t->getTextureId()) : 0);
        // A bound sampler overrides the filtering, wrapping and comparison state of whatever
        // texture is on the unit.
        if (muestreador != 0) glBindSampler(unidad, muestreador);
        ++unidad;
    }
    glActiveTexture(GL_TEXTURE0);
    // A forced program takes precedence over the one asked for. The same flag decides the reset
    // below, so a program that was not set here is not cleared here either.
    const bool propio = program != -1 && forcedShaderProgram() == -1;
    if (propio) glUseProgram(static_cast<GLuint>(program));
    glViewport(0, 0, width, height);
    drawScreenQuad(static_cast<float>(width), static_cast<float>(height), 1.0f, {0.0f, 0.0f, 0.0f});
    if (propio) glUseProgram(0);
    // Sampler bindings belong to the units, not the textures, so leaving them would impose linear,
    // clamped reads on later drawing that uses these units.
    if (muestreador != 0)
        for (GLuint u = 0; u < unidad; ++u) glBindSampler(u, 0);
    glPopAttrib();
}

void drawFullscreenPass(const FrameBufferObject& target, int program,
                        std::initializer_list<const SimpleTextureInterface*> textures) {
    // Reads the size when called, so the target must already have this pass's texture attached.
    drawFullscreenPass(target.width, target.height, program, textures);
}

// ---- the separable blur ------------------------------------------------------------------------

void loadBlurPrograms() {
    RecursosBlur& r = blur();
    // Releasing first makes this function usable as a reload as well as a first load.
    r.horizontal.release();
    r.vertical.release();
    borrarMuestreador(r);
    crearMuestreador(r);
    r.horizontal.build(ShaderInfo(std::string(kCarpetaShaders) + "blurH.shd"));
    r.vertical.build(ShaderInfo(std::string(kCarpetaShaders) + "blurV.shd"));
    for (const ShaderProgram* p : {&r.horizontal, &r.vertical}) {
        // Skipping is harmless for a freshly linked program, because GLSL sampler uniforms start
        // at 0, the very unit wanted here.
        if (!p->use()) continue;
        const GLint lugar = glGetUniformLocation(static_cast<GLuint>(p->getId()), "colormap");
        if (lugar != -1) glUniform1i(lugar, 0);
        glUseProgram(0);
    }
}

void blurTexture(const SimpleTextureInterface& source, const TexturaGL& destination) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("blurTexture");
    RecursosBlur& r = blur();
    const TexturaGL* temporal = nullptr;
    // Size alone is not enough for reuse: the three format fields must match too, so that the
    // intermediate image keeps the destination's precision and channels.
    for (const auto& t : r.temporales)
        if (t->width == destination.width && t->height == destination.height &&
            t->internalFormat == destination.internalFormat && t->pixelFormat == destination.pixelFormat &&
            t->pixelType == destination.pixelType) {
            temporal = t.get();
            break;
        }
    if (!temporal) {
        r.temporales.push_back(nuevaTextura(destination.width, destination.height, destination.internalFormat,
                                            destination.pixelFormat, destination.pixelType));
        // The new temporary sits at the back while the loop below erases from the front, so it
        // survives the trimming. The pointer also stays good when the vector shifts, since the
        // texture itself is on the heap.
        temporal = r.temporales.back().get();
        while (r.temporales.size() > kMaxTemporales) r.temporales.erase(r.temporales.begin());
    }
    if (!r.objetivo) r.objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);

    // Both values come from the source even though the second pass reads the temporary. Blurring
    // 960 x 540 into 480 x 270 sends 960 and 540, not 480 and 270.
    fijarFloat(r.horizontal, "blur", static_cast<float>(source.getWidth()));
    fijarFloat(r.vertical, "blur", static_cast<float>(source.getHeight()));

    const SimpleTextureInterface* paso1[1] = {temporal};
    r.objetivo->bindTextures(paso1, 1);
    // Any change of size happens in this pass, since the temporary already has the destination's
    // size. The source may therefore be larger or smaller than the destination.
    drawFullscreenPass(*r.objetivo, r.vertical.getId(), {&source});
    const SimpleTextureInterface* paso2[1] = {&destination};
    // The temporary has to be detached before it is read, because sampling a texture that is also
    // being rendered to is undefined in OpenGL.
    r.objetivo->bindTextures(paso2, 1);
    drawFullscreenPass(*r.objetivo, r.horizontal.getId(), {temporal});
    r.objetivo->unbind();
}

// After this, loadBlurPrograms has to run again before the next blur; the temporaries and the
// target come back on demand.
void releaseBlurResources() {
    RecursosBlur& r = blur();
    r.horizontal.release();
    r.vertical.release();
    r.temporales.clear();
    r.objetivo.reset();
    borrarMuestreador(r);
}

const ShaderProgram& horizontalBlurProgram() { return blur().horizontal; }
const ShaderProgram& verticalBlurProgram() { return blur().vertical; }
// The reference stays valid, but blurTexture may add or erase entries, so pointers taken from it
// should not be kept across blurs.
const std::vector<std::unique_ptr<TexturaGL>>& blurTemporaries() { return blur().temporales; }

// ---- the passes -----------------------------------------------------------------------------------

PostFX::PostFX(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t)
    : target(std::move(objetivo)), screenWidth(t.width), screenHeight(t.height), tamano(t) {}

PostFX::~PostFX() = default;

// Only records the size. FXssao and FXHdr do not override it, so they keep the textures made in
// their constructors.
void PostFX::resize(const TamanoPost& t) {
    screenWidth = t.width;
    screenHeight = t.height;
    tamano = t;
}

namespace {

/// Draws `programa` over the whole of `destino`, bound as `objetivo`'s one colour texture. Every
/// texel is written, so nothing is cleared first (a clear is a full-screen pass of its own on a
/// software renderer).
void paseCompleto(FrameBufferObject& objetivo, const TexturaGL& destino, const ShaderProgram& programa,
                  std::initializer_list<const SimpleTextureInterface*> entradas) {
    const SimpleTextureInterface* d[1] = {&destino};
    // Attaching comes before drawing because drawFullscreenPass takes its viewport from the
    // target's current size. The target is left bound, and callers that need it unbound do that
    // themselves.
    objetivo.bindTextures(d, 1);
    drawFullscreenPass(objetivo, programa.getId(), entradas);
}

}  // namespace

// ---- depth of field ----------------------------------------------------------------------------

FXDepthField::FXDepthField(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t, bool fixedIn,
                           bool dynamicIn, int qualityIn, float depthResFactorIn)
    : PostFX(std::move(objetivo), t), depthResFactor(depthResFactorIn), dynamic(dynamicIn), fixed(fixedIn),
      quality(std::clamp(qualityIn, 0, 4)) {
    // A virtual call inside a constructor reaches this class's own version, which makes the
    // textures and builds the programs.
    resize(t);
}

// Defined here because the header only forward-declares the program and texture types, and
// unique_ptr needs them complete to delete them. The other effects that own such objects follow
// the same pattern.
FXDepthField::~FXDepthField() = default;

void FXDepthField::resize(const TamanoPost& t) {
    PostFX::resize(t);
    halfTexture.reset();
    passTexture.reset();
    output.reset();
    // The blur is worked out at half size; alpha carries each texel's blur from one pass to the
    // next.
    const int mitadW = std::max(t.width / 2, 1), mitadH = std::max(t.height / 2, 1);
    halfTexture = nuevaTextura(mitadW, mitadH, GL_RGBA16F, GL_RGBA, GL_FLOAT);
    passTexture = nuevaTextura(mitadW, mitadH, GL_RGBA16F, GL_RGBA, GL_FLOAT);
    output = nuevaTextura(t.width, t.height, GL_RGB16F, GL_RGB, GL_FLOAT);
    // Programs do not depend on the size, so a later resize keeps them and only sends their
    // uniforms again.
    if (!program || program->getId() <= 0) {
        // The defines choose the program's variant; they must not reach any other build.
        const std::vector<std::string> defines = {std::string("DOF_") + kQualityNames[quality] + "_QUALITY",
                                                  fixed ? "DOF_FIXED" : "", dynamic ? "DOF_DYNAMIC" : ""};
        const auto construir = [&defines](const char* extra) {
            std::vector<std::string> todas = defines;
            todas.emplace_back(extra);
            for (const std::string& d : todas)
                if (!d.empty()) ShaderInfo::setDefine(d, "");
            // Defines are global to ShaderInfo, so both the normal and the throwing path remove
            // them.
            try {
                auto p = construirPrograma("depthField.shd");
                for (const std::string& d : todas)
                    if (!d.empty()) ShaderInfo::removeDefine(d);
                return p;
            } catch (...) {
                for (const std::string& d : todas)
                    if (!d.empty()) ShaderInfo::removeDefine(d);
                throw;
            }
        };
        prepareProgram = construir("DOF_PREPARE");
        // The variant without an extra define is the blur itself, run twice by apply with a
        // different "paso".
        program = construir("");
        composeProgram = construir("DOF_COMPOSE");
    }
    // The three variants get the same list of uniforms; names that a variant lacks are skipped by
    // the helpers.
    for (const ShaderProgram* p : {prepareProgram.get(), program.get(), composeProgram.get()}) {
        fijarEntero(*p, "frame", 0);
        fijarEntero(*p, "frame_depth", 1);
        fijarEntero(*p, "frame_blur", 2);
        // A starting value: apply replaces it with focusDistance in the prepare and compose
        // programs.
        fijarFloat(*p, "foco", 1.8f);
        fijarFloat(*p, "depth_res_factor", depthResFactor);
        // The blur's directions step over the smaller image's texels.
        const bool mitad = p == program.get();
        // For a 1920 x 1080 screen the blur program gets 960 x 540 and the other two get 1920 x
        // 1080.
        fijarFloat(*p, "scr_resX", static_cast<float>(mitad ? mitadW : t.width));
        fijarFloat(*p, "scr_resY", static_cast<float>(mitad ? mitadH : t.height));
        // The ratio of the smaller image to the screen: 960 / 1920 = 0.5, slightly less for odd
        // widths, and 1 for a width of 1 because the half size is never below 1.
        fijarFloat(*p, "escala", static_cast<float>(mitadW) / static_cast<float>(std::max(t.width, 1)));
    }
}

void FXDepthField::setFocus(double blur, double focus, double pitch, double distance) {
    blurAmount = blur;
    focusDistance = focus;
    cameraPitch = pitch;
    // The sign is dropped and the floor applied because factor() divides by this value; 6 / 0.6
    // limits that term to 10.
    cameraDistance = std::max(std::fabs(distance), 0.6);
    focusSet = true;
}

// With a blur of 1, a distance of 2 and a pitch of 0.5 this is -1 x 0.6 x (3 + 0.1) = -1.86.
// Closer cameras give a larger magnitude, and a blur of 0 gives no effect.
double FXDepthField::factor() const { return -blurAmount * 0.6 * (6.0 / cameraDistance + 0.2 * cameraPitch); }

const SimpleTextureInterface* FXDepthField::apply() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXDepthField::apply");
    if (!enabled) return nullptr;
    // The blur program is left out because it takes each texel's blur from the alpha written by
    // the prepare pass.
    for (const ShaderProgram* p : {prepareProgram.get(), composeProgram.get()}) {
        fijarFloat(*p, "factor", static_cast<float>(factor()));
        fijarFloat(*p, "foco", static_cast<float>(focusDistance));
        fijarFloat(*p, "nitidoHasta", static_cast<float>(sharpReach));
    }
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    // With blending on, results would mix with the old contents of textures that are not cleared,
    // and alpha would be treated as opacity instead of the stored blur.
    glDisable(GL_BLEND);
    const auto pase = [this](const TexturaGL& destino, const ShaderProgram& programa,
                             std::initializer_list<const SimpleTextureInterface*> entradas) {
        paseCompleto(*target, destino, programa, entradas);
    };
    // The half-size image with each texel's blur beside its colour, the blur across and down,
    // then the blurred image over the sharp one.
    pase(*halfTexture, *prepareProgram, {colorInput, depthInput});
    // The two half-size textures swap roles: the first direction reads halfTexture and writes
    // passTexture, the second goes back. The compose pass therefore finds the finished blur in
    // halfTexture.
    fijarEntero(*program, "paso", 0);
    pase(*passTexture, *program, {halfTexture.get()});
    fijarEntero(*program, "paso", 1);
    pase(*halfTexture, *program, {passTexture.get()});
    pase(*output, *composeProgram, {colorInput, depthInput, halfTexture.get()});
    glPopAttrib();
    dirty = false;
    return output.get();
}

// ---- ambient occlusion -----------------------------------------------------------------------------

FXssao::FXssao(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t)
    : PostFX(std::move(objetivo), t), noiseMaterial(std::make_unique<Material3D>()),
      aoTarget(std::make_unique<FrameBufferObject>(-1, 0, 0)) {
    const int w = t.width / 2, h = t.height / 2;
    ssaoProgram = construirPrograma("SSAO.shd");
    fijarEntero(*ssaoProgram, "normalMap", 0);
    fijarEntero(*ssaoProgram, "rnm", 1);
    bilateralX = construirPrograma("blurBilatX.shd");
    bilateralY = construirPrograma("blurBilatY.shd");
    for (const ShaderProgram* p : {bilateralX.get(), bilateralY.get()}) {
        fijarEntero(*p, "normalMap", 0);
        fijarEntero(*p, "AOMap", 1);
        // The size of one texel of the half-size images: 1/960 and 1/540 for a 1920 x 1080 screen.
        // The floor of 1 avoids dividing by zero on tiny sizes.
        fijarVec2(*p, "g_InvResolutionFull", 1.0f / static_cast<float>(std::max(w, 1)),
                  1.0f / static_cast<float>(std::max(h, 1)));
    }
    // These are separate copies of the shared blur programs. Their "blur" values are set once here
    // and are not disturbed by blurTexture, which rewrites the shared ones at each call.
    blurH = construirPrograma("blurH.shd");
    blurV = construirPrograma("blurV.shd");
    fijarEntero(*blurH, "colormap", 0);
    fijarEntero(*blurV, "colormap", 0);
    // A quarter of the screen size, which is half the occlusion texture's own: 480 for a 1920
    // screen whose occlusion image is 960 wide.
    fijarFloat(*blurH, "blur", static_cast<float>(t.width) / 4.0f);
    fijarFloat(*blurV, "blur", static_cast<float>(t.height) / 4.0f);
    rawAo = nuevaTextura(w, h, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    blurTemp = nuevaTextura(w, h, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    blurredAo = nuevaTextura(w, h, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    auto etapa = std::make_shared<TextureStage>(2, TextureStage::kRefraction, 1, "rnm", -1, 1.0f);
    noiseMaterial->addTextureFromFile(std::string(kCarpetaShaders) + "noiseSSAO.bmp", etapa);
    // Without its noise the occlusion would sample an unbound unit: the pass stays off.
    enabled = !noiseMaterial->getTextureStages().empty() && noiseMaterial->getTextureStages().front()->textureName > 0;
}

FXssao::~FXssao() = default;

const SimpleTextureInterface* FXssao::apply() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXssao::apply");
    if (!enabled) return nullptr;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);
    // Relies on the check above: the constructor leaves the pass enabled only when a noise stage
    // exists. Code that raises enabled by hand must make sure of that too, since front() on an
    // empty list is undefined.
    const TextureStage& ruido = *noiseMaterial->getTextureStages().front();
    const auto pase = [this](const TexturaGL& destino, const ShaderProgram& programa,
                             std::initializer_list<const SimpleTextureInterface*> entradas) {
        paseCompleto(*aoTarget, destino, programa, entradas);
    };
    // The noise is read on unit 1 beside the normals on unit 0.
    pase(*rawAo, *ssaoProgram, {normalInput, &ruido});
    // Both blurred modes end in blurredAo; only the unblurred mode changes this pointer.
    const SimpleTextureInterface* resultado = blurredAo.get();
    if (blurMode == 1) {
        // The normals go along on unit 0 in both directions, with the occlusion on unit 1,
        // matching the "normalMap" and "AOMap" units set in the constructor.
        pase(*blurTemp, *bilateralX, {normalInput, rawAo.get()});
        pase(*blurredAo, *bilateralY, {normalInput, blurTemp.get()});
    } else if (blurMode == 0) {
        pase(*blurTemp, *blurH, {rawAo.get()});
        pase(*blurredAo, *blurV, {blurTemp.get()});
    } else {
        resultado = rawAo.get();
    }
    aoTarget->unbind();
    glPopAttrib();
    dirty = false;
    return resultado;
}

// ---- morphological antialiasing -----------------------------------------------------------------

namespace {

bool swizzleDisponible() { return GLEW_VERSION_3_3 || GLEW_ARB_texture_swizzle || GLEW_EXT_texture_swizzle; }

void fijarSwizzle(const TexturaGL& t, std::array<GLint, 4> mascara) {
    // Without swizzling, OpenGL reads missing colour channels as 0 and missing alpha as 1. The
    // two-channel area table then reads the same as with its mask, while the search table has its
    // value in red only.
    if (!swizzleDisponible()) return;
    glBindTexture(GL_TEXTURE_2D, t.textureId);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, mascara.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

FXSmaa::FXSmaa(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t, int presetIn)
    : PostFX(std::move(objetivo), t), smaaTarget(std::make_unique<FrameBufferObject>(-1, 0, 0)), preset(presetIn) {
    // A preset of 7 selects the ULTRA define, while the preset field keeps the number as given.
    const std::string define = kPresetDefines[std::clamp(preset, 0, 3)];
    ShaderInfo::setDefine(define, "");
    try {
        for (std::size_t i = 0; i < programs.size(); ++i)
            programs[i] = construirPrograma(("smaa" + std::to_string(i + 1) + ".shd").c_str());
    } catch (...) {
        ShaderInfo::removeDefine(define);
        throw;
    }
    ShaderInfo::removeDefine(define);
    // The table rows are tightly packed. With the default alignment of 4, OpenGL would expect
    // padding after rows whose byte length is not a multiple of 4 and read the table skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    searchTexture = nuevaTextura(smaa::kSearchWidth, smaa::kSearchHeight, GL_R8, GL_RED, GL_UNSIGNED_BYTE,
                                 smaa::searchTable().data());
    areaTexture = nuevaTextura(smaa::kAreaWidth, smaa::kAreaHeight, GL_RG8, GL_RG, GL_UNSIGNED_BYTE,
                               smaa::areaTable().data());
    // Back to the default, which texturaNegra counts on when it pads its rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    fijarSwizzle(*searchTexture, {GL_RED, GL_RED, GL_RED, GL_ONE});
    fijarSwizzle(*areaTexture, {GL_RED, GL_GREEN, GL_ZERO, GL_ONE});
    // Comes last because resize sends the metrics to programs that must already exist.
    resize(t);
}

FXSmaa::~FXSmaa() = default;

void FXSmaa::resize(const TamanoPost& t) {
    PostFX::resize(t);
    const float w = static_cast<float>(std::max(t.width, 1)), h = static_cast<float>(std::max(t.height, 1));
    for (const auto& p : programs) {
        if (!p->use()) continue;
        const GLint lugar = glGetUniformLocation(static_cast<GLuint>(p->getId()), "SMAA_RT_METRICS");
        if (lugar != -1) glUniform4f(lugar, 1.0f / w, 1.0f / h, w, h);
        glUseProgram(0);
    }
    edgesTexture.reset();
    blendTexture.reset();
    edgesTexture = nuevaTextura(t.width, t.height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    blendTexture = nuevaTextura(t.width, t.height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    fijarSwizzle(*blendTexture, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA});
}

const SimpleTextureInterface* FXSmaa::apply() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXSmaa::apply");
    // The passes change the clear colour, stencil settings and current colour besides the
    // switches, so those groups are saved as well.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    const auto enlazar = [&](const TexturaGL& t) {
        const SimpleTextureInterface* d[1] = {&t};
        smaaTarget->bindTextures(d, 1);
    };
    // Pass 1: edges; every pixel with an edge writes 1 into the stencil.
    enlazar(*edgesTexture);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
    // glClear obeys the stencil write mask, so a mask left at 0 by earlier code would keep old
    // marks alive.
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    // The third operation also applies when the depth test is off, as it is during the pass. Each
    // fragment that reaches the buffer writes the reference 1, so pixels stay unmarked only where
    // the program discards them.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawFullscreenPass(*smaaTarget, programs[0]->getId(), {input});
    glDisable(GL_STENCIL_TEST);
    // Pass 2: weights, on the marked pixels only (same size: same framebuffer and stencil).
    enlazar(*blendTexture);
    // The stencil test keeps pass 2 off unmarked pixels, which would otherwise still hold the
    // previous run's weights. Only colour is cleared, since the marks in the stencil are about to
    // be used.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    // Freezes the marks: the replace operation from pass 1 is still set, but it can no longer
    // write.
    glStencilMask(0);
    drawFullscreenPass(*smaaTarget, programs[1]->getId(), {edgesTexture.get(), areaTexture.get(), searchTexture.get()});
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    // Pass 3: the blending, into the edges texture; it writes every pixel, so nothing is
    // cleared first.
    enlazar(*edgesTexture);
    // This pass reads the original input and the weights but not the edges, so the edges texture
    // is free to receive the result.
    drawFullscreenPass(*smaaTarget, programs[2]->getId(), {input, blendTexture.get()});
    smaaTarget->unbind();
    glPopAttrib();
    dirty = false;
    return edgesTexture.get();
}

// ---- bloom ---------------------------------------------------------------------------------------

FXbloom::FXbloom(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t)
    : PostFX(std::move(objetivo), t), brightTarget(std::make_unique<FrameBufferObject>(-1, 0, 0)),
      brightProgram(construirPrograma("frameBright.shd")), glowProgram(construirPrograma("bloomGlow.shd")),
      combineProgram(construirPrograma("bloomed.shd")) {
    resize(t);
}

FXbloom::~FXbloom() = default;

void FXbloom::resize(const TamanoPost& t) {
    PostFX::resize(t);
    // The old textures go first, so that a resize never holds two sets at once.
    brightTexture.reset();
    blurredTexture.reset();
    quarterTexture.reset();
    eighthTexture.reset();
    glowTexture.reset();
    output.reset();
    // Fractions are cut off: a width of 1366 gives 683, 341 and 170 for the half, quarter and
    // eighth. A side under 8 makes the eighth 0.
    const auto parte = [](int lado, float f) { return static_cast<int>(static_cast<float>(lado) * f); };
    const int w = t.width, h = t.height;
    brightTexture = nuevaTextura(parte(w, 0.5f), parte(h, 0.5f), GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    blurredTexture = nuevaTextura(parte(w, 0.5f), parte(h, 0.5f), GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    // Nothing renders into these two; the combine samples them, so they hold black.
    quarterTexture = texturaNegra(parte(w, 0.25f), parte(h, 0.25f));
    // Black is what both hold until applyGlow blurs into them.
    eighthTexture = texturaNegra(parte(w, 0.125f), parte(h, 0.125f));
    glowTexture = nuevaTextura(parte(w, 0.5f), parte(h, 0.5f), GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    output = nuevaTextura(w, h, GL_RGB16F, GL_RGB, GL_FLOAT);
}

const SimpleTextureInterface* FXbloom::applyGlow() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXbloom::applyGlow");
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);
    // An alpha test left on by scene drawing could reject fragments of the quad and leave old
    // texels in place.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    const SimpleTextureInterface* brillo[1] = {brightTexture.get()};
    brightTarget->bindTextures(brillo, 1);
    drawFullscreenPass(*brightTarget, brightProgram->getId(), {input});
    brightTarget->bound = false;  // the blur binds its own target next
    // Three destination sizes mean three cached temporaries: 960 x 540, 480 x 270 and 240 x 135
    // for a 1920 x 1080 screen. Each blur reads the result of the one before, so their order
    // matters.
    blurTexture(*brightTexture, *blurredTexture);
    // The glow widens at a quarter and an eighth of the size: a few blurred texels there reach
    // as far round a highlight as the eye expects, for little work.
    blurTexture(*blurredTexture, *quarterTexture);
    blurTexture(*quarterTexture, *eighthTexture);
    // Weighed together at half size, so that the full-size pass that adds the glow reads one
    // texture rather than three.
    const SimpleTextureInterface* resplandor[1] = {glowTexture.get()};
    brightTarget->bindTextures(resplandor, 1);
    drawFullscreenPass(*brightTarget, glowProgram->getId(),
                       {blurredTexture.get(), quarterTexture.get(), eighthTexture.get()});
    brightTarget->unbind();
    glPopAttrib();
    return glowTexture.get();
}

const SimpleTextureInterface* FXbloom::apply() {
    applyGlow();
    // applyGlow has already restored the state it saved, so blending has to be switched off again
    // for the combine.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);
    const SimpleTextureInterface* salida[1] = {output.get()};
    target->bindTextures(salida, 1);
    drawFullscreenPass(*target, combineProgram->getId(), {input, glowTexture.get()});
    glPopAttrib();
    dirty = false;
    return output.get();
}

// ---- luminance reduction ---------------------------------------------------------------------------

FXHdr::FXHdr(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t)
    : PostFX(std::move(objetivo), t), reductionTarget(std::make_unique<FrameBufferObject>(-1, 0, 0)) {
    for (int i = 0; i < kNiveles; ++i) {
        // Shifting gives 512, 256, 128 and so on down to 1 at index 9. The sizes do not depend on
        // the screen, so a resize leaves them usable.
        const int lado = 512 >> i;
        levels[static_cast<std::size_t>(i)] = nuevaTextura(lado, lado, GL_RGBA16F, GL_RGBA, GL_FLOAT);
    }
    firstProgram = construirPrograma("hdrLumi1.shd");
    nextProgram = construirPrograma("hdrLumi2.shd");
    fijarFloat(*firstProgram, "frameSize", 512.0f);
}

FXHdr::~FXHdr() = default;

const SimpleTextureInterface* FXHdr::apply() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXHdr::apply");
    const SimpleTextureInterface* primero[1] = {levels[0].get()};
    reductionTarget->bindTextures(primero, 1);
    // The whole frame is scaled into the square level whatever its proportions. The target must
    // still have the frame attached at this point.
    blitFramebuffer(*target, *reductionTarget, target->width, target->height, 512, 512);
    // Runs for i from 0 to 8, reading level i and writing level i + 1, so nine passes fill the
    // nine levels below the first.
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        const SimpleTextureInterface* nivel[1] = {levels[i + 1].get()};
        reductionTarget->bindTextures(nivel, 1);
        const ShaderProgram& programa = i == 0 ? *firstProgram : *nextProgram;
        // The size sent is that of the level being read: 512 in the first pass, 2 in the last.
        fijarFloat(programa, "frameSize", static_cast<float>(levels[i]->width));
        drawFullscreenPass(*reductionTarget, programa.getId(), {levels[i].get()});
    }
    dirty = false;
    return levels.back().get();
}

// ---- the final composition --------------------------------------------------------------------------

FXSceneComposer::FXSceneComposer(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t,
                                 const ShaderProgram* program)
    : PostFX(std::move(objetivo), t), program_(program) {
    // No glow program exists yet, so this reaches only the given program, if there is one.
    setToneParams(ToneParams{});
}

FXSceneComposer::~FXSceneComposer() = default;

void FXSceneComposer::enviarTonos(const ShaderProgram& programa) const {
    fijarFloat(programa, "exposure", toneParams_.exposure);
    fijarFloat(programa, "maxInputLevel", toneParams_.maxInputLevel);
    fijarFloat(programa, "gammaInv", toneParams_.gammaInv);
    fijarFloat(programa, "grayMix", toneParams_.grayMix);
}

void FXSceneComposer::setToneParams(const ToneParams& valores) {
    // The values are kept as well as sent, because a glow program built later needs them at that
    // moment.
    toneParams_ = valores;
    if (program_) enviarTonos(*program_);
    if (glowProgram) enviarTonos(*glowProgram);
}

const SimpleTextureInterface* FXSceneComposer::apply() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXSceneComposer::apply");
    const ShaderProgram* programa = program_;
    if (glowTexture && program_) {
        if (!glowProgram) {
            // Set only around this build so that no other program picks it up. If the build
            // throws, glowProgram stays null and the next glow tries again.
            ShaderInfo::setDefine("CON_BRILLO", "");
            try {
                glowProgram = construirPrograma("finalFrame.shd");
            } catch (...) {
                ShaderInfo::removeDefine("CON_BRILLO");
                throw;
            }
            ShaderInfo::removeDefine("CON_BRILLO");
            enviarTonos(*glowProgram);
        }
        programa = glowProgram.get();
        // Sent at each composition with a glow, so a changed glowStrength takes effect in the next
        // frame without another call.
        fijarFloat(*programa, "glowStrength", glowStrength);
    }
    const bool conObjetivo = target && target->width > 0 && target->height > 0;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);  // the overlay is mixed by the program, not blended
    const int w = conObjetivo ? target->width : screenWidth, h = conObjetivo ? target->height : screenHeight;
    // With no program the id is -1, which makes drawFullscreenPass draw with whatever program is
    // current.
    const int id = programa ? programa->getId() : -1;
    // The second test matters when both pointers are null: they compare equal, yet there is no
    // glow to bind. Once built, the glow program stays, but a frame without a glow texture uses
    // program_ and takes the other branch.
    if (programa == glowProgram.get() && glowProgram)
        drawFullscreenPass(w, h, id, {sceneTexture, overlayTexture, glowTexture});
    else
        drawFullscreenPass(w, h, id, {sceneTexture, overlayTexture});
    glPopAttrib();
    dirty = false;
    // The result is in the framebuffer the caller bound, so there is no texture to hand on.
    return nullptr;
}
