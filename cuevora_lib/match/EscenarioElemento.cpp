#include "match/EscenarioElemento.h"

#include <mutex>
#include <utility>

namespace {
std::mutex cerrojo;
std::function<Escenario*(ElementoJuego*)> conversionInstalada;
std::function<EscuchaEventosBillar_interface*(Escenario*)> escuchaInstalada;
}  // namespace

Escenario* escenarioDeElemento(ElementoJuego* elemento) {
    if (!elemento) return nullptr;
    std::lock_guard<std::mutex> guard(cerrojo);
    return conversionInstalada ? conversionInstalada(elemento) : nullptr;
}

void instalarConversionEscenario(std::function<Escenario*(ElementoJuego*)> conversion) {
    std::lock_guard<std::mutex> guard(cerrojo);
    conversionInstalada = std::move(conversion);
}

EscuchaEventosBillar_interface* escuchaDeEscenario(Escenario* escenario) {
    if (!escenario) return nullptr;
    std::lock_guard<std::mutex> guard(cerrojo);
    return escuchaInstalada ? escuchaInstalada(escenario) : nullptr;
}

void instalarEscuchaEscenario(std::function<EscuchaEventosBillar_interface*(Escenario*)> conversion) {
    std::lock_guard<std::mutex> guard(cerrojo);
    escuchaInstalada = std::move(conversion);
}
