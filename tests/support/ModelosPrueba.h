// Models for scene tests and benchmarks, built in code: a one-triangle mesh and the text export
// of a large triangle fan. Header only: programs that use it link the scene library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/GmtObj.h"

namespace cuevora::test {

/// A triangle mesh at (0,0,0), (2,0,0), (0,2,0) moved by `desplazamiento`, normals +z, one
/// UV layer (named `capa`), referring to `materiales`, on `superficie` (empty: the default).
inline GmtObj triangulo(const std::string& nombre, std::vector<std::int32_t> materiales = {},
                        const std::string& superficie = "", std::array<float, 3> desplazamiento = {0, 0, 0},
                        const std::string& capa = "") {
    const std::array<float, 3>& d = desplazamiento;
    GmtObj m;
    m.nombre = nombre;
    m.materiales = std::move(materiales);
    m.superficie = superficie;
    m.vertices = {{d[0], d[1], d[2]}, {d[0] + 2, d[1], d[2]}, {d[0], d[1] + 2, d[2]}};
    GmtObj::CapaUV uv;
    uv.nombre = capa;
    uv.coordenadas = {{0, 0}, {1, 0}, {0, 1}};
    m.capasUV.push_back(uv);
    GmtObj::Cara cara;
    cara.vertices = {0, 1, 2};
    cara.normales = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
    cara.carasTextura = {{0, 1, 2}};
    m.caras.push_back(cara);
    return m;
}

/// One ".ase" text-export mesh named "a": a triangle fan of `caras` faces (a large one parses
/// slowly).
inline std::string aseAbanico(int caras) {
    std::string s = "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n\t*NODE_NAME \"a\"\n\t*MESH {\n\t\t*MESH_VERTEX_LIST {\n";
    for (int i = 0; i <= caras + 1; ++i) {
        s += "\t\t\t*MESH_VERTEX " + std::to_string(i) + " " + std::to_string(i % 7) + ".25 " + std::to_string(i % 11) +
             ".5 0.125\n";
    }
    s += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int i = 0; i < caras; ++i) {
        s += "\t\t\t*MESH_FACE " + std::to_string(i) + ": A: 0 B: " + std::to_string(i + 1) + " C: " +
             std::to_string(i + 2) + " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
    }
    return s + "\t\t}\n\t}\n}\n";
}

}  // namespace cuevora::test
