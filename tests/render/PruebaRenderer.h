// The fixture the renderer's GL tests share: a renderer double of type R over a recording
// window system, its settings file redirected into a temporary folder, the work folder on the
// private content installation, and the process-wide start-up state (settings path, "settings
// file created" flag, quality values, window-system factory) put back afterwards.
#pragma once

#include "app/ArchivoGfx.h"
#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "render/DoblesRenderer.h"
#include "scene/RenderQuality.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cuevora::test {

template <class R>
class PruebaRenderer : public GlTest {
protected:
    /// Redirects the settings file, marks it as not created by this start (start-up then writes
    /// none) and installs the recording window system; derived fixtures finish their own set-up
    /// and then call crearRenderer.
    void SetUp() override {
        GlTest::SetUp();
        rutaAnterior_ = rutaGfxIni;
        rutaGfxIni = (carpeta_.path() / "gfx.ini").wstring();
        creadoAnterior_ = processGlobals.gfxIniCreated;
        processGlobals.gfxIniCreated = 0;
        instalarFabricaSistemaVentanas([this](JuegoBillar*, Vista*) {
            auto v = std::make_unique<VentanasGrabadoras>(diario);
            gui = v.get();
            return v;
        });
    }
    void TearDown() override {
        renderer.reset();
        juego.reset();
        instalarFabricaSistemaVentanas({});
        rutaGfxIni = rutaAnterior_;
        processGlobals.gfxIniCreated = creadoAnterior_;
        renderQuality() = RenderQuality();
        GlTest::TearDown();
    }
    /// The match manager and the renderer over `config`.
    void crearRenderer() {
        juego = std::make_unique<JuegoPrueba>();
        renderer = std::make_unique<R>(juego.get(), config, &control, diario);
    }

    TempDir carpeta_;
    WorkFolderScope trabajo_{contentDir() / "bin"};
    Diario diario;
    GraphicsConfig config;
    ControlSonidoGrabador control;
    std::unique_ptr<JuegoPrueba> juego;
    std::unique_ptr<R> renderer;
    VentanasGrabadoras* gui = nullptr;

private:
    std::wstring rutaAnterior_;
    std::uint8_t creadoAnterior_ = 0;
};

}  // namespace cuevora::test
