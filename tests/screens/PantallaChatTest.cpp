// The room's chat on CEGUI with the skin and the chat fonts, over a scripted match manager (its
// chat store, the local user, the teams, the online flag, the sending answer) and the fake
// program clock: the lines by message kind with peer markup and bad bytes, muting, unmuting and
// reporting through the pop-up menu opened by clicks on the rows, the silence box offline and
// online, sending, the user list with its groups, states and colours, the opening, closing and
// idle fade, the geometry and scale, and the stand-in of the offline program.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/EasingCurves.h"
#include "foundation/EventoTurno.h"
#include "foundation/FontSelector.h"
#include "foundation/StringsStore.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GuiPrueba.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/SistemaVentanas.h"
#include "match/NetAccion.h"
#include "players/Jugador.h"
#include "screens/MotorChat.h"
#include "screens/PantallaChat.h"
#include "support/RegistroCapturado.h"
#include "support/NavegadorFalso.h"
#include "support/RelojFalso.h"

namespace {

// Drives a real chat screen through public calls, injected mouse and key input, and a clock that
// moves only when told to, then compares widget texts, geometry and recorded calls with exact
// values. Messages travel one way: a test puts them in the fake's store, fetchNewMessages() pulls
// those above the last id seen, and the formatted lines end up in the history widget. In the other
// direction, what the chat sends lands in the fake's vectors. Animations and fades need an
// update() to take their starting time, an advance of the clock, and a second update() to show the
// result.
char vistaFalsa;
// The address of a one-byte object stands for a view, so the constructors get a distinct non-null
// pointer. It must never be dereferenced, since there is no Vista behind it.
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);

// The match manager as the chat sees it, scripted by the test.
class MotorChatFalso : public MotorChat {
public:
    // Returns copies of the messages whose id is strictly greater than ultimoId, in store order
    // and not sorted by id. The chat therefore has to do its own ordering, which one test checks
    // by storing id 31 before id 30.
    std::vector<ChatMessage> mensajesDesde(std::int32_t ultimoId) override {
        std::vector<ChatMessage> out;
        for (const ChatMessage& m : almacen)
            if (m.id > ultimoId) out.push_back(m);
        return out;
    }
    // The text is recorded before the answer is given, so a refused line also appears in enviados.
    // Tests of a refusal must look at the return value's effect on the input, not at the absence
    // of a record.
    bool enviarDatosChat(const std::string& texto) override {
        enviados.push_back(texto);
        return aceptar;
    }
    void enviarAccion(const NetAccion& accion) override { acciones.push_back(accion); }
    void notificarEvento(const EventoTurno& evento) override { eventos.push_back(evento); }
    // Membership is by pointer identity, so a test must list the very object it gave to the chat;
    // another Jugador with the same uid would not match.
    bool esJugadorDePartida(const Jugador* jugador) const override {
        for (const Jugador* j : enPartida)
            if (j == jugador) return true;
        return false;
    }
    bool enLinea() const override { return online; }
    Jugador* getJugadorLocal() const override { return local; }
    Jugador* getJugadorActual() const override { return actual; }
    std::int32_t getFaseTurno() const override { return fase; }
    std::vector<std::int32_t> usuariosPartidaPreparada() const override { return preparados; }

    /// Adds a message of `kind` from `sender` to the store with the next id.
    void mensaje(std::uint32_t sender, std::int32_t kind, const std::string& texto) {
        ChatMessage m;
        m.id = ++ultimo;
        m.idRemitente = sender;
        m.tipo = kind;
        m.texto = texto;
        almacen.push_back(m);
    }

    std::vector<ChatMessage> almacen;
    std::int32_t ultimo = 0;
    bool aceptar = true;
    std::vector<std::string> enviados;
    std::vector<NetAccion> acciones;
    std::vector<EventoTurno> eventos;
    std::vector<const Jugador*> enPartida;
    bool online = false;
    Jugador* local = nullptr;
    Jugador* actual = nullptr;
    std::int32_t fase = 0;
    std::vector<std::int32_t> preparados;
};

// The uid fills both numeric id arguments. The user starts as present in the room, because
// addUser() gives state 16, offline, to one whose setEnSala value is 0. The remoto flag matters
// for arrival notices, which are written for remote users only.
std::unique_ptr<Jugador> usuario(const std::string& nickname, std::uint32_t uid, bool remoto) {
    auto j = std::make_unique<Jugador>("N", "", nickname, 2, "es", "", true, uid, uid, remoto);
    j->setEnSala(1);
    return j;
}

class PantallaChatTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {1024, 600}; }
    // The order matters: window types and font aliases are registered before any screen is built
    // from them, and the dictionary is loaded before retranslate() puts the header texts in place.
    // The dictionary is a small fixed one, so expected strings do not depend on the shipped
    // language file.
    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        registerFontAliases(FontSelector::instance(), &ensureCeguiFont);
        cargarDiccionario("en", {{283, "Players"}, {284, "Spectators"}, {301, "Chat off"}, {412, "_{s}_ entered"}});
        ana = usuario("ana", 1, false);
        bo = usuario("bo", 2, true);
        ce = usuario("Çé", 3, true);
        di = usuario("di", 4, true);
        motor = std::make_shared<MotorChatFalso>();
        motor->local = ana.get();
        // Whatever the window system's constructor writes to stderr when given five null pointers
        // is captured and dropped. The capture must be ended before another one starts, as
        // googletest allows a single stderr capture at a time.
        testing::internal::CaptureStderr();
        sistema = std::make_unique<SistemaVentanas>(nullptr, nullptr, nullptr, nullptr, nullptr);
        testing::internal::GetCapturedStderr();
        navegador = std::make_shared<cuevora::test::NavegadorFalso>();
        sistema->navegador = navegador;
        sala = std::make_unique<PantallaGUIAnimada>(VISTA, nullptr, ScreenSize{1024, 600});
        sala->show(nullptr);
        chat = std::make_unique<PantallaChat>(VISTA, nullptr, sala.get(), sistema.get(), 1.0f, ScreenSize{1024, 600}, motor);
        chat->retranslate();
    }
    // The chat goes first because it was given raw pointers to the room and the window system,
    // then the room, then the window system. All three must be gone before the base class tears
    // the GUI down.
    void TearDown() override {
        chat.reset();
        sala.reset();
        sistema.reset();
        GuiPrueba::TearDown();
    }
    std::string historial() { return cegui07::getText(chat->history); }
    // The uid must have a row: findUserRow() returns null for an unknown one and the result is
    // dereferenced here without a check.
    std::string fila(std::int32_t uid) {
        return cegui07::markupOut(std::string(chat->findUserRow(uid)->getText().c_str()));
    }
    std::vector<std::string> filas() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < chat->userList->getItemCount(); ++i)
            out.push_back(cegui07::markupOut(std::string(chat->userList->getListboxItemFromIndex(i)->getText().c_str())));
        return out;
    }
    // Opens the input and lets the animation end.
    void abrir() {
        chat->open(true, false);
        chat->update();
        reloj.avanzar(300);
        chat->update();
        ASSERT_TRUE(chat->inputOpen);
        ASSERT_FALSE(chat->opening);
    }
    // Clicks the user list on the row `row`; false when no point of the list shows it.
    bool clicFila(const CEGUI::ListboxItem* row) {
        const CEGUI::Rectf area = chat->userList->getUnclippedInnerRect().get();
        for (float y = area.top(); y < area.bottom(); y += 1.0f) {
            const float x = area.left() + 40.0f;
            if (chat->userList->getItemAtPoint(CEGUI::Vector2f(x, y)) != row) continue;
            cegui07::injectMousePosition(x, y);
            cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
            cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
            return true;
        }
        return false;
    }
    std::vector<CEGUI::Window*> menu() {
        std::vector<CEGUI::Window*> out;
        for (std::size_t i = 0; i < chat->popup->getItemCount(); ++i) out.push_back(chat->popup->getItemFromIndex(i));
        return out;
    }
    // The tag that comes before a run of text outside ASCII. The tag from fuenteHistorial()
    // follows the run and returns to the history's own font; that one is read from the widget at
    // call time, so it stays right after a change of scale.
    std::string complejo() { return "[font='" + FontSelector::instance().getFont("default_complex_font") + "']"; }
    std::string fuenteHistorial() { return "[font='" + cegui07::getProperty(chat->history, "Font") + "']"; }

    RelojFalso reloj{100000};
    // The chat receives these as raw pointers. They are members, so they outlive TearDown(), where
    // the chat is destroyed.
    std::unique_ptr<Jugador> ana, bo, ce, di;
    std::shared_ptr<MotorChatFalso> motor;
    std::unique_ptr<SistemaVentanas> sistema;
    std::shared_ptr<cuevora::test::NavegadorFalso> navegador;
    std::unique_ptr<PantallaGUIAnimada> sala;
    std::unique_ptr<PantallaChat> chat;
};

// The three users are put in groups 0, 1 and 2 so that the sender lookup can be seen to cover just
// the first two: user 4 has a row, yet its line carries the same placeholder name as sender 77,
// who has none.
TEST_F(PantallaChatTest, EachKindHasItsColourAndPrefixAndPeerMarkupNeverTakesEffect) {
    chat->addUser(bo.get(), 0, false);
    chat->addUser(ce.get(), 1, false);
    chat->addUser(di.get(), 2, false);
    struct Caso {
        std::uint32_t remitente;
        std::int32_t tipo;
        std::string texto;
        std::string linea;
    };
    const std::string cx = complejo(), h = fuenteHistorial();
    // Kind 2 has a fixed prefix in place of a sender, kinds 4 and 5 show the text alone, and the
    // unlisted kind 9 keeps the name but gets no colour tag. In the last case each bad byte
    // becomes one U+FFFD: C3 is followed by a bracket that cannot continue it, FF is never valid,
    // and the cut-off pair E2 82 yields two, so four replacements surround the kept bracket.
    const std::vector<Caso> casos = {
        {2, 0, "hi", "[colour='FF22bb22']bo> hi\n"},
        {2, 1, "hi", "[colour='FFFF00FF']bo> hi\n"},
        {0, 2, "Room closed.", "[colour='FFFF0000']\\[system] Room closed.\n"},
        {2, 3, "hi", "[colour='FFFFFFFF']bo> hi\n"},
        {2, 4, "hi", "[colour='FFffee00']hi\n"},
        {2, 5, "hi", "[colour='FFFFFFFF']hi\n"},
        {2, 9, "hi", "bo> hi\n"},
        // A name and a text outside ASCII are drawn in the complex font, then the history's.
        {3, 1, "ñ", "[colour='FFFF00FF']" + cx + "Çé" + h + "> " + cx + "ñ" + h + "\n"},
        // A sender without a row of the first two groups, and none at all.
        {4, 1, "x", "[colour='FFFF00FF'](unknown hustler)> x\n"},
        {77, 1, "x", "[colour='FFFF00FF'](unknown hustler)> x\n"},
        // Peer markup is escaped; bad UTF-8 becomes U+FFFD (and so draws in the complex font).
        {2, 1, "[colour='FF000000'][image='set:Felt9 image:Close'][font='x'][padding='l:99999 t:0 r:0 b:0']a",
         "[colour='FFFF00FF']bo> \\[colour='FF000000']\\[image='set:Felt9 image:Close']\\[font='x']"
         "\\[padding='l:99999 t:0 r:0 b:0']a\n"},
        {2, 1, "a\xC3(\xFF\xE2\x82", "[colour='FFFF00FF']bo> " + cx + "a\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" + h + "\n"},
    };
    // Fetching after every single message makes recentLines.back() the line of the case in hand,
    // and leaves lastMessageId equal to the number of cases, 12, as the ids count up from 1.
    for (const Caso& c : casos) {
        motor->mensaje(c.remitente, c.tipo, c.texto);
        chat->fetchNewMessages();
        EXPECT_EQ(chat->recentLines.back(), c.linea) << c.tipo << " " << c.texto;
    }
    EXPECT_EQ(chat->lastMessageId, static_cast<std::int32_t>(casos.size()));
    // The closed chat shows the last two lines; the full history keeps every line.
    EXPECT_EQ(historial(), casos[casos.size() - 2].linea + casos.back().linea);
    std::string todo;
    for (const Caso& c : casos) todo += c.linea;
    EXPECT_EQ(chat->fullHistory, todo);
    EXPECT_NO_THROW(dibujar());

    // A peer's display name is escaped too, in the lines and in its row.
    auto raro = usuario("[colour='FF00FF00'][image='set:Felt9 image:Close']\xFF", 9, true);
    chat->addUser(raro.get(), 0, false);
    motor->mensaje(9, 3, "z");
    chat->fetchNewMessages();
    EXPECT_EQ(chat->recentLines.back(),
              "[colour='FFFFFFFF']" + cx + "\\[colour='FF00FF00']\\[image='set:Felt9 image:Close']\xEF\xBF\xBD" + h + "> z\n");
    // The row of a user without an icon has 18 pixels of padding where the icon would be, so names
    // stay aligned. The colour is that of flags 6: state 4 plus 2 for the first group.
    EXPECT_EQ(fila(9), "   [vert-alignment='centre'][padding='l:18 t:0 r:0 b:0'][colour='FFAAAAAA']" + cx +
                           "\\[colour='FF00FF00']\\[image='set:Felt9 image:Close']\xEF\xBF\xBD");
    EXPECT_NO_THROW(dibujar());

    // The store hands messages over by sender: they are shown by id, and none twice.
    motor->almacen.clear();
    // Thirteen messages have been fetched by now, so 30 and 31 count as new. If the chat showed
    // them in store order, "second" would come first. The second fetch asks for ids above 31 and
    // gets nothing, which shows that no line is repeated.
    ChatMessage tarde, pronto;
    tarde.id = 31, tarde.idRemitente = 2, tarde.tipo = 3, tarde.texto = "second";
    pronto.id = 30, pronto.idRemitente = 3, pronto.tipo = 3, pronto.texto = "first";
    motor->almacen = {tarde, pronto};
    chat->fetchNewMessages();
    chat->fetchNewMessages();
    EXPECT_EQ(chat->lastMessageId, 31);
    EXPECT_EQ(historial(), "[colour='FFFFFFFF']" + cx + "Çé" + h + "> first\n[colour='FFFFFFFF']bo> second\n");
}

