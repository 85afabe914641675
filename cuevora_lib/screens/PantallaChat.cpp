/*
 * Runs a pool game's chat panel in CEGUI: a message history, an input line, a user list with a
 * popup menu, a box that silences the chat and a close button. Messages come from the shared motor
 * through fetchNewMessages, which drops those of muted users, turns the rest into markup and hands
 * them to appendLine. open() merely starts a transition; afterUpdate carries it out frame by frame
 * and fades the closed history when idle. Each user row owns a record that the popup menu's
 * handlers point to, so those pointers are cleared before a row goes. Geometry is measured upwards
 * from the window's bottom edge, and fitHeight has to follow changes to it.
 */
#include "screens/PantallaChat.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "foundation/EasingCurves.h"
#include "foundation/EventoTurno.h"
#include "foundation/FontSelector.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/SistemaVentanas.h"
#include "gui/WidgetBuilder.h"
#include "match/ChatAcumulador.h"
#include "match/NetAccion.h"
#include "platform/Clock.h"
#include "players/Jugador.h"
#include "screens/MotorChat.h"

namespace {

constexpr std::int32_t TEXT_FIRST_GROUP = 283;
constexpr std::int32_t TEXT_SECOND_GROUP = 284;
constexpr std::int32_t TEXT_USER_ENTERED = 412;
constexpr const char* HEADER_COLOUR = "[colour='FFAAAAAA']";
constexpr const char* ITEM_PADDING = "[padding='l:8 t:0 r:0 b:0']";
constexpr const char* UNKNOWN_SENDER = "(unknown hustler)";
// Room events the silence box sends: the local user turned the chat off (15) or on (16).
constexpr std::int32_t EVENT_CHAT_OFF = 15;
constexpr std::int32_t EVENT_CHAT_ON = 16;
// The kind of the notice this screen adds when a user enters the room.
constexpr std::int32_t KIND_ARRIVAL = 5;
// Message kinds of a user's chat line, whose colour follows the input's mode.
constexpr std::int32_t KIND_CHAT = 1;
// The two colour values have the same length, eight characters, because open() swaps one for the
// other in place.
constexpr const char* CHAT_CLOSED_COLOUR = "FFFF00FF";
constexpr const char* CHAT_OPEN_COLOUR = "FFCCCCCC";
// Vertical pixels of one history line per line scale, and the chat's room on the screen.
constexpr float LINE_HEIGHT = 17.8f;
constexpr float MAX_SCREEN_SHARE = 0.3f;
// Upper end of the search for fonts named chat_N; requests for larger sizes are cut to it first.
constexpr int LARGEST_CHAT_FONT = 20;

std::uint32_t now() { return static_cast<std::uint32_t>(platform::programClockMs()); }

// The cast selects the CEGUI constructor that decodes UTF-8; the plain char one would take every
// byte as a character of its own. The text ends at its first zero byte.
CEGUI::String ceguiText(const std::string& utf8) {
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str()));
}

// Starts the timer's rise again from 0 at the present time.
void restartFromZero(FadeTimer& timer) {
    timer.fadeOut();
    // Written after fadeOut, so the present time is what stays in start whatever fadeOut leaves
    // there.
    timer.start = now();
}

// The length of the UTF-8 sequence that starts at `text[i]` when it is well formed (shortest
// form, no surrogates, at most U+10FFFF); 0 when it is not.
std::size_t validSequence(const std::string& text, std::size_t i) {
    // Bytes are compared as unsigned, since a signed char would make everything from 0x80 up
    // negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Range allowed for the second byte. Some lead bytes narrow it below; later bytes always use
    // the full 0x80 to 0xBF. For E2 82 AC the length is 3, 82 and AC are in range, and the result
    // is 3.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start a longer form of an ASCII
    // character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A second byte below 0xA0 would encode a value that fits in two bytes.
        if (lead == 0xE0) low = 0xA0;
        // Above 0x9F the sequence would fall in the surrogate range, U+D800 to U+DFFF.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // A second byte below 0x90 would encode a value that fits in three bytes.
        if (lead == 0xF0) low = 0x90;
        // Above 0x8F the value would pass U+10FFFF.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the following bytes are
    // read.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// A text item of the user list that owns its row's record.
class UserRowItem : public MyListBoxTextItem {
public:
    // The base class is initialised before the member, so row.get() is read while the parameter
    // still owns the record. The item's user data is a plain pointer to the record, valid as long
    // as the item lives.
    UserRowItem(const std::string& text, std::unique_ptr<ChatUserRow> row)
        : MyListBoxTextItem(text, row.get(), false), record(std::move(row)) {}
    std::unique_ptr<ChatUserRow> record;
};

// A disabled row without a record: a group's header or the spacer.
CEGUI::ListboxItem* fixedRow(const std::string& text) {
    // The null user data is what rowRecord returns for these rows, and it makes the searches for
    // users pass over them.
    auto* item = new MyListBoxTextItem(text, nullptr, false);
    item->setDisabled(true);
    return item;
}

void setItemText(CEGUI::ListboxItem* item, const std::string& text) {
    item->setText(ceguiText(cegui07::markupIn(text)));
}

void setTextColours(CEGUI::Window* window) {
    cegui07::setProperty(window, "NormalTextColour", "FFFAFAFA");
    cegui07::setProperty(window, "HoverTextColour", "FFFFFFFF");
    cegui07::setProperty(window, "PushedTextColour", "FFFAFAFA");
    cegui07::setProperty(window, "DisabledTextColour", "FFE5E5E5");
}

// Offsets count from the parent's left and bottom edges, so a negative y goes up: fromBottom(0,
// -25) puts the top edge 25 pixels above the bottom.
CEGUI::UVector2 fromBottom(float x, float y) { return {CEGUI::UDim(0.0f, x), CEGUI::UDim(1.0f, y)}; }

}  // namespace

// ---- construction -------------------------------------------------------------------------------

