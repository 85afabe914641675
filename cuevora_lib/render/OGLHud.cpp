// The match's head-up display made when a match loads or its players change: the two sides'
// records from the competitors, and the display over the match's rules, the misc texts and the
// window size at the configured HUD scale; the score painted into the venue's scoreboard screen;
// the rules' drawing interface, head-up icons and overlay drawn in the 2D pass; and the clean-up
// of stale cached online avatars.
// Graphics thread only.
#include "render/OGL.h"

#include "match/JuegoBillar.h"
#include "players/Jugador.h"
#include "players/RutasAvatar.h"
#include "players/ResultadoPartida.h"
#include "players/ResultadoPartido.h"
#include "physics/RackBolas.h"
#include "render/DibujanteReglasGL.h"
#include "render/GameRulesHUDPoolBalls.h"
#include "render/HeadUpDisplay.h"
#include "render/ProyeccionVentana.h"
#include "render/ReceptorOverlaySnooker.h"
#include "rules/GeneralSnookerRules.h"
#include "render/TexturasPartida.h"
#include "render/TextoHUDGL.h"
#include "scene/TextureStage.h"

#include <GL/glew.h>

#include <new>
#include <stdexcept>

namespace {

// The display names of a team's players; none for a single player.
std::vector<std::string> memberNames(Jugador* competitor) {
    std::vector<std::string> names;
    if (!competitor || competitor->getNumMiembros() <= 1) return names;
    for (int i = 0; i < competitor->getNumMiembros(); ++i) {
        const Jugador* member = competitor->getMiembro(i);
        names.push_back(member ? member->getNombreMostrado() : "");
    }
    return names;
}

}  // namespace

std::vector<HudPlayerInfo> hudPlayerRecords(const std::vector<Jugador*>& competitors) {
    std::vector<std::string> names;
    try {
        for (const Jugador* c : competitors) names.push_back(c ? c->getNombreMostrado() : "");
        while (names.size() < 2) names.emplace_back();
        // Two sides of the same name are told apart by their nicknames.
        if (competitors.size() >= 2 && names[0] == names[1])
            for (std::size_t i = 0; i < competitors.size(); ++i)
                names[i] = competitors[i] ? competitors[i]->getNickname() : "";
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Creating HUD player names: ") + e.what());
    }
    try {
        std::vector<std::vector<std::string>> teams;
        for (std::size_t i = 0; i < competitors.size() && i < 2; ++i)
            if (competitors[i] && competitors[i]->getNumMiembros() > 1) teams.push_back(memberNames(competitors[i]));
        const Jugador* first = competitors.empty() ? nullptr : competitors[0];
        const Jugador* second = competitors.size() > 1 ? competitors[1] : nullptr;
        const auto record = [&](const Jugador* c, std::vector<std::string> members, const std::string& name) {
            HudPlayerInfo r = HudPlayerInfo::make(c ? c->getNationality() : "zz", std::move(members), name);
            r.rating = c ? c->getValoracion() : 0.0f;
            r.level = c ? c->getNivel() : 0;
            return r;
        };
        std::vector<HudPlayerInfo> records;
        records.push_back(record(first, teams.empty() ? std::vector<std::string>{} : teams[0], names[0]));
        // The second side takes the first side's members when there is only one team.
        records.push_back(record(second, teams.size() > 1 ? teams[1] : (teams.empty() ? std::vector<std::string>{} : teams[0]),
                                 names[1]));
        return records;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Creating HUD: ") + e.what());
    }
}

void OGL::createHud() {
    ReglasBillar* rules = juego_ ? juego_->reglas : nullptr;
    if (!rules) return;
    std::vector<HudPlayerInfo> records = hudPlayerRecords(juego_->jugadores);
    try {
        hud_ = std::make_unique<HeadUpDisplay>(std::move(records), *rules, textosMisc_, config_.current.width,
                                               config_.current.height, config_.hudScale);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Creating HUD: ") + e.what());
    }
}

void OGL::purgeStaleAvatarFiles(const std::string& uid, const std::string& nombre) {
    purgarAvataresAntiguos(uid, nombre);
}

void OGL::repaintPlayersTexture() {
    if (!texturaJugadores_ || !objetivoFrame_) return;
    std::vector<FilaJugadores> filas;
    if (juego_)
        for (const Jugador* c : juego_->jugadores)
            if (c) filas.push_back({c->getNombreMostrado(), c->getNationality()});
    paintPlayers(*texturaJugadores_, *objetivoFrame_, filas);
    setViewportPerspective(config_.current.width, config_.current.height, campoVisionCamaraActiva(), 0.01f);
}

