#include "physics/Flecha.h"

#include <boost/property_tree/ptree.hpp>

#include "foundation/JsonStore.h"
#include "foundation/ValueDigest.h"

Flecha::Flecha(const FlechaData& datos, const std::string& fabricante) : FlechaData(datos), maker(fabricante) {}

Flecha::Flecha(const std::string& rutaArchivo, bool lucesEnTodo)
    : ElementoJuegoGrafico(rutaArchivo, lucesEnTodo), FlechaData(properties) {
    cargar();
    if (speciality.empty()) speciality = "play";
}

bool Flecha::cargar() {
    validar();
    maker = properties.getString("shaft.maker");
    buscarRutaPreview(std::string(), std::string());
    return true;
}

std::string Flecha::getHash() const {
    return valueDigest(valueDigest(maker) + ElementoJuego::getHash() + FlechaData::textoDigest());
}

std::string Flecha::getParametrosJson() const {
    JsonStore parametros;
    for (const auto& [clave, valor] : FlechaData::parametros()) parametros.putString(clave, valor.data());
    return parametros.toJsonText();
}

void Flecha::pintar(ContextoDibujo* contexto) {
    enviarMatrices();
    ElementoJuegoGrafico::pintar(contexto);
}
