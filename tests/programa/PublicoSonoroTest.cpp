// The venue's crowd on OpenAL Soft's null output: murmur sources at every crowd position, their
// "murmurCfg" following the level timer on the fake clock, reactions by type and level, the
// calming of the murmur, coughs from random positions at random pitch and gain, and a crowd
// without positions; and a venue's reaction groups played for the kinds the crowd behaviour
// raises. The crowd's generator is seeded, so each run draws the same choices.
#include "programa/PublicoSonoro.h"

#include "content/Escenario.h"
#include "content/SonidosEscenario.h"
#include "foundation/DefinicionSonido.h"
#include "foundation/TextUtils.h"
#include "programa/SonidosEscenarioAL.h"
#include "rules/AudienceBehaviour.h"
#include "sound/EventoSonido.h"
#include "sound/SoundSystem.h"
#include "support/RelojFalso.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using namespace cuevora::test;

bool sonando(const EventoSonido& e) {
    ALint estado = 0;
    alGetSourcei(e.source(), AL_SOURCE_STATE, &estado);
    return estado == AL_PLAYING;
}

std::array<float, 3> posicionFuente(const EventoSonido& e) {
    std::array<float, 3> p{-1, -1, -1};
    alGetSource3f(e.source(), AL_POSITION, &p[0], &p[1], &p[2]);
    return p;
}

float tonoFuente(const EventoSonido& e) {
    float v = -1;
    alGetSourcef(e.source(), AL_PITCH, &v);
    return v;
}

class Publico : public ::testing::Test {
protected:
    // A tone of `segundos` under `nombre`, loaded as the venue loads its crowd sounds.
    std::shared_ptr<EventoSonido> sonido(const std::string& nombre, double segundos = 3.0, double hz = 440.0) {
        carpeta.write(nombre, waveBytes(1, 16, 22050, sampleBytes(sineTone(segundos, 22050, hz, 0.3))));
        std::shared_ptr<EventoSonido> s;
        motor.loadSound(s, (carpeta.path() / nombre).string(), false, 0.3f);
        return s;
    }
    // A crowd of `n` positions (0.5·i, 1, 2).
    std::unique_ptr<PublicoSonoro> publico(int n, std::int32_t minimo = 0, std::int32_t maximo = 0,
                                           std::uint32_t semilla = 7) {
        auto p = std::make_unique<PublicoSonoro>(motor, minimo, maximo, semilla);
        for (int i = 0; i < n; ++i) p->addCrowdPosition(Vector3d{0.5 * i, 1.0, 2.0});
        return p;
    }

    RelojFalso reloj{100000};
    TempDir carpeta;
    SoundSystem& motor = soundSystem();
};

// The programs' venue sound seam, whose crowd is given one crowd position at creation: a venue
// loaded without its scene has no crowd position of its own, and a crowd without positions keeps
// no reaction. Installs itself and the definition loader over the engine for its lifetime.
class SonidosConPosicion final : public SonidosEscenario {
public:
    explicit SonidosConPosicion(SoundSystem& motor) : al_((instalarSonidosEscenarioAL(), sonidosEscenario())) {
        instalarSonidosEscenario(this);
        instalarCargadorSonidos([&motor](const std::wstring& ruta, const DefinicionSonido& d) {
            std::shared_ptr<EventoSonido> s;
            motor.loadSound(s, wideToUtf8(ruta), d.streamed, d.refDist);
            return s;
        });
    }
    ~SonidosConPosicion() override {
        instalarCargadorSonidos({});
        instalarSonidosEscenario(nullptr);
    }
    SonidosConPosicion(const SonidosConPosicion&) = delete;
    SonidosConPosicion& operator=(const SonidosConPosicion&) = delete;

