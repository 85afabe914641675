// The renderer's camera: a projection (vertical field of view and near plane), a few view flags,
// a per-frame updater and a handling-parameters object that owns the view matrix. Orbit
// parameters (`CameraHandlingParamsCircular`) turn around a target point; yaw-pitch-roll
// parameters (`CameraHandlingParamsYPR`) place the eye freely. The view matrix is recomputed
// lazily: every change clears its valid flag and the renderer recomputes it when it reads it.
//
// World frame: metres, z up; angles handed to the cameras are degrees; matrices are Matrix4f
// (column-major, as OpenGL takes them). No GL here: the maths is plain and testable alone.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Matrix4f.h"

/// Three floats: a point or a vector in world metres.
using Vec3f = std::array<float, 3>;

/// `point` rotated by `angulo` radians about `axis` through the origin (the axis need not be
/// unit length; a zero axis leaves the point as it is).
Vec3f rotatePointAboutAxis(const Vec3f& point, float angulo, const Vec3f& axis);
/// m · R, R the right-hand rotation by `angulo` radians about the normalised `axis` (the matrix
/// glRotatef builds for the angle in degrees); a zero axis gives m unchanged.
Matrix4f rotateMatrix(const Matrix4f& m, float angulo, const Vec3f& axis);
/// The product a · b, column-major.
Matrix4f multiplyMatrix4(const Matrix4f& a, const Matrix4f& b);
/// The matrix gluLookAt builds: rows s, u, -f with f = normalised (target - eye),
/// s = normalised (f × up), u = s × f, and the translation -(s·eye), -(u·eye), f·eye. Zero
/// vectors stay zero (no NaN).
Matrix4f lookAtMatrix(const Vec3f& eye, const Vec3f& target, const Vec3f& up);
/// `angulo` degrees wrapped into [0, 360).
float envolverGrados(float angulo);

/// What every kind of handling parameters has: the eye and the view matrix with its valid flag.
class CameraHandlingParams {
public:
    virtual ~CameraHandlingParams() = default;

    /// The elevation (orbit) or the pitch (yaw-pitch-roll), degrees.
    virtual float getPitch() const = 0;
    /// Recomputes `viewMatrix` from the parameters (the caller then sets `viewMatrixValid`).
    virtual void updateViewMatrix() = 0;
    /// Re-derives the angular parameters after `position` was written directly.
    virtual void syncFromPosition() {}
    /// A deep copy of the same kind.
    virtual std::unique_ptr<CameraHandlingParams> copia() const = 0;

    bool viewMatrixValid = false;  ///< true while viewMatrix matches the parameters
    Matrix4f viewMatrix;           ///< world to eye
    Vec3f position{};              ///< the eye, metres

protected:
    CameraHandlingParams() = default;
    CameraHandlingParams(const CameraHandlingParams&) = default;
    CameraHandlingParams& operator=(const CameraHandlingParams&) = default;
};

/// Orbit parameters: the eye lies at `distance` from `target`, at `azimuth` in the table plane
/// (0 along +x, 90 along +y) and `elevation` above it. After every angular setter
/// position = target + distance × (cos az cos el, sin az cos el, sin el).
class CameraHandlingParamsCircular : public CameraHandlingParams {
public:
    /// Offset 0, then as setOrbit.
    CameraHandlingParamsCircular(float azimuth, float elevation, float distance, float roll, const Vec3f& target,
                                 const Vec3f& up);

    float getPitch() const override { return elevation_; }
    /// T(offset) · R(-roll, x) · lookAt(position, target, up).
    void updateViewMatrix() override;
    /// Azimuth, elevation (0 to 90, the same for an eye below the target as for its mirror
    /// above) and distance from position and target. An eye on the vertical through the target
    /// keeps the azimuth and gets elevation 90; an eye on the target changes nothing but the
    /// distance (0).
    void syncFromPosition() override;
    std::unique_ptr<CameraHandlingParams> copia() const override;

    /// Stores the angles wrapped into [0, 360), the distance, target and up; recomputes the eye.
    void setOrbit(float azimuth, float elevation, float distance, const Vec3f& target, const Vec3f& up);
    /// Each wraps the angle into [0, 360) and recomputes the eye; a non-finite angle is ignored.
    void setAzimuth(float grados);
    void setElevation(float grados);
    /// Stores the distance as it is (no limit here) and recomputes the eye; non-finite ignored.
    void setDistance(float metros);
    /// Nothing when the nine values equal the stored eye, target and up and the matrix is valid;
    /// otherwise stores them and re-derives the angles (syncFromPosition).
    void setLookAt(const Vec3f& eye, const Vec3f& target, const Vec3f& up);
    /// Moves the eye and re-derives the angles.
    void setEye(const Vec3f& eye);
    /// Moves the target and re-derives the angles (the eye stays).
    void setTarget(const Vec3f& target);
    /// Rotation of the finished view about the eye's x axis, degrees.
    void setRoll(float grados);
    /// A translation applied after the look-at, eye space.
    void setOffset(const Vec3f& offset);

