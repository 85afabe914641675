// What the match screens ask of the profile editor: to edit a player's profile and, when the
// editor closes, to show the window they came from. The profile editor's screen implements it;
// the pause menu finds it on the screen the window system built.
#pragma once

class GUIWindow;
class Jugador;

class EditorPerfilInterface {
public:
    virtual ~EditorPerfilInterface() = default;
    /// Shows the editor for `player`; closing the editor shows `returnTo`.
    virtual void editProfile(GUIWindow* returnTo, Jugador& player) = 0;
};
