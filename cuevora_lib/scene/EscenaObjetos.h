// What game elements below the drawing scene work on when they prepare their own graphics (the
// table groups its cushion objects, tints its cloth and measures its model): the scene's object
// lists with their names, and each object's name, placement, material and mesh. The drawing
// scene implements it; an element reaches it from its scene (dynamic_cast of its EscenaGrafica).
#pragma once

#include <array>
#include <string>
#include <vector>

class Malla3D;
class Material3D;

/// One drawable object of a scene (owned by the scene).
class ObjetoEscena {
public:
    virtual ~ObjetoEscena() = default;
    virtual const std::string& nombreObjeto() const = 0;
    /// The object's transform: 16 floats, OpenGL element order.
    virtual const std::array<float, 16>& matrizObjeto() const = 0;
    /// The material it is drawn with (the element may replace it).
    virtual Material3D& materialObjeto() = 0;
    /// Its mesh, or null.
    virtual const Malla3D* mallaObjeto() const = 0;
};

/// A named list of the scene: one drawable in its levels of detail.
struct GrupoObjetosEscena {
    std::string nombre;
    std::vector<ObjetoEscena*> objetos;  ///< every level of detail, nearest first
};

class EscenaObjetos {
public:
    virtual ~EscenaObjetos() = default;
    /// The scene's lists in order, each with the objects of all its levels.
    virtual std::vector<GrupoObjetosEscena> gruposObjetos() const = 0;
};
