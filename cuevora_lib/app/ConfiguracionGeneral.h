// "general.ini", the per-user settings that are not about graphics or sound: how replays are
// recorded and kept and how the simulator's frame ring is sized. A JSON document of texts
// (integers "%d", flags "1"/"0") read and written through JsonStore. The record keeps the
// document it came from, so that saving keeps the members it does not know.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/JsonStore.h"

class ConfiguracionGeneral {
public:
    ConfiguracionGeneral() = default;
    /// Copies every value and the document (the source document locked while it is copied).
    ConfiguracionGeneral(const ConfiguracionGeneral&) = default;
    ConfiguracionGeneral& operator=(const ConfiguracionGeneral&) = default;
    virtual ~ConfiguracionGeneral() = default;

    /// Loads the file at `ruta` (the settings folder's "general.ini" when empty) into the
    /// document and reads every value with its default and check. False, values untouched,
    /// when the file cannot be read or holds no JSON object.
    bool cargar(const std::wstring& ruta = {});
    /// Writes the six values into the document (other members stay) and saves it at `ruta`;
    /// the save's result.
    bool guardar(const std::wstring& ruta);

    bool recordReplay = true;              ///< matches are recorded for replay
    bool autoSaveReplay = false;           ///< a finished match's replay is saved without asking
    std::int16_t replayFidelity = 4;       ///< replay fidelity level (the match engine limits it)
    std::int32_t maxReplayShots = 5;       ///< shots a replay keeps
    std::int32_t simBufferSize = 100;      ///< frames of the simulator's frame ring (at least 2)
    std::int32_t simBufferInterval_ms = 1; ///< milliseconds between two frames of the ring (at least 1)
    JsonStore documento;                   ///< the file's JSON object
};

class JuegoBillar;

/// Hands the six values of `c` to the match manager (JuegoBillar::aplicarConfiguracionGeneral,
/// which runs `guardar` first and changes nothing when it fails); its answer.
bool aplicarAlJuego(JuegoBillar& juego, const ConfiguracionGeneral& c, const std::function<bool()>& guardar);

/// The process-wide settings, loaded at start-up; the match manager takes a copy of its values.
extern ConfiguracionGeneral configuracionGeneral;

/// The path of "general.ini" (the settings folder's); set when the user folders are set up.
std::wstring rutaGeneralIni();

/// The start-up step: loads the file, or writes one with the current values, or ends the program
/// through fatalError "General configuration couldn't be loaded nor saved." (and returns false).
bool loadGeneralConfig();
