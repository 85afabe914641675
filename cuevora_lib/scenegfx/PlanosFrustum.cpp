/*
 * Multiplies projection by view and reads the clip bounds -w < x, y, z < w off the rows of the
 * product as world-space planes.
 */
#include "scenegfx/PlanosFrustum.h"

#include <cmath>

PlanosFrustum extractFrustumPlanes(const float vista[16], const float proyeccion[16]) {
    // Clip matrix C = P x V, column-major: C[4j + i] = sum_k P[4k + i] V[4j + k].
    float c[16];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += proyeccion[4 * k + i] * vista[4 * j + k];
            c[4 * j + i] = s;
        }
    }
    const auto fila = [&c](int i) { return PlanoFrustum{c[i], c[4 + i], c[8 + i], c[12 + i]}; };
    const PlanoFrustum r0 = fila(0), r1 = fila(1), r2 = fila(2), r3 = fila(3);
    // For row 0, signo -1 gives w - x > 0 (right) and +1 gives w + x > 0 (left).
    const auto combinar = [&r3](const PlanoFrustum& r, float signo) {
        PlanoFrustum p;
        for (int k = 0; k < 4; ++k) p[k] = r3[k] + signo * r[k];
        const float largo = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Scaling d too keeps the plane in place: (0, 0, 2, 4) becomes (0, 0, 1, 2).
        for (float& v : p) v /= largo;
        return p;
    };
    return {combinar(r0, -1.0f), combinar(r0, 1.0f), combinar(r1, 1.0f),
            combinar(r1, -1.0f), combinar(r2, -1.0f), combinar(r2, 1.0f)};
}
