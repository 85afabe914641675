#include "scenegfx/Escena.h"

#include "foundation/FileHelpers.h"
#include "scene/CallbackCarga.h"
#include "scene/CarpetasEscena.h"
#include "scene/DescripcionEscena.h"
#include "scene/GmtLoader.h"
#include "scene/Luz.h"
#include "scene/ModeloEscena.h"
#include "scene/PrefijosMaterial.h"
#include "scene/ReglaTextura.h"
#include "scene/RenderQuality.h"
#include "scene/Texturas.h"
#include "scenegfx/Objeto3d.h"

#include <algorithm>
#include <stdexcept>

Escena::Escena() : superficies_(std::make_shared<SuperficiesEscena>()) {}

Escena::Escena(const Escena& otra)
    : lucesEnTodo_(otra.lucesEnTodo_),
      propietaria_(false),
      superficies_(otra.superficies_),
      objetos_(otra.objetos_),
      listas_(otra.listas_),
      luces_(otra.luces_),
      sombras_(otra.sombras_),
      grupos_(otra.grupos_),
      cache_(otra.cache_),
      usados_(otra.usados_),
      descripciones_(otra.descripciones_),
      carpetasTexturas_(otra.carpetasTexturas_),
      carpetasShaders_(otra.carpetasShaders_),
      carpetasSuperficies_(otra.carpetasSuperficies_) {}

Escena::~Escena() = default;

std::unique_ptr<EscenaGrafica> Escena::clonar() const { return std::make_unique<Escena>(*this); }

std::size_t Escena::numSuperficies() const { return superficies_->cantidad(); }

bool Escena::cargar(const std::string& ruta, bool luces, const std::vector<std::string>& extras) {
    // Whatever an earlier load left (a failed load that its owner retries, a copy's shared
    // parts) is released first, so that nothing is made twice or freed under its source.
    liberar();
    const DescripcionEscena descripcion = DescripcionEscena::leer(ruta);
    std::unique_ptr<GmtLoader> modelo = cargarModeloEscena(descripcion.baseModelo, llamarCallbackCarga);
    rellenarCarpetas(carpetaDeEscena(ruta), extras);
    if (luces) crearLuces(*modelo);
    // The descriptions live for this load only, whatever way it ends.
    struct Vaciar {
        std::vector<DescripcionMaterial>& d;
        ~Vaciar() { d.clear(); }
    } vaciar{descripciones_};
    cargarMateriales(*modelo);
    cargarSemantica(descripcion, *modelo);
    modelo.reset();
    ordenarListas();
    conectarGruposReflejo();
    return true;
}

void Escena::rellenarCarpetas(const std::string& carpeta, const std::vector<std::string>& extras) {
    std::vector<std::string> arbol;
    for (const std::string& extra : extras) anadirArbolCarpetas(extra, arbol);
    anadirArbolCarpetas(carpeta, arbol);
    carpetasTexturas_ = arbol;
    carpetasShaders_ = arbol;
    carpetasSuperficies_ = arbol;
    anadirArbolCarpetas("../data/common/textures", carpetasTexturas_);
    anadirArbolCarpetas("..\\data\\brands", carpetasTexturas_);
    carpetasShaders_.push_back("../data/common/shaders");
    // The folders below the shaders and the surfaces hold textures too.
    for (const char* base : {"../data/common/shaders", "../data/common/surfaces"}) {
        std::vector<std::string> sub;
        anadirArbolCarpetas(base, sub);
        carpetasTexturas_.insert(carpetasTexturas_.end(), sub.begin() + 1, sub.end());
    }
    carpetasSuperficies_.push_back("../data/common/surfaces");
}

void Escena::crearLuces(const GmtLoader& modelo) {
    for (const GmtLuz& l : modelo.luces) {
        if (!l.activa || l.tipo != GmtLuz::kFocoConObjetivo) continue;
        auto foco = std::make_shared<Spotlight>(l.nombre);
        foco->dinamica = l.dinamica ? 1 : 0;
        foco->proyectaSombras = l.proyectaSombras ? 1 : 0;
        foco->color = {l.color[0], l.color[1], l.color[2], 1.0f};
        foco->intensidad = l.intensidad;
        foco->matriz = l.transformacion;
        foco->setDireccion(l.direccion[0], l.direccion[1], l.direccion[2]);
        foco->ejeRotacion = l.ejeRotacion;
        foco->anguloRotacion = l.anguloRotacion;
        foco->posicion = l.posicion;
        if (l.hotspot != 0.0f) foco->factorApertura = l.falloff / l.hotspot;
        foco->corte = l.hotspot * 0.5f;
        luces_.push_back(std::move(foco));
    }
}

