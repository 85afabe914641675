// The table's graphics: its scene loaded under its variation prefixes, the cushion objects
// grouped by cushion number (each numbered cushion with materials of its own, so that the
// renderer can press balls into one cushion at a time), the cloth materials tinted and textured
// from the cloth in use, the model's depth below the cloth, and the per-frame cushion impacts.
// The table reaches its scene's objects through the scene's object interface; every GL call is
// the scene library's (programs, uniforms, textures).
#include "physics/Mesa.h"

#include "foundation/DefinicionSonido.h"
#include "foundation/Matrix4f.h"
#include "physics/ColorTapete.h"
#include "physics/ContactoBlando.h"
#include "physics/Tapete.h"
#include "physics/TipoSuperficie.h"
#include "scene/CargaContenido.h"
#include "scene/EscenaObjetos.h"
#include "scene/Malla3D.h"
#include "scene/Material3D.h"
#include "scene/PrefijosMaterial.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureLoader.h"
#include "scene/TextureStage.h"
#include "scene/UniformesPrograma.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

/// Puts the content loader's graphics-loading flag and the material prefixes back when a table
/// load ends, also by an exception.
class CargaMesaEnCurso {
public:
    explicit CargaMesaEnCurso(const std::vector<std::string>& prefijos) : bandera_(banderaCargaContenido()) {
        setBanderaCargaContenido(1);
        for (const std::string& p : prefijos) anadirPrefijoMaterial(p);
    }
    ~CargaMesaEnCurso() {
        quitarPrefijosMaterial();
        setBanderaCargaContenido(bandera_);
    }
    CargaMesaEnCurso(const CargaMesaEnCurso&) = delete;
    CargaMesaEnCurso& operator=(const CargaMesaEnCurso&) = delete;

private:
    std::uint8_t bandera_;
};

/// While the table's graphics load, the cloth's program leaves out what the cloth in use cannot
/// show: the wear map of a new cloth ("TELA_NUEVA") and the noise of a cloth without noise
/// ("TELA_SIN_RUIDO"); and it reads the shipped weave from the relief map's blue when the relief
/// map is their packed picture ("TELA_TEJIDO_EN_RELIEVE"). On a software rasteriser each is a
/// texture read and more a pixel of the cloth. A program built later without them (a copy)
/// reads every map, as it always did: the packed picture's red and green are the relief's own.
class DefinesTela {
public:
    explicit DefinesTela(const Tapete* tapete) {
        if (!tapete) return;
        if (tapete->useLevel <= 0) poner("TELA_NUEVA");
        if (!(tapete->noiseProportion > 0.0f)) poner("TELA_SIN_RUIDO");
        if (!tapete->mapaTejidoEnRelieve().empty()) poner("TELA_TEJIDO_EN_RELIEVE");
    }
    ~DefinesTela() {
        for (const char* d : puestos_) ShaderInfo::removeDefine(d);
    }
    DefinesTela(const DefinesTela&) = delete;
    DefinesTela& operator=(const DefinesTela&) = delete;

private:
    void poner(const char* define) {
        if (ShaderInfo::setDefine(define, "")) puestos_.push_back(define);
    }
    std::vector<const char*> puestos_;
};

/// The cushion number a group's name ends in ("..._n", n read as a number); 0 when none.
int numeroBanda(const std::string& nombre) {
    if (nombre.size() < 2 || nombre[nombre.size() - 2] != '_') return 0;
    return std::atoi(nombre.c_str() + nombre.size() - 1);
}

bool contiene(const std::string& texto, const char* parte) { return texto.find(parte) != std::string::npos; }

/// A copy of `original` with a program of its own, built again from the same description (an
/// empty program when it had none) and an identity of its own.
Material3D copiaConPrograma(const Material3D& original) {
    Material3D copia = original;
    copia.nuevaIdentidad();
    copia.program = ShaderProgram();
    copia.program.activeLights = original.program.activeLights;
    if (original.program.getId() > 0 && original.program.getDescription())
        copia.program.build(*original.program.getDescription());
    return copia;
}

}  // namespace

