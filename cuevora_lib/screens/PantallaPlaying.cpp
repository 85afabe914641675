/*
 * Builds and drives two windows over a running match: a room window, where users are sorted into
 * an unassigned column and two sides, and a pop-up that picks one rule set out of several and
 * shows its records. Both are built hidden by the constructor and react through CEGUI event
 * subscriptions, which the destructor cuts before the rows go. Room rows are owned by the screen
 * and shared between list boxes by pointer, so a row has to leave its lists before it is deleted.
 * The confirmed sides travel back to the game as a configuration copy with its teams replaced. A
 * timed notice is drawn in plain OpenGL beside the CEGUI windows, at a place that resize works
 * out.
 */
#include "screens/PantallaPlaying.h"

#include <CEGUI/CEGUI.h>
#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "foundation/FontSelector.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/DrawableQuad.h"
#include "gui/FontTable.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIWindow.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/SistemaVentanas.h"
#include "gui/WidgetBuilder.h"
#include "match/JuegoBillar.h"
#include "platform/Paths.h"
#include "players/Jugador.h"
#include "players/OnlineMatchConfiguration.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "render/TextoTemporal.h"
#include "rules/GameRulesDrillBase.h"
#include "rules/ReglasBillar.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"

namespace {

// The room window's size in pixels. At 900 by 450, layoutRoom gives three columns of about 257
// pixels with lists 350 high, which are the numbers used in the notes further down.
constexpr float ROOM_WIDTH = 900.0f;
constexpr float ROOM_HEIGHT = 450.0f;
constexpr float ROOM_MIN_WIDTH = 750.0f;
constexpr float ROOM_MIN_HEIGHT = 300.0f;
constexpr float ROOM_Y = -0.1f;
constexpr float MARGIN = 14.0f;
// The space between two columns, which also holds a pair of arrows. Two gaps must add up to
// CONFIRM_WIDTH (100), because layoutRoom subtracts the button's width where the gaps belong.
constexpr float GAP = 50.0f;
constexpr float HEADER_HEIGHT = 20.0f;
constexpr float HEADER_SPACE = 6.0f;
constexpr float ABOVE_CONFIRM = 16.0f;
constexpr float CONFIRM_WIDTH = 100.0f;
constexpr float CONFIRM_HEIGHT = 30.0f;
constexpr float ARROW_WIDTH = 30.0f;
constexpr float ARROW_HEIGHT = 25.0f;
constexpr float ARROW_HEIGHT_SHARE = 0.4f;
constexpr float ARROW_SPACE = 10.0f;
constexpr float GHOST_WIDTH = 250.0f;
constexpr float GHOST_HEIGHT = 36.0f;
constexpr const char* LABEL_COLOURS = "tl:AAFFFFFF tr:AAFFFFFF bl:AAFFFFFF br:AAFFFFFF";

constexpr const char* NOTICE_FONT = "../datafiles/fonts/exo2/Exo2-Bold.otf";
constexpr unsigned NOTICE_SIZE = 34;
constexpr std::uint32_t NOTICE_FADE_MS = 250;
constexpr const char* NOTICE_TEXT = "Room master is configuring the next match";
// The pop-up's share of the display height; the notice sits above the pop-up's top.
constexpr float POPUP_HEIGHT_SHARE = 0.65f;

// The image name flagName falls back to, so a row has a flag slot even when the nationality cannot
// be shown.
constexpr const char* BLANK_FLAG = "zz";
// The rating's font, named in the rows' markup: CEGUI throws while drawing a missing one.
constexpr const char* RATING_FONT = "SuiGeneris_8";
// Dictionary entries for the two refusals of onConfirm: nobody on either side, and a placed user
// whose getPresente is not zero.
constexpr int NO_SIDE_TEXT = 410;
constexpr int UNAVAILABLE_TEXT = 411;

// The choice pop-up.
constexpr float POPUP_WIDTH = 900.0f;
constexpr float POPUP_HEIGHT = 250.0f;
constexpr float POPUP_WIDTH_SHARE = 0.75f;
constexpr const char* POPUP_FONT = "roboto_regular_12";
constexpr float LIST_SHARE = 0.35f;
constexpr float DETAILS_MARGIN = 30.0f;
constexpr float BELOW_LIST = 50.0f;
constexpr float FIGURE_SHARE = 0.33f;
constexpr float FIGURE_HEIGHT = 90.0f;
constexpr float FIGURE_Y = 10.0f;
constexpr float DESCRIPTION_Y = 100.0f;
constexpr float PICTURE_Y = 120.0f;
constexpr float PICTURE_GAP = 20.0f;
constexpr std::size_t PICTURE_MIN_LINES = 4;
constexpr float CHOICE_BUTTON_HEIGHT = 30.0f;
constexpr float CHOICE_BUTTONS_Y = -10.0f;
constexpr float O_WIDTH_SHARE = 0.9f;
constexpr const char* DETAILS_COLOURS = "tl:CCFFFFFF tr:CCFFFFFF bl:CCFFFFFF br:CCFFFFFF";
// Keyboard scan codes, compared with what keyEventScanCode returns, not character codes.
constexpr unsigned F2_KEY = 60;
constexpr unsigned ARROW_UP_KEY = 200;
constexpr unsigned ARROW_DOWN_KEY = 208;

// Ages in milliseconds.
constexpr std::int64_t MINUTE_MS = 60000;
constexpr std::int64_t HOUR_MS = 3600000;

// A figure of the details panel: its grey caption over its value in the large font.
std::string figureText(const char* caption, const std::string& bigFont) {
    return std::string("[colour='FF999999']") + caption + "\n[colour='FFFAFAFA'][font='" + bigFont + "']";
}

// Wall-clock time since the system clock's epoch, since it is compared with a stored record time.
// A steady clock would not do, as its zero point means nothing to a saved value.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The CEGUI font an alias resolves to, loaded when CEGUI lacks it; empty when it cannot be
// (a text naming a missing font makes CEGUI throw while drawing).
std::string loadedFont(const char* alias) {
    const std::string font = FontSelector::instance().getFont(alias);
    if (font.empty()) return font;
    try {
        ensureCeguiFont(font, font);
        return font;
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Font ") + font + " not loaded: " + std::string(error.what()));
        return {};
    }
}

// The lists the four arrows move between: from, to.
constexpr int ARROW_MOVES[4][2] = {{0, 1}, {0, 2}, {1, 0}, {2, 0}};

// Returns null after logging when the face cannot be opened, so the failure does not stop the
// screen from being built.
std::shared_ptr<FTFont> openNoticeFont() {
    const std::string path = platform::resolvePath(std::string_view(NOTICE_FONT)).string();
    // A buffer font draws each string it is given: a texture font would lay out every glyph of
    // the face in one texture at its first use (16 MB for this face at this size).
    auto font = std::make_shared<FTBufferFont>(path.c_str());
    if (font->Error() != 0) {
        anotarDiagnostico(std::string("Room notice font not loaded: ") + path);
        return nullptr;
    }
    // At 72 dots per inch a point is one pixel, so the size is in pixels, the unit of update's
    // projection.
    font->FaceSize(NOTICE_SIZE, 72);
    font->UseDisplayList(true);
    return font;
}

// The flag belongs to a single window and is not passed down, hence the walk through the whole
// tree. Children added after the call are not covered, so it has to run once the window is
// complete.
void passMouseThrough(CEGUI::Window* window) {
    window->setMousePassThroughEnabled(true);
    for (std::size_t i = 0; i < window->getChildCount(); ++i) passMouseThrough(window->getChildAtIdx(i));
}

// The user pointer is put in the row by addPlayerItem and is borrowed: deleting a row leaves the
// user alone, and the user has to outlive the row.
Jugador* rowUser(const CEGUI::ListboxItem* row) { return static_cast<Jugador*>(row->getUserData()); }

}  // namespace

