// The row of every list box of the program: a text item in light grey, a selected row on the
// skin's selection brush tinted the felt's green (the grey reads at 5.6:1 on it; on a white brush
// it could not be read), optionally padded (15 pixels left, 10 above and below) by markup before
// its text.
#pragma once

#include <CEGUI/widgets/ListboxTextItem.h>

#include <string>

class MyListBoxTextItem : public CEGUI::ListboxTextItem {
public:
    /// The markup that pads a row.
    static constexpr const char* padding = "[padding='l:15 t:10 r:0 b:10']";
    /// The selected row's colour: the skin's felt green (0x1E5C3A).
    static constexpr float selectionRed = 30.0f / 255.0f;
    static constexpr float selectionGreen = 92.0f / 255.0f;
    static constexpr float selectionBlue = 58.0f / 255.0f;

    /// A row showing `text` (UTF-8, CEGUI markup allowed), item id 0, enabled, deleted with its
    /// list; `userData` (when not null) becomes the item's data.
    MyListBoxTextItem(const std::string& text, void* userData, bool padded);
};
