// The soft response of cushion and jaw faces pressed by a ball (the finer-physics cushion model):
// each face pushes the ball out with a stiff exponential spring of its penetration, integrated
// in sub-steps of at most 0.3 ms in the face's own frame, with the face's friction and a torque
// about its tangent from the height of the cushion nose. Only the ball's velocity and spin
// change; its position and orientation stay where the motion step left them. Also the limit on
// the lift of a ball below the nose, which both cushion models apply.
#include "physics/Bola.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "physics/MovimientoInvalido.h"
#include "physics/TipoSuperficie.h"

namespace {

constexpr double kSubpasoMaximo = 0.0003;  // seconds
// Gravity, m/s^2.
constexpr double kGravedad = 9.8;

// Game-type bits of the table a contact was made on.
constexpr std::int32_t kPool = 1 << 0;
constexpr std::int32_t kSnooker = 1 << 1;
constexpr std::int32_t kCarambola = 1 << 4;

double penetracion(const ContactoBlando& c, const Vector3d& p, double radio) {
    return radio - (c.normal.dot(p) + c.offset);
}

// The torque factor: 1 off pool tables; on pool tables the cloth wear (percent) mapped through
// (0.1, 0.21) and (0.8, 0.9), so a new cloth gives 0.21 and any worn one 0.9.
double factorPar(const ContactoBlando& c) {
    if ((c.kind & kPool) == 0) return 1.0;
    const double a = 0.21 + (static_cast<double>(c.hardness) - 0.1) * (0.9 - 0.21) / (0.8 - 0.1);
    return std::clamp(a, 0.21, 0.9);
}

}  // namespace