void cargarTexturaTapete(const std::string& ruta, Material3D& material, const std::shared_ptr<TextureStage>& etapa) {
    material.removeTextureStage(etapa->unit);
    if (ruta.empty()) throw std::runtime_error("Unable to load cloth texture " + ruta);
    // A texture that cannot be loaded leaves the material without the stage.
    material.addTextureFromFile(ruta, etapa);
}

bool Mesa::cargarGfx(bool, const std::vector<std::string>& carpetas) {
    std::vector<std::string> busqueda = carpetas;
    busqueda.push_back(carpetaArchivo_);
    bool cargado = false;
    {
        // The cushions' own materials are built again from the cloth's: under the same macros.
        const DefinesTela defines(tapete);
        {
            const CargaMesaEnCurso carga(variationPrefixes);
            cargado = ElementoJuegoGrafico::cargarGfx(false, busqueda);
        }
        waitForTextureLoads();
        agruparBandasGfx();
    }
    configurarMaterialTapete();
    calcularProfundidadModelo();
    return cargado;
}

bool Mesa::descargarGfx() {
    cushionGfxGroups.clear();
    return ElementoJuegoGrafico::descargarGfx();
}

void Mesa::agruparBandasGfx() {
    auto* escena = dynamic_cast<EscenaObjetos*>(getEscena());
    if (!escena) return;
    std::vector<GrupoObjetosEscena> grupos = escena->gruposObjetos();
    std::erase_if(grupos, [](const GrupoObjetosEscena& g) { return !contiene(g.nombre, "cushion_gfx"); });

    // Numbered cushions: one copy of each material per cushion, shared by its objects.
    std::map<std::pair<int, int>, Material3D> copias;
    std::erase_if(grupos, [&](const GrupoObjetosEscena& g) {
        const int n = numeroBanda(g.nombre);
        if (n == 0) return false;
        for (ObjetoEscena* o : g.objetos) {
            if (!contiene(o->nombreObjeto(), "cushion_gfx")) continue;
            Material3D& material = o->materialObjeto();
            const std::pair<int, int> clave{n, material.getIdentity()};
            auto copia = copias.find(clave);
            if (copia == copias.end()) copia = copias.emplace(clave, copiaConPrograma(material)).first;
            material = copia->second;
            cushionGfxGroups[n].push_back(o);
        }
        return true;
    });
    // The rest keep their materials, in group 0.
    for (const GrupoObjetosEscena& g : grupos)
        for (ObjetoEscena* o : g.objetos)
            if (contiene(o->nombreObjeto(), "cushion_gfx")) cushionGfxGroups[0].push_back(o);

    // Every object's matrix and its inverse.
    for (const GrupoObjetosEscena& g : escena->gruposObjetos()) {
        for (ObjetoEscena* o : g.objetos) {
            Matrix4f m;
            m.m = o->matrizObjeto();
            const Matrix4f inversa = invertMatrix4(m);
            const UniformesPrograma u(o->materialObjeto().program);
            u.matriz4("matrixObj", m.data());
            u.matriz4("matrixObjInv", inversa.data());
        }
    }
}

void Mesa::configurarMaterialTapete() {
    if (!tapete) return;
    auto* escena = dynamic_cast<EscenaObjetos*>(getEscena());
    if (!escena) return;
    const ColorTapete* actual = tapete->colorActual();
    const ColorTapete color = actual ? *actual : ColorTapete("", "", 1.0f, 1.0f, 1.0f);
    for (const GrupoObjetosEscena& g : escena->gruposObjetos())
        for (ObjetoEscena* o : g.objetos)
            if (contiene(o->nombreObjeto(), "cloth_gfx")) configurarMaterialObjeto(o->materialObjeto(), color);
}