// The order matters in several places. The pop-up and the notice must exist before resize, which
// uses both, and the arrows, headers and lists before layoutRoom, which indexes them without
// checks.
PantallaPlaying::PantallaPlaying(Vista* view_, JuegoBillar* game_, ScreenSize size)
    : PlayingInterface(view_, game_, size) {
    buildChoicePopup();
    createChildWindow(roomWindow, "Felt9/ModernFrameWindow", {CEGUI::UDim(0.0f, 0.0f), CEGUI::UDim(ROOM_Y, 0.0f)},
                      window, nullptr, pixels(ROOM_WIDTH, ROOM_HEIGHT));
    roomWindow->setMinSize({CEGUI::UDim(0.0f, ROOM_MIN_WIDTH), CEGUI::UDim(0.0f, ROOM_MIN_HEIGHT)});
    roomWindow->hide();
    cegui07::setProperty(roomWindow, "TitlebarEnabled", "False");
    cegui07::setProperty(roomWindow, "FrameEnabled", "True");
    cegui07::setProperty(roomWindow, "SizingEnabled", "False");
    roomWindow->setHorizontalAlignment(CEGUI::HA_CENTRE);
    roomWindow->setVerticalAlignment(CEGUI::VA_CENTRE);

    createChildWindow(confirmButton, "Felt9/Button", pixels(-MARGIN, -MARGIN), roomWindow, "_406_",
                      pixels(CONFIRM_WIDTH, CONFIRM_HEIGHT));
    cegui07::setSize(confirmButton, pixels(CONFIRM_WIDTH, CONFIRM_HEIGHT));
    confirmButton->setHorizontalAlignment(CEGUI::HA_RIGHT);
    confirmButton->setVerticalAlignment(CEGUI::VA_BOTTOM);

    createChildWindow(hint, "Felt9/StaticText", pixels(MARGIN, -12.0f), roomWindow, "_407_",
                      {CEGUI::UDim(1.0f, -150.0f), CEGUI::UDim(0.0f, 30.0f)});
    cegui07::setProperty(hint, "TextColours", LABEL_COLOURS);
    hint->setVerticalAlignment(CEGUI::VA_BOTTOM);

    // Texts in the order of ARROW_MOVES. List 0 is the middle column, so moving 0 to 1 points
    // left, 0 to 2 right, 1 to 0 right and 2 to 0 left.
    const char* arrowTexts[4] = {"<<", ">>", ">>", "<<"};
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        createChildWindow(arrows[i], "Felt9/TextButton", pixels(0, 0), roomWindow, arrowTexts[i],
                          pixels(ARROW_WIDTH, ARROW_HEIGHT));
        cegui07::setSize(arrows[i], pixels(ARROW_WIDTH, ARROW_HEIGHT));
        cegui07::setProperty(arrows[i], "NormalTextColour", "FFFFFFFF");
        // Copied into locals so that the handler captures plain values: the loop counter is gone
        // by the time a click arrives.
        const int from = ARROW_MOVES[i][0];
        const int to = ARROW_MOVES[i][1];
        subscriptions.push_back(cegui07::subscribeEvent(arrows[i], cegui07::EventMouseClick,
                                [this, from, to](const CEGUI::EventArgs&) { return moveSelected(from, to); }));
    }

    subscriptions.push_back(cegui07::subscribeEvent(confirmButton, cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onConfirm(); }));
    // From here until the lists and headers have been created below, nothing may resize the room
    // window: the handler would index vectors that are still empty.
    subscriptions.push_back(cegui07::subscribeEvent(roomWindow, cegui07::EventSized, [this](const CEGUI::EventArgs&) {
        layoutRoom();
        return true;
    }));
    subscriptions.push_back(cegui07::subscribeEvent(roomWindow, cegui07::EventMouseMove, [this](const CEGUI::EventArgs& a) { return onDragMove(a); }));
    // The pointer leaving the room window's area ends a drag; its surface it leaves already for
    // any list or button inside it.
    subscriptions.push_back(cegui07::subscribeEvent(roomWindow, "MouseLeavesArea", [this](const CEGUI::EventArgs& a) { return onDragEnd(a); }));
    subscriptions.push_back(cegui07::subscribeEvent(roomWindow, cegui07::EventMouseButtonUp, [this](const CEGUI::EventArgs& a) { return onDragEnd(a); }));

    // An empty name means that no such font was found. The lists then keep the font they have from
    // their skin.
    const std::string complexFont = FontSelector::instance().getFont("default_complex_font");
    try {
        ensureCeguiFont(RATING_FONT, RATING_FONT);
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Room list font not loaded: ") + std::string(error.what()));
    }
    // The ghost is a child of the room window, so its position is given in the room's own pixels,
    // the same ones cursorInRoom returns.
    dragGhost = cegui07::createWindow("DefaultWindow", "");
    cegui07::addChildWindow(roomWindow, dragGhost);
    cegui07::setSize(dragGhost, pixels(GHOST_WIDTH, GHOST_HEIGHT));
    dragGhost->hide();
    dragGhost->setMousePassThroughEnabled(true);
    dragGhost->setAlpha(0.5f);
    CEGUI::Window* ghost = nullptr;
    createChildWindow(ghost, "Felt9/OnlineMatchPlayersListbox", pixels(-1.0f, -2.0f), dragGhost, nullptr,
                      pixels(GHOST_WIDTH, GHOST_HEIGHT + 2.0f));
    ghostList = static_cast<CEGUI::Listbox*>(ghost);
    // The ghost follows the cursor: neither it nor its scroll bars (shown when a row is wider
    // than the ghost) may take the button's release from the list under it.
    passMouseThrough(ghostList);
    ghostList->setShowVertScrollbar(false);
    ghostList->setShowHorzScrollbar(false);
    if (!complexFont.empty()) ghostList->setFont(complexFont);

    // Indexed by list, not by column: list 0 holds the unassigned users and lists 1 and 2 the
    // sides. The alignment follows the place on the screen, with side 1 at the left edge and side
    // 2 at the right.
    const char* headerTexts[3] = {"_408_", "_409_ 1", "_409_ 2"};
    const char* headerFormats[3] = {"HorzCentred", "LeftAligned", "RightAligned"};
    const std::string headerFont = FontSelector::instance().getFont("SuiGeneris_16");
    for (int i = 0; i < 3; ++i) {
        CEGUI::Window* list = nullptr;
        createChildWindow(list, "Felt9/OnlineMatchPlayersListbox", pixels(0, 0), roomWindow, nullptr, pixels(0, 0));
        if (!complexFont.empty()) list->setFont(complexFont);
        cegui07::setMouseCursor(list, SKIN_IMAGESET, "MouseGrab");
        // A mouse event goes first to the window under the pointer, so the lists need their own
        // handlers beside those of the room window. Without this one the ghost could stop while it
        // crosses a list.
        subscriptions.push_back(cegui07::subscribeEvent(list, cegui07::EventMouseMove, [this](const CEGUI::EventArgs& a) { return onDragMove(a); }));
        subscriptions.push_back(cegui07::subscribeEvent(list, cegui07::EventMouseButtonDown, [this](const CEGUI::EventArgs& a) { return onDragStart(a); }));
        subscriptions.push_back(cegui07::subscribeEvent(list, cegui07::EventMouseButtonUp, [this](const CEGUI::EventArgs& a) { return onDrop(a); }));
        playerLists.push_back(static_cast<CEGUI::Listbox*>(list));

        CEGUI::Window* header = nullptr;
        createChildWindow(header, "Felt9/StaticText", pixels(0, 0), roomWindow, headerTexts[i], pixels(0, 0));
        cegui07::setProperty(header, "TextColours", LABEL_COLOURS);
        if (!headerFont.empty()) header->setFont(headerFont);
        cegui07::setProperty(header, "HorzFormatting", headerFormats[i]);
        listHeaders.push_back(header);
    }
    retranslate();

    timedTextFont = openNoticeFont();
    timedText = std::make_unique<TextoTemporal>(timedTextFont, NOTICE_FADE_MS, NOTICE_FADE_MS, NOTICE_TEXT);
    timedText->setColour(0.95f, 0.95f, 0.95f, 0.9f);
    timedText->stop(true);

    resize(size.width, size.height);
    layoutRoom();
}

