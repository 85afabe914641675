// The match's graphics in the renderer: the load and unload with their progress, the table's
// renaming rules and constants, the default light, the ball graphics with their shadow, shader
// options and sounds, the called-ball marker's strength, the environment-map utilities, the
// balls' one shared environment map and which reflecting drawables of a scene get maps.
#include "app/SonidoGrabado.h"
#include "content/MatchAudience.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "platform/Clock.h"
#include "foundation/TextUtils.h"
#include "players/Jugador.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/DoblesRenderer.h"
#include "render/EscenarioPartida.h"
#include "render/NoInverseMatrix.h"
#include "render/PruebaRenderer.h"
#include "render/PostFX.h"
#include "render/TexturaGL.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasDrills.h"
#include "scene/Luz.h"
#include "scene/GmtLoader.h"
#include "scene/GmtLoaderBin.h"
#include "scene/ReglaTextura.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"
#include "scenegfx/DescripcionMaterial.h"
#include "scenegfx/Escena.h"
#include "scenegfx/Objeto3d.h"
#include "scenegfx/EventosMotorGrafico.h"
#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"
#include "support/ModelosPrueba.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

using namespace cuevora::test;

namespace {

bool hayConstante(const std::string& nombre) {
    const auto& c = globalShaderConstants();
    return std::any_of(c.begin(), c.end(), [&](const ShaderDefine& d) { return d.name == nombre; });
}

/// A crowd that writes its calls into the journal.
class PublicoGrabador : public MatchAudience {
public:
    explicit PublicoGrabador(Diario& diario) : MatchAudience(0, 0, 1), d(diario) {}
    Diario& d;
    void beginLevelChange(std::int32_t ms, std::uint32_t ahora) override {
        d.push_back("crowd.beginLevelChange(" + std::to_string(ms) + ")");
        MatchAudience::beginLevelChange(ms, ahora);
    }
    void updateMurmur() override { d.push_back("crowd.updateMurmur"); }
    void applyVolume(const std::string& nombre, float valor) override {
        d.push_back("crowd.applyVolume(" + nombre + "," + std::to_string(valor).substr(0, 4) + ")");
    }
};

/// The venue as the load sees it, with its calls written into the journal. Its set-up notes
/// what it saw (quality, renaming rules, the cloth colour) and builds two materials through the
/// graphics engine's events, one with a lightmap of the table `lightmapMesa`, one without.
class EscenarioGrabador : public EscenarioPartida {
public:
    explicit EscenarioGrabador(Diario& diario) : d(diario) {}
    Diario& d;
    std::string carpetaVenue = "..\\data\\locations\\harbour_club";
    bool gamma = true;
    bool sponsorTapete = true;
    bool falla = false;
    std::vector<std::shared_ptr<Luz>> lucesVenue;
    PublicoGrabador publicoVenue{d};
    bool conPublico = true;
    std::optional<float> exposicionVenue;
    std::map<std::string, std::shared_ptr<TextureStage>> pantallas;
    std::string lightmapMesa;

    // What the venue's own set-up saw.
    RenderQuality calidadVista;
    std::vector<ReglaTextura> reglasVistas;
    std::string colorTelaVisto;
    /// Whether the gamma define was on while each material was built, and after each.
    std::vector<bool> gammaAlConstruir, gammaDespues;

    void liberarGfx() override { d.push_back("venue.liberarGfx"); }
    void configurarParaMesa(const Mesa&) override { d.push_back("venue.configurarParaMesa"); }
    void configurar() override {
        d.push_back("venue.configurar");
        calidadVista = renderQuality();
        reglasVistas = reglasTextura();
        colorTelaVisto = constante("CLOTH_COLOR");
        for (const char* mapa : {"lm", "plain"}) {
            DescripcionMaterial descripcion;
            descripcion.mapas.resize(2);
            descripcion.mapas[1].ruta = std::string("..\\data\\locations\\harbour_club\\") +
                                        (mapa == std::string("lm") ? lightmapMesa + "_floor.png" : "wall.png");
            auto carga = std::make_shared<RavizedadEvuRuroro::Events::Data::Shader>();
            carga->descripcion = &descripcion;
            emisorMotorGrafico().emit(RavizedadEvuRuroro::Events::Event::kMaterialEmpieza, carga);
            gammaAlConstruir.push_back(hayConstante(kGammaLightmapsDefine));
            emisorMotorGrafico().emit(RavizedadEvuRuroro::Events::Event::kMaterialTermina, carga);
            gammaDespues.push_back(hayConstante(kGammaLightmapsDefine));
        }
        if (falla) throw std::runtime_error("No such node (gfx)");
    }
    MatchAudience* publico() override { return conPublico ? &publicoVenue : nullptr; }
    std::optional<float> exposicion() const override { return exposicionVenue; }
    std::array<float, 4> irradiacion{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> factoresIrradiacionBolas() const override { return irradiacion; }
    void setGananciaSonidos(const std::string& nombre, float valor) override {
        d.push_back("venue.setGananciaSonidos(" + nombre + "," + std::to_string(valor).substr(0, 4) + ")");
    }
    void liberarTexturasPartida() override { d.push_back("venue.liberarTexturasPartida"); }
    std::string carpeta() const override { return carpetaVenue; }
    std::string nombreLightmap() const override { return "harbour"; }
    bool usaSponsorEnTapete() const override { return sponsorTapete; }
    bool usaLightmapsGammaAntigua(const Mesa&) const override { return gamma; }
    std::vector<std::shared_ptr<Luz>>& luces() override { return lucesVenue; }
    void aplicarReverb() override { d.push_back("venue.aplicarReverb"); }
    EscenaGrafica* escena() override { return nullptr; }
    std::shared_ptr<TextureStage> texturaPantalla(const std::string& nombre) override {
        const auto it = pantallas.find(nombre);
        return it == pantallas.end() ? nullptr : it->second;
    }

private:
    static std::string constante(const std::string& nombre) {
        for (const ShaderDefine& c : globalShaderConstants())
            if (c.name == nombre) return c.value;
        return "(none)";
    }
};

/// A table that records what its graphics load saw: the renaming rules and the gamma define.
class MesaEspia : public Mesa {
public:
    using Mesa::Mesa;
    std::vector<ReglaTextura> reglasVistas;
    bool gammaVisto = false;
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override {
        reglasVistas = reglasTextura();
        gammaVisto = hayConstante(kGammaLightmapsDefine);
        return Mesa::cargarGfx(bandera, nombres);
    }
};

/// Ball graphics whose first material carries the given fragment defines.
class BolasConDefines : public BilliardsBallsetGfx {
public:
    explicit BolasConDefines(std::vector<ShaderDefine> defines) { material_.program.fragmentDefines = std::move(defines); }
    const Material3D* materialPrimero() const override { return &material_; }

private:
    Material3D material_;
};

/// Rules that call ball `nominada` while `marcar` is set.
class ReglasNominadas : public Reglas9Ball {
public:
    std::int32_t nominada = 1;
    std::int32_t tronera = 1;
    bool marcar = true;
    std::int32_t getBolaNominada() override { return nominada; }
    std::int32_t getTroneraNominada() override { return tronera; }
    bool flagReglasC() override { return marcar; }
};

class OGLMesaPrueba : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::compositor_;
    using OGL::construirCamaras;
    using OGL::setUpVenueForMatch;
    using OGL::subscribeLightmapHandlers;
    std::vector<std::uint32_t> esperas;
    bool cargaActiva = false;
    std::vector<std::vector<std::string>> patrocinio;
    std::function<std::unique_ptr<BilliardsBallsetGfx>(const RackBolas&)> fabricaBolas;
    double rumbo = 0.0;
    bool planta = false;

