// The match's venue as the renderer sees it: the renderer's match load, unload and scene pass
// reach the venue (content library) only through EscenarioPartida; this adapter answers for the
// venue the match manager names at each call, and remembers the one it prepared, which is the
// one the scene pass draws and lights until it is released. Graphics thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "render/EscenarioPartida.h"

class Escenario;
class JuegoBillar;

class EscenarioPartidaJuego : public EscenarioPartida {
public:
    /// The venue and the rules of `juego`'s match (read at each call; `juego` outlives this).
    explicit EscenarioPartidaJuego(const JuegoBillar& juego);

    /// Releases the venue prepared for the last match and the match's current venue; the lights
    /// of the released venue leave the global light list.
    void liberarGfx() override;
    /// The venue's configuration values from `mesa` and the match's rules (a match without
    /// rules gives no game type).
    void configurarParaMesa(const Mesa& mesa) override;
    /// The venue's scene, lights, crowd, LED screens and sounds (Escenario::configurar); it
    /// becomes the prepared venue and its kept lights this venue's lights. The venue's errors
    /// pass through.
    void configurar() override;
    /// The prepared venue's crowd.
    MatchAudience* publico() override;
    /// The prepared venue's "exposure" (a number of its effective graphics document).
    std::optional<float> exposicion() const override;
    /// The prepared venue's ball irradiation factors (those of its last set-up); all 1 before
    /// a venue is prepared.
    std::array<float, 4> factoresIrradiacionBolas() const override;
    /// Escenario::setGananciaSonidos of the prepared venue.
    void setGananciaSonidos(const std::string& nombre, float valor) override;
    /// The players and scoreboard textures belong to the renderer's set-up: nothing here.
    void liberarTexturasPartida() override {}
    std::string carpeta() const override;
    std::string nombreLightmap() const override;
    bool usaSponsorEnTapete() const override;
    bool usaLightmapsGammaAntigua(const Mesa& mesa) const override;
    std::vector<std::shared_ptr<Luz>>& luces() override { return luces_; }
    /// Applies the venue's reverb profile to the sound engine's effect, once for the game
    /// sounds and once for the voices.
    void aplicarReverb() override;
    /// The prepared venue's screen texture (Escenario::buscarTexturaPantalla).
    std::shared_ptr<TextureStage> texturaPantalla(const std::string& nombre) override;
    EscenaGrafica* escena() override;
    ElementoJuegoGrafico* grafico() override;
    void avanzarAnimacionesLed(std::uint32_t ahora) override;

    /// The venue prepared for the match (null before the first set-up and after a release).
    Escenario* preparado() const { return preparado_; }

private:
    /// The match's venue now (null without one).
    Escenario* actual() const;

    const JuegoBillar& juego_;
    Escenario* preparado_ = nullptr;
    std::vector<std::shared_ptr<Luz>> luces_;
};
