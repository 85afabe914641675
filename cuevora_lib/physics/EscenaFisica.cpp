#include "physics/EscenaFisica.h"

#include "physics/TipoSuperficie.h"
#include "scene/CarpetasEscena.h"
#include "scene/DescripcionEscena.h"
#include "scene/GmtLoader.h"
#include "scene/ModeloEscena.h"

#include <climits>
#include <stdexcept>

Vector3d EscenaFisica::Objeto::centro() const {
    const auto& c = malla.centro();
    const Matrix4f& m = matriz;
    return {m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12], m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
            m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14]};
}

Vector3d EscenaFisica::Objeto::verticeMundo(std::size_t i) const {
    const auto& v = malla.vertices()[i];
    const Matrix4f& m = matriz;
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12], m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13],
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]};
}

EscenaFisica::EscenaFisica() = default;
EscenaFisica::~EscenaFisica() = default;

void EscenaFisica::liberar() {
    objetos_.clear();
    sombras_.clear();
    superficies_.liberar();
    carpetasSuperficies_.clear();
}

TipoSuperficie* EscenaFisica::superficie(const std::string& clave) const { return superficies_.buscar(clave); }

TipoSuperficie* EscenaFisica::registrarSuperficie(const std::string& clave, std::unique_ptr<TipoSuperficie> s) {
    return superficies_.registrar(clave, std::move(s));
}

void EscenaFisica::cargar(const std::string& ruta, const std::vector<std::string>& carpetasExtra) {
    liberar();
    try {
        const DescripcionEscena d = DescripcionEscena::leer(ruta);
        const std::unique_ptr<GmtLoader> modelo = cargarModeloEscena(d.baseModelo);

        for (const std::string& carpeta : carpetasExtra) anadirArbolCarpetas(carpeta, carpetasSuperficies_);
        anadirArbolCarpetas(carpetaDeEscena(ruta), carpetasSuperficies_);
        carpetasSuperficies_.push_back("../data/common/surfaces");

        for (const auto& g : d.gruposReflejo) {
            crearObjeto(*modelo, g.malla);
            if (!tieneObjeto(g.malla)) {
                throw std::runtime_error("No mesh found for reflectionGroup " + std::to_string(g.id) + " in " + d.ruta);
            }
        }
        // Physics scenes are read at the highest quality of every object.
        for (const auto& o : d.objetos) {
            for (const auto& entrada : d.entradasDe(o, INT_MAX, INT_MAX)) {
                crearObjeto(*modelo, entrada.malla);
                if (!tieneObjeto(entrada.malla)) throw std::runtime_error(entrada.errorSinMalla);
            }
        }
    } catch (...) {
        liberar();
        throw;
    }
}

bool EscenaFisica::tieneObjeto(const std::string& nombre) const {
    for (const Objeto& o : objetos_) {
        if (o.nombre == nombre) return true;
    }
    return false;
}

void EscenaFisica::crearObjeto(const GmtLoader& modelo, const std::string& malla) {
    if (!malla.empty() && tieneObjeto(malla)) return;
    for (const GmtObj& m : modelo.mallas) {
        if (!malla.empty() && m.nombre != malla) continue;
        Objeto o;
        o.nombre = m.nombre;
        o.malla = Malla3D(m);
        o.matriz.m = m.transformacion;
        o.malla.superficie = superficies_.cargar(m.superficie, carpetasSuperficies_);
        if (m.nombre.rfind("shadowCaster", 0) == 0) {
            sombras_.push_back(std::move(o));
        } else {
            objetos_.push_back(std::move(o));
        }
    }
}