    const std::vector<float>& alturas() const { return alturasLinea_; }
    const Material3D& tira() const { return materialLineaTira_; }
    const Material3D& marca() const { return materialLineaMarca_; }
    std::int32_t limite() const { return limiteVecinos_; }
    bool hayArreglo() const { return arreglarReflejos_ != nullptr; }
    const std::map<int, std::vector<std::array<float, 4>>>& colores() const { return coloresBolas_; }
    const std::string& sombra() const { return texturaSombra_; }
    bool hudVacio() const { return dynamic_cast<HudGrabador*>(hud_.get()) == nullptr; }
    void usarMesaPartida(Mesa* mesa) { mesa_ = mesa; }

    /// The environment maps asked for; with `soloAnotarMapas` none is rendered.
    struct MapaPedido {
        const ListaLod* excluida;
        const Material3D* material;
        Vector3d posicion;
        std::uint8_t mascara;
        std::int32_t pasadas;
    };
    std::vector<MapaPedido> mapas;
    bool soloAnotarMapas = false;
    bool renderEnvironmentMap(const ListaLod* excluida, Material3D& material, const Vector3d& posicion,
                              std::uint8_t mascara, std::int32_t pasadas) override {
        mapas.push_back({excluida, &material, posicion, mascara, pasadas});
        return soloAnotarMapas || OGL::renderEnvironmentMap(excluida, material, posicion, mascara, pasadas);
    }

protected:
    void esperar(std::uint32_t ms) override { esperas.push_back(ms); }
    void vaciarLocuciones() override { d.push_back("vaciarLocuciones"); }
    bool pantallaCargaActiva() const override { return cargaActiva; }
    std::vector<std::vector<std::string>> listasPatrocinio() const override { return patrocinio; }
    std::unique_ptr<BilliardsBallsetGfx> crearGraficosBolas(const RackBolas& juego) override {
        return fabricaBolas ? fabricaBolas(juego) : OGL::crearGraficosBolas(juego);
    }
    double rumboTacoActual() const override { return rumbo; }
    bool vistaPlanta() const override { return planta; }
};

class MesaRendererTest : public PruebaRenderer<OGLMesaPrueba> {
protected:
    void SetUp() override {
        PruebaRenderer::SetUp();
        crearRenderer();
        renderer->esperaCargaMs = 0;
        renderer->loadMiscTexts();
        auto h = std::make_unique<HudGrabador>(diario);
        renderer->usarHud(std::move(h));
        renderer->createGui();
        renderer->usarEscenarioPartida(&escenario);
        juego->mesa = &contenidoPool().mesa;
        bolas = contenidoPool().bolas;
        juego->bolas = &bolas;
        diario.clear();
    }
    void TearDown() override {
        quitarReglasTextura();
        globalShaderConstants().clear();
        PruebaRenderer::TearDown();
    }
    /// The loading-screen progress calls of the journal, in order.
    std::vector<std::string> progresos() const {
        std::vector<std::string> p;
        for (const std::string& e : diario)
            if (e.rfind("gui.setProgresoCarga(", 0) == 0) p.push_back(e.substr(21, e.size() - 22));
        return p;
    }

    EscenarioGrabador escenario{diario};
    RackBolas bolas;
};

}  // namespace

TEST_F(MesaRendererTest, LoadAndUnloadShowTheirProgressAndLeaveTheStateOutsideAMatch) {
    ReglasNominadas reglas;
    juego->reglas = &reglas;
    // One competitor with two cues whose graphics are not loaded: the cue step advances twice.
    Jugador jugador("Ana", "Ruiz", "ana", 0, "es", "", false, 0, 0, false);
    jugador.agregarTaco(&contenidoPool().porra, &contenidoPool().flecha, 0.5);
    jugador.agregarTaco(&contenidoPool().porra, &contenidoPool().flecha, 0.5);
    juego->jugadores = {&jugador};
    renderer->cargaActiva = true;

    renderer->loadTable();
    EXPECT_EQ(progresos(), (std::vector<std::string>{
                               "Preparing the venue...,5", "Loading the table...,22", "Loading the balls...,28",
                               "Loading the cues...,55", "Loading the cues...,73", "Loading the cues...,91",
                               "Loading the rules...,91", "Preparing the scoreboard...,92",
                               "Preparing the players...,93", "Preparing the scene...,94", "Ready...,100"}));
    EXPECT_EQ(renderer->esperas, std::vector<std::uint32_t>{0});
    EXPECT_EQ(renderer->numSuscripcionesReglas(), 1u);
    ASSERT_NE(renderer->graficosJuegoBolas(), nullptr);
    EXPECT_EQ(renderer->dibujablesBolas().size(), bolas.balls.size());
    EXPECT_EQ(renderer->colores().size(), bolas.balls.size());
    // The venue is released before its set-up, which comes before the table.
    const auto pos = [&](const std::string& e) { return std::find(diario.begin(), diario.end(), e) - diario.begin(); };
    EXPECT_LT(pos("venue.liberarGfx"), pos("venue.configurar"));
    EXPECT_LT(pos("venue.configurar"), pos("gui.setProgresoCarga(Loading the table...,22)"));
    EXPECT_LT(pos("gui.setProgresoCarga(Preparing the scoreboard...,92)"), pos("createHud"));
    EXPECT_LT(pos("createHud"), pos("gui.setProgresoCarga(Preparing the players...,93)"));
    const auto sonidos = control.llamadas();
    EXPECT_LT(std::find(sonidos.begin(), sonidos.end(), "fadeOutMusic"),
              std::find(sonidos.begin(), sonidos.end(), "startMenuMusic"));
    EXPECT_EQ(sonidos.back(), "stopMenuMusic");

    diario.clear();
    renderer->unloadTable();
    EXPECT_EQ(progresos(), (std::vector<std::string>{"Leaving the table...,0", "Releasing the table...,25",
                                                      "Releasing the venue...,50", "Releasing the balls...,75",
                                                      "Releasing the cues...,95", "Ready...,100"}));
    EXPECT_TRUE(renderer->hudVacio());
    EXPECT_EQ(renderer->numSuscripcionesReglas(), 0u);
    EXPECT_NE(std::find(diario.begin(), diario.end(), "vaciarLocuciones"), diario.end());
    EXPECT_NE(std::find(diario.begin(), diario.end(), "venue.liberarTexturasPartida"), diario.end());
    EXPECT_EQ(renderer->graficosJuegoBolas(), nullptr);
    EXPECT_TRUE(renderer->dibujablesBolas().empty());
    EXPECT_TRUE(renderer->colores().empty());
    EXPECT_TRUE(control.golpesBolas().empty());
    float clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.9f);
    EXPECT_FLOAT_EQ(clear[1], 0.9f);
    EXPECT_FLOAT_EQ(clear[2], 0.9f);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);
    juego->jugadores.clear();
    juego->reglas = nullptr;
}

