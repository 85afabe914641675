// The renderer's events and per-frame game logic: billiards events sent by a real match from its
// own thread (decided there, acted on by the Graphics thread's queue), the new-turn event, frame
// tasks and posted callables, the announcer's speech queue taken from the landed rule set, the
// crowd murmur and the smoothing of the remote player's aim. No GL.
#include "app/StateMachineState.h"
#include "app/Vista.h"
#include "content/Escenario.h"
#include "content/MatchAudience.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "players/Jugador.h"
#include "render/RendererTurnos.h"
#include "render/SpeechNickCache.h"
#include "scene/PublishedCamera.h"
#include "foundation/TextUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace cuevora::test;

namespace {

/// The crowd with every call the renderer makes written down.
class PublicoGrabador : public MatchAudience {
public:
    PublicoGrabador() : MatchAudience(0, 0, 1) {}
    std::vector<std::string> llamadas;
    // Recorded first and then passed on, so the real reaction logic still runs.
    void playReaction(int tipo, int nivel, bool forzar) override {
        llamadas.push_back("playReaction(" + std::to_string(tipo) + "," + std::to_string(nivel) + "," +
                           (forzar ? "1" : "0") + ")");
        MatchAudience::playReaction(tipo, nivel, forzar);
    }
    void beginLevelChange(std::int32_t ms, std::uint32_t ahora) override {
        llamadas.push_back("beginLevelChange(" + std::to_string(ms) + ")");
        MatchAudience::beginLevelChange(ms, ahora);
    }
    // Recorded without calling the base, so the murmur timer changes in these tests only through
    // what the renderer does to it.
    void updateMurmur() override { llamadas.push_back("updateMurmur"); }
};

/// A venue with an announcer and a crowd.
class EscenarioPrueba : public Escenario {
public:
    // The level, volume, distance and position come back in the muffling test, which expects this
    // distance and position and a loudness of sndReferee x 0.5. The member publico already exists
    // when this body runs, so the base and the tests share one recorder.
    EscenarioPrueba() {
        voz_.level = 1;
        voz_.volume = 0.5f;
        voz_.refDist = 0.8f;
        voz_.position = {0.0f, 3.0f, 2.0f};
        publico_ = publico;
    }
    std::shared_ptr<PublicoGrabador> publico = std::make_shared<PublicoGrabador>();
};

// The type is all that varies; payload fields are written afterwards at their byte offsets.
EventoTurno evento(std::int32_t tipo) { return EventoTurno(tipo, 0); }

class EventosRenderer : public TurnosLogica {
protected:
    // The raw pointer is taken before the move, since v is empty afterwards and the renderer owns
    // the windows. The journal is cleared last, so entries caused by the set-up do not count in
    // the tests.
    void SetUp() override {
        TurnosLogica::SetUp();
        auto v = std::make_unique<VentanasGrabadoras>(diario);
        gui = v.get();
        r->usarVentanas(std::move(v));
        r->escenario_ = &escenario;
        r->instantanea_.reglas = &mesa.reglas;
        partida.partida->addListener(r.get());
        juego.partida = partida.partida;
        diario.clear();
    }
    // The renderer is taken off the match's listeners while r still holds it and before the base
    // fixture tears down, so the match is not left with a pointer to a renderer that may be gone.
    void TearDown() override {
        juego.partida.reset();
        partida.partida->removeListener(r.get());
        TurnosLogica::TearDown();
    }
    /// The match sends `e` from a thread of its own.
    void enviar(const EventoTurno& e) {
        // Joining at once makes the handler finish before the test goes on: whatever it did
        // directly is visible then, and the rest waits for processQueuedEvents.
        std::thread hilo([&] { partida.partida->notifyEvent(e); });
        hilo.join();
    }
    // Looks for the whole entry, arguments included, anywhere in the journal; the order is not
    // checked.
    bool anotado(const std::string& s) const { return std::find(diario.begin(), diario.end(), s) != diario.end(); }

    PartidaSuelta partida;
    MesaDePartida<> mesa;
    EscenarioPrueba escenario;
    VentanasGrabadoras* gui = nullptr;
};

}  // namespace

// ---- events on the producer's thread -------------------------------------------------------------

