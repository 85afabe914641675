// The match picture as a player sees it, read back from the renderer's screenshots: the shipped
// venue, tables, cloths and ball sets loaded through the programs' venue adapter and drawn from
// a player's aiming view (the eye behind the cue ball, looking down the table) and from above.
// The balls read as lit spheres in their own colours with a contact shadow, the cushion line
// stands out from the bed, no background shows between rail, cushion and pocket, the depth of
// field keeps the aimed ball and the object ball sharp, and each post effect changes the frame
// measurably while it keeps the table's tone.
#include "content/Escenario.h"
#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "programa/EscenarioPartidaJuego.h"
#include "render/Camara.h"
#include "render/DoblesRenderer.h"
#include "render/PruebaRenderer.h"
#include "rules/Reglas9Ball.h"
#include "scene/PublishedCamera.h"
#include "scene/ReglaTextura.h"
#include "scene/ShaderGlobals.h"
#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"
#include "app/CarpetasUsuario.h"
#include "match/EstadoJuego.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

using namespace cuevora::test;

namespace {

constexpr int kAncho = 960;
constexpr int kAlto = 540;

/// A picture read back: RGB rows from the lower left, as the screenshot holds them.
struct Imagen {
    int w = 0, h = 0;
    std::vector<std::array<int, 3>> px;
    std::filesystem::path archivo;

    const std::array<int, 3>& en(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
    bool dentro(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    static double luminancia(const std::array<int, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }
};

Imagen leerImagen(const std::filesystem::path& archivo) {
    Imagen img;
    img.archivo = archivo;
    FIBITMAP* bmp = FreeImage_Load(FIF_PNG, archivo.string().c_str());
    EXPECT_NE(bmp, nullptr) << archivo;
    if (!bmp) return img;
    img.w = static_cast<int>(FreeImage_GetWidth(bmp));
    img.h = static_cast<int>(FreeImage_GetHeight(bmp));
    img.px.resize(static_cast<std::size_t>(img.w * img.h));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            RGBQUAD c{};
            FreeImage_GetPixelColor(bmp, static_cast<unsigned>(x), static_cast<unsigned>(y), &c);
            img.px[static_cast<std::size_t>(y * img.w + x)] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
        }
    FreeImage_Unload(bmp);
    return img;
}

/// The mean luminance of a picture and its standard deviation (its contrast).
std::array<double, 2> tono(const Imagen& img) {
    double s1 = 0.0, s2 = 0.0;
    for (const auto& c : img.px) {
        const double l = Imagen::luminancia(c);
        s1 += l;
        s2 += l * l;
    }
    const double n = static_cast<double>(img.px.size());
    const double media = s1 / std::max(n, 1.0);
    return {media, std::sqrt(std::max(0.0, s2 / std::max(n, 1.0) - media * media))};
}

/// The mean per-pixel difference of two pictures (0 .. 255, the three channels averaged).
double diferenciaMedia(const Imagen& a, const Imagen& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.px.size() && i < b.px.size(); ++i)
        for (int k = 0; k < 3; ++k) s += std::abs(a.px[i][k] - b.px[i][k]);
    return s / (3.0 * static_cast<double>(std::max<std::size_t>(a.px.size(), 1)));
}

/// The share of pixels (0 .. 1) where some channel differs by at least `umbral`.
double parteCambiada(const Imagen& a, const Imagen& b, int umbral) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.px.size() && i < b.px.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::abs(a.px[i][k] - b.px[i][k]) >= umbral) {
                ++n;
                break;
            }
    return static_cast<double>(n) / static_cast<double>(std::max<std::size_t>(a.px.size(), 1));
}

/// The mean luminance of the 3 x 3 pixels about (x, y).
double luminanciaEn(const Imagen& img, double x, double y) {
    double s = 0.0;
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (!img.dentro(px, py)) continue;
            s += Imagen::luminancia(img.en(px, py));
            ++n;
        }
    return n ? s / n : -1.0;
}

