// The game sound controller on OpenAL Soft's null output with the shipped sounds: what it
// loads, and the sound each billiards event makes (which sound, at which gain and pitch), read
// back from the sounds' factors and their OpenAL sources. Events are built by the tests; the
// rate limiters are reopened as the frame step does (reabrirLimitadores).
#include "ControlPrueba.h"
#include "SourceProbes.h"

#include "sound/SoundSystem.h"

#include "foundation/RegistroSonidos.h"
#include "platform/Paths.h"
#include "support/SoundFiles.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

using namespace cuevora::test;
using Copias = std::vector<std::shared_ptr<EventoSonido>>;

// Each test gets a fresh controller, clock and frame time. The tests drive it through tocar or
// playEventSound and then read the result back from each sound's "reprEvento" factor, where -1
// stands for never played.
class ControlSonidoTest : public ::testing::Test {
protected:
    ControlSonidoTest() {
        // Full volumes keep the expected gains below free of any group scaling, so they are the
        // bare results of each event's formula.
        const auto v = volumenesPlenos();
        control = std::make_unique<ControlSonido>(v.data(), reloj);
        // Waits until the fade thread has made its first pass and sleeps in the clock. No test
        // here steps the clock with paso, so the thread makes no further timed pass while a test
        // reads gains.
        EXPECT_TRUE(reloj->primerPaso());
    }

    // Plays `e` at frame time `t` after reopening the limiters as the frame step does.
    void tocar(const EventoTurno& e) {
        // 500 ms is more than the longest limiter gap tested below (200 ms for kind 27), so
        // consecutive calls never drop each other's events. The first event of a test falls at
        // 100500.
        t += 500;
        reabrirLimitadores(control->limitadores, t);
        control->playEventSound(e, t);
    }

    // A loaded whole sound of `seconds` (a tone written by the test), positional.
    std::shared_ptr<EventoSonido> tono(double seconds) {
        // The counter gives each tone its own file name (tono1.wav, tono2.wav), so one test can
        // hold several tones. They have one channel because OpenAL places only mono buffers in
        // space.
        const auto ruta = carpeta.write("tono" + std::to_string(++tonos) + ".wav",
                                        waveBytes(1, 16, 22050, sampleBytes(sineTone(seconds, 22050, 440.0, 0.5))));
        std::shared_ptr<EventoSonido> sonido;
        soundSystem().loadSound(sonido, ruta.string(), false, 0.1f);
        return sonido;
    }

    // Builds a cushion impact (kind 1). The defaults, handle 0 and not interior, describe a
    // cushion without a sound of its own, which makes the controller fall back on its low and high
    // copies.
    static EventoTurno banda(double energia, std::uint32_t handle = 0, bool interior = false) {
        EventoTurno e = evento(1);
        e.escribir<double>(EventoTurno::ChoqueBanda::energia, energia);
        e.escribir<std::uint8_t>(EventoTurno::ChoqueBanda::esJaw, interior ? 1 : 0);
        e.escribir<std::uint32_t>(EventoTurno::ChoqueBanda::sonido, handle);
        escribirPosicion(e, EventoTurno::ChoqueBanda::posicion, {0.1f, 0.2f, 0.03f});
        return e;
    }

    // Builds a ball hit (kind 0). `v` is the value the gain formula works on, and `grupo` picks
    // the level list, or the break sounds when it is 8.
    static EventoTurno choque(double v, std::uint8_t grupo) {
        EventoTurno e = evento(0);
        e.escribir<double>(EventoTurno::ChoqueBolas::energia, v);
        e.escribir<std::uint8_t>(EventoTurno::ChoqueBolas::marcaCluster, grupo);
        escribirPosicion(e, EventoTurno::ChoqueBolas::puntoMedio, {0.5f, 0.25f, 0.03f});
        return e;
    }

    // Builds a rolling event (kind 33). Sending it again for the same ball updates the copy that
    // ball already holds instead of taking another.
    static EventoTurno rodar(std::int32_t bola, double v, std::array<float, 3> p = {0.2f, 0.1f, 0.03f}) {
        EventoTurno e = evento(33);
        e.escribir<std::int32_t>(EventoTurno::RodarBola::bola, bola);
        e.escribir<double>(EventoTurno::RodarBola::velocidad, v);
        escribirPosicion(e, EventoTurno::RodarBola::posicion, p);
        return e;
    }

