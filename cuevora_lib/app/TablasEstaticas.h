// The process-wide tables and defaults of the game programs, and the one initialisation step
// that builds what needs more than a constant (run first in main, before start-up). Other
// libraries add their own rows to inicializarProceso rather than making a second step.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class EventoSonido;

/// One entry of the country table: two-letter code and English name.
struct Pais {
    const char* codigo;
    const char* nombre;
};

/// The country table of the profile panels: 248 entries in code order.
extern const std::array<Pais, 248> tablaPaises;

/// Quality level names by level 0..4.
inline constexpr std::array<const char*, 5> NOMBRES_CALIDAD = {"MIN", "LOW", "MEDIUM", "HIGH", "MAX"};

/// Development stage names of rule sets, by stage 0..3.
inline constexpr std::array<const char*, 4> NOMBRES_ETAPA_REGLAS = {"", "BETA", "ALPHA", "PREALPHA"};

/// The font the GUI uses when a window names none.
inline constexpr const char* FUENTE_POR_DEFECTO = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Bold.ttf";

/// The embedded browser's profile name when the command line gives none.
inline constexpr const char* PERFIL_POR_DEFECTO = "default";

/// The four numbers of a game family read by the table and ball-set selectors.
const std::map<std::string, std::array<double, 4>>& tablaSelectoresPorFamilia();

/// The skin's cursor image for each cursor type of the embedded browser.
const std::map<int, std::string>& cursoresNavegador();

/// The files of the two button sounds.
inline constexpr const wchar_t* BUTTON_HOVER_SOUND_FILE = L"../Data/sound/game/botonClick.wav";
inline constexpr const wchar_t* BUTTON_CLICK_SOUND_FILE = L"../Data/sound/game/botonBeep.wav";

/// The sounds every push button of the GUI plays when the pointer enters it and when it is
/// clicked; null until loadButtonSounds, and where one could not be loaded. The renderer and the
/// options' menu-effects slider give them the menu-effects volume (their unnamed gain factor).
extern std::shared_ptr<EventoSonido>& buttonHoverSound;
extern std::shared_ptr<EventoSonido>& buttonClickSound;

/// Loads both button sounds through the process's sound engine (shellSoundSystem), heard
/// without attenuation (reference distance 1). A sound that cannot be loaded stays null (its
/// buttons are silent) and the error is reported on standard error.
void loadButtonSounds();

/// The process's first step: resets the contact-basis cache, makes the shader tables (the ambient
/// defaults among them), starts the texture loader thread and loads the two button sounds
/// (loadButtonSounds). Runs once; later calls do nothing. (The nine-ball cluster solver is
/// registered under game number 1 by the solver registry itself.)
void inicializarProceso();

/// The process's last step, when the game has ended: stops and joins the texture loader thread,
/// so that no thread of ours runs while static objects are destroyed.
void finalizarProceso();
