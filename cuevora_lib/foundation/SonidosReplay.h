// What replays need of the sound system: a replay keeps its own copies of the sounds that its
// recorded events refer to, writes their stored fields into the replay file and makes them
// again when the file is read. Three services: load a sound event from a file with a reference
// distance, read and write the stored fields of a sound event, and release one. The sound
// system installs its implementation at start-up; until then (and in programs without sound)
// replays keep the fields they read and go without the sounds themselves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class EventoSonido;

/// The stored fields of one sound event: exactly what a replay file keeps of it (277 bytes).
struct CamposEventoSonido {
    /// Longest path kept, bytes (the file holds 256 bytes with a terminating NUL).
    static constexpr std::size_t MAX_RUTA = 255;

    std::uint8_t bucle = 0;                    ///< 1 when the sound loops
    float distanciaReferencia = 0.1f;          ///< reference distance of the positional sound, metres
    std::array<float, 3> posicion{};           ///< position of the sound, metres
    float parametro2 = 1.0f;                   ///< the second source parameter, kept unchanged
    std::string ruta;                          ///< the game path the sound was loaded from ("..\data\sound\...")

    bool operator==(const CamposEventoSonido&) const = default;
};

class SonidosReplay {
public:
    virtual ~SonidosReplay() = default;

    /// Creates a sound event for the file at the game path `ruta` (8-bit text) with the given
    /// reference distance, as the sound system loads any sound; null (or an exception) when
    /// the file cannot be loaded. The event's stored path is `ruta`.
    virtual std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, float distanciaReferencia) = 0;
    /// The stored fields of `evento`.
    virtual CamposEventoSonido leerCampos(const EventoSonido& evento) const = 0;
    /// Sets the stored fields of `evento` (looping flag, reference distance, position, second
    /// parameter and path) to `campos`.
    virtual void escribirCampos(EventoSonido& evento, const CamposEventoSonido& campos) = 0;
    /// Stops `evento` and frees its source and buffers; the object itself stays valid, and
    /// releasing it again does nothing.
    virtual void liberarSonido(EventoSonido& evento) = 0;
};

/// Installs the sound system's implementation (null removes it). Any thread.
void instalarSonidosReplay(std::shared_ptr<SonidosReplay> sonidos);

/// The installed implementation, or null. Any thread.
std::shared_ptr<SonidosReplay> sonidosReplay();
