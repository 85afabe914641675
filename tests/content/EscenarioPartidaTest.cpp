// The venue during a match without its scene: the effective document's lights and constants, the
// crowd and the sounds (ambient, murmur, reactions, coughs, time-outs) through a recording sound
// engine, the billiards events and shot-clock warnings, gain changes, release, and the failures
// that stop configurar. Each test has its own installation in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EscenarioPrueba.h"
#include "content/Escenario.h"
#include "foundation/EventoTurno.h"
#include "foundation/TextUtils.h"
#include "match/MatchTimeout.h"
#include "scene/RenderQuality.h"
#include "support/RelojFalso.h"

namespace {

namespace fs = std::filesystem;
using namespace cuevora::test;

class EscenarioSonidos : public ::testing::Test {
protected:
    EscenarioSonidos() {
        fs::create_directories(dir.path() / "bin");
        fs::create_directories(dir.path() / "data" / "sound" / "game" / "timeout");
        fs::create_directories(dir.path() / "data" / "locations" / "sala" / "sub");
    }
    // Writes an empty file (the recording engine never reads it) under the installation.
    void archivo(const std::string& relativa) { std::ofstream(dir.path() / relativa) << "RIFF"; }
    // The venue "data/locations/sala/sala.esc" with `extra` keys.
    std::unique_ptr<Escenario> sala(const std::string& extra) {
        dir.write("data/locations/sala/sala.esc", textoSala(extra));
        return std::make_unique<Escenario>(L"..\\data\\locations\\sala\\sala.esc");
    }

    TempDir dir;
    WorkFolderScope trabajo{dir.path() / "bin"};
    SonidosGrabados sonidos;
    ConstantesGuardadas constantes;
    RenderQuality calidad = renderQuality();
    ~EscenarioSonidos() override { renderQuality() = calidad; }
};

const char* const kSonidosSala = R"("sounds": {
    "ambient": [{"path": "amb.wav"}, {"path": "hondo.wav"}],
    "crowd": {
        "murmur": {"sound": {"path": "mur.wav"}, "volMin": 0.2, "volMax": 0.8},
        "applause": [[{"path": "a1.wav"}, {"path": "roto.wav"}, {"path": "a1b.wav"}], [{"path": "a2.wav"}]],
        "surprise": [[{"path": "s1.wav"}]],
        "coughs": {"minSeparation": 1000, "maxSeparation": 5000}},
    "timeout": {"first": {"path": "primero.wav"}, "last": {}}})";

}  // namespace

