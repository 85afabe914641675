#include "scene/Luz.h"

#include "scene/ShaderGlobals.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kPi = 3.1415927f;

// Grows `values` with zeros to at least `size` entries.
void growTo(std::vector<float>& values, std::size_t size) {
    if (values.size() < size) values.resize(size, 0.0f);
}

// OpenGL's number of fixed lights (GL_MAX_LIGHTS, at least 8); lights past it are left out
// of the fixed state, where they would only raise GL errors.
int fixedLights() {
    static const int count = [] {
        GLint lights = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &lights);
        return std::max(lights, 8);
    }();
    return count;
}

Vector3d minus(const Vector3d& a, const Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3d cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The cone of the reach test: apex, axis as stored, squared cosine of the half-angle.
struct Cone {
    Vector3d apex;
    Vector3d axis;
    double cos2;

    bool contains(const Vector3d& offset) const {
        const double f = dot(axis, offset);
        return f >= 0.0 && f * f - cos2 * dot(offset, offset) >= 0.0;
    }

    // Whether some point of the segment from apex + dj to apex + dk lies in the cone: the
    // points where g(t) = (D.d(t))^2 - cos2 |d(t)|^2 or D.d(t) change sign, and the ends, are
    // the only places where the part of the segment inside the cone can begin or end.
    bool meetsEdge(const Vector3d& dj, const Vector3d& dk) const {
        const Vector3d e = minus(dk, dj);
        const double a0 = dot(axis, dj);
        const double a1 = dot(axis, e);
        const double q2 = a1 * a1 - cos2 * dot(e, e);
        const double q1 = 2.0 * (a0 * a1 - cos2 * dot(dj, e));
        const double q0 = a0 * a0 - cos2 * dot(dj, dj);
        double candidates[5] = {0.0, 1.0, -1.0, -1.0, -1.0};
        int n = 2;
        if (std::abs(q2) > 1e-15) {
            const double disc = q1 * q1 - 4.0 * q2 * q0;
            if (disc >= 0.0) {
                const double root = std::sqrt(disc);
                candidates[n++] = (-q1 - root) / (2.0 * q2);
                candidates[n++] = (-q1 + root) / (2.0 * q2);
            }
        } else if (std::abs(q1) > 1e-15) {
            candidates[n++] = -q0 / q1;
        }
        if (std::abs(a1) > 1e-15) candidates[n++] = -a0 / a1;
        const double slack = 1e-9 * std::max(1.0, dot(dj, dj) + dot(e, e));
        for (int i = 0; i < n; ++i) {
            const double t = candidates[i];
            if (t < 0.0 || t > 1.0) continue;
            const double f = a0 + a1 * t;
            const double g = (q2 * t + q1) * t + q0;
            if (f >= 0.0 && g >= -slack) return true;
        }
        return false;
    }

    // Whether the ray from the apex along the axis passes through the triangle.
    bool axisThrough(const Vector3d& a, const Vector3d& b, const Vector3d& c) const {
        const Vector3d e1 = minus(b, a);
        const Vector3d e2 = minus(c, a);
        const Vector3d p = cross(axis, e2);
        const double det = dot(e1, p);
        if (std::abs(det) < 1e-15) return false;
        const Vector3d s = minus(apex, a);
        const double u = dot(s, p) / det;
        if (u < 0.0 || u > 1.0) return false;
        const Vector3d q = cross(s, e1);
        const double v = dot(axis, q) / det;
        if (v < 0.0 || u + v > 1.0) return false;
        return dot(e2, q) / det >= 0.0;
    }
};

}  // namespace

Luz::Luz(std::string nombreLuz) : nombre(std::move(nombreLuz)) {}

Luz::~Luz() {
    if (textura != -1) {
        const GLuint name = static_cast<GLuint>(textura);
        glDeleteTextures(1, &name);
    }
}

bool Luz::alcanzaTriangulo(const Vector3d&, const Vector3d&, const Vector3d&, double) const { return true; }

void Luz::aplicar(int indice, const float vista[16]) {
    const std::array<float, 4> c = {intensidad * color[0], intensidad * color[1], intensidad * color[2], color[3]};
    glMultMatrixf(matriz.data());
    std::vector<float>& diffuse = shaderLightStaging().diffuse;
    const std::size_t at = 4 * static_cast<std::size_t>(indice);
    growTo(diffuse, at + 4);
    std::copy(c.begin(), c.end(), diffuse.begin() + static_cast<std::ptrdiff_t>(at));
    if (indice < fixedLights()) {
        const GLfloat origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(GL_LIGHT0 + static_cast<GLenum>(indice), GL_POSITION, origin);
    }
}

Spotlight::Spotlight(std::string nombreLuz) : Luz(std::move(nombreLuz)) {}

bool Spotlight::alcanzaTriangulo(const Vector3d& a, const Vector3d& b, const Vector3d& c, double) const {
    const Vector3d apex(posicion[0], posicion[1], posicion[2]);
    const Vector3d axis(direccion[0], direccion[1], direccion[2]);
    const double halfAngle = static_cast<double>(corte) * static_cast<double>(factorApertura);
    const Vector3d offsets[3] = {minus(a, apex), minus(b, apex), minus(c, apex)};
    if (halfAngle >= 90.0) {
        // A cone wider than a half-space: the points it leaves out form a convex cone, which
        // holds the whole triangle only when it holds its three corners.
        if (halfAngle >= 180.0) return true;
        const double length = std::sqrt(dot(axis, axis));
        if (length == 0.0) return true;
        const double cosine = std::cos(halfAngle * static_cast<double>(kPi) / 180.0);
        return std::any_of(std::begin(offsets), std::end(offsets), [&](const Vector3d& d) {
            return dot(axis, d) / length >= cosine * std::sqrt(dot(d, d));
        });
    }
    const double cosine = std::cos(halfAngle * static_cast<double>(kPi) / 180.0);
    const Cone cone{apex, axis, cosine * cosine};
    for (const Vector3d& d : offsets)
        if (cone.contains(d)) return true;
    if (cone.meetsEdge(offsets[0], offsets[1]) || cone.meetsEdge(offsets[1], offsets[2]) ||
        cone.meetsEdge(offsets[2], offsets[0]))
        return true;
    return cone.axisThrough(a, b, c);
}

void Spotlight::aplicar(int indice, const float vista[16]) {
    Luz::aplicar(indice, vista);
    ShaderLightStaging& staging = shaderLightStaging();
    const float x = direccion[0], y = direccion[1], z = direccion[2];
    const std::size_t i = static_cast<std::size_t>(indice);
    if (i < staging.direction.size() / 3) {
        staging.direction[3 * i] = vista[0] * x + vista[4] * y + vista[8] * z;
        staging.direction[3 * i + 1] = vista[1] * x + vista[5] * y + vista[9] * z;
        staging.direction[3 * i + 2] = vista[2] * x + vista[6] * y + vista[10] * z;
    }
    const float cutoff = corte * kPi / 180.0f;
    growTo(staging.spotInner, i + 1);
    staging.spotInner[i] = std::cos(cutoff);
    growTo(staging.spotOuter, i + 1);
    staging.spotOuter[i] = std::cos(cutoff * factorApertura);
    if (indice < fixedLights()) {
        const GLfloat axis[4] = {x, y, z, 0.0f};
        glLightfv(GL_LIGHT0 + static_cast<GLenum>(indice), GL_SPOT_DIRECTION, axis);
    }
}
