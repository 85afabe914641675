/*
 * Lists, checks and writes control scheme files, and puts two small forms on top of that file
 * logic. The load form rebuilds its combobox from the listing on each showing and passes the
 * selected item to onLoad. The save form passes the typed name to onSave and turns a refusal into
 * an exception. Neither form reads or writes a scheme's bindings: that is left to the callbacks.
 * The list items hold pointers into rutas, so the path list and the combobox have to be rebuilt
 * together.
 */
#include "screens/FormsPerfilControles.h"

#include <CEGUI/CEGUI.h>

#include <set>
#include <stdexcept>

#include "foundation/FileHelpers.h"
#include "foundation/JsonStore.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/WidgetBuilder.h"
#include "platform/Utf8.h"
#include "players/ControlsProfile.h"

namespace {

constexpr int BUTTON_SET_OK_CANCEL = 1;
constexpr int TEXT_SAVE_FAILED = 321;
constexpr unsigned CARRIAGE_RETURN = 13;
constexpr float LOAD_WIDTH = 600.0f;
constexpr float LOAD_HEIGHT = 200.0f;
constexpr float COMBO_HEIGHT = 200.0f;

}  // namespace

// ---- files ---------------------------------------------------------------------------------------

std::vector<PerfilControlesListado> listarPerfilesControles(const std::wstring& presets, const std::wstring& usuario) {
    std::vector<std::wstring> rutas;
    // Presets are listed before the user's folder because the loop below keeps the first file of
    // each key. With Pro.ini as a preset and pro.ini from the user, both keys are pro.ini and the
    // preset stays.
    listFolderW(L"ini", false, true, {}, rutas, presets);
    if (!usuario.empty()) listFolderW(L"ini", false, true, {}, rutas, usuario);

    std::vector<PerfilControlesListado> lista;
    std::set<std::wstring> vistos;
    for (const std::wstring& ruta : rutas) {
        const std::wstring clave = toLowerWide(getFileNameW(ruta, true));
        if (vistos.count(clave) != 0) continue;
        JsonStore documento;
        if (!documento.loadFile(ruta)) continue;
        std::string texto = documento.getString("name");
        if (texto.empty()) texto = wideToUtf8(ruta);
        lista.push_back({texto, ruta});
        // The key is recorded after a successful load, so an unreadable preset does not hide a
        // readable user file of the same name.
        vistos.insert(clave);
    }
    return lista;
}

