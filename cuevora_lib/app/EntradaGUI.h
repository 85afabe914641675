// The GUI as the input controllers see it: whether it holds the input (a screen shown over the
// game, unless the in-match screen is up without capturing the input). The library that owns
// the window system installs it; until then the GUI never holds the input. Graphics thread.
#pragma once

class EntradaGUI {
public:
    virtual ~EntradaGUI() = default;

    /// Whether the window system shows a screen over the game (GUI mode).
    virtual bool modoGUI() = 0;
    /// Whether the in-match screen is visible.
    virtual bool playingVisible() = 0;
    /// Whether the in-match screen captures the input.
    virtual bool playingCapturaEntrada() = 0;
};

/// Installs the GUI's input side (kept alive by the caller); null removes it.
void instalarEntradaGUI(EntradaGUI* entrada);
/// The installed GUI input side, or null.
EntradaGUI* entradaGUI();

/// Whether the GUI holds the input: GUI mode, and the in-match screen is not both visible and
/// free of input capture. False while no GUI is installed.
bool guiTieneEntrada();