PantallaChat::PantallaChat(Vista* view, JuegoBillar* game, GUIWindow* parent, SistemaVentanas* reporter_,
                           float scale_, ScreenSize viewport, std::shared_ptr<MotorChat> motor_)
    : ChatInterface(view, game, parent, "DefaultWindow"),
      scale(scale_),
      lineScale(scale_ * 11.0f),
      easing(logEaseOut(0.215f, 50000.0f)),
      reporter(reporter_),
      viewportWidth(viewport.width),
      viewportHeight(viewport.height),
      motor(motor_ ? std::move(motor_) : motorChatDeJuego(game)) {
    // The order matters: the user list's fixed rows need the list widget, and setScale rewrites
    // the text of those rows and lays out all the widgets.
    buildWidgets();
    // The chat spans its parent's width; its height follows its widgets, from the bottom up.
    window->setWidth(CEGUI::UDim(1.0f, 0.0f));
    // A provisional height; setScale ends in fitHeight, which replaces it with one in pixels.
    window->setHeight(CEGUI::UDim(0.5f, 0.0f));
    window->setVerticalAlignment(CEGUI::VA_BOTTOM);
    initUserList();
    setScale(scale);
}

PantallaChat::~PantallaChat() {
    // The handlers capture this chat, so they are cut off first and no event raised during the
    // teardown reaches them.
    for (cegui07::EventConnection& c : subscriptions) c.disconnect();
    // The menu items are not destroyed with the menu: the chat destroys them itself.
    for (CEGUI::Window* item : {reportItem, muteItem, unmuteItem}) {
        if (!item) continue;
        // Detached before it is destroyed, so that the menu keeps no pointer to it.
        if (CEGUI::Window* owner = cegui07::getParent(item)) cegui07::removeChildWindow(owner, item);
        cegui07::destroyWindow(item);
    }
}

void PantallaChat::buildWidgets() {
    // The history: word-wrapped, its vertical scroll bar following the end of the text.
    createPlainChildWindow(history, "Felt9/StaticTextChat", window, "");
    cegui07::setProperty(history, "HorzFormatting", "WordWrapLeftAligned");

    createPlainChildWindow(input, "Felt9/ChatEditbox", window, "");
    cegui07::setMouseCursor(input, SKIN_IMAGESET, "MouseText");
    input->hide();

    CEGUI::Window* menu = nullptr;
    createPlainChildWindow(menu, "Felt9/PopupMenu", window, nullptr);
    popup = static_cast<CEGUI::PopupMenu*>(menu);
    popup->setMinSize(CEGUI::USize(CEGUI::UDim(0.0f, 140.0f), CEGUI::UDim(0.0f, 0.0f)));
    popup->setMaxSize(CEGUI::USize(CEGUI::UDim(0.0f, 140.0f), CEGUI::UDim(0.0f, 500.0f)));
    popup->setFadeInTime(0.125f);
    popup->setFadeOutTime(0.175f);
    popup->setAlwaysOnTop(true);
    popup->hide();
    const std::pair<CEGUI::Window**, const char*> items[] = {
        {&reportItem, "IconReportUser"}, {&muteItem, "IconMuteUser"}, {&unmuteItem, "IconUnmuteUser"}};
    const char* words[] = {"Report", "Mute", "Unmute"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string text = std::string(ITEM_PADDING) + imageMarkup(items[i].second) + ITEM_PADDING + words[i];
        CEGUI::Window*& item = *items[i].first;
        createChildWindow(item, "Felt9/MenuItem", pixels(0, 0), nullptr, text.c_str(), pixels(140.0f, 0.0f));
        item->setWidth(CEGUI::UDim(0.0f, 140.0f));
        item->setMaxSize(CEGUI::USize(CEGUI::UDim(0.0f, 140.0f), CEGUI::UDim(0.0f, 100.0f)));
        // The mute and unmute items move in and out of the menu, so their life cannot depend on
        // being its child; the destructor takes care of them.
        item->setDestroyedByParent(false);
    }
    // Reporting is always on offer. The mute or unmute item is put in by onUserListClicked,
    // depending on the user clicked.
    popup->addItem(static_cast<CEGUI::ItemEntry*>(reportItem));

    CEGUI::Window* list = nullptr;
    createPlainChildWindow(list, "Felt9/ChatUserListbox", window, nullptr);
    userList = static_cast<CEGUI::Listbox*>(list);

    createPlainChildWindow(silenceBox, "Felt9/Checkbox", window, "_301_");

    // The close bar: CEGUI's horizontal layout container under the skin's name.
    closeBar = cegui07::createWindow("Felt9/HorizontalLayoutContainerChat");
    // Falls back to the stock container when the skin's own type could not be created.
    if (!closeBar) closeBar = cegui07::createWindow("HorizontalLayoutContainer");
    cegui07::addChildWindow(window, closeBar);
    createChildWindow(closeButton, "Felt9/TextButton", pixels(0, 0), closeBar, " [image='set:Felt9 image:Close'] ",
                      pixels(24.0f, 24.0f));
    const std::string font = FontSelector::instance().getFont("PTSans_9");
    // CEGUI throws when asked for a font name it does not know, hence the test.
    if (!font.empty() && cegui07::isFontPresent(font)) closeButton->setFont(ceguiText(font));
    closeButton->setSize(CEGUI::USize(CEGUI::UDim(0.0f, 24.0f), CEGUI::UDim(0.0f, 24.0f)));
    // The width grows with the rendered label but keeps a minimum: an extent of 30 gives 30, one
    // of 18 gives 24.
    closeButton->setWidth(CEGUI::UDim(0.0f, std::max(24.0f, cegui07::renderedTextExtent(closeButton).width)));
    cegui07::setMouseCursor(closeButton, SKIN_IMAGESET, HAND_CURSOR_IMAGE);
    setTextColours(closeButton);

    // Event bindings.
    const auto bind = [this](CEGUI::Window* w, const std::string& event, bool (PantallaChat::*handler)()) {
        // Each connection is stored so that the destructor can end it. The handler's bool goes
        // back to CEGUI, where true marks the event as handled.
        subscriptions.push_back(cegui07::subscribeEvent(w, event, [this, handler](const CEGUI::EventArgs&) {
            return (this->*handler)();
        }));
    };
    bind(input, CEGUI::Editbox::EventTextAccepted.c_str(), &PantallaChat::sendInput);
    bind(silenceBox, cegui07::EventMouseClick, &PantallaChat::onChatSilenceToggled);
    // Not made through bind, because this handler needs the mouse position carried by the event's
    // arguments.
    subscriptions.push_back(cegui07::subscribeEvent(userList, cegui07::EventMouseClick,
                                                    [this](const CEGUI::EventArgs& a) { return onUserListClicked(a); }));
    bind(closeButton, cegui07::EventMouseClick, &PantallaChat::onCloseClicked);
    // The whole menu, not only its surface: moving onto an item keeps it open.
    bind(popup, CEGUI::Window::EventMouseLeavesArea.c_str(), &PantallaChat::closePopup);
    bind(reportItem, CEGUI::MenuItem::EventClicked.c_str(), &PantallaChat::onReport);
    bind(muteItem, CEGUI::MenuItem::EventClicked.c_str(), &PantallaChat::onMute);
    bind(unmuteItem, CEGUI::MenuItem::EventClicked.c_str(), &PantallaChat::onUnmute);

    // The history's vertical scroll bar, kept at the end of the text.
    for (std::size_t i = 0; i < history->getChildCount(); ++i) {
        // The first scroll bar found is taken as a fallback, and a later one replaces it only if
        // its name contains "vscrollbar". Without any, historyScrollbar stays as it was, which is
        // why its uses test for null.
        CEGUI::Window* child = history->getChildAtIdx(i);
        if (!cegui07::testClassName(child, "Scrollbar")) continue;
        auto* bar = static_cast<CEGUI::Scrollbar*>(child);
        if (!historyScrollbar || child->getName().find("vscrollbar") != CEGUI::String::npos) historyScrollbar = bar;
    }
    if (historyScrollbar) {
        historyScrollbar->setScrollPosition(1.0f);
        historyScrollbar->setEndLockEnabled(true);
    }
    closeBar->setVisible(inputOpen);
}