/// Where a ball lies on the screen: its centre and radius in pixels.
struct Disco {
    double x = 0, y = 0, r = 0;
};

/// The renderer with its drawn camera posed by the test: an orbit camera about `objetivo`.
class OGLImagen : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::framebufferPantalla_;
    Vec3f ojo{0.0f, -1.5f, 0.4f};
    Vec3f objetivo{0.0f, 0.0f, 0.0f};
    Vec3f arriba{0.0f, 0.0f, 1.0f};
    float campo = 40.0f;
    std::shared_ptr<Taco> taco;
    std::array<double, 16> vista{};
    std::array<double, 16> proyeccion{};

    void updateFrame() override { OGL::updateFrame(); }

    /// The window pixel (x, y from the lower left) where the world point lands.
    std::array<double, 2> proyectar(double x, double y, double z) const {
        const GLint ventana[4] = {0, 0, kAncho, kAlto};
        double px = 0, py = 0, pz = 0;
        gluProject(x, y, z, vista.data(), proyeccion.data(), ventana, &px, &py, &pz);
        return {px, py};
    }
    /// The ball's disc on the screen.
    Disco disco(const Bola& b) const {
        const double cx = b.position.x, cy = b.position.y, cz = b.position.z + b.radius;
        const auto c = proyectar(cx, cy, cz);
        // The radius across the view: a point beside the centre, square to the line of sight.
        const double dx = cx - ojo[0], dy = cy - ojo[1];
        const double l = std::hypot(dx, dy);
        const auto lado = proyectar(cx - dy / l * b.radius, cy + dx / l * b.radius, cz);
        return {c[0], c[1], std::hypot(lado[0] - c[0], lado[1] - c[1])};
    }

protected:
    void repaintPlayersTexture() override { OGL::repaintPlayersTexture(); }
    void leerSimData(SimData& datos) override {
        datos.bolas = juego_->bolas;
        datos.faseTurno = 5;
        datos.tacoActual = taco;
    }
    bool updateCamera() override {
        if (!camaraActual_) {
            camaraActual_ = std::make_shared<Camara>(
                CameraHandlingParamsCircular(0.0f, 20.0f, 1.0f, 0.0f, objetivo, {0.0f, 0.0f, 1.0f}), Camara::Updater{},
                false);
            camaraActual_->nearPlane = 0.05f;
        }
        camaraActual_->setFieldOfView(campo);
        camaraActual_->circular()->setLookAt(ojo, objetivo, arriba);
        setViewportPerspective(kAncho, kAlto, campo, camaraActual_->nearPlane);
        matrizVista_ = camaraActual_->matrizVista();
        for (int i = 0; i < 16; ++i) vista[static_cast<std::size_t>(i)] = matrizVista_.m[static_cast<std::size_t>(i)];
        glGetDoublev(GL_PROJECTION_MATRIX, proyeccion.data());
        return false;
    }
};

class ImagenPartidaTest : public PruebaRenderer<OGLImagen> {
protected:
    std::array<int, 2> windowSize() const override { return {kAncho, kAlto}; }
    void SetUp() override {
        PruebaRenderer::SetUp();
        capturasAnteriores_ = carpetasUsuario.screenshots;
        carpetasUsuario.screenshots = carpeta_.path() / "screenshots";
        config.current.width = kAncho;
        config.current.height = kAlto;
        config.current.vsync = false;
        config.antialiasing = 0;
        config.bloom = false;
        config.smaa = 0;
        crearRenderer();
        renderer->framebufferPantalla_ = gl->targetFramebuffer();
        renderer->esperaCargaMs = 0;
        renderer->initGraphics();
        renderer->loadResources();
        renderer->loadMiscTexts();
        renderer->createGui();
        renderer->usarEscenarioPartida(std::make_unique<EscenarioPartidaJuego>(*juego));
        juego->escenario = &venue_;
        juego->reglas = &reglas_;
        juego->estado = estadoJuego::JUGANDO;
    }
    void TearDown() override {
        if (renderer) renderer->unloadTable();
        carpetasUsuario.screenshots = capturasAnteriores_;
        publishedCamera() = PublishedCamera();
        quitarReglasTextura();
        globalShaderConstants().clear();
        setShaderLights({});
        PruebaRenderer::TearDown();
    }