TEST_F(EventosRenderer, CountdownEventsActOnlyWithTheFlagOutsidePhaseOne) {
    // Types 13 and 14 need the byte at 32 and a phase other than 1, and take their seconds from
    // the float at 28, cut down to whole ones: 12.9 gives 12. Type 36 takes the integer at 16 and
    // ignores both conditions.
    struct Caso {
        const char* nombre;
        std::int32_t tipo;
        std::uint8_t bandera;
        FaseTurno fase;
        const char* esperado;  ///< the HUD call, or null for none
    };
    const Caso casos[] = {
        {"13 flagged while aiming", 13, 1, 5, "hud.startCountdown(12)"},
        {"14 flagged after a shot", 14, 1, 8, "hud.startCountdown(12)"},
        {"13 without the flag", 13, 0, 5, nullptr},
        {"13 flagged in phase 1", 13, 1, 1, nullptr},
        {"36 carries whole seconds", 36, 0, 1, "hud.startCountdown(7)"},
    };
    for (const Caso& c : casos) {
        diario.clear();
        partida.partida->faseTurno = c.fase;
        EventoTurno e = evento(c.tipo);
        // The same payload is written in each case, with different numbers in the two time fields,
        // so a handler that reads the wrong one shows 7 where 12 is expected, or the reverse.
        e.escribir<std::int32_t>(16, 7);
        e.escribir<float>(28, 12.9f);
        e.escribir<std::uint8_t>(32, c.bandera);
        enviar(e);
        EXPECT_TRUE(diario.empty()) << c.nombre;  // nothing on the producer's thread
        r->processQueuedEvents();
        if (c.esperado)
            EXPECT_EQ(diario, std::vector<std::string>{c.esperado}) << c.nombre;
        else
            EXPECT_TRUE(diario.empty()) << c.nombre;
    }
}

// The integer at 20 is the number passed to playSpeechNick, and a 0 in the byte at 24 lets the
// name be announced. The byte at 32 asks for the countdown to be hidden, which happens only when
// moviendo returns 0.
TEST_F(EventosRenderer, ARoomUserEventAnnouncesAndHidesTheCountdownUnlessBallsMove) {
    EventoTurno e = evento(12);
    e.escribir<std::int32_t>(20, 3);
    e.escribir<std::uint8_t>(24, 0);
    e.escribir<std::uint8_t>(32, 1);
    partida.partida->faseTurno = 7;  // a shot runs: the balls move
    // Ties the movement hook to the phase, so changing faseTurno alone switches between moving and
    // resting balls.
    r->moviendo = [this] { return partida.partida->getFaseTurno() == 7 ? 1 : 0; };
    enviar(e);
    r->processQueuedEvents();
    EXPECT_FALSE(anotado("hud.hideCountdown"));
    const std::vector<std::string> llamadas = control.llamadas();
    EXPECT_NE(std::find(llamadas.begin(), llamadas.end(), "playSpeechNick(3)"), llamadas.end());

    partida.partida->faseTurno = 5;
    e.escribir<std::uint8_t>(24, 1);  // not to be announced
    enviar(e);
    r->processQueuedEvents();
    EXPECT_TRUE(anotado("hud.hideCountdown"));
    const std::vector<std::string> despues = control.llamadas();
    // Still one: the count includes the announcement of the first event, and the second added
    // none.
    EXPECT_EQ(std::count(despues.begin(), despues.end(), "playSpeechNick(3)"), 1);
}