    // Builds a cue strike (kind 5): `h` and `tv` are the offsets from the ball's centre, `v` the
    // speed, and `familia` is 1 for a pool cue and 2 for a snooker cue. Tests add the hard tip or
    // miscue flag afterwards.
    static EventoTurno golpe(double h, double tv, double v, std::uint8_t familia = 1) {
        EventoTurno e = evento(5);
        e.escribir<double>(EventoTurno::GolpeTaco::desvioX, h);
        e.escribir<double>(EventoTurno::GolpeTaco::desvioY, tv);
        e.escribir<double>(EventoTurno::GolpeTaco::velocidad, v);
        e.escribir<std::uint8_t>(EventoTurno::GolpeTaco::familia, familia);
        escribirPosicion(e, EventoTurno::GolpeTaco::posicion, {0.0f, -0.6f, 0.03f});
        return e;
    }

    // Builds a surface impact, kind 4 or 27. The event time 4321 differs from any frame time tocar
    // uses, so a test can tell which of the two reached the sound.
    static EventoTurno bote(std::int32_t tipo, double energia, std::uint32_t handle) {
        EventoTurno e = evento(tipo, 4321);
        e.escribir<double>(EventoTurno::Bote::energia, energia);
        e.escribir<std::uint32_t>(EventoTurno::Bote::sonido, handle);
        escribirPosicion(e, EventoTurno::Bote::posicion, {0.3f, 0.3f, 0.03f});
        return e;
    }

    // Every sound the controller owns, with the last gain each was played at.
    std::vector<float> ganancias() const {
        // The callers compare all values with -1, so the order does not matter. A single other
        // value means that some sound was started, even if it was started at gain 0.
        std::vector<float> g;
        for (const auto& s : control->breakSounds()) g.push_back(ultimaGanancia(*s));
        for (const auto& [k, s] : control->strokeSounds()) g.push_back(ultimaGanancia(*s));
        for (const Copias* set : {&control->cushionLowCopies(), &control->cushionHighCopies(),
                                  &control->cushionInnerCopies(), &control->rollingCopies()})
            for (const auto& s : *set) g.push_back(ultimaGanancia(*s));
        for (int nivel : {1, 2, 4, 8})
            for (const auto& s : control->ballHitCopies(nivel)) g.push_back(ultimaGanancia(*s));
        g.push_back(ultimaGanancia(*control->notification()));
        return g;
    }

    // Gives levels 1, 2, 4 and 8 their own files with 3, 2, 1 and 1 copies, and the rolling set 8
    // copies. The copy numbers expected in the ball hit and rolling tests follow from these
    // counts, so change them together. The paths are relative to the work folder.
    void cargarGolpesYRodar() {
        control->setBallHitSounds("..\\data\\sound\\game\\cushion_h.wav", 3, 1);
        control->setBallHitSounds("..\\data\\sound\\game\\cushion_l.wav", 2, 2);
        control->setBallHitSounds("..\\data\\sound\\game\\banda_int.wav", 1, 4);
        control->setBallHitSounds("..\\data\\sound\\game\\breakslow9.wav", 1, 8);
        control->setRollingSounds("..\\data\\sound\\game\\cushion_l.wav", 8);
    }

    // Declared before the controller, so it already exists when the constructor body hands it
    // over, and it is shared with the controller, whose fade thread sleeps in it.
    std::shared_ptr<RelojPasos> reloj = std::make_shared<RelojPasos>();
    std::unique_ptr<ControlSonido> control;
    // Frame time in ms as the controller sees it. It advances only in tocar and has no link to
    // real time, in which the OpenAL sources play.
    std::uint32_t t = 100000;
    TempDir carpeta;
    int tonos = 0;
};

// Reads the distance back from the OpenAL source itself, so the checks cover what the engine
// really set and not just what it was asked for.
float distancia(const EventoSonido& s) { return sourceFloat(s, AL_REFERENCE_DISTANCE); }