    std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, bool streamed, float refDist) override {
        return al_.cargarSonido(ruta, streamed, refDist);
    }
    std::shared_ptr<EventoSonido> cargarSonidoAmbiente(const std::string& ruta, bool streamed) override {
        return al_.cargarSonidoAmbiente(ruta, streamed);
    }
    void setBucle(EventoSonido& s, bool bucle) override { al_.setBucle(s, bucle); }
    void buscarFraccion(EventoSonido& s, float fraccion) override { al_.buscarFraccion(s, fraccion); }
    void reproducir(EventoSonido& s, const std::optional<std::array<float, 3>>& posicion, float ganancia) override {
        al_.reproducir(s, posicion, ganancia);
    }
    void setGainFactor(EventoSonido& s, const std::string& nombre, float valor) override {
        al_.setGainFactor(s, nombre, valor);
    }
    bool tieneFuente(const EventoSonido& s) const override { return al_.tieneFuente(s); }
    void liberar(EventoSonido& s) override { al_.liberar(s); }
    std::shared_ptr<MatchAudience> crearPublico(std::int32_t pausaMinima, std::int32_t pausaMaxima) override {
        auto publico = al_.crearPublico(pausaMinima, pausaMaxima);
        publico->addCrowdPosition(Vector3d{0.0, 2.0, 1.0});
        return publico;
    }

private:
    SonidosEscenario& al_;
};

TEST_F(Publico, TheMurmurPlaysFromEveryPositionAtTheLevelOfItsTimer) {
    auto p = publico(3);
    auto murmullo = sonido("murmullo.wav");
    murmullo->loop = true;
    murmullo->setGainFactor("x", 0.5f);
    p->setMurmurSound(makeCrowdSoundEntry(0.2f, 0.6f, murmullo));

    // One source per position: the first the sound itself, the others copies of it.
    const auto& fuentes = p->fuentesMurmullo();
    ASSERT_EQ(fuentes.size(), 3u);
    EXPECT_EQ(fuentes[0].sonido, murmullo);
    for (std::size_t i = 0; i < 3; ++i) {
        const EventoSonido& f = *fuentes[i].sonido;
        ASSERT_TRUE(f.hasSource());
        EXPECT_EQ(f.buffer(), murmullo->buffer()) << i;
        EXPECT_TRUE(f.loop) << i;
        EXPECT_FLOAT_EQ(f.refDist, 0.3f);
        EXPECT_FLOAT_EQ(f.gainFactor("x"), 0.5f) << i;
        const std::array<float, 3> esperada{0.5f * static_cast<float>(i), 1.0f, 2.0f};
        EXPECT_EQ(posicionFuente(f), esperada) << i;
        EXPECT_FALSE(sonando(f)) << i;
    }
    EXPECT_NE(fuentes[1].sonido->source(), fuentes[2].sonido->source());

    // The level timer: rising over 2000 ms from now, holding, falling over 1000 ms.
    p->temporizadorMurmullo = FadeTimer{1.0f, 0.0f, 5000, 2000, 1000};
    p->temporizadorMurmullo.start = static_cast<std::uint32_t>(reloj.ahora());
    struct Caso {
        std::int32_t ms;
        float nivel;
    };
    for (const Caso c : {Caso{0, 0.2f}, Caso{500, 0.3f}, Caso{2000, 0.6f}, Caso{7500, 0.4f}, Caso{9000, 0.2f}}) {
        reloj.fijar(100000 + c.ms);
        p->updateMurmur();
        for (const auto& f : fuentes) {
            EXPECT_NEAR(f.sonido->gainFactor("murmurCfg", -1.0f), c.nivel, 1e-5) << c.ms;
            EXPECT_TRUE(sonando(*f.sonido)) << c.ms;
        }
    }
    EXPECT_TRUE(p->murmulloIniciado());

    // The crowd volume reaches every source.
    p->applyVolume("", 0.25f);
    for (const auto& f : fuentes) EXPECT_FLOAT_EQ(f.sonido->gainFactor("", -1.0f), 0.25f);
}