// Two texts are kept side by side: the full history, whose kind 1 lines are repainted grey on
// opening, and the recent lines, which keep the colour they had on arrival. The closed chat draws
// from the latter.
TEST_F(PantallaChatTest, OpeningShowsTheWholeHistoryWithChatLinesTurnedGreyAndClosingTheLastTwo) {
    chat->addUser(bo.get(), 0, false);
    for (const char* t : {"one", "two", "three"}) motor->mensaje(2, 1, t);
    chat->fetchNewMessages();
    EXPECT_EQ(historial(), "[colour='FFFF00FF']bo> two\n[colour='FFFF00FF']bo> three\n");
    abrir();
    EXPECT_EQ(historial(), "[colour='FFCCCCCC']bo> one\n[colour='FFCCCCCC']bo> two\n[colour='FFCCCCCC']bo> three\n");
    motor->mensaje(2, 1, "four");
    chat->fetchNewMessages();
    EXPECT_EQ(chat->recentLines.back(), "[colour='FFCCCCCC']bo> four\n");
    EXPECT_EQ(historial(), "[colour='FFCCCCCC']bo> one\n[colour='FFCCCCCC']bo> two\n[colour='FFCCCCCC']bo> three\n"
                           "[colour='FFCCCCCC']bo> four\n");
    chat->open(false, false);
    chat->update();
    reloj.avanzar(300);
    chat->update();
    // "three" arrived while the chat was closed and is still magenta, whereas "four" arrived while
    // it was open and stays grey.
    EXPECT_EQ(historial(), "[colour='FFFF00FF']bo> three\n[colour='FFCCCCCC']bo> four\n") << "as they arrived";

    // While the local player is at the table, new lines do not light the closed chat up again.
    reloj.avanzar(60000);
    chat->update();
    EXPECT_FLOAT_EQ(chat->history->getAlpha(), 0.0f);
    motor->actual = ana.get();
    // In these four phases a new line is still fetched but leaves the alpha at 0, provided the
    // current player is the local one. Phase 7, tried next with the same player, lights the chat
    // up to 0.5.
    for (const std::int32_t fase : {5, 6, 9, 10}) {
        motor->fase = fase;
        motor->mensaje(2, 1, "x");
        chat->fetchNewMessages();
        chat->update();
        EXPECT_FLOAT_EQ(chat->history->getAlpha(), 0.0f) << fase;
    }
    motor->fase = 7;
    motor->mensaje(2, 1, "y");
    chat->fetchNewMessages();
    chat->update();
    EXPECT_FLOAT_EQ(chat->history->getAlpha(), 0.5f);
    // Half of the 60000 ms fade has passed, so the alpha is 0.5 × (1 - 0.5) = 0.25, within a small
    // tolerance. The user list fades together with the history.
    reloj.avanzar(30000);
    chat->update();
    EXPECT_NEAR(chat->history->getAlpha(), 0.25f, 0.011f);
    EXPECT_FLOAT_EQ(chat->userList->getAlpha(), chat->history->getAlpha());
    // A remote player at the table does not hold the chat back.
    motor->actual = bo.get();
    motor->fase = 5;
    // With the 30000 ms above, 70000 ms have passed since the last lit line, more than the whole
    // fade. The 0.5 below can thus come only from "z", not from what was left of "y".
    reloj.avanzar(40000);
    motor->mensaje(2, 1, "z");
    chat->fetchNewMessages();
    chat->update();
    EXPECT_FLOAT_EQ(chat->history->getAlpha(), 0.5f);
}