TEST_F(ControlSonidoTest, ConstructionLoadsEverySoundWithItsDistanceAndLevel) {
    const ALuint reverb = soundSystem().effect(SoundSystem::SOUNDS_EFFECT).slot;
    // Reference distances of the three break sounds, in index order.
    const std::array<float, 3> rotura = {0.65f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(distancia(*control->breakSounds()[i]), rotura[i]) << i;
        EXPECT_EQ(control->breakSounds()[i]->auxiliarySlot(), reverb) << "game sounds carry the reverb";
    }

    // Strokes: their distances, and loaded in the order 0, 1, 3, 2, 4, 5, 6 (OpenAL numbers
    // sources in the order they are made).
    const std::array<float, 7> trazos = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.35f, 0.3f};
    ASSERT_EQ(control->strokeSounds().size(), 7u);
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(distancia(*control->strokeSounds().at(k)), trazos[k]) << k;
    ALuint anterior = 0;
    // Walks the strokes in loading order and wants each source number above the one before, so
    // stroke 3 must have a lower number than stroke 2. Loading them by plain index would fail
    // here.
    for (int k : {0, 1, 3, 2, 4, 5, 6}) {
        const ALuint fuente = control->strokeSounds().at(k)->source();
        EXPECT_GT(fuente, anterior) << "stroke " << k;
        anterior = fuente;
    }

    // The cushion sets: four copies of one buffer each, with their "Default" levels.
    struct Set {
        const Copias& copias;
        float distancia;
        // -1 means that the set has no "Default" factor, because gainFactor then returns the
        // fallback passed to it.
        float nivel;
    };
    for (const Set& set : {Set{control->cushionLowCopies(), 0.05f, 0.1f}, Set{control->cushionHighCopies(), 0.1f, 0.7f},
                           Set{control->cushionInnerCopies(), 0.08f, -1.0f}}) {
        ASSERT_EQ(set.copias.size(), 4u);
        for (const auto& copia : set.copias) {
            // Sharing one buffer lets the copies overlap in play while the sound data is held
            // once.
            EXPECT_EQ(*copia->buffer(), *set.copias[0]->buffer());
            EXPECT_FLOAT_EQ(distancia(*copia), set.distancia);
            EXPECT_FLOAT_EQ(copia->gainFactor("Default", -1.0f), set.nivel);
        }
    }

    // The notification: heard the same everywhere, without reverb, at 0.4.
    const EventoSonido& aviso = *control->notification();
    // With a rolloff of 0 OpenAL does not attenuate by distance, so the listener's place has no
    // influence on this sound.
    EXPECT_FLOAT_EQ(sourceFloat(aviso, AL_ROLLOFF_FACTOR), 0.0f);
    EXPECT_EQ(aviso.auxiliarySlot(), 0u);
    EXPECT_FLOAT_EQ(aviso.gainFactor("", -1.0f), 0.4f);
    // The source's gain is the product of the sound's factors. Here the unnamed one, 0.4, is the
    // only one that counts.
    EXPECT_FLOAT_EQ(sourceFloat(aviso, AL_GAIN), 0.4f);

    // The listener.
    ALfloat posicion[3] = {};
    // OpenAL gives the orientation as two vectors, first the viewing direction and then up: the
    // listener looks along -z with +y up.
    ALfloat orientacion[6] = {};
    alGetListenerfv(AL_POSITION, posicion);
    alGetListenerfv(AL_ORIENTATION, orientacion);
    EXPECT_EQ(std::vector<float>(posicion, posicion + 3), (std::vector<float>{0.0f, -1.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(orientacion, orientacion + 6), (std::vector<float>{0, 0, -1, 0, 1, 0}));
}

// Does not use the fixture, whose constructor would already have built a controller on the
// complete content. The test builds its own folder tree with one file left out and expects the
// constructor to throw.
TEST(ControlSonidoConstruccion, AMissingFileEndsConstructionWithTheEnginesText) {
    namespace fs = std::filesystem;
    TempDir raiz;
    const fs::path juego = raiz.path() / "data" / "sound" / "game";
    fs::create_directories(juego);
    fs::create_directories(raiz.path() / "bin");
    // Every shipped game sound but one, in the shipped folder layout.
    const fs::path enviado = sourceDir() / "data" / "sound" / "game";
    // The iterator reports a folder before its contents, so the target folder exists by the time a
    // file in it is linked.
    for (const auto& entrada : fs::recursive_directory_iterator(enviado)) {
        const fs::path destino = juego / fs::relative(entrada.path(), enviado);
        if (entrada.is_directory())
            fs::create_directories(destino);
        else if (entrada.is_regular_file() && entrada.path().filename() != "cushion_h.wav")
            fs::create_symlink(entrada.path(), destino);
    }
    // The sound paths begin with "..\data", so the work folder must be a sibling of data. Being
    // declared after `raiz`, this scope ends before the temporary folder is removed.
    WorkFolderScope trabajo(raiz.path() / "bin");
    const auto v = volumenesPlenos();
    try {
        ControlSonido control(v.data(), std::make_shared<RelojPasos>());
        FAIL() << "constructed without cushion_h.wav";
    } catch (const std::runtime_error& error) {
        // The text is compared whole: the path keeps the backslashes it was requested with, and
        // the message ends in a newline.
        EXPECT_EQ(std::string(error.what()), "Sound ..\\data\\sound\\game\\cushion_h.wav not found\n");
    }
}

// A kind 26 event sets the time scale. While it is not 1, cushion hits are sent that would
// otherwise sound, and then the normal speed is restored to see that sound returns.
TEST_F(ControlSonidoTest, AfterASpeedChangeNothingSoundsUntilNormalSpeedReturns) {
    auto escala = [](double valor) {
        EventoTurno e = evento(26);
        e.escribir<double>(EventoTurno::EscalaTiempo::escala, valor);
        return e;
    };
    tocar(escala(2.0));
    EXPECT_FALSE(control->soundsOn());
    tocar(banda(0.5, 0, true));
    // A scale this close to 1 still counts as another speed, so the controller must not round or
    // use a tolerance.
    tocar(escala(1.0000001));
    tocar(banda(0.5, 0, true));
    for (float g : ganancias()) EXPECT_EQ(g, -1.0f) << "nothing sounded at another speed";
    EXPECT_TRUE(control->limitadores.banda.permitido) << "a silenced event does not close its limiter";

    tocar(escala(1.0));
    tocar(banda(0.5, 0, true));
    // ln(5 × 0.5 + 1) × 62 is about 77.7. It lands on copy 0, which shows that the silenced hits
    // did not use up a turn of the copies either.
    EXPECT_FLOAT_EQ(ultimaGanancia(*control->cushionInnerCopies()[0]), static_cast<float>(std::log(3.5) * 62.0));
}

TEST_F(ControlSonidoTest, CushionSoundsInnerCopiesTheCushionsOwnSoundOrTheCurves) {
    // Inner cushion: each copy in turn, at ln(5v + 1) × 62.
    const Copias& interior = control->cushionInnerCopies();
    // Five hits on four copies: the fifth, at 0.5, wraps round to copy 0 and overwrites the gain
    // of the first.
    for (int i = 0; i < 5; ++i) tocar(banda(0.1 * (i + 1), 0, true));
    for (int i = 0; i < 4; ++i) {
        // Copy 0 therefore holds the gain for 0.5, while copies 1 to 3 hold those for 0.2, 0.3 and
        // 0.4.
        const double v = 0.1 * (i == 0 ? 5 : i + 1);
        EXPECT_FLOAT_EQ(ultimaGanancia(*interior[i]), static_cast<float>(std::log(5 * v + 1) * 62)) << i;
        EXPECT_TRUE(sourcePlaying(*interior[i]));
    }
    EXPECT_EQ(ultimaGanancia(*control->cushionLowCopies()[0]), -1.0f);

    // A sound the cushion chose: that one, not the table's copies.
    const auto propio = tono(1.0);
    // ln(5 × 0.2 + 1) is ln 2, so the expected gain is about 43.
    tocar(banda(0.2, handleSonido(propio)));
    EXPECT_FLOAT_EQ(ultimaGanancia(*propio), static_cast<float>(std::log(2.0) * 62));
    EXPECT_EQ(ultimaGanancia(*control->cushionLowCopies()[0]), -1.0f);

    // The curves: multiplier × curve × L, each curve clamped between its y values.
    control->setCushionResponse(2.0f, {0.0f, 0.2f, 1.0f, 0.6f}, {0.0f, 1.0f, 0.5f, 0.0f});
    struct Caso {
        double v;
        float bajo, alto;
    };
    // At 0.25 the low curve gives 0.2 + 0.4 × 0.25 = 0.3 and the high one 1 - 0.25 / 0.5 = 0.5. L
    // is ln(2.25) × 62, about 50.3, so the gains are about 30.2 and 50.3. Speed 3 lies past both
    // curves and takes their end values.
    const Caso casos[] = {{0.25, 0.3f, 0.5f}, {0.75, 0.5f, 0.0f}, {3.0, 0.6f, 0.0f}, {0.5, 0.4f, 0.0f}, {0.0, 0.2f, 1.0f}};
    const Copias& bajos = control->cushionLowCopies();
    const Copias& altos = control->cushionHighCopies();
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        tocar(banda(casos[i].v));
        // Low and high copies advance together, one pair per hit. The inner hits and the cushion's
        // own sound before this did not move their turn, so the count starts at copy 0.
        const std::size_t copia = i % 4;
        const float L = static_cast<float>(std::log(5 * casos[i].v + 1) * 62);
        EXPECT_NEAR(ultimaGanancia(*bajos[copia]), 2.0f * casos[i].bajo * L, 1e-4f) << casos[i].v;
        EXPECT_NEAR(ultimaGanancia(*altos[copia]), 2.0f * casos[i].alto * L, 1e-4f) << casos[i].v;
    }
    EXPECT_EQ(bajos[0]->gainFactor("Default"), 0.1f) << "the copy keeps its own level";

    // A curve whose two x values are equal: a step between its y values, never NaN.
    control->setCushionResponse(1.0f, {0.3f, 0.2f, 0.3f, 0.8f}, {0.3f, 0.2f, 0.3f, 0.8f});
    // The five cases above used copies 0, 1, 2, 3, 0, so the next hit falls on copy 1.
    std::size_t copia = std::size(casos) % 4;
    for (double v : {0.1, 0.3, 0.9}) {
        tocar(banda(v));
        const float L = static_cast<float>(std::log(5 * v + 1) * 62);
        for (const Copias* set : {&bajos, &altos}) {
            const float g = ultimaGanancia(*(*set)[copia]);
            EXPECT_FALSE(std::isnan(g));
            EXPECT_NEAR(g, (v < 0.3 ? 0.2f : 0.8f) * L, 1e-4f) << v;
        }
        copia = (copia + 1) % 4;
    }
}

