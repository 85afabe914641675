#include "physics/ContactGeometry.h"

#include "foundation/PointInTriangle.h"

#include <algorithm>
#include <cmath>

namespace {

// e rounded to single precision, in a way no optimisation may drop. GCC 12's SLP vectorizer
// (on at -O2 and -O3) loses the double -> float -> double round trip of some lanes, so that an
// optimised build computed other strikes than a debug or sanitizer build and two clients, or a
// replay, went apart. A value stored through a volatile float is always rounded.
double enFloat(double e) {
    const volatile float f = static_cast<float>(e);
    return static_cast<double>(f);
}

}  // namespace

Vector3d rotateAroundAxis(const Vector3d& v, const Vector3d& k, double theta, Vector3d& salida) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double t = 1.0 - c;
    // R = cos I + (1 - cos) k k^T + sin [k]x, every element rounded to float.
    const auto f = enFloat;
    const double r00 = f(c + t * k.x * k.x), r01 = f(t * k.x * k.y - s * k.z), r02 = f(t * k.x * k.z + s * k.y);
    const double r10 = f(t * k.y * k.x + s * k.z), r11 = f(c + t * k.y * k.y), r12 = f(t * k.y * k.z - s * k.x);
    const double r20 = f(t * k.z * k.x - s * k.y), r21 = f(t * k.z * k.y + s * k.x), r22 = f(c + t * k.z * k.z);
    const double a = f(v.x), b = f(v.y), d = f(v.z);
    salida = Vector3d(r00 * a + r01 * b + r02 * d, r10 * a + r11 * b + r12 * d, r20 * a + r21 * b + r22 * d);
    return salida;
}

namespace {

// Where the moving sphere first touches the line through the edge Q0-Q1, or a negative value
// when it never does ahead of it. `tocaEn` receives the point of the sphere that touches.
double barridoContraBorde(const Vector3d& q0, const Vector3d& q1, const Vector3d& c, double r, const Vector3d& dir,
                          Vector3d& puntoEsfera) {
    const Vector3d e = q1 - q0;
    // The plane through the edge that contains the sweep direction; an edge parallel to the
    // sweep has none (its ends are met as corners).
    const Vector3d mSinNormalizar = e.cross(dir.negated());
    if (mSinNormalizar.length() == 0.0) return -1.0;
    const Vector3d m = mSinNormalizar.normalized();
    const double L = m.dot(c) - m.dot(q0);
    if (std::fabs(L) > r) return -1.0;

    // In that plane the sphere is a circle of radius q around the projected centre; the point
    // of the circle nearest the edge line is the one that will meet it.
    const double q = std::sqrt(r * r - L * L);
    const Vector3d cp = c - m * L;
    const double s = (cp - q0).dot(e) / e.dot(e);
    const Vector3d cercano = q0 + e * s;
    const Vector3d haciaLinea = cercano - cp;
    const double separacion = haciaLinea.length();
    if (separacion == 0.0) return -1.0;  // the circle is centred on the line: already cut
    puntoEsfera = cp + haciaLinea * (q / separacion);

    // Meet the point's path with the edge line in the two coordinates where m is smallest
    // (dropping the one where it is largest keeps the projection of the plane regular).
    int omitida = 0;
    const double am[3] = {std::fabs(m.x), std::fabs(m.y), std::fabs(m.z)};
    if (am[1] > am[omitida]) omitida = 1;
    if (am[2] > am[omitida]) omitida = 2;
    const int i = omitida == 0 ? 1 : 0;
    const int j = omitida == 2 ? 1 : 2;
    const auto comp = [](const Vector3d& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); };
    // puntoEsfera + dir t = q0 + e u, in coordinates i and j.
    const double det = comp(e, i) * comp(dir, j) - comp(dir, i) * comp(e, j);
    if (det == 0.0) return -1.0;
    const double bi = comp(q0, i) - comp(puntoEsfera, i);
    const double bj = comp(q0, j) - comp(puntoEsfera, j);
    return (comp(e, i) * bj - bi * comp(e, j)) / det;
}

}  // namespace