TEST_F(EventosRenderer, AnOnlineRoomUserEventLoadsTheSpokenNameThatTheRulesThenSpeak) {
    // A reference cast throws std::bad_cast if the shell's sound system is not the recorder, so a
    // wrong set-up fails here and not in a later check.
    SoundSystemGrabador& sonido = dynamic_cast<SoundSystemGrabador&>(shellSoundSystem());
    cuevora::test::TempDir carpeta;
    // The file name has to match the player's third string, "Pepe", because that is the name the
    // recording is looked up by below.
    carpeta.write("Pepe.ogg", "recorded");
    SitioMiembros caido;  // nothing listens: the background checks fail, the cache stays
    caido.host = "127.0.0.1";
    caido.puerto = 1;
    // The loader goes through the recording sound system, so the handle it returns can be compared
    // with the one the rules hold later.
    r->usarSpeechNicks(std::make_unique<SpeechNickCache>(carpeta.path(), caido, [&sonido](const std::filesystem::path& p) {
        return sonido.loadSoundEvent(utf8ToWide(p.string()), false, 0.3f, false);
    }));
    Jugador pepe("Ana", "Perez", "Pepe", 2, "es", "", true, 7, 8, true);
    {
        // The competitors are read under this mutex elsewhere, so the test takes it too, in a
        // block of its own that frees it before the events are sent.
        std::lock_guard<std::mutex> guard(juego.cerrojoCompetidores);
        juego.jugadores = {&pepe};
    }
    EventoTurno e = evento(12);
    e.escribir<std::int32_t>(20, 0);
    e.escribir<std::uint8_t>(24, 0);

    // Outside an online match nothing is loaded.
    enviar(e);
    r->processQueuedEvents();
    EXPECT_FALSE(r->speechNicks().locucion("Pepe", 0));

    r->enLinea = true;
    enviar(e);
    r->processQueuedEvents();
    const auto grabada = r->speechNicks().locucion("Pepe", 0);
    ASSERT_TRUE(grabada);
    // Only one recording was written, so the next variant of the name is absent.
    EXPECT_FALSE(r->speechNicks().locucion("Pepe", 1));
    // Processing the event fills the cache but does not touch the rules; that takes the
    // announcer's step, updateSpeechQueue.
    EXPECT_NE(mesa.reglas.getLocucionJugador(0, false), grabada);
    // The announcer's step hands the recording to the rules, whose referee then says it.
    r->updateSpeechQueue();
    EXPECT_EQ(mesa.reglas.getLocucionJugador(0, false), grabada);
    // Waits up to a minute for the background checks to fail; the handle compared next shows that
    // their failure did not replace the recording.
    EXPECT_TRUE(r->speechNicks().esperarTrabajos(60000));
    EXPECT_EQ(r->speechNicks().locucion("Pepe", 0), grabada);
    // The player is a local variable, so its pointer has to leave the match before the test
    // returns.
    std::lock_guard<std::mutex> guard(juego.cerrojoCompetidores);
    juego.jugadores.clear();
}

// The reaction's three arguments lie at 16, 20 and 24 and arrive in that order as (2,3,1). Both
// events are sent before the queue runs once, so that single run has to handle the two of them.
TEST_F(EventosRenderer, ReactionsLoadingTextAndErrorsOfTheProducer) {
    EventoTurno reaccion = evento(24);
    reaccion.escribir<std::int32_t>(16, 2);
    reaccion.escribir<std::int32_t>(20, 3);
    reaccion.escribir<std::uint8_t>(24, 1);
    enviar(reaccion);
    EventoTurno texto(EventoTurno::TIPO_TEXTO, 0);
    texto.setTexto("Loading table");
    enviar(texto);
    EXPECT_EQ(texto.texto(), "Loading table");  // the event keeps its text
    r->processQueuedEvents();
    EXPECT_EQ(escenario.publico->llamadas, std::vector<std::string>{"playReaction(2,3,1)"});
    EXPECT_TRUE(anotado("gui.gameLoadingStatus(Loading table)"));

    // A failure inside comes out to the producer with the renderer's name.
    r->moviendo = []() -> std::int32_t { throw std::runtime_error("no match"); };
    EventoTurno e = evento(12);
    e.escribir<std::uint8_t>(32, 1);
    try {
        // Called directly and not through enviar, since an exception leaving the thread's function
        // would end the program before the test could catch it.
        r->onEventNoticed(e);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no match/OGL::onEventNoticed");
    }
}

TEST_F(EventosRenderer, ANewTurnRepaintsFlashesAndClosesTheChatUnlessTheLocalPlayerWrites) {
    // Both rounds are local turns and differ only in whether the chat holds the input. The flag is
    // set again in each round because closing the chat clears it.
    for (const bool escribe : {false, true}) {
        diario.clear();
        escenario.publico->llamadas.clear();
        gui->capturaChat = escribe;
        enviar(evento(PartidaBillar::EV_INICIO_TURNO));
        EXPECT_TRUE(diario.empty());  // queued
        r->processQueuedEvents();
        EXPECT_TRUE(anotado("repaintScoreboardTexture"));
        EXPECT_TRUE(anotado("flashWindow"));
        // Compares two truths: the chat must be closed when the player is not writing and must be
        // left alone when he is.
        EXPECT_EQ(anotado("gui.abrirChat(0,1)"), !escribe);
        EXPECT_EQ(escenario.publico->llamadas, std::vector<std::string>{"beginLevelChange(6000)"});
    }
    // A remote turn: neither flash nor chat.
    diario.clear();
    // With the turn now remote the scoreboard is still repainted, which shows that the event
    // arrived and that the two missing entries are a decision.
    juego.turnoLocal = false;
    gui->capturaChat = false;
    enviar(evento(PartidaBillar::EV_INICIO_TURNO));
    r->processQueuedEvents();
    EXPECT_TRUE(anotado("repaintScoreboardTexture"));
    EXPECT_FALSE(anotado("flashWindow"));
    EXPECT_FALSE(anotado("gui.abrirChat(0,1)"));
}

