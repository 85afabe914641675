// A model material with its file names resolved, made for every model material while a scene
// loads; each object that uses the material gets its own Material3D built from it.
#pragma once

#include <array>
#include <string>
#include <vector>

struct DescripcionMaterial {
    /// One texture map.
    struct Mapa {
        /// The texture found for the map; empty when none exists.
        std::string ruta;
        /// Kind of map, as in GmtMapa (1: reflection).
        int tipo = 0;
        float cantidad = 1.0f;
        /// Size in texels (for a reflection map: the cube's edge).
        int tamano = 1;
        int tamanoMinimo = 1;
        /// The mesh's texture-coordinate layer the map reads.
        std::string capaUV;
    };

    std::string nombre;
    /// Position of the material in the model.
    int indice = 0;
    /// The shader description found for the material, or the default one ("difusa.shd").
    std::string rutaShader;
    std::array<float, 3> ambiente{};
    std::array<float, 3> difuso{};
    std::array<float, 3> especular{};
    float brillo = 0.0f;
    float fuerzaBrillo = 0.0f;
    bool transparente = false;
    float opacidad = 1.0f;
    float emision = 0.0f;
    std::vector<Mapa> mapas;
    float fresnel = 0.0f;
    float potenciaFresnel = 0.0f;
};