    float getAzimuth() const { return azimuth_; }
    float getElevation() const { return elevation_; }
    float getDistance() const { return distance_; }
    float getRoll() const { return roll_; }
    const Vec3f& getTarget() const { return target_; }
    const Vec3f& getUp() const { return up_; }
    const Vec3f& getOffset() const { return offset_; }
    const Vec3f& getEye() const { return position; }

private:
    /// position = target + distance × the unit vector of azimuth and elevation.
    void recomputeEye();

    float azimuth_ = 0.0f;    ///< degrees, [0, 360)
    float elevation_ = 0.0f;  ///< degrees, [0, 360)
    float distance_ = 1.0f;   ///< metres
    float roll_ = 0.0f;       ///< degrees
    Vec3f offset_{};
    Vec3f target_{};
    Vec3f up_{0.0f, 0.0f, 1.0f};
};

/// Yaw-pitch-roll parameters: the eye at `position`; a pitch of 0 looks horizontally along the
/// yaw, negative pitches look down.
class CameraHandlingParamsYPR : public CameraHandlingParams {
public:
    CameraHandlingParamsYPR(const Vec3f& posicion, float yaw, float pitch, float roll);

    float getPitch() const override { return pitch_; }
    /// R(-(pitch + 90), x) · R(roll, y) · R(yaw, z) · T(-position).
    void updateViewMatrix() override;
    std::unique_ptr<CameraHandlingParams> copia() const override;

    /// Store the value (no wrap, no limit); a non-finite value is ignored.
    void setYaw(float grados);
    void setPitch(float grados);
    void setRoll(float grados);
    void setPosition(const Vec3f& posicion);
    float getYaw() const { return yaw_; }
    float getRoll() const { return roll_; }
    /// The view looking along `forward` with `up` (a unit vector perpendicular to it): the
    /// inverse of the basis (s, up, -forward, position), s = normalised forward × up; marks the
    /// matrix valid. Yaw, pitch and roll are not touched.
    void setViewFromDirections(const Vec3f& forward, const Vec3f& up);

private:
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float roll_ = 0.0f;
};

/// One camera of the renderer. Cameras are shared (reference-counted) between the renderer's
/// camera list, the drawn camera and the transitions.
class Camara {
public:
    /// What the renderer runs every frame for the drawn camera (projection, re-posing).
    using Updater = std::function<void(Camara&)>;

    /// An orbit camera (kind 1) with a copy of `params`.
    Camara(const CameraHandlingParamsCircular& params, Updater updater, bool orbitLocked);
    /// A yaw-pitch-roll camera (kind 0) with a copy of `params`.
    Camara(const CameraHandlingParamsYPR& params, Updater updater, bool orbitLocked);
    /// A deep copy (the name included).
    Camara(const Camara& otra);
    /// Copies every field but the name, and a new copy of the source's parameters of its kind.
    Camara& operator=(const Camara& otra);
    ~Camara() = default;

    /// A new camera assigned from `source`.
    static std::shared_ptr<Camara> clone(const Camara& source);
    /// Takes `otra`'s kind and a copy of its handling parameters (its pose and view matrix);
    /// the flags, field of view and update function stay.
    void copiarParametros(const Camara& otra);

    /// Stores the value clamped to [2, 120]; a non-finite value is ignored.
    void setFieldOfView(float grados);
    float getFieldOfView() const { return fieldOfView_; }

    /// The orbit parameters, or null for a yaw-pitch-roll camera.
    CameraHandlingParamsCircular* circular();
    const CameraHandlingParamsCircular* circular() const;
    /// The yaw-pitch-roll parameters, or null for an orbit camera.
    CameraHandlingParamsYPR* ypr();
    const CameraHandlingParamsYPR* ypr() const;
    CameraHandlingParams& params() { return *handlingParams; }
    const CameraHandlingParams& params() const { return *handlingParams; }
    /// The view matrix, recomputed first when it is not valid (and then marked valid).
    const Matrix4f& matrizVista();

    /// Kind of `handlingParams`: 1 orbit, 0 yaw-pitch-roll.
    int handlingKind = 1;
    /// Detached: the camera does not follow the cue (the renderer clears it on its head camera).
    bool unrestricted = true;
    /// Locked: steering that turns or moves the camera is ignored (the field of view stays).
    bool orbitLocked = false;
    /// Smooth: the camera may be steered with inertia.
    bool userControlled = false;
    /// Near plane, metres (the far plane is always 100).
    float nearPlane = 0.01f;
    /// A plan view from above.
    bool overheadView = false;
    /// Draw only the venue objects whose name does not begin with "over".
    bool reducedScene = false;
    Updater updater;
    /// Free text, never copied by assignment.
    std::string name;

private:
    std::unique_ptr<CameraHandlingParams> handlingParams;
    float fieldOfView_ = 25.0f;  ///< vertical, degrees
};