    /// Loads the match of `contenido` with `bolas` on its table.
    void cargar(ContenidoMesa& contenido, const RackBolas& bolas) {
        mesa_ = &contenido.mesa;
        bolas_ = bolas;
        juego->mesa = mesa_;
        juego->bolas = &bolas_;
        renderer->loadTable();
    }

    /// Every ball but the cue ball off the table; the cue ball at (x, y).
    static RackBolas soloBlanca(const RackBolas& juego, double x, double y) {
        RackBolas r = juego;
        for (Bola& b : r.balls) {
            b.present = b.number == 0;
            b.pocketed = false;
            b.offTable = false;
            b.position = {x, y, 0.0};
            // Turned a quarter about z: the numbers face the sides, the plain colour the player.
            b.orientation = Quaternion(std::sqrt(0.5), 0.0, 0.0, std::sqrt(0.5));
        }
        return r;
    }

    /// The aiming view of a break: the rack on its spot, the cue ball on the head string, the
    /// eye 0.8 m behind it and 0.3 m above the cloth, the cue aimed at the apex.
    RackBolas saque(ContenidoMesa& contenido, double xBlanca = 0.0) {
        RackBolas r = soloBlanca(contenido.bolas, 0.0, 0.0);
        for (Bola& b : r.balls) b.present = true;
        r.colocarEnPlantilla({{8, 5}}, contenido.mesa.largo());
        const double L = contenido.mesa.largo();
        r.balls[0].position = {xBlanca, -L / 4.0, 0.0};
        renderer->ojo = {static_cast<float>(xBlanca), static_cast<float>(-L / 4.0 - 0.8), 0.3f};
        // The head camera orbits the cue ball, as while aiming.
        renderer->objetivo = {static_cast<float>(xBlanca), static_cast<float>(-L / 4.0),
                              static_cast<float>(1.85 * r.balls[0].radius)};
        renderer->taco = tacoDe(contenido);
        renderer->taco->direction = std::atan2(L / 2.0, -xBlanca) * 180.0 / M_PI;
        return r;
    }

    /// Draws one frame and reads its screenshot back.
    Imagen captura() {
        std::error_code e;
        std::filesystem::remove_all(carpetasUsuario.screenshots, e);
        renderer->onF8Key();
        renderer->updateFrame();
        std::filesystem::path archivo;
        for (const auto& f : std::filesystem::directory_iterator(carpetasUsuario.screenshots, e)) archivo = f.path();
        EXPECT_FALSE(archivo.empty()) << "no screenshot";
        const std::filesystem::path guardada = carpeta_.path() / ("frame" + std::to_string(++capturas_) + ".png");
        std::filesystem::rename(archivo, guardada, e);
        if (const char* carpeta = std::getenv("CUEVORA_TEST_PICTURES")) {
            std::filesystem::copy_file(guardada, std::filesystem::path(carpeta) / (nombreTest() + "-" + std::to_string(capturas_) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, e);
        }
        return leerImagen(guardada);
    }
    static std::string nombreTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string nombre = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(nombre.begin(), nombre.end(), '/', '-');
        return nombre;
    }

    Escenario venue_{L"..\\data\\locations\\harbour_club\\harbour_club.esc"};
    Reglas9Ball reglas_;
    RackBolas bolas_;
    Mesa* mesa_ = nullptr;
    std::filesystem::path capturasAnteriores_;
    int capturas_ = 0;
};

