#include "gui/MyListBoxTextItem.h"

#include "gui/CeguiAdapter.h"

namespace {

CEGUI::String utf8(const std::string& text) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str())); }

}  // namespace

MyListBoxTextItem::MyListBoxTextItem(const std::string& text, void* userData, bool padded)
    : CEGUI::ListboxTextItem(utf8(cegui07::markupIn(padded ? padding + text : text)), 0, nullptr, false, true) {
    setSelectionBrushImage(utf8(cegui07::imageReferenceIn("set:Felt9 image:ListboxSelectionBrush")));
    setSelectionColours(CEGUI::Colour(selectionRed, selectionGreen, selectionBlue, 1));
    setTextColours(CEGUI::Colour(0.85f, 0.85f, 0.85f, 1));
    if (userData) setUserData(userData);
}
