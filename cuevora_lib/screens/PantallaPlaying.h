// The online room screen under the game. It has no content of its own over the table; it
// carries the choice pop-up, from which the player switches the running rule set to another
// of its sub-rule sets (a drill of a drill collection: its difficulty, the current player's
// completions and best score, a description and a picture), and the room master's window, in which the users of the online room are arranged into
// two sides for the next match (three lists: the room in the middle, the sides left and right;
// arrows and drag and drop move users between them) and sent to the game server, and the
// notice "Room master is configuring the next match" drawn with FTGL while another user
// configures. The window system drives both from the room's events. Peer texts (names,
// country codes) never enter CEGUI markup raw. Graphics thread only; the room's data is read
// from copies the engine takes under its room lock.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/CeguiAdapter.h"
#include "gui/PantallasPartido.h"

namespace CEGUI {
class EventArgs;
class Listbox;
class ListboxTextItem;
class DrawableQuad;
class Window;
}  // namespace CEGUI

class FTFont;
class Jugador;
class ReglasBillar;
class TextureStage;

/// The English relative age of the choice pop-up's best score for an age of `ms`
/// milliseconds: "a few seconds ago" up to a minute (and for ages from the future), then
/// minutes, hours, days, weeks, months and years ago. 28 and 29 days read "4 weeks ago" and
/// 360 to 364 days "11 months ago".
std::string formatTimeAgo(std::int64_t ms);

class PantallaPlaying : public PlayingInterface {
public:
    /// Builds the choice pop-up (hidden), then the room window (hidden), its lists, headers,
    /// arrows and confirm button, the drag ghost and the notice, then sizes itself to `size`
    /// and lays the room window out.
    PantallaPlaying(Vista* view, JuegoBillar* game, ScreenSize size);
    ~PantallaPlaying() override;

    /// Draws the notice while it is active; true.
    bool update() override;
    /// The screen visible with its room window visible, or with a window over the game that
    /// takes input (a child window whose own capturesInput holds: the pause menu, say).
    bool capturesInput() override;
    /// Places the notice, sizes the choice pop-up and lays the room window out for a display
    /// of `width` × `height`.
    void resize(int width, int height) override;
    /// Hides the screen and lets the cached pictures of the choice pop-up go.
    void hide() override;

    /// Fills the choice pop-up with the sub-rule sets of `reglas` (the active one selected)
    /// and opens it; nothing while it is open, so a repeated request keeps the player's row.
    void showChoiceList(ReglasBillar* reglas) override;
    /// The pop-up's keys: F2 hides it, arrow up and down move the selection with wrap-around
    /// and scroll the row into view. Every key counts as handled.
    bool onChoiceKey(const CEGUI::EventArgs& args);
    /// Hides the pop-up. True.
    bool onChoiceClose();
    /// Hands the selected sub-rule set's identifier to the match engine and hides the pop-up
    /// when the engine takes it; an error goes to the message box and the pop-up stays. True.
    bool onChoiceAccept();
    /// Shows the selected sub-rule set's difficulty, the current player's completions and
    /// best score with its age, the description and the picture. True.
    bool showChallengeInfo();

    void refreshPlayerLists() override;
    void addPlayerItem(const OnlineMatchConfigurationPlayer& player, int list) override;
    void formatPlayerItem(const OnlineMatchConfigurationPlayer& player) override;
    void removePlayerItem(std::int32_t userId) override;
    TextoTemporal& configuringNotice() override { return *timedText; }

    /// Places the headers, lists and arrows in the room window's current size.
    void layoutRoom();
    /// Sends the sides as the next match's configuration, or says why not. True.
    bool onConfirm();
    /// Moves every selected row of list `from` to list `to`, deselected. True.
    bool moveSelected(int from, int to);
    bool onDragStart(const CEGUI::EventArgs& args);
    bool onDragMove(const CEGUI::EventArgs& args);
    bool onDrop(const CEGUI::EventArgs& args);
    bool onDragEnd(const CEGUI::EventArgs& args);

    /// The text of a user's row: the flag, the escaped display name (faint when `faint`) and
    /// the rating truncated to an integer.
    static std::string rowText(const Jugador& user, bool faint);
    /// The flag image name for a nationality: a code of two lower-case letters that the
    /// "Countries" imageset holds, otherwise the blank "zz".
    static std::string flagName(const std::string& nationality);

    /// The row of `userId`, or null.
    CEGUI::ListboxTextItem* findRow(std::int32_t userId) const;

    /// The choice pop-up: its list of sub-rule sets (each row's user data is the set), the
    /// details panel with its texts and picture, and the close and accept buttons.
    CEGUI::Window* choicePopup = nullptr;
    CEGUI::Window* choiceAccept = nullptr;
    CEGUI::Window* choiceClose = nullptr;
    CEGUI::Listbox* choiceList = nullptr;
    CEGUI::Window* detailsPanel = nullptr;
    CEGUI::DrawableQuad* picture = nullptr;
    CEGUI::Window* descriptionText = nullptr;
    CEGUI::Window* levelText = nullptr;
    CEGUI::Window* timesCompletedText = nullptr;
    CEGUI::Window* bestScoreText = nullptr;
    CEGUI::Window* choiceButtons = nullptr;
    /// The pictures shown so far, one per sub-rule set, until the screen hides.
    std::map<ReglasBillar*, std::shared_ptr<TextureStage>> pictureCache;

    CEGUI::Window* roomWindow = nullptr;
    CEGUI::Window* confirmButton = nullptr;
    CEGUI::Window* hint = nullptr;
    /// "<<" and ">>" of the first gap's upper and the second gap's upper place, then ">>" and
    /// "<<" of their lower places.
    std::array<CEGUI::Window*, 4> arrows{};
    /// 0 the middle list (the room), 1 the left side, 2 the right side.
    std::vector<CEGUI::Listbox*> playerLists;
    std::vector<CEGUI::Window*> listHeaders;
    /// Every row the screen made; it owns them (the lists do not delete their rows).
    std::vector<CEGUI::ListboxTextItem*> rows;
    /// Where the ghost started and where the cursor was when the drag began, room-window pixels.
    std::array<float, 2> dragStart{0, 0};
    std::array<float, 2> grabPoint{0, 0};
    CEGUI::Window* dragGhost = nullptr;
    CEGUI::Listbox* ghostList = nullptr;
    std::list<CEGUI::ListboxTextItem*> draggedRows;
    /// The notice and its font.
    std::shared_ptr<FTFont> timedTextFont;
    std::unique_ptr<TextoTemporal> timedText;
    int screenWidth = 0;
    int screenHeight = 0;
    /// The screen's event subscriptions, ended before its windows go.
    std::vector<cegui07::EventConnection> subscriptions;

private:
    // The index of `list` in playerLists, or -1.
    int listIndex(const CEGUI::Window* list) const;
    // Clears the three lists and destroys every row.
    void destroyRows();
    // Points each listed row back at its list (the ghost list borrows rows while dragging).
    void reownRows();
    // Builds the choice pop-up and its contents.
    void buildChoicePopup();
    // The sub-rule set of the selected row of the choice list, or null.
    ReglasBillar* selectedChoice() const;
    // The cursor in room-window pixels.
    std::array<float, 2> cursorInRoom() const;
};
