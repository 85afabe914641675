// A recording stand-in of the renderer's head-up texts: installed as the text factory for one
// test, it keeps the format of every text made and what each text was asked to do.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/TextoHUD.h"

namespace tiros {

/// What happened to the texts the factory made, in order.
struct RegistroTextos {
    struct Dibujo {
        std::string texto;
        float x, y, z;
    };
    std::vector<TextoHUD::Formato> formatos;  ///< one per text made
    std::vector<std::string> medidos;         ///< every text measured
    std::vector<Dibujo> dibujos;              ///< every drawing
    int mostrados = 0;
    int vivos = 0;                            ///< texts not yet destroyed
    float anchoPorCaracter = 20.0f;           ///< what a character measures
    bool visibles = true;                     ///< whether a shown text shows
};

class TextoHUDGrabado : public TextoHUD {
public:
    explicit TextoHUDGrabado(RegistroTextos& r, const Formato& f) : r_(r), x_(f.x), y_(f.y) { ++r_.vivos; }
    ~TextoHUDGrabado() override { --r_.vivos; }
    void setTexto(const std::string& t) override { texto_ = t; }
    float ancho(const std::string& t) override {
        r_.medidos.push_back(t);
        return r_.anchoPorCaracter * static_cast<float>(t.size());
    }
    void colocar(float x, float y) override {
        x_ = x;
        y_ = y;
    }
    void mostrar() override {
        ++r_.mostrados;
        mostrado_ = true;
    }
    bool visible() const override { return mostrado_ && r_.visibles; }
    void dibujar(float z) override { r_.dibujos.push_back({texto_, x_, y_, z}); }

private:
    RegistroTextos& r_;
    std::string texto_;
    float x_, y_;
    bool mostrado_ = false;
};

/// Installs the recording factory for a scope.
class FabricaTextosGrabados {
public:
    FabricaTextosGrabados() {
        setFabricaTextoHUD([this](const TextoHUD::Formato& f) -> std::unique_ptr<TextoHUD> {
            registro.formatos.push_back(f);
            return std::make_unique<TextoHUDGrabado>(registro, f);
        });
    }
    ~FabricaTextosGrabados() { setFabricaTextoHUD({}); }
    FabricaTextosGrabados(const FabricaTextosGrabados&) = delete;
    FabricaTextosGrabados& operator=(const FabricaTextosGrabados&) = delete;

    RegistroTextos registro;
};

}  // namespace tiros
