/*
 * Turns the display settings into a window with a current GL context, and undoes a creation that
 * stops half-way. Creation starts the window system, settles the display mode, then makes the
 * window, the context and the activation in that order; a step that fails shows a box and ends it
 * with false. The settings are input and output at once, since a fallback mode or the borderless
 * size is written back into their current block. The settled mode is also kept in the object,
 * where the tear-down reads it to know whether a full screen has to be undone.
 */
#include "render/GUI_GLWINAPI.h"

#include "platform/MessageBox.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

void caja(const std::string& titulo, const std::string& texto, MessageBoxIcon icono) {
    platform::showMessageBox({titulo, texto, MessageBoxButtons::Ok, icono});
}

}  // namespace

// A null argument is replaced by a default window system, so sistema_ is never null after this and
// the methods use it unchecked.
GUI_GLWINAPI::GUI_GLWINAPI(std::unique_ptr<platform::WindowSystem> sistema)
    : sistema_(sistema ? std::move(sistema) : std::make_unique<platform::WindowSystem>()) {}

// A full-screen creation hides the cursor, so it must not stay hidden once the window object is
// gone.
GUI_GLWINAPI::~GUI_GLWINAPI() { sistema_->showCursor(true); }

std::int32_t GUI_GLWINAPI::windowProc(const platform::WindowMessage& mensaje) {
    if (mensaje.kind == platform::MessageKind::Close) onClose();
    return 0;
}

bool GUI_GLWINAPI::createWindowAndContext(GraphicsConfig& config) {
    std::string razon;
    if (!sistema_->start(razon)) {
        // Without a display there is no window to make: the player is told so, and the process
        // ends without a crash report.
        caja("Cuevora ERROR", "No window can be opened on the display." + (razon.empty() ? "" : "\n" + razon),
             MessageBoxIcon::Warning);
        return false;
    }
    std::int32_t anchoPantalla = 0, altoPantalla = 0;
    sistema_->screenSize(anchoPantalla, altoPantalla);

    platform::WindowStyle estilo = platform::WindowStyle::Framed;
    std::int32_t x = 0, y = 0;
    if (config.current.mode == 2) {
        if (applyFullScreenMode(config.fullScreen)) {
            estilo = platform::WindowStyle::FullScreen;
            sistema_->showCursor(false);
        } else if (platform::showMessageBox({"Video mode not supported",
                                             "The requested full screen mode is not supported by\nyour video card. "
                                             "Use windowed mode instead?",
                                             MessageBoxButtons::YesNo, MessageBoxIcon::Warning}) ==
                   MessageBoxAnswer::Yes) {
            // The new mode is picked up by the next test, so the refused full screen goes on as a
            // borderless window.
            config.current.mode = 1;
        } else {
            caja("Cuevora ERROR", "Unable to create display window.\nProgram will now close.", MessageBoxIcon::Error);
            return false;
        }
    }
    if (config.current.mode == 1) {
        estilo = platform::WindowStyle::Borderless;
        config.current.width = anchoPantalla;
        config.current.height = altoPantalla;
    } else if (config.current.mode != 2) {
        // A 1280 x 720 window on a 1920 x 1080 screen lands at (320, 180). The place is kept in
        // posicion because restoreWindowedMode reads it later.
        x = static_cast<std::int32_t>((anchoPantalla - config.current.width) * 0.5f);
        y = static_cast<std::int32_t>((altoPantalla - config.current.height) * 0.5f);
        posicion[0] = static_cast<float>(x);
        posicion[1] = static_cast<float>(y);
    }
    // Has to be stored before the steps below, because releaseWindowAndContext decides by it.
    modoCreacion_ = config.current.mode;

    if (!sistema_->createWindow("Cuevora", x, y, config.current.width, config.current.height, estilo,
                                config.current.colourDepth)) {
        releaseWindowAndContext("Window creation error.");
        return false;
    }
    if (!sistema_->createContext()) {
        releaseWindowAndContext("Can't create a GL rendering context.");
        return false;
    }
    if (!sistema_->makeCurrent()) {
        releaseWindowAndContext("Can't activate the GL rendering context.");
        return false;
    }
    sistema_->setMinimumSize(800, 600);
    sistema_->showAndFocus();
    return true;
}

void GUI_GLWINAPI::releaseWindowAndContext(const std::string& texto) {
    if (modoCreacion_ == 2) {
        sistema_->setStyle(platform::WindowStyle::Framed);
        sistema_->showCursor(true);
    }
    sistema_->destroy();
    caja("Cuevora ERROR", texto, MessageBoxIcon::Warning);
}

bool GUI_GLWINAPI::restoreWindowedMode(GraphicsConfig& config) {
    if (!sistema_->setStyle(platform::WindowStyle::Framed)) {
        caja("Cuevora ERROR", TEXTO_PANTALLA_INCOMPATIBLE, MessageBoxIcon::Warning);
        return false;
    }
    sistema_->place(static_cast<std::int32_t>(posicion[0]), static_cast<std::int32_t>(posicion[1]),
                    config.window.width, config.window.height);
    config.current.mode = 0;
    return true;
}

bool GUI_GLWINAPI::applyFullScreenMode(const DisplayBlock& bloque) {
    if (!sistema_->chooseFullScreenMode({bloque.width, bloque.height, bloque.colourDepth, bloque.frequency}))
        return false;
    // Before the window exists, choosing the display mode is enough; createWindowAndContext then
    // passes the full-screen style itself.
    return !sistema_->window() || sistema_->setStyle(platform::WindowStyle::FullScreen);
}