/// The pixels of a disc within `f` of its radius, with their offset from the centre.
template <class F>
void recorrerDisco(const Imagen& img, const Disco& d, double f, F&& cada) {
    const double r = d.r * f;
    for (int y = static_cast<int>(d.y - r); y <= static_cast<int>(d.y + r) + 1; ++y)
        for (int x = static_cast<int>(d.x - r); x <= static_cast<int>(d.x + r) + 1; ++x) {
            const double dx = x + 0.5 - d.x, dy = y + 0.5 - d.y;
            if (dx * dx + dy * dy > r * r || !img.dentro(x, y)) continue;
            cada(img.en(x, y), dx, dy);
        }
}

// ---- the balls ------------------------------------------------------------------------------------

struct CasoBolas {
    const char* nombre;
    ContenidoMesa& (*contenido)();
    std::vector<int> numeros;  ///< plain-coloured balls laid in a row across the table
};

class BolasIluminadas : public ImagenPartidaTest, public ::testing::WithParamInterface<CasoBolas> {};

TEST_P(BolasIluminadas, TheBallsReadAsLitSpheresInTheirOwnColoursWithAContactShadow) {
    const CasoBolas& caso = GetParam();
    ContenidoMesa& contenido = caso.contenido();
    // The cue ball 0.75 m ahead of the eye, the object balls in a row 0.35 m beyond it.
    RackBolas bolas = soloBlanca(contenido.bolas, 0.0, -0.3);
    const double r = bolas.balls[0].radius;
    const double paso = 3.2 * r;
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        const auto pos = std::find(caso.numeros.begin(), caso.numeros.end(), bolas.balls[i].number);
        if (pos == caso.numeros.end()) continue;
        const double k = static_cast<double>(pos - caso.numeros.begin()) - (caso.numeros.size() - 1) / 2.0;
        bolas.balls[i].present = true;
        bolas.balls[i].position = {k * paso, 0.05, 0.0};
        indices.push_back(i);
    }
    renderer->ojo = {0.0f, -1.05f, 0.3f};
    renderer->objetivo = {0.0f, 0.2f, 0.0f};
    cargar(contenido, bolas);
    const Imagen img = captura();

    // The cue ball: its luminance spans at least 40 % of the range, with a highlight and a lit
    // and a shaded side, and at most 5 % of it clipped white.
    const Disco blanca = renderer->disco(bolas_.balls[0]);
    ASSERT_GT(blanca.r, 15.0) << "the cue ball is in view, large enough to read";
    std::vector<double> lum;
    int blancos = 0;
    double arriba = 0, abajo = 0;
    int nArriba = 0, nAbajo = 0;
    recorrerDisco(img, blanca, 0.92, [&](const std::array<int, 3>& c, double, double dy) {
        const double l = Imagen::luminancia(c);
        lum.push_back(l);
        if (c[0] >= 250 && c[1] >= 250 && c[2] >= 250) ++blancos;
        if (dy > 0.3 * blanca.r) arriba += l, ++nArriba;
        if (dy < -0.3 * blanca.r) abajo += l, ++nAbajo;
    });
    std::sort(lum.begin(), lum.end());
    const double bajo = lum[lum.size() / 50], alto = lum[lum.size() - 1 - lum.size() / 200];
    EXPECT_GE(alto - bajo, 0.4 * 255) << "luminance from " << bajo << " to " << alto << " in " << img.archivo;
    EXPECT_LE(blancos, static_cast<int>(0.05 * lum.size())) << blancos << " of " << lum.size() << " clipped white";
    EXPECT_GE(alto, 235.0) << "a highlight";
    EXPECT_GT(arriba / nArriba, abajo / nAbajo + 30.0) << "the lit upper side over the shaded lower side";

    // Each object ball's lit (upper) half shows the ball's own colour from the set.
    for (std::size_t i : indices) {
        const Bola& b = bolas_.balls[i];
        const Disco d = renderer->disco(b);
        std::array<double, 3> suma{0, 0, 0};
        int n = 0;
        // The lamps' highlights (whitish) are the polish, not the ball's colour; the numbers'
        // white discs sit at the ball's sides, out of the part measured.
        recorrerDisco(img, d, 0.85, [&](const std::array<int, 3>& c, double dx, double dy) {
            if (dy <= 0.15 * d.r || std::fabs(dx) > 0.6 * d.r || std::min({c[0], c[1], c[2]}) >= 190) return;
            for (int k = 0; k < 3; ++k) suma[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)];
            ++n;
        });
        ASSERT_GT(n, 30) << "ball " << b.number << " in view";
        const auto& color = bolas_.colours.at(b.number).front();
        double distancia = 0;
        for (int k = 0; k < 3; ++k) {
            const double e = suma[static_cast<std::size_t>(k)] / n - 255.0 * color[static_cast<std::size_t>(k)];
            distancia += e * e;
        }
        distancia = std::sqrt(distancia);
        EXPECT_LE(distancia, 60.0) << "ball " << b.number << ": lit half (" << suma[0] / n << ", " << suma[1] / n << ", "
                                   << suma[2] / n << ") against (" << 255 * color[0] << ", " << 255 * color[1] << ", "
                                   << 255 * color[2] << ") in " << img.archivo;
    }

    // The contact shadow: the cloth at the cue ball's foot, just beside its outline, is darker
    // than the cloth a ball's width further out.
    const auto pie = renderer->proyectar(1.05 * r, -0.3 - 0.4 * r, 0.0);
    const auto lejos = renderer->proyectar(3.0 * r, -0.3 - 0.4 * r, 0.0);
    const double sombra = Imagen::luminancia(img.en(static_cast<int>(pie[0]), static_cast<int>(pie[1])));
    const double tela = Imagen::luminancia(img.en(static_cast<int>(lejos[0]), static_cast<int>(lejos[1])));
    EXPECT_LT(sombra, 0.8 * tela) << "shadow " << sombra << " beside cloth " << tela << " in " << img.archivo;
}

