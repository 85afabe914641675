// Doubles of the renderer and the GUI message box for the view and main-loop tests.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/GUIMessageBox_interface.h"
#include "app/Renderer.h"
#include "match/JuegoBillar.h"
#include "support/RendererVacio.h"

// A renderer whose pump runs a script of (render, quit) passes; once the script is used up every
// pass quits.
class RendererGuion : public cuevora::test::RendererVacio {
public:
    std::vector<std::pair<bool, bool>> guion;
    int pasadas = 0;
    int framesGui = 0;
    std::vector<std::string> pegados;
    std::string seleccion;
    GraphicsConfig config;
    std::function<void()> enCadaPasada;

    void pasteText(const std::string& text) override { pegados.push_back(text); }
    std::string copySelectedText(bool) override { return seleccion; }
    void renderGuiOnlyFrame() override { ++framesGui; }
    bool applyDisplayMode() override { return true; }
    void pumpMessageStep(const PasoFrame& paso) override {
        if (enCadaPasada) enCadaPasada();
        const std::pair<bool, bool> p = static_cast<std::size_t>(pasadas) < guion.size()
                                            ? guion[static_cast<std::size_t>(pasadas)]
                                            : std::make_pair(false, true);
        ++pasadas;
        paso(p.first, p.second);
    }
    void getGraphicsConfig(GraphicsConfig& c) override { c = config; }
};

class CajaGrabadora : public GUIMessageBox_interface {
public:
    std::vector<std::string> textos;
    std::function<void()> alPulsar;
    bool visible = false;

    void showTextWithCallback(const std::string& texto, std::function<void()> f) override {
        textos.push_back(texto);
        alPulsar = std::move(f);
        visible = true;
    }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
};

// A match manager whose launched session ends at once with a fatal error (the model thread ends
// with its text kept), where the real session would keep retrying a server that is not there.
class JuegoSesionFallida : public JuegoBillar {
public:
    using JuegoBillar::JuegoBillar;

protected:
    void bucleSesionOnline(std::optional<OnlineLaunchParams>) override {
        throw std::runtime_error("Online sessions are not available.");
    }
};