TEST_F(Publico, AReactionPlaysAVariantOfTheHighestFilledLevelFromEveryPosition) {
    auto p = publico(2);
    auto a1 = sonido("a1.wav", 3.0, 300.0);
    auto a2 = sonido("a2.wav", 3.0, 400.0);
    auto a2b = sonido("a2b.wav", 3.0, 500.0);
    auto a4 = sonido("a4.wav", 3.0, 600.0);
    p->addReactionSound(0, a1, 1);
    p->addReactionSound(0, a2, 2);
    p->addReactionSound(0, a2b, 2);
    p->addReactionSound(0, a4, 4);
    // Types outside 0 to 2 and levels below 1 add nothing.
    p->addReactionSound(3, a1, 1);
    p->addReactionSound(-1, a1, 1);
    p->addReactionSound(1, a1, 0);
    const auto& niveles = p->variantes(0);
    ASSERT_EQ(niveles.size(), 4u);
    EXPECT_EQ(niveles[1].size(), 2u);
    EXPECT_TRUE(niveles[2].empty());
    EXPECT_TRUE(p->variantes(1).empty());
    EXPECT_TRUE(p->variantes(3).empty());
    // Each variant: one copy per position sharing the sound's buffer; the sound itself is never played.
    for (const auto& v : niveles[1]) {
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NE(v[0], a2);
        EXPECT_EQ(posicionFuente(*v[1]), (std::array<float, 3>{0.5f, 1.0f, 2.0f}));
    }
    EXPECT_EQ(*niveles[1][0][0]->buffer(), *a2->buffer());

    // Level 3 is empty: a variant of level 2 plays, every copy of it.
    p->playReaction(0, 3, false);
    ASSERT_TRUE(p->reaccionActual());
    const bool primera = *p->reaccionActual() == *a2->buffer();
    const auto& elegida = niveles[1][primera ? 0 : 1];
    EXPECT_EQ(*p->reaccionActual(), *elegida[0]->buffer());
    for (const auto& c : elegida) EXPECT_TRUE(sonando(*c));
    EXPECT_FALSE(sonando(*a2));
    EXPECT_TRUE(p->isReactionPlaying(false));

    // Another reaction while one plays is dropped without interrupt...
    p->playReaction(0, 1, false);
    EXPECT_FALSE(sonando(*niveles[0][0][0]));
    EXPECT_TRUE(sonando(*elegida[0]));
    // ...and with interrupt the playing one stops first. Level 9 is above the table: level 4.
    p->playReaction(0, 9, true);
    for (const auto& c : elegida) EXPECT_FALSE(sonando(*c));
    for (const auto& c : niveles[3][0]) EXPECT_TRUE(sonando(*c));
    EXPECT_EQ(*p->reaccionActual(), *a4->buffer());

    // Types outside 0 to 2 and a level below 1 play nothing.
    p->isReactionPlaying(true);
    EXPECT_FALSE(p->reaccionActual());
    for (int tipo : {-1, 3}) p->playReaction(tipo, 1, true);
    p->playReaction(0, 0, true);
    EXPECT_FALSE(p->reaccionActual());
    for (const auto& nivel : niveles)
        for (const auto& v : nivel)
            for (const auto& c : v) EXPECT_FALSE(sonando(*c));
}

TEST_F(Publico, LetdownReactionsAreFoundStoppedAndTakeTheCrowdVolume) {
    auto p = publico(2);
    auto d = sonido("letdown.wav");
    p->addReactionSound(2, d, 1);
    p->addReactionSound(1, sonido("surprise.wav"), 1);
    p->playReaction(2, 1, false);
    const auto& copias = p->variantes(2)[0][0];
    EXPECT_TRUE(p->isReactionPlaying(false));
    p->applyVolume("", 0.4f);
    for (const auto& c : copias) EXPECT_FLOAT_EQ(c->gainFactor("", -1.0f), 0.4f);
    EXPECT_FLOAT_EQ(p->variantes(1)[0][0][0]->gainFactor("", -1.0f), 0.4f);
    EXPECT_TRUE(p->isReactionPlaying(true));
    for (const auto& c : copias) EXPECT_FALSE(sonando(*c));
    EXPECT_FALSE(p->isReactionPlaying(false));
}

TEST_F(Publico, AReactionEndsACalmingAndTheMurmurIsUpWithinASecond) {
    auto p = publico(1);
    p->addReactionSound(0, sonido("a.wav", 0.2), 1);
    p->temporizadorMurmullo = FadeTimer{1.0f, 0.0f, -1, 2000, 4000};
    p->temporizadorMurmullo.start = static_cast<std::uint32_t>(reloj.ahora()) - 2000;
    ASSERT_FLOAT_EQ(p->temporizadorMurmullo.value(), 1.0f);
    EXPECT_FALSE(p->calmando());

    p->beginLevelChange(4000, static_cast<std::uint32_t>(reloj.ahora()));
    EXPECT_TRUE(p->calmando());
    EXPECT_EQ(p->temporizadorMurmullo.fadeOutMs, 4000);
    reloj.avanzar(2000);
    EXPECT_NEAR(p->temporizadorMurmullo.value(), 0.5f, 1e-3);
    // A second change while calming changes nothing.
    p->beginLevelChange(100, static_cast<std::uint32_t>(reloj.ahora()));
    EXPECT_EQ(p->temporizadorMurmullo.fadeOutMs, 4000);
    EXPECT_NEAR(p->temporizadorMurmullo.value(), 0.5f, 1e-3);

    p->playReaction(0, 1, false);
    EXPECT_FALSE(p->calmando());
    EXPECT_EQ(p->temporizadorMurmullo.fadeInMs, 1000);
    EXPECT_NEAR(p->temporizadorMurmullo.value(), 0.5f, 1e-3);
    reloj.avanzar(1000);
    EXPECT_FLOAT_EQ(p->temporizadorMurmullo.value(), 1.0f);
}

