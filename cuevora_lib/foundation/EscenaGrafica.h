// What a graphic game element needs of its 3D scene, and how it gets one. The scene loader,
// its objects, materials and drawing passes belong to the scene subsystem, whose scene class
// implements this interface and installs a factory at start-up (instalarFabricaEscenas).
// Until a factory is installed, elements get an empty scene that loads nothing and draws
// nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ContextoDibujo;
struct Matrix4f;
struct Vector3d;

class EscenaGrafica {
public:
    virtual ~EscenaGrafica() = default;

    /// A copy of this scene (an element copied with its graphics).
    virtual std::unique_ptr<EscenaGrafica> clonar() const = 0;
    /// Loads the scene description at `ruta` (`bandera` and `nombres` as the element was
    /// given them); true on success.
    virtual bool cargar(const std::string& ruta, bool bandera, const std::vector<std::string>& nombres) = 0;
    /// Draws the scene with its materials from `punto` (null: each object's own centre),
    /// skipping opaque and/or transparent objects.
    virtual void dibujar(ContextoDibujo* contexto, const Vector3d* punto, bool saltarOpacos, bool saltarTransparentes) = 0;
    /// Draws the geometry only (depth passes); the two values are the caller's pass and mode.
    virtual void dibujarGeometria(int pasada, int modo) = 0;
    /// Draws the shadow casters only.
    virtual void dibujarSombras(ContextoDibujo* contexto) = 0;
    /// Releases every object, material, program, texture and light the scene made.
    virtual void liberar() = 0;
    /// Rebuilds this scene from the objects of `otra`.
    virtual void cargarDesdeObjetos(const EscenaGrafica& otra) = 0;
    /// Calls `visitar` with the model matrix and the GLSL program id (-1 none) of every object
    /// of every level-of-detail list, in list order.
    virtual void paraCadaObjeto(const std::function<void(const Matrix4f& modelo, int programa)>& visitar) const = 0;
    /// Whether every light reaches every object when materials are built (set before loading;
    /// the cue's parts set it). A scene without lights ignores it.
    virtual void setLucesEnTodo(bool luces) {}
};

/// Makes a new empty scene.
using FabricaEscenas = std::function<std::unique_ptr<EscenaGrafica>()>;

/// Installs the factory of the scene subsystem (an empty callable removes it).
void instalarFabricaEscenas(FabricaEscenas fabrica);

/// A new empty scene from the installed factory, or the scene that loads nothing.
std::unique_ptr<EscenaGrafica> crearEscena();
