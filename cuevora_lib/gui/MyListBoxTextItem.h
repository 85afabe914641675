// The row of every list box of the program: a text item in light grey on the skin's selection
// brush, optionally padded (15 pixels left, 10 above and below) by markup before its text.
#pragma once

#include <CEGUI/widgets/ListboxTextItem.h>

#include <string>

class MyListBoxTextItem : public CEGUI::ListboxTextItem {
public:
    /// The markup that pads a row.
    static constexpr const char* padding = "[padding='l:15 t:10 r:0 b:10']";

    /// A row showing `text` (UTF-8, CEGUI markup allowed), item id 0, enabled, deleted with its
    /// list; `userData` (when not null) becomes the item's data.
    MyListBoxTextItem(const std::string& text, void* userData, bool padded);
};