void OGL::repaintScoreboardTexture() {
    if (texturaMarcador_) paintScoreboardTexture(*texturaMarcador_);
}

void OGL::paintScoreboardTexture(const SimpleTextureInterface& textura) {
    const std::shared_ptr<ResultadoPartida>& partida = instantaneaJuego_.resultadoPartida;
    if (!partida || !objetivoFrame_) return;
    const std::shared_ptr<ResultadoPartido>& partido = instantaneaJuego_.resultado;
    const std::array<std::int32_t, 2> juegos{partido ? partido->getJuegosSetActual(0) : 0,
                                             partido ? partido->getJuegosSetActual(1) : 0};
    paintScoreboard(textura, *objetivoFrame_, partida->porPuntos != 0, {partida->puntos[0], partida->puntos[1]}, juegos);
    setViewportPerspective(config_.current.width, config_.current.height, campoVisionCamaraActiva(), 0.01f);
}

// ---- the rules' graphics and overlay -------------------------------------------------------------

void OGL::cargarGraficosReglas(ReglasBillar& reglas) {
    if (!dibujanteReglas_) dibujanteReglas_ = std::make_unique<DibujanteReglasGL>();
    ReglasBillar::setDibujante(dibujanteReglas_.get());
    installIconosHUD();
    installTextoHUD();
    reglas.escalaHUD = hud_->getScale() > 0.0f ? hud_->getScale() : config_.hudScale;
    escalaReglas_ = reglas.escalaHUD;
    reglas.cargarGfx(false, {});
    if (auto* snooker = dynamic_cast<GeneralSnookerRules*>(&reglas)) {
        if (!receptorSnooker_) receptorSnooker_ = std::make_unique<ReceptorOverlaySnooker>();
        receptorSnooker_->instalarEn(*snooker);
    }
}

void OGL::descargarGraficosReglas(ReglasBillar& reglas) {
    if (auto* snooker = dynamic_cast<GeneralSnookerRules*>(&reglas)) snooker->setSumideroOverlay({});
    receptorSnooker_.reset();
    reglas.descargarGfx();
    escalaReglas_.reset();
    // The shared ball-number font's textures go with the match's other graphics.
    GameRulesHUDPoolBalls::releaseSharedNumberText();
}

void OGL::retirarDibujanteReglas() {
    if (!dibujanteReglas_) return;
    if (ReglasBillar::getDibujante() == dibujanteReglas_.get()) {
        ReglasBillar::setDibujante(nullptr);
        uninstallIconosHUD();
        uninstallTextoHUD();
        // The shared ball-number font belongs to this renderer's context.
        GameRulesHUDPoolBalls::releaseSharedNumberText();
    }
    dibujanteReglas_.reset();
}

void OGL::renderRulesOverlay() {
    // 1. The rules' strip hangs below the banner as far as the banner has come down.
    const float escala = hud_->getScale() > 0.0f ? hud_->getScale() : 1.0f;
    const float desplazamiento = 44.0f * escala * hud_->getBannerLevel();
    ReglasBillar* reglas = juego_ ? juego_->reglas : nullptr;
    if (!reglas) return;
    // 2. The strip's area and scale; the shot clock sits under the strip.
    reglas->hudX = 0.0f;
    reglas->hudMargen = desplazamiento;
    reglas->hudOtros = {static_cast<float>(config_.current.width), static_cast<float>(config_.current.height), 0.0f};
    reglas->hudAncho = static_cast<float>(config_.current.width);
    reglas->escalaHUD = escala;
    if (!escalaReglas_ || *escalaReglas_ != escala) {
        escalaReglas_ = escala;
        reglas->cambiarEscalaHUD(escala);
    }
    hud_->setShotClockLimit(reglas->getLimiteHUD());
    // 3. The overlay itself, in window pixels.
    if (juego_->esVistaReplay() || juego_->getModoSimulador() == 1) return;
    reglas->setContextoGrafico(juegoBolas());
    const ProyeccionVentana pixeles(config_.current.width, config_.current.height);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_CULL_FACE);
    try {
        reglas->dibujarOverlay();
    } catch (const std::bad_alloc&) {
        // A frame without the rules' overlay; the next one tries again.
    }
    glPopAttrib();
}