// ---- frame tasks and posted callables -----------------------------------------------------------------

TEST_F(EventosRenderer, FrameTasksRunByPeriodAndLeaveWithStatusOne) {
    // A period is the number of frames skipped between runs, so a task runs every periodo + 1
    // frames: 0 runs on each frame, 1 on 2, 4, 6 and 8, and 2 on 3, 6 and 9. The first run also
    // waits out its period.
    struct Caso {
        std::int32_t periodo;
        std::vector<int> corridas;  ///< frames (from 1) on which the task runs within 9
    };
    const Caso casos[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, {3, 6, 9}}, {1, {2, 4, 6, 8}}};
    for (const Caso& c : casos) {
        // The task of the previous round refers to locals that are gone by now, so it has to be
        // removed before any frame runs again.
        r->tareasFrame_.clear();
        std::vector<int> corridas;
        int frame = 0;
        // The comma operator turns the void push_back into a status of 0, which keeps the task in
        // the list.
        r->agregarTareaFrame([&] { return corridas.push_back(frame), 0; }, c.periodo);
        // Uses the outer variable, which the task captured by reference; a new loop variable would
        // leave the task recording 0.
        for (frame = 1; frame <= 9; ++frame) r->ejecutarTareasFrame();
        EXPECT_EQ(corridas, c.corridas) << c.periodo;
    }
    // Status 1 removes the task at once.
    r->tareasFrame_.clear();
    int veces = 0;
    // Returns 0 on the first run and 1 on the second, so the remaining three frames find no task
    // and the counter stays at 2.
    r->agregarTareaFrame([&] { return ++veces == 2 ? 1 : 0; }, 0);
    for (int i = 0; i < 5; ++i) r->ejecutarTareasFrame();
    EXPECT_EQ(veces, 2);
    EXPECT_TRUE(r->tareasFrame_.empty());
}

TEST_F(EventosRenderer, PostedCallablesRunOnceInOrderUnderTheirMutex) {
    std::vector<int> orden;
    // Starts true and is cleared only if the other thread gets the mutex, so the final check also
    // needs the order list to show that the second callable ran.
    bool bloqueado = true;
    std::thread a([&] {
        r->publicarLlamada([&] { orden.push_back(1); });
        r->publicarLlamada([&] {
            orden.push_back(2);
            // Another thread cannot post while the list runs.
            std::thread otro([&] {
                // The attempt comes from another thread because calling try_lock on a std::mutex
                // the calling thread already holds is undefined. It tries and does not wait, as
                // waiting would deadlock with the join below.
                if (r->cerrojoLlamadas_.try_lock()) {
                    r->cerrojoLlamadas_.unlock();
                    bloqueado = false;
                }
            });
            otro.join();
        });
    });
    a.join();
    r->processQueuedEvents();
    // The second run shows that the list was emptied: a callable left in it would add its number
    // again.
    r->processQueuedEvents();
    EXPECT_EQ(orden, (std::vector<int>{1, 2}));
    EXPECT_TRUE(bloqueado);
}

TEST_F(EventosRenderer, ASelectionOnlyQueuesOneCallThatOpensTheRoomsChoiceListForTheRules) {
    // The rules pointer is kept and put back at the end, since the test sets it first to its own
    // rules and then to null.
    ReglasBillar* antes = juego.reglas;
    juego.reglas = &mesa.reglas;
    const std::function<void()> aviso = r->avisoSeleccion();
    // The thread receives a copy of the function, so aviso can be called again further down.
    std::thread hilo(aviso);
    hilo.join();
    // Nothing happens on the selecting thread: one call waits for the Graphics thread.
    EXPECT_TRUE(diario.empty());
    EXPECT_EQ(gui->listaEleccion, nullptr);
    r->processQueuedEvents();
    r->processQueuedEvents();
    EXPECT_EQ(std::count(diario.begin(), diario.end(), "gui.mostrarListaEleccion"), 1);
    EXPECT_EQ(gui->listaEleccion, &mesa.reglas);

    // Rules gone by the time the call runs: no list.
    diario.clear();
    // Posted while the rules still exist and run after they are gone: the call has to look them up
    // when it runs, not when it is posted.
    aviso();
    juego.reglas = nullptr;
    r->processQueuedEvents();
    EXPECT_EQ(std::count(diario.begin(), diario.end(), "gui.mostrarListaEleccion"), 0);
    juego.reglas = antes;
}

