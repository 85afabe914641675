#include "match/EscenarioElemento.h"

#include <mutex>
#include <utility>

namespace {
std::mutex cerrojo;
std::function<Escenario*(ElementoJuego*)> conversionInstalada;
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
