// What the window system asks of the match screens it builds: the chat (its abstract interface,
// which the room events and the renderer drive too), the online room screen, the match loading
// screen, the result screen and the connection-error form. The screens themselves live above the GUI framework and derive
// from these; until they are built the window system makes stand-ins of these classes, which
// show and hide like screens and otherwise do nothing. Graphics thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/PantallaGUIAnimada.h"

class Jugador;
class OnlineMatchConfigurationPlayer;
class ResultadoPartido;
class ReglasBillar;
class TextoTemporal;

/// The room's chat as the room events, the renderer and the window system drive it.
class ChatInterface : public PantallaGUIAnimada {
public:
    using PantallaGUIAnimada::PantallaGUIAnimada;

    /// Empties the user list, the lines, the history and the input line.
    virtual void clear() = 0;
    /// Shows the messages of the chat store that came after the last one taken.
    virtual void fetchNewMessages() = 0;
    /// Shows the chat and opens (`open`) or closes its input; `quickFade` hastens the fading.
    virtual void open(bool open, bool quickFade) = 0;
    /// Adds the user's row (or updates it) in `group`; `announce` adds a notice line.
    virtual void addUser(Jugador* user, std::int32_t group, bool announce) = 0;
    /// Rebuilds the rows of the users of the match being prepared.
    virtual void refreshUsers() = 0;
    /// Removes the first row of user `userId` in `group`.
    virtual void removeUser(std::int32_t userId, std::int32_t group) = 0;
    /// The user went offline.
    virtual void markUserOffline(std::int32_t userId) = 0;
    /// Locks (true) or unlocks the box that turns the local user's chat off.
    virtual void setSilenceBoxLocked(bool locked) = 0;
    /// The chat's scale: fonts, line height and layout.
    virtual void setScale(float scale) = 0;
    /// History lines of the open chat.
    virtual std::uint16_t getVisibleLines() = 0;
    virtual void setVisibleLines(std::uint16_t lines) = 0;
    /// Stores `state` (0 chat off, 4 on, 16 offline) in the user's row.
    virtual void setUserState(std::int32_t userId, int state) = 0;
    /// The closed chat fades away in 60 s (`longFade`) or in 1 s.
    virtual void setIdleFade(bool longFade) = 0;
    /// Kept for the renderer's set-up; no effect on the chat.
    virtual void setFlag(bool flag) = 0;
    /// True while the input is open and holds text.
    virtual bool hasPendingInput() = 0;
    /// Gives the input line the keyboard focus.
    virtual void focusInput() = 0;
};

/// The chat of a program without a room: every operation does nothing, every query is false.
class PantallaChatFake : public ChatInterface {
public:
    using ChatInterface::ChatInterface;
    void clear() override {}
    void fetchNewMessages() override {}
    void open(bool, bool) override {}
    void addUser(Jugador*, std::int32_t, bool) override {}
    void refreshUsers() override {}
    void removeUser(std::int32_t, std::int32_t) override {}
    void markUserOffline(std::int32_t) override {}
    void setSilenceBoxLocked(bool) override {}
    void setScale(float) override {}
    std::uint16_t getVisibleLines() override { return 0; }
    void setVisibleLines(std::uint16_t) override {}
    void setUserState(std::int32_t, int) override {}
    void setIdleFade(bool) override {}
    void setFlag(bool) override {}
    bool hasPendingInput() override { return false; }
    void focusInput() override {}
    bool capturesInput() override { return false; }
};

/// The online room screen under the game as the room's events drive it: the room master's
/// lists of users and the notice shown while another user configures the next match.
class PlayingInterface : public PantallaGUI {
public:
    using PantallaGUI::PantallaGUI;

    /// Refills the three lists from the room's configuration and shows the room window;
    /// nothing while the room window is visible.
    virtual void refreshPlayerLists() = 0;
    /// Adds the row of `player`'s user to list `list` (0 middle, 1 left, 2 right), or only
    /// rewrites its text when the user has a row; nothing for a user not in the room.
    virtual void addPlayerItem(const OnlineMatchConfigurationPlayer& player, int list) = 0;
    /// Rewrites the text of the row of `player`'s user; nothing when it has none.
    virtual void formatPlayerItem(const OnlineMatchConfigurationPlayer& player) = 0;
    /// Takes the first row of user `userId` out of every list and destroys it; nothing when
    /// the user has none.
    virtual void removePlayerItem(std::int32_t userId) = 0;
    /// The notice "Room master is configuring the next match" (never null).
    virtual TextoTemporal& configuringNotice() = 0;
    /// Opens the pop-up that offers the sub-rule sets of `reglas`, the renderer's request
    /// (the stand-in offers nothing).
    virtual void showChoiceList(ReglasBillar*) {}
};

/// The screen shown while a match loads. The stand-in keeps the picture's path.
class CargaPartidoInterface : public PantallaGUIAnimada {
public:
    using PantallaGUIAnimada::PantallaGUIAnimada;
    /// Replaces the background picture (a UTF-8 path).
    virtual void setBackgroundImage(const std::string& path) { backgroundImage = path; }
    /// The status line (the renderer's text, already ending in "...") and the progress in
    /// percent.
    virtual void setProgress(const std::string& status, float percent) {
        statusText = status;
        progress = percent;
    }
    /// The last picture asked for.
    std::string backgroundImage;
    /// The last status line and progress given.
    std::string statusText;
    float progress = 0;
};

/// The match result over the table. The stand-in shows itself as the Part's screen would,
/// without content.
class ResultadoPartidoInterface : public PantallaGUIAnimada {
public:
    using PantallaGUIAnimada::PantallaGUIAnimada;
    /// The final result of `competitors` (Exit, Rematch and View replay).
    virtual void showFinalResult(const std::vector<Jugador*>& competitors, std::shared_ptr<ResultadoPartido> result,
                                 int unused);
    /// The standings between games (shown only for exactly two competitors).
    virtual void showPartialResult(const std::vector<Jugador*>& competitors,
                                   std::shared_ptr<ResultadoPartido> result, int unused);
    /// The start form of an online session: only Exit.
    virtual void showExitOnly();
};

/// The replay viewer as the window system drives it.
class ReplayViewerInterface {
public:
    virtual ~ReplayViewerInterface() = default;
    /// The transport follows the replay shown; every frame of the replay view.
    virtual void updatePlayback() = 0;
    /// Whether the viewer's save form is open.
    virtual bool isSaveFormVisible() = 0;
};

/// The form shown inside the message box while the connection to the game server is lost.
class ConnectionErrorInterface : public GUIWindow {
public:
    using GUIWindow::GUIWindow;
    /// One step of the message's pulse at program clock `now` (ms).
    virtual void blink(std::uint32_t now) {}
};