// ---- the announcer -------------------------------------------------------------------------------

TEST_F(EventosRenderer, SpeechEntriesPlayOneAfterAnotherEach800MsAfterTheirStart) {
    SoundSystemGrabador& sonido = dynamic_cast<SoundSystemGrabador&>(shellSoundSystem());
    const auto primero = sonido.loadSoundEvent(L"uno.wav", false, 1.0f, false);
    const auto segundo = sonido.loadSoundEvent(L"dos.wav", false, 1.0f, false);
    const auto tercero = sonido.loadSoundEvent(L"tres.wav", false, 1.0f, false);
    // Paths of the playAt calls in the order they were made; loading and other calls are filtered
    // out. The local r hides the fixture's renderer inside this lambda.
    const auto reproducidos = [&] {
        std::vector<std::wstring> r;
        for (const auto& l : sonido.llamadas())
            if (l.tipo == "playAt") r.push_back(l.ruta);
        return r;
    };
    // Calls recorded before this point are counted so that nuevos can leave them out.
    const std::size_t antes = reproducidos().size();
    const auto nuevos = [&] {
        const auto todos = reproducidos();
        return std::vector<std::wstring>(todos.begin() + static_cast<std::ptrdiff_t>(antes), todos.end());
    };
    // One frame at time t: the clock is set first, because the queue measures its delays against
    // it.
    const auto frame = [&](std::uint32_t t) {
        r->relojFrame_ = t;
        r->updateSpeechQueue();
    };
    // The request only enters the rules' queue. The frame at 1000 moves it to the renderer and
    // sets its start, so it is due at 1800 and the frame at 1790 stays silent.
    mesa.reglas.encolarLocucion(primero, 2);
    frame(1000);
    frame(1790);
    EXPECT_TRUE(nuevos().empty());
    // Marked as playing before the frame that starts it, so that the following frames find it
    // still running and keep the next entry waiting.
    sonido.marcarSonando(*primero, true);
    frame(1800);
    EXPECT_EQ(nuevos(), std::vector<std::wstring>{L"uno.wav"});
    // Two more requests while the first plays.
    mesa.reglas.encolarLocucion(segundo, 2);
    // Each request is taken over by the next frame and gets its own start: the second at 1900, due
    // at 2700, and the third at 2000, due at 2800.
    frame(1900);
    mesa.reglas.encolarLocucion(tercero, 2);
    frame(2000);
    sonido.marcarSonando(*segundo, true);
    sonido.marcarSonando(*tercero, true);
    // Neither is due yet and the first still plays, so nothing new is heard.
    frame(2500);
    EXPECT_EQ(nuevos().size(), 1u);
    // The first ends; the second waits for its own start (made at 1900, speaks at 2700).
    sonido.marcarSonando(*primero, false);
    frame(2520);
    EXPECT_EQ(nuevos().size(), 1u);
    frame(2700);
    EXPECT_EQ(nuevos(), (std::vector<std::wstring>{L"uno.wav", L"dos.wav"}));
    sonido.marcarSonando(*segundo, false);
    frame(2720);
    EXPECT_EQ(nuevos().size(), 2u);
    // The second ended earlier, so at 2800 only the third entry's own delay was still holding it
    // back.
    frame(2800);
    EXPECT_EQ(nuevos(), (std::vector<std::wstring>{L"uno.wav", L"dos.wav", L"tres.wav"}));
    sonido.marcarSonando(*tercero, false);
    // An entry leaves the list on a later frame that finds its sound stopped, so one more frame is
    // needed before the list is empty.
    frame(2820);
    EXPECT_TRUE(r->locuciones_.empty());

    // A request to an idle announcer still waits its 800 ms.
    mesa.reglas.encolarLocucion(segundo, 2);
    frame(5000);
    frame(5799);
    EXPECT_EQ(nuevos().size(), 3u);
    frame(5800);
    EXPECT_EQ(nuevos().size(), 4u);
}