TEST_F(Publico, CoughsComeFromRandomPositionsAtRandomPitchAndGainBetweenTheBounds) {
    auto p = publico(3, 4000, 12000);
    std::vector<std::shared_ptr<EventoSonido>> toses;
    for (int i = 0; i < 4; ++i) toses.push_back(sonido("cough" + std::to_string(i) + ".wav", 0.1, 200.0 + 50 * i));

    // Each cough added shuffles the list with the crowd's generator.
    std::uint64_t sacadas = p->aleatorio.getDrawCount();
    for (std::size_t i = 0; i < toses.size(); ++i) {
        p->addCoughSound(toses[i]);
        EXPECT_EQ(p->aleatorio.getDrawCount() - sacadas, i) << i;  // one draw per swap
        sacadas = p->aleatorio.getDrawCount();
        EXPECT_EQ(p->tosesBarajadas().size(), i + 1);
    }
    EXPECT_TRUE(std::is_permutation(toses.begin(), toses.end(), p->tosesBarajadas().begin()));

    std::set<float> xs;
    std::uint32_t anterior = static_cast<std::uint32_t>(reloj.ahora());
    std::vector<std::shared_ptr<EventoSonido>> pasada;
    int tosesOidas = 0;
    for (int paso = 0; paso < 400; ++paso) {
        for (const auto& t : toses) t->stop();
        const std::vector<std::shared_ptr<EventoSonido>> orden = p->tosesBarajadas();
        const std::size_t indice = p->indiceTos();
        const std::uint64_t antes = p->aleatorio.getDrawCount();
        p->updateMurmur();
        std::vector<std::shared_ptr<EventoSonido>> oidas;
        for (const auto& t : toses)
            if (sonando(*t)) oidas.push_back(t);
        if (oidas.empty()) {
            EXPECT_EQ(p->aleatorio.getDrawCount(), antes);
            EXPECT_LE(static_cast<std::int32_t>(static_cast<std::uint32_t>(reloj.ahora()) - p->proximaTos()), 0);
        } else {
            ASSERT_EQ(oidas.size(), 1u);
            ++tosesOidas;
            EXPECT_EQ(oidas[0], orden[indice]);
            const EventoSonido& t = *oidas[0];
            EXPECT_GE(tonoFuente(t), 0.8f);
            EXPECT_LE(tonoFuente(t), 1.2f);
            EXPECT_GE(t.gainFactor("reprEvento"), 0.06f);
            EXPECT_LE(t.gainFactor("reprEvento"), 0.10f);
            const auto pos = posicionFuente(t);
            EXPECT_EQ(pos[1], 1.0f);
            xs.insert(pos[0]);
            // The next cough is 4 to 12 seconds away.
            const std::uint32_t espera = p->proximaTos() - static_cast<std::uint32_t>(reloj.ahora());
            EXPECT_GE(espera, 4000u);
            EXPECT_LT(espera, 12000u);
            if (tosesOidas > 1) {
                EXPECT_GT(static_cast<std::uint32_t>(reloj.ahora()) - anterior, 4000u);
            }
            anterior = static_cast<std::uint32_t>(reloj.ahora());
            // A full pass plays every cough once, then the list is shuffled again.
            // Four draws per cough (position, pitch, gain, pause), three swaps at a pass's end.
            pasada.push_back(oidas[0]);
            EXPECT_EQ(p->aleatorio.getDrawCount() - antes, pasada.size() == toses.size() ? 7u : 4u);
            if (pasada.size() == toses.size()) {
                EXPECT_TRUE(std::is_permutation(toses.begin(), toses.end(), pasada.begin()));
                EXPECT_EQ(p->indiceTos(), 0u);
                pasada.clear();
            }
        }
        reloj.avanzar(500);
    }
    EXPECT_GE(tosesOidas, 10);
    EXPECT_EQ(xs.size(), 3u);  // every position was heard
}

