// The venue as the renderer's match load, unload and scene pass see it: what it releases, where
// its files lie, its lights, its lightmap set, whether it shows a sponsor on the cloth, its
// reverb, its set-up for the match in two steps (the table's values, then its own
// configuration), and, once set up, its crowd, exposure and sound gains, the element the scene
// pass draws and the LED-screen animations it advances. The game programs install an implementation over the
// match's venue; without one the renderer skips every step that needs the venue.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ElementoJuegoGrafico;
class EscenaGrafica;
class Luz;
class MatchAudience;
class TextureStage;
class Mesa;

class EscenarioPartida {
public:
    virtual ~EscenarioPartida() = default;

    /// Releases the venue's graphics (its scene, textures and programs).
    virtual void liberarGfx() = 0;
    /// The venue's configuration values of this match from the table `mesa` and the match's
    /// rules (its graphics profiles test them).
    virtual void configurarParaMesa(const Mesa& mesa) = 0;
    /// The venue's own set-up for the match: its effective graphics document, scene, lights,
    /// crowd, LED screens and sounds. The venue's errors pass through.
    virtual void configurar() = 0;
    /// The crowd of the set-up venue (null without one).
    virtual MatchAudience* publico() { return nullptr; }
    /// The "exposure" of the set-up venue's effective graphics document; none when it has none.
    virtual std::optional<float> exposicion() const { return std::nullopt; }
    /// The set-up venue's four ball irradiation factors: colour, shadow, total and power (all 1
    /// for a venue that gives none).
    virtual std::array<float, 4> factoresIrradiacionBolas() const { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    /// Sets the gain factor `nombre` on the venue's ambient and time-out sounds.
    virtual void setGananciaSonidos(const std::string& /*nombre*/, float /*valor*/) {}
    /// Releases the players and scoreboard textures the set-up made.
    virtual void liberarTexturasPartida() = 0;
    /// The folder of the venue file (game path, no separator at the end).
    virtual std::string carpeta() const = 0;
    /// The venue's lightmap set ("lmPrefix").
    virtual std::string nombreLightmap() const = 0;
    /// Whether the venue shows a sponsor on the cloth ("useSponsorInCloth").
    virtual bool usaSponsorEnTapete() const = 0;
    /// Whether the lightmaps of `mesa` in this venue are stored in gamma space.
    virtual bool usaLightmapsGammaAntigua(const Mesa& mesa) const = 0;
    /// The venue's lights, in order; the match load may append one.
    virtual std::vector<std::shared_ptr<Luz>>& luces() = 0;
    /// Applies the venue's reverb profile to the sound effects and to the voices.
    virtual void aplicarReverb() = 0;
    /// The venue's scene (null while none is loaded).
    virtual EscenaGrafica* escena() = 0;
    /// The venue's graphic element while its scene is loaded for the match (null otherwise: the
    /// scene pass then draws no venue, and never loads one).
    virtual ElementoJuegoGrafico* grafico() { return nullptr; }
    /// One step of the running LED-screen animations at `ahora` (program clock, ms).
    virtual void avanzarAnimacionesLed(std::uint32_t /*ahora*/) {}
    /// The texture stage of the venue's screens named `nombre` ("PLAYERS_TEX",
    /// "SCOREBOARD_TEX"), or null when the venue has none.
    virtual std::shared_ptr<TextureStage> texturaPantalla(const std::string& /*nombre*/) { return nullptr; }
};
