#include "scene/GmtLoader.h"

#include "scene/LimitesModelo.h"
#include "scene/ModelFileError.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

bool dentro(std::int32_t indice, std::size_t tamano) {
    return indice >= 0 && static_cast<std::size_t>(indice) < tamano;
}

[[noreturn]] void inconsistente(const std::string& origen, const GmtObj& malla, const std::string& que) {
    throw ModelFileError("Inconsistent model file " + origen + ": mesh \"" + malla.nombre + "\": " + que);
}

void validarMalla(const GmtObj& malla, std::size_t numMateriales, const std::string& origen) {
    const std::size_t numVertices = malla.vertices.size();
    for (std::int32_t material : malla.materiales)
        if (!dentro(material, numMateriales))
            inconsistente(origen, malla, "material reference " + std::to_string(material) + " out of range");

    for (std::size_t f = 0; f < malla.caras.size(); ++f) {
        const GmtObj::Cara& cara = malla.caras[f];
        for (std::int32_t v : cara.vertices)
            if (!dentro(v, numVertices))
                inconsistente(origen, malla, "face " + std::to_string(f) + " vertex " + std::to_string(v) + " out of range");
        if (cara.carasTextura.size() > malla.capasUV.size())
            inconsistente(origen, malla, "face " + std::to_string(f) + " has more texture faces than layers");
        for (std::size_t k = 0; k < cara.carasTextura.size(); ++k)
            for (std::int32_t c : cara.carasTextura[k])
                if (!dentro(c, malla.capasUV[k].coordenadas.size()))
                    inconsistente(origen, malla, "face " + std::to_string(f) + " texture coordinate " +
                                                     std::to_string(c) + " out of range in layer " + std::to_string(k + 1));
    }

    for (const auto& arista : malla.aristas)
        for (std::int32_t v : arista)
            if (!dentro(v, numVertices))
                inconsistente(origen, malla, "edge vertex " + std::to_string(v) + " out of range");

    for (const auto& grupo : malla.gruposVertice)
        if (!dentro(grupo.first, numVertices))
            inconsistente(origen, malla, "grouped vertex " + std::to_string(grupo.first) + " out of range");
}

}  // namespace

GmtLoader::~GmtLoader() = default;

void limites_modelo::Totales::sumar(const GmtObj& malla, const std::string& origen) {
    vertices += malla.vertices.size();
    for (const GmtObj::CapaUV& capa : malla.capasUV) coordenadas += capa.coordenadas.size();
    caras += malla.caras.size();
    for (const GmtObj::Cara& cara : malla.caras) carasTextura += cara.carasTextura.size();
    agrupados += malla.gruposVertice.size();
    for (const auto& grupo : malla.gruposVertice) entradas += grupo.second.size();
    aristas += malla.aristas.size();
    const std::pair<std::uint64_t, const char*> cuentas[] = {
        {vertices, "vertices"},          {coordenadas, "texture coordinates"}, {caras, "faces"},
        {carasTextura, "texture faces"}, {agrupados, "grouped vertices"},     {entradas, "vertex group entries"},
        {aristas, "edges"}};
    for (const auto& [cuenta, que] : cuentas)
        if (cuenta > kMaxElementos)
            throw ModelFileError("Model too large: " + origen + " holds more than " +
                                 std::to_string(kMaxElementos) + " " + que);
}

void GmtLoader::validar(const std::string& origen) const {
    const std::pair<std::size_t, const char*> listas[] = {
        {mallas.size(), "meshes"}, {materiales.size(), "materials"}, {luces.size(), "lights"}};
    for (const auto& [cuenta, que] : listas)
        if (cuenta > limites_modelo::kMaxRegistros)
            throw ModelFileError("Model too large: " + origen + " holds more than " +
                                 std::to_string(limites_modelo::kMaxRegistros) + " " + que);
    limites_modelo::Totales totales;
    for (const GmtObj& malla : mallas) {
        totales.sumar(malla, origen);
        validarMalla(malla, materiales.size(), origen);
    }
}