TEST_F(Publico, ACrowdWithoutPositionsOrWithoutAPauseRangeMakesNoSound) {
    struct Caso {
        int posiciones;
        std::int32_t minimo, maximo;
    };
    for (const Caso c : {Caso{0, 1000, 2000}, Caso{2, 0, 0}, Caso{2, 3000, 3000}}) {
        auto p = publico(c.posiciones, c.minimo, c.maximo);
        auto murmullo = sonido("m.wav");
        auto tos = sonido("t.wav");
        p->setMurmurSound(makeCrowdSoundEntry(0.0f, 1.0f, murmullo));
        p->addReactionSound(0, sonido("a.wav"), 1);
        p->addCoughSound(tos);
        EXPECT_EQ(p->fuentesMurmullo().size(), static_cast<std::size_t>(c.posiciones));
        EXPECT_EQ(p->variantes(0).size(), c.posiciones ? 1u : 0u);
        for (int i = 0; i < 10; ++i) {
            reloj.avanzar(1000);
            p->updateMurmur();
        }
        EXPECT_FALSE(sonando(*tos)) << c.posiciones << " " << c.maximo;
        if (!c.posiciones) {
            EXPECT_FALSE(sonando(*murmullo));
        }
        p->playReaction(0, 1, false);
        EXPECT_EQ(p->reaccionActual().has_value(), c.posiciones > 0);
    }
}

}  // namespace

TEST_F(Publico, AVenuesReactionGroupsPlayForTheKindsTheCrowdBehaviourRaises) {
    // A venue with one reaction group per kind, each a tone of its own length, so the buffer a
    // reaction plays tells its group.
    struct Grupo {
        std::int32_t tipo;  // the kind of the crowd behaviour's reaction event
        const char* nombre;
        double segundos;
    };
    const Grupo grupos[] = {{AudienceBehaviour::REACCION_APLAUSO, "applause", 1.0},
                            {AudienceBehaviour::REACCION_SORPRESA, "surprise", 2.0},
                            {2, "letdown", 3.0}};  // no crowd behaviour raises letdown yet
    TempDir instalacion;
    std::string reacciones;
    for (const Grupo& g : grupos) {
        instalacion.write(std::string("data/locations/sala/") + g.nombre + ".wav",
                          waveBytes(1, 16, 22050, sampleBytes(sineTone(g.segundos, 22050, 440.0, 0.3))));
        reacciones += std::string(reacciones.empty() ? "" : ", ") + "\"" + g.nombre + "\": [[{\"path\": \"" +
                      g.nombre + ".wav\"}]]";
    }
    instalacion.write("data/locations/sala/sala.esc",
                      R"({"name": "Sala", "description": {"en": "d"}, "specs": {"en": "s"}, "type": ["pool"],)"
                      R"( "version": "1", "sounds": {"crowd": {)" + reacciones + "}}}");
    for (const char* tiempo : {"extension", "first", "last", "timeout"})  // the game's time-out sounds
        instalacion.write(std::string("data/sound/game/timeout/") + tiempo + ".wav",
                          waveBytes(1, 16, 22050, sampleBytes(sineTone(0.1, 22050, 880.0, 0.3))));
    std::filesystem::create_directories(instalacion.path() / "bin");
    WorkFolderScope trabajo{instalacion.path() / "bin"};
    SonidosConPosicion sonidos(motor);

    Escenario sala(L"..\\data\\locations\\sala\\sala.esc");
    sala.configurar(false, {});
    auto* p = dynamic_cast<PublicoSonoro*>(sala.getPublico().get());
    ASSERT_TRUE(p);
    for (const Grupo& g : grupos) {
        SCOPED_TRACE(g.nombre);
        p->playReaction(g.tipo, 1, true);
        ASSERT_TRUE(p->reaccionActual());
        ALint bytes = 0;
        alGetBufferi(*p->reaccionActual(), AL_SIZE, &bytes);
        EXPECT_EQ(bytes, static_cast<ALint>(g.segundos * 22050) * 2);  // 16-bit mono samples
        ASSERT_EQ(p->variantes(g.tipo).size(), 1u);
        for (const auto& copia : p->variantes(g.tipo)[0][0]) EXPECT_TRUE(sonando(*copia));
    }
    p->isReactionPlaying(true);
    sala.liberarGfx();
}