TEST_F(EventosRenderer, TheAnnouncerWaitsOutPausesAndSkipsItemsAboveItsLevel) {
    SoundSystemGrabador& sonido = dynamic_cast<SoundSystemGrabador&>(shellSoundSystem());
    const auto primero = sonido.loadSoundEvent(L"uno.wav", false, 1.0f, false);
    const auto omitido = sonido.loadSoundEvent(L"omitido.wav", false, 1.0f, false);
    const auto segundo = sonido.loadSoundEvent(L"dos.wav", false, 1.0f, false);
    std::size_t antes = 0;
    // Adds 1 for each playAt already recorded, as the comparison converts to 0 or 1.
    for (const auto& l : sonido.llamadas()) antes += l.tipo == "playAt";
    const auto reproducidos = [&] {
        std::vector<std::wstring> r;
        for (const auto& l : sonido.llamadas())
            if (l.tipo == "playAt") r.push_back(l.ruta);
        return std::vector<std::wstring>(r.begin() + static_cast<std::ptrdiff_t>(antes), r.end());
    };
    const auto frame = [&](std::uint32_t t) {
        r->relojFrame_ = t;
        r->updateSpeechQueue();
    };
    // As a rule set fills its queue: a sound, a pause of 300 ms, one item above the
    // announcer's level, another sound.
    mesa.reglas.encolarLocucion(primero, 2);
    mesa.reglas.locuciones.encolarPausa(300, 3);
    // One above the threshold, the lowest level that must be skipped; the sounds at levels 2 and 4
    // are played.
    mesa.reglas.encolarLocucion(omitido, OGL::UMBRAL_LOCUCIONES + 1);
    mesa.reglas.encolarLocucion(segundo, 4);
    sonido.marcarSonando(*primero, true);
    // All four items are taken over in this frame with the same start, so the first speaks at
    // 20800 and the last has long been due when its turn comes.
    frame(20000);
    frame(20800);
    EXPECT_EQ(reproducidos(), std::vector<std::wstring>{L"uno.wav"});
    frame(20900);
    // The pause starts on the frame that finds the sound stopped.
    sonido.marcarSonando(*primero, false);
    frame(21000);
    frame(21299);
    EXPECT_EQ(reproducidos().size(), 1u);
    // The pause runs from 21000 to 21300. The skipped item costs no frame of its own, since the
    // second sound starts on the very frame that ends the pause.
    frame(21300);
    EXPECT_EQ(reproducidos(), (std::vector<std::wstring>{L"uno.wav", L"dos.wav"}));
    // The second sound was never marked as playing, so the next frame takes it as finished and
    // empties the list.
    frame(21320);
    EXPECT_TRUE(r->locuciones_.empty());
}

TEST_F(EventosRenderer, TheAnnouncerIsMuffledBehindTheCameraAndTheListHasALimit) {
    SoundSystemGrabador& sonido = dynamic_cast<SoundSystemGrabador&>(shellSoundSystem());
    const auto voz = sonido.loadSoundEvent(L"voz.wav", false, 1.0f, false);
    PublishedCamera& camara = publishedCamera();
    // The published camera is shared by the whole program, so a copy is kept and put back after
    // the loop.
    const PublishedCamera guardada = camara;
    // The voice stands at y = 3 and the camera at y = 0: looking along +y has it in front, looking
    // along -y has it behind, which muffles it.
    camara.positionExact = {0.0, 0.0, 1.5};
    // Searches from the end, so it finds the call of the current round; with no playAt it returns
    // an empty record, which fails the checks.
    const auto ultimo = [&] {
        const std::vector<SoundSystemGrabador::Llamada> llamadas = sonido.llamadas();
        for (auto l = llamadas.rbegin(); l != llamadas.rend(); ++l)
            if (l->tipo == "playAt") return *l;
        return SoundSystemGrabador::Llamada{};
    };
    for (const auto& [direccion, apagado] : {std::pair{std::array<double, 3>{0, 1, 0}, false},
                                            std::pair{std::array<double, 3>{0, -1, 0}, true}}) {
        camara.direction = direccion;
        // The entry of the first direction may still be in the list and would hold back the new
        // one.
        r->locuciones_.clear();
        mesa.reglas.encolarLocucion(voz, 2);
        r->relojFrame_ = 10000;
        r->updateSpeechQueue();
        r->relojFrame_ = 10800;
        r->updateSpeechQueue();
        const SoundSystemGrabador::Llamada l = ultimo();
        EXPECT_EQ(l.apagado, apagado);
        EXPECT_FLOAT_EQ(l.distancia, 0.8f);
        EXPECT_FLOAT_EQ(l.valor, config.sndReferee * 0.5f);
        EXPECT_EQ(l.posicion, (std::array<float, 3>{0.0f, 3.0f, 2.0f}));
    }
    camara = guardada;

    // The queue never drains while the head item plays: the list fills up.
    sonido.marcarSonando(*voz, true);
    r->locuciones_.clear();
    EXPECT_THROW(
        {
            for (std::size_t i = 0; i <= OGL::MAX_LOCUCIONES; ++i) {
                mesa.reglas.encolarLocucion(voz, 2);
                r->relojFrame_ += 1000;
                r->updateSpeechQueue();
            }
        },
        std::length_error);
    EXPECT_EQ(r->locuciones_.size(), OGL::MAX_LOCUCIONES);
    sonido.marcarSonando(*voz, false);
}