Objeto3d* Escena::buscarObjeto(const std::string& nombre) const {
    for (const auto& o : objetos_) {
        if (o->nombre == nombre) return o.get();
    }
    return nullptr;
}

void Escena::crearObjeto(const GmtLoader& modelo, const std::string& nombreMalla) {
    if (!nombreMalla.empty() && buscarObjeto(nombreMalla) != nullptr) return;
    const std::vector<std::string> prefijos = prefijosMaterial();
    for (const GmtObj& m : modelo.mallas) {
        llamarCallbackCarga();
        if (!nombreMalla.empty() && m.nombre != nombreMalla) continue;
        auto malla = std::make_shared<Malla3D>(m);
        auto objeto = std::make_shared<Objeto3d>(malla, m.nombre);
        objeto->gruposVertice = m.gruposVertice;
        objeto->setMatriz(m.transformacion);
        malla->superficie = superficies_->cargar(m.superficie, carpetasSuperficies_);

        if (!m.materiales.empty()) {
            // The material quality picks one of the mesh's references.
            const int n = static_cast<int>(m.materiales.size());
            const int q = std::clamp(renderQuality().shaderQuality, 0, 4);
            int i = n <= 5 ? std::max(0, n + q - 5) : static_cast<int>((n - 1) * q * 0.25 + 0.5);
            i = std::clamp(i, 0, n - 1);
            const int indice = m.materiales[static_cast<std::size_t>(i)];
            if (indice >= 0 && static_cast<std::size_t>(indice) < descripciones_.size()) {
                const DescripcionMaterial* elegida = &descripciones_[static_cast<std::size_t>(indice)];
                if (!prefijos.empty()) {
                    const auto variante = std::find_if(descripciones_.begin(), descripciones_.end(), [&](const DescripcionMaterial& d) {
                        return std::any_of(prefijos.begin(), prefijos.end(),
                                           [&](const std::string& p) { return d.nombre == p + elegida->nombre; });
                    });
                    if (variante != descripciones_.end()) elegida = &*variante;
                }
                cargarMaterial(*elegida, *objeto);
                usados_[static_cast<std::size_t>(indice)] = true;
            }
        }
        if (m.nombre.rfind("shadowCaster", 0) == 0) {
            sombras_.push_back(std::move(objeto));
        } else {
            objetos_.push_back(std::move(objeto));
        }
    }
}

void Escena::cargarSemantica(const DescripcionEscena& d, const GmtLoader& modelo) {
    listas_.clear();
    for (GrupoReflejo& g : grupos_) {
        if (g.cubeMap != -1 && propietaria_) textureCacheRelease(g.cubeMap);
    }
    grupos_.clear();

    for (const DescripcionEscena::GrupoReflejo& g : d.gruposReflejo) {
        llamarCallbackCarga();
        crearObjeto(modelo, g.malla);
        Objeto3d* objeto = buscarObjeto(g.malla);
        if (objeto == nullptr) {
            throw std::runtime_error("No mesh found for reflectionGroup " + std::to_string(g.id) + " in " + d.ruta);
        }
        GrupoReflejo grupo;
        createReflectionCubeMap(grupo, g.id, g.tamanoCubo, objeto->centro());
        grupo.mascaraIgnorar = g.mascaraIgnorar;
        grupos_.push_back(grupo);
    }

    const RenderQuality& calidad = renderQuality();
    listas_.reserve(d.objetos.size());
    for (const DescripcionEscena::Objeto& o : d.objetos) {
        const auto entradas = d.entradasDe(o, calidad.modelQuality, calidad.crowdQuality);
        if (entradas.empty()) continue;
        auto lista = std::make_shared<ListaLod>();
        lista->nombre = o.nombre;
        lista->grupoReflejo = o.grupoReflejo;
        for (const DescripcionEscena::Entrada& e : entradas) {
            crearObjeto(modelo, e.malla);
            Objeto3d* objeto = buscarObjeto(e.malla);
            if (objeto == nullptr) throw std::runtime_error(e.errorSinMalla);
            lista->entradas.push_back({objeto, e.distancia});
        }
        listas_.push_back(std::move(lista));
    }
}