void PantallaChat::initUserList() {
    subscriptions.push_back(cegui07::subscribeEvent(userList, CEGUI::Listbox::EventSelectionChanged.c_str(),
                                                    [](const CEGUI::EventArgs&) { return true; }));
    userList->setMultiselectEnabled(false);
    // Creates the headers and the spacer, which must exist before addUser can insert a row in
    // front of the spacer.
    clear();
}

// ---- the operations ------------------------------------------------------------------------------

void PantallaChat::clear() {
    // lastMessageId and mutedUsers are left alone, so a cleared chat goes on from the last message
    // taken and keeps its mutes.
    rebuildUserList();
    recentLines.clear();
    fullHistory.clear();
    cegui07::setText(input, "");
    setHistoryText("");
}

// Leaves the list with its three fixed rows. Users of group 0 later go between the first header
// and the spacer, the others after the second header.
void PantallaChat::rebuildUserList() {
    // Resetting the list deletes the rows together with their records, so the menu's pointers to
    // them are dropped beforehand.
    reportRecord = muteRecord = unmuteRecord = nullptr;
    userList->resetList();
    firstHeader = fixedRow(HEADER_COLOUR + uiDictionary.getText(TEXT_FIRST_GROUP));
    spacer = fixedRow(" ");
    secondHeader = fixedRow(HEADER_COLOUR + uiDictionary.getText(TEXT_SECOND_GROUP));
    userList->addItem(firstHeader);
    userList->addItem(spacer);
    userList->addItem(secondHeader);
}

// A null motor yields an empty batch, so the code inside the block can use motor without testing
// it again. The scroll to the end happens on every call, with or without messages.
void PantallaChat::fetchNewMessages() {
    std::vector<ChatMessage> messages = motor ? motor->mensajesDesde(lastMessageId) : std::vector<ChatMessage>{};
    if (!messages.empty()) {
        // The store gives them by sender; they are shown in arrival order, and the highest id
        // taken is the mark for the next call.
        std::stable_sort(messages.begin(), messages.end(),
                         [](const ChatMessage& a, const ChatMessage& b) { return a.id < b.id; });
        // Ids 7, 5, 6 are shown as 5, 6, 7 and leave the mark at 7. The mark is moved before muted
        // senders are filtered out, so their skipped messages do not turn up after an unmute.
        lastMessageId = std::max(lastMessageId, messages.back().id);
        for (const ChatMessage& message : messages) {
            const auto sender = static_cast<std::int32_t>(message.idRemitente);
            if (std::find(mutedUsers.begin(), mutedUsers.end(), sender) != mutedUsers.end()) continue;
            formatMessage(message);
        }
        // While the local player is at the table the closed chat does not light up.
        const Jugador* current = motor->getJugadorActual();
        const std::int32_t phase = motor->getFaseTurno();
        const bool localAtTable =
            current && !current->isRemoto() && (phase == 5 || phase == 6 || phase == 9 || phase == 10);
        if (!localAtTable) restartIdleFade();
    }
    // The last position that still shows a full page: a document of 300 with a page of 100 scrolls
    // to 200.
    if (historyScrollbar)
        historyScrollbar->setScrollPosition(historyScrollbar->getDocumentSize() - historyScrollbar->getPageSize());
}

void PantallaChat::open(bool openInput, bool quickFade) {
    show(nullptr);
    // Opening is ignored when the input is open or on its way. Closing is ignored when it is not
    // open or already closing, though a quick fade asked for is still started.
    if (openInput) {
        if (opening || inputOpen) return;
    } else if (!inputOpen || closing) {
        if (quickFade) startQuickIdleFade();
        return;
    }
    restartFromZero(transitionTimer);
    if (quickFade)
        startQuickIdleFade();
    else
        idleTimer.fadeInMs = 60000;
    // Exactly one of the two flags is set here; afterUpdate acts on it and clears it when the
    // transition ends.
    opening = openInput;
    closing = !openInput;
    if (opening) {
        // Chat lines that arrived while the input was closed turn from magenta to grey.
        std::string text = fullHistory;
        // Only the copy put on display is recoloured; fullHistory keeps the colours its lines were
        // added with, so each opening repeats the replacement. The search resumes after the eight
        // characters just written.
        for (std::size_t at = text.find(CHAT_CLOSED_COLOUR); at != std::string::npos;
             at = text.find(CHAT_CLOSED_COLOUR, at + 8))
            text.replace(at, 8, CHAT_OPEN_COLOUR);
        // The whole history takes the place of the two recent lines shown while the chat was
        // closed.
        setHistoryText(text);
    }
}