// The test covers both ways into the menu actions: clicks on the items, and direct calls of the
// handlers for situations where the menu could not be clicked.
TEST_F(PantallaChatTest, MutingSkipsLaterLinesUnmutingBringsNoneBackAndReportOpensThePageForm) {
    chat->addUser(ana.get(), 0, false);
    chat->addUser(bo.get(), 0, false);
    chat->addUser(ce.get(), 1, false);
    chat->show(nullptr);
    abrir();
    chat->update();

    // The local user's own row, a header and the spacer open no menu.
    for (const CEGUI::ListboxItem* row : {chat->findUserRow(1), chat->firstHeader, chat->spacer, chat->secondHeader}) {
        ASSERT_TRUE(clicFila(row));
        EXPECT_FALSE(chat->popup->isPopupMenuOpen());
    }
    ASSERT_TRUE(clicFila(chat->findUserRow(2)));
    ASSERT_TRUE(chat->popup->isPopupMenuOpen());
    // Report comes first and is joined by either Mute or Unmute, never both, depending on whether
    // the clicked user is in mutedUsers.
    EXPECT_EQ(menu(), (std::vector<CEGUI::Window*>{chat->reportItem, chat->muteItem}));
    EXPECT_EQ(cegui07::getText(chat->muteItem),
              "[padding='l:8 t:0 r:0 b:0'][image='set:Felt9 image:IconMuteUser'][padding='l:8 t:0 r:0 b:0']Mute");

    motor->mensaje(2, 1, "before");
    chat->fetchNewMessages();
    cuevora::test::RegistroCapturado registro;
    clic(chat->muteItem);
    // The pop-up menu fades on CEGUI's own time pulses, in seconds, and not on the fake clock.
    // Without this pulse it would still count as open in the check below.
    cegui07::injectTimePulse(0.3f);
    // The handler is called directly because the menu has closed. The log must still hold a single
    // line and mutedUsers a single entry, so a repeated call must not add the user twice.
    chat->onMute();  // muting a muted user does nothing
    EXPECT_EQ(registro.texto(), "User to silence: bo\n");
    EXPECT_FALSE(chat->popup->isPopupMenuOpen()) << "an action closes the menu once faded out";
    EXPECT_EQ(chat->mutedUsers, std::vector<std::int32_t>{2});
    EXPECT_EQ(menu(), std::vector<CEGUI::Window*>{chat->reportItem});
    // The mute icon with 2 pixels of padding takes the place of the 18-pixel gap.
    EXPECT_EQ(fila(2), "   [vert-alignment='centre'][image='set:Felt9 image:IconMuteUser'][padding='l:2 t:0 r:0 b:0']"
                       "[colour='FFAAAAAA']bo");
    motor->mensaje(2, 1, "muted");
    motor->mensaje(3, 1, "other");
    chat->fetchNewMessages();
    // The line fetched before muting stays, since muting acts on fetching and does not rewrite the
    // history. The lines are grey because the chat is open.
    EXPECT_EQ(chat->fullHistory, "[colour='FFCCCCCC']bo> before\n[colour='FFCCCCCC']" + complejo() + "Çé" +
                                     fuenteHistorial() + "> other\n");

    // Now the menu offers Unmute.
    ASSERT_TRUE(clicFila(chat->findUserRow(2)));
    EXPECT_EQ(menu(), (std::vector<CEGUI::Window*>{chat->reportItem, chat->unmuteItem}));
    registro.vaciar();
    clic(chat->unmuteItem);
    cegui07::injectTimePulse(0.3f);
    chat->onUnmute();
    EXPECT_EQ(registro.texto(), "User to unsilence: bo\n");
    EXPECT_TRUE(chat->mutedUsers.empty());
    // The muted message had id 2 and "other" had id 3, so the last id seen has already passed it.
    // The store still holds it, but the chat will not ask for it again.
    chat->fetchNewMessages();
    EXPECT_EQ(chat->fullHistory.find("muted"), std::string::npos) << "skipped lines do not come back";
    motor->mensaje(2, 1, "back");
    chat->fetchNewMessages();
    EXPECT_EQ(chat->recentLines.back(), "[colour='FFCCCCCC']bo> back\n");

    // Report: the nickname in the program's log, then the page's report form for that user.
    ASSERT_TRUE(clicFila(chat->findUserRow(2)));
    registro.vaciar();
    clic(chat->reportItem);
    cegui07::injectTimePulse(0.3f);
    EXPECT_EQ(registro.texto(), "User to report: bo\n");
    EXPECT_EQ(navegador->guiones, std::vector<std::string>{"showUserReportingWindow(2, 0, true);"});

    // Actions on a row that left the list in the meantime do nothing.
    ASSERT_TRUE(clicFila(chat->findUserRow(3)));
    // The menu was opened for user 3, and the row is then removed with its group, 1. The handlers
    // called next must cope with a target that no longer has a row: no log line, and no second
    // script in the browser.
    chat->closePopup();
    cegui07::injectTimePulse(0.3f);
    chat->removeUser(3, 1);
    registro.vaciar();
    chat->onReport();
    chat->onMute();
    chat->onUnmute();
    EXPECT_EQ(registro.texto(), "");
    EXPECT_EQ(navegador->guiones.size(), 1u);

    // The mouse leaving the menu closes it.
    ASSERT_TRUE(clicFila(chat->findUserRow(2)));
    ASSERT_TRUE(chat->popup->isPopupMenuOpen());
    // The pointer is first moved to a point inside the menu, because leaving can be noticed only
    // after entering. The move to the corner then starts the fade, which the time pulse completes.
    const CEGUI::Rectf menuArea = chat->popup->getUnclippedOuterRect().get();
    cegui07::injectMousePosition(menuArea.left() + 20.0f, menuArea.top() + 5.0f);
    EXPECT_TRUE(chat->popup->isPopupMenuOpen());
    cegui07::injectMousePosition(1.0f, 1.0f);
    cegui07::injectTimePulse(0.3f);
    EXPECT_FALSE(chat->popup->isPopupMenuOpen());
}

