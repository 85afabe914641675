/*
 * Builds the view matrix of a camera that either orbits a target or is placed freely by yaw, pitch
 * and roll. Parameter setters store finite input and clear viewMatrixValid; matrizVista later
 * calls updateViewMatrix if the flag is clear and sets it again. Orbit parameters are kept in step
 * both ways: recomputeEye derives the eye from the angles, and syncFromPosition derives the angles
 * from the eye. Camara owns one parameter object, and handlingKind tells which concrete type it
 * may be cast to.
 */
#include "render/Camara.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kGradARad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadAGrad = 180.0f / std::numbers::pi_v<float>;

float punto(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3f cruz(const Vec3f& a, const Vec3f& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

/// The unit vector of `v`, or zero for a zero (or non-finite-length) vector.
Vec3f normalizar(const Vec3f& v) {
    const float n = std::sqrt(punto(v, v));
    // The negated comparison also catches a NaN length, and isfinite catches squares that
    // overflow, so no caller divides by a useless length.
    if (!(n > 0.0f) || !std::isfinite(n)) return {0.0f, 0.0f, 0.0f};
    return {v[0] / n, v[1] / n, v[2] / n};
}

// Writes only the translation entries; the rest relies on a default Matrix4f being the identity.
Matrix4f traslacion(const Vec3f& t) {
    Matrix4f m;
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    return m;
}

bool finitos(const Vec3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

float envolverGrados(float angulo) {
    // fmod keeps the sign of its argument: 725 gives 5, while -30 stays -30 and becomes 330 in the
    // next step.
    float r = std::fmod(angulo, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // a tiny negative remainder rounds up to 360
    return r;
}

Vec3f rotatePointAboutAxis(const Vec3f& p, float angulo, const Vec3f& axis) {
    const Vec3f k = normalizar(axis);
    // The exact comparison is enough because normalizar returns literal zeros for an unusable
    // axis.
    if (k == Vec3f{0.0f, 0.0f, 0.0f}) return p;
    // Rodrigues: p cos + (k × p) sin + k (k·p)(1 - cos).
    const float c = std::cos(angulo), s = std::sin(angulo);
    const Vec3f kxp = cruz(k, p);
    const float kp = punto(k, p) * (1.0f - c);
    return {p[0] * c + kxp[0] * s + k[0] * kp, p[1] * c + kxp[1] * s + k[1] * kp, p[2] * c + kxp[2] * s + k[2] * kp};
}

Matrix4f multiplyMatrix4(const Matrix4f& a, const Matrix4f& b) {
    Matrix4f c;
    for (int col = 0; col < 4; ++col)
        for (int fila = 0; fila < 4; ++fila) {
            float s = 0.0f;
            // Element (row, column) lies at column * 4 + row, so this runs along row fila of a and
            // down column col of b.
            for (int k = 0; k < 4; ++k) s += a[k * 4 + fila] * b[col * 4 + k];
            c[col * 4 + fila] = s;
        }
    return c;
}

Matrix4f rotateMatrix(const Matrix4f& m, float angulo, const Vec3f& axis) {
    const Vec3f k = normalizar(axis);
    if (k == Vec3f{0.0f, 0.0f, 0.0f}) return m;
    const float c = std::cos(angulo), s = std::sin(angulo), t = 1.0f - c;
    const float x = k[0], y = k[1], z = k[2];
    Matrix4f r;  // column-major, as glRotatef
    // For 90 degrees about z, c is 0 and s and t are 1, so r[1] is 1 and r[4] is -1: +x turns to
    // +y. The entries not written here keep their identity values.
    r[0] = x * x * t + c;
    r[1] = y * x * t + z * s;
    r[2] = x * z * t - y * s;
    r[4] = x * y * t - z * s;
    r[5] = y * y * t + c;
    r[6] = y * z * t + x * s;
    r[8] = x * z * t + y * s;
    r[9] = y * z * t - x * s;
    r[10] = z * z * t + c;
    // R stands on the right, so a point is rotated by it before m acts; chained calls therefore
    // apply to a point in reverse order.
    return multiplyMatrix4(m, r);
}

Matrix4f lookAtMatrix(const Vec3f& eye, const Vec3f& target, const Vec3f& up) {
    const Vec3f f = normalizar({target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
    // up need be neither unit length nor perpendicular to f, but it must not be parallel to it, or
    // s and then u come out zero.
    const Vec3f s = normalizar(cruz(f, up));
    // s and f are already unit and perpendicular, so u needs no normalising.
    const Vec3f u = cruz(s, f);
    Matrix4f m;
    m[0] = s[0];
    m[4] = s[1];
    m[8] = s[2];
    m[1] = u[0];
    m[5] = u[1];
    m[9] = u[2];
    m[2] = -f[0];
    m[6] = -f[1];
    m[10] = -f[2];
    // These terms bring the eye to the origin. With the eye at (0, 0, 5), the target at the origin
    // and up along +y, f is (0, 0, -1) and m[14] is -5: the target lands 5 m ahead on the eye's -z
    // axis.
    m[12] = -punto(s, eye);
    m[13] = -punto(u, eye);
    m[14] = punto(f, eye);
    return m;
}

// ---- orbit parameters -------------------------------------------------------------------------

CameraHandlingParamsCircular::CameraHandlingParamsCircular(float azimuth, float elevation, float distance, float roll,
                                                           const Vec3f& target, const Vec3f& up)
    : roll_(roll) {
    setOrbit(azimuth, elevation, distance, target, up);
}

std::unique_ptr<CameraHandlingParams> CameraHandlingParamsCircular::copia() const {
    return std::make_unique<CameraHandlingParamsCircular>(*this);
}

// Azimuth 90, elevation 0 and distance 2 around the origin put the eye at (0, 2, 0). An elevation
// past 90 makes cos(el) negative, which carries the eye over the top to the opposite side.
void CameraHandlingParamsCircular::recomputeEye() {
    const float az = azimuth_ * kGradARad, el = elevation_ * kGradARad;
    position = {target_[0] + distance_ * std::cos(el) * std::cos(az),
                target_[1] + distance_ * std::cos(el) * std::sin(az), target_[2] + distance_ * std::sin(el)};
    viewMatrixValid = false;
}

void CameraHandlingParamsCircular::setOrbit(float azimuth, float elevation, float distance, const Vec3f& target,
                                            const Vec3f& up) {
    // Each argument is checked on its own: a non-finite one keeps its old value while the others
    // still take effect.
    if (std::isfinite(azimuth)) azimuth_ = envolverGrados(azimuth);
    if (std::isfinite(elevation)) elevation_ = envolverGrados(elevation);
    if (std::isfinite(distance)) distance_ = distance;
    if (finitos(target)) target_ = target;
    if (finitos(up)) up_ = up;
    recomputeEye();
}

void CameraHandlingParamsCircular::setAzimuth(float grados) {
    if (!std::isfinite(grados)) return;
    azimuth_ = envolverGrados(grados);
    recomputeEye();
}

void CameraHandlingParamsCircular::setElevation(float grados) {
    if (!std::isfinite(grados)) return;
    elevation_ = envolverGrados(grados);
    recomputeEye();
}

void CameraHandlingParamsCircular::setDistance(float metros) {
    if (!std::isfinite(metros)) return;
    distance_ = metros;
    recomputeEye();
}

void CameraHandlingParamsCircular::setLookAt(const Vec3f& eye, const Vec3f& target, const Vec3f& up) {
    // The comparison is exact, and skipping here keeps the cached matrix when the same pose is set
    // every frame.
    if (viewMatrixValid && eye == position && target == target_ && up == up_) return;
    if (!finitos(eye) || !finitos(target) || !finitos(up)) return;
    viewMatrixValid = false;
    position = eye;
    target_ = target;
    up_ = up;
    // Must follow the three assignments, since it reads position and target_. The eye itself stays
    // exactly as given.
    syncFromPosition();
}

void CameraHandlingParamsCircular::setEye(const Vec3f& eye) { setLookAt(eye, target_, up_); }

void CameraHandlingParamsCircular::setTarget(const Vec3f& target) { setLookAt(position, target, up_); }

void CameraHandlingParamsCircular::setRoll(float grados) {
    if (!std::isfinite(grados)) return;
    roll_ = grados;
    viewMatrixValid = false;
}

void CameraHandlingParamsCircular::setOffset(const Vec3f& offset) {
    if (!finitos(offset)) return;
    offset_ = offset;
    viewMatrixValid = false;
}

void CameraHandlingParamsCircular::syncFromPosition() {
    const float dx = target_[0] - position[0], dy = target_[1] - position[1], dz = target_[2] - position[2];
    const float h = std::sqrt(dx * dx + dy * dy);
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    distance_ = l;
    viewMatrixValid = false;
    // An eye on the target has no direction; leaving here avoids dividing by zero below.
    if (!(l > 0.0f)) return;
    if (!(h > 0.0f)) {
        // Straight above or below the target: the azimuth has no value; keep the last one.
        elevation_ = 90.0f;
        return;
    }
    // Rounding may push the ratio just past 1, where acos would give NaN, hence the clamp. acos
    // covers only 0 to 180, so the sign of the y part selects the other half: an eye at target +
    // (0, -1, 0) gives 90, then 270.
    float az = std::acos(std::clamp(-dx / h, -1.0f, 1.0f)) * kRadAGrad;
    if (-dy / h < 0.0f) az = 360.0f - az;
    azimuth_ = envolverGrados(az);
    // h / l is never negative, so the result stays within 0 to 90. An eye 3 m across and 4 m up
    // has l = 5 and gets about 53.1 degrees.
    elevation_ = std::acos(std::clamp(h / l, -1.0f, 1.0f)) * kRadAGrad;
}

void CameraHandlingParamsCircular::updateViewMatrix() {
    // A point passes through the look-at first, then the roll, then the offset, so the offset runs
    // along the eye axes after the roll.
    Matrix4f m = traslacion(offset_);
    m = rotateMatrix(m, -roll_ * kGradARad, {1.0f, 0.0f, 0.0f});
    viewMatrix = multiplyMatrix4(m, lookAtMatrix(position, target_, up_));
}

// ---- yaw-pitch-roll parameters ----------------------------------------------------------------

CameraHandlingParamsYPR::CameraHandlingParamsYPR(const Vec3f& posicion, float yaw, float pitch, float roll)
    : yaw_(yaw), pitch_(pitch), roll_(roll) {
    // position belongs to the base class, so it cannot stand in the initialiser list.
    position = posicion;
}

std::unique_ptr<CameraHandlingParams> CameraHandlingParamsYPR::copia() const {
    return std::make_unique<CameraHandlingParamsYPR>(*this);
}

void CameraHandlingParamsYPR::setYaw(float grados) {
    if (!std::isfinite(grados)) return;
    yaw_ = grados;
    viewMatrixValid = false;
}

void CameraHandlingParamsYPR::setPitch(float grados) {
    if (!std::isfinite(grados)) return;
    pitch_ = grados;
    viewMatrixValid = false;
}

void CameraHandlingParamsYPR::setRoll(float grados) {
    if (!std::isfinite(grados)) return;
    roll_ = grados;
    viewMatrixValid = false;
}

void CameraHandlingParamsYPR::setPosition(const Vec3f& posicion) {
    if (!finitos(posicion)) return;
    position = posicion;
    viewMatrixValid = false;
}

void CameraHandlingParamsYPR::updateViewMatrix() {
    Matrix4f m;
    // The extra 90 degrees turn the z-up world into GL's eye frame, which looks along -z. With yaw
    // and roll 0, pitch 0 looks along world +y and pitch -90 looks straight down.
    m = rotateMatrix(m, -(pitch_ + 90.0f) * kGradARad, {1.0f, 0.0f, 0.0f});
    m = rotateMatrix(m, roll_ * kGradARad, {0.0f, 1.0f, 0.0f});
    m = rotateMatrix(m, yaw_ * kGradARad, {0.0f, 0.0f, 1.0f});
    viewMatrix = multiplyMatrix4(m, traslacion({-position[0], -position[1], -position[2]}));
}

// Set the position first: it enters the basis, and setPosition clears the valid flag. The matrix
// made here lasts only until the flag is next cleared, when yaw, pitch and roll rebuild it.
void CameraHandlingParamsYPR::setViewFromDirections(const Vec3f& forward, const Vec3f& up) {
    const Vec3f s = normalizar(cruz(forward, up));
    Matrix4f base;
    base[0] = s[0];
    base[1] = s[1];
    base[2] = s[2];
    base[4] = up[0];
    base[5] = up[1];
    base[6] = up[2];
    base[8] = -forward[0];
    base[9] = -forward[1];
    base[10] = -forward[2];
    base[12] = position[0];
    base[13] = position[1];
    base[14] = position[2];
    Matrix4f inversa;
    if (!invertMatrix4Checked(base, inversa)) return;  // a degenerate basis leaves the view as it was
    viewMatrix = inversa;
    viewMatrixValid = true;
}

// ---- the camera ---------------------------------------------------------------------------------

Camara::Camara(const CameraHandlingParamsCircular& params, Updater u, bool locked)
    : handlingKind(1), orbitLocked(locked), updater(std::move(u)),
      handlingParams(std::make_unique<CameraHandlingParamsCircular>(params)) {}

Camara::Camara(const CameraHandlingParamsYPR& params, Updater u, bool locked)
    : handlingKind(0), orbitLocked(locked), updater(std::move(u)),
      handlingParams(std::make_unique<CameraHandlingParamsYPR>(params)) {}

// Assignment leaves the name alone, so it is copied here before the rest.
Camara::Camara(const Camara& otra) : name(otra.name) { *this = otra; }

Camara& Camara::operator=(const Camara& otra) {
    if (this == &otra) return *this;
    handlingKind = otra.handlingKind;
    unrestricted = otra.unrestricted;
    orbitLocked = otra.orbitLocked;
    userControlled = otra.userControlled;
    nearPlane = otra.nearPlane;
    overheadView = otra.overheadView;
    reducedScene = otra.reducedScene;
    updater = otra.updater;
    fieldOfView_ = otra.fieldOfView_;
    // The virtual copy keeps the concrete type and carries over the cached matrix with its flag.
    // The old object is destroyed, so pointers obtained earlier from circular, ypr or params
    // dangle.
    handlingParams = otra.handlingParams->copia();
    return *this;
}

std::shared_ptr<Camara> Camara::clone(const Camara& source) {
    auto c = std::make_shared<Camara>(source);
    // The copy constructor brought the name along; a clone starts unnamed.
    c->name.clear();
    return c;
}

void Camara::copiarParametros(const Camara& otra) {
    if (this == &otra) return;
    handlingKind = otra.handlingKind;
    handlingParams = otra.handlingParams->copia();
}

void Camara::setFieldOfView(float grados) {
    if (!std::isfinite(grados)) return;
    fieldOfView_ = std::clamp(grados, 2.0f, 120.0f);
}

// The unchecked cast relies on handlingKind matching the stored object, so the two must change
// together.
CameraHandlingParamsCircular* Camara::circular() {
    return handlingKind == 1 ? static_cast<CameraHandlingParamsCircular*>(handlingParams.get()) : nullptr;
}
const CameraHandlingParamsCircular* Camara::circular() const {
    return handlingKind == 1 ? static_cast<const CameraHandlingParamsCircular*>(handlingParams.get()) : nullptr;
}
CameraHandlingParamsYPR* Camara::ypr() {
    return handlingKind == 0 ? static_cast<CameraHandlingParamsYPR*>(handlingParams.get()) : nullptr;
}
const CameraHandlingParamsYPR* Camara::ypr() const {
    return handlingKind == 0 ? static_cast<const CameraHandlingParamsYPR*>(handlingParams.get()) : nullptr;
}

// updateViewMatrix does not set the flag itself, so it is set here after the rebuild.
const Matrix4f& Camara::matrizVista() {
    if (!handlingParams->viewMatrixValid) {
        handlingParams->updateViewMatrix();
        handlingParams->viewMatrixValid = true;
    }
    return handlingParams->viewMatrix;
}
