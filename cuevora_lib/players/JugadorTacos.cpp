// The player's cue case: cues made of catalogue butts and shafts, stored in and read from the
// profile, selected, kept in step with the player's preferences and chosen for a match.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include <boost/property_tree/ptree.hpp>

#include "physics/Flecha.h"
#include "physics/MedicionGolpe.h"
#include "physics/Porra.h"
#include "physics/Taco.h"
#include "players/Jugador.h"

namespace {

// The tip hardness values, in the order the snap tries them (a tie keeps the earlier one).
constexpr std::array<double, 5> kDurezas = {0.74, 0.78, 0.70, 0.84, 0.88};

// Match cue categories, by preference.
constexpr std::array<std::string_view, 4> kCategorias = {"play", "break", "masse", "jump"};

// The shaft values that rule a cue of `porra`: its own for a one-piece cue, else the shaft's.
const FlechaData* datosFlecha(const Porra& porra, const Flecha* flecha) {
    return porra.ownShaft ? static_cast<const FlechaData*>(&porra) : flecha;
}

// A hardness from a profile: snapped; a text that is no number, or a value the snap leaves
// alone (not a number, absurdly far off), gives the usual soft tip.
double durezaLeida(const std::string& texto) {
    char* fin = nullptr;
    const double valor = std::strtod(texto.c_str(), &fin);
    if (fin == texto.c_str()) return Jugador::kDurezaPuntaInicial;
    const double ajustada = ajustarDurezaPunta(valor);
    return std::find(kDurezas.begin(), kDurezas.end(), ajustada) != kDurezas.end() ? ajustada
                                                                                 : Jugador::kDurezaPuntaInicial;
}

template <class T>
T* buscarPorIdentificador(const ListaCatalogo<T>& catalogo, const std::string& identificador) {
    for (const auto& elemento : catalogo)
        if (elemento->getIdentificador() == identificador) return elemento.get();
    return nullptr;
}

}  // namespace

double ajustarDurezaPunta(double valor) {
    double mejor = valor;
    double distanciaMejor = 1e10;
    for (const double dureza : kDurezas) {
        const double distancia = std::fabs(valor - dureza);
        if (distancia < distanciaMejor) {
            mejor = dureza;
            distanciaMejor = distancia;
        }
    }
    return std::fabs(valor - kDurezas[0]) < 1e10 ? mejor : valor;
}

std::shared_ptr<Taco> Jugador::crearTaco(Porra* porra, Flecha* flecha, double durezaPunta) const {
    if (!porra) throw std::invalid_argument("A cue needs a butt");
    if (!porra->ownShaft && !flecha) throw std::invalid_argument("A cue needs a shaft: " + porra->getIdentificador());
    const FlechaData* datos = datosFlecha(*porra, flecha);
    if (datos->hasTip) durezaPunta = datos->tipHardness;
    auto taco = std::make_shared<Taco>(porra, porra->ownShaft ? nullptr : flecha, durezaPunta, distTipCueball_);
    taco->setRetroceso(preferencias_.maxBackSwing);
    return taco;
}

void Jugador::agregarTaco(Porra* porra, Flecha* flecha, double durezaPunta) {
    tacosActuales->push_back(crearTaco(porra, flecha, durezaPunta));
}

void Jugador::reconstruirTacos(ListaTacos& destino, const ListaTacos& origen) {
    // Built aside: `origen` may be `destino` itself.
    ListaTacos nuevos;
    nuevos.reserve(origen.size());
    for (const auto& taco : origen)
        nuevos.push_back(crearTaco(taco->getPorra(), taco->esDeUnaPieza() ? nullptr : taco->getFlecha(), taco->tipHardness));
    destino = std::move(nuevos);
}

void Jugador::leerTacos(const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas) {
    const boost::property_tree::ptree entradas = properties.getChild("cues");
    for (const auto& [clave, entrada] : entradas) {
        // An entry that is no object has no "cue" and is passed over like an unknown one.
        const std::string cue = entrada.get<std::string>("cue", "");
        const std::string shaft = entrada.get<std::string>("shaft", "");
        const std::string tip = entrada.get<std::string>("tip", "");
        if (cue.empty()) continue;
        Porra* porra = buscarPorIdentificador(porras, cue);
        if (!porra) continue;
        Flecha* flecha = nullptr;
        if (!porra->ownShaft) {
            flecha = buscarPorIdentificador(flechas, shaft);
            if (!flecha) continue;
        }
        const double dureza = tip.empty() ? kDurezaPuntaInicial : durezaLeida(tip);
        agregarTaco(porra, flecha, dureza);
    }
}