TEST_F(EscenarioSonidos, TheCrowdAndTheSoundsAreLoadedFromTheVenueFolders) {
    for (const char* f : {"amb.wav", "mur.wav", "a1.wav", "roto.wav", "a1b.wav", "a2.wav", "s1.wav", "primero.wav"})
        archivo(std::string("data/locations/sala/") + f);
    archivo("data/locations/sala/sub/hondo.wav");  // a folder below the venue's
    for (const char* f : {"cough1.wav", "cough2.wav", "cough4.wav"}) archivo(std::string("data/sound/game/") + f);

    auto e = sala(kSonidosSala);
    EXPECT_TRUE(e->configurar(false, {}));  // no scene file: nothing to load

    // The crowd: cough bounds, the murmur entry, reactions by kind and level, two coughs.
    const auto& publico = e->getPublico();
    ASSERT_TRUE(publico);
    EXPECT_EQ(publico->pausaMinima(), 1000);
    EXPECT_EQ(publico->pausaMaxima(), 5000);
    EXPECT_EQ(sonidos.nombre(publico->murmullo().sonido), "def:mur.wav");
    EXPECT_FLOAT_EQ(publico->murmullo().volMin, 0.2f);
    EXPECT_FLOAT_EQ(publico->murmullo().volMax, 0.8f);
    ASSERT_EQ(publico->reacciones(MatchAudience::kAplauso).size(), 2u);
    const auto& nivel1 = publico->reacciones(MatchAudience::kAplauso)[0];
    ASSERT_EQ(nivel1.size(), 2u);  // the sound that fails to load is skipped
    EXPECT_EQ(sonidos.nombre(nivel1[0]), "def:a1.wav");
    EXPECT_EQ(sonidos.nombre(nivel1[1]), "def:a1b.wav");
    EXPECT_EQ(sonidos.nombre(publico->reacciones(MatchAudience::kAplauso)[1][0]), "def:a2.wav");
    EXPECT_TRUE(publico->reacciones(MatchAudience::kDecepcion).empty());
    EXPECT_EQ(publico->reacciones(MatchAudience::kSorpresa).size(), 1u);
    ASSERT_EQ(publico->toses().size(), 2u);  // cough3 is missing: cough4 is not read
    EXPECT_EQ(sonidos.nombre(publico->toses()[1]), "snd:cough2.wav");

    // Ambient sounds loop from a random point and play at once at the origin.
    ASSERT_EQ(e->getSonidosAmbiente().size(), 2u);
    EXPECT_EQ(sonidos.con("play"), (std::vector<std::string>{"play def:amb.wav at 1.0", "play def:hondo.wav at 1.0"}));
    EXPECT_EQ(sonidos.con("seek"), (std::vector<std::string>{"seek def:amb.wav ok", "seek def:hondo.wav ok"}));
    EXPECT_EQ(sonidos.con("loop").size(), 3u);  // the two ambient sounds and the murmur
    EXPECT_EQ(e->getSonidosPublico().size(), 7u);  // the murmur, four reactions and two coughs
    // Time-out sounds: a definition, else the game's own file without a position.
    EXPECT_EQ(sonidos.nombre(e->getSonidoTiempo("first")), "def:primero.wav");
    EXPECT_EQ(sonidos.nombre(e->getSonidoTiempo("last")), "amb:last.wav");  // an empty object counts as none
    EXPECT_EQ(sonidos.nombre(e->getSonidoTiempo("timeout")), "amb:timeout.wav");
    EXPECT_NE(std::find(sonidos.cargas.begin(), sonidos.cargas.end(), "..\\data\\sound\\game\\timeout\\extension.wav"),
              sonidos.cargas.end());
    EXPECT_NE(std::find(sonidos.cargas.begin(), sonidos.cargas.end(), "..\\data\\sound\\game\\cough1.wav 0.3"),
              sonidos.cargas.end());

    // Events and gains.
    sonidos.registro.clear();
    e->procesarEvento(EventoTurno(9, 0));
    e->procesarEvento(EventoTurno(10, 0));
    e->procesarEvento(EventoTurno(3, 0));
    EXPECT_EQ(sonidos.registro, (std::vector<std::string>{"play amb:timeout.wav - 1.0", "play amb:extension.wav - 1.0"}));
    sonidos.registro.clear();
    e->setGananciaSonidos("sndAmbiance", 0.5f);
    EXPECT_EQ(sonidos.con("gain").size(), 6u);  // two ambient and four time-out sounds
    EXPECT_EQ(sonidos.con("gain")[0], "gain def:amb.wav sndAmbiance 0.5");
    // The crowd's volume: the murmur, the coughs and the reaction sounds of every kind.
    sonidos.registro.clear();
    publico->applyVolume("", 0.5f);
    EXPECT_EQ(sonidos.con("gain"),
              (std::vector<std::string>{"gain def:mur.wav  0.5", "gain snd:cough1.wav  0.5", "gain snd:cough2.wav  0.5",
                                        "gain def:a1.wav  0.5", "gain def:a1b.wav  0.5", "gain def:a2.wav  0.5",
                                        "gain def:s1.wav  0.5"}));

    // Release: every list empties, every sound is let go; the scene was not loaded.
    sonidos.registro.clear();
    EXPECT_FALSE(e->liberarGfx());
    EXPECT_TRUE(e->getSonidosAmbiente().empty());
    EXPECT_TRUE(e->getSonidosPublico().empty());
    EXPECT_FALSE(e->getSonidoTiempo("first"));
    EXPECT_FALSE(e->getPublico());
    EXPECT_EQ(sonidos.con("release").size(), 2u + 7u + 4u);
    EXPECT_EQ(sonidos.vivos(), 0);
    EXPECT_FALSE(e->liberarGfx());
}

