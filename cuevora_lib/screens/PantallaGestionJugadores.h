// The offline program's player management: every local player as a card in a horizontal
// carrousel, and three menu buttons to make a new player, edit the selected one in the profile
// editor, or delete it (after a confirmation; its profile file goes with it). The cards are
// made again from the player list each time the screen shows, so that players the editor added
// or changed appear when it returns here. Graphics thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CatalogoElementos.h"
#include "gui/PantallaMenu.h"

class EditorPerfil;
class Jugador;
class WdgCarrousel;

class PantallaGestionJugadores : public PantallaMenu {
public:
    /// The screen over the local players `jugadores` (the player catalogue's list); `nuevo`
    /// makes new players and `editor` edits them (the program passes the same editor twice; a
    /// null one leaves its action doing nothing).
    PantallaGestionJugadores(Vista* view, JuegoBillar* game, EditorPerfil* nuevo, EditorPerfil* editor,
                             ListaCatalogo<Jugador>& jugadores);
    ~PantallaGestionJugadores() override;

    /// The window becomes width × height, the menu is laid out, then the carrousel placed.
    void resize(int width, int height) override;
    /// Makes one card per player, in list order, and selects the middle one.
    void onShow(GUIWindow* previousWindow) override;
    /// Draws the carrousel inside the menu's OpenGL pass.
    void drawOverlay(float eased) override;
    /// Places the carrousel for a screen `height` pixels high and sets how many cards it shows
    /// on each side of the middle one.
    virtual void colocarCarrusel(int width, int height);

    /// "_13_": the editor for a new player, returning here.
    bool onNew();
    /// "_14_" or a double click: the editor for the selected player, returning here; nothing
    /// without players.
    bool onEdit();
    /// "_15_": asks to confirm the deletion of the selected player; nothing without players.
    bool onDelete();
    /// Deletes the first player whose identifier is `identificador` (its file too, when it can)
    /// and takes its card out of the carrousel; nothing when no player has it.
    void borrarJugador(const std::string& identificador);
    /// The player of the selected card; null without cards.
    Jugador* jugadorSeleccionado() const;

    EditorPerfil* editorNuevo;
    EditorPerfil* editorJugador;
    ListaCatalogo<Jugador>& jugadores;
    std::unique_ptr<WdgCarrousel> carrusel;
    WdgButtonFlash* botonNuevo = nullptr;
    WdgButtonFlash* botonEditar = nullptr;
    WdgButtonFlash* botonBorrar = nullptr;

    /// Asks the player to confirm `texto` (the shared box with texts 256 and 257).
    std::function<void(const std::string& texto, std::function<void(bool)> respuesta)> confirmar;

private:
    std::vector<cegui07::EventConnection> conexiones_;
};