// Called first by the constructor. A font that fails to load is logged and the building goes on.
void PantallaPlaying::buildChoicePopup() {
    try {
        ensureCeguiFont(POPUP_FONT, POPUP_FONT);
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Choice font not loaded: ") + std::string(error.what()));
    }
    createChildWindow(choicePopup, "Felt9/ModernFrameWindow", {CEGUI::UDim(0.0f, 0.0f), CEGUI::UDim(ROOM_Y, 0.0f)},
                      window, nullptr, pixels(POPUP_WIDTH, POPUP_HEIGHT));
    choicePopup->setMinSize({CEGUI::UDim(0.0f, ROOM_MIN_WIDTH), CEGUI::UDim(0.0f, ROOM_MIN_HEIGHT)});
    cegui07::setProperty(choicePopup, "TitlebarEnabled", "False");
    cegui07::setProperty(choicePopup, "FrameEnabled", "True");
    cegui07::setProperty(choicePopup, "SizingEnabled", "False");
    choicePopup->setHorizontalAlignment(CEGUI::HA_CENTRE);
    choicePopup->setVerticalAlignment(CEGUI::VA_CENTRE);
    choicePopup->hide();

    // The panel takes what the list leaves, with 30 pixels free on both sides. In a pop-up 900
    // wide it starts at 315 + 30 = 345 and is 585 - 60 = 525 wide, so it ends at 870.
    createChildWindow(detailsPanel, "DefaultWindow", {CEGUI::UDim(LIST_SHARE, DETAILS_MARGIN), CEGUI::UDim(0.0f, 5.0f)},
                      choicePopup, nullptr,
                      {CEGUI::UDim(1.0f - LIST_SHARE, -2.0f * DETAILS_MARGIN), CEGUI::UDim(1.0f, -BELOW_LIST)});
    createChildWindow(descriptionText, "Felt9/StaticText", pixels(0.0f, DESCRIPTION_Y), detailsPanel, nullptr,
                      {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, FIGURE_HEIGHT)});
    const CEGUI::UVector2 figureSize{CEGUI::UDim(FIGURE_SHARE, 0.0f), CEGUI::UDim(0.0f, FIGURE_HEIGHT)};
    createChildWindow(levelText, "Felt9/StaticText", pixels(0.0f, FIGURE_Y), detailsPanel, nullptr, figureSize);
    // Right-aligned and then shifted left by its own width, which puts it in the middle. In a
    // panel of 525 the three figures start at 0, 178.5 and 351.75, each 173.25 wide.
    createChildWindow(timesCompletedText, "Felt9/StaticText", {CEGUI::UDim(-FIGURE_SHARE, 0.0f), CEGUI::UDim(0.0f, FIGURE_Y)},
                      detailsPanel, nullptr, figureSize);
    timesCompletedText->setHorizontalAlignment(CEGUI::HA_RIGHT);
    createChildWindow(bestScoreText, "Felt9/StaticText", pixels(0.0f, FIGURE_Y), detailsPanel, nullptr, figureSize);
    bestScoreText->setHorizontalAlignment(CEGUI::HA_RIGHT);
    for (CEGUI::Window* text : {descriptionText, levelText, timesCompletedText, bestScoreText}) {
        cegui07::setProperty(text, "TextColours", DETAILS_COLOURS);
        cegui07::setProperty(text, "VertFormatting", "TopAligned");
    }
    picture = static_cast<CEGUI::DrawableQuad*>(cegui07::createWindow("DrawableQuad"));
    cegui07::addChildWindow(detailsPanel, picture);
    picture->setPosition(pixels(0.0f, PICTURE_Y));
    // The picture's place depends on the length of the description, so it can reach past the
    // panel. Clipping cuts it at the panel's edge, before the buttons.
    picture->setClippedByParent(true);

    CEGUI::Window* list = nullptr;
    createChildWindow(list, "Felt9/DrillsListbox", pixels(0.0f, 0.0f), choicePopup, nullptr,
                      {CEGUI::UDim(LIST_SHARE, 0.0f), CEGUI::UDim(1.0f, -BELOW_LIST)});
    choiceList = static_cast<CEGUI::Listbox*>(list);
    if (!fontSuiGeneris14.empty()) choiceList->setFont(fontSuiGeneris14);
    subscriptions.push_back(cegui07::subscribeEvent(choiceList, "MouseDoubleClick", [this](const CEGUI::EventArgs&) { return onChoiceAccept(); }));
    // CEGUI raises this for selections made by code as well as by the mouse, so showChoiceList and
    // onChoiceKey refresh the details just by selecting a row.
    subscriptions.push_back(cegui07::subscribeEvent(choiceList, "SelectionChanged", [this](const CEGUI::EventArgs&) { return showChallengeInfo(); }));

    choiceButtons = cegui07::createWindow("GUIBotonera", "");
    cegui07::addChildWindow(choicePopup, choiceButtons);
    choiceButtons->setHorizontalAlignment(CEGUI::HA_RIGHT);
    choiceButtons->setVerticalAlignment(CEGUI::VA_BOTTOM);
    choiceButtons->setYPosition(CEGUI::UDim(0.0f, CHOICE_BUTTONS_Y));
    createChildWindow(choiceClose, "Felt9/Button", pixels(0.0f, 0.0f), choiceButtons, "_93_", pixels(0.0f, CHOICE_BUTTON_HEIGHT));
    createChildWindow(choiceAccept, "Felt9/Button", pixels(0.0f, 0.0f), choiceButtons, "_406_", pixels(0.0f, CHOICE_BUTTON_HEIGHT));
    subscriptions.push_back(cegui07::subscribeEvent(choiceClose, cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onChoiceClose(); }));
    subscriptions.push_back(cegui07::subscribeEvent(choiceAccept, cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onChoiceAccept(); }));

    subscriptions.push_back(cegui07::subscribeEvent(choicePopup, cegui07::EventKeyDown, [this](const CEGUI::EventArgs& a) { return onChoiceKey(a); }));
    subscriptions.push_back(cegui07::subscribeEvent(choicePopup, cegui07::EventSized, [this](const CEGUI::EventArgs&) {
        layoutRoom();
        return true;
    }));
}