void PantallaChat::addUser(Jugador* user, std::int32_t group, bool announce) {
    if (!user) return;
    // Being out of the room outranks the rest. A non-zero presente means the user's chat is off,
    // matching the 1 that onChatSilenceToggled writes for a silenced chat.
    const int state = user->getEnSala() != 1 ? STATE_OFFLINE : user->getPresente() != 0 ? STATE_CHAT_OFF : STATE_CHAT_ON;
    const auto userId = static_cast<std::int32_t>(user->getUid());
    // A user has one row whatever the group: a second call refreshes the state of the existing row
    // and neither moves it nor announces the user again.
    if (findUserRow(userId)) {
        setUserState(userId, state);
        return;
    }
    auto record = std::make_unique<ChatUserRow>();
    // A plain pointer that the row's text and the menu handlers use later, so the user object must
    // outlive the row.
    record->user = user;
    record->group = group;
    record->state = static_cast<std::uint16_t>(state);
    auto* row = new UserRowItem(formatUserRow(user, userFlags(user, group, state)), std::move(record));
    // Group 0 is inserted in front of the spacer, which keeps it under the first header; any other
    // group goes to the end of the list.
    if (group != 0)
        userList->addItem(row);
    else
        userList->insertItem(row, spacer);

    if (group == 0 && user->isRemoto() && announce) {
        // The name is escaped before it joins the notice, which is shown as markup. Wrapping comes
        // after escaping, or the font tags would themselves be escaped.
        const std::string name = wrapComplexText(peerText(user->getNombreMostrado()), historyFont());
        const std::string notice = uiDictionary.getTextWithArgs(TEXT_USER_ENTERED, {name});
        appendLine("[colour='FFFFFFFF']" + wrapComplexText(notice, historyFont()) + "\n");
        restartIdleFade();
    }
}

// Takes the prepared match's users out of group 0 and adds them again, so their rows are built
// afresh from the users' present data. No arrival is announced.
void PantallaChat::refreshUsers() {
    if (!motor) return;
    std::vector<Jugador*> kept;
    for (const std::int32_t userId : motor->usuariosPartidaPreparada()) {
        // The user pointer is copied before removeUser, which destroys the record it is read from.
        if (const ChatUserRow* record = rowRecord(findUserRow(userId)); record && record->group == 0)
            kept.push_back(record->user);
        removeUser(userId, 0);
    }
    for (Jugador* user : kept) addUser(user, 0, false);
}

void PantallaChat::removeUser(std::int32_t userId, std::int32_t group) {
    for (std::size_t i = 0; i < userList->getItemCount(); ++i) {
        CEGUI::ListboxItem* row = userList->getListboxItemFromIndex(i);
        const ChatUserRow* record = rowRecord(row);
        if (record && record->user && static_cast<std::int32_t>(record->user->getUid()) == userId &&
            record->group == group) {
            removeRow(row);
            // The row is gone and the indices have shifted, so the loop must not go on.
            return;
        }
    }
}

void PantallaChat::removeRow(CEGUI::ListboxItem* row) {
    const ChatUserRow* record = rowRecord(row);
    // A freed record's address can be given to a later row, and isUserRowValid, which compares
    // addresses, would then accept the stale pointer for the wrong user. Clearing the pointers
    // first prevents that.
    if (reportRecord == record) reportRecord = nullptr;
    if (muteRecord == record) muteRecord = nullptr;
    if (unmuteRecord == record) unmuteRecord = nullptr;
    // The list deletes the row, and the row its record.
    userList->removeItem(row);
}

void PantallaChat::markUserOffline(std::int32_t userId) { setUserState(userId, STATE_OFFLINE); }

void PantallaChat::setSilenceBoxLocked(bool locked) { silenceBox->setEnabled(!locked); }

void PantallaChat::setScale(float newScale) {
    scale = newScale;
    // Must come first: it derives lineScale from the scale, and the steps after it compute their
    // sizes from that. reapplyLayout then replaces the basic geometry with that of the open or
    // closed state.
    applyFonts();
    layoutWidgets(viewportWidth);
    setVisibleLines(visibleLines);
    fitHeight();
    reapplyLayout();
}

void PantallaChat::setVisibleLines(std::uint16_t lines) {
    // The number of lines that fit in the chat's share of the screen. With a height of 1080 and a
    // line scale of 1 it is 324 / 17.8, about 18.2, so a request for 25 lines becomes 18.
    const float bound = static_cast<float>(viewportHeight) * MAX_SCREEN_SHARE / (LINE_HEIGHT * lineScale);
    int count = lines < 2 ? 2 : static_cast<int>(std::min(static_cast<float>(lines), bound));
    // A screen too low for two lines still shows two.
    visibleLines = static_cast<std::uint16_t>(std::max(count, 2));
    if (inputOpen) {
        // With three lines or fewer the scroll bar is made transparent; afterUpdate applies the
        // same limit during a transition.
        if (historyScrollbar) historyScrollbar->setAlpha(visibleLines <= 3 ? 0.0f : 0.5f);
        reapplyLayout();
    }
    fitHeight();
}

void PantallaChat::setUserState(std::int32_t userId, int state) {
    // For the local user the silence box follows the state, and is ticked whenever the chat-on bit
    // is missing. Its handler listens to mouse clicks, so setting it from here sends no room
    // event.
    if (const Jugador* local = motor ? motor->getJugadorLocal() : nullptr;
        local && static_cast<std::int32_t>(local->getUid()) == userId)
        static_cast<CEGUI::ToggleButton*>(silenceBox)->setSelected((state & STATE_CHAT_ON) == 0);
    CEGUI::ListboxItem* row = findUserRow(userId);
    ChatUserRow* record = rowRecord(row);
    // Tested after the box is set, so the box is kept up to date even when the local user has no
    // row.
    if (!record) return;
    record->state = static_cast<std::uint16_t>(state);
    setItemText(row, formatUserRow(record->user, userFlags(record->user, record->group, state)));
    // CEGUI's list does not notice a change made directly to an item and has to be told.
    userList->handleUpdatedItemData();
}

// Changes just the length of the fade, a minute or a second; the timer is not restarted here.
void PantallaChat::setIdleFade(bool longFade) { idleTimer.fadeInMs = longFade ? 60000 : 1000; }