// Checked means silenced, and the values run in opposite directions: the local presente flag
// becomes 1 and the room event has type 15, while the server message carries status 0. Unchecked
// gives 0, type 16 and status 1.
TEST_F(PantallaChatTest, TheSilenceBoxSetsTheLocalFlagSendsTheRoomEventAndOnlineTheServerMessage) {
    chat->addUser(ana.get(), 0, false);
    motor->enPartida = {ana.get()};
    struct Caso {
        bool online;
        bool marcada;
    };
    for (const Caso c : {Caso{false, true}, Caso{false, false}, Caso{true, true}, Caso{true, false}}) {
        motor->online = c.online;
        motor->eventos.clear();
        motor->acciones.clear();
        // Setting the state from code does not run the handler, so it is called by hand. Had both
        // led to it, the check for exactly one event would fail.
        static_cast<CEGUI::ToggleButton*>(chat->silenceBox)->setSelected(c.marcada);
        chat->onChatSilenceToggled();
        EXPECT_EQ(ana->getPresente(), c.marcada ? 1 : 0);
        ASSERT_EQ(motor->eventos.size(), 1u);
        const EventoTurno& e = motor->eventos[0];
        EXPECT_EQ(e.tipo(), c.marcada ? 15 : 16);
        EXPECT_EQ(e.leer<std::int32_t>(EventoTurno::EventoSala::usuario), 1);
        EXPECT_EQ(e.leer<std::int32_t>(EventoTurno::EventoSala::valor), 0);
        // The byte is cast to int because googletest prints an 8-bit value as a character, which
        // would make a failure hard to read.
        EXPECT_EQ(static_cast<int>(e.leer<std::uint8_t>(EventoTurno::EventoSala::bandera)), 1) << "the local user plays in the match";
        EXPECT_EQ(static_cast<int>(e.leer<std::uint8_t>(EventoTurno::EventoSala::bandera2)), 0);
        // Offline the local flag and the room event are enough; the message to the server must not
        // be sent.
        if (!c.online) {
            EXPECT_TRUE(motor->acciones.empty());
            continue;
        }
        ASSERT_EQ(motor->acciones.size(), 1u);
        const NetAccion& a = motor->acciones[0];
        EXPECT_EQ(a.tipo(), tipoNetAccion::ACCION_USER_STATUS);
        EXPECT_EQ(a.leer(camposNetAccion::ID_USUARIO_ESTADO), 1);
        EXPECT_EQ(static_cast<int>(a.leer(camposNetAccion::ESTADO_USUARIO)), c.marcada ? 0 : 1) << "1 while the chat is on";
        EXPECT_EQ(static_cast<int>(a.indiceJuego()), 255);
        EXPECT_EQ(a.numeroTiro(), -1);
        EXPECT_EQ(a.numeroPartida(), -1);
        EXPECT_EQ(static_cast<int>(a.leer(NetAccion::RESERVADO)), 0);
    }
    // The box is shown only online, and a real click reaches the same handler.
    motor->online = true;
    // With no players in the match the event's flag must now be 0. The last case above left the
    // box unchecked, so the click checks it and the event has type 15.
    motor->enPartida.clear();
    chat->show(nullptr);
    chat->update();
    ASSERT_TRUE(chat->silenceBox->isEffectiveVisible());
    motor->eventos.clear();
    clic(chat->silenceBox);
    ASSERT_EQ(motor->eventos.size(), 1u);
    EXPECT_EQ(motor->eventos[0].tipo(), 15);
    EXPECT_EQ(static_cast<int>(motor->eventos[0].leer<std::uint8_t>(EventoTurno::EventoSala::bandera)), 0);
    motor->online = false;
    chat->update();
    EXPECT_FALSE(chat->silenceBox->isVisible());
    // The room event comes back and sets the row; a state for the local user moves the box.
    chat->setUserState(1, 4);
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(chat->silenceBox)->isSelected());
    chat->setUserState(1, 0);
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(chat->silenceBox)->isSelected());
    // With the row gone, the state of the local user must still reach the box, so the box cannot
    // depend on finding a row for that uid.
    chat->removeUser(1, 0);
    chat->setUserState(1, 4);
    EXPECT_FALSE(static_cast<CEGUI::ToggleButton*>(chat->silenceBox)->isSelected()) << "even without a row";
    chat->setSilenceBoxLocked(true);
    EXPECT_TRUE(chat->silenceBox->isDisabled());
    chat->setSilenceBoxLocked(false);
    EXPECT_FALSE(chat->silenceBox->isDisabled());
}

TEST_F(PantallaChatTest, EnterSendsTheTrimmedLineWhichStaysWhenRefusedAndIsNeverShownByItself) {
    chat->show(nullptr);
    abrir();
    // Sets the text from UTF-8 bytes, gives the input the focus so that the key reaches it,
    // presses Return and gives back what is left in the box. An empty result means the line was
    // accepted; the text itself means it was kept.
    const auto enviar = [&](const std::string& texto) {
        chat->input->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(texto.c_str())));
        chat->input->activate();
        cegui07::injectKeyDown(CEGUI::Key::Return);
        cegui07::injectKeyUp(CEGUI::Key::Return);
        return std::string(chat->input->getText().c_str());
    };
    EXPECT_EQ(enviar("  hello there \r\n"), "");
    EXPECT_EQ(motor->enviados, std::vector<std::string>{"hello there"});
    // Trimming leaves nothing, so nothing is sent, and the three spaces stay because the box is
    // emptied only after a successful send.
    EXPECT_EQ(enviar("   "), "   ");
    EXPECT_EQ(motor->enviados.size(), 1u) << "a blank line sends nothing";
    motor->aceptar = false;
    EXPECT_EQ(enviar("refused"), "refused");
    EXPECT_EQ(motor->enviados.back(), "refused");
    EXPECT_TRUE(chat->hasPendingInput());
    EXPECT_EQ(historial(), "") << "every line comes from the store";

    // The key that opened the input does not stay in it.
    for (const char* tecla : {"\r", "\n", " "}) {
        chat->input->setText(tecla);
        chat->update();
        EXPECT_EQ(std::string(chat->input->getText().c_str()), "");
    }
    EXPECT_FALSE(chat->hasPendingInput());
    chat->input->setText("x ");
    chat->update();
    EXPECT_EQ(std::string(chat->input->getText().c_str()), "x ");
}

