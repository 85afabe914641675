// The player profile editor: a menu screen with five panels (general data, cue case, controls,
// aiming assistances, view options), one per menu button. It opens for an existing player or
// for a new one; on accept it gathers every panel's values, writes them into the player and
// saves the profile file, or builds a new player from them and registers it in the player
// list. A locked editor (opened while a match may run) keeps the player's identity, country and
// cues; while a session is on, the general and cue-case panels are not offered at all. Errors
// stay on the screen in a red line under the panels. Graphics thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CatalogoElementos.h"
#include "gui/PantallaMenu.h"
#include "screens/EditorPerfil.h"
#include "screens/PanelProfileControls.h"
#include "screens/PanelProfileCueCase.h"
#include "screens/PanelesPerfil.h"

class Flecha;
class Jugador;
class Porra;
class Renderer;

/// Everything the five panels hold, gathered on accept.
struct ProfileValues {
    std::string name;
    std::string surname;
    std::string nickname;
    std::string countryCode;
    std::int32_t nameDisplayMode = 2;
    ControlsPanelValues controls;
    ViewValues view;
    std::int16_t aimLines = 1;
    bool straightShot = true;
    bool shaftDeflection = false;
    std::int32_t aid_viewAngle = 1;
    CueCaseValues cueCase;
};

/// Whether a match session is on for `juego` (null: none): its model loop has started and it
/// is neither at the menus, nor waiting for an online session, nor ended.
bool juegoEnMarcha(const JuegoBillar* juego);

class PantallaCrearJugador : public PantallaMenu, public EditorPerfil {
public:
    /// The editor over the catalogues' butts and shafts (not owned; they outlive it).
    /// `renderer` (may be null) previews the field of view of a locked editor. Throws what the
    /// general panel throws when its layout cannot be loaded.
    PantallaCrearJugador(Vista* view, JuegoBillar* game, Renderer* renderer, const ListaCatalogo<Porra>& porras,
                         const ListaCatalogo<Flecha>& flechas);
    ~PantallaCrearJugador() override;

    /// Opens the editor for `player` (null: a new player), loading every panel from it.
    /// `previous` is where the back button returns; `returnTo` (may be null) is shown instead
    /// after a successful save. The online client always opens locked, without `returnTo`.
    void editProfile(GUIWindow* returnTo, GUIWindow* previous, bool locked, Jugador* player) override;
    /// The action button: saves the player shown, or creates the new one.
    bool onAccept();

    /// What the five panels show.
    ProfileValues collectValues() const;
    /// Writes `values` into `player` (clamped and coupled as a profile allows); with `withCues`
    /// also adds a cue per usable slot, and throws std::runtime_error "No cues" when the player
    /// then has none.
    static void applyValues(const ProfileValues& values, Jugador& player, bool withCues);
    /// A new local player of `values`, with its cues. Throws std::runtime_error "No player
    /// data" when a name is empty or slot 1 has no butt, and applyValues's "No cues".
    static std::unique_ptr<Jugador> buildJugador(const ProfileValues& values);
    /// How many of the four slots would give a cue.
    static int usableCueSlots(const CueCaseValues& cues);

    /// The red line's text (empty without an error).
    std::string errorText() const;

    std::unique_ptr<PanelProfileGeneral> panelGeneral;
    std::unique_ptr<PanelProfileCueCase> panelCueCase;
    std::unique_ptr<PanelProfileControls> panelControls;
    std::unique_ptr<PanelProfileAssistances> panelAssistances;
    std::unique_ptr<PanelProfileView> panelView;
    WdgButtonFlash* botonGeneral = nullptr;    ///< "_193_"; null when built while a session is on
    WdgButtonFlash* botonCueCase = nullptr;    ///< "_231_"; likewise
    WdgButtonFlash* botonControls = nullptr;   ///< "_171_"
    WdgButtonFlash* botonAssistances = nullptr;  ///< "_194_"
    WdgButtonFlash* botonView = nullptr;       ///< "_223_"
    CEGUI::Window* errorLine = nullptr;

    JuegoBillar* juego = nullptr;  ///< not owned; may be null
    bool hasPlayer = false;
    GUIWindow* returnTo = nullptr;
    bool locked = false;
    Jugador* player = nullptr;  ///< not owned
    /// Set by the online client's maker: the editor then always opens locked.
    bool clienteOnline = false;

private:
    void saveExistingPlayer();
    void createPlayer();
    /// Shows `returnTo` (over this screen's previous window) or the previous window.
    void leave();
    void setError(int textId);
};