bool PantallaChat::hasPendingInput() { return inputOpen && !input->getText().empty(); }

void PantallaChat::focusInput() { input->activate(); }

bool PantallaChat::capturesInput() { return isVisible() && inputOpen; }

void PantallaChat::resize(int width, int height) {
    // Both sizes are stored before the layout: setVisibleLines reads the height, and a later
    // setScale uses the width again.
    viewportWidth = width;
    viewportHeight = height;
    layoutWidgets(width);
    setVisibleLines(visibleLines);
    fitHeight();
    reapplyLayout();
}

// ---- the frame ------------------------------------------------------------------------------------

void PantallaChat::afterUpdate() {
    silenceBox->setVisible(motor && motor->enLinea());
    const float lineShare = historyScrollbar && visibleLines > 3 ? 0.5f : 0.0f;
    // The last step of an animation is fitted too.
    const bool animating = opening || closing;
    if (opening) {
        idleTimer.fadeOut();
        input->show();
        // Set from the first frame of the opening, not the last, so capturesInput already claims
        // the keyboard while the panel slides up.
        inputOpen = true;
        const float v = transitionTimer.value();
        float t;
        // Close enough counts as finished: t becomes exactly 1, so the panel comes to rest on its
        // final geometry whatever the easing curve returns near its end.
        if (v > 0.999f) {
            t = 1.0f;
            opening = false;
            transitionTimer.fadeOut();
        } else {
            t = easing(v);
        }
        if (historyScrollbar && visibleLines > 3) historyScrollbar->setAlpha(t * lineShare);
        // The alpha goes from 0.5 to 0.8 as the chat opens, with 0.65 at t = 0.5. Closing runs the
        // same range backwards and ends at the 0.5 where the idle fade begins.
        for (CEGUI::Window* w : {history, input, static_cast<CEGUI::Window*>(userList)}) w->setAlpha(0.5f + 0.3f * t);
        closeBar->setAlpha(0.8f * t);
        layoutOpening(t);
        // Repeated on each frame of the opening, which brings the focus back to the input if
        // something else took it meanwhile.
        input->activate();
        closeBar->show();
    } else if (closing) {
        idleTimer.fadeOut();
        // Cleared on the first closing frame, so the keyboard is given up while the panel is still
        // sliding down.
        inputOpen = false;
        const float v = transitionTimer.value();
        float t;
        bool ended = false;
        if (v > 0.999f) {
            t = 1.0f;
            closing = false;
            ended = true;
            transitionTimer.fadeOut();
            // The idle fade counts from the end of the closing, and the display goes back to the
            // two most recent lines.
            restartFromZero(idleTimer);
            showRecentLines();
            closeBar->hide();
        } else {
            t = easing(v);
        }
        if (historyScrollbar && visibleLines > 3) historyScrollbar->setAlpha((1.0f - t) * lineShare);
        for (CEGUI::Window* w : {history, input, static_cast<CEGUI::Window*>(userList)}) w->setAlpha(0.8f - 0.3f * t);
        closeBar->setAlpha((1.0f - t) * 0.8f);
        layoutClosing(t);
        if (ended) input->hide();
    } else if (!inputOpen) {
        float v = idleTimer.value();
        if (v > 0.999f) v = 1.0f;
        // Idle alpha falls from 0.5 at v = 0 through 0.25 at v = 0.5 to nothing at v = 1.
        const float a = 0.5f - 0.5f * v;
        const float current = history->getAlpha();
        // Changes of up to 0.01 are not applied, except at the two ends, which must be reached
        // exactly: a history left at 0.005 is still set to 0.
        if (std::fabs(a - current) > 0.01f || ((a == 0.0f || a == 0.5f) && a != current)) {
            history->setAlpha(a);
            userList->setAlpha(a);
        }
    }
    if (animating) fitHeight();
    history->show();
    // The key that opened the input does not stay in it.
    const CEGUI::String& typed = input->getText();
    if (typed.length() == 1 && (typed[0] == '\r' || typed[0] == '\n' || typed[0] == ' ')) input->setText("");
}

// ---- actions ----------------------------------------------------------------------------------------

bool PantallaChat::sendInput() {
    // CEGUI's c_str() gives the text as UTF-8.
    std::string text(input->getText().c_str());
    trimLine(text);
    if (text.empty() || !motor) return true;
    // When sending fails the text stays in the input, so the user can try again.
    if (motor->enviarDatosChat(text)) input->setText("");
    return true;
}

bool PantallaChat::onChatSilenceToggled() {
    const bool silenced = static_cast<CEGUI::ToggleButton*>(silenceBox)->isSelected();
    Jugador* local = motor ? motor->getJugadorLocal() : nullptr;
    if (!local) return true;
    // Kept on the user object because addUser derives the chat-off state from it.
    local->setPresente(silenced ? 1 : 0);
    const auto localId = static_cast<std::int32_t>(local->getUid());
    EventoTurno event(silenced ? EVENT_CHAT_OFF : EVENT_CHAT_ON, platform::programClockMs());
    event.escribir<std::int32_t>(EventoTurno::EventoSala::usuario, localId);
    event.escribir<std::int32_t>(EventoTurno::EventoSala::valor, 0);
    event.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera, motor->esJugadorDePartida(local) ? 1 : 0);
    event.escribir<std::uint8_t>(EventoTurno::EventoSala::bandera2, 0);
    motor->notificarEvento(event);
    if (motor->enLinea()) {
        // The game server learns it too: the user id and 1 while the chat is on.
        NetAccion status = NetAccion::deSesion(tipoNetAccion::ACCION_USER_STATUS);
        status.escribir(camposNetAccion::ID_USUARIO_ESTADO, localId);
        // The server's value is the inverse of presente: silencing the chat stores 1 locally and
        // sends 0.
        status.escribir(camposNetAccion::ESTADO_USUARIO, static_cast<std::uint8_t>(silenced ? 0 : 1));
        motor->enviarAccion(status);
    }
    return true;
}