PantallaPlaying::~PantallaPlaying() {
    // The windows go with the base: the pointer leaving them must no longer reach this screen.
    for (cegui07::EventConnection& subscription : subscriptions) subscription.disconnect();
    // A row in mid-drag is in the ghost as well as in its list. destroyRows empties the three
    // player lists but not the ghost, which would be left with a pointer to a deleted row.
    if (ghostList) ghostList->resetList();
    destroyRows();
}

// Returns -1 for any window that is not one of the three player lists, the ghost included. The
// drag handlers use that to turn away events from elsewhere.
int PantallaPlaying::listIndex(const CEGUI::Window* list) const {
    for (std::size_t i = 0; i < playerLists.size(); ++i)
        if (playerLists[i] == list) return static_cast<int>(i);
    return -1;
}

// The rows were created without auto-delete, so resetList merely forgets them and the loop frees
// each one once. Emptying the lists first keeps them from holding freed rows.
void PantallaPlaying::destroyRows() {
    for (CEGUI::Listbox* list : playerLists) list->resetList();
    for (CEGUI::ListboxTextItem* row : rows) delete row;
    rows.clear();
}

// A list box item knows one owner window, yet a dragged row is in two list boxes at once. Adding
// it to the ghost makes the ghost its owner, so this points each row back at the player list that
// holds it. It has to follow every change to the ghost's contents in a drag.
void PantallaPlaying::reownRows() {
    for (CEGUI::Listbox* list : playerLists)
        for (std::size_t i = 0; i < list->getItemCount(); ++i) list->getListboxItemFromIndex(i)->setOwnerWindow(list);
}

bool PantallaPlaying::update() {
    if (!timedText->isActive() || timedText->getText().empty()) return true;
    // Saves the enable flags, blend and alpha settings and the matrix mode. The matrices
    // themselves are not covered by this call, so they are pushed and popped by hand.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel and the origin is the bottom left corner, so the notice's y in resize
    // counts upwards, unlike CEGUI's coordinates. Depth 0 falls on the near plane.
    glOrtho(0, screenWidth, 0, screenHeight, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    timedText->draw();
    // The model-view matrix is popped first because that mode is still current. Popping in another
    // mode would unbalance both stacks for whatever draws next.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return true;
}

// The screen lies under the game: it takes the input only while its room window is open or one
// of the windows over the game that take input is up - the pause menu, the result, the help, a
// message box, the chat while a line is typed (a visible screen alone would keep the game's
// cursor and keys in the GUI for the whole match).
bool PantallaPlaying::capturesInput() {
    if (!isVisible()) return false;
    if (cegui07::isVisible(roomWindow, true)) return true;
    // Each child answers for itself, so a window that is up but takes no input, such as an idle
    // chat, leaves the keys to the game.
    return std::any_of(children.begin(), children.end(), [](GUIWindow* child) { return child->capturesInput(); });
}

void PantallaPlaying::resize(int width, int height) {
    PlayingInterface::resize(width, height);
    screenWidth = width;
    screenHeight = height;
    // At a height of 1080 this is 702 pixels. The notice's height on the screen and the pop-up's
    // size both derive from it.
    const float popupHeight = POPUP_HEIGHT_SHARE * static_cast<float>(height);
    try {
        const TextDimensions size = timedText->getDimensions();
        // Centres the notice: a text 600 wide on a screen of 1920 starts at 660. With a height of
        // 30 and a pop-up height of 702, y becomes 702 + 66 - 30 - 15 = 723.
        timedText->state[TextGLHandler::kX] = (static_cast<float>(width) - size[0]) * 0.5f;
        timedText->state[TextGLHandler::kY] = popupHeight + 66.0f - size[1] - 3.0f - 12.0f;
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string(error.what()));
    }
    // The width is three quarters of the screen, but no more than 900 pixels: the limit takes over
    // above a screen width of 1200.
    cegui07::setSize(choicePopup, pixels(std::min(POPUP_WIDTH_SHARE * static_cast<float>(width), POPUP_WIDTH), popupHeight));
    // Replaces the upward shift given at creation, so the pop-up is exactly centred from the first
    // resize on.
    choicePopup->setYPosition(CEGUI::UDim(0.0f, 0.0f));
    layoutRoom();
}

