#include "render/PostFX.h"

#include "render/DrawingPrimitives.h"
#include "render/FrameBufferObject.h"
#include "render/HiloGrafico.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderProgram.h"
#include "scene/TextureStage.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

PostFX::PostFX(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t)
    : target(std::move(objetivo)), screenWidth(t.width), screenHeight(t.height), tamano(t) {}

PostFX::~PostFX() = default;

void PostFX::resize(const TamanoPost& t) {
    screenWidth = t.width;
    screenHeight = t.height;
    tamano = t;
}

FXDepthField::FXDepthField(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t, bool fijoIn,
                           bool dinamicoIn, int calidadIn, float proporcionIn)
    : PostFX(std::move(objetivo), t), fijo(fijoIn), dinamico(dinamicoIn), calidad(calidadIn), proporcion(proporcionIn) {}

void FXDepthField::setFocus(float mezcla, float distanciaMenosRadio, float focalIn, float distancia) {
    mezclaFoco = mezcla;
    distanciaFocoMenosRadio = distanciaMenosRadio;
    focal = focalIn;
    distanciaFoco = std::max(distancia, 0.6f);
}

FXSmaa::FXSmaa(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t, int nivelIn)
    : PostFX(std::move(objetivo), t), nivel(nivelIn) {}

FXSceneComposer::FXSceneComposer(std::shared_ptr<FrameBufferObject> objetivo, const TamanoPost& t,
                                 const ShaderProgram* programa)
    : PostFX(std::move(objetivo), t), programa_(programa), parametros_(kParametrosIniciales) {
    setParametros(kParametrosIniciales);
}

void FXSceneComposer::setParametros(const std::array<float, 4>& valores) {
    parametros_ = valores;
    if (!programa_ || !programa_->use()) return;
    const auto id = static_cast<GLuint>(programa_->getId());
    static constexpr const char* kNombres[4] = {"exposure", "maxInputLevel", "gammaInv", "grayMix"};
    for (std::size_t i = 0; i < 4; ++i) glUniform1f(glGetUniformLocation(id, kNombres[i]), parametros_[i]);
    glUseProgram(0);
}

const SimpleTextureInterface* FXSceneComposer::apply() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FXSceneComposer::apply");
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    for (std::size_t i = 0; i < entradas.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, entradas[i] ? static_cast<GLuint>(entradas[i]->getTextureId()) : 0);
    }
    glActiveTexture(GL_TEXTURE0);
    const bool propio = programa_ && programa_->use();
    drawScreenQuad(static_cast<float>(screenWidth), static_cast<float>(screenHeight), 1.0f, {0.0f, 0.0f, 0.0f});
    if (propio) glUseProgram(0);
    glPopAttrib();
    dirty = false;
    return nullptr;
}