bool PantallaChat::onUserListClicked(const CEGUI::EventArgs& args) {
    const cegui07::MouseEventInfo mouse = cegui07::mouseEventInfo(args);
    CEGUI::ListboxItem* row = userList->getItemAtPoint(CEGUI::Vector2f(mouse.x, mouse.y));
    ChatUserRow* record = rowRecord(row);
    // Clicks on a header, the spacer or empty space have no record and open no menu.
    if (!record || !record->user) return true;
    // The local user's own row has no menu either. Ids are compared as well as pointers, so
    // another object for the same user is recognised.
    if (const Jugador* local = motor ? motor->getJugadorLocal() : nullptr;
        local && (local == record->user || local->getUid() == record->user->getUid()))
        return true;
    // The menu opens six pixels up and left of the pointer, which therefore starts inside it. This
    // matters because leaving the menu's area closes it.
    const float x = CEGUI::CoordConverter::screenToWindowX(*window, mouse.x) - 6.0f;
    const float y = CEGUI::CoordConverter::screenToWindowY(*window, mouse.y) - 6.0f;
    popup->setPosition(pixels(x, y));
    reportRecord = record;
    const auto userId = static_cast<std::int32_t>(record->user->getUid());
    const bool muted = std::find(mutedUsers.begin(), mutedUsers.end(), userId) != mutedUsers.end();
    CEGUI::Window* shown = muted ? unmuteItem : muteItem;
    CEGUI::Window* gone = muted ? muteItem : unmuteItem;
    (muted ? unmuteRecord : muteRecord) = record;
    // The menu may hold either item, or neither after onMute or onUnmute took its own out, so each
    // is moved only when it is in the wrong place. After a mute, the next click on that user adds
    // the unmute item.
    if (cegui07::getParent(gone) == popup) popup->removeItem(static_cast<CEGUI::ItemEntry*>(gone));
    if (cegui07::getParent(shown) != popup) popup->addItem(static_cast<CEGUI::ItemEntry*>(shown));
    popup->openPopupMenu();
    return true;
}

bool PantallaChat::closePopup() {
    popup->closePopupMenu();
    return true;
}

bool PantallaChat::onReport() {
    // The row may have been removed while the menu was open, so the record is looked up in the
    // list before it is read.
    if (!isUserRowValid(reportRecord)) return true;
    anotarDiagnostico("User to report: " + reportRecord->user->getNickname());
    const auto userId = static_cast<std::int32_t>(reportRecord->user->getUid());
    closePopup();
    if (reporter) reporter->showUserReportingWindow(userId);
    return true;
}

bool PantallaChat::onMute() {
    if (!isUserRowValid(muteRecord)) return true;
    Jugador* user = muteRecord->user;
    const auto userId = static_cast<std::int32_t>(user->getUid());
    if (std::find(mutedUsers.begin(), mutedUsers.end(), userId) != mutedUsers.end()) return true;
    anotarDiagnostico("User to silence: " + user->getNickname());
    // Added before setUserState, which rebuilds the row's text and picks the mute icon by
    // searching this list.
    mutedUsers.push_back(userId);
    setUserState(userId, user->getEnSala() == 1 ? STATE_CHAT_ON : STATE_OFFLINE);
    if (cegui07::getParent(muteItem) == popup) popup->removeItem(static_cast<CEGUI::ItemEntry*>(muteItem));
    closePopup();
    return true;
}

bool PantallaChat::onUnmute() {
    if (!isUserRowValid(unmuteRecord)) return true;
    Jugador* user = unmuteRecord->user;
    const auto userId = static_cast<std::int32_t>(user->getUid());
    const auto found = std::find(mutedUsers.begin(), mutedUsers.end(), userId);
    if (found == mutedUsers.end()) return true;
    anotarDiagnostico("User to unsilence: " + user->getNickname());
    // Erased before the row is rebuilt, so that the mute icon disappears from it.
    mutedUsers.erase(found);
    setUserState(userId, user->getEnSala() == 1 ? STATE_CHAT_ON : STATE_OFFLINE);
    if (cegui07::getParent(unmuteItem) == popup) popup->removeItem(static_cast<CEGUI::ItemEntry*>(unmuteItem));
    closePopup();
    return true;
}

bool PantallaChat::onCloseClicked() {
    open(false, false);
    return true;
}

// ---- formatting --------------------------------------------------------------------------------------

void PantallaChat::formatMessage(const ChatMessage& message) {
    const std::string font = historyFont();
    std::string sender = UNKNOWN_SENDER;
    // The name is looked up among the rows of groups 0 and 1; a sender who has no such row is
    // shown as unknown.
    if (const ChatUserRow* record = rowRecord(findUserRow(static_cast<std::int32_t>(message.idRemitente)));
        record && record->user && (record->group == 0 || record->group == 1))
        sender = wrapComplexText(peerText(record->user->getNombreMostrado()), font);

    std::string colour;
    std::string prefix = sender + "> ";
    switch (message.tipo) {
        case 0: colour = "[colour='FF22bb22']"; break;
        case KIND_CHAT:
            colour = std::string("[colour='") + (inputOpen ? CHAT_OPEN_COLOUR : CHAT_CLOSED_COLOUR) + "']";
            break;
        case 2:
            colour = "[colour='FFFF0000']";
            // The backslash makes CEGUI print the bracket instead of reading a markup tag.
            prefix = "\\[system] ";
            break;
        case 3: colour = "[colour='FFFFFFFF']"; break;
        case 4:
            colour = "[colour='FFffee00']";
            prefix.clear();
            break;
        case KIND_ARRIVAL:
            colour = "[colour='FFFFFFFF']";
            prefix.clear();
            break;
        // Other kinds get no colour tag but keep the sender's name in front.
        default: break;
    }
    // Kind 3 with the text "hi" from a sender shown as abc becomes [colour='FFFFFFFF']abc> hi and
    // a line break. The text is escaped, so tags typed by a user are not obeyed.
    appendLine(colour + prefix + wrapComplexText(peerText(message.texto), font) + "\n");
}

void PantallaChat::appendLine(const std::string& line) {
    // The recent lines are kept up even while the input is open, ready for the moment it closes.
    // With A, B and C added to a closed chat, B and C are displayed, and opening it brings back
    // all three from fullHistory.
    recentLines.push_back(line);
    while (recentLines.size() > 2) recentLines.pop_front();
    if (inputOpen || opening || closing)
        setHistoryText(historyText + line);
    else
        showRecentLines();
    fullHistory += line;
}

void PantallaChat::showRecentLines() {
    std::string text;
    for (const std::string& line : recentLines) text += line;
    setHistoryText(text);
}