TEST_F(MesaRendererTest, TheLoadTurnsEveryOrbitCameraToTheCentreFromWhereItsEyeIs) {
    renderer->construirCamaras();
    std::vector<std::pair<CameraHandlingParamsCircular*, Vec3f>> orbitas;
    for (const auto& camara : renderer->camaras()) {
        if (CameraHandlingParamsCircular* o = camara->circular()) {
            o->setOrbit(30.0f, 40.0f, 2.0f, {0.5f, -0.25f, 0.1f}, {0, 0, 1});
            orbitas.emplace_back(o, o->getEye());
        }
    }
    ASSERT_FALSE(orbitas.empty());
    renderer->loadTable();
    EXPECT_EQ(renderer->camaraActiva(), 3);
    for (const auto& [o, ojo] : orbitas) {
        EXPECT_EQ(o->getTarget(), (Vec3f{0, 0, 0}));
        for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(o->getEye()[k], ojo[k]);
        // The angles follow the eye seen from the centre.
        const float d = std::sqrt(ojo[0] * ojo[0] + ojo[1] * ojo[1] + ojo[2] * ojo[2]);
        EXPECT_NEAR(o->getDistance(), d, 1e-5);
    }
    renderer->unloadTable();
}

TEST_F(MesaRendererTest, ADrillSetsChoiceOfAnotherDrillOpensTheChoiceListOfItsDrills) {
    ReglasDrillsPool drills;
    juego->reglas = &drills;
    renderer->loadTable();
    renderer->processQueuedEvents();
    gui->listaEleccion = nullptr;
    diario.clear();

    // The player takes the set's turn option "Choose another drill": its selection goes to the
    // Graphics thread, which opens the choice list of the set's drills.
    EXPECT_FALSE(drills.procesarComando(1, true));
    EXPECT_EQ(gui->listaEleccion, nullptr);
    renderer->processQueuedEvents();
    EXPECT_EQ(gui->listaEleccion, &drills);
    EXPECT_EQ(std::count(diario.begin(), diario.end(), "gui.mostrarListaEleccion"), 1);

    // Once the table is unloaded the set's events no longer reach the renderer.
    renderer->unloadTable();
    gui->listaEleccion = nullptr;
    drills.procesarComando(1, true);
    renderer->processQueuedEvents();
    EXPECT_EQ(gui->listaEleccion, nullptr);
    juego->reglas = nullptr;
}

TEST_F(MesaRendererTest, WithoutRulesOrLoadingScreenTheirStepsAreSkipped) {
    Jugador jugador("Ana", "Ruiz", "ana", 0, "es", "", false, 0, 0, false);
    jugador.agregarTaco(&contenidoPool().porra, &contenidoPool().flecha, 0.5);
    juego->jugadores = {&jugador};
    renderer->cargaActiva = false;
    renderer->loadTable();
    const auto p = progresos();
    EXPECT_EQ(std::count(p.begin(), p.end(), "Loading the cues...,55"), 1);
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const std::string& e) { return e.rfind("Loading the cues", 0) == 0; }),
              1);
    EXPECT_EQ(renderer->numSuscripcionesReglas(), 0u);
    renderer->unloadTable();
    juego->jugadores.clear();
}