// The picture is detached before the cache is emptied, so it is not left showing an entry that is
// gone. The next selection loads its picture again.
void PantallaPlaying::hide() {
    PlayingInterface::hide();
    if (picture) picture->setDrawable(nullptr);
    pictureCache.clear();
}

void PantallaPlaying::layoutRoom() {
    const CEGUI::Sizef size = roomWindow->getPixelSize();
    // The subtracted button width stands for the two gaps. At 900 this gives (900 - 28 - 100) / 3,
    // about 257.3, and columns at 14, 321.3 and 628.7. The last one ends at 886, one margin from
    // the right edge.
    const float c = (size.d_width - 2.0f * MARGIN - CONFIRM_WIDTH) / 3.0f;
    const float listTop = MARGIN + HEADER_HEIGHT + HEADER_SPACE;
    const float confirmHeight = confirmButton->getPixelSize().d_height;
    const float confirmOffset = confirmButton->getYPosition().d_offset;
    // The button's offset is negative, as it is measured from the bottom, so subtracting it adds
    // the margin. At 450 the height is 450 - (40 + 16 + 30 + 14) = 350: the list ends at 390 and
    // the button starts at 406.
    const float listHeight = size.d_height - (listTop + ABOVE_CONFIRM + confirmHeight - confirmOffset);
    // Left to right the columns show list 1, list 0 and list 2.
    const int columnList[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        const float x = MARGIN + static_cast<float>(i) * (c + GAP);
        const int list = columnList[i];
        listHeaders[list]->setPosition(pixels(x, MARGIN));
        cegui07::setSize(listHeaders[list], pixels(c, HEADER_HEIGHT));
        playerLists[list]->setPosition(pixels(x, listTop));
        cegui07::setSize(playerLists[list], pixels(c, listHeight));
    }
    // Arrows 0 and 2 share the left gap, 1 and 3 the right one, so the pairing relies on the order
    // of ARROW_MOVES.
    for (int gap = 0; gap < 2; ++gap) {
        CEGUI::Window* upper = arrows[gap];
        CEGUI::Window* lower = arrows[gap + 2];
        const float width = upper->getPixelSize().d_width;
        // Centres the arrow in its gap: the first gap runs from about 271.3 to 321.3, and an arrow
        // 30 wide starts at 281.3.
        const float x = static_cast<float>(gap + 1) * c + MARGIN + static_cast<float>(gap) * GAP + (GAP - width) * 0.5f;
        const float upperHeight = upper->getPixelSize().d_height;
        // The arrows sit a little above the middle. In a height of 450 the upper one is at (450 -
        // 25) * 0.4 = 170 and the lower one at 170 + 25 + 10 = 205.
        const float y = (size.d_height - upperHeight) * ARROW_HEIGHT_SHARE;
        upper->setPosition(pixels(x, y));
        lower->setPosition(pixels(x, (size.d_height - lower->getPixelSize().d_height) * ARROW_HEIGHT_SHARE + upperHeight + ARROW_SPACE));
    }
}

// The result goes unescaped into an image tag, so it must be two lower-case letters and name an
// image CEGUI knows: asking for an undefined one throws. "ES", "esp" and an empty text all give
// the blank flag.
std::string PantallaPlaying::flagName(const std::string& nationality) {
    const bool twoLetters = nationality.size() == 2 &&
                            std::all_of(nationality.begin(), nationality.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
    if (!twoLetters || !CEGUI::ImageManager::getSingleton().isDefined("Countries/" + nationality)) return BLANK_FLAG;
    return nationality;
}

// Builds the row as flag, name and rating. The name is escaped, since a user may have typed a
// bracket that CEGUI would read as a tag. The faint form lowers the alpha of the name's colour
// from AA to 44. The cast drops the rating's fraction, so 1523.8 is shown as 1523.
std::string PantallaPlaying::rowText(const Jugador& user, bool faint) {
    return "[padding='l:8 t:6 r:0 b:6'][image='set:Countries image:" + flagName(user.getNationality()) +
           "'][padding='l:0 t:-8 r:0 b:8'] [colour='" + (faint ? "44000000" : "AA000000") + "']" + "[font='" +
           FontSelector::instance().getFont("default_complex_font") + "']" + cegui07::escapeMarkup(user.getNombreMostrado()) +
           "[padding='l:0 t:-7 r:0 b:9'][font='" + RATING_FONT + "']  /" +
           std::to_string(static_cast<long long>(user.getValoracion()));
}

// Searches the owned rows and not the lists, so it finds a row wherever it currently sits. Returns
// null when the user has none.
CEGUI::ListboxTextItem* PantallaPlaying::findRow(std::int32_t userId) const {
    for (CEGUI::ListboxTextItem* row : rows)
        if (Jugador* user = rowUser(row); user && static_cast<std::int32_t>(user->getUid()) == userId) return row;
    return nullptr;
}

// Rewrites the text of a row that already exists; a user without one is ignored. A nonzero bandera
// gives the faint form.
void PantallaPlaying::formatPlayerItem(const OnlineMatchConfigurationPlayer& player) {
    CEGUI::ListboxTextItem* row = findRow(player.uid);
    if (!row) return;
    const std::string text = cegui07::markupIn(rowText(*rowUser(row), player.bandera != 0));
    // The cast makes CEGUI decode the bytes as UTF-8. Given a plain char pointer, it would take
    // each byte as a character and spoil accented names.
    row->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str())));
    row->setSelectionColours(CEGUI::Colour(1.0f, 1.0f, 1.0f, 1.0f));
    // The new text can change the row's size. The row does not say which list it is in, so all
    // three are told to lay out again.
    for (CEGUI::Listbox* list : playerLists) list->handleUpdatedItemData();
}

