// The desktop's clipboard, as text (UTF-8), through SDL2 (X11 selections or Wayland).
#pragma once

#include <string>

namespace platform {

/// The clipboard's text. False, with `text` unchanged, when it holds no text or no display
/// can be reached.
bool readClipboardText(std::string& text);

/// Puts `text` on the clipboard; false when no display can be reached or the clipboard refuses it.
bool writeClipboardText(const std::string& text);

}  // namespace platform
