// The referee's speech shared by every rule set: the common entries ("player_1.ogg",
// "to_break.ogg", "foul.ogg" ...), numbers spoken plain ("7.ogg") and possessive ("7_p.ogg"),
// and rule-specific speech ("rules/<rule set>/<file>"), all under "..\data\sound\speech".
// Every sound is a voice sound with a reference distance of 0.3 and a roll-off factor of 1;
// a sound that cannot be loaded is an empty entry, which the rules skip.
//
// One bank per process. The common entries are made when the sound system installs its
// loader at start-up; number speech is made on first use and cached (a failed load is not
// cached, so a later call tries again).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CargadorVoz;
class EventoSonido;

class LocucionesReglas {
public:
    /// Folder of the referee speech.
    static constexpr const wchar_t* CARPETA = L"..\\data\\sound\\speech";
    /// Reference distance of every speech sound (an OpenAL distance, not a gain).
    static constexpr float DISTANCIA_REFERENCIA = 0.3f;
    /// Roll-off factor of every speech sound.
    static constexpr float ROLLOFF = 1.0f;

    /// The process's bank.
    static LocucionesReglas& instancia();

    /// Installs the sound system's loader (null: no sound), makes the common entries with it
    /// and empties the number cache.
    void instalarCargador(std::shared_ptr<CargadorVoz> cargador);

    /// The common entry of that file name ("foul.ogg"); null when it is not a common entry or
    /// did not load.
    std::shared_ptr<EventoSonido> comun(const std::wstring& archivo) const;
    /// The spoken number n ("n.ogg", possessive "n_p.ogg"); null when it does not load.
    std::shared_ptr<EventoSonido> numero(bool posesivo, std::int32_t n);
    /// Loads CARPETA + "/" + `relativa`; null on any failure (never throws).
    std::shared_ptr<EventoSonido> cargar(const std::wstring& relativa) const;
    /// Loads the voice sound of the file at `ruta` (any folder: the players' spoken names) with
    /// the speech's reference distance and roll-off; null on any failure (never throws).
    std::shared_ptr<EventoSonido> cargarArchivo(const std::wstring& ruta) const;

private:
    LocucionesReglas() = default;

    mutable std::mutex cerrojo_;
    std::shared_ptr<CargadorVoz> cargador_;
    std::map<std::wstring, std::shared_ptr<EventoSonido>> comunes_;
    // By form (0 plain, 1 possessive), then by number.
    std::map<int, std::map<std::int32_t, std::shared_ptr<EventoSonido>>> numeros_;
};