void PantallaPlaying::addPlayerItem(const OnlineMatchConfigurationPlayer& player, int list) {
    if (list < 0 || list >= static_cast<int>(playerLists.size())) return;
    // A user has at most one row. A second call refreshes its text and leaves it in its present
    // list, whatever list is asked for.
    if (findRow(player.uid)) {
        formatPlayerItem(player);
        return;
    }
    if (!game) return;
    Jugador* user = nullptr;
    for (Jugador* candidate : game->copiarUsuariosSala())
        if (candidate && static_cast<std::int32_t>(candidate->getUid()) == player.uid) {
            user = candidate;
            break;
        }
    // Someone in the configuration who is not among the room's users gets no row, so the rows that
    // exist carry a user.
    if (!user) return;
    // The last argument turns auto-delete off. Rows move between lists and can be in two at once,
    // so no list may delete them.
    auto* row = new CEGUI::ListboxTextItem("", 0, user, false, false);
    row->setSelectionBrushImage("Felt9/ListboxSelectionBrush");
    // Has to come before formatPlayerItem, which finds the row by searching this vector and would
    // otherwise leave it without text.
    rows.push_back(row);
    playerLists[static_cast<std::size_t>(list)]->addItem(row);
    formatPlayerItem(player);
}

// Takes the row out of everything that may hold it before deleting it, the ghost and the drag list
// included, since a user may leave while their row is being dragged.
void PantallaPlaying::removePlayerItem(std::int32_t userId) {
    CEGUI::ListboxTextItem* row = findRow(userId);
    if (!row) return;
    for (CEGUI::Listbox* list : playerLists)
        if (list->isListboxItemInList(row)) list->removeItem(row);
    if (ghostList->isListboxItemInList(row)) ghostList->removeItem(row);
    draggedRows.remove(row);
    std::erase(rows, row);
    delete row;
}

void PantallaPlaying::refreshPlayerLists() {
    // While the room window is open the lists hold an arrangement not yet confirmed, and a rebuild
    // would throw it away.
    if (cegui07::isVisible(roomWindow, true)) return;
    destroyRows();
    if (!game) return;
    const OnlineMatchConfiguration configuration = game->copiarConfiguracionOnline();
    // List 0 is not a side, so two teams can be shown. Members of any further team land among the
    // unassigned.
    const std::size_t sides = playerLists.size() - 1;
    for (const OnlineMatchConfigurationPlayer& player : configuration.jugadores) {
        int list = 0;
        // The search stops at the first team that contains the user, so one listed twice still
        // gets one row. Team 0 maps to list 1 and team 1 to list 2.
        for (std::size_t team = 0; team < configuration.equipos.size() && team < sides && list == 0; ++team)
            if (std::find(configuration.equipos[team].begin(), configuration.equipos[team].end(), player.uid) !=
                configuration.equipos[team].end())
                list = static_cast<int>(team) + 1;
        // A copy with the mark cleared, so that rows start out in full colour.
        OnlineMatchConfigurationPlayer shown = player;
        shown.bandera = 0;
        addPlayerItem(shown, list);
    }
    // A lone user with no teams set goes straight to side 1, so the match can be confirmed without
    // moving anyone.
    if (rows.size() == 1 && configuration.equipos.empty() && playerLists[0]->isListboxItemInList(rows[0])) {
        playerLists[0]->removeItem(rows[0]);
        playerLists[1]->addItem(rows[0]);
    }
    roomWindow->show();
}

bool PantallaPlaying::moveSelected(int from, int to) {
    CEGUI::Listbox* source = playerLists[static_cast<std::size_t>(from)];
    CEGUI::Listbox* target = playerLists[static_cast<std::size_t>(to)];
    // The selection is gathered before anything moves: getNextSelected searches from a row's place
    // in the source list, which is lost once that row has been removed.
    std::vector<CEGUI::ListboxItem*> selected;
    for (CEGUI::ListboxItem* row = source->getFirstSelectedItem(); row; row = source->getNextSelected(row))
        selected.push_back(row);
    for (CEGUI::ListboxItem* row : selected) {
        row->setSelected(false);
        source->removeItem(row);
        target->addItem(row);
    }
    return true;
}

bool PantallaPlaying::onConfirm() {
    try {
        if (!game) return true;
        // Starts from the game's current configuration, so that everything but the teams is sent
        // back unchanged.
        OnlineMatchConfiguration configuration = game->copiarConfiguracionOnline();
        configuration.equipos.clear();
        bool unavailable = false;
        for (std::size_t side = 1; side < playerLists.size(); ++side) {
            CEGUI::Listbox* list = playerLists[side];
            // An empty side adds no team, so positions close up. If just list 2 has users they
            // become team 0, which refreshPlayerLists would show in list 1.
            if (list->getItemCount() == 0) continue;
            std::vector<std::int32_t> team;
            for (std::size_t i = 0; i < list->getItemCount(); ++i) {
                const Jugador* user = rowUser(list->getListboxItemFromIndex(i));
                team.push_back(static_cast<std::int32_t>(user->getUid()));
                if (user->getPresente() != 0) unavailable = true;
            }
            configuration.equipos.push_back(std::move(team));
        }
        if (configuration.equipos.empty()) {
            GUIMessageBox::showText(uiDictionary.getText(NO_SIDE_TEXT));
        } else if (unavailable) {
            GUIMessageBox::showText(uiDictionary.getText(UNAVAILABLE_TEXT));
        } else {
            // Hiding comes after sending: if the call throws, the window stays open with the
            // arrangement intact and the message box shows the error.
            game->enviarConfiguracionOnline(configuration);
            roomWindow->hide();
        }
    } catch (const std::exception& error) {
        GUIMessageBox::showText(cegui07::escapeMarkup(error.what()));
    }
    return true;
}