TEST_F(PantallaChatTest, TheUserListKeepsItsGroupsStatesColoursAndRecords) {
    // Even an empty list has three fixed items: a header, a spacer and the second header. Any
    // count or index over the list has to allow for them.
    EXPECT_EQ(filas(), (std::vector<std::string>{"[colour='FFAAAAAA']Players", " ", "[colour='FFAAAAAA']Spectators"}));
    EXPECT_TRUE(chat->firstHeader->isDisabled());
    EXPECT_TRUE(chat->spacer->isDisabled());
    auto ed = usuario("ed", 5, true);
    chat->addUser(bo.get(), 1, false);
    chat->addUser(ana.get(), 0, false);
    chat->addUser(ce.get(), 0, false);
    chat->addUser(di.get(), 2, false);
    // Maps the list to uids from top to bottom, with 0 for the headers and the spacer, which have
    // no user record.
    const auto orden = [&] {
        std::vector<std::int32_t> ids;
        for (std::size_t i = 0; i < chat->userList->getItemCount(); ++i) {
            const ChatUserRow* r = PantallaChat::rowRecord(chat->userList->getListboxItemFromIndex(i));
            ids.push_back(r ? static_cast<std::int32_t>(r->user->getUid()) : 0);
        }
        return ids;
    };
    // Read as header, users 1 and 3, spacer, header, users 2 and 4. Group 0 sits above the spacer
    // in order of arrival, and groups 1 and 2 share the part below, although user 2 was added
    // first.
    EXPECT_EQ(orden(), (std::vector<std::int32_t>{0, 1, 3, 0, 0, 2, 4}));
    // A user added again keeps its row and group and only gets its state.
    CEGUI::ListboxItem* filaBo = chat->findUserRow(2);
    // A presente value of 1 means silenced and gives state 0, so the second addUser() shows its
    // effect in the state while the group asked for, 0, is ignored.
    bo->setPresente(1);
    chat->addUser(bo.get(), 0, false);
    EXPECT_EQ(chat->findUserRow(2), filaBo);
    EXPECT_EQ(PantallaChat::rowRecord(filaBo)->group, 1);
    EXPECT_EQ(PantallaChat::rowRecord(filaBo)->state, 0);
    EXPECT_EQ(orden(), (std::vector<std::int32_t>{0, 1, 3, 0, 0, 2, 4}));

    // The prepared match's users move to the end of the first group with fresh flags.
    motor->enPartida = {ana.get()};
    // User 1 moves behind user 3 within the first group, user 2 stays where it is because it
    // belongs to group 1, and 77 has no row and is passed over.
    motor->preparados = {1, 2, 77};
    chat->refreshUsers();
    EXPECT_EQ(orden(), (std::vector<std::int32_t>{0, 3, 1, 0, 0, 2, 4})) << "users of another group stay";
    EXPECT_EQ(fila(1), "   [vert-alignment='centre'][padding='l:18 t:0 r:0 b:0'][colour='FFFF9900']ana");

    // Flags: state, 1 local, 2 first group, 8 in the match; icons and colour tags.
    EXPECT_EQ(chat->userFlags(ana.get(), 0, 4), 4 + 1 + 2 + 8);
    // User 2 is remote, in group 1 and not in the match, so no bit is added to the state.
    EXPECT_EQ(chat->userFlags(bo.get(), 1, 16), 16);
    struct Caso {
        int banderas;
        std::string color;
    };
    // Bit 2 decides first: without it the colour is plain grey, as for 13 = 8 + 4 + 1. With it,
    // bit 8 gives orange for the local user and green for others, and without bit 8 it is light or
    // darker grey. Bit 4 sets the opacity: 15 is opaque and 11, the same without the 4, has alpha
    // 44. Bit 16 does not change the colour, so 18 looks like 2.
    for (const Caso& c : {Caso{15, "FFFF9900"}, Caso{11, "44FF9900"}, Caso{14, "FF00FF00"}, Caso{10, "4400FF00"},
                          Caso{7, "FFEEEEEE"}, Caso{3, "44EEEEEE"}, Caso{6, "FFAAAAAA"}, Caso{2, "44AAAAAA"},
                          Caso{4, "FF999999"}, Caso{13, "FF999999"}, Caso{0, "FF999999"}, Caso{18, "44AAAAAA"}})
        EXPECT_EQ(PantallaChat::userColourTag(c.banderas), "[colour='" + c.color + "']") << c.banderas;
    EXPECT_EQ(chat->userStatusIcon(16 + 2, 3), "[image='set:Felt9 image:userDisconnected'][padding='l:2 t:0 r:0 b:0']");
    EXPECT_EQ(chat->userStatusIcon(4 + 2, 3), "[padding='l:18 t:0 r:0 b:0']");
    chat->markUserOffline(4);
    EXPECT_EQ(fila(4), "   [vert-alignment='centre'][image='set:Felt9 image:userDisconnected'][padding='l:2 t:0 r:0 b:0']"
                       "[colour='FF999999']di");
    // State 0 leaves just the first-group bit, so the flags are 2 and the colour is the faint
    // 44AAAAAA.
    chat->setUserState(3, 0);
    EXPECT_EQ(fila(3), "   [vert-alignment='centre'][padding='l:18 t:0 r:0 b:0'][colour='44AAAAAA']" + complejo() + "Çé");
    // An offline user added again is marked offline.
    ce->setEnSala(0);
    chat->addUser(ce.get(), 0, false);
    EXPECT_EQ(PantallaChat::rowRecord(chat->findUserRow(3))->state, 16);

    // Events about unknown users change nothing; removal needs the right group.
    const std::vector<std::string> antes = filas();
    chat->setUserState(99, 4);
    chat->markUserOffline(99);
    chat->removeUser(99, 0);
    // User 4 is in group 2, so asking for its removal from group 0 must leave the row in place.
    chat->removeUser(4, 0);
    EXPECT_EQ(filas(), antes);
    chat->removeUser(4, 2);
    EXPECT_EQ(chat->findUserRow(4), nullptr);

    // A user of another client entering the first group with the announce flag: a white notice.
    EXPECT_TRUE(chat->fullHistory.empty());
    // Each of these two calls fails one condition for the notice: user 4 is remote but in group 2,
    // and user 6 is in the first group but not remote.
    chat->addUser(di.get(), 2, true);
    auto local = usuario("lo", 6, false);
    chat->addUser(local.get(), 0, true);
    EXPECT_TRUE(chat->fullHistory.empty()) << "only a remote user in the first group is announced";
    chat->addUser(ed.get(), 0, true);
    EXPECT_EQ(chat->fullHistory, "[colour='FFFFFFFF']ed entered\n");
    auto raro = usuario("[b]\xC3\xA9", 7, true);
    chat->addUser(raro.get(), 0, true);
    // The expected line has two nested font switches, one round the escaped name and one round the
    // whole notice, which is why the complex font tag opens twice and the history's font returns
    // twice.
    EXPECT_EQ(chat->recentLines.back(), "[colour='FFFFFFFF']" + complejo() + complejo() + "\\[b]\xC3\xA9" +
                                            fuenteHistorial() + " entered" + fuenteHistorial() + "\n");

    // Clearing frees every row with its record and puts the headers back.
    chat->clear();
    EXPECT_EQ(filas(), (std::vector<std::string>{"[colour='FFAAAAAA']Players", " ", "[colour='FFAAAAAA']Spectators"}));
    EXPECT_TRUE(chat->fullHistory.empty());
    EXPECT_TRUE(chat->recentLines.empty());
    EXPECT_EQ(historial(), "");
    EXPECT_NO_THROW(dibujar());
}

