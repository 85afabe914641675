// The rules' head-up ball icons: the strips make, replace and free their icons through the
// installed factory with their graphics, lay out the rotation strip, and draw every icon
// through them (numbered for eight-ball and rotation, unnumbered for blackball).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EntornoReglas.h"
#include "rules/DibujanteReglas.h"
#include "rules/Reglas8Ball.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasBlackball.h"

using namespace tiros;

namespace {

// One recorded call to dibujarBola. The recorder fills it by position, so the field order has to
// match the braces in its push_back.
struct IconoDibujado {
    IconosHUD::Tipo tipo;
    float escala;
    std::int32_t bola;
    float x, y, z, mitad;
    IconosHUD::Color color;
};

// Icons that record what they draw, with the kind and scale they were made for.
class IconosGrabados : public IconosHUD {
public:
    // The list and the counter are held by reference and belong to the fixture, which outlives the
    // rule sets built inside a test. An icon set destroyed at the end of a test body can therefore
    // still lower the counter.
    IconosGrabados(Tipo t, float e, std::vector<IconoDibujado>& d, int& vivos) : tipo(t), escala(e), dibujados(d), vivos_(vivos) {
        ++vivos_;
    }
    ~IconosGrabados() override { --vivos_; }
    void dibujarBola(std::int32_t n, float x, float y, float z, const Color& c, float mitad) override {
        dibujados.push_back({tipo, escala, n, x, y, z, mitad, c});
    }
    Tipo tipo;
    float escala;
    std::vector<IconoDibujado>& dibujados;
    int& vivos_;
};

// A screen of 1280 x 720 that records the textured quads the rules draw without icons.
class Pantalla : public DibujanteReglas {
public:
    // Installs itself as the one drawer shared by the rule sets, and its destructor sets that back
    // to null. A test therefore creates it before calling dibujarOverlayReglas and keeps just one
    // alive at a time.
    Pantalla() { ReglasBillar::setDibujante(this); }
    ~Pantalla() override { ReglasBillar::setDibujante(nullptr); }
    void estadoMarcas(const Color*) override {}
    // Each call stays a separate batch, so a test can count the batches and look at the depth of
    // the first one.
    void triangulos(const std::vector<Vector3d>& v) override { lotes.push_back(v); }
    void quadTexturizado(const std::array<Vector3d, 4>&, const std::array<std::array<float, 2>, 4>&) override {
        ++quads;
    }
    void drawArrow(const Color*, const Color*, float, float, float, float, float, float, float) override {}
    float altoPantalla() const override { return 720.0f; }
    float anchoPantalla() const override { return 1280.0f; }
    std::vector<std::vector<Vector3d>> lotes;
    int quads = 0;
};

class IconosReglas : public EntornoReglas {
protected:
    void SetUp() override {
        EntornoReglas::SetUp();
        // The factory captures the fixture, logging each request in hechos and giving the new
        // icons the shared drawing list and live counter.
        ReglasBillar::setFabricaIconos([this](IconosHUD::Tipo t, float e) -> std::unique_ptr<IconosHUD> {
            hechos.push_back({t, e});
            return std::make_unique<IconosGrabados>(t, e, dibujados, vivos);
        });
    }
    void TearDown() override {
        // The installed factory points at this fixture, so it is removed before the fixture is
        // destroyed; otherwise a later cargarGfx could call into a dead object.
        ReglasBillar::setFabricaIconos({});
        EntornoReglas::TearDown();
    }
    // Every ball from 1 to `n` - 1 coloured (k / 20, 0.5, 1 - k / 20).
    static ReglasBillar::MapaColoresBolas colores(int n) {
        ReglasBillar::MapaColoresBolas m;
        // For example, colores(10) gives ball 4 the colour (0.2, 0.5, 0.8, 1). Ball 0 gets no
        // entry, which keeps the cue ball out of the strips.
        for (int k = 1; k < n; ++k) m[k] = {{k / 20.0f, 0.5f, 1.0f - k / 20.0f, 1.0f}};
        return m;
    }
    std::vector<std::pair<IconosHUD::Tipo, float>> hechos;
    std::vector<IconoDibujado> dibujados;
    int vivos = 0;
};

TEST_F(IconosReglas, StripsMakeReplaceAndFreeTheirIconsWithTheirGraphics) {
    Reglas8Ball ocho("8 Ball", "pool", true);
    Reglas9Ball nueve;
    ReglasBlackball blackball;
    struct Caso {
        ReglasBillar* reglas;
        IconosHUD::Tipo tipo;
    };
    for (const Caso& c : {Caso{&ocho, IconosHUD::Tipo::numerados}, Caso{&nueve, IconosHUD::Tipo::numerados},
                          Caso{&blackball, IconosHUD::Tipo::lisos}}) {
        SCOPED_TRACE(c.reglas->getNombreRecursos());
        // The log is shared by the three cases, so it is emptied to make index 0 this rule set's
        // first request.
        hechos.clear();
        c.reglas->escalaHUD = 1.5f;
        c.reglas->cargarGfx(false, {});
        ASSERT_EQ(hechos.size(), 1u);
        EXPECT_EQ(hechos[0].first, c.tipo);
        EXPECT_FLOAT_EQ(hechos[0].second, 1.5f);
        EXPECT_EQ(vivos, 1);
        // A new scale replaces them; the old ones go.
        c.reglas->cambiarEscalaHUD(2.0f);
        // Only the numbered strips must ask the factory a second time; for blackball the test
        // requires no more than that one icon set is still alive.
        if (c.tipo == IconosHUD::Tipo::numerados) {
            ASSERT_EQ(hechos.size(), 2u);
            EXPECT_FLOAT_EQ(hechos[1].second, 2.0f);
        }
        EXPECT_EQ(vivos, 1);
        c.reglas->descargarGfx();
        EXPECT_EQ(vivos, 0);
        // Without icons a scale change makes none.
        const std::size_t antes = hechos.size();
        c.reglas->cambiarEscalaHUD(3.0f);
        EXPECT_EQ(hechos.size(), antes);
        EXPECT_EQ(vivos, 0);
    }
}

TEST_F(IconosReglas, NineBallStripLaysOutBallsOneToNineOnTenSlots) {
    Reglas9Ball nueve;
    RackBolas bolas = juegoBolas(10);
    // A pocketed ball keeps its place in the strip and is only faded, to alpha 0.1 instead of
    // 0.85.
    bolas.balls[4].pocketed = true;
    auto mapa = colores(10);
    mapa.erase(6);  // a ball without colours is not shown
    nueve.setMapaReglas(mapa);
    nueve.escalaHUD = 1.25f;
    nueve.hudMargen = 10.0f;
    nueve.hudX = 100.0f;
    nueve.hudAncho = 1080.0f;
    nueve.setContextoGrafico(&bolas);

    // With scale 1.25 the half size h is 17.5, the gap g 7.5 and the slot width p 41.25. The lower
    // edge is then 720 - 10 - 35 - 15 = 660.
    const float s = 1.25f, h = 14.0f * s, g = 6.0f * s, p = 33.0f * s;
    const auto t = nueve.tiraHUD(1280.0f, 720.0f);
    EXPECT_FLOAT_EQ(t.limiteHUD, 720.0f - 10.0f - 2.0f * h - 2.0f * g);
    // The order is left, top, right, bottom with y growing upwards: the right edge is 100 + 1080,
    // and the top is the screen height less the margin of 10.
    EXPECT_EQ(t.fondo, (std::array<float, 4>{100.0f, 710.0f, 1180.0f, t.limiteHUD}));
    std::vector<std::int32_t> numeros;
    for (const auto& i : t.iconos) {
        numeros.push_back(i.bola);
        SCOPED_TRACE(i.bola);
        // Centred as if the cue ball had slot 0: ten slots.
        EXPECT_FLOAT_EQ(i.x, (1280.0f - 10.0f * p) / 2.0f + static_cast<float>(i.bola) * p);
        EXPECT_FLOAT_EQ(i.y, 720.0f - (10.0f + g + h));
        EXPECT_FLOAT_EQ(i.mitad, h);
        EXPECT_FLOAT_EQ(i.color[0], static_cast<float>(i.bola) / 20.0f);
        EXPECT_FLOAT_EQ(i.color[3], i.bola == 4 ? 0.1f : 0.85f);
    }
    // Ball 6 is left out but its slot stays empty: ball 7 is still placed by its own number, at
    // 722.5.
    EXPECT_EQ(numeros, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 7, 8, 9}));

    // Drawn through the icons, in front of the background; the lower edge is kept.
    Pantalla pantalla;
    // The layout in t was taken before the graphics were loaded, so the comparisons below also
    // show that loading does not shift the strip.
    nueve.cargarGfx(false, {});
    nueve.setContextoGrafico(&bolas);
    nueve.dibujarOverlayReglas();
    ASSERT_EQ(dibujados.size(), t.iconos.size());
    for (std::size_t k = 0; k < dibujados.size(); ++k) {
        EXPECT_EQ(dibujados[k].bola, t.iconos[k].bola);
        EXPECT_FLOAT_EQ(dibujados[k].x, t.iconos[k].x);
        EXPECT_FLOAT_EQ(dibujados[k].z, ReglasBillar::PROFUNDIDAD_ICONOS);
        EXPECT_EQ(dibujados[k].color, t.iconos[k].color);
    }
    EXPECT_EQ(pantalla.quads, 0);
    // The background is the single triangle batch, and its smaller z puts it behind the icons.
    ASSERT_EQ(pantalla.lotes.size(), 1u);
    EXPECT_LT(pantalla.lotes[0][0].z, ReglasBillar::PROFUNDIDAD_ICONOS);
    EXPECT_FLOAT_EQ(nueve.getLimiteHUD(), t.limiteHUD);

    // Without a ball set only the background is laid out.
    nueve.setContextoGrafico(nullptr);
    EXPECT_TRUE(nueve.tiraHUD(1280.0f, 720.0f).iconos.empty());
}

