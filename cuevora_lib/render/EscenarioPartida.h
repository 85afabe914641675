// The venue as the renderer's match load, unload and scene pass see it: what it releases, where
// its files lie, its lights, its lightmap set, whether it shows a sponsor on the cloth, its
// reverb, its set-up for the match, and, once set up, the element the scene pass draws and the
// LED-screen animations it advances. The game programs install an implementation over the
// match's venue; without one the renderer skips every step that needs the venue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ElementoJuegoGrafico;
class EscenaGrafica;
class Luz;
class TextureStage;
class Mesa;

class EscenarioPartida {
public:
    virtual ~EscenarioPartida() = default;

    /// Releases the venue's graphics (its scene, textures and programs).
    virtual void liberarGfx() = 0;
    /// Prepares the venue for the match (venue quality, cloth colour, exposure, players and
    /// scoreboard textures, sponsor renaming rules), with the table `mesa` in play.
    virtual void prepararParaPartida(Mesa* mesa) = 0;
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