// Converts the pointer's screen position to the room window's pixels, so that a drag can be
// measured in the coordinates the ghost is placed in.
std::array<float, 2> PantallaPlaying::cursorInRoom() const {
    const CEGUI::Vector2f cursor = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition();
    const CEGUI::Vector2f inRoom = CEGUI::CoordConverter::screenToWindow(*roomWindow, cursor);
    return {inRoom.d_x, inRoom.d_y};
}

bool PantallaPlaying::onDragStart(const CEGUI::EventArgs& args) {
    auto* list = static_cast<CEGUI::Listbox*>(cegui07::eventWindow(args));
    // Also protects the cast above, whose result is just compared until it proves to be one of the
    // player lists.
    const int index = listIndex(list);
    if (index < 0) return false;
    const CEGUI::Vector2f cursor = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition();
    // The list finds its rows by a point on the screen (it converts it to its own pixels).
    auto* row = static_cast<CEGUI::ListboxTextItem*>(list->getItemAtPoint(cursor));
    if (!row) return false;
    draggedRows.push_back(row);
    cegui07::setCurrentMouseCursor(SKIN_IMAGESET, "MouseGrabbing");
    const CEGUI::Sizef rowSize = row->getPixelSize();
    cegui07::setSize(dragGhost, pixels(rowSize.d_width + 8.0f, rowSize.d_height + 2.0f));
    cegui07::setSize(ghostList, pixels(rowSize.d_width + 8.0f, rowSize.d_height + 2.0f));
    // The row stays in its own list too, so a drag that ends nowhere needs no undoing.
    ghostList->addItem(row);
    reownRows();
    dragGhost->show();
    dragGhost->moveToFront();
    grabPoint = cursorInRoom();
    const float rowIndex = static_cast<float>(list->getItemIndex(row));
    // Places the ghost over the row, taking all rows to be as high as this one. The third row of
    // height 30 in a list at (14, 40) gives (15, 102).
    dragStart = {list->getXPosition().d_offset + 1.0f, list->getYPosition().d_offset + rowIndex * rowSize.d_height + 2.0f};
    dragGhost->setPosition(pixels(dragStart[0], dragStart[1]));
    return false;
}

bool PantallaPlaying::onDragMove(const CEGUI::EventArgs&) {
    // A row in the ghost is the sign that a drag is under way. Without one, ordinary mouse moves
    // pass through unhandled.
    if (ghostList->getItemCount() == 0) return false;
    const std::array<float, 2> cursor = cursorInRoom();
    // Moves the ghost by the distance from the grab point, so the row does not jump to the
    // pointer. Start (15, 102), grabbed at (60, 110), pointer now at (200, 130): the ghost goes to
    // (155, 122).
    dragGhost->setPosition(pixels(dragStart[0] + cursor[0] - grabPoint[0], dragStart[1] + cursor[1] - grabPoint[1]));
    cegui07::setCurrentMouseCursor(SKIN_IMAGESET, "MouseGrabbing");
    return true;
}

bool PantallaPlaying::onDrop(const CEGUI::EventArgs& args) {
    auto* target = static_cast<CEGUI::Listbox*>(cegui07::eventWindow(args));
    if (listIndex(target) < 0) return false;
    for (CEGUI::ListboxTextItem* row : draggedRows) {
        // Dropped on the list it came from, the row keeps its place and its selection.
        if (target->isListboxItemInList(row)) continue;
        for (CEGUI::Listbox* list : playerLists)
            if (list->isListboxItemInList(row)) list->removeItem(row);
        target->addItem(row);
        row->setSelected(false);
    }
    onDragEnd(args);
    // Must follow onDragEnd, which sets the arrow: the pointer is still over a list, where the
    // grab cursor belongs.
    cegui07::setCurrentMouseCursor(SKIN_IMAGESET, "MouseGrab");
    return true;
}

// Ends a drag without moving anything: a row that onDrop has not moved is still in its list. It
// also runs when no drag is under way, and then just clears what is empty already.
bool PantallaPlaying::onDragEnd(const CEGUI::EventArgs&) {
    ghostList->resetList();
    reownRows();
    dragGhost->hide();
    draggedRows.clear();
    cegui07::setCurrentMouseCursor(SKIN_IMAGESET, "MouseArrow");
    return true;
}

// ---- the choice pop-up ---------------------------------------------------------------------

std::string formatTimeAgo(std::int64_t ms) {
    // Also takes in negative ages, which arise when the clock has been set back since the record
    // was stored.
    if (ms <= MINUTE_MS) return "a few seconds ago";
    if (ms < HOUR_MS) {
        const std::int64_t minutes = ms / MINUTE_MS;
        // Minutes are rounded down and named from ten on: 599999 ms gives "a few minutes ago",
        // 600000 ms "10 minutes ago".
        return minutes <= 9 ? "a few minutes ago" : std::to_string(minutes) + " minutes ago";
    }
    // The cast cuts off the part hour, so 90 minutes count as one hour.
    const auto hours = static_cast<std::int64_t>(static_cast<double>(ms) / static_cast<double>(HOUR_MS));
    if (hours < 24) return hours == 1 ? "an hour ago" : std::to_string(hours) + " hours ago";
    const std::int64_t days = hours / 24;
    if (days < 7) return days == 1 ? "a day ago" : std::to_string(days) + " days ago";
    // 28 and 29 days are past four weeks but short of a month: still four weeks.
    const std::int64_t weeks = days / 7;
    if (weeks < 4 || days < 30) return weeks == 1 ? "a week ago" : std::to_string(weeks) + " weeks ago";
    // 360 to 364 days are twelve months of 30 days yet short of a year: eleven months.
    const std::int64_t months = std::min<std::int64_t>(days / 30, 11);
    if (days < 365) return months == 1 ? "a month ago" : std::to_string(months) + " months ago";
    if (days < 730) return "a year ago";
    // Counts years of 365 days, rounded down: 800 days give 2 years.
    return std::to_string(days / 365) + " years ago";
}

ReglasBillar* PantallaPlaying::selectedChoice() const {
    const CEGUI::ListboxItem* row = choiceList->getFirstSelectedItem();
    return row ? static_cast<ReglasBillar*>(row->getUserData()) : nullptr;
}