INSTANTIATE_TEST_SUITE_P(Render, BolasIluminadas,
                         ::testing::Values(CasoBolas{"Pool", &contenidoPool, {1, 2, 3, 4, 5, 6, 7}},
                                           CasoBolas{"Snooker", &contenidoSnooker, {1, 16, 17, 18, 19, 20}}),
                         [](const ::testing::TestParamInfo<CasoBolas>& info) { return std::string(info.param.nombre); });

// ---- the table ------------------------------------------------------------------------------------

TEST_F(ImagenPartidaTest, TheCushionLineStandsOutFromTheBedAlongEveryCushion) {
    ContenidoMesa& contenido = contenidoPool();
    RackBolas bolas = saque(contenido);
    for (Bola& b : bolas.balls) b.present = false;  // nothing in front of the cushions
    cargar(contenido, bolas);
    const Imagen img = captura();
    const double W = mesa_->ancho(), L = mesa_->largo(), H = mesa_->alturaBanda();
    // Along the two long cushions (their tops, seen from above) and the far cushion (its face,
    // turned to the player), clear of the pockets: each against the bed 4 cm inside its nose.
    struct Muestra {
        double x, y, z, xCama, yCama;
    };
    std::vector<Muestra> muestras;
    for (double y = -0.3; y <= L / 2.0 - 0.2; y += 0.1) {
        if (std::fabs(y) < 0.15) continue;
        for (double lado : {-1.0, 1.0}) muestras.push_back({lado * (W / 2.0 + 0.025), y, H + 0.0015, lado * (W / 2.0 - 0.04), y});
    }
    for (double x = -W / 2.0 + 0.2; x <= W / 2.0 - 0.2; x += 0.1) muestras.push_back({x, L / 2.0 + 0.004, H / 2.0, x, L / 2.0 - 0.04});
    int vistas = 0;
    for (const Muestra& m : muestras) {
        const auto banda = renderer->proyectar(m.x, m.y, m.z);
        const auto cama = renderer->proyectar(m.xCama, m.yCama, 0.0);
        if (!img.dentro(static_cast<int>(banda[0]), static_cast<int>(banda[1])) ||
            !img.dentro(static_cast<int>(cama[0]), static_cast<int>(cama[1])))
            continue;
        ++vistas;
        const double lb = luminanciaEn(img, banda[0], banda[1]), lc = luminanciaEn(img, cama[0], cama[1]);
        EXPECT_GE(std::fabs(lb - lc), 12.0) << "cushion at (" << m.x << ", " << m.y << "): " << lb << " against the bed's "
                                           << lc << " in " << img.archivo;
    }
    EXPECT_GE(vistas, 20) << "the cushions are in view";
}

