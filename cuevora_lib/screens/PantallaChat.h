// The chat of the online room: a strip at the bottom left of the game with the message history,
// one input line, the room's users in two groups (with their state, colour and icon), a box
// with which the local user turns the chat off, and a close button. Closed, it shows the last
// two lines, which fade away within a minute; open, the whole history, the input line with the
// focus and the close bar. Opening and closing slide and fade the widgets in 250 ms, eased by
// logEaseOut(0.215, 50000).
//
// Every text is CEGUI markup. Peer texts (messages and display names) are first made valid
// UTF-8 and escaped, so that no markup from a peer takes effect; the chat then adds its own
// colour, prefix and font tags around them. Lines come only from the match manager's chat
// store, the user rows from the room's events. A user row owns its record; the record is freed
// with its row. Graphics thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FadeTimer.h"
#include "gui/CeguiAdapter.h"
#include "gui/PantallaGUI.h"
#include "gui/PantallasPartido.h"

namespace CEGUI {
class EventArgs;
class Listbox;
class ListboxItem;
class PopupMenu;
class Scrollbar;
class Window;
}  // namespace CEGUI

struct ChatMessage;
class Jugador;
class MotorChat;
class SistemaVentanas;

/// The record of a user row of the chat's list.
struct ChatUserRow {
    Jugador* user = nullptr;      ///< the room user (not owned)
    std::int32_t group = 0;       ///< 0 the first group, any other value the second
    std::uint16_t state = 0;      ///< 0 chat off, 4 chat on, 16 offline
};

class PantallaChat : public ChatInterface {
public:
    /// Row states and flags.
    static constexpr int STATE_CHAT_OFF = 0;
    static constexpr int STATE_CHAT_ON = 4;
    static constexpr int STATE_OFFLINE = 16;
    static constexpr int FLAG_LOCAL = 1;
    static constexpr int FLAG_FIRST_GROUP = 2;
    static constexpr int FLAG_IN_MATCH = 8;

    /// Builds the chat as a child of `parent` (the room screen) for a screen of `viewport`
    /// pixels at `scale`; `reporter` (may be null) opens the report window. `motor` is the
    /// match manager as the chat sees it (the one over `game` when null).
    PantallaChat(Vista* view, JuegoBillar* game, GUIWindow* parent, SistemaVentanas* reporter, float scale,
                 ScreenSize viewport, std::shared_ptr<MotorChat> motor = nullptr);
    ~PantallaChat() override;

    // ---- the chat's operations ----------------------------------------------------------------
    void clear() override;
    void fetchNewMessages() override;
    void open(bool open, bool quickFade) override;
    void addUser(Jugador* user, std::int32_t group, bool announce) override;
    void refreshUsers() override;
    void removeUser(std::int32_t userId, std::int32_t group) override;
    void markUserOffline(std::int32_t userId) override;
    void setSilenceBoxLocked(bool locked) override;
    void setScale(float scale) override;
    std::uint16_t getVisibleLines() override { return visibleLines; }
    void setVisibleLines(std::uint16_t lines) override;
    void setUserState(std::int32_t userId, int state) override;
    void setIdleFade(bool longFade) override;
    void setFlag(bool) override {}
    bool hasPendingInput() override;
    void focusInput() override;

    /// Visible and with the input open.
    bool capturesInput() override;
    /// Lays the widgets out for a screen of `width` × `height` (the chat keeps its own size).
    void resize(int width, int height) override;
    /// The per-frame step: the silence box, the opening or closing, the idle fade.
    void afterUpdate() override;

    // ---- actions (event handlers; each answers true) --------------------------------------------
    /// Sends the trimmed input line; the line empties only when the manager takes it.
    bool sendInput();
    /// The silence box was clicked: the local user's flag, the room event, the server message.
    bool onChatSilenceToggled();
    /// Opens the pop-up menu over the user row under the pointer (not the local user's own).
    bool onUserListClicked(const CEGUI::EventArgs& args);
    bool closePopup();
    bool onReport();
    bool onMute();
    bool onUnmute();
    bool onCloseClicked();