// ---- the crowd -------------------------------------------------------------------------------------

TEST_F(EventosRenderer, TheMurmurReArmsWhileShotsRunAndPlayersAim) {
    PublicoGrabador& publico = *escenario.publico;
    struct Caso {
        FaseTurno fase;
        bool rearme;
        std::int32_t fadeIn;  ///< expected fade-in after the frame (0: unchanged)
        const char* cambio;   ///< expected level change call, or null
    };
    // A shot in phase 7 re-arms with a rise of 150000 ms, aiming in phase 5 with 180000 ms. Phase
    // 6 starts a level change and phase 4 does neither. The second row shows that nothing is
    // re-armed without the flag.
    const Caso casos[] = {{7, true, 150000, nullptr}, {7, false, 0, nullptr},   {5, true, 180000, nullptr},
                          {6, true, 0, "beginLevelChange(5000)"}, {4, true, 0, nullptr}};
    for (const Caso& c : casos) {
        publico.llamadas.clear();
        publico.rearmeMurmullo = c.rearme;
        publico.temporizadorMurmullo = FadeTimer{1.0f, 0.0f, 20000, 0, 5000};
        // Kept so that the cases with 0 can demand an unchanged rise.
        const std::int32_t antes = publico.temporizadorMurmullo.fadeInMs;
        r->instantanea_.faseTurno = c.fase;
        r->updateCrowdAmbience();
        EXPECT_EQ(publico.temporizadorMurmullo.fadeInMs, c.fadeIn ? c.fadeIn : antes) << c.fase;
        // Re-arming uses the flag up, so the following frames do not start the rise again.
        if (c.fadeIn) EXPECT_FALSE(publico.rearmeMurmullo);
        std::vector<std::string> esperadas;
        // The level change has to come before updateMurmur, which runs in each case, whether or
        // not something was re-armed.
        if (c.cambio) esperadas.push_back(c.cambio);
        esperadas.push_back("updateMurmur");
        EXPECT_EQ(publico.llamadas, esperadas) << c.fase;
    }
    // While aiming the murmur is re-armed only when it has died away.
    publico.rearmeMurmullo = true;
    // The same phase 5 re-armed the murmur in the table above; with this timer, whose fade has
    // just been started, the flag has to survive the frame.
    publico.temporizadorMurmullo = FadeTimer{1.0f, 0.0f, -1, 0, 5000};
    publico.temporizadorMurmullo.fadeIn();
    r->instantanea_.faseTurno = 5;
    r->updateCrowdAmbience();
    EXPECT_TRUE(publico.rearmeMurmullo);
}