void Jugador::escribirTacos() {
    const ListaTacos& lista = tacosPropios.empty() ? tacosPartida : tacosPropios;
    for (const auto& taco : lista) {
        const Porra* porra = taco->getPorra();
        if (!porra) continue;
        boost::property_tree::ptree entrada;
        entrada.put("cue", porra->getIdentificador());
        if (!porra->ownShaft && taco->getFlecha()) entrada.put("shaft", taco->getFlecha()->getIdentificador());
        if (!datosFlecha(*porra, taco->getFlecha())->hasTip) {
            char texto[64];
            std::snprintf(texto, sizeof texto, "%f", taco->tipHardness);
            entrada.put("tip", texto);
        }
        properties.pushBackChild("cues", entrada);
    }
}

void Jugador::seleccionarTaco(int n) {
    ListaTacos& lista = *tacosActuales;
    if (lista.empty()) return;
    const std::shared_ptr<Taco> anterior = getTacoActual();
    if (anterior) {
        std::lock_guard<std::recursive_mutex> cerrojo(cerrojoTacos());
        anterior->strokePosition = 0.0;
    }
    const int ultimo = static_cast<int>(lista.size()) - 1;
    indiceTaco = static_cast<std::int16_t>(std::clamp(n - 1, 0, ultimo));
    const std::shared_ptr<Taco> nuevo = getTacoActual();
    if (anterior && anterior != nuevo) nuevo->copiarEstado(*anterior);
}

void Jugador::vaciarTacos() {
    std::lock_guard<std::recursive_mutex> cerrojo(cerrojoTacos());
    indiceTaco = 0;
    tacoPartida = -1;
    tacosActuales->clear();
}

std::shared_ptr<Taco> Jugador::getTacoActual() const {
    const ListaTacos& lista = *tacosActuales;
    if (indiceTaco < 0 || static_cast<std::size_t>(indiceTaco) >= lista.size()) return nullptr;
    return lista[static_cast<std::size_t>(indiceTaco)];
}

void Jugador::setTaco(std::shared_ptr<Taco> taco) {
    ListaTacos& lista = *tacosActuales;
    if (indiceTaco >= 0 && static_cast<std::size_t>(indiceTaco) < lista.size()) {
        lista[static_cast<std::size_t>(indiceTaco)] = std::move(taco);
    } else {
        lista.push_back(std::move(taco));
        indiceTaco = static_cast<std::int16_t>(lista.size() - 1);
    }
}

void Jugador::setDistTipCueball(float distancia) {
    if (std::isnan(distancia)) return;
    distTipCueball_ = std::clamp(distancia, 0.002f, 0.06f);
    for (const std::shared_ptr<Taco>& taco : *tacosActuales) taco->restGap = distTipCueball_;
}

bool Jugador::elegirTacoPartida(const ElementoJuego& reglas) {
    if (tacoPartida != -1) {
        seleccionarTaco(tacoPartida);
        return true;
    }
    const ListaTacos& lista = *tacosActuales;
    // A butt may be played under the rule set when it belongs to one of its packs, when the
    // rule set names no pack, or when the butt is for no game type in particular.
    auto permitido = [&reglas](const Porra& porra) {
        return reglas.packs.empty() || porra.gameTypeMask == 0 ||
               std::any_of(reglas.packs.begin(), reglas.packs.end(),
                           [&porra](const std::string& pack) { return porra.perteneceAPack(pack); });
    };
    for (const std::string_view categoria : kCategorias) {
        int primero = 0;
        int elegido = 0;
        for (std::size_t i = 0; i < lista.size() && elegido == 0; ++i) {
            const Porra* porra = lista[i]->getPorra();
            if (!porra || porra->getEspecialidad() != categoria) continue;
            const int numero = static_cast<int>(i) + 1;
            if (primero == 0) primero = numero;
            if (permitido(*porra)) elegido = numero;
        }
        if (primero == 0) continue;
        tacoPartida = elegido != 0 ? elegido : primero;
        seleccionarTaco(tacoPartida);
        return true;
    }
    return false;
}
