#include "match/CompetidorReplay.h"

#include <algorithm>
#include <utility>

#include "physics/Taco.h"

JugadorReplay::JugadorReplay(std::string nombre_, std::string apellido_, std::string apodo_, std::string nacionalidad_)
    : nombre(std::move(nombre_)), apellido(std::move(apellido_)), apodo(std::move(apodo_)),
      nacionalidad(std::move(nacionalidad_)) {}

JugadorReplay::JugadorReplay(const JugadorReplay& otro)
    : nombre(otro.nombre), apellido(otro.apellido), apodo(otro.apodo), nacionalidad(otro.nacionalidad),
      indiceTaco(otro.indiceTaco), distTipCueball(otro.distTipCueball) {
    tacos.reserve(otro.tacos.size());
    for (const auto& t : otro.tacos) tacos.push_back(t ? std::make_shared<Taco>(*t) : nullptr);
}

JugadorReplay& JugadorReplay::operator=(const JugadorReplay& otro) {
    if (this != &otro) {
        JugadorReplay copia(otro);
        *this = std::move(copia);
    }
    return *this;
}

JugadorReplay::~JugadorReplay() = default;

void JugadorReplay::seleccionarTaco(std::int32_t n) {
    if (tacos.empty()) return;
    const std::int32_t ultimo = static_cast<std::int32_t>(tacos.size());
    indiceTaco = static_cast<std::int16_t>(std::clamp(n, 1, std::min(ultimo, 32767)) - 1);
}

std::shared_ptr<Taco> JugadorReplay::getTacoActual() const {
    if (indiceTaco < 0 || static_cast<std::size_t>(indiceTaco) >= tacos.size()) return nullptr;
    return tacos[static_cast<std::size_t>(indiceTaco)];
}

void JugadorReplay::setDistTipCueball(float distancia) {
    distTipCueball = !(distancia >= 0.002f) ? 0.002f : (distancia > 0.06f ? 0.06f : distancia);
    for (const auto& t : tacos)
        if (t) t->restGap = distTipCueball;
}

CompetidorReplay::CompetidorReplay(JugadorReplay jugador) { miembros.push_back(std::move(jugador)); }

CompetidorReplay::CompetidorReplay(std::vector<JugadorReplay> jugadores, std::uint8_t bandera_, std::string nombre_,
                                   std::string nacionalidad_)
    : bandera(bandera_), nombre(std::move(nombre_)), nacionalidad(std::move(nacionalidad_)),
      miembros(std::move(jugadores)) {
    if (nombre.empty()) {
        for (std::size_t i = 0; i < miembros.size(); ++i) nombre += (i ? " / " : "") + miembros[i].apodo;
    }
    apodo = nombre;
}
