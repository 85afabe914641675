#include "physics/SuperficiesEscena.h"

#include "foundation/TextUtils.h"
#include "physics/TipoSuperficie.h"
#include "scene/CarpetasEscena.h"

#include <stdexcept>

SuperficiesEscena::SuperficiesEscena() = default;
SuperficiesEscena::~SuperficiesEscena() = default;

TipoSuperficie* SuperficiesEscena::cargar(const std::string& nombre, const std::vector<std::string>& carpetas) {
    // Surfaces ship only as enciphered twins.
    const std::string ruta = buscarArchivoEnCarpetas((nombre.empty() ? std::string("default.srf") : nombre) + "x", carpetas);
    if (ruta.empty()) {
        if (nombre.empty()) throw std::runtime_error("Error: Loading default surface");
        throw std::runtime_error("Error: Surface " + nombre + "x not found.");
    }
    if (TipoSuperficie* ya = buscar(ruta)) return ya;
    auto s = std::make_unique<TipoSuperficie>(utf8ToWide(ruta));
    s->cargar();
    return registrar(ruta, std::move(s));
}

TipoSuperficie* SuperficiesEscena::buscar(const std::string& clave) const {
    const auto it = superficies_.find(clave);
    return it == superficies_.end() ? nullptr : it->second.get();
}

TipoSuperficie* SuperficiesEscena::registrar(const std::string& clave, std::unique_ptr<TipoSuperficie> s) {
    auto& sitio = superficies_[clave];
    sitio = std::move(s);
    return sitio.get();
}

void SuperficiesEscena::liberar() { superficies_.clear(); }