// One chat is followed through opening, line changes, closing, fading and scaling, so each step
// starts from the state the one before it left. The animation lasts 250 ms; the advances of 125
// and then 130 ms land at its middle and just past its end.
TEST_F(PantallaChatTest, OpeningAndClosingTakeTheEasedRiseAndTheLayoutFollowsScaleAndLines) {
    const EasingCurve e = logEaseOut(0.215f, 50000.0f);
    const float s = chat->lineScale;
    EXPECT_FLOAT_EQ(s, 1.0f) << "scale 1: chat_12";
    // At scale 1 the open history is 17.8 × 6 + 8 = 114.8 pixels high and the closed one 52. The
    // remaining expectations are built from these two heights.
    const float H = 17.8f * s * 6 + 8, Hc = 52 * s;
    // Layout for the screen width.
    EXPECT_EQ(chat->userList->getXPosition(), CEGUI::UDim(0.0f, 1024 - 260 * s - 1));
    EXPECT_EQ(chat->userList->getWidth(), CEGUI::UDim(0.0f, 260 * s + 2));
    EXPECT_EQ(chat->input->getWidth(), CEGUI::UDim(0.0f, 1024 - 260 * s));
    EXPECT_EQ(chat->input->getHeight(), CEGUI::UDim(0.0f, 25 * s));
    EXPECT_EQ(chat->history->getWidth(), CEGUI::UDim(0.0f, 1024 - 260 * s));
    EXPECT_EQ(chat->closeBar->getXPosition(), CEGUI::UDim(1.0f, -28.0f));
    EXPECT_EQ(chat->silenceBox->getXPosition(), CEGUI::UDim(0.0f, 10.0f));
    EXPECT_EQ(chat->silenceBox->getWidth(), CEGUI::UDim(0.35f, 0.0f));
    EXPECT_EQ(cegui07::getProperty(chat->silenceBox, "DisabledTextColour"), "tl:FFE5E5E5 tr:FFE5E5E5 bl:FFE5E5E5 br:FFE5E5E5");
    EXPECT_EQ(chat->getWindow()->getYPosition(), CEGUI::UDim(0.0f, -20.0f));
    // Closed: the closed history height; the window as high as list, box and 10 pixels.
    EXPECT_FLOAT_EQ(chat->history->getHeight().d_offset, Hc);
    EXPECT_FLOAT_EQ(chat->history->getYPosition().d_offset, 2 - Hc);
    // Closed, this is 52 + 25 + 25 + 10 = 112 pixels; the tolerance leaves room for alignment to
    // whole pixels.
    EXPECT_NEAR(chat->getWindow()->getHeight().d_offset, Hc + 25 * s + 25 * s + 10, 0.5f);
    EXPECT_FALSE(chat->closeBar->isVisible());
    EXPECT_FALSE(chat->capturesInput());

    chat->show(nullptr);
    chat->open(true, false);
    chat->update();
    EXPECT_TRUE(chat->inputOpen);
    EXPECT_TRUE(chat->closeBar->isVisible());
    reloj.avanzar(125);
    chat->update();
    // At 125 of 250 ms the progress is 0.5, and the eased value of it is applied alike to height,
    // position and opacity: the height runs from 52 to 114.8, the top from -50 to -138.8 and the
    // history's alpha from 0.5 to 0.8.
    const float t = e(0.5f);
    EXPECT_NEAR(chat->history->getHeight().d_offset, Hc + (H - Hc) * t, 0.01f);
    EXPECT_NEAR(chat->history->getYPosition().d_offset, (2 - Hc) + ((-H - 24 * s) - (2 - Hc)) * t, 0.01f);
    EXPECT_NEAR(chat->history->getAlpha(), 0.5f + 0.3f * t, 1e-5f);
    EXPECT_NEAR(chat->closeBar->getAlpha(), 0.8f * t, 1e-5f);
    // Opening again while opening only shows the chat.
    chat->open(true, false);
    EXPECT_TRUE(chat->opening);
    // In all 255 ms have passed since the first opening. Had the repeated open() restarted the
    // animation, it would still be running here.
    reloj.avanzar(130);
    chat->update();
    EXPECT_FALSE(chat->opening);
    EXPECT_FLOAT_EQ(chat->history->getHeight().d_offset, H);
    EXPECT_FLOAT_EQ(chat->userList->getHeight().d_offset, H + 25 * s);
    EXPECT_FLOAT_EQ(chat->silenceBox->getYPosition().d_offset, -H - 24 * s - 25 * s);
    EXPECT_FLOAT_EQ(chat->closeBar->getYPosition().d_offset, -H - 24 * s - 24);
    EXPECT_NEAR(chat->getWindow()->getHeight().d_offset, H + 25 * s + 25 * s + 10, 0.5f) << "pixel-aligned";
    EXPECT_TRUE(chat->capturesInput());
    chat->open(true, false);
    EXPECT_FALSE(chat->opening);

    // Lines: at least 2, at most 30 % of the screen height in lines.
    chat->setVisibleLines(1);
    // A request for 1 line is raised to 2, giving 17.8 × 2 + 8 = 43.6 pixels. The upper limit on a
    // 600-pixel screen is 180 / 17.8 = 10.1, cut down to 10 lines.
    EXPECT_EQ(chat->getVisibleLines(), 2);
    EXPECT_FLOAT_EQ(chat->history->getHeight().d_offset, 17.8f * s * 2 + 8);
    chat->setVisibleLines(100);
    EXPECT_EQ(chat->getVisibleLines(), static_cast<int>(600 * 0.3f / (17.8f * s)));
    chat->setVisibleLines(6);

    // Closing: the input stays until the end, the close bar goes with it.
    chat->open(false, false);
    chat->update();
    EXPECT_FALSE(chat->inputOpen);
    EXPECT_TRUE(chat->closing);
    EXPECT_TRUE(chat->input->isVisible());
    EXPECT_FALSE(chat->capturesInput());
    reloj.avanzar(125);
    chat->update();
    // The same curve is used in reverse, so the height at the middle is 52 + 62.8 × (1 - t).
    EXPECT_NEAR(chat->history->getHeight().d_offset, Hc + (H - Hc) * (1 - t), 0.01f);
    chat->open(false, false);
    EXPECT_TRUE(chat->closing) << "closing again changes nothing";
    reloj.avanzar(130);
    chat->update();
    EXPECT_FALSE(chat->closing);
    EXPECT_FALSE(chat->input->isVisible());
    EXPECT_FALSE(chat->closeBar->isVisible());
    EXPECT_FLOAT_EQ(chat->history->getHeight().d_offset, Hc);
    EXPECT_EQ(chat->idleTimer.fadeInMs, 60000);
    EXPECT_FLOAT_EQ(chat->history->getAlpha(), 0.5f);

    // Closing a closed chat with the quick fade only hastens its fading.
    chat->open(false, true);
    // An already closed chat has nothing to animate, so the quick flag only shortens the idle fade
    // from 60000 to 300 ms.
    EXPECT_FALSE(chat->opening || chat->closing);
    EXPECT_EQ(chat->idleTimer.fadeInMs, 300);
    reloj.avanzar(300);
    chat->update();
    EXPECT_FLOAT_EQ(chat->history->getAlpha(), 0.0f);
    chat->setIdleFade(false);
    EXPECT_EQ(chat->idleTimer.fadeInMs, 1000);
    chat->setIdleFade(true);
    EXPECT_EQ(chat->idleTimer.fadeInMs, 60000);

    // The scale picks the first chat font at or above scale × 11.
    chat->setScale(1.2f);
    EXPECT_EQ(PantallaChat::chatFontSizeAtLeast(13), 14);
    EXPECT_FLOAT_EQ(chat->lineScale, 14.0f / 12.0f);
    EXPECT_EQ(cegui07::getProperty(chat->history, "Font"), FontSelector::instance().getFont("chat_14"));
    EXPECT_EQ(cegui07::getProperty(chat->input, "Font"), FontSelector::instance().getFont("chat_14"));
    EXPECT_FLOAT_EQ(chat->history->getHeight().d_offset, 52 * 14.0f / 12.0f);
    EXPECT_EQ(chat->getWindow()->getYPosition(), CEGUI::UDim(0.0f, -24.0f));
    // The wanted size, 55, is above every chat font. The lookup reports that with 0, as it does
    // for 21, and the chat then settles on the largest, 20, instead of using 0 as a size.
    chat->setScale(5.0f);
    EXPECT_FLOAT_EQ(chat->lineScale, 20.0f / 12.0f);
    EXPECT_EQ(PantallaChat::chatFontSizeAtLeast(21), 0);
    // The list keeps its place at the right edge with the scale still in force: 800 - 260 × 20 /
    // 12 - 1 is about 365.7.
    chat->resize(800, 400);
    EXPECT_EQ(chat->viewportWidth, 800);
    EXPECT_EQ(chat->userList->getXPosition(), CEGUI::UDim(0.0f, 800 - 260 * chat->lineScale - 1));
    EXPECT_NO_THROW(dibujar());
}

