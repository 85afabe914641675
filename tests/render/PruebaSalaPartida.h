// A renderer fixture for a match in the shipped venue: the renderer set up at the window's size
// (no vsync, no antialiasing) with its cameras, resources and GUI, its match scene made by the
// programs' venue adapter, and the match manager holding Harbour Club, the 9 Ball rules, the
// shipped pool table and its balls.
#pragma once

#include "content/Escenario.h"
#include "physics/RackBolas.h"
#include "programa/EscenarioPartidaJuego.h"
#include "render/PruebaRenderer.h"
#include "rules/Reglas9Ball.h"
#include "scene/PublishedCamera.h"
#include "scene/ReglaTextura.h"
#include "scene/ShaderGlobals.h"
#include "support/ContenidoMesa.h"

#include <memory>

namespace cuevora::test {

template <class R>
class PruebaSalaPartida : public PruebaRenderer<R> {
protected:
    /// After PruebaRenderer::SetUp: makes the renderer and hands it the match.
    void prepararPartida() {
        const std::array<int, 2> tamano = this->windowSize();
        this->config.current.width = tamano[0];
        this->config.current.height = tamano[1];
        this->config.current.vsync = false;
        this->config.antialiasing = 0;
        this->crearRenderer();
        R& r = *this->renderer;
        r.framebufferPantalla_ = this->gl->targetFramebuffer();
        r.esperaCargaMs = 0;
        r.initCameras();
        r.loadResources();
        r.createGui();
        r.usarEscenarioPartida(std::make_unique<EscenarioPartidaJuego>(*this->juego));
        this->juego->escenario = &venue_;
        this->juego->reglas = &reglas_;
        this->juego->mesa = &contenidoPool().mesa;
        bolas_ = contenidoPool().bolas;
        this->juego->bolas = &bolas_;
    }
    /// Before PruebaRenderer::TearDown: unloads the table and puts back the process-wide state a
    /// match's frames change.
    void terminarPartida() {
        if (this->renderer) this->renderer->unloadTable();
        publishedCamera() = PublishedCamera();
        quitarReglasTextura();
        globalShaderConstants().clear();
        setShaderLights({});
    }

    Escenario venue_{L"..\\data\\locations\\harbour_club\\harbour_club.esc"};
    Reglas9Ball reglas_;
    RackBolas bolas_;
};

}  // namespace cuevora::test
