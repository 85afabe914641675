// The renderer's small per-frame routines: the balls' neighbour lists for their reflections,
// the aim line with its marker, and the cue's pose.
#include "render/OGL.h"

#include "physics/Bola.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

std::array<double, 3> centro(const Bola& b) {
    const Vector3d p = b.posicion();
    return {p.x, p.y, p.z + b.radio()};
}

}  // namespace

void OGL::updateBallNeighbours(std::vector<VecinosBola>& registros) const {
    const std::int32_t limite = limiteVecinos_;
    if (limite <= 0 || coloresBolas_.empty()) {
        for (VecinosBola& r : registros) r.numEntradas = 0;
        return;
    }
    const auto cuenta = static_cast<std::size_t>(std::min<std::int32_t>(limite, VecinosBola::kMaxVecinos));
    for (std::size_t i = 0; i < registros.size(); ++i) {
        VecinosBola& r = registros[i];
        r.direcciones = {};
        r.colores = {};
        r.pesos = {};
        r.numEntradas = static_cast<std::int32_t>(cuenta);
        if (!r.bola || !r.bola->estaEnJuego()) continue;
        const double radio = r.bola->radio();
        const double umbral = 1.25 * radio * 0.9999999999;
        const std::array<double, 3> ci = centro(*r.bola);
        std::size_t lleno = 0;
        // Neighbours in set order, cut at the count: not the nearest ones.
        for (std::size_t j = 0; j < registros.size() && lleno < cuenta; ++j) {
            if (j == i) continue;
            const VecinosBola& otro = registros[j];
            if (!otro.bola || !otro.bola->estaEnJuego()) continue;
            const std::array<double, 3> cj = centro(*otro.bola);
            const double dx = ci[0] - cj[0], dy = ci[1] - cj[1], dz = ci[2] - cj[2];
            const double distancia = std::sqrt(dx * dx + dy * dy + dz * dz);
            const double hueco = distancia - 2.0 * radio;
            if (!(hueco < umbral)) continue;
            r.pesos[lleno] = static_cast<float>(1.0 / (20000.0 * hueco * hueco + 1.0));
            if (otro.color.size() >= 3) {
                r.colores[lleno] = {otro.color[0], otro.color[1], otro.color[2]};
            } else {
                const auto entrada = coloresBolas_.find(otro.bola->number);
                if (entrada != coloresBolas_.end() && !entrada->second.empty()) {
                    const auto& c = entrada->second.front();
                    r.colores[lleno] = {c[0], c[1], c[2]};
                }
            }
            if (distancia > 0.0)
                r.direcciones[lleno] = {static_cast<float>(dx / distancia), static_cast<float>(dy / distancia),
                                        static_cast<float>(dz / distancia)};
            ++lleno;
        }
    }
}

void OGL::drawAimLine(const Vector3d& punto, double radioBola1) {
    const double a = radioBola1;
    const double b = 12.0 * a;
    const double cx = punto.x;
    const double cy = punto.y + (b / 2.0 - a);

    // The square marker at the aimed point.
    materialLineaMarca_.bind();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3d(cx - b / 2.0, cy + b / 2.0, 0.0000021);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3d(cx - b / 2.0, cy - b / 2.0, 0.0000021);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3d(cx + b / 2.0, cy - b / 2.0, 0.0000021);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3d(cx + b / 2.0, cy + b / 2.0, 0.0000021);
    glEnd();
    materialLineaMarca_.unbind();

    // The strip beyond it, one segment between each two heights.
    if (alturasLinea_.size() < 2) return;
    const std::size_t n = alturasLinea_.size() - 1;
    const double paso = b / static_cast<double>(n);
    materialLineaTira_.bind();
    glBegin(GL_QUADS);
    for (std::size_t k = 0; k < n; ++k) {
        const double centroY = cy + b / 2.0 + b * static_cast<double>(k) / static_cast<double>(n);
        const double y0 = centroY - paso / 2.0, y1 = centroY + paso / 2.0;
        const double v0 = static_cast<double>(k) / n - 1.0 / (2.0 * n), v1 = static_cast<double>(k) / n + 1.0 / (2.0 * n);
        const double h0 = alturasLinea_[k], h1 = alturasLinea_[k + 1];
        glTexCoord2d(0.0, v1);
        glVertex3d(cx - b / 2.0, y1, h1);
        glTexCoord2d(0.0, v0);
        glVertex3d(cx - b / 2.0, y0, h0);
        glTexCoord2d(1.0, v0);
        glVertex3d(cx + b / 2.0, y0, h0);
        glTexCoord2d(1.0, v1);
        glVertex3d(cx + b / 2.0, y1, h1);
    }
    glEnd();
    materialLineaTira_.unbind();
}

void OGL::applyCuePose(const PoseTaco& g) const {
    glTranslated(g.posicion[0], g.posicion[1], g.posicion[2]);
    glRotated(g.rumbo, 0.0, 0.0, 1.0);

    const double e = g.elevaciones[0] + g.elevaciones[1] + g.elevaciones[2];
    const double erad = e * M_PI / 180.0;
    const double r = g.distanciaPunta - g.longitudPivote - g.offsetPunta - g.radioBola;
    const double v = g.verticales[0] + g.verticales[1];
    glTranslated(std::sin(erad) * v + std::cos(erad) * r, g.lateral, std::cos(erad) * v - std::sin(erad) * r);
    glRotated(e, 0.0, 1.0, 0.0);

    // Close to the ball and nearly level, the tip bends against it (not from the plan view).
    if (indiceCamara_ != 0 && (g.banderas & 2u) == 0 && e < 30.0) {
        glTranslated(g.longitudPivote, 0.0, 0.0);
        if (g.distanciaPunta <= 0.1) {
            const double d = 0.1 - g.distanciaPunta;
            glRotated(20.0 * d * d, 0.0, 1.0, 0.0);
        }
        glTranslated(-g.longitudPivote, 0.0, 0.0);
    }
}