TEST_F(MesaRendererTest, TheTableLoadsUnderItsRenamingRulesAndConstants) {
    MesaEspia mesa(rutaDatos("tables/pool_9ft/halvorsen_classic_9ft.mes"));
    mesa.tapete = &contenidoPool().tapete;
    mesa.cargarFisica(0.028575);
    juego->mesa = &mesa;
    renderer->usarMesaPartida(&mesa);
    renderer->patrocinio = {{"Halvorsen", "acme", "zeta"}, {"orbis"}};
    renderer->configuracion().maxLights = 10;
    renderer->variacionesMaximas = 48;

    renderer->loadTableGfx();
    // Sponsors (the table's maker skipped without using a number), lightmaps, cloth brand.
    ASSERT_EQ(mesa.reglasVistas.size(), 5u);
    EXPECT_EQ(mesa.reglasVistas[0].prefijo, "phSponsor_1_1_");
    EXPECT_EQ(mesa.reglasVistas[0].reemplazo, "acme_1_");
    EXPECT_EQ(mesa.reglasVistas[1].prefijo, "phSponsor_1_2_");
    EXPECT_EQ(mesa.reglasVistas[1].reemplazo, "zeta_1_");
    EXPECT_EQ(mesa.reglasVistas[2].prefijo, "phSponsor_2_1_");
    EXPECT_EQ(mesa.reglasVistas[2].extension, ".pngx");
    EXPECT_EQ(mesa.reglasVistas[3].prefijo, "generic_");
    EXPECT_EQ(mesa.reglasVistas[3].reemplazo, "harbour_" + mesa.lightmapPrefix + "_");
    EXPECT_EQ(mesa.reglasVistas[4].prefijo, "ph_clothbrand");
    EXPECT_EQ(mesa.reglasVistas[4].reemplazo, "clothbrand_" + toLower(contenidoPool().tapete.maker));
    EXPECT_TRUE(reglasTextura().empty());
    EXPECT_TRUE(mesa.gammaVisto);
    EXPECT_FALSE(hayConstante(kGammaLightmapsDefine));
    EXPECT_TRUE(hayConstante("TABLE_WIDTH"));
    EXPECT_TRUE(hayConstante("TABLE_LENGTH"));
    EXPECT_EQ(renderQuality().maxLights, 2);
    EXPECT_EQ(renderQuality().maxLightsPerObject, 2);

    // 40 aim heights in [0.0002, 0.00042], and the rack-template materials.
    ASSERT_EQ(renderer->alturas().size(), 40u);
    for (float h : renderer->alturas()) {
        EXPECT_GE(h, 0.0002f);
        EXPECT_LE(h, 0.00042f);
    }
    for (const Material3D* m : {&renderer->tira(), &renderer->marca()}) {
        EXPECT_EQ(m->getTextureStages().size(), 1u);
        EXPECT_GT(m->getTextureStages()[0]->textureName, 0);
        EXPECT_GT(m->program.getId(), 0);
        EXPECT_FLOAT_EQ(m->opacity, 1.0f);
    }
    EXPECT_NE(renderer->tira().program.getId(), renderer->marca().program.getId());

    // A venue without gamma lightmaps and without the cloth sponsor; the whole load defines
    // the table's size for the programs too.
    escenario.gamma = false;
    escenario.sponsorTapete = false;
    renderer->patrocinio.clear();
    renderer->loadTable();
    EXPECT_FALSE(mesa.gammaVisto);
    ASSERT_EQ(mesa.reglasVistas.size(), 1u);
    EXPECT_TRUE(hayConstante("tableWidth"));
    EXPECT_TRUE(hayConstante("tableLength"));
    EXPECT_TRUE(reglasTextura().empty());
    renderer->unloadTable();
}

/// Puts a cloth's colours back as they were when it was made.
class ColoresGuardados {
public:
    explicit ColoresGuardados(Tapete& tela) : tela_(tela), colores_(tela.colours), actual_(tela.currentColour) {}
    ~ColoresGuardados() {
        tela_.colours = colores_;
        tela_.currentColour = actual_;
    }

private:
    Tapete& tela_;
    std::vector<ColorTapete> colores_;
    std::int32_t actual_;
};

TEST_F(MesaRendererTest, TheVenueIsSetUpForTheTableStepByStep) {
    renderer->initGraphics();  // the final composition, whose exposure the venue sets
    Tapete& tela = contenidoPool().tapete;
    const ColoresGuardados guardados(tela);
    tela.colours = {ColorTapete("verde", "Acme", 0.25f, 0.5f, 0.75f)};
    tela.currentColour = 0;
    Mesa& mesa = contenidoPool().mesa;
    renderer->usarMesaPartida(&mesa);
    escenario.lightmapMesa = mesa.lightmapPrefix;
    // The table's maker is no exception for the venue's sponsors.
    renderer->patrocinio = {{mesa.manufacturer, "acme"}};
    GraphicsConfig& c = renderer->configuracion();
    c.shLocation = 1;
    c.texLocation = 2;
    c.gmtLocation = 3;
    c.crowd = 1;
    c.sndCrowd = 0.5f;
    c.sndAmbiance = 0.25f;
    renderer->adjustExposure(2.0f);  // 5.0: the set-up must put back the default
    diario.clear();
    const auto antes = static_cast<std::uint32_t>(platform::programClockMs());
    renderer->setUpVenueForMatch();
    const auto despues = static_cast<std::uint32_t>(platform::programClockMs());

    EXPECT_EQ(diario, (Diario{"venue.configurarParaMesa", "venue.configurar", "crowd.beginLevelChange(1)",
                              "crowd.updateMurmur", "crowd.applyVolume(,0.50)", "venue.setGananciaSonidos(,0.25)",
                              "repaintPlayersTexture"}));
    // What the venue's own set-up saw: its quality, the renaming rules, the cloth colour.
    EXPECT_EQ(escenario.calidadVista.shaderQuality, 1);
    EXPECT_EQ(escenario.calidadVista.textureQuality, 2);
    EXPECT_EQ(escenario.calidadVista.modelQuality, 3);
    EXPECT_EQ(escenario.calidadVista.crowdQuality, 1);
    ASSERT_EQ(escenario.reglasVistas.size(), 3u);
    EXPECT_EQ(escenario.reglasVistas[0].prefijo, "phSponsor_1_1_");
    EXPECT_EQ(escenario.reglasVistas[0].reemplazo, mesa.manufacturer + "_1_");
    EXPECT_EQ(escenario.reglasVistas[1].reemplazo, "acme_1_");
    EXPECT_EQ(escenario.reglasVistas[2].prefijo, "generic_");
    EXPECT_EQ(escenario.reglasVistas[2].reemplazo, mesa.lightmapPrefix + "_");
    EXPECT_EQ(escenario.reglasVistas[2].extension, "");
    EXPECT_EQ(escenario.colorTelaVisto, "= vec3(0.250000, 0.500000, 0.750000);");
    // Old-gamma lightmaps: only the material with the table's lightmap is built in gamma space.
    EXPECT_EQ(escenario.gammaAlConstruir, (std::vector<bool>{true, false}));
    EXPECT_EQ(escenario.gammaDespues, (std::vector<bool>{false, false}));
    // Afterwards no rule, no handler and no gamma define are left.
    EXPECT_TRUE(reglasTextura().empty());
    EXPECT_FALSE(hayConstante(kGammaLightmapsDefine));
    DescripcionMaterial conLightmap;
    conLightmap.mapas.resize(1);
    conLightmap.mapas[0].ruta = mesa.lightmapPrefix + "_floor.png";
    auto carga = std::make_shared<RavizedadEvuRuroro::Events::Data::Shader>();
    carga->descripcion = &conLightmap;
    emisorMotorGrafico().emit(RavizedadEvuRuroro::Events::Event::kMaterialEmpieza, carga);
    EXPECT_FALSE(hayConstante(kGammaLightmapsDefine));
    // The crowd's pending level change starts again as one of 10 s from the set-up.
    EXPECT_FALSE(escenario.publicoVenue.cambioNivelPedido);
    EXPECT_EQ(escenario.publicoVenue.duracionCambioNivel, 10000);
    EXPECT_GE(escenario.publicoVenue.inicioCambioNivel, antes);
    EXPECT_LE(escenario.publicoVenue.inicioCambioNivel, despues);
    // A venue without an exposure gets 3.0; its own replaces it.
    ASSERT_TRUE(renderer->compositor_);
    EXPECT_FLOAT_EQ(renderer->compositor_->toneParams().exposure, 3.0f);
    escenario.exposicionVenue = 1.75f;
    renderer->setUpVenueForMatch();
    EXPECT_FLOAT_EQ(renderer->compositor_->toneParams().exposure, 1.75f);

    // Without old-gamma lightmaps no handler is subscribed; without a crowd none is touched.
    escenario.gamma = false;
    escenario.conPublico = false;
    escenario.gammaAlConstruir.clear();
    EXPECT_TRUE(renderer->subscribeLightmapHandlers().empty());
    diario.clear();
    renderer->setUpVenueForMatch();
    EXPECT_EQ(escenario.gammaAlConstruir, (std::vector<bool>{false, false}));
    EXPECT_EQ(std::count_if(diario.begin(), diario.end(), [](const std::string& e) { return e.rfind("crowd.", 0) == 0; }),
              0);
}