void PantallaChat::setHistoryText(const std::string& text) {
    // The markup last displayed, which appendLine extends. After open() it is the recoloured copy,
    // so new lines continue from that and not from fullHistory.
    historyText = text;
    cegui07::setText(history, text);
}

std::string PantallaChat::wrapComplexText(const std::string& text, const std::string& fontName) {
    // In UTF-8 any character outside ASCII has bytes of 128 or more, so a single such byte is
    // enough.
    const bool complex = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; });
    if (!complex) return text;
    std::string out = "[font='" + FontSelector::instance().getFont("default_complex_font") + "']" + text;
    // A font tag stays in force for the text after it, so the caller's font is restored. An empty
    // name skips this, which suits the user rows, where the name comes last.
    if (!fontName.empty()) out += "[font='" + fontName + "']";
    return out;
}

std::string PantallaChat::peerText(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Zero bytes are dropped, because ceguiText reads up to the first one and would lose the
        // rest.
        if (text[i] == '\0') {
            ++i;
            continue;
        }
        const std::size_t length = validSequence(text, i);
        if (length == 0) {
            // One bad byte becomes one U+FFFD and the scan moves on by a single byte, so good text
            // after it survives: 'a', 0xC3, 'b' gives a, the replacement character and b.
            valid += "\xEF\xBF\xBD";
            ++i;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    return cegui07::escapeMarkup(valid);
}

int PantallaChat::userFlags(const Jugador* user, std::int32_t group, int state) const {
    // Flags are added to the state and later tested with &, so the state and flag constants must
    // be distinct single bits, and each may be added at most once.
    int flags = state;
    const Jugador* local = motor ? motor->getJugadorLocal() : nullptr;
    if (user && local && (local == user || local->getUid() == user->getUid())) flags += FLAG_LOCAL;
    if (group == 0) flags += FLAG_FIRST_GROUP;
    if (user && motor && motor->esJugadorDePartida(user)) flags += FLAG_IN_MATCH;
    return flags;
}

std::string PantallaChat::formatUserRow(const Jugador* user, int flags) const {
    const std::string name = user ? peerText(user->getNombreMostrado()) : std::string();
    return "   [vert-alignment='centre']" + userStatusIcon(flags, user ? static_cast<std::int32_t>(user->getUid()) : 0) +
           userColourTag(flags) + wrapComplexText(name, "");
}

std::string PantallaChat::userStatusIcon(int flags, std::int32_t userId) const {
    // Offline hides the mute icon: the icons are alternatives and this one is tested first.
    if (flags & STATE_OFFLINE) return "[image='set:Felt9 image:userDisconnected'][padding='l:2 t:0 r:0 b:0']";
    if (std::find(mutedUsers.begin(), mutedUsers.end(), userId) != mutedUsers.end())
        return "[image='set:Felt9 image:IconMuteUser'][padding='l:2 t:0 r:0 b:0']";
    // Without an icon the wider padding fills its place; names line up with the other rows if the
    // icons are 16 pixels wide, as 16 + 2 = 18.
    return "[padding='l:18 t:0 r:0 b:0']";
}

std::string PantallaChat::userColourTag(int flags) {
    // False for a user who is offline as well as for one whose chat is off, so both get the dim
    // shade.
    const bool on = (flags & STATE_CHAT_ON) != 0;
    const char* colour = "FF999999";
    // Within the first group the hue tells match players and the local user apart. The leading two
    // digits are the alpha: FF is opaque and 44 about 27 percent. Rows of other groups stay grey
    // whatever the state.
    if (flags & FLAG_FIRST_GROUP) {
        const bool inMatch = (flags & FLAG_IN_MATCH) != 0;
        const bool local = (flags & FLAG_LOCAL) != 0;
        if (inMatch && local)
            colour = on ? "FFFF9900" : "44FF9900";
        else if (inMatch)
            colour = on ? "FF00FF00" : "4400FF00";
        else if (local)
            colour = on ? "FFEEEEEE" : "44EEEEEE";
        else
            colour = on ? "FFAAAAAA" : "44AAAAAA";
    }
    return std::string("[colour='") + colour + "']";
}

// ---- the user list -------------------------------------------------------------------------------------

CEGUI::ListboxItem* PantallaChat::findUserRow(std::int32_t userId) const {
    // Finds the first row of the user in any group; removeUser does its own search because it must
    // match the group too.
    for (std::size_t i = 0; i < userList->getItemCount(); ++i) {
        CEGUI::ListboxItem* row = userList->getListboxItemFromIndex(i);
        const ChatUserRow* record = rowRecord(row);
        if (record && record->user && static_cast<std::int32_t>(record->user->getUid()) == userId) return row;
    }
    return nullptr;
}

ChatUserRow* PantallaChat::rowRecord(const CEGUI::ListboxItem* row) {
    return row ? static_cast<ChatUserRow*>(row->getUserData()) : nullptr;
}

// Compares addresses without reading through the pointer, so it can be asked about a record whose
// row has left the list.
bool PantallaChat::isUserRowValid(const ChatUserRow* record) const {
    if (!record) return false;
    for (std::size_t i = 0; i < userList->getItemCount(); ++i)
        if (rowRecord(userList->getListboxItemFromIndex(i)) == record) return true;
    return false;
}

void PantallaChat::refreshUserRows() {
    for (std::size_t i = 0; i < userList->getItemCount(); ++i)
        if (const ChatUserRow* record = rowRecord(userList->getListboxItemFromIndex(i)); record && record->user)
            setUserState(static_cast<std::int32_t>(record->user->getUid()), record->state);
    setItemText(firstHeader, HEADER_COLOUR + uiDictionary.getText(TEXT_FIRST_GROUP));
    setItemText(secondHeader, HEADER_COLOUR + uiDictionary.getText(TEXT_SECOND_GROUP));
    userList->handleUpdatedItemData();
}

// ---- layout ----------------------------------------------------------------------------------------------

int PantallaChat::chatFontSizeAtLeast(int n) {
    // Returns the nearest available size upwards: with chat_12 and chat_14 present, 13 gives 14.
    // If nothing is found up to the largest size the result is 0.
    for (int m = std::max(n, 0); m <= LARGEST_CHAT_FONT; ++m)
        if (!FontSelector::instance().getFont("chat_" + std::to_string(m)).empty()) return m;
    return 0;
}

void PantallaChat::applyFonts() {
    // At scale 1 the wanted size is 11. If the nearest font is chat_12, the line scale becomes 12
    // / 12 = 1 and the size computed from it is 12 again.
    const int size = std::min(static_cast<int>(scale * 11.0f), LARGEST_CHAT_FONT);
    // Without any chat font the line scale stays as it was: 0 would give a chat of no height.
    if (const int b = chatFontSizeAtLeast(size); b > 0) lineScale = static_cast<float>(b) / 12.0f;
    // The small addition guards the truncation: 12 times a rounded 11/12 could come out just under
    // 11 and turn into 10.
    const int fontSize = chatFontSizeAtLeast(std::min(static_cast<int>(12.0f * lineScale + 0.001f), LARGEST_CHAT_FONT));
    if (fontSize > 0) {
        const std::string font = FontSelector::instance().getFont("chat_" + std::to_string(fontSize));
        if (!font.empty() && cegui07::isFontPresent(font))
            for (CEGUI::Window* w : {silenceBox, static_cast<CEGUI::Window*>(userList), input, history})
                w->setFont(ceguiText(font));
    }
    refreshUserRows();
}

void PantallaChat::layoutWidgets(int screenWidth) {
    const float s = lineScale;
    const auto w = static_cast<float>(screenWidth);
    // For a width of 1280 and a line scale of 1 the list starts at 1019 and is 262 wide, while
    // history and input end at 1020. The list thus overlaps them by one pixel and passes the right
    // edge by one.
    userList->setPosition(fromBottom(w - 260.0f * s - 1.0f, -105.0f * s));
    userList->setSize(CEGUI::USize(CEGUI::UDim(0.0f, 260.0f * s + 2.0f), CEGUI::UDim(0.0f, 105.0f * s)));
    input->setPosition(fromBottom(0.0f, -25.0f * s));
    input->setSize(CEGUI::USize(CEGUI::UDim(0.0f, w - 260.0f * s), CEGUI::UDim(0.0f, 25.0f * s)));
    history->setPosition(fromBottom(0.0f, -105.0f * s));
    history->setSize(CEGUI::USize(CEGUI::UDim(0.0f, w - 260.0f * s), CEGUI::UDim(0.0f, 90.0f * s)));
    closeBar->setPosition({CEGUI::UDim(1.0f, -28.0f), CEGUI::UDim(1.0f, -105.0f * s - 26.0f)});
    closeBar->setSize(CEGUI::USize(CEGUI::UDim(0.0f, 28.0f), CEGUI::UDim(0.0f, 26.0f)));
    silenceBox->setPosition(fromBottom(10.0f, -130.0f * s));
    silenceBox->setSize(CEGUI::USize(CEGUI::UDim(0.35f, 0.0f), CEGUI::UDim(0.0f, 25.0f * s)));
    setTextColours(silenceBox);
    // The window is aligned to its parent's bottom, so the negative offset lifts the whole chat
    // above that edge.
    window->setPosition(pixels(0.0f, -20.0f * scale));
    fitHeight();
}

void PantallaChat::layoutOpening(float t) {
    const float s = lineScale;
    // With a line scale of 1 and five lines the history grows from 52 to 97 pixels, while its top
    // moves from -50 to -121. At t = 0.5 it is 74.5 high with its top at -85.5.
    const float open = LINE_HEIGHT * s * static_cast<float>(visibleLines) + 8.0f;
    const float closed = 52.0f * s;
    const float historyHeight = closed + (open - closed) * t;
    const float historyY = (2.0f - closed) + ((-open - 24.0f * s) - (2.0f - closed)) * t;
    history->setHeight(CEGUI::UDim(0.0f, historyHeight));
    history->setYPosition(CEGUI::UDim(1.0f, historyY));
    // The list stands beside both the history and the input, so it takes the height of the two
    // together.
    userList->setHeight(CEGUI::UDim(0.0f, historyHeight + input->getPixelSize().d_height));
    userList->setYPosition(CEGUI::UDim(1.0f, historyY));
    // At t = 0 the input's top lies on the window's bottom edge, out of sight; it rises by its own
    // height of 25 scaled pixels.
    input->setYPosition(CEGUI::UDim(1.0f, -25.0f * s * t));
    silenceBox->setYPosition(CEGUI::UDim(1.0f, historyY - 25.0f * s));
    closeBar->setYPosition(CEGUI::UDim(1.0f, historyY - 24.0f));
}

void PantallaChat::fitHeight() {
    // Read from the widgets' present pixel sizes, so it has to run after they are laid out. A list
    // of 122 and a box of 25 give 157. As the window and its children hang from the bottom edge, a
    // new height adds or removes room at the top without moving them.
    const float height = userList->getPixelSize().d_height + silenceBox->getPixelSize().d_height + 10.0f;
    window->setHeight(CEGUI::UDim(0.0f, height));
}

void PantallaChat::reapplyLayout() {
    // In mid-transition afterUpdate works out the right t itself; at rest the end position of the
    // current state is applied.
    if (opening || closing)
        afterUpdate();
    else if (inputOpen)
        layoutOpening(1.0f);
    else
        layoutClosing(1.0f);
    // The close button is placed by its container, which is told to arrange its children at once.
    if (auto* container = dynamic_cast<CEGUI::LayoutContainer*>(closeBar)) container->layout();
    // The chat's own height follows the layout just applied.
    fitHeight();
}

// ---- idle fade -------------------------------------------------------------------------------------------

void PantallaChat::restartIdleFade() {
    // While closed, the history takes this whole minute to go from half alpha to invisible.
    idleTimer.fadeInMs = 60000;
    restartFromZero(idleTimer);
}

void PantallaChat::startQuickIdleFade() {
    // The same fade in under a third of a second, for when open() is asked to get the chat out of
    // the way.
    idleTimer.fadeInMs = 300;
    idleTimer.fadeIn();
}

std::string PantallaChat::historyFont() const {
    // Asked of the widget, so it follows whatever applyFonts has set; wrapComplexText uses it to
    // return to the normal font after a stretch of other characters.
    return cegui07::getProperty(history, "Font");
}