TEST_F(ControlSonidoTest, PocketsAndTableSurfaces) {
    // The pocket's sound at 0.5, not restarted while it still sounds.
    const auto bolsa = tono(2.0);
    // The tone lasts 2 s of real time, long enough to be still sounding when the second pocket
    // event arrives, although the frame time has moved on by 500 ms.
    EventoTurno tronera = evento(2);
    tronera.escribir<std::uint32_t>(EventoTurno::BolaEmbocada::sonido, handleSonido(bolsa));
    escribirPosicion(tronera, EventoTurno::BolaEmbocada::posicion, {1.2f, 0.6f, -0.05f});
    tocar(tronera);
    EXPECT_FLOAT_EQ(ultimaGanancia(*bolsa), 0.5f);
    EXPECT_EQ(bolsa->position, (std::array<float, 3>{1.2f, 0.6f, -0.05f}));
    // 0.125 is a marker: a restart would write 0.5 over it, so finding it unchanged proves that
    // the second event did not play.
    bolsa->setGainFactor("reprEvento", 0.125f);
    tocar(tronera);
    EXPECT_FLOAT_EQ(ultimaGanancia(*bolsa), 0.125f) << "a pocket sound that still sounds is not stopped";

    // Kind 4: ln(5v + 1) × 5, with the event's time as the sound's last play; kind 27: × 21.
    const auto tapete = tono(0.5);
    tocar(bote(4, 0.3, handleSonido(tapete)));
    EXPECT_FLOAT_EQ(ultimaGanancia(*tapete), static_cast<float>(std::log(2.5) * 5));
    // 4321 is the event's own time, not the frame time passed to playEventSound.
    EXPECT_EQ(tapete->lastPlayTime, 4321);
    const auto madera = tono(0.5);
    tocar(bote(27, 0.3, handleSonido(madera)));
    EXPECT_FLOAT_EQ(ultimaGanancia(*madera), static_cast<float>(std::log(2.5) * 21));
}