TEST_F(MesaRendererTest, AFailedVenueSetUpLeavesNoRuleHandlerOrGammaDefine) {
    renderer->usarMesaPartida(&contenidoPool().mesa);
    escenario.lightmapMesa = contenidoPool().mesa.lightmapPrefix;
    escenario.falla = true;
    EXPECT_THROW(renderer->setUpVenueForMatch(), std::runtime_error);
    EXPECT_EQ(escenario.gammaAlConstruir, (std::vector<bool>{true, false}));
    EXPECT_TRUE(reglasTextura().empty());
    EXPECT_FALSE(hayConstante(kGammaLightmapsDefine));
    escenario.gammaAlConstruir.clear();
    escenario.falla = false;
    escenario.gamma = false;
    renderer->setUpVenueForMatch();
    EXPECT_EQ(escenario.gammaAlConstruir, (std::vector<bool>{false, false})) << "the old handlers are gone";
    // Nothing of the failed set-up reached the crowd or the sounds.
    EXPECT_EQ(std::count(diario.begin(), diario.end(), "crowd.beginLevelChange(1)"), 1);
}

TEST_F(MesaRendererTest, FewVaryingFloatsLimitTheVenueToTwoLights) {
    struct Caso {
        std::int32_t variaciones, luces, porObjeto, lucesVistas, porObjetoVisto;
    };
    for (const Caso& k : {Caso{48, 4, 4, 2, 2}, Caso{48, 2, 1, 2, 1}, Caso{49, 8, 3, 2, 2}, Caso{50, 4, 4, 4, 4},
                          Caso{64, 10, 3, 10, 3}}) {
        renderer->variacionesMaximas = k.variaciones;
        renderer->configuracion().maxLights = k.luces;
        renderer->configuracion().maxLightsPerObject = k.porObjeto;
        renderer->setUpVenueForMatch();
        EXPECT_EQ(escenario.calidadVista.maxLights, k.lucesVistas) << k.variaciones << " " << k.luces;
        EXPECT_EQ(escenario.calidadVista.maxLightsPerObject, k.porObjetoVisto) << k.variaciones << " " << k.porObjeto;
    }
}

TEST_F(MesaRendererTest, SponsorSlotsBeyondTheHundredthAreIgnored) {
    std::vector<std::vector<std::string>> listas(120, std::vector<std::string>{"s"});
    OGL::registerSponsorTextures(listas, {});
    const auto reglas = reglasTextura();
    ASSERT_EQ(reglas.size(), 100u);
    EXPECT_EQ(reglas.back().prefijo, "phSponsor_100_1_");
    EXPECT_EQ(reglas.back().reemplazo, "s_100_");
}

TEST_F(MesaRendererTest, TheDefaultLightComesOnlyWithoutLightsSettingAndWithVenueLights) {
    struct Caso {
        bool lights;
        int lucesVenue;
        std::size_t esperadas;
    };
    for (const Caso& c : {Caso{false, 0, 0}, Caso{false, 1, 2}, Caso{true, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.lights) + "/" + std::to_string(c.lucesVenue));
        escenario.lucesVenue.clear();
        for (int i = 0; i < c.lucesVenue; ++i) escenario.lucesVenue.push_back(std::make_shared<Spotlight>("sala"));
        renderer->configuracion().lights = c.lights;
        renderer->loadTable();
        ASSERT_EQ(escenario.lucesVenue.size(), c.esperadas);
        if (c.esperadas == 2) {
            const auto* luz = dynamic_cast<const Spotlight*>(escenario.lucesVenue[1].get());
            ASSERT_NE(luz, nullptr);
            EXPECT_EQ(luz->nombre, "__DEFAULT_LIGHT");
            EXPECT_FLOAT_EQ(luz->matriz[14], 3.0f);
            EXPECT_FLOAT_EQ(luz->posicion[2], 3.0f);
            EXPECT_FLOAT_EQ(luz->intensidad, 15.0f);
            EXPECT_FLOAT_EQ(luz->factorApertura, 2.2f);
            EXPECT_FLOAT_EQ(luz->corte, 16.0f);
            EXPECT_EQ(luz->proyectaSombras, 0);
            EXPECT_EQ(luz->dinamica, 0);
            // The programs built after it (the table's, the balls') light with it too.
            ASSERT_EQ(shaderLights().size(), 2u);
            EXPECT_EQ(shaderLights()[1], escenario.lucesVenue[1]);
        }
        renderer->unloadTable();
    }
    setShaderLights({});
}

TEST_F(MesaRendererTest, ABallNumberMissingFromTheColourMapStopsTheLoad) {
    bolas.colours.erase(bolas.balls.at(3).number);
    EXPECT_THROW(renderer->loadBallGfx(), std::out_of_range);
    EXPECT_THROW(renderer->loadTable(), std::out_of_range);
}