    // ---- formatting -----------------------------------------------------------------------------
    /// The line of `message` by its kind, shown and kept in the history.
    void formatMessage(const ChatMessage& message);
    /// `text` drawn in the font of "default_complex_font" when it holds a byte of 128 or more,
    /// then back to `fontName` (when not empty); otherwise `text` unchanged.
    static std::string wrapComplexText(const std::string& text, const std::string& fontName);
    /// A peer's text made safe for markup: valid UTF-8 (bad bytes become U+FFFD), every "["
    /// escaped.
    static std::string peerText(const std::string& text);
    /// The flags of a row of `user` in `group` with `state`.
    int userFlags(const Jugador* user, std::int32_t group, int state) const;
    /// The text of a user row.
    std::string formatUserRow(const Jugador* user, int flags) const;
    std::string userStatusIcon(int flags, std::int32_t userId) const;
    static std::string userColourTag(int flags);

    // ---- the user list --------------------------------------------------------------------------
    /// The first row whose record's user has id `userId`, in any group; null when none.
    CEGUI::ListboxItem* findUserRow(std::int32_t userId) const;
    /// The record of `row`, or null (headers and the spacer).
    static ChatUserRow* rowRecord(const CEGUI::ListboxItem* row);
    /// True while `record` belongs to a row of the list.
    bool isUserRowValid(const ChatUserRow* record) const;

    // ---- layout ---------------------------------------------------------------------------------
    void layoutWidgets(int screenWidth);
    /// The layout between closed (t = 0) and open (t = 1).
    void layoutOpening(float t);
    void layoutClosing(float t) { layoutOpening(1.0f - t); }
    /// The chat's own height: the user list, the silence box and 10 pixels.
    void fitHeight();
    /// The chat fonts for the scale and the line scale; the rows are drawn again.
    void applyFonts();
    /// The first size from `n` to 20 whose alias "chat_" + size names a font; 0 when none.
    static int chatFontSizeAtLeast(int n);

    // ---- widgets --------------------------------------------------------------------------------
    CEGUI::Window* history = nullptr;
    CEGUI::Scrollbar* historyScrollbar = nullptr;
    CEGUI::Window* input = nullptr;
    CEGUI::PopupMenu* popup = nullptr;
    CEGUI::Window* reportItem = nullptr;
    CEGUI::Window* muteItem = nullptr;
    CEGUI::Window* unmuteItem = nullptr;
    CEGUI::Listbox* userList = nullptr;
    CEGUI::Window* silenceBox = nullptr;
    CEGUI::Window* closeBar = nullptr;
    CEGUI::Window* closeButton = nullptr;
    /// The headers of the two groups and the spacer between them.
    CEGUI::ListboxItem* firstHeader = nullptr;
    CEGUI::ListboxItem* spacer = nullptr;
    CEGUI::ListboxItem* secondHeader = nullptr;

    // ---- state ----------------------------------------------------------------------------------
    std::vector<std::int32_t> mutedUsers;
    bool inputOpen = false;
    std::int32_t lastMessageId = 0;
    float scale = 1.0f;
    float lineScale = 11.0f;
    bool opening = false;
    bool closing = false;
    FadeTimer transitionTimer{1.0f, 0.0f, 10000000, 250, 5000};
    FadeTimer idleTimer{1.0f, 0.0f, 10000000, 60000, 1};
    std::string fullHistory;
    std::deque<std::string> recentLines;
    std::uint16_t visibleLines = 6;
    EasingCurve easing;
    SistemaVentanas* reporter = nullptr;
    int viewportWidth = 0;
    int viewportHeight = 0;
    std::shared_ptr<MotorChat> motor;
    /// The records the pop-up's items act on.
    ChatUserRow* reportRecord = nullptr;
    ChatUserRow* muteRecord = nullptr;
    ChatUserRow* unmuteRecord = nullptr;

private:
    void buildWidgets();
    void initUserList();
    /// Empties the list (freeing every record) and puts the headers and the spacer back.
    void rebuildUserList();
    /// Every user row redrawn with its state; the headers' texts again.
    void refreshUserRows();
    /// Appends `line` to the recent lines, shows it and keeps it in the full history.
    void appendLine(const std::string& line);
    void showRecentLines();
    void setHistoryText(const std::string& text);
    void restartIdleFade();
    void startQuickIdleFade();
    void reapplyLayout();
    /// Removes `row` from the list; the pop-up forgets its record.
    void removeRow(CEGUI::ListboxItem* row);
    /// The font name of the history window (empty when it has none of its own).
    std::string historyFont() const;

    /// The history's text as the chat set it (its window holds the same).
    std::string historyText;
    std::vector<cegui07::EventConnection> subscriptions;
};
