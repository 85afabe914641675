/*
 * Builds a unit quaternion from a rotation vector and draws the mesh under a placement taken from
 * the public fields at each draw.
 */
#include "scenegfx/ObjetoDinamico.h"

#include <GL/glew.h>

#include <cmath>

void ObjetoDinamico::orientar(const std::array<double, 3>& v) {
    const double angulo = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    std::array<double, 3> eje{};
    if (angulo != 0.0) eje = {v[0] / angulo, v[1] / angulo, v[2] / angulo};
    const double s = std::sin(angulo / 2.0);
    rotacion = {std::cos(angulo / 2.0), eje[0] * s, eje[1] * s, eje[2] * s};
}

void ObjetoDinamico::dibujar(ContextoDibujo* contexto) {
    glPushMatrix();
    // With z raised by escala, a mesh of radius 1 centred on its origin has its lowest point at
    // posicion.
    glTranslated(posicion[0], posicion[1], posicion[2] + escala);
    const double largo = std::sqrt(rotacion[1] * rotacion[1] + rotacion[2] * rotacion[2] + rotacion[3] * rotacion[3]);
    // The identity has no axis: nothing to rotate.
    if (largo > 0.0) {
        // Rounding can push w just past 1, where acos gives NaN.
        const double w = std::fmax(-1.0, std::fmin(1.0, rotacion[0]));
        glRotated(2.0 * std::acos(w) * 180.0 / M_PI, rotacion[1] / largo, rotacion[2] / largo, rotacion[3] / largo);
    }
    glScaled(escala, escala, escala);
    if (getMalla() && visible && (buffersCreados() || prepararBuffers())) dibujarConMaterial(contexto);
    glPopMatrix();
}