TEST_F(MesaRendererTest, ImpactSoundsFollowTheBallSetsGameTypes) {
    const std::string c = "..\\data\\sound\\game\\";
    using L = ControlSonidoGrabador::ListaSonido;
    renderer->loadBallGfx();
    const int n = static_cast<int>(bolas.balls.size());
    EXPECT_EQ(control.golpesBolas(), (std::map<int, L>{{1, {c + "choqueBolas2.wav", n}},
                                                       {2, {c + "choqueBolas2-2.wav", 2}},
                                                       {4, {c + "choqueBolas2-4.wav", 1}},
                                                       {8, {c + "choqueBolas2-8.wav", 1}}}));
    EXPECT_EQ(control.rodadura(), (L{c + "ball_rolling.wav", n}));

    RackBolas snooker(rutaDatos("ballsets/snooker_championship/snooker_championship.bst"));
    juego->bolas = &snooker;
    renderer->loadBallGfx();
    const int m = static_cast<int>(snooker.balls.size());
    EXPECT_EQ(control.golpesBolas(), (std::map<int, L>{{1, {c + "choqueBolas3.wav", m}},
                                                       {2, {c + "choqueBolas3-2.wav", 2}},
                                                       {4, {c + "choqueBolas3-4.wav", 1}},
                                                       {8, {c + "choqueBolas3-4.wav", 1}}}));
    juego->bolas = &bolas;
    renderer->unloadTable();
    EXPECT_TRUE(control.golpesBolas().empty());
    EXPECT_EQ(control.rodadura(), L{});
}

TEST_F(MesaRendererTest, BallShaderDefinesSetTheNeighbourLimitAndTheReflectionFix) {
    renderer->fabricaBolas = [](const RackBolas&) {
        return std::make_unique<BolasConDefines>(std::vector<ShaderDefine>{
            {ShaderDefine::kMacro, "BALLS_IRRADIATION", "3"}, {ShaderDefine::kMacro, "FIX_BALL_REFLECTIONS", ""}});
    };
    renderer->loadBallGfx();
    EXPECT_EQ(renderer->limite(), 3);
    EXPECT_TRUE(renderer->hayArreglo());
    renderer->fabricaBolas = [](const RackBolas&) { return std::make_unique<BolasConDefines>(std::vector<ShaderDefine>{}); };
    renderer->loadBallGfx();
    EXPECT_EQ(renderer->limite(), 0);
    EXPECT_FALSE(renderer->hayArreglo());
}

TEST_F(MesaRendererTest, EveryBallTakesTheVenuesIrradiationAndAnEnvironmentMapSizedByTheBallQuality) {
    escenario.irradiacion = {0.5f, 0.37f, 1.01485f, 14.964f};
    const auto leer = [](GLuint programa, const char* nombre) {
        float v = -1.0f;
        glGetUniformfv(programa, glGetUniformLocation(programa, nombre), &v);
        return v;
    };
    for (const auto& [calidad, lado] : {std::pair{4, 512}, std::pair{3, 256}, std::pair{0, 32}}) {
        renderer->configuracion().texBalls = calidad;
        renderer->loadBallGfx();
        ASSERT_NE(renderer->graficosJuegoBolas(), nullptr);
        const auto& graficos = renderer->graficosJuegoBolas()->graficos();
        ASSERT_EQ(graficos.size(), bolas.balls.size());
        for (const auto& g : graficos) {
            EXPECT_EQ(g->irradiationFactors, escenario.irradiacion) << calidad;
            EXPECT_EQ(g->materialBola().reflectionCubeSize, lado) << calidad;
            // The cue ball's program and the one ball 1 shares with the others hold the venue's
            // values.
            const auto programa = static_cast<GLuint>(g->materialBola().program.getId());
            ASSERT_GT(programa, 0u);
            EXPECT_FLOAT_EQ(leer(programa, "irrColorFactor"), 0.5f);
            EXPECT_FLOAT_EQ(leer(programa, "irrShadowFactor"), 0.37f);
            EXPECT_FLOAT_EQ(leer(programa, "irrTotalFactor"), 1.01485f);
            EXPECT_FLOAT_EQ(leer(programa, "irrPower"), 14.964f);
        }
    }
    // The balls' map is rendered at that size.
    renderer->initGraphics();
    renderer->configuracion().texBalls = 3;
    renderer->loadBallGfx();
    renderer->updateEnvironmentMaps({}, true);
    const auto& primero = renderer->graficosJuegoBolas()->graficos().front()->materialBola();
    GLint ancho = 0;
    for (const auto& etapa : primero.getTextureStages())
        if (etapa->kind == TextureStage::kReflection && etapa->textureName != -1) {
            glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(etapa->textureName));
            glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &ancho);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        }
    EXPECT_EQ(ancho, 256);
    renderer->configuracion().texBalls = 4;
    renderer->unloadTable();
}

TEST_F(MesaRendererTest, TheVenuesOwnBallShadowOrItsTwinWinsOverTheCommonOne) {
    renderer->loadBallGfx();
    EXPECT_EQ(renderer->sombra(), OGL::RUTA_SOMBRA_BOLAS_COMUN);

    TempDir venue;
    const std::string carpeta = venue.path().string();
    escenario.carpetaVenue = carpeta;
    const auto origen = contentDir() / "data" / "common" / "textures" / "sombraBolas.tga";
    std::filesystem::copy_file(origen, venue.path() / "sombraBolas.tgax");
    renderer->loadBallGfx();
    EXPECT_EQ(renderer->sombra(), carpeta + "\\sombraBolas.tga");
    std::filesystem::rename(venue.path() / "sombraBolas.tgax", venue.path() / "sombraBolas.tga");
    renderer->loadBallGfx();
    EXPECT_EQ(renderer->sombra(), carpeta + "\\sombraBolas.tga");
    renderer->unloadTable();
}