TEST(MurmulloPublico, ReArmingKeepsAHeldLevelAtItsMaximum) {
    struct Caso {
        std::uint32_t inicioViejo;  ///< old start, ms before now
        std::uint32_t inicioNuevo;  ///< expected start, ms before now
    };
    // Fade-in 1000, hold 20000: within (1000, 21000] the level is held, so the rise is skipped.
    const Caso casos[] = {{0, 0}, {500, 0}, {1000, 0}, {1001, 1000}, {21000, 1000}, {21001, 0}};
    for (const Caso& c : casos) {
        MatchAudience publico(0, 0, 1);
        // The old rise of 5000 ms differs from the 1000 passed below, so the limits in the table
        // show that the new rise is the one used.
        publico.temporizadorMurmullo = FadeTimer{1.0f, 0.0f, 20000, 5000, 5000};
        // Far larger than the oldest start in the table, so the unsigned subtraction does not
        // wrap.
        const std::uint32_t ahora = 500000;
        publico.temporizadorMurmullo.start = ahora - c.inicioViejo;
        publico.rearmarMurmullo(1000, ahora);
        EXPECT_EQ(publico.temporizadorMurmullo.start, ahora - c.inicioNuevo) << c.inicioViejo;
        EXPECT_EQ(publico.temporizadorMurmullo.fadeInMs, 1000);
        EXPECT_FALSE(publico.rearmeMurmullo);
    }
}

// ---- the remote player's aim -------------------------------------------------------------------------

TEST_F(EventosRenderer, TheRemoteAimIsSmoothedClampedAndJumpsWhenAsked) {
    Vista vista;
    vista.estadoActual =
        std::make_shared<StateMachineState>(6, std::map<int, StateMachineState::Destino>{}, nullptr, nullptr, nullptr, false);
    r->usarVista(&vista);
    // The smoothing applies to a remote player's aim: here the current player is luis and the turn
    // is not local.
    juego.actual = &luis;
    juego.turnoLocal = false;
    r->instantanea_.faseTurno = 5;
    taco->direction = 350.0;
    taco->userElevation = 5.0;
    r->relojFrame_ = 1000;
    // The values are direction, elevation, the two tip offsets and whether to jump. The elevation
    // of 95 lies above the limit of 88 on purpose.
    r->recibirApunteRemoto({20.0, 95.0, 0.01, -0.005, false});
    r->suavizarApunteRemoto();
    EXPECT_TRUE(r->suavizadoApunteActivo());
    EXPECT_NEAR(taco->direction, 350.0, 1e-9);  // no time has passed
    r->relojFrame_ = 1050;
    r->suavizarApunteRemoto();
    // Toward 20 the short way (through 0), at most 180 degrees per second upward.
    EXPECT_GT(taco->direction, 350.0);
    // In 50 ms the limit of 180 degrees per second allows 9 degrees, so the elevation goes from 5
    // to 14.
    EXPECT_NEAR(taco->userElevation, 5.0 + 9.0, 1e-6);
    // The time limit ends the loop if the aim never catches up; the check after it then fails
    // instead of the test hanging.
    for (std::uint32_t t = 1100; t < 3000 && r->suavizadoApunteActivo(); t += 50) {
        r->relojFrame_ = t;
        r->suavizarApunteRemoto();
        EXPECT_LE(taco->userElevation, 88.0);
        EXPECT_GE(taco->userElevation, 0.1);
    }
    EXPECT_FALSE(r->suavizadoApunteActivo());  // caught up
    EXPECT_NEAR(taco->direction, 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(taco->tipOffsetX, 0.01);
    EXPECT_DOUBLE_EQ(taco->tipOffsetY, -0.005);
    EXPECT_EQ(taco->tipHeightCorrection, 0.0);
    EXPECT_LE(taco->userElevation, 88.0);

    // A jump while active: the shown aim is the received one at once.
    r->recibirApunteRemoto({100.0, 10.0, 0.0, 0.0, false});
    r->suavizarApunteRemoto();
    r->recibirApunteRemoto({200.0, -3.0, 0.0, 0.0, true});
    r->relojFrame_ += 20;
    r->suavizarApunteRemoto();
    EXPECT_NEAR(taco->direction, 200.0, 1e-9);
    EXPECT_DOUBLE_EQ(taco->userElevation, 0.1);  // never below 0.1
    // Not while the local player aims.
    juego.actual = &ana;
    // Even a message that asks for a jump is ignored now: the direction stays at 200 and does not
    // become 300.
    r->recibirApunteRemoto({300.0, 10.0, 0.0, 0.0, true});
    r->suavizarApunteRemoto();
    EXPECT_NEAR(taco->direction, 200.0, 1e-9);
    // The view is a local variable, so the renderer must let go of it before the test returns.
    r->usarVista(nullptr);
}