TEST_F(EscenarioSonidos, ASoundFoundNowhereOrABadProfileStopsConfigurar) {
    auto e = sala(R"("sounds": {"ambient": [{"path": "nada.wav"}]})");
    EXPECT_EQ([&] {
        try {
            e->configurar(false, {});
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string();
    }(),
              "Sound nada.wav not found");

    // A profile error leaves after the profiles: no constant is set, no sound loaded.
    archivo("data/locations/sala/amb.wav");
    auto f = sala(R"("sounds": {"ambient": [{"path": "amb.wav"}]}, "gfxProfiles": [{"condition": "true"}])");
    globalShaderConstants().clear();
    EXPECT_THROW(f->configurar(false, {}), std::exception);
    EXPECT_TRUE(globalShaderConstants().empty());
    EXPECT_TRUE(f->getSonidosAmbiente().empty());
}

TEST_F(EscenarioSonidos, TheLightsAndConstantsComeFromTheEffectiveDocument) {
    const std::string perfiles = R"("oldGammaLightmapsTables": ["viejo"], "gfxProfiles": [{"gfx": {
        "lights": [],
        "lightsCfg": [{"condition": ["<=", "maxLights", "4"], "lights": ["A"]}, {"lights": ["A", "B"]}],
        "ambient": [0.1, 0.2], "dofNearDistance": 2.25, "balls": {"diffuseLimit": 0.6, "irradiation": {"power": 9}},
        "cloth": {"light": 0.8, "light_gamma": 0.4, "topColor": [0.3, 0.3, 0.3]}, "lightmap": {"name": "sala_lm"}}}])";
    auto e = sala(perfiles);
    renderQuality().maxLights = 4;
    e->configurar(false, {});
    EXPECT_EQ(e->getListaLuces(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(constante("AMBIENT"), "= vec3(0.100000, 0.200000, 0.000000);");  // missing values are 0
    EXPECT_EQ(constante("AMBIENT_TABLE"), "= vec3(0.900000, 0.900000, 0.900000);");
    EXPECT_EQ(constante("DOF_NEAR_DISTANCE"), "2.250000");
    EXPECT_EQ(constante("diffuseLimit"), "= 0.600000;");
    EXPECT_EQ(constante("diffuseSoftness"), "= 1.100000;");
    EXPECT_EQ(constante("clothLightIntensity"), "= 0.800000;");  // no table: not old-gamma
    EXPECT_EQ(constante("clothAutoIrradiationLumLimit"), "= 20000.000000;");
    EXPECT_EQ(constante("clothTopColor"), "= vec3(0.300000, 0.300000, 0.300000);");
    EXPECT_EQ(constante("USE_GAMMA_SPACE_IN_LIGHTMAPS"), "(none)");
    EXPECT_FLOAT_EQ(e->getIrradiacionPotencia(), 9.0f);
    EXPECT_FLOAT_EQ(e->getIrradiacionSombra(), 0.37f);  // kept: the document has none
    EXPECT_EQ(e->getNombreLightmap(), "sala_lm");
    e->liberarGfx();

    // A larger budget takes the second entry; an old-gamma table takes the "_gamma" keys.
    auto g = sala(perfiles);
    renderQuality().maxLights = 10;
    ConfigValue lightmap;
    lightmap.name = "tableLightmap";
    lightmap.type = ConfigValue::Text;
    lightmap.text = "viejo";
    const_cast<std::vector<ConfigValue>&>(g->getValoresConfig()).push_back(lightmap);
    g->configurar(false, {});
    EXPECT_EQ(g->getListaLuces(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(constante("clothLightIntensity"), "= 0.400000;");
    EXPECT_EQ(constante("gamma_illumination"), "= 1.000000;");

    auto h = sala(R"("useOldGammaLightmaps": true)");
    h->configurar(false, {});
    EXPECT_EQ(constante("USE_GAMMA_SPACE_IN_LIGHTMAPS"), "");
    EXPECT_EQ(h->getNombreLightmap(), "Sala");  // the venue's identifier
}

TEST_F(EscenarioSonidos, TheShotClockWarnsAtTenAndInTheLastFiveSeconds) {
    auto e = sala("");
    e->configurar(false, {});
    RelojFalso tiempo(1000);
    struct Caso {
        std::int32_t extensiones;  // the clock's extensions
        std::int32_t ms;           // time since the start of the shot
        bool primero, ultimo;      // "first" and "last" played by this reading
    };
    // A 12 s shot: s = 12 nothing, s = 10 "first" once however often it is read, s = 5 "last"
    // only without extensions left, a repeated second nothing.
    for (const std::int32_t extensiones : {0, 1}) {
        MatchTimeoutCfg cfg;
        cfg.enabled = true;
        cfg.seconds = 12;
        cfg.extensions = extensiones;
        cfg.secondsExt = 30;
        MatchTimeout reloj(cfg);
        tiempo.fijar(1000);
        reloj.iniciar();
        const Caso casos[] = {{extensiones, 0, false, false},   {extensiones, 2600, true, false},
                              {extensiones, 2900, false, false}, {extensiones, 4800, false, false},
                              {extensiones, 7900, false, extensiones == 0}, {extensiones, 7950, false, false}};
        for (const Caso& c : casos) {
            sonidos.registro.clear();
            tiempo.fijar(1000 + c.ms);
            e->avisoTiempo(&reloj);
            EXPECT_EQ(sonidos.con("play amb:first").size(), c.primero ? 1u : 0u) << c.extensiones << " " << c.ms;
            EXPECT_EQ(sonidos.con("play amb:last").size(), c.ultimo ? 1u : 0u) << c.extensiones << " " << c.ms;
        }
    }
    sonidos.registro.clear();
    e->avisoTiempo(nullptr);  // no clock: nothing
    EXPECT_TRUE(sonidos.registro.empty());
}