TEST_F(MesaRendererTest, EveryBallSharesOneMapMadeJustAboveTheCueBallAtTheTableCentre) {
    renderer->initGraphics();
    for (const auto& [suciedad, pasadas] : {std::pair{20, 3}, std::pair{10, 1}}) {
        bolas.setSuciedad(suciedad);
        renderer->loadBallGfx();
        renderer->mapas.clear();
        renderer->updateEnvironmentMaps({}, true);
        ASSERT_EQ(renderer->mapas.size(), 1u) << suciedad;
        const auto& pedido = renderer->mapas.front();
        const auto& graficos = renderer->graficosJuegoBolas()->graficos();
        EXPECT_EQ(pedido.material, &graficos.front()->materialBola());
        EXPECT_EQ(pedido.excluida, nullptr);
        EXPECT_DOUBLE_EQ(pedido.posicion.x, 0.0);
        EXPECT_DOUBLE_EQ(pedido.posicion.y, 0.0);
        EXPECT_DOUBLE_EQ(pedido.posicion.z, bolas.balls.front().radius + 0.01);
        EXPECT_EQ(pedido.mascara, 0xA0u);
        EXPECT_EQ(pedido.pasadas, pasadas) << suciedad;
        // Every ball reflects that one cube map.
        std::set<int> mapas;
        for (const auto& g : graficos)
            for (const auto& etapa : g->materialBola().getTextureStages())
                if (etapa->kind == TextureStage::kReflection) mapas.insert(etapa->textureName);
        ASSERT_EQ(mapas.size(), 1u);
        EXPECT_NE(*mapas.begin(), -1);
        EXPECT_TRUE(glIsTexture(static_cast<GLuint>(*mapas.begin())));
    }
    // Without balls asked for, none.
    renderer->mapas.clear();
    renderer->updateEnvironmentMaps({}, false);
    EXPECT_TRUE(renderer->mapas.empty());
    renderer->unloadTable();
}

TEST_F(MesaRendererTest, EveryReflectingDrawableGetsAMapAndAReflectionGroupOnePerList) {
    struct ModeloEscena : GmtLoader {};
    ModeloEscena modelo;
    const struct {
        const char* nombre;
        float brillo;
        bool espejo;
    } materiales[] = {{"grupoA", 0.5f, true}, {"grupoB", 0.5f, true}, {"sueltoC", 0.0f, true},
                      {"sueltoD", 1.0f, true}, {"mate", 0.0f, false}};
    for (int i = 0; i < 5; ++i) {
        GmtMaterial m;
        m.nombre = materiales[i].nombre;
        m.indice = i;
        m.shader = "difusa.shd";
        m.brillo = materiales[i].brillo;
        if (materiales[i].espejo) {
            GmtMapa mapa;
            mapa.tipo = GmtMapa::kReflejo;
            mapa.tamano = 8;
            m.mapas = {mapa};
        }
        modelo.materiales.push_back(m);
    }
    modelo.mallas = {triangulo("a", {0}), triangulo("b", {1}), triangulo("c", {2}, "", {0, 4, 0}),
                     triangulo("d", {3}, "", {0, 4, 0}), triangulo("e", {4}), triangulo("espejo", {4}, "", {3, 0, 0})};
    TempDir carpeta;
    GmtLoaderBin escritor(modelo, (carpeta.path() / "m.gmt").string());
    const std::string ruta =
        carpeta
            .write("m.xml",
                   "<scene><searchGfxFile>m</searchGfxFile>"
                   "<reflectionGroup id='1' cubeMapSize='8' mesh='espejo'><ignore>_TABLE_</ignore></reflectionGroup>"
                   "<object name='grupo' reflectionGroup='1'><quality id='1'><lod mesh='a' distance='1'/>"
                   "<lod mesh='b' distance='50'/></quality></object>"
                   "<object name='suelto'><quality id='1'><lod mesh='c' distance='1'/><lod mesh='d' distance='50'/>"
                   "</quality></object><object name='mate' defaultMesh='e'/></scene>")
            .string();
    ElementoJuegoGrafico elemento, sinCargar;
    elemento.gfxPath = ruta;
    ASSERT_TRUE(elemento.cargarGfx(false, {}));
    auto* escena = dynamic_cast<Escena*>(elemento.getEscena());
    ASSERT_NE(escena, nullptr);

    renderer->soloAnotarMapas = true;
    renderer->updateEnvironmentMaps({&sinCargar, nullptr, &elemento}, false);
    const ListaLod* grupo = nullptr;
    const ListaLod* suelto = nullptr;
    for (const auto& l : escena->listas()) {
        if (l->nombre == "grupo") grupo = l.get();
        if (l->nombre == "suelto") suelto = l.get();
    }
    ASSERT_NE(grupo, nullptr);
    ASSERT_NE(suelto, nullptr);
    ASSERT_EQ(renderer->mapas.size(), 3u);
    std::vector<OGLMesaPrueba::MapaPedido> delGrupo, sueltos;
    for (const auto& m : renderer->mapas) (m.excluida == grupo ? delGrupo : sueltos).push_back(m);
    // The group's map once, from its reference point with its own mask and the balls left out.
    ASSERT_EQ(delGrupo.size(), 1u);
    const GrupoReflejo& g = escena->gruposReflejo().front();
    EXPECT_EQ(delGrupo[0].material, &grupo->entradas.front().objeto->material);
    EXPECT_FLOAT_EQ(static_cast<float>(delGrupo[0].posicion.x), g.centro[0]);
    EXPECT_FLOAT_EQ(static_cast<float>(delGrupo[0].posicion.y), g.centro[1]);
    EXPECT_EQ(delGrupo[0].mascara, 0x21u);
    EXPECT_EQ(delGrupo[0].pasadas, 10);
    // Each loose drawable from 0.02 above its bounding sphere's centre, leaving itself out.
    ASSERT_EQ(sueltos.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        Objeto3d* objeto = suelto->entradas[i].objeto;
        EXPECT_EQ(sueltos[i].excluida, suelto);
        EXPECT_EQ(sueltos[i].material, &objeto->material);
        EXPECT_FLOAT_EQ(static_cast<float>(sueltos[i].posicion.y), objeto->esferaEnvolvente().centro[1]);
        EXPECT_NEAR(sueltos[i].posicion.z, objeto->esferaEnvolvente().centro[2] + 0.02, 1e-6);
        EXPECT_EQ(sueltos[i].mascara, 0xA0u);
        EXPECT_EQ(sueltos[i].pasadas, objeto->material.gloss > 0.5 ? 0 : 20);
    }
    elemento.descargarGfx();
}