struct CasoMesa {
    const char* nombre;
    ContenidoMesa& (*contenido)();
};

class UnionesMesa : public ImagenPartidaTest, public ::testing::WithParamInterface<CasoMesa> {};

TEST_P(UnionesMesa, NoBackgroundShowsBetweenRailCushionAndJaw) {
    // The table from above with the venue left out (the background is the clear colour, black):
    // every pixel over the table, out to the rails' outer edge, is the table's.
    ContenidoMesa& contenido = GetParam().contenido();
    RackBolas bolas = soloBlanca(contenido.bolas, 0.0, 0.0);
    bolas.balls[0].present = false;
    renderer->ojo = {0.0f, 0.0f, 3.6f};
    renderer->objetivo = {0.0f, 0.0f, 0.0f};
    renderer->arriba = {1.0f, 0.0f, 0.0f};
    cargar(contenido, bolas);
    renderer->configuracion().disableBackground = true;
    const Imagen img = captura();
    const double W = mesa_->ancho(), L = mesa_->largo();
    // The rails reach at least 10 cm beyond the cushion noses; the outer 1.5 cm of that is left
    // for the edge's own pixels.
    const double bordeX = W / 2.0 + 0.085, bordeY = L / 2.0 + 0.085;
    int huecos = 0, dentro = 0;
    std::array<int, 2> primero{-1, -1};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Back from the pixel to the cloth plane: with the eye straight above, linearly.
            const auto a = renderer->proyectar(-bordeX, -bordeY, 0.0), b = renderer->proyectar(bordeX, bordeY, 0.0);
            if (x < std::min(a[0], b[0]) || x > std::max(a[0], b[0]) || y < std::min(a[1], b[1]) || y > std::max(a[1], b[1]))
                continue;
            ++dentro;
            const auto& c = img.en(x, y);
            if (c[0] + c[1] + c[2] <= 3) {
                if (huecos++ == 0) primero = {x, y};
            }
        }
    EXPECT_GT(dentro, 100000);
    EXPECT_EQ(huecos, 0) << "background pixels over the table, the first at (" << primero[0] << ", " << primero[1] << ") in "
                         << img.archivo;
}

INSTANTIATE_TEST_SUITE_P(Render, UnionesMesa,
                         ::testing::Values(CasoMesa{"Pool", &contenidoPool}, CasoMesa{"Snooker", &contenidoSnooker}),
                         [](const ::testing::TestParamInfo<CasoMesa>& info) { return std::string(info.param.nombre); });

// ---- the post effects -------------------------------------------------------------------------------