void Mesa::configurarMaterialObjeto(Material3D& material, const ColorTapete& color) {
    {
        const UniformesPrograma u(material.program);
        std::array<float, 3> rgb{1.0f, 1.0f, 1.0f};
        for (std::size_t i = 0; i < 3 && i < color.components.size(); ++i) rgb[i] = color.components[i];
        u.vec3("elcolor", rgb);
        u.escalar("suciedad", static_cast<float>(tapete->useLevel) * 0.01f);
        u.escalar("textureScale", tapete->textureScale);
        const float a = tapete->textureAngle * 3.1415927f / 180.0f;
        u.escalar("cosang", std::cos(a));
        u.escalar("sinang", std::sin(a));
        u.escalar("noisePow", tapete->noisePower);
        u.escalar("noiseUpper", tapete->noiseProportion);
        u.escalar("funcP", tapete->noiseAttenuationLinear);
        u.escalar("funcRes", tapete->noiseAttenuationDist);
    }
    // The cloth's three textures on the stages named after their samplers; the relief's stage
    // takes the weave packed with it when there is such a picture.
    const std::string tejidoEnRelieve = tapete->mapaTejidoEnRelieve();
    const std::vector<std::shared_ptr<TextureStage>> etapas = material.getTextureStages();
    for (const std::shared_ptr<TextureStage>& etapa : etapas) {
        if (etapa->name == "dirt")
            cargarTexturaTapete(tapete->dirtMap, material, etapa);
        else if (etapa->name == "texture")
            cargarTexturaTapete(tapete->textureMap, material, etapa);
        else if (etapa->name == "normalmap")
            cargarTexturaTapete(tejidoEnRelieve.empty() ? tapete->bumpMap : tejidoEnRelieve, material, etapa);
    }
}

void Mesa::calcularProfundidadModelo() {
    float m = 1000.0f;
    if (auto* escena = dynamic_cast<EscenaObjetos*>(getEscena())) {
        for (const GrupoObjetosEscena& g : escena->gruposObjetos()) {
            for (ObjetoEscena* o : g.objetos) {
                const Malla3D* malla = o->mallaObjeto();
                if (!malla) continue;
                const std::array<float, 16>& t = o->matrizObjeto();
                for (const auto& v : malla->vertices()) {
                    const float z = t[2] * v[0] + t[6] * v[1] + t[10] * v[2] + t[14];
                    if (z < m) m = z;
                }
            }
        }
    }
    modelDepth = -static_cast<double>(m);
}

void Mesa::enviarImpactos(const std::vector<ContactoBlando>& registros) {
    if (!physicsLoaded_ || cushionGfxGroups.empty()) return;
    const std::size_t n = registros.size();
    puntosImpacto_.resize(3 * n);
    direccionesImpacto_.resize(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const ContactoBlando& c = registros[i];
        Vector3d eje{c.axis.x, c.axis.y, 0.0};
        const double largo = std::sqrt(eje.x * eje.x + eje.y * eje.y);
        if (largo > 0.0) eje = {eje.x / largo, eje.y / largo, 0.0};
        direccionesImpacto_[3 * i] = static_cast<float>(eje.x * c.penetration);
        direccionesImpacto_[3 * i + 1] = static_cast<float>(eje.y * c.penetration);
        direccionesImpacto_[3 * i + 2] = 0.0f;
        puntosImpacto_[3 * i] = c.storedOffset[0];
        puntosImpacto_[3 * i + 1] = c.storedOffset[1];
        puntosImpacto_[3 * i + 2] = c.storedOffset[2];
    }
    const int cuenta = static_cast<int>(n);
    for (const auto& [numero, objetos] : cushionGfxGroups) {
        for (ObjetoEscena* o : objetos) {
            const UniformesPrograma u(o->materialObjeto().program);
            u.entero("numImpactos", cuenta);
            if (cuenta == 0) continue;
            u.vec3s("ptoImpacto", puntosImpacto_.data(), cuenta);
            u.vec3s("dirImpacto", direccionesImpacto_.data(), cuenta);
        }
    }
}

void Mesa::setGainFactor(const std::string& nombreGanancia, float valor) {
    const RejillaMesa& r = rejilla();
    for (int iz = 0; iz < r.nz(); ++iz)
        for (int iy = 0; iy < r.ny(); ++iy)
            for (int ix = 0; ix < r.nx(); ++ix)
                for (const auto& lista : r.celda(ix, iy, iz).listas)
                    for (const ElementoFisicoMesa* e : lista) {
                        if (!e || !e->surface) continue;
                        for (const TipoSuperficie::GrupoSonidos& grupo : e->surface->sounds)
                            for (const auto& sonido : grupo)
                                if (sonido) ajustarGananciaSonido(*sonido, nombreGanancia, valor);
                    }
}