TEST_F(MesaRendererTest, TheCalledBallMarkerRisesWhileTheAimTurnsAndFallsToItsFloor) {
    ReglasNominadas reglas;
    juego->reglas = &reglas;
    const SmoothingRecord& s = renderer->suavizado(0);
    auto paso = [&](std::uint32_t t, double rumbo) {
        renderer->setRelojFrame(t);
        renderer->rumbo = rumbo;
        renderer->drawCalledBallMarker({0.0, -2.0, 1.0});
        return s.valor;
    };
    // A new called ball restarts the record at this clock (another ball first, so that the
    // number surely changes); the aim is still: after the 500 ms
    // hold it falls by 0.45 a second down to 0.1, where it stays.
    reglas.nominada = 2;
    paso(10000, 0.0);
    reglas.nominada = 1;
    EXPECT_DOUBLE_EQ(paso(10000, 0.0), 1.0);
    EXPECT_NEAR(paso(11000, 0.0), 0.55, 1e-9);
    EXPECT_NEAR(paso(12000, 0.0), 0.1, 1e-9);
    EXPECT_NEAR(paso(13000, 0.0), 0.1, 1e-9);
    // Turning at 100 degrees a second: it rises by 1.5 a second...
    EXPECT_NEAR(paso(13200, 20.0), 0.4, 1e-9);
    // ... and for 500 ms after the aim stopped (an unchanged clock leaves it) ...
    EXPECT_NEAR(paso(13500, 20.0), 0.85, 1e-9);
    EXPECT_NEAR(paso(13500, 40.0), 0.85, 1e-9);
    EXPECT_NEAR(paso(13600, 40.0), 1.0, 1e-9);
    // ... then falls again. Turning slower than 10 degrees a second counts as still.
    EXPECT_NEAR(paso(14600, 45.0), 0.55, 1e-9);
    juego->reglas = nullptr;
}

TEST_F(MesaRendererTest, ThePlanViewRingAndPocketArrowAreDrawnInRed) {
    ReglasNominadas reglas;
    juego->reglas = &reglas;
    Bola& b = bolas.balls.at(1);
    reglas.nominada = b.number;
    b.position = {0.0, 0.0, 0.0};
    b.present = true;
    b.pocketed = b.offTable = false;
    renderer->planta = true;
    Mesa& mesa = contenidoPool().mesa;
    renderer->usarMesaPartida(&mesa);
    const auto tronera = mesa.getTronera(1);

    // Plan view over a square of the table: 0.4 m around the origin, then around pocket 1.
    auto dibujar = [&](double cx, double cy, const std::function<void()>& marcador) {
        glViewport(0, 0, 128, 128);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(cx - 0.2, cx + 0.2, cy - 0.2, cy + 0.2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        marcador();
        glFinish();
        int rojos = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const auto p = gl->pixel(x, y);
                if (p[0] > 60 && p[1] < 10 && p[2] < 10) ++rojos;
            }
        return rojos;
    };
    // The ring: red pixels 1.8 radii from the centre, none at the centre.
    const int ring = dibujar(0.0, 0.0, [&] { renderer->drawCalledBallMarker({0, 0, 3}); });
    EXPECT_GT(ring, 20);
    EXPECT_LT(gl->pixel(64, 64)[0], 10);

    const int flecha = dibujar(tronera.centro.x, tronera.centro.y, [&] { renderer->drawCalledPocketMarker({0, 0, 3}); });
    EXPECT_GT(flecha, 20);
    // Nothing without a called pocket.
    reglas.tronera = 0;
    EXPECT_EQ(dibujar(tronera.centro.x, tronera.centro.y, [&] { renderer->drawCalledPocketMarker({0, 0, 3}); }), 0);
    juego->reglas = nullptr;
}

TEST(UtilidadesMapaEntorno, CubeCrossLayoutNamesTheNeighboursOfEachFace) {
    EXPECT_EQ(OGL::cubeCrossFaceLayout(1).vecinas, (std::array<std::int32_t, 4>{4, 6, 3, 5}));
    EXPECT_EQ(OGL::cubeCrossFaceLayout(2).vecinas, (std::array<std::int32_t, 4>{4, 5, 3, 6}));
    EXPECT_EQ(OGL::cubeCrossFaceLayout(4).vecinas, (std::array<std::int32_t, 4>{6, 1, 5, 2}));
    EXPECT_EQ(OGL::cubeCrossFaceLayout(6).vecinas, (std::array<std::int32_t, 4>{4, 2, 3, 1}));
    const OGL::DisposicionCara identidad;
    for (int cara : {0, 7, -1}) {
        EXPECT_EQ(OGL::cubeCrossFaceLayout(cara).vecinas, identidad.vecinas);
        EXPECT_EQ(OGL::cubeCrossFaceLayout(cara).coordenadas, identidad.coordenadas);
    }
}

class EntornoGlTest : public GlTest {};

TEST_F(EntornoGlTest, DrawCentreDrawsTheTextureWithoutItsBorder) {
    // A 3 x 3 texture: the centre texel green, every other one red.
    std::vector<std::uint8_t> texeles(9 * 4);
    for (int i = 0; i < 9; ++i) {
        texeles[i * 4 + 0] = i == 4 ? 0 : 255;
        texeles[i * 4 + 1] = i == 4 ? 255 : 0;
        texeles[i * 4 + 3] = 255;
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texeles.data());
    struct Tex : SimpleTextureInterface {
        int id = 0;
        int getTextureId() const override { return id; }
        int getWidth() const override { return 96; }
        int getHeight() const override { return 96; }
    } t;
    t.id = static_cast<int>(tex);
    glViewport(0, 0, 32, 32);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OGL::drawCentre(t, 32);  // the centre ninth
    glFinish();
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5) {
            const auto p = gl->pixel(x, y);
            EXPECT_EQ(p[1], 255) << x << "," << y;
            EXPECT_EQ(p[0], 0) << x << "," << y;
        }
    glDeleteTextures(1, &tex);
}

TEST_F(EntornoGlTest, ViewBasisTurnsTheInverseIntoTheWorldFrameAndRefusesASingularMatrix) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    const auto base = OGL::viewBasisFromModelview();
    // The inverse of a quarter turn about z: its first column is (0, -1, 0) -> (0, 0, -1).
    EXPECT_NEAR(base[0].x, 0.0, 1e-6);
    EXPECT_NEAR(base[0].y, 0.0, 1e-6);
    EXPECT_NEAR(base[0].z, -1.0, 1e-6);
    EXPECT_NEAR(base[2].y, -1.0, 1e-6);
    const float cero[16] = {};
    glLoadMatrixf(cero);
    EXPECT_THROW(OGL::viewBasisFromModelview(), NoInverseMatrix);
    glLoadIdentity();
}
