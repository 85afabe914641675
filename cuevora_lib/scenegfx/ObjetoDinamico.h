// A drawable object that the game moves itself: a translation, a rotation (unit quaternion) and a
// uniform scale applied on top of the mesh transform when it is drawn.
#pragma once

#include <array>

#include "scenegfx/Objeto3d.h"

class ObjetoDinamico : public Objeto3d {
public:
    using Objeto3d::Objeto3d;

    /// Sets the rotation from a rotation vector: an axis scaled by the angle in radians; the
    /// zero vector gives the identity.
    void orientar(const std::array<double, 3>& rotacion);
    /// Draws with the dynamic transform (translation raised by the scale, rotation, scale), then
    /// the mesh transform and the material.
    void dibujar(ContextoDibujo* contexto) override;

    double escala = 1.0;
    std::array<double, 3> posicion{};
    /// Rotation as (w, x, y, z).
    std::array<double, 4> rotacion{1.0, 0.0, 0.0, 0.0};
};