TEST_F(IconosReglas, EightBallAndBlackballDrawTheirIconsThroughTheirKind) {
    Reglas8Ball ocho("8 Ball", "pool", true);
    ReglasBlackball blackball;
    RackBolas bolas = juegoBolas(16);
    bolas.balls[9].pocketed = true;
    for (ReglasBillar* r : {static_cast<ReglasBillar*>(&ocho), static_cast<ReglasBillar*>(&blackball)}) {
        r->setMapaReglas(colores(16));
        r->cargarGfx(false, {});
        r->setContextoGrafico(&bolas);
    }
    Pantalla pantalla;
    ocho.dibujarOverlayReglas();
    const auto tira = ocho.tiraHUD(1280.0f, 720.0f);
    // Balls 1 to 15 have colours and the pocketed 9 still counts, which gives 15 icons.
    ASSERT_EQ(dibujados.size(), 15u);
    for (std::size_t k = 0; k < 15; ++k) {
        EXPECT_EQ(dibujados[k].tipo, IconosHUD::Tipo::numerados);
        EXPECT_EQ(dibujados[k].bola, tira.iconos[k].bola);
        EXPECT_FLOAT_EQ(dibujados[k].x, tira.iconos[k].x);
        EXPECT_FLOAT_EQ(dibujados[k].color[3], tira.iconos[k].bola == 9 ? 0.1f : 0.85f);
    }
    // Both rule sets draw into the same list, so the eight-ball entries must go before blackball
    // is compared by index.
    dibujados.clear();
    blackball.dibujarOverlayReglas();
    const auto o = blackball.overlay(1280.0f, 720.0f);
    ASSERT_EQ(dibujados.size(), o.iconos.size());
    for (std::size_t k = 0; k < dibujados.size(); ++k) {
        EXPECT_EQ(dibujados[k].tipo, IconosHUD::Tipo::lisos);
        EXPECT_FLOAT_EQ(dibujados[k].y, o.iconos[k].y);
        EXPECT_EQ(dibujados[k].color, o.iconos[k].color);
    }
    EXPECT_EQ(pantalla.quads, 0);
}

TEST_F(IconosReglas, WithoutAFactoryTheStripsDrawPlainQuads) {
    // This undoes the factory from SetUp, and it has to happen before cargarGfx, where the icons
    // are requested.
    ReglasBillar::setFabricaIconos({});
    Reglas9Ball nueve;
    RackBolas bolas = juegoBolas(10);
    nueve.setMapaReglas(colores(10));
    nueve.cargarGfx(false, {});
    nueve.setContextoGrafico(&bolas);
    Pantalla pantalla;
    nueve.dibujarOverlayReglas();
    EXPECT_TRUE(dibujados.empty());
    // One textured quad for each of the balls 1 to 9.
    EXPECT_EQ(pantalla.quads, 9);
}

}  // namespace
