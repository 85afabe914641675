// The one place that speaks to the CEGUI release the system is built on (0.8). The GUI was
// written against CEGUI's 0.7 interface: GUI sheets, `addChildWindow`, layouts loaded by
// `loadWindowLayout`, image references "set:S image:I", the mouse-enter and mouse-leave events.
// These functions keep those names and meanings and translate them here, so that every other
// file of the GUI builds the same texts, names and calls whatever CEGUI lies underneath:
//   - the GUI sheet is the root window of CEGUI's default GUI context;
//   - layouts load with `loadLayoutFromFile`; "GUISheet" and "DefaultGUISheet" windows are
//     "DefaultWindow"s;
//   - adding and removing children, visibility and disabled state with or without ancestors,
//     sizes given as a position-like pair, class tests by 0.7 class name;
//   - drawing, time pulses, mouse, key and character input and the mouse cursor go to the
//     system and its default context;
//   - the 0.7 events "MouseEnter" and "MouseLeave" are the 0.8 surface events;
//   - image references "set:S image:I" in text markup ([image='set:S image:I']) and in image
//     properties become "S/I" on the way in; the text and property getters give the 0.7 form
//     back, so a text reads back exactly as it was set;
//   - the static texts' 0.7 formatting names "HorzCentred", "HorzJustified" and "VertCentred"
//     are 0.8's "CentreAligned" and "Justified" on the way in, and read back in the 0.7 form.
// Graphics thread only, like every CEGUI call.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <CEGUI/Vector.h>

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace cegui07 {

// ---- start-up -------------------------------------------------------------------------------

/// Creates CEGUI's OpenGL renderer for a display of `width` × `height` pixels (texture targets
/// of the automatic type) and the CEGUI system on it, with the default resource provider, XML
/// parser and image codec, no script module, no configuration file and no log file (a silent
/// logger is installed when none exists). Needs a current OpenGL context. Throws
/// std::runtime_error "Error in CEGUI\n" + CEGUI's message when either cannot be created.
void startSystem(float width, float height);
/// Destroys the system and the renderer; nothing when none is running. The OpenGL context must
/// still be current.
void stopSystem();
/// True between startSystem and stopSystem.
bool systemRunning();
/// The display size CEGUI was last told, pixels (x the width, y the height); zeros before start.
CEGUI::Vector2f displaySize();
/// Tells CEGUI the display's new size in pixels.
void notifyDisplaySizeChanged(float width, float height);

/// Gives a resource group its folder: a game path ("../datafiles/schemes/"), resolved like
/// every game path of the installation.
void setResourceGroupDirectory(const std::string& group, const std::string& folder);

/// The kinds of resource that have a default resource group.
enum class ResourceKind { Imagesets, Fonts, Schemes, LookNFeels, Layouts, Scripts, Animations };
/// Sets the default resource group of one kind.
void setDefaultResourceGroup(ResourceKind kind, const std::string& group);
/// Sets the XML parser's "SchemaDefaultResourceGroup" when the parser has that property.
void setSchemaResourceGroup(const std::string& group);

/// Loads a scheme file from the default scheme group; a scheme already loaded under that name
/// is kept. CEGUI's errors pass through as CEGUI exceptions.
void loadScheme(const std::string& file);
/// True when a font of that name exists.
bool isFontPresent(const std::string& name);
/// Creates a font from a ".font" file of the default font group.
void loadFont(const std::string& file);
/// True when windows of `type` can be made (a factory, an alias or a skin mapping).
bool isWindowTypePresent(const std::string& type);
/// Adds a skin mapping: windows of `newType` are windows of `targetType` with the look `look`,
/// drawn by the window renderer `renderer` (0.7 names "Falagard/…" accepted).
void addFalagardMapping(const std::string& newType, const std::string& targetType, const std::string& look,
                        const std::string& renderer);
/// Loads the animation definitions of an XML file from `resourceGroup` (the default animation
/// group when empty). CEGUI's errors pass through as CEGUI exceptions.
void loadAnimations(const std::string& file, const std::string& resourceGroup = "");
/// Sets the default tooltip window type.
void setDefaultTooltip(const std::string& type);

// ---- the GUI sheet and windows -----------------------------------------------------------------

/// The GUI sheet: the root window that is drawn and receives input (null for none).
CEGUI::Window* getGUISheet();
/// Makes `sheet` (may be null) the GUI sheet.
void setGUISheet(CEGUI::Window* sheet);

/// A new window of `type` (0.7 type names accepted) named `name`, or a generated name when
/// empty; null when CEGUI makes none.
CEGUI::Window* createWindow(const std::string& type, const std::string& name = "");
/// The live window named `name` (the first made, when several share it: 0.7 names were unique);
/// null when there is none.
CEGUI::Window* getWindow(const std::string& name);
/// Destroys the window and its child windows; takes it off the GUI sheet first.
void destroyWindow(CEGUI::Window* window);

/// Error of a layout that cannot be loaded; what() is CEGUI's message.
class LayoutLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// Loads a layout file from `resourceGroup` (the default layout group when empty). Throws
/// LayoutLoadError with CEGUI's message when it cannot be read or built.
CEGUI::Window* loadWindowLayout(const std::string& file, const std::string& namePrefix = "",
                                const std::string& resourceGroup = "");

/// Adds `child` to `parent`'s children (removing it from a former parent).
void addChildWindow(CEGUI::Window* parent, CEGUI::Window* child);
/// Removes `child` from `parent`'s children; nothing when it is not one.
void removeChildWindow(CEGUI::Window* parent, CEGUI::Window* child);
/// The CEGUI parent of the window, or null.
CEGUI::Window* getParent(const CEGUI::Window* window);

/// Visible; with `localOnly` false a hidden ancestor hides it too.
bool isVisible(const CEGUI::Window* window, bool localOnly = false);
/// Disabled; with `localOnly` false a disabled ancestor disables it too.
bool isDisabled(const CEGUI::Window* window, bool localOnly = false);

/// True when the window is of the class named as CEGUI 0.7 names it ("PushButton",
/// "Scrollbar", "Checkbox", "Combobox", "Listbox", "GUISheet", …) or of that window type (the
/// program's own window types answer to their type names, "GUIBotonera" for example).
bool testClassName(const CEGUI::Window* window, const std::string& className);

/// Sets the window's size from a position-like pair: x the width, y the height.
void setSize(CEGUI::Window* window, const CEGUI::UVector2& size);
/// The window's size as a position-like pair: x the width, y the height.
CEGUI::UVector2 getSize(const CEGUI::Window* window);

// ---- texts, properties, cursor ------------------------------------------------------------------

/// Sets the window's text from UTF-8, with 0.7 image markup.
void setText(CEGUI::Window* window, const std::string& utf8);
/// The window's text as UTF-8, with image markup in the 0.7 form.
std::string getText(const CEGUI::Window* window);
/// Sets a property; a value "set:S image:I" is an image reference.
void setProperty(CEGUI::Window* window, const std::string& name, const std::string& value);
/// A property's value; image properties come back as "set:S image:I".
std::string getProperty(const CEGUI::Window* window, const std::string& name);
/// The text with every "[" escaped as "\[", so that CEGUI shows it as it stands instead of
/// reading markup from it: for texts that come from outside the program (server notices,
/// names of players and elements inside error texts).
std::string escapeMarkup(const std::string& text);

/// The size of the window's text as drawn: the rendered string of its text in its font.
struct TextExtent {
    float width = 0;            ///< widest line, pixels
    float height = 0;           ///< all lines, pixels
    std::size_t lines = 0;      ///< number of lines
    float firstLineHeight = 0;  ///< height of the first line, pixels (0 without lines)
};
TextExtent renderedTextExtent(const CEGUI::Window* window);
/// Sets the window's text to `markup` followed by `text`, the text cut on a character boundary
/// and ended with "..." when it would be drawn wider than the window: a long text then still
/// ends inside its box instead of running past its edge. True when the text was cut.
bool setTextFitted(CEGUI::Window* window, const std::string& markup, const std::string& text);

/// Gives the window the cursor image `image` of the imageset `imageset`. Throws CEGUI's error
/// for an unknown image.
void setMouseCursor(CEGUI::Window* window, const std::string& imageset, const std::string& image);
/// The window's own cursor image as "set:S image:I"; empty when it has none.
std::string getMouseCursor(const CEGUI::Window* window);
/// Shows or hides the GUI's mouse cursor.
void setMouseCursorVisible(bool visible);
/// True while the GUI's mouse cursor is shown.
bool isMouseCursorVisible();
/// Sets the default cursor image of the GUI.
void setDefaultMouseCursor(const std::string& imageset, const std::string& image);

// ---- events ------------------------------------------------------------------------------------

/// 0.7 event names.
inline constexpr const char* EventMouseEnters = "MouseEnter";
inline constexpr const char* EventMouseLeaves = "MouseLeave";
inline constexpr const char* EventMouseClick = "MouseClick";
inline constexpr const char* EventTextChanged = "TextChanged";
inline constexpr const char* EventFontChanged = "FontChanged";
inline constexpr const char* EventSized = "Sized";
inline constexpr const char* EventKeyDown = "KeyDown";
inline constexpr const char* EventChildAdded = "AddedChild";
inline constexpr const char* EventChildRemoved = "RemovedChild";

/// The name CEGUI uses for an event given by its 0.7 name (names that did not change pass).
std::string eventName(const std::string& name07);

/// A subscription; disconnecting it (or letting the window go) ends it.
class EventConnection {
public:
    EventConnection() = default;
    /// Ends the subscription; nothing when already ended.
    void disconnect();
    /// True while the subscription stands.
    bool connected() const;

private:
    friend EventConnection subscribeEvent(CEGUI::Window*, const std::string&,
                                          std::function<bool(const CEGUI::EventArgs&)>);
    std::shared_ptr<void> slot_;
};

/// Subscribes `handler` to the window's event given by its 0.7 name.
EventConnection subscribeEvent(CEGUI::Window* window, const std::string& name07,
                               std::function<bool(const CEGUI::EventArgs&)> handler);
/// The window an event is about (window events only; null for others).
CEGUI::Window* eventWindow(const CEGUI::EventArgs& args);
/// The child window an "AddedChild" or "RemovedChild" event is about (null for other events).
CEGUI::Window* eventChild(const CEGUI::EventArgs& args);

/// 0.7 names of the input events the widgets listen to (the same in 0.8).
inline constexpr const char* EventMouseWheel = "MouseWheel";
inline constexpr const char* EventMouseMove = "MouseMove";
inline constexpr const char* EventMouseButtonDown = "MouseButtonDown";
inline constexpr const char* EventMouseButtonUp = "MouseButtonUp";
inline constexpr const char* EventCharacterKey = "CharacterKey";
inline constexpr const char* EventDestructionStarted = "DestructionStarted";
inline constexpr const char* EventActivated = "Activated";

/// What a mouse event carries, in CEGUI's top-down screen pixels.
struct MouseEventInfo {
    float x = 0, y = 0;    ///< pointer position
    float dx = 0, dy = 0;  ///< movement since the previous position
    float wheel = 0;       ///< wheel change
};
/// The mouse data of a mouse event; zeros for any other event.
MouseEventInfo mouseEventInfo(const CEGUI::EventArgs& args);
/// The scan code of a key event (CEGUI::Key::Scan); 0 for any other event.
unsigned int keyEventScanCode(const CEGUI::EventArgs& args);
/// The code point of a character event; 0 for any other event.
unsigned int keyEventCodePoint(const CEGUI::EventArgs& args);

/// Screen position (top-down pixels) of the point `point` of the window (window-relative
/// unified co-ordinates), as CEGUI's co-ordinate converter gives it.
CEGUI::Vector2f windowToScreen(const CEGUI::Window* window, const CEGUI::UVector2& point);
/// True while a push button is held down; false for other windows.
bool isButtonPushed(const CEGUI::Window* window);
/// True while the pointer is over a push button (as the button itself tracks it); false for
/// other windows.
bool isButtonHovering(const CEGUI::Window* window);

// ---- per frame and input -----------------------------------------------------------------------

/// Draws the GUI sheet and the cursor into the current OpenGL target.
void renderGUI();
/// What the GUI's pointer shows: where, which image, whether at all.
struct CursorShown {
    float x = 0.0f;
    float y = 0.0f;
    const void* image = nullptr;
    bool visible = false;
    bool operator==(const CursorShown&) const = default;
};
CursorShown cursorShown();
/// True when a window changed since the GUI was last drawn (CEGUI then rebuilds its geometry):
/// the next drawing may differ from the last one.
bool guiChangedSinceDrawn();
/// Advances CEGUI's clocks (animations, tooltips, clicks) by `seconds`.
void injectTimePulse(float seconds);

/// Mouse buttons as CEGUI numbers them.
enum class MouseButton { Left, Right, Middle, X1, X2 };
bool injectMousePosition(float x, float y);
bool injectMouseMove(float dx, float dy);
bool injectMouseButtonDown(MouseButton button);
/// The button of a mouse event; Left for any other event.
MouseButton mouseEventButton(const CEGUI::EventArgs& args);
/// The image the pointer shows from now on, until a window under it sets its own again.
void setCurrentMouseCursor(const std::string& imageset, const std::string& image);
/// The image the pointer shows now, as "set:S image:I"; empty when none.
std::string currentMouseCursor();
bool injectMouseButtonUp(MouseButton button);
bool injectMouseWheelChange(float delta);
bool injectMouseLeaves();
/// Keys by CEGUI scan code (CEGUI::Key::Scan, the same in every release).
bool injectKeyDown(unsigned int scanCode);
bool injectKeyUp(unsigned int scanCode);
/// A typed character as a Unicode code point.
bool injectChar(unsigned int codePoint);

// ---- translations, pure ----------------------------------------------------------------------

/// "set:S image:I" → "S/I"; any other text unchanged.
std::string imageReferenceIn(const std::string& reference07);
/// "S/I" → "set:S image:I"; any other text unchanged.
std::string imageReferenceOut(const std::string& reference08);
/// The text with every [image='…'] or [image="…"] reference translated in.
std::string markupIn(const std::string& text07);
/// The text with every [image='…'] or [image="…"] reference translated back out.
std::string markupOut(const std::string& text08);

}  // namespace cegui07
