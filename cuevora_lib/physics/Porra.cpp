#include "physics/Porra.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/property_tree/ptree.hpp>

#include "foundation/JsonStore.h"
#include "foundation/ValueDigest.h"

namespace {
std::int16_t potenciaDe(double valor) {
    if (std::isnan(valor)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::trunc(valor), double(std::numeric_limits<std::int16_t>::min()),
                                                double(std::numeric_limits<std::int16_t>::max())));
}
}  // namespace

Porra::Porra(const std::string& rutaArchivo, bool lucesEnTodo)
    : ElementoJuegoGrafico(rutaArchivo, lucesEnTodo), FlechaData(properties) {
    cargar();
    if (speciality.empty()) speciality = "play";
}

void Porra::cargar() {
    maker = properties.getString("butt.maker");
    buttStiffness = properties.getDouble("butt.stiffness", 0.0);
    buttDiameter = properties.getDouble("butt.diameter", 0.0);
    posMaxDiameter = properties.getDouble("butt.posMaxDiameter", 0.0);
    buttLength = properties.getDouble("butt.length", 0.0);
    buttMass = properties.getDouble("butt.mass", 0.0);
    buttPower = potenciaDe(properties.getDouble("butt.power", 50.0));
    ownShaft = !properties.getChild("shaft").empty();
    if (ownShaft) validar();
    if (!(std::isfinite(buttStiffness) && buttStiffness >= 1e-6)) throw std::runtime_error("Not valid stiffness value");
    if (!(std::isfinite(buttMass) && buttMass >= 1e-6)) throw std::runtime_error("Not valid mass value");
    if (!std::isfinite(buttDiameter) || !std::isfinite(posMaxDiameter))
        throw std::runtime_error("Not valid diameter value");
    if (!std::isfinite(buttLength)) throw std::runtime_error("Not valid length value");
    buscarRutaPreview(std::string(), std::string());
}

double Porra::getMasa() const { return buttMass + (ownShaft ? static_cast<double>(mass) : 0.0); }

std::string Porra::getHash() const {
    std::string texto = valueDigest(maker) + valueDigestDouble(buttStiffness) + valueDigestDouble(buttMass) +
                        valueDigestDouble(buttDiameter) + valueDigestDouble(posMaxDiameter) +
                        valueDigestInt(ownShaft ? 1 : 0) + valueDigestInt(buttPower) + ElementoJuego::getHash();
    if (ownShaft) texto += FlechaData::textoDigest();
    return valueDigest(texto);
}

std::string Porra::getParametrosJson() const {
    JsonStore parametros;
    if (ownShaft)
        for (const auto& [clave, valor] : FlechaData::parametros()) parametros.putString(clave, valor.data());
    parametros.putString("power", std::to_string(buttPower));
    parametros.putString("speciality", speciality);
    parametros.putString("needShaft", ownShaft ? "0" : "1");
    return parametros.toJsonText();
}

void Porra::pintar(ContextoDibujo* contexto) {
    enviarMatrices();
    ElementoJuegoGrafico::pintar(contexto);
}