// Calls playEventSound directly instead of tocar, whose 500 ms steps would reopen every limiter
// and hide the gaps under test.
TEST_F(ControlSonidoTest, LimitersDropBurstsOfOneKind) {
    const auto madera = tono(0.5);
    const std::uint32_t handle = handleSonido(madera);
    reabrirLimitadores(control->limitadores, 5000);
    control->playEventSound(bote(27, 0.3, handle), 5000);
    // Marks the sound with 0, so that a later gain above 0 can only come from a new play.
    madera->setGainFactor("reprEvento", 0.0f);
    // Two surface impacts of kind 27 within 200 ms give one sound.
    reabrirLimitadores(control->limitadores, 5200);
    control->playEventSound(bote(27, 0.3, handle), 5200);
    EXPECT_EQ(ultimaGanancia(*madera), 0.0f);
    // 5200 is exactly 200 ms after the first impact and is still dropped; at 5201 the limiter
    // opens. The bound is therefore strict.
    reabrirLimitadores(control->limitadores, 5201);
    control->playEventSound(bote(27, 0.3, handle), 5201);
    EXPECT_GT(ultimaGanancia(*madera), 0.0f);

    // With 4 low cushion copies, five impacts more than 3 ms apart use copies 0, 1, 2, 3, 0.
    const Copias& bajos = control->cushionLowCopies();
    for (int i = 0; i < 5; ++i) {
        // The impacts fall at 6000, 6003, 6006, 6009 and 6012, so a gap of 3 ms is enough for the
        // cushion limiter.
        const std::uint32_t ahora = 6000 + 3 * static_cast<std::uint32_t>(i);
        reabrirLimitadores(control->limitadores, ahora);
        control->playEventSound(banda(0.1 * (i + 1)), ahora);
    }
    EXPECT_FLOAT_EQ(ultimaGanancia(*bajos[0]), static_cast<float>(std::log(3.5) * 62)) << "the fifth";
    EXPECT_FLOAT_EQ(ultimaGanancia(*bajos[3]), static_cast<float>(std::log(3.0) * 62)) << "the fourth";
    // A sixth within 2 ms of the last is dropped.
    reabrirLimitadores(control->limitadores, 6014);
    // This hit would go to copy 1 with ln(11) × 62. Copy 1 must still hold ln(2) × 62 from the
    // second impact, at 0.2.
    control->playEventSound(banda(2.0), 6014);
    EXPECT_FLOAT_EQ(ultimaGanancia(*bajos[1]), static_cast<float>(std::log(2.0) * 62));
}

