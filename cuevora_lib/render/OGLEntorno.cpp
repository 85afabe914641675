// The face renderer of the environment maps and the lit cloth colour measured with it once per
// table.
#include "render/OGL.h"

#include "foundation/ContextoDibujo.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "render/FrameBufferObject.h"
#include "render/FuncionesFbo.h"
#include "render/TexturaGL.h"
#include "scene/ShaderInfo.h"
#include "scenegfx/Escena.h"
#include "scenegfx/ObjetoDinamico.h"

#include <GL/glew.h>

namespace {

/// Draws `elemento` whole, or list by list without `excluida` when `porListas` is set.
void dibujarElemento(ElementoJuegoGrafico& elemento, const ListaLod* excluida, bool porListas, const Vector3d& punto,
                     ContextoDibujo* contexto) {
    auto* escena = porListas ? dynamic_cast<Escena*>(elemento.getEscena()) : nullptr;
    if (!escena) {
        elemento.pintar(contexto);
        return;
    }
    for (const std::shared_ptr<ListaLod>& lista : escena->listas())
        if (lista && lista.get() != excluida) escena->dibujarListaLod(lista->entradas, {punto.x, punto.y, punto.z}, contexto);
}

}  // namespace

void OGL::orientarCaraCubo(std::int32_t cara) {
    switch (cara) {
        case 1:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
            break;
        case 2:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(270.0f, 0.0f, 0.0f, 1.0f);
            break;
        case 4:
            glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
            break;
        case 5:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            break;
        case 6:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
            break;
        default:  // 3: straight down
            break;
    }
}

void OGL::renderCubeFace(const ListaLod* excluida, const Vector3d& posicion, std::int32_t cara, std::uint8_t mascara) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    orientarCaraCubo(cara);
    glTranslated(-posicion.x, -posicion.y, -posicion.z);
    positionLights();
    const bool porListas = (mascara & 0x80u) != 0;
    ContextoDibujo contexto;
    if ((mascara & 0x01u) == 0) dibujarMesaCara(excluida, porListas, posicion, &contexto);
    if ((mascara & 0x02u) == 0) {
        if (ElementoJuegoGrafico* escenario = graficoEscenario()) {
            glPushMatrix();
            glTranslated(0.0, 0.0, kAlturaSueloEscenario - alturaMesa());
            dibujarElemento(*escenario, excluida, porListas, posicion, &contexto);
            glPopMatrix();
        }
    }
    if ((mascara & 0x20u) == 0)
        for (const DibujableBola& d : listaBolas_)
            if (d.bola && d.grafico && d.bola->present && !d.bola->offTable && !d.oculta) d.grafico->pintar(&contexto);
    if ((mascara & 0x40u) == 0 && sombraBolas_ && !listaBolas_.empty() && listaBolas_.front().bola) {
        sombraBolas_->posicion = {0.0f, 0.0f, static_cast<float>(0.98 * listaBolas_.front().bola->radius)};
        sombraBolas_->escala = 0.056f;
        sombraBolas_->dibujar(&contexto);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_CULL_FACE);
}

void OGL::dibujarMesaCara(const ListaLod* excluida, bool porListas, const Vector3d& punto, ContextoDibujo* contexto) {
    if (mesa_ && mesa_->gfxCargado()) dibujarElemento(*mesa_, excluida, porListas, punto, contexto);
}

void OGL::measureClothColor() {
    if (!objetivoFrame_) return;
    // 1-2. The table seen straight down from 0.25 above its centre, 128 pixels square.
    TexturaGL vista, punto;
    vista.create(128, 128, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
    punto.create(1, 1, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
    setViewportPerspective(128, 128, 25.0f, 0.01f);
    const SimpleTextureInterface* objetivo[1] = {&vista};
    objetivoFrame_->bindTextures(objetivo, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderCubeFace(nullptr, {0.0, 0.0, 0.25}, 3, 0xFEu);

    // 4. Averaged onto one pixel and read back.
    {
        FrameBufferObject unPixel(-1, 0, 0);
        const SimpleTextureInterface* destino[1] = {&punto};
        unPixel.bindTextures(destino, 1);
        blitFramebuffer(*objetivoFrame_, unPixel, 128, 128, 1, 1);
        fbo_->bindFramebuffer(fbo_->readFramebuffer, unPixel.framebuffer);
        std::array<float, 4> color{};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, color.data());
        colorTelaMedido_ = color;
        unPixel.release();
    }

    // 5. The define, the window's view back, and the temporaries go.
    ShaderInfo::setDefineVec3("CLOTH_COLOR_ILUM", colorTelaMedido_[0], colorTelaMedido_[1], colorTelaMedido_[2]);
    objetivoFrame_->unbind();
    enlazarFrameBufferPantalla();
    setViewportPerspective(config_.current.width, config_.current.height, campoVisionCamaraActiva(), 0.01f);
    texturasTemporales_ = {static_cast<unsigned>(vista.getTextureId()), static_cast<unsigned>(punto.getTextureId())};
}
