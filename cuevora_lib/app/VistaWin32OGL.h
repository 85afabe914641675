// The view of the game programs: the base view with the main window (which it owns) and the
// desktop's clipboard.
#pragma once

#include <memory>

#include "app/Renderer.h"
#include "app/Vista.h"

class VistaWin32OGL : public Vista {
public:
    VistaWin32OGL();
    ~VistaWin32OGL() override;

    /// Pastes the clipboard's text into the focused edit box through the renderer; nothing
    /// when the clipboard holds no text or cannot be read.
    void pegarPortapapeles() override;
    /// Puts the renderer's selected text on the clipboard (cut when `cortar`); nothing when
    /// the selection is empty.
    void copiarPortapapeles(bool cortar) override;

    /// The main window with its renderer.
    std::unique_ptr<Renderer> ventanaPrincipal;
};
