// The two small forms of the controls panel. The load form lists the control schemes of the
// preset folder and of the user's controls folder by the name stored in each file, and hands
// the chosen one to the panel; a user file named like a preset is hidden, so presets always
// win. The save form asks for the name the panel saves the bindings under; a name the panel
// refuses keeps the form open with the error in its red line. Enter in the name box acts as
// OK. Graphics thread only; the file logic below is free of the GUI and testable alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/FormBasic.h"
#include "gui/PantallaGUI.h"

namespace CEGUI {
class Combobox;
class EventArgs;
class ListboxItem;
class Window;
}  // namespace CEGUI

class ControlsProfile;

/// The folder of the control schemes that ship with the game.
inline constexpr const wchar_t* CARPETA_PRESETS_CONTROLES = L"..\\data\\controls";

/// One control scheme as the load form lists it.
struct PerfilControlesListado {
    std::string texto;   ///< the stored "name", or the whole path (UTF-8) when it has none
    std::wstring ruta;   ///< the file
};

/// The ".ini" files under `presets`, then under `usuario` (subfolders included, in listing
/// order), one per file name: the key is the name with its extension, lower-cased, and the
/// first file met with a key wins (the preset over the user's). Files that do not read as JSON
/// are left out.
std::vector<PerfilControlesListado> listarPerfilesControles(const std::wstring& presets, const std::wstring& usuario);

/// True when `nombre` can name a controls file inside the controls folder: not empty, no "/",
/// "\", "..", control character or character that file systems refuse (: * ? " < > |), and
/// valid UTF-8.
bool nombrePerfilControlesValido(const std::string& nombre);

/// Writes `perfil` with the top-level "name" = `nombre` as `carpeta` + "/" + `nombre` + ".ini"
/// (replacing a file of that name whole). False, with nothing written, for a name
/// `nombrePerfilControlesValido` refuses, without a folder, or when the write fails.
bool guardarPerfilControles(const std::wstring& carpeta, const std::string& nombre, const ControlsProfile& perfil);

/// Picks a control scheme. Shown as the content of the shared message box.
class FormControlsProfileLoad : public PantallaGUI {
public:
    /// The 600 × 200 form (hidden): the label "_311_:", the combobox, OK "_1_" and cancel "_93_".
    FormControlsProfileLoad(Vista* view, JuegoBillar* game);

    /// Rebuilds the list from the preset folder and the user's controls folder.
    void beforeShow(GUIWindow* previousWindow) override;
    /// Shown where the message box holds it (never as the GUI sheet).
    void show(GUIWindow* previousWindow) override;
    /// Shown while its window and every ancestor are.
    bool isVisible() override;
    /// Nothing: the form keeps its layout.
    void resize(int width, int height) override {}
    void setLoadCallback(std::function<void(CEGUI::ListboxItem*)> callback) { onLoad = std::move(callback); }

    /// With an item selected: the callback with it, then the message box closes. Otherwise the
    /// form stays open.
    bool onOk();

    CEGUI::Window* label = nullptr;
    CEGUI::Combobox* combo = nullptr;
    CEGUI::Window* buttonBar = nullptr;
    std::vector<CEGUI::Window*> buttons;  ///< OK, cancel
    /// The files of the last listing; the list items point into it.
    std::vector<std::wstring> rutas;
    /// Where the presets are looked for.
    std::wstring carpetaPresets = CARPETA_PRESETS_CONTROLES;
    std::function<void(CEGUI::ListboxItem*)> onLoad;
};

/// Asks for the name to save the bindings under.
class FormControlsProfileSave : public FormBasic {
public:
    /// The form (hidden): the label "_320_:" and the name box, OK "_1_" and cancel "_93_".
    FormControlsProfileSave(Vista* view, JuegoBillar* game);

    /// Goes modal, then empties the name box.
    void onShow(GUIWindow* previousWindow) override;
    /// The name box takes the keyboard.
    void afterShow(GUIWindow* previousWindow) override;
    /// Nothing: the form keeps its layout.
    void resize(int width, int height) override {}
    void setSaveCallback(std::function<bool(const std::string&)> callback) { onSave = std::move(callback); }

    CEGUI::Window* label = nullptr;
    CEGUI::Window* nameBox = nullptr;
    /// Saves under the typed name (UTF-8); true when saved.
    std::function<bool(const std::string&)> onSave;

private:
    // OK: the callback's answer; false raises text 321 into the red line.
    void acceptSave();
    // Enter (a carriage return) in the name box runs OK.
    bool onNameKey(const CEGUI::EventArgs& args);
};