bool sphereTriangleContact(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& n,
                           const Vector3d& c, double r, const Vector3d& direccion, double& distancia,
                           Vector3d* normalContacto, bool& enBorde, bool probarBordes) {
    distancia = kSinContacto;
    enBorde = false;
    const Vector3d dir = direccion.normalized();
    const double dn = dir.dot(n);
    // Moving along the plane or away from its front face: no contact.
    if (dn > static_cast<double>(-1e-20f)) return false;

    double mejor = kSinContacto;
    bool hallado = false;
    Vector3d normal;

    // Face: the signed distance of the centre from the plane.
    const Vector3d u = n.normalized();
    const double A = u.dot(c) - u.dot(p0);
    if (A < -r) return false;  // wholly behind the plane
    if (A >= r) {
        const double t = -(A - r) / dn;
        const Vector3d enContacto = c + dir * t;
        if (pointInTriangle(p0, p1, p2, enContacto) && t < mejor) {
            mejor = t;
            normal = n;
            hallado = true;
        }
    }

    if (probarBordes) {
        // Corners: |c + dir t - V|^2 = r^2, the smaller root.
        for (const Vector3d* v : {&p0, &p1, &p2}) {
            const Vector3d w = c - *v;
            const double a = dir.dot(dir);
            const double b = 2.0 * dir.dot(w);
            const double k = w.dot(w) - r * r;
            const double disc = b * b - 4.0 * a * k;
            if (disc < 0.0) continue;
            const double t = (-b - std::sqrt(disc)) / (2.0 * a);
            if (t >= 0.0 && t < mejor) {
                mejor = t;
                normal = (c + dir * t) - *v;
                hallado = true;
                enBorde = true;
            }
        }
        // Edges.
        const Vector3d* bordes[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p2, &p0}};
        for (const auto& borde : bordes) {
            const Vector3d& q0 = *borde[0];
            const Vector3d& q1 = *borde[1];
            Vector3d puntoEsfera;
            const double t = barridoContraBorde(q0, q1, c, r, dir, puntoEsfera);
            if (!(t >= 0.0)) continue;
            const Vector3d golpe = puntoEsfera + dir * t;
            // The hit lies on the segment when the vectors to its ends point apart (or one is 0).
            if ((q0 - golpe).dot(q1 - golpe) > 0.0) continue;
            if (t <= mejor) {
                mejor = t;
                normal = c - puntoEsfera;
                hallado = true;
                enBorde = true;
            }
        }
    }

    if (hallado) {
        normal = normal.normalized();
        if (normalContacto) *normalContacto = normal;
    }
    distancia = mejor;
    return hallado;
}

bool triangleBoxOverlap(const Vector3d& centroCaja, const Vector3d& h, const Vector3d& p0, const Vector3d& p1,
                        const Vector3d& p2) {
    // Work with the box at the origin.
    const Vector3d v[3] = {p0 - centroCaja, p1 - centroCaja, p2 - centroCaja};
    const Vector3d e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    const Vector3d ejesCaja[3] = {Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1)};

    // A separating axis: the triangle's projection lies wholly beyond the box's.
    const auto separa = [&](const Vector3d& eje) {
        const double a = eje.dot(v[0]), b = eje.dot(v[1]), c = eje.dot(v[2]);
        const double rad = h.x * std::fabs(eje.x) + h.y * std::fabs(eje.y) + h.z * std::fabs(eje.z);
        return std::min({a, b, c}) > rad || std::max({a, b, c}) < -rad;
    };

    // The nine cross products of the triangle's edges with the box axes.
    for (const Vector3d& arista : e)
        for (const Vector3d& eje : ejesCaja)
            if (separa(eje.cross(arista))) return false;

    // The box's own axes: the triangle's bounding box against the box.
    if (std::min({v[0].x, v[1].x, v[2].x}) > h.x || std::max({v[0].x, v[1].x, v[2].x}) < -h.x) return false;
    if (std::min({v[0].y, v[1].y, v[2].y}) > h.y || std::max({v[0].y, v[1].y, v[2].y}) < -h.y) return false;
    if (std::min({v[0].z, v[1].z, v[2].z}) > h.z || std::max({v[0].z, v[1].z, v[2].z}) < -h.z) return false;

    // The triangle's plane against the box: the box corners nearest and farthest along the
    // normal must lie on either side of it.
    const Vector3d normal = e[0].cross(e[1]);
    Vector3d vmin, vmax;
    const auto esquinas = [](double nq, double hq, double vq, double& lo, double& hi) {
        if (nq > 0.0) {
            lo = -hq - vq;
            hi = hq - vq;
        } else {
            lo = hq - vq;
            hi = -hq - vq;
        }
    };
    esquinas(normal.x, h.x, v[0].x, vmin.x, vmax.x);
    esquinas(normal.y, h.y, v[0].y, vmin.y, vmax.y);
    esquinas(normal.z, h.z, v[0].z, vmin.z, vmax.z);
    if (normal.dot(vmin) > 0.0) return false;
    return normal.dot(vmax) >= 0.0;
}

std::pair<bool, double> intersectRaySphere(const Vector3d& D, double radio, const Vector3d& O, const Vector3d& C) {
    const Vector3d d = O - C;
    const double b = 2.0 * d.dot(D);
    const double c = d.dot(d) - radio * radio;
    const double disc = b * b - 4.0 * c;
    if (disc >= 0.0) {
        // The numerically stable pair of roots.
        const double f = (b < 0.0 ? -b - std::sqrt(disc) : std::sqrt(disc) - b) / 2.0;
        const double r1 = f;
        // f is 0 only when c is 0: the roots are then 0 and -b (their sum).
        const double r2 = f == 0.0 ? -b : c / f;
        const double t1 = std::min(r1, r2);
        const double t2 = std::max(r1, r2);
        if (t2 <= 0.0) return {true, t1 < 0.0 ? -t2 : -t1};
    }
    return {false, -0.0};
}
