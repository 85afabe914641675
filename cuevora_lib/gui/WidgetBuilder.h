// The widget builder and the fitting functions every screen uses to make and size its CEGUI
// widgets. The builder gives each kind of widget (chosen by the part of its type after the last
// "/": "Felt9/Button" is a "Button") the properties, font and cursor the skin expects, sets its
// text, place and size and hangs it under its parent. Fonts are named by alias and resolved for
// the current language; the hand cursor is the skin's "MouseHand".
// Graphics thread only.
#pragma once

#include <string>

#include <CEGUI/Vector.h>

namespace CEGUI {
class Combobox;
class EventArgs;
class Window;
}  // namespace CEGUI

/// The skin's imageset and its hand cursor.
inline constexpr const char* SKIN_IMAGESET = "Felt9";
inline constexpr const char* HAND_CURSOR_IMAGE = "MouseHand";

/// Creates a window of `type` (a skin type such as "Felt9/Button", or a plain CEGUI type) into
/// `out`, sets it up by its short type, sets `text` (when not null), `position` and `size`, and
/// adds it to `parent` (when not null). Throws std::runtime_error "Type " + type + " not
/// rocognized." for a short type the builder does not know, before anything is created.
void createChildWindow(CEGUI::Window*& out, const std::string& type, const CEGUI::UVector2& position,
                       CEGUI::Window* parent, const char* text, const CEGUI::UVector2& size);
/// createChildWindow at position (0, 0) with size (0, 0).
void createPlainChildWindow(CEGUI::Window*& out, const std::string& type, CEGUI::Window* parent, const char* text);
/// The frame of a modal box or form: a "Felt9/FrameWindow" shade over the whole of `parent`
/// (it dims what lies behind) holding a "Felt9/ModernMessageBoxWindow" as wide as the shade and
/// `height` pixels high, centred both ways, framed and not sizable. Returns the frame; the
/// shade is its parent.
CEGUI::Window* createModalFrame(CEGUI::Window* parent, float height);

/// A place or size in pixels (scale 0): x and y, or width and height.
inline CEGUI::UVector2 pixels(float x, float y) { return {CEGUI::UDim(0.0f, x), CEGUI::UDim(0.0f, y)}; }

/// Event handler: makes the event's window as wide as its rendered text (at least 70 pixels for
/// a push button), keeping its height. Returns true.
bool fitButtonWidth(const CEGUI::EventArgs& args);
/// Makes the window as high as its rendered text: lines × the height of the first line.
void fitWindowHeightToText(CEGUI::Window* window);
/// Makes a combobox and its drop-down list high enough for its items: (items + 1) × the first
/// item's height + 30 pixels, at most `maxHeight`, and `minHeight` when that is larger. A
/// combobox without items is left alone.
void fitComboboxHeight(CEGUI::Combobox* combobox, float minHeight, float maxHeight);
/// The markup that shows the skin image `name` inside a text: "[image='set:Felt9 image:" + name + "']".
std::string imageMarkup(const std::string& name);
/// Gives the window and each of its direct children (not deeper) the hand cursor.
void setHandCursor(CEGUI::Window* window);
