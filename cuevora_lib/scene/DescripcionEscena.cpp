#include "scene/DescripcionEscena.h"

#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "scene/CarpetasEscena.h"
#include "platform/Paths.h"

#include <tinyxml2.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {

const char* const kMarcadores[8] = {"_TABLE_", "_SCENE_", "_CUE_", "_SHAFT_", "_BUTT_", "_BALLS_", "_BALLS_SHADOW_",
                                    "_SELF_"};

std::string leerFichero(std::FILE* f) {
    std::string texto;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) texto.append(buffer, n);
    std::fclose(f);
    return texto;
}

}  // namespace

DescripcionEscena DescripcionEscena::leer(const std::string& ruta) {
    if (std::FILE* f = platform::openFile(ruta, "rb")) return desdeTexto(leerFichero(f), ruta);
    std::ostringstream gemelo;
    if (readEncryptedFile(ruta + "x", gemelo) >= 0) return desdeTexto(gemelo.str(), ruta + "x");
    throw std::runtime_error("Error file not found: " + ruta + "\n");
}

DescripcionEscena DescripcionEscena::desdeTexto(const std::string& texto, const std::string& ruta) {
    tinyxml2::XMLDocument documento;
    if (documento.Parse(texto.data(), texto.size()) != tinyxml2::XML_SUCCESS) {
        throw std::runtime_error("Parse error " + ruta);
    }
    const tinyxml2::XMLElement* escena = documento.FirstChildElement("scene");
    if (escena == nullptr) throw std::runtime_error("No 'scene' child found in " + ruta);
    const tinyxml2::XMLElement* modelo = escena->FirstChildElement("searchGfxFile");
    if (modelo == nullptr || modelo->GetText() == nullptr || *modelo->GetText() == '\0') {
        throw std::runtime_error("No 'searchGfxFile' file found in " + ruta);
    }

    DescripcionEscena d;
    d.ruta = ruta;
    d.baseModelo = carpetaDeEscena(ruta) + "\\" + modelo->GetText();

    for (const tinyxml2::XMLElement* g = escena->FirstChildElement("reflectionGroup"); g != nullptr;
         g = g->NextSiblingElement("reflectionGroup")) {
        GrupoReflejo grupo;
        if (g->QueryIntAttribute("id", &grupo.id) != tinyxml2::XML_SUCCESS) {
            throw std::runtime_error("No id attribute found in reflectionGroup in " + ruta);
        }
        const std::string id = std::to_string(grupo.id);
        if (g->QueryIntAttribute("cubeMapSize", &grupo.tamanoCubo) != tinyxml2::XML_SUCCESS) {
            throw std::runtime_error("No cubeMapSizes attribute found for reflectionGroup " + id + " in " + ruta);
        }
        const char* malla = g->Attribute("mesh");
        if (malla == nullptr) {
            throw std::runtime_error("No mesh attribute found for reflectionGroup " + id + " in " + ruta);
        }
        grupo.malla = malla;
        for (const tinyxml2::XMLElement* i = g->FirstChildElement("ignore"); i != nullptr;
             i = i->NextSiblingElement("ignore")) {
            const std::string nombre = i->GetText() != nullptr ? i->GetText() : "";
            for (int b = 0; b < 8; ++b) {
                if (nombre == kMarcadores[b]) grupo.mascaraIgnorar |= static_cast<std::uint8_t>(1u << b);
            }
        }
        d.gruposReflejo.push_back(grupo);
    }

    std::string nombre;
    for (const tinyxml2::XMLElement* o = escena->FirstChildElement("object"); o != nullptr;
         o = o->NextSiblingElement("object")) {
        Objeto objeto;
        if (const char* n = o->Attribute("name")) nombre = n;
        objeto.nombre = nombre;
        o->QueryIntAttribute("reflectionGroup", &objeto.grupoReflejo);
        if (const char* m = o->Attribute("defaultMesh")) {
            objeto.tieneMallaDefecto = true;
            objeto.mallaDefecto = m;
        }
        for (const tinyxml2::XMLElement* q = o->FirstChildElement("quality"); q != nullptr;
             q = q->NextSiblingElement("quality")) {
            Calidad calidad;
            calidad.tieneId = q->QueryIntAttribute("id", &calidad.id) == tinyxml2::XML_SUCCESS;
            if (const char* m = q->Attribute("defaultMesh")) {
                calidad.tieneMallaDefecto = true;
                calidad.mallaDefecto = m;
            }
            for (const tinyxml2::XMLElement* l = q->FirstChildElement("lod"); l != nullptr;
                 l = l->NextSiblingElement("lod")) {
                Lod lod;
                const char* m = l->Attribute("mesh");
                if (m == nullptr) calidad.lodSinMalla = true; else lod.malla = m;
                if (l->QueryFloatAttribute("distance", &lod.distancia) != tinyxml2::XML_SUCCESS) {
                    calidad.lodSinDistancia = true;
                }
                calidad.lods.push_back(lod);
            }
            objeto.calidades.push_back(calidad);
        }
        d.objetos.push_back(objeto);
    }
    return d;
}

std::vector<DescripcionEscena::Entrada> DescripcionEscena::entradasDe(const Objeto& objeto, int calidadModelos,
                                                                       int calidadPublico) const {
    const std::string& n = objeto.nombre;
    if (objeto.calidades.empty()) {
        if (!objeto.tieneMallaDefecto) {
            throw std::runtime_error("No defaultMesh attribute found for object " + n + " in " + ruta);
        }
        return {{objeto.mallaDefecto, 100000.0f, "No defaultMesh found for object " + n + " in " + ruta}};
    }
    const int limite = n.rfind("crowd", 0) == 0 ? calidadPublico : calidadModelos;
    const Calidad* elegida = nullptr;
    for (const Calidad& c : objeto.calidades) {
        if (!c.tieneId) throw std::runtime_error("No id attribute found for object " + n + " quality in " + ruta);
        if (c.id >= 0 && c.id <= limite && (elegida == nullptr || c.id >= elegida->id)) elegida = &c;
    }
    if (elegida == nullptr) return {};
    if (elegida->lods.empty()) {
        if (!elegida->tieneMallaDefecto) {
            throw std::runtime_error("No defaultMesh attribute found for object " + n + " quality in " + ruta);
        }
        return {{elegida->mallaDefecto, 100000.0f,
                 "No defaultMesh found for object " + n + " quality " + elegida->mallaDefecto + " in " + ruta}};
    }
    if (elegida->lodSinMalla) throw std::runtime_error("No mesh attribute found for object " + n + " lod in " + ruta);
    if (elegida->lodSinDistancia) {
        throw std::runtime_error("No distance attribute found for object " + n + " lod in " + ruta);
    }
    std::vector<Entrada> entradas;
    for (const Lod& l : elegida->lods) {
        entradas.push_back({l.malla, l.distancia, "No mesh found for object " + n + " lod in " + ruta});
    }
    return entradas;
}