TEST_F(ControlSonidoTest, BallHitsByGroupSizeAndTheBreak) {
    cargarGolpesYRodar();
    // Plays `e` and answers the level and copy that sounded (-1, -1 for none, -2 for several).
    auto sono = [&](const EventoTurno& e) {
        // Resets the gains first, so that a value other than -1 after the event marks a copy
        // started by this event alone.
        for (int nivel : {1, 2, 4, 8})
            for (const auto& c : control->ballHitCopies(nivel)) c->setGainFactor("reprEvento", -1.0f);
        tocar(e);
        std::pair<int, int> cual{-1, -1};
        for (int nivel : {1, 2, 4, 8}) {
            const auto& lista = control->ballHitCopies(nivel);
            for (std::size_t i = 0; i < lista.size(); ++i)
                if (ultimaGanancia(*lista[i]) != -1.0f) cual = cual.first == -1 ? std::pair{nivel, int(i)} : std::pair{-2, -2};
        }
        return cual;
    };
    // A group of 5 plays the level-4 list; 0 and 1 level 1; 2 and 3 level 2; the copies of a
    // level take turns.
    EXPECT_EQ(sono(choque(0.5, 5)), (std::pair{4, 0}));
    EXPECT_FLOAT_EQ(ultimaGanancia(*control->ballHitCopies(4)[0]), static_cast<float>(std::log(3.5) * 27));
    // Level 1 has three copies, so its hits in this test use 0, 1, 2, 0 and 1 in turn. Hits on
    // other levels and the break in between do not move that turn.
    EXPECT_EQ(sono(choque(0.5, 0)), (std::pair{1, 0}));
    EXPECT_EQ(sono(choque(0.5, 1)), (std::pair{1, 1}));
    EXPECT_EQ(sono(choque(0.5, 3)), (std::pair{2, 0}));
    EXPECT_EQ(sono(choque(0.5, 2)), (std::pair{2, 1}));
    // The pitch follows the speed between 0.98 and 1.
    EXPECT_EQ(sono(choque(0.05, 0)), (std::pair{1, 2}));
    EXPECT_FLOAT_EQ(sourceFloat(*control->ballHitCopies(1)[2], AL_PITCH), 0.98f);
    // The fourth hit on level 1, so it wraps back to copy 0.
    EXPECT_EQ(sono(choque(0.2, 0)), (std::pair{1, 0}));
    EXPECT_FLOAT_EQ(sourceFloat(*control->ballHitCopies(1)[0], AL_PITCH), 1.0f);

    // A group of 8 is the break: the three break sounds, never the level-8 list.
    tocar(choque(2.0, 8));
    const double L = std::log(11.0) * 27;  // about 64.7
    // The curve values expected at speed 2. They make the gains L × 0.8, about 51.8, then 0.4 ×
    // 4.5 × L, about 116.5, and 0 for the third sound.
    const double a = 1.0, b = 0.0, c = 1.05;
    const auto& rotura = control->breakSounds();
    EXPECT_FLOAT_EQ(ultimaGanancia(*rotura[0]), static_cast<float>(L * 0.8 * a));
    EXPECT_FLOAT_EQ(ultimaGanancia(*rotura[1]), static_cast<float>((0.7 - (a - 0.2) * 0.3 / 0.8) * 4.5 * L));
    EXPECT_FLOAT_EQ(ultimaGanancia(*rotura[2]), static_cast<float>(b * L));
    EXPECT_FLOAT_EQ(sourceFloat(*rotura[0], AL_PITCH), 0.94f);
    EXPECT_FLOAT_EQ(sourceFloat(*rotura[1], AL_PITCH), static_cast<float>(c));
    EXPECT_EQ(ultimaGanancia(*control->ballHitCopies(8)[0]), -1.0f);

    // A speed of 0 starts the sound silently.
    EXPECT_EQ(sono(choque(0.0, 0)), (std::pair{1, 1}));
    EXPECT_EQ(ultimaGanancia(*control->ballHitCopies(1)[1]), 0.0f);
}

