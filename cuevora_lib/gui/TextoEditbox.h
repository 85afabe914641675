// Clipboard text into and out of the focused edit box: the active child of CEGUI's GUI sheet,
// when its window type names a multi-line box, a single-line box or the chat's box. Texts are
// UTF-8; the box's caret and selection count code points. Graphics thread only.
#pragma once

#include <string>

/// Replaces the focused box's selection with `texto` (or inserts it at the caret without a
/// selection) and puts the caret after it. Bytes that are not UTF-8 arrive as U+FFFD, one per
/// byte, so no broken sequence reaches the box. Nothing without a GUI sheet, an active child or
/// an edit box.
void pasteIntoFocusedEditbox(const std::string& texto);

/// The focused box's selection as UTF-8 ("" without a selection or an edit box); when `cut` and
/// the text is not empty, the selection is removed from the box.
std::string copyFromFocusedEditbox(bool cut);