bool nombrePerfilControlesValido(const std::string& nombre) {
    std::wstring decodificado;
    // Decoding comes first because the character checks below work on whole decoded characters,
    // not on UTF-8 bytes.
    if (nombre.empty() || !platform::decodeUtf8(nombre, decodificado)) return false;
    // Two dots in a row are refused anywhere, so a..b fails as well as a bare parent folder, while
    // a single dot as in v1.2 passes.
    if (nombre.find("..") != std::string::npos) return false;
    for (const wchar_t c : decodificado) {
        // Refuses the control ranges 0x00 to 0x1f and 0x7f to 0x9f; 0xa0, the first value after
        // them, is accepted.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) return false;
        if (std::wstring_view(L"/\\:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

bool guardarPerfilControles(const std::wstring& carpeta, const std::string& nombre, const ControlsProfile& perfil) {
    // The name becomes part of the path below, so it is checked before anything is joined or
    // written. Callers can pass typed text directly and treat false as a refusal.
    if (carpeta.empty() || !nombrePerfilControlesValido(nombre)) return false;
    JsonStore documento;
    // The stored name is what listarPerfilesControles shows later; without it the list would fall
    // back to the whole path.
    documento.putString("name", nombre);
    perfil.write(documento);
    return documento.save(carpeta + L"/" + utf8ToWide(nombre) + L".ini");
}

// ---- load form -----------------------------------------------------------------------------------

FormControlsProfileLoad::FormControlsProfileLoad(Vista* view_, JuegoBillar* game_)
    : PantallaGUI(view_, game_, nullptr, "DefaultWindow") {
    cegui07::setSize(window, pixels(LOAD_WIDTH, LOAD_HEIGHT));
    window->setHorizontalAlignment(CEGUI::HA_CENTRE);

    buttonBar = cegui07::createWindow("GUIBotonera", "");
    cegui07::addChildWindow(window, buttonBar);
    buttonBar->setVerticalAlignment(CEGUI::VA_BOTTOM);
    buttonBar->setHorizontalAlignment(CEGUI::HA_RIGHT);
    // The bar is aligned to the bottom edge, so the negative offset lifts it 20 pixels above that
    // edge.
    buttonBar->setPosition(pixels(0.0f, -20.0f));
    cegui07::setSize(buttonBar, pixels(0.0f, 50.0f));
    // The caption order fixes the indices used below: buttons[0] is OK and buttons[1] is cancel.
    for (const char* caption : {"_1_", "_93_"}) {
        CEGUI::Window* button = nullptr;
        createChildWindow(button, "Felt9/Button", pixels(0.0f, 0.0f), buttonBar, caption, pixels(0.0f, 30.0f));
        buttons.push_back(button);
    }
    cegui07::subscribeEvent(buttons[0], cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onOk(); });
    cegui07::subscribeEvent(buttons[1], cegui07::EventMouseClick, [](const CEGUI::EventArgs&) {
        if (GUIMessageBox* box = GUIMessageBox::shared()) box->hide();
        return true;
    });

    createChildWindow(label, "Felt9/StaticText", pixels(0.0f, 40.0f), window, "_311_:", pixels(300.0f, 30.0f));
    cegui07::subscribeEvent(label, cegui07::EventTextChanged, &fitButtonWidth);
    CEGUI::Window* combobox = nullptr;
    // A CEGUI combobox's height includes its drop-down list, hence 200 pixels for what looks like
    // a one-line field.
    createChildWindow(combobox, "Felt9/Combobox", pixels(0.0f, 70.0f), window, nullptr, pixels(250.0f, COMBO_HEIGHT));
    combo = static_cast<CEGUI::Combobox*>(combobox);
    // Read-only stops typing, so the text shown comes from the list or from the code.
    combo->setReadOnly(true);
}

void FormControlsProfileLoad::beforeShow(GUIWindow*) {
    // The old items are dropped before rutas is cleared, because they point at its strings.
    combo->resetList();
    combo->setText("");
    rutas.clear();
    std::vector<PerfilControlesListado> lista =
        listarPerfilesControles(carpetaPresets, ControlsProfile::carpetaControles());
    // The items point into the path list: it is filled whole before the first item is made.
    rutas.reserve(lista.size());
    for (const PerfilControlesListado& entrada : lista) rutas.push_back(entrada.ruta);
    // Names come from files and may contain characters that CEGUI reads as markup; escaping makes
    // them show literally.
    for (std::size_t i = 0; i < lista.size(); ++i)
        combo->addItem(new MyListBoxTextItem(cegui07::escapeMarkup(lista[i].texto), &rutas[i], false));

    // Centres the label and gives the combobox the same left edge. In a form 600 pixels wide, a
    // label of 200 gives x = (600 - 200) / 2 = 200. It is worked out on each showing because the
    // label's width follows its text.
    const float padre = window->getPixelSize().d_width;
    const float x = (padre - label->getPixelSize().d_width) / 2.0f;
    label->setXPosition(CEGUI::UDim(0.0f, x));
    combo->setXPosition(CEGUI::UDim(0.0f, x));
}

void FormControlsProfileLoad::show(GUIWindow* previousWindow) {
    beforeShow(previousWindow);
    // A null argument keeps the window remembered from an earlier showing.
    if (previousWindow) previous = previousWindow;
    window->show();
    window->activate();
    afterShow(previousWindow);
}

// The parent test is needed because a detached window has no hidden ancestor and could pass as
// visible on its own flag.
bool FormControlsProfileLoad::isVisible() { return cegui07::getParent(window) && cegui07::isVisible(window, false); }

bool FormControlsProfileLoad::onOk() {
    CEGUI::ListboxItem* elegido = combo->getSelectedItem();
    if (!elegido) return true;
    // The callback runs while the item and the path it points to still exist; the next beforeShow
    // clears both, so the receiver should copy what it wants to keep.
    if (onLoad) onLoad(elegido);
    if (GUIMessageBox* box = GUIMessageBox::shared()) box->hide();
    return true;
}

// ---- save form -----------------------------------------------------------------------------------

FormControlsProfileSave::FormControlsProfileSave(Vista* view_, JuegoBillar* game_)
    : FormBasic(view_, game_, BUTTON_SET_OK_CANCEL, [this] { acceptSave(); }, [] {}) {
    // The container is created without a parent and filled first, so the frame sees its final size
    // when it is attached.
    CEGUI::Window* container = nullptr;
    createChildWindow(container, "DefaultWindow", pixels(0, 0), nullptr, nullptr, pixels(600, 100));
    container->setHorizontalAlignment(CEGUI::HA_CENTRE);
    createChildWindow(label, "Felt9/StaticText", pixels(0, 40), container, "_320_:", pixels(300, 30));
    createChildWindow(nameBox, "Felt9/Editbox", pixels(0, 70), container, nullptr, pixels(250, 30));
    // Added last and whole: the frame grows to the container's height plus its own room.
    cegui07::addChildWindow(frame, container);

    cegui07::subscribeEvent(label, cegui07::EventTextChanged, &fitButtonWidth);
    cegui07::subscribeEvent(nameBox, cegui07::EventCharacterKey,
                            [this](const CEGUI::EventArgs& args) { return onNameKey(args); });
}

void FormControlsProfileSave::onShow(GUIWindow* previousWindow) {
    FormBasic::onShow(previousWindow);
    cegui07::setText(nameBox, "");
}

void FormControlsProfileSave::afterShow(GUIWindow*) { nameBox->activate(); }

void FormControlsProfileSave::acceptSave() {
    // A form without a callback counts as a failed save, so OK cannot appear to succeed when
    // nothing is there to store the name.
    if (!onSave || !onSave(cegui07::getText(nameBox))) throw std::runtime_error(uiDictionary.getText(TEXT_SAVE_FAILED));
}

bool FormControlsProfileSave::onNameKey(const CEGUI::EventArgs& args) {
    // A character event of this CEGUI release carries no scan code (the field is left unset):
    // Enter, on the main keyboard or the keypad, arrives as the carriage return the platform
    // layer types for it.
    if (cegui07::keyEventCodePoint(args) != CARRIAGE_RETURN) return false;
    onAcceptClicked(args);
    return true;
}