// In these checks 0 and -1 mean different things: 0 is a stroke that was started silently, -1 one
// that the event did not start at all.
TEST_F(ControlSonidoTest, CueStrikes) {
    const auto& trazos = control->strokeSounds();
    // A pool shot at 1.5 on the centre: the slow stroke silent, the normal one at 60 × 1.5.
    tocar(golpe(0.0, 0.0, 1.5));
    EXPECT_FLOAT_EQ(ultimaGanancia(*trazos.at(0)), 0.0f);
    EXPECT_FLOAT_EQ(ultimaGanancia(*trazos.at(1)), 90.0f);
    EXPECT_FLOAT_EQ(ultimaGanancia(*trazos.at(3)), 0.0f);
    EXPECT_EQ(ultimaGanancia(*trazos.at(2)), -1.0f) << "no snooker stroke with a pool cue";

    // A snooker cue plays strokes 2 and 4; a slow one far off centre mostly the slow stroke.
    tocar(golpe(0.3, -0.4, 0.5, 2));
    EXPECT_FLOAT_EQ(ultimaGanancia(*trazos.at(2)), static_cast<float>(60 * 0.5 * 1.0 * (0.5 / 1.5)));
    EXPECT_GT(ultimaGanancia(*trazos.at(0)), 0.0f);
    EXPECT_EQ(ultimaGanancia(*trazos.at(4)), 0.0f) << "an offset stroke needs speed above 0.5";

    // A phenolic tip plays stroke 6 at v; a miscue stroke 5 at 1.5 v.
    EventoTurno fenolico = golpe(0.0, 0.0, 3.0);
    fenolico.escribir<std::uint8_t>(EventoTurno::GolpeTaco::puntaDura, 1);
    tocar(fenolico);
    EXPECT_FLOAT_EQ(ultimaGanancia(*trazos.at(6)), 3.0f);
    // 1.5 × 2 gives 3, on stroke 5. The phenolic strike before it also gave 3, but on stroke 6, so
    // the two are told apart by index.
    EventoTurno fallo = golpe(0.9, 0.0, 2.0);
    fallo.escribir<std::uint8_t>(EventoTurno::GolpeTaco::banderas, 1);
    tocar(fallo);
    EXPECT_FLOAT_EQ(ultimaGanancia(*trazos.at(5)), 3.0f);
}

TEST_F(ControlSonidoTest, RollingBallsHoldACopyEachUntilTheyStop) {
    cargarGolpesYRodar();
    // The gain is five times the speed: 0.5 gives 2.5, and 1.5 further down gives 7.5.
    tocar(rodar(3, 0.5));
    const auto copia = control->rollingCopyOf(3);
    ASSERT_NE(copia, nullptr);
    EXPECT_EQ(copia, control->rollingCopies()[0]);
    EXPECT_FLOAT_EQ(ultimaGanancia(*copia), 2.5f);
    EXPECT_FLOAT_EQ(sourceFloat(*copia, AL_PITCH), 1.0f) << "clamped up to 1";
    // The copy has to loop, because a ball may roll for longer than the recording; it ends with
    // the kind 34 event.
    EXPECT_EQ(sourceInt(*copia, AL_LOOPING), AL_TRUE);
    EXPECT_TRUE(sourcePlaying(*copia));

    // The same ball moves its copy and changes its level and pitch.
    tocar(rodar(3, 1.5, {0.4f, 0.2f, 0.03f}));
    EXPECT_EQ(control->rollingCopyOf(3), copia);
    EXPECT_FLOAT_EQ(ultimaGanancia(*copia), 7.5f);
    EXPECT_FLOAT_EQ(sourceFloat(*copia, AL_PITCH), 1.1f);
    ALfloat p[3] = {};
    alGetSourcefv(copia->source(), AL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], 0.4f);
    tocar(rodar(3, 4.0));
    EXPECT_FLOAT_EQ(sourceFloat(*copia, AL_PITCH), 1.2f) << "clamped down to 1.2";

    // Eight copies for eight balls; a ninth ball is silent.
    for (std::int32_t bola = 4; bola < 11; ++bola) tocar(rodar(bola, 1.0));
    tocar(rodar(11, 1.0));
    EXPECT_EQ(control->rollingCopyOf(11), nullptr);

    // Kind 34 stops and frees the ball's copy; the next ball takes it.
    EventoTurno parada = evento(34);
    parada.escribir<std::int32_t>(EventoTurno::RodarBola::bola, 3);
    tocar(parada);
    EXPECT_EQ(control->rollingCopyOf(3), nullptr);
    EXPECT_FALSE(sourcePlaying(*copia));
    tocar(rodar(11, 1.0));
    // Ball 3's copy was the only free one, so ball 11 must get that same object.
    EXPECT_EQ(control->rollingCopyOf(11), copia);

    // New rolling sounds: no ball keeps one.
    control->setRollingSounds("..\\data\\sound\\game\\cushion_l.wav", 2);
    EXPECT_EQ(control->rollingCopyOf(11), nullptr);
    EXPECT_EQ(control->rollingCopies().size(), 2u);
}

