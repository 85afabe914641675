#include "gui/TextoEditbox.h"

#include <CEGUI/Window.h>
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/MultiLineEditbox.h>

#include <cstddef>

#include "gui/CeguiAdapter.h"
#include "platform/Utf8.h"

namespace {

// The longest UTF-8 sequence, bytes.
constexpr std::size_t MAX_SEQUENCE = 4;

// The code points of `texto`; a byte that starts no valid sequence becomes U+FFFD.
CEGUI::String decodeLenient(const std::string& texto) {
    CEGUI::String out;
    std::wstring uno;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto lead = static_cast<unsigned char>(texto[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        if (length != 0 && length <= MAX_SEQUENCE && i + length <= texto.size() &&
            platform::decodeUtf8(std::string_view(texto).substr(i, length), uno) && uno.size() == 1) {
            out += static_cast<CEGUI::utf32>(uno[0]);
            i += length;
        } else {
            out += static_cast<CEGUI::utf32>(0xFFFD);
            ++i;
        }
    }
    return out;
}

// The selection and caret operations of the two kinds of CEGUI edit box.
struct Box {
    CEGUI::Editbox* single = nullptr;
    CEGUI::MultiLineEditbox* multi = nullptr;

    std::size_t selectionStart() const { return multi ? multi->getSelectionStartIndex() : single->getSelectionStartIndex(); }
    std::size_t selectionLength() const { return multi ? multi->getSelectionLength() : single->getSelectionLength(); }
    void setCaret(std::size_t index) {
        if (multi)
            multi->setCaretIndex(index);
        else
            single->setCaretIndex(index);
    }
    CEGUI::Window* window() const { return multi ? static_cast<CEGUI::Window*>(multi) : single; }
};

// The focused edit box, decided by its type ("/MultiLineEditbox" first), or none.
bool focusedBox(Box& box) {
    if (!cegui07::systemRunning()) return false;
    CEGUI::Window* sheet = cegui07::getGUISheet();
    CEGUI::Window* active = sheet ? sheet->getActiveChild() : nullptr;
    if (!active) return false;
    const CEGUI::String type = active->getType();
    if (type.find("/MultiLineEditbox") != CEGUI::String::npos)
        box.multi = dynamic_cast<CEGUI::MultiLineEditbox*>(active);
    else if (type.find("/Editbox") != CEGUI::String::npos || type.find("/ChatEditbox") != CEGUI::String::npos)
        box.single = dynamic_cast<CEGUI::Editbox*>(active);
    return box.multi || box.single;
}

}  // namespace

void pasteIntoFocusedEditbox(const std::string& texto) {
    Box box;
    if (!focusedBox(box)) return;
    const CEGUI::String pegado = decodeLenient(texto);
    CEGUI::String contenido = box.window()->getText();
    const std::size_t start = std::min(box.selectionStart(), contenido.length());
    const std::size_t length = box.selectionLength();
    if (length > 0) contenido.erase(start, length);
    contenido.insert(start, pegado);
    box.window()->setText(contenido);
    box.setCaret(start + pegado.length());
}

std::string copyFromFocusedEditbox(bool cut) {
    Box box;
    if (!focusedBox(box)) return {};
    const std::size_t length = box.selectionLength();
    if (length == 0) return {};
    CEGUI::String contenido = box.window()->getText();
    const std::size_t start = box.selectionStart();
    const std::string seleccion = contenido.substr(start, length).c_str();
    if (cut && !seleccion.empty()) {
        contenido.erase(start, length);
        box.window()->setText(contenido);
    }
    return seleccion;
}
