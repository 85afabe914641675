#include "programa/EscenarioPartidaJuego.h"

#include "content/Escenario.h"
#include "match/JuegoBillar.h"
#include "physics/Mesa.h"
#include "rules/ReglasBillar.h"
#include "scene/Luz.h"
#include "scene/ShaderGlobals.h"
#include "scenegfx/Escena.h"
#include "scene/TextureStage.h"
#include "sound/SoundSystem.h"

EscenarioPartidaJuego::EscenarioPartidaJuego(const JuegoBillar& juego) : juego_(juego) {}

Escenario* EscenarioPartidaJuego::actual() const { return juego_.escenario; }

void EscenarioPartidaJuego::liberarGfx() {
    Escenario* venue = actual();
    if (preparado_) {
        preparado_->liberarGfx();
        // The lights were the venue's scene's: programs built after it must not count them.
        setShaderLights({});
    }
    if (venue && venue != preparado_) venue->liberarGfx();
    preparado_ = nullptr;
    luces_.clear();
}

void EscenarioPartidaJuego::aplicarReverb() {
    const Escenario* venue = actual();
    if (!venue) return;
    soundSystem().setSoundsReverb(venue->getReverb());
    soundSystem().setVoicesReverb(venue->getReverb());
}

std::shared_ptr<TextureStage> EscenarioPartidaJuego::texturaPantalla(const std::string& nombre) {
    Escenario* venue = actual();
    return venue ? venue->buscarTexturaPantalla(nombre) : nullptr;
}

void EscenarioPartidaJuego::configurarParaMesa(const Mesa& mesa) {
    Escenario* venue = actual();
    if (!venue) return;
    // A match without rules yet gives the venue no game type.
    const ElementoJuego sinReglas;
    const ElementoJuego* reglas = juego_.reglas;
    venue->configurarParaMesa(mesa, reglas ? *reglas : sinReglas);
}

void EscenarioPartidaJuego::configurar() {
    Escenario* venue = actual();
    if (!venue) return;
    preparado_ = venue;
    luces_.clear();
    venue->configurar(true, {});
    if (auto* escena = dynamic_cast<Escena*>(venue->getEscena()))
        luces_.assign(escena->luces().begin(), escena->luces().end());
}

MatchAudience* EscenarioPartidaJuego::publico() { return preparado_ ? preparado_->getPublico().get() : nullptr; }

std::optional<float> EscenarioPartidaJuego::exposicion() const {
    if (!preparado_) return std::nullopt;
    const auto valor = preparado_->getDocumentoGfx().get_optional<float>("exposure");
    return valor ? std::optional<float>(*valor) : std::nullopt;
}

std::array<float, 4> EscenarioPartidaJuego::factoresIrradiacionBolas() const {
    if (!preparado_) return EscenarioPartida::factoresIrradiacionBolas();
    return {preparado_->getIrradiacionColor(), preparado_->getIrradiacionSombra(), preparado_->getIrradiacionTotal(),
            preparado_->getIrradiacionPotencia()};
}

void EscenarioPartidaJuego::setGananciaSonidos(const std::string& nombre, float valor) {
    if (preparado_) preparado_->setGananciaSonidos(nombre, valor);
}

std::string EscenarioPartidaJuego::carpeta() const {
    const Escenario* venue = actual();
    return venue ? venue->getCarpeta() : std::string();
}

std::string EscenarioPartidaJuego::nombreLightmap() const {
    const Escenario* venue = actual();
    return venue ? venue->getNombreLightmap() : std::string();
}

bool EscenarioPartidaJuego::usaSponsorEnTapete() const {
    const Escenario* venue = actual();
    return venue && venue->patrocinioEnTapete();
}

bool EscenarioPartidaJuego::usaLightmapsGammaAntigua(const Mesa& mesa) const {
    const Escenario* venue = actual();
    return venue && venue->usaLightmapsGammaAntigua(mesa);
}

EscenaGrafica* EscenarioPartidaJuego::escena() { return preparado_ ? preparado_->getEscena() : nullptr; }

ElementoJuegoGrafico* EscenarioPartidaJuego::grafico() {
    return preparado_ && preparado_->gfxCargado() ? preparado_ : nullptr;
}

void EscenarioPartidaJuego::avanzarAnimacionesLed(std::uint32_t ahora) {
    if (preparado_) preparado_->avanzarAnimacionesLed(ahora);
}