// Does nothing when the pop-up is already open, which keeps the selection the user is making.
void PantallaPlaying::showChoiceList(ReglasBillar* reglas) {
    if (!reglas || cegui07::isVisible(choicePopup, true)) return;
    choiceList->resetList();
    ReglasBillar* active = reglas->getReglasActivas();
    for (ReglasBillar* set : reglas->getSubReglas()) {
        if (!set) continue;
        auto* row = new MyListBoxTextItem(cegui07::escapeMarkup(set->getNombre()), set, true);
        choiceList->addItem(row);
        // Selecting the active set also fills the details panel through the selection event. If
        // the active set is not in the list, no row is selected.
        if (set == active) choiceList->setItemSelectState(row, true);
    }
    choicePopup->show();
    // CEGUI sends keys to the active window, so without this onChoiceKey would not hear the arrows
    // or F2.
    choicePopup->activate();
}

bool PantallaPlaying::onChoiceKey(const CEGUI::EventArgs& args) {
    const unsigned key = cegui07::keyEventScanCode(args);
    if (key == F2_KEY) {
        choicePopup->hide();
        return true;
    }
    // Other keys are reported as handled too, so CEGUI does not pass them on to the parent window.
    if (key != ARROW_UP_KEY && key != ARROW_DOWN_KEY) return true;
    const CEGUI::ListboxItem* selected = choiceList->getFirstSelectedItem();
    const std::size_t count = choiceList->getItemCount();
    if (!selected || count == 0) return true;
    const std::size_t index = choiceList->getItemIndex(selected);
    // Wraps at both ends. The index is unsigned, so count is added before subtracting: with 5
    // rows, up from 0 gives (0 + 5 - 1) % 5 = 4, and down from 4 gives 0.
    const std::size_t next = key == ARROW_UP_KEY ? (index + count - 1) % count : (index + 1) % count;
    // This raises a selection event with nothing selected, which showChallengeInfo ignores. The
    // details change with the selection that follows.
    choiceList->clearAllSelections();
    CEGUI::ListboxItem* row = choiceList->getListboxItemFromIndex(next);
    choiceList->setItemSelectState(row, true);
    // Scrolls just far enough to show the whole row. With rows of 20, a page of 100 and the view
    // at 20, row 7 spans 140 to 160 and ends below 120, so the view moves to 60.
    float top = 0.0f;
    for (std::size_t i = 0; i < next; ++i) top += choiceList->getListboxItemFromIndex(i)->getPixelSize().d_height;
    const float bottom = top + row->getPixelSize().d_height;
    CEGUI::Scrollbar* scroll = choiceList->getVertScrollbar();
    const float position = scroll->getScrollPosition();
    if (top < position) {
        scroll->setScrollPosition(top);
    } else if (bottom > position + scroll->getPageSize()) {
        scroll->setScrollPosition(bottom - scroll->getPageSize());
    }
    return true;
}

bool PantallaPlaying::onChoiceClose() {
    choicePopup->hide();
    return true;
}

bool PantallaPlaying::onChoiceAccept() {
    try {
        ReglasBillar* set = selectedChoice();
        if (!set || !game) return true;
        // The pop-up stays open when the game turns the choice down, so another one can be made.
        if (game->elegirSubReglas(set->getIdentificador())) choicePopup->hide();
    } catch (const std::exception& error) {
        GUIMessageBox::showText(cegui07::escapeMarkup(error.what()));
    }
    return true;
}

// Fills the details panel from the selected set's card and the current player's records. With
// nothing selected the former details stay. Without a game or a player the figures come from an
// empty summary.
bool PantallaPlaying::showChallengeInfo() {
    ReglasBillar* set = selectedChoice();
    if (!set) return true;
    Jugador* player = game ? game->getJugadorActual() : nullptr;
    const std::shared_ptr<PlayerStatsRepositoryLocal> records = player ? player->abrirEstadisticas() : nullptr;
    const FichaReglas card = set->getFicha();

    // Keeps one stage per rule set, so going back and forth in the list does not load the same
    // picture twice. A set without a picture gets an entry as well. The entries last until the
    // screen is hidden.
    auto cached = pictureCache.find(set);
    if (cached == pictureCache.end()) {
        auto stage = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
        if (!card.imagen.empty()) loadTexture(utf8ToWide(card.imagen), stage, "");
        cached = pictureCache.emplace(set, std::move(stage)).first;
    }
    picture->setDrawable(cached->second);

    const ResumenTabla summary = records ? records->leerTabla(set->getIdentificador()) : ResumenTabla{};
    std::string best = "-";
    std::string age;
    // A time of zero or less counts as no record: the score stays a dash and the age empty.
    if (summary.tiempoMejor > 0) {
        best = std::to_string(summary.mejorPuntuacion);
        age = formatTimeAgo(nowMs() - summary.tiempoMejor);
    }

    const std::string big = loadedFont("notosansdisplay_regular_22");
    const std::string small = loadedFont("PTSans_9");
    cegui07::setText(levelText, figureText("Level", big) + GameRulesDrillBase::textoDificultad(card.numero));
    cegui07::setText(timesCompletedText, figureText("Times completed", big) + std::to_string(summary.vecesCompletado));
    cegui07::setText(bestScoreText, figureText("Best score", big) + best + "\n[font='" + small + "']" + age);

    const std::string text = loadedFont("notosansdisplay_regular_12");
    int charWidth = 0;
    if (!text.empty() && CEGUI::FontManager::getSingleton().isDefined(text))
        charWidth = static_cast<int>(O_WIDTH_SHARE * CEGUI::FontManager::getSingleton().get(text).getTextExtent("O"));
    const int limit = static_cast<int>(descriptionText->getPixelSize().d_width);
    // Wrapped first and escaped afterwards, so that the added escape characters do not count
    // towards the length of a line.
    cegui07::setText(descriptionText, "[colour='FF999999']Description\n[colour='FFFAFAFA'][font='" + text + "']" +
                                          cegui07::escapeMarkup(wrapText(card.titulo, charWidth, limit)));
    fitWindowHeightToText(descriptionText);
    // Measured after the text has been set, as the extent is that of the window's current text.
    const cegui07::TextExtent extent = cegui07::renderedTextExtent(descriptionText);
    // Counts at least four lines, so the picture stays put for short descriptions. At 18 pixels a
    // line, two lines put it at 100 + 4 * 18 + 20 = 192, and six lines at 228.
    const float lines = static_cast<float>(std::max(extent.lines, PICTURE_MIN_LINES));
    picture->setYPosition(CEGUI::UDim(0.0f, descriptionText->getYPosition().d_offset + lines * extent.firstLineHeight + PICTURE_GAP));
    return true;
}