void Bola::resolverContactosBlandos(double dt) {
    if (!std::isfinite(dt))
        throw MovimientoInvalido("Ball " + std::to_string(number) + ": the time step is not finite");
    for (const ContactoBlando& c : tableContacts)
        if (c.element.surface == nullptr)
            throw MovimientoInvalido("Ball " + std::to_string(number) +
                                     " presses a soft contact without a surface type");

    const Vector3d p0 = position;
    const Quaternion q0 = orientation;
    const bool enSuperficie0 = onSurface;
    const double vz0 = velocity.z;
    double nariz = 0.0;
    const ElementoFisicoMesa elemento0 = restingElement;
    // Whether every face pressed counts as floor, so that the floor rule at the end applies.
    const bool soloSuelo =
        std::all_of(tableContacts.begin(), tableContacts.end(), [](const ContactoBlando& c) { return c.floor != 0; });
    const double inercia = 0.4 * mass * radius * radius;

    for (ContactoBlando& c : tableContacts) {
        // The face's coefficients with its two rolling coefficients replaced by their mean.
        const CoeficientesSuperficie propios = leerCoeficientes(*c.element.surface);
        const float media = (propios.cfRotation + propios.cfRotation2) / 2.0f;
        CoeficientesSuperficie coef = propios;
        coef.conservarMomento = false;

        // The downward speed the ball brings into the face (the free step's gravity, for a ball
        // on the cloth), which the floor rule at the end takes away.
        const double bajada = soloSuelo ? std::min(velocity.z, 0.0) : 0.0;

        // Integrate on the face, in its frame: the face's normal is +z there.
        onSurface = true;
        restingElement = c.element;
        entrarMarcoLocal(c.element.basis ? *c.element.basis : buildContactBasis(c.normal));
        nariz = std::max(nariz, c.leverHeight);

        // The most speed the face may return (below), in its frame. The nose lies above the
        // centre, so the frame is tilted: the downward speed is partly speed out of the face
        // and partly speed down along it, and the floor rule removes the two together. Its
        // share of the normal speed is allowed on top of the approach speed; cut away, it
        // would leave the part along the face alone, whose horizontal part, once the floor
        // rule has taken the vertical one, carries a slow ball into the face at every step:
        // the ball would never get out, pressed ever deeper into the stiffening spring until
        // its numbers were no longer finite.
        const double topeSalida = c.approachSpeed + std::max(bajada * frame[8], 0.0);

        double J = penetracion(c, position, radius);
        c.penetration = J;
        double t = dt;
        while (t > 0.0 && J > 0.0) {
            // Height of the pressing line over the centre, rising a little with the penetration.
            const double h = c.leverHeight - radius + J * 0.002 / 0.025;
            const double paso = std::min(t, kSubpasoMaximo);
            // Compressing, the spring acts whole; released, by the face's restitution.
            const double K = velocity.z < 0.0
                                 ? 1.0
                                 : static_cast<double>(coef.cfRestitution) * ((c.kind & kPool) != 0 ? 0.92 : 1.0);
            const double rigidez = (c.kind & (kPool | kSnooker)) != 0 ? 400.0 : 200.0;
            const double F = (std::exp(J * rigidez) * 15.0 - 15.0) * K;
            const double factorRodadura = (c.kind & (kPool | kCarambola)) != 0 ? 2.5 : 4.5;
            coef.cfRotation = static_cast<float>(factorRodadura * media);
            coef.cfRotation2 = coef.cfRotation;

            // Friction along the face under the spring force as the normal load.
            const double wy = spin.y;
            const double vx = velocity.x;
            position.z += paso * velocity.z;
            integrarPasoCon(&coef, Vector3d(0.0, 0.0, -F / (K * mass)), true, false, paso, false);
            if (spin.y > wy && velocity.x < vx) spin.y = wy;

            // The push out of the face, through the nose's line of action (kept within the ball).
            const double seno = std::clamp(h / radius, -1.0, 1.0);
            velocity.z += std::cos(std::asin(seno)) * F * paso / mass;
            // No face returns a ball faster than it came in (a contact made without an approach
            // speed is not limited; topeSalida adds the downward speed's share). The spring is
            // integrated from the position the free step left, so a fast ball in a long step
            // (11 m/s in 1 ms) starts the sub-steps deep in the face, where the stiff spring's
            // explicit steps would throw it out many times faster, and, from the next face, to
            // numbers that are not finite.
            if (c.approachSpeed > 0.0 && velocity.z > topeSalida) velocity.z = topeSalida;

            // The torque of the push about the face's tangent.
            const double D = F * paso * factorPar(c) * static_cast<double>(coef.cfFriction) * h / inercia / K;
            if (spin.y < -D)
                spin.y += D;
            else
                spin.y -= D;

            J = penetracion(c, position, radius);
            c.penetration = J;
            t -= paso;
        }
        salirMarcoLocal();
    }

    // Faces no longer pressed are dropped (and a face whose depth is not a number, which could
    // never be resolved).
    std::erase_if(tableContacts, [](const ContactoBlando& c) { return !(c.penetration > 0.0); });

    // Only velocity and spin change. The resting element always returns: the faces' coefficient
    // copies lived only for the sub-steps.
    onSurface = enSuperficie0;
    restingElement = elemento0;
    position = p0;
    orientation = q0;
    if (soloSuelo) {
        if (position.z < 0.0) position.z = 1e-10;
        if (velocity.z < 0.0) velocity.z = 0.0;
    }
    // A ball below the noses it pressed is not lifted to them (an upward speed it had in
    // flight is kept).
    limitarAlzadaBajoNariz(nariz, enSuperficie0 ? 0.0 : vz0);

    // The impact points drawn on the cushion follow the ball along the face.
    for (ContactoBlando& c : tableContacts) {
        const std::array<float, 3> e{static_cast<float>(position.x) - c.anchor[0],
                                     static_cast<float>(position.y) - c.anchor[1],
                                     static_cast<float>(position.z) - c.anchor[2]};
        const double aa = c.axis.dot(c.axis);
        const double proyeccion = aa > 0.0 ? (c.axis.x * e[0] + c.axis.y * e[1] + c.axis.z * e[2]) / aa : 0.0;
        const std::array<double, 3> eje{c.axis.x, c.axis.y, c.axis.z};
        for (int i = 0; i < 3; ++i)
            c.storedOffset[i] = static_cast<float>(e[i] + c.baseOffset[i] - proyeccion * eje[i]);
        c.penetration = penetracion(c, position, radius);
    }
}

void Bola::limitarAlzadaBajoNariz(double nariz, double vzAntes) {
    if (!(radius + position.z < nariz)) return;
    // The upward speed that rises to 0.9 of the nose's height above the centre, under gravity.
    const double holgura = 0.9 * (nariz - radius) - std::max(position.z, 0.0);
    const double maxima = holgura > 0.0 ? std::sqrt(2.0 * kGravedad * holgura) : 0.0;
    const double tope = std::max(vzAntes, maxima);
    if (velocity.z > tope) velocity.z = tope;
}
