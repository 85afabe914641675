// What the menus need of the player profile editor: opening it for a player (or for a new one)
// with the window to go back to and the one to show after a successful save.
#pragma once

class GUIWindow;
class Jugador;

class EditorPerfil {
public:
    virtual ~EditorPerfil() = default;
    /// Opens the editor: `previous` is shown again when the player leaves it, `returnTo` (may be
    /// null) instead after a successful save; `player` null for a new player; `locked` keeps the
    /// identity, country and cues unchanged.
    virtual void editProfile(GUIWindow* returnTo, GUIWindow* previous, bool locked, Jugador* player) = 0;
};