void Escena::ordenarListas() {
    // Opaque before transparent; transparent by descending opacity; otherwise by identity, so
    // that objects of one material follow each other and bind it once.
    std::sort(listas_.begin(), listas_.end(), [](const std::shared_ptr<ListaLod>& a, const std::shared_ptr<ListaLod>& b) {
        const Material3D& ma = a->entradas.front().objeto->material;
        const Material3D& mb = b->entradas.front().objeto->material;
        if (ma.transparent != mb.transparent) return !ma.transparent;
        if (ma.transparent && ma.opacity != mb.opacity) return ma.opacity > mb.opacity;
        return ma.getIdentity() < mb.getIdentity();
    });
}

void Escena::conectarGruposReflejo() {
    for (const auto& lista : listas_) {
        if (lista->grupoReflejo == -1) continue;
        for (const ListaLod::Entrada& e : lista->entradas) {
            Material3D& material = e.objeto->material;
            for (const auto& etapa : material.getTextureStages()) {
                if (etapa->kind != TextureStage::kReflection) continue;
                const GrupoReflejo& grupo = getReflectionGroup(lista->grupoReflejo);
                material.reflectionCubeSize = grupo.tamano;
                if (etapa->textureName != -1 && etapa->textureName != grupo.cubeMap) textureCacheRelease(etapa->textureName);
                etapa->textureName = grupo.cubeMap;
                etapa->width = grupo.tamano;
                etapa->height = grupo.tamano;
                break;
            }
        }
    }
}

std::string Escena::buscarTextura(const std::string& nombre) const {
    std::string ruta;
    if (buscarRuta(nombre, ruta)) return ruta;
    ruta = buscarArchivoEnCarpetas(nombre, carpetasTexturas_);
    if (ruta.empty() && !nombre.empty()) ruta = buscarArchivoEnCarpetas(nombre + "x", carpetasTexturas_);
    return ruta;
}

bool Escena::buscarRuta(const std::string& textura, std::string& ruta) const {
    const std::string archivo = getFileName(textura, true);
    for (const ReglaTextura& regla : reglasTextura()) {
        if (archivo.rfind(regla.prefijo, 0) != 0) continue;
        std::string resto = archivo.substr(regla.prefijo.size());
        if (!regla.extension.empty()) {
            const std::size_t punto = resto.rfind('.');
            if (punto != std::string::npos && punto + 1 != resto.size()) resto.erase(punto);
            resto += regla.extension;
        }
        const std::string encontrada = buscarArchivoEnCarpetas(regla.reemplazo + resto, carpetasTexturas_);
        if (!encontrada.empty()) {
            ruta = encontrada;
            return true;
        }
    }
    return false;
}

void Escena::cargarDesdeObjetos(const std::vector<std::shared_ptr<ListaLod>>& listas) {
    // Keep the given lists alive while this scene is released: they may be this scene's own.
    const std::vector<std::shared_ptr<ListaLod>> fuente = listas;
    liberar();
    propietaria_ = true;
    superficies_ = std::make_shared<SuperficiesEscena>();
    for (const auto& dada : fuente) {
        auto lista = std::make_shared<ListaLod>();
        lista->nombre = dada->nombre;
        lista->grupoReflejo = dada->grupoReflejo;
        for (const ListaLod::Entrada& e : dada->entradas) {
            auto copia = std::make_shared<Objeto3d>(*e.objeto);
            lista->entradas.push_back({copia.get(), e.distancia});
            objetos_.push_back(std::move(copia));
        }
        listas_.push_back(std::move(lista));
    }
}

void Escena::cargarDesdeObjetos(const EscenaGrafica& otra) {
    if (const auto* escena = dynamic_cast<const Escena*>(&otra)) cargarDesdeObjetos(escena->listas_);
}

void Escena::quitarLuz(std::size_t indice) {
    if (indice < luces_.size()) luces_.erase(luces_.begin() + static_cast<std::ptrdiff_t>(indice));
}

void instalarEscenasGraficas() {
    instalarFabricaEscenas([] { return std::make_unique<Escena>(); });
}
