// What a venue asks of the sound engine for one match: loading its cough and time-out sounds,
// looping, seeking and playing its ambient sounds, gain factors, release, and its crowd. The
// sound engine lives above the content; the game programs install an implementation over it at
// start-up (instalarSonidosEscenario). Until then a venue loads no sound at all: the silent
// stand-in reports itself inactive, and the venue leaves every sound step out. Sounds of a
// definition ("path", "refDist", ...) load through readSoundDefinition's own seam.
// Graphics thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class EventoSonido;
class MatchAudience;

class SonidosEscenario {
public:
    virtual ~SonidosEscenario() = default;

    /// Whether a sound engine answers (false for the silent stand-in: the venue loads nothing).
    virtual bool activo() const { return true; }
    /// A game sound (UTF-8 game path), with distance attenuation from `refDist` metres and the
    /// sounds' reverb. Throws std::runtime_error for a file that cannot be loaded.
    virtual std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, bool streamed, float refDist) = 0;
    /// A sound heard without distance attenuation and without reverb (the time-out sounds).
    /// Throws std::runtime_error for a file that cannot be loaded.
    virtual std::shared_ptr<EventoSonido> cargarSonidoAmbiente(const std::string& ruta, bool streamed) = 0;
    /// Sets the sound's loop flag.
    virtual void setBucle(EventoSonido& sonido, bool bucle) = 0;
    /// Moves a streamed sound to `fraccion` (0 to 1) of its length.
    virtual void buscarFraccion(EventoSonido& sonido, float fraccion) = 0;
    /// Starts the sound at `posicion` (metres; none: without a position) with `ganancia`.
    virtual void reproducir(EventoSonido& sonido, const std::optional<std::array<float, 3>>& posicion,
                            float ganancia) = 0;
    /// Sets the gain factor `nombre` of the sound.
    virtual void setGainFactor(EventoSonido& sonido, const std::string& nombre, float valor) = 0;
    /// Whether the sound holds a sound source.
    virtual bool tieneFuente(const EventoSonido& sonido) const = 0;
    /// Stops the sound and frees its source and buffers.
    virtual void liberar(EventoSonido& sonido) = 0;
    /// A new crowd with the cough pause bounds (milliseconds; a maximum of 0: no coughs).
    virtual std::shared_ptr<MatchAudience> crearPublico(std::int32_t pausaMinima, std::int32_t pausaMaxima);
};

/// The installed implementation, else the silent stand-in.
SonidosEscenario& sonidosEscenario();
/// Installs `sonidos` (kept alive by the caller for the run); null puts the stand-in back.
void instalarSonidosEscenario(SonidosEscenario* sonidos);