// Opening, adding a user and setting nine lines come before the checks, so the zero and the false
// answers show that no state is kept. The window exists but has no children.
TEST_F(PantallaChatTest, TheStandInAnswersFalseAndDoesNothing) {
    PantallaChatFake fake(VISTA, nullptr, sala.get(), "DefaultWindow");
    fake.clear();
    fake.fetchNewMessages();
    fake.open(true, false);
    fake.addUser(ana.get(), 0, true);
    fake.refreshUsers();
    fake.removeUser(1, 0);
    fake.markUserOffline(1);
    fake.setSilenceBoxLocked(true);
    fake.setScale(2.0f);
    fake.setVisibleLines(9);
    fake.setUserState(1, 4);
    fake.setIdleFade(false);
    fake.setFlag(true);
    fake.focusInput();
    EXPECT_EQ(fake.getVisibleLines(), 0);
    EXPECT_FALSE(fake.hasPendingInput());
    EXPECT_FALSE(fake.capturesInput());
    EXPECT_EQ(fake.getWindow()->getChildCount(), 0u);
}

// This test needs no GUI and reads the language file from the source tree, unlike the fixture with
// its own small dictionary. It guards the ids that the chat looks up.
TEST(TextosChat, TheEnglishDictionaryNamesTheGroupsTheBoxAndTheArrival) {
    StringsStore textos;
    textos.loadFile(utf8ToWide((cuevora::test::sourceDir() / "lang" / "ui" / "en.lng").string()));
    for (const int id : {283, 284, 301}) EXPECT_TRUE(textos.contains(id)) << id;
    // Checks just that the name given as argument appears in the result, so the wording of the
    // notice can change without breaking the test, but losing the placeholder cannot go unnoticed.
    EXPECT_NE(textos.getTextWithArgs(412, {"Ana"}).find("Ana"), std::string::npos);
}

}  // namespace
