// The ball graphics of a match, in their least form: one graphic per ball of the set, each a
// textured sphere (the set's texture of that ball number, drawn unlit with "color.shd") placed
// at its ball and turned by the ball's orientation, with the ball's colour values and the
// neighbour lists the renderer fills for reflections. The graphics read their balls every draw:
// the set they were built for must outlive them. Graphics thread only; GL stays out of this
// header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ElementoJuegoGrafico.h"
#include "render/RegistrosGraficos.h"
#include "scene/Material3D.h"

class Bola;
class RackBolas;

/// One ball's graphics.
class BilliardsBallGfx : public ElementoJuegoGrafico {
public:
    /// The program every ball is drawn with.
    static constexpr const char* kShaderBola = "../data/common/shaders/color.shd";

    /// The graphics of `bola` (not owned) with its colour values and the texture at
    /// `rutaTextura` (empty: untextured).
    BilliardsBallGfx(const Bola* bola, std::vector<float> color, std::string rutaTextura);
    ~BilliardsBallGfx() override;
    BilliardsBallGfx(const BilliardsBallGfx&) = delete;
    BilliardsBallGfx& operator=(const BilliardsBallGfx&) = delete;

    /// Builds the program and loads the texture once; a missing texture or program leaves the
    /// ball drawn without it. Returns true.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// Releases the texture and the program. Returns true.
    bool descargarGfx() override;
    bool gfxCargado() const override { return cargado_; }
    /// Draws the ball when it is in play and visible (loading its graphics first).
    void pintar(ContextoDibujo* contexto) override;
    void pintarNoAlpha(ContextoDibujo* contexto) override { pintar(contexto); }
    void pintarAlpha(ContextoDibujo*) override {}
    /// The sphere only, with whatever program the pass has bound.
    void pintarInfoGeometrica(int pasada, int modo) override;

    const Bola* bola;
    std::vector<float> color;  ///< RGBA, 0..1; empty when the set gives none
    VecinosBola vecinos;       ///< filled by the renderer for reflections
    bool visible = true;       ///< set by frustum culling
    Material3D material;

private:
    void esfera() const;

    std::string rutaTextura_;
    bool cargado_ = false;
};

/// The graphics of every ball of a set, in ball order.
class BilliardsBallsetGfx {
public:
    /// One graphic per ball of `juego` (which must outlive the graphics), with the ball's first
    /// colour and its texture from the set's texture folder.
    explicit BilliardsBallsetGfx(const RackBolas& juego);
    virtual ~BilliardsBallsetGfx();
    BilliardsBallsetGfx(const BilliardsBallsetGfx&) = delete;
    BilliardsBallsetGfx& operator=(const BilliardsBallsetGfx&) = delete;

    /// Calls `visitar` with every ball graphic, in ball order.
    void visitar(const std::function<void(BilliardsBallGfx&)>& visitar);
    /// The material of the first ball graphic (its program gives the ball shader defines); null
    /// for an empty set.
    virtual const Material3D* materialPrimero() const;
    /// Appends every ball graphic to the renderer's list of ball drawables.
    void registrarDibujables(std::vector<BilliardsBallGfx*>& lista);
    /// Loads every ball graphic.
    void cargarGfx();
    /// Releases every ball graphic.
    void descargarGfx();

    const std::vector<std::unique_ptr<BilliardsBallGfx>>& graficos() const { return graficos_; }

protected:
    BilliardsBallsetGfx() = default;
    std::vector<std::unique_ptr<BilliardsBallGfx>> graficos_;
};
