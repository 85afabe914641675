// The match's venue as the renderer sees it: the renderer's match load, unload and scene pass
// reach the venue (content library) only through EscenarioPartida; this adapter answers for the
// venue the match manager names at each call, and remembers the one it prepared, which is the
// one the scene pass draws and lights until it is released. Graphics thread only.
#pragma once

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
    /// The venue's own set-up for the match on `mesa` (null: without the table's values): its
    /// configuration values from the table and the rules, then its scene, lights, crowd, LED
    /// screens and sounds (Escenario::configurar); its kept lights become this venue's lights.
    /// The venue's errors pass through.
    void prepararParaPartida(Mesa* mesa) override;
    /// The players and scoreboard textures belong to the renderer's set-up: nothing here.
    void liberarTexturasPartida() override {}
    std::string carpeta() const override;
    std::string nombreLightmap() const override;
    bool usaSponsorEnTapete() const override;
    bool usaLightmapsGammaAntigua(const Mesa& mesa) const override;
    std::vector<std::shared_ptr<Luz>>& luces() override { return luces_; }
    /// The sound engine offers no reverb profiles yet: nothing is applied.
    void aplicarReverb() override {}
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
