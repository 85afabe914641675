// A player's key bindings: the key codes of the 23 actions of a match and the vertical-axis
// setting, kept inside the player's profile document (and in control-scheme files) as one
// top-level key per action holding the code in hexadecimal, and "Y_AXIS" in decimal. Key codes
// are Windows virtual-key codes as the input layer delivers them; 1, 2 and 4 stand for the left,
// right and middle mouse buttons, 0 for unbound. Reading gives every unbound action a free
// letter, so that no action is left without a key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class JsonStore;

class ControlsProfile {
public:
    /// The actions, in the order of the profile (the index into `teclas`).
    enum Accion : int {
        CT_SHOOT,
        CT_MODIF_SPIN,
        CT_CUE_ANGLE,
        CT_MOVE_CUEBALL,
        CT_BALL_HAND_MODE,
        CT_SELECT_BALL_POCKET,
        CT_REPLAY_MODE,
        CT_ELEV_VIEW,
        CT_ZOOM,
        CT_MOVE_CAMERA,
        CT_CONTROL_MULTIPLIER,
        CT_SENS_INCR,
        CT_SENS_DECR,
        CT_VIEW_AIM_LINES,
        CT_VIEW_HUD,
        CT_HELP,
        CT_CHAT,
        CT_INCR_SPEED_SIM_SHOT,
        CT_SHOT_SIM_SHOT,
        CT_VIEW_TRACKING_LINES,
        CT_VIEW_RAISED,
        CT_ZOOM_BACK,
        CT_PASS_SHOT,
        NUM_ACCIONES
    };

    /// The built-in bindings (S, E, B, M, O, right button, R, Shift, left button, V, F, keypad
    /// +, keypad -, A, C, H, Enter, Ctrl, Space, T, G, W, Z) and `Y_AXIS` 1.
    ControlsProfile();

    /// The document key of an action (its enumerator's name).
    static std::string_view nombreAccion(int accion);

    /// The user's controls folder, where "default.ini" (the default bindings) and the named
    /// control schemes live; empty until the user folders are set up.
    static std::wstring carpetaControles();
    static void fijarCarpetaControles(const std::wstring& carpeta);

    /// Fills the profile from "default.ini" in the controls folder; the built-in bindings when
    /// the folder is not known yet or the file cannot be read. True when the file was read.
    bool loadDefault();
    /// Reads the JSON document at `path` into the profile; false, with the profile unchanged,
    /// when it cannot be read.
    bool loadFile(const std::wstring& path);

    /// Fills the profile from `documento`: each action's hexadecimal code (0 when missing or not
    /// hexadecimal) and "Y_AXIS" in decimal (0 when missing). Then every action left at 0 gets,
    /// in action order, the first letter from A to Z that no action holds (it stays 0 when all
    /// are taken); when any action was 0 the repaired profile is written back into `documento`
    /// (the caller decides whether to save it). Returns true.
    bool read(JsonStore& documento);
    /// Puts the 23 action codes in hexadecimal and "Y_AXIS" in decimal at the top level of
    /// `documento`.
    void write(JsonStore& documento) const;

    bool operator==(const ControlsProfile&) const = default;

    /// Key code of each action.
    std::array<std::int32_t, NUM_ACCIONES> teclas{};
    /// What vertical mouse motion does while aiming: 0 orbits the camera, 1 rotates it, any
    /// other value nothing.
    std::int32_t Y_AXIS = 1;
};