TEST_F(ControlSonidoTest, APlayerEnteringTheRoomIsAnnouncedOnlyWhenAllThreeHold) {
    // Stands in for the application's check on whether to announce a user; here it accepts user 7
    // alone.
    control->setAvisoUsuario([](std::int32_t usuario) { return usuario == 7; });
    const struct {
        std::int32_t usuario, valor;
        std::uint8_t entrado;
        bool suena;
    } casos[] = {{7, 0, 1, true}, {7, 1, 1, false}, {8, 0, 1, false}, {7, 0, 0, false}};
    for (const auto& caso : casos) {
        // Stops the sound and resets its gain, so that a case cannot pass on what an earlier one
        // played.
        control->notification()->stop();
        control->notification()->setGainFactor("reprEvento", -1.0f);
        EventoTurno e = evento(12);
        e.escribir<std::int32_t>(EventoTurno::EventoSala::usuario, caso.usuario);
        e.escribir<std::int32_t>(EventoTurno::EventoSala::valor, caso.valor);
        e.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera, caso.entrado);
        tocar(e);
        EXPECT_EQ(ultimaGanancia(*control->notification()), caso.suena ? 1.0f : -1.0f)
            << caso.usuario << " " << caso.valor << " " << int(caso.entrado);
    }
}

TEST_F(ControlSonidoTest, VolumesScaleTheirGroupsOnly) {
    cargarGolpesYRodar();
    // Nine different values, so a group that read the wrong index would show it. Index 0 scales
    // ball hits and the break, 1 the cushions and 2 the strokes.
    const std::array<float, NUM_VOLUMENES_SONIDO> v = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    control->applyVolumes(v.data());
    for (int nivel : {1, 2, 4, 8})
        for (const auto& c : control->ballHitCopies(nivel)) EXPECT_FLOAT_EQ(c->gainFactor("", -1), 0.1f);
    for (const auto& s : control->breakSounds()) EXPECT_FLOAT_EQ(s->gainFactor("", -1), 0.1f);
    for (const auto& [k, s] : control->strokeSounds()) EXPECT_FLOAT_EQ(s->gainFactor("", -1), 0.3f);
    for (const Copias* set : {&control->cushionLowCopies(), &control->cushionHighCopies(), &control->cushionInnerCopies()})
        for (const auto& c : *set) EXPECT_FLOAT_EQ(c->gainFactor("", -1), 0.2f);
    // The rolling copies have no unnamed factor at all, so the fallback comes back: no volume is
    // applied to them here.
    for (const auto& c : control->rollingCopies()) EXPECT_EQ(c->gainFactor("", -1), -1.0f);
    EXPECT_FLOAT_EQ(control->notification()->gainFactor("", -1), 0.4f);
    // The low copies keep their "Default" level of 0.1, and the volume multiplies it: 0.1 × 0.2 =
    // 0.02 at the source.
    EXPECT_FLOAT_EQ(sourceFloat(*control->cushionLowCopies()[0], AL_GAIN), 0.1f * 0.2f);
}

TEST_F(ControlSonidoTest, BadEventsAreSilent) {
    cargarGolpesYRodar();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto liberado = tono(0.5);
    // The handle is taken while the sound is still loaded. After the release `liberado` keeps the
    // object alive, so the handle refers to a sound without a source, a different case from the
    // unknown number 999999.
    const std::uint32_t handleLiberado = handleSonido(liberado);
    soundSystem().releaseEvent(*liberado);

    // Covers unknown kinds, values that are NaN, negative or infinite, handles that are zero,
    // unknown or released, and an extreme ball number.
    std::vector<EventoTurno> malos = {
        evento(99),
        evento(-1),
        choque(nan, 0),
        choque(-1.0, 3),
        choque(std::numeric_limits<double>::infinity(), 8),
        banda(-0.3),
        banda(nan, 0, true),
        bote(4, -0.5, 0),
        bote(4, 0.5, 0),
        bote(27, 0.5, 999999),
        bote(4, 0.5, handleLiberado),
        golpe(nan, 0.0, 1.0),
        golpe(0.0, 0.0, -2.0),
        rodar(std::numeric_limits<std::int32_t>::min(), 1.0),
        rodar(5, nan),
        rodar(6, -1.0),
    };
    EventoTurno tronera = evento(2);
    malos.push_back(tronera);
    EventoTurno sinPitch = banda(0.5, 0, true);
    // The hit itself is a valid one that would sound, so only the NaN weight can be what silences
    // it.
    sinPitch.setPeso(std::numeric_limits<float>::quiet_NaN());
    malos.push_back(sinPitch);
    EventoTurno parada = evento(34);
    // A stop for a ball that never rolled must pass without effect.
    parada.escribir<std::int32_t>(EventoTurno::RodarBola::bola, 123456);
    malos.push_back(parada);

    // tocar reopens the limiters before each event, so the silence checked below comes from the
    // events themselves and not from a closed limiter.
    for (const EventoTurno& e : malos) tocar(e);
    for (float g : ganancias()) EXPECT_EQ(g, -1.0f);
    for (const auto& c : control->rollingCopies()) EXPECT_FALSE(sourcePlaying(*c));
    // The event that named the released sound must not have given it a source again.
    EXPECT_FALSE(liberado->hasSource());
}

}  // namespace