TEST_F(ImagenPartidaTest, DepthOfFieldKeepsTheAimedBallAndTheObjectBallSharp) {
    ContenidoMesa& contenido = contenidoPool();
    cargar(contenido, saque(contenido));
    const Imagen nitida = captura();
    // The object ball: the rack's apex, which the cue is aimed at.
    const double L = mesa_->largo();
    const Bola* apice = nullptr;
    for (const Bola& b : bolas_.balls)
        if (b.number != 0 && (!apice || std::hypot(b.position.x, b.position.y - L / 4.0) <
                                            std::hypot(apice->position.x, apice->position.y - L / 4.0)))
            apice = &b;
    ASSERT_NE(apice, nullptr);

    const auto diferenciaDisco = [&](const Imagen& a, const Imagen& b, const Bola& bola) {
        const Disco d = renderer->disco(bola);
        double s = 0.0;
        int n = 0;
        recorrerDisco(a, d, 0.8, [&](const std::array<int, 3>& c, double dx, double dy) {
            const auto& o = b.en(static_cast<int>(d.x + dx), static_cast<int>(d.y + dy));
            for (int k = 0; k < 3; ++k) s += std::abs(c[static_cast<std::size_t>(k)] - o[static_cast<std::size_t>(k)]);
            ++n;
        });
        return n ? s / (3.0 * n) : 1000.0;
    };
    struct Caso {
        const char* nombre;
        bool fija, dinamica;
    };
    // The blur that follows the aim comes up while the aim is held still, over seconds of the
    // program clock. The test steps that clock itself: the aim held for 6 s, a frame a second,
    // so the blur reached does not depend on how fast the machine draws or how long it took
    // to get here.
    struct RelojFijo {
        ~RelojFijo() { platform::setFakeProgramClock(std::nullopt); }
    } relojFijo;
    std::int32_t reloj = platform::programClockMs() + 60000;
    for (const Caso& caso : {Caso{"fixed", true, false}, Caso{"following the aim", false, true}, Caso{"both", true, true}}) {
        renderer->setFixedDepthOfField(caso.fija);
        renderer->setBlur(caso.dinamica);
        for (int segundo = 0; segundo < 6; ++segundo) {
            platform::setFakeProgramClock(reloj += 1000);
            renderer->updateFrame();
        }
        platform::setFakeProgramClock(reloj += 1000);
        const Imagen borrosa = captura();
        EXPECT_LE(diferenciaDisco(nitida, borrosa, bolas_.balls[0]), 4.0) << caso.nombre << ": the cue ball, " << borrosa.archivo;
        EXPECT_LE(diferenciaDisco(nitida, borrosa, *apice), 4.0) << caso.nombre << ": the object ball, " << borrosa.archivo;
        // What lies beyond the table (the room above the far rail) is blurred.
        EXPECT_GE(parteCambiada(nitida, borrosa, 8), 0.02) << caso.nombre << ": " << borrosa.archivo;
        renderer->setFixedDepthOfField(false);
        renderer->setBlur(false);
    }
}

TEST_F(ImagenPartidaTest, EachPostEffectChangesTheFrameMeasurablyAndKeepsTheTablesTone) {
    ContenidoMesa& contenido = contenidoPool();
    cargar(contenido, saque(contenido, 0.1));
    const Imagen sin = captura();
    const auto tonoSin = tono(sin);
    struct Caso {
        const char* nombre;
        bool bloom, dof;
        std::int32_t smaa;
        double parte;  ///< share of the frame the effect must change by 8 levels or more
    };
    for (const Caso& c : {Caso{"bloom", true, false, 0, 0.005}, Caso{"smaa", false, false, 1, 0.002},
                          Caso{"depth of field", false, true, 0, 0.02}}) {
        renderer->setBloom(c.bloom);
        renderer->setFixedDepthOfField(c.dof);
        renderer->setSmaa(c.smaa);
        const Imagen con = captura();
        const auto tonoCon = tono(con);
        EXPECT_GE(parteCambiada(sin, con, 8), c.parte) << c.nombre << ": mean difference " << diferenciaMedia(sin, con) << " in "
                                                      << con.archivo;
        EXPECT_NEAR(tonoCon[0], tonoSin[0], 0.12 * tonoSin[0] + 4.0) << c.nombre;
        EXPECT_NEAR(tonoCon[1], tonoSin[1], 0.25 * tonoSin[1] + 3.0) << c.nombre;
        renderer->setBloom(false);
        renderer->setFixedDepthOfField(false);
        renderer->setSmaa(0);
    }
}

}  // namespace
