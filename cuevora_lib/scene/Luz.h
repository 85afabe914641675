// The lights of a 3D scene. Luz is the abstract light; Spotlight, a cone light, is the only
// kind the model files make. Each frame the renderer places every light of the venue for the
// current view (Luz::aplicar): OpenGL's fixed light state gets its position and spot axis, and
// the per-light staging arrays of the shader builder (ShaderGlobals.h) its colour and the
// cosines of its cone, which the lit programs read. While a scene loads, the reach test
// (Luz::alcanzaTriangulo) decides which lights an object's program is built for.
#pragma once

#include <array>
#include <string>

#include "foundation/Vector3d.h"

class Luz {
public:
    explicit Luz(std::string nombre);
    /// Deletes the light's own texture, when it has one.
    virtual ~Luz();
    Luz(const Luz&) = delete;
    Luz& operator=(const Luz&) = delete;

    /// True for every light.
    virtual bool activa() const { return true; }
    /// Whether the light can reach the triangle (a, b, c); the base light reaches everything.
    /// The tolerance is not used.
    virtual bool alcanzaTriangulo(const Vector3d& a, const Vector3d& b, const Vector3d& c, double tolerancia) const;
    /// Does nothing (kept for the lights that need a per-frame step).
    virtual void actualizar() {}
    /// Places the light for drawing as light `indice`: multiplies the current GL matrix by the
    /// light's matrix, sets GL_LIGHT0 + indice at its origin and stores colour x intensity in
    /// the staging colour array (grown to hold it). `vista` is the view matrix (16 floats,
    /// OpenGL column order). The caller pushes and pops the matrix.
    virtual void aplicar(int indice, const float vista[16]);
    /// The cone axis in the light's own frame.
    virtual void setDireccion(float x, float y, float z) = 0;
    virtual std::array<float, 3> getDireccion() const = 0;

    std::array<float, 16> matriz{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  ///< placement in the scene
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 3> ejeRotacion{};  ///< from the model's light record
    float anguloRotacion = 0.0f;         ///< degrees, from the model's light record
    std::array<float, 3> posicion{};     ///< the cone's apex for the reach test
    int proyectaSombras = 0;
    int tamanoSombra = 256;              ///< shadow map size, texels
    int textura = -1;                    ///< GL texture the light owns; -1 none
    int dinamica = 0;
    float intensidad = 1.0f;             ///< multiplies the colour
    std::string nombre;                  ///< the venue selects lights by it
};

class Spotlight : public Luz {
public:
    /// A spot with axis (0, 0, -1), cutoff 180 degrees and widening factor 1.1.
    explicit Spotlight(std::string nombre);

    /// The cone test: a vertex inside the cone, an edge crossing it, or the axis ray through
    /// the triangle. The cone's half-angle is cutoff x widening factor.
    bool alcanzaTriangulo(const Vector3d& a, const Vector3d& b, const Vector3d& c, double tolerancia) const override;
    /// As Luz, then the axis in view space into the staging direction array (only when the
    /// array already holds light `indice`), the cosines of the cutoff and of the widened
    /// cutoff into theirs (grown to hold it), and GL_SPOT_DIRECTION.
    void aplicar(int indice, const float vista[16]) override;
    void setDireccion(float x, float y, float z) override { direccion = {x, y, z}; }
    std::array<float, 3> getDireccion() const override { return direccion; }

    std::array<float, 3> direccion{0.0f, 0.0f, -1.0f};
    float factorApertura = 1.1f;  ///< widening factor of the cone (falloff / hotspot)
    float corte = 180.0f;         ///< half-angle of the cone, degrees
};
