#include "physics/GolpeTaco.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <numbers>
#include <tuple>

#include "foundation/GameTypes.h"
#include "foundation/PolynomialFit.h"
#include "foundation/Quaternion.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "physics/BallInterface.h"
#include "physics/ContactGeometry.h"
#include "physics/DatosApunteTiro.h"
#include "physics/Flecha.h"
#include "physics/MedicionGolpe.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "platform/CRand.h"

namespace {

constexpr double kGradosARadianes = std::numbers::pi / 180.0;

double signo(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// One offset of correccionPunta: shrunk by the factor, by at most 0.96 rt.
double corregirDesvio(double desvio, double factor, double rt) {
    const double corregido = desvio * factor;
    if (std::abs(desvio - corregido) > 0.96 * rt) return desvio - signo(desvio) * 0.96 * rt;
    return corregido;
}

// The strike frame: the cue axis d (butt to tip) and the spin axis u of the contact offsets
// (ox, oy), both unit vectors in table coordinates.
struct MarcoGolpe {
    Vector3d d;
    Vector3d u;
};

MarcoGolpe marcoGolpe(double elevacion, double direccion, double ox, double oy, double b) {
    const double e = elevacion * kGradosARadianes;
    const double a = direccion * kGradosARadianes;
    const double ce = std::cos(e), se = std::sin(e), ca = std::cos(a), sa = std::sin(a);
    // (1, 0, 0) turned about y by the elevation, then about z by the direction.
    MarcoGolpe marco;
    marco.d = Vector3d(ce * ca, ce * sa, -se);
    if (b == 0.0) {
        marco.u = Vector3d(marco.d.y, -marco.d.x, 0.0).normalized();
    } else {
        // (0, ox, oy) turned the same way: about y gives (oy sin e, ox, oy cos e).
        const double x = oy * se, y = ox, z = oy * ce;
        const Vector3d o = Vector3d(x * ca - y * sa, x * sa + y * ca, z).normalized();
        marco.u = o.cross(marco.d).normalized();
    }
    return marco;
}

// The deflection angle of a strike at relative offset x (offset over radius, sign flipped) for a
// ball of mass m against an effective tip mass me: atan(2.5 x sqrt(1 - x^2) / (m / me + 1 +
// 2.5 (1 - x^2))). Offsets beyond the radius take the square root as 0.
double anguloDesvio(double x, double m, double me) {
    const double resto = 1.0 - x * x;
    return std::atan(2.5 * x * std::sqrt(std::max(resto, 0.0)) / (m / me + 1.0 + 2.5 * resto));
}

}  // namespace

std::pair<double, double> correccionPunta(double R, double x, double y, double rho, double rt) {
    const double factor = 1.0 - rho / R;
    return {corregirDesvio(x, factor, rt), corregirDesvio(y, factor, rt)};
}

double velocidadMaximaTaco(int potenciaMedia) { return potenciaMedia * kVelocidadMaximaGolpe / 100.0; }

double limitarVelocidadTaco(double v, double maxima) { return std::max(std::min(v, maxima), 0.01); }

double limitarVelocidadGolpeTaco(double v, double maxima) {
    return std::max(std::min(kFactorVelocidadGolpe * v, maxima), 0.01) / kFactorVelocidadGolpe;
}

double rangoDispersion(double elevacion) {
    return std::clamp((elevacion - 10.0) * 0.002 / 35.0, 0.0, 0.002);
}

std::pair<double, double> sortearDispersion(double elevacion) {
    const double s = rangoDispersion(elevacion);
    // Two 15-bit draws of the C library generator, as the scatter's range assumes.
    const double a = platform::rand15() / static_cast<double>(platform::RAND15_MAX);
    const double b = platform::rand15() / static_cast<double>(platform::RAND15_MAX);
    return {-s + 2.0 * s * b, -s + 2.0 * s * a};
}

void calcularGolpe(const ParametrosGolpe& p, double velocidadGolpe, std::pair<double, double> dispersion,
                   const OpcionesGolpe& opciones, ResultadoGolpe& golpe) {
    const double R = p.radio;
    const double m = p.masa;
    const double h = p.dureza;
    const double E = p.elevacion;
    const double rt = 0.505 * p.diametroPunta;

    // Contact offsets: the tip's curvature moves the contact towards the centre.
    double ox = p.desvioX, oy = p.desvioY;
    if (!opciones.offsetDirecto) {
        std::tie(ox, oy) = correccionPunta(R, p.desvioX + dispersion.first, p.desvioY + dispersion.second,
                                           kRadioCurvaturaPunta, rt);
    }
    const double b = std::sqrt(ox * ox + oy * oy);
    const MarcoGolpe marco = marcoGolpe(E, p.direccion, ox, oy, b);

    // Impact factors: F grows with the offset, e is the restitution of the tip (h for a centre
    // hit). Soft tips far off centre leave no real root; the restitution is then 0.
    const double F = 1.0 + 2.5 * b * b / (R * R);
    const double Q = (h * h + 3.0) / 4.0;
    const double e = std::sqrt(std::max(Q - 3.0 * (1.0 - Q) * F, 0.0));

    const double V = opciones.sinModelo
                         ? velocidadGolpe
                         : limitarVelocidadGolpeTaco(velocidadGolpe, p.velocidadMaxima) * (1.0 + e) / (F + 1.0 / 3.0);
    const double w = 2.5 * V * b / (R * R);
    Vector3d velocidad = marco.d * V;
    Vector3d angular = marco.u * w;

    // A heavy cue drives an elevated stroke into the cloth less.
    const double t = std::clamp(1.0 - (p.masaTaco - 0.15) * 0.7 / 0.35, 0.0, 1.0);
    const double factorVertical = std::clamp((t - 1.0) * (E - 45.0) / 45.0 + 1.0, 0.0, 1.0);
    velocidad.z *= factorVertical * (h >= 0.8 ? 1.1 : 0.6);

    // Miscue: beyond half the radius, or beyond the grip of a small tip.
    const double g = std::clamp(1.0 - (rt - 0.0125) * (1.0 - 0.915) / (0.009 - 0.0125), 0.8, 1.0);
    const bool miscue = b > 0.5 * R || kRadioCurvaturaPunta * b * g / R > rt;
    const double A = miscue ? 28.0 + (b / R - 0.5) * 1472.0 / 0.5 : 1.0;

    // Squirt: the side offset pushes the ball off the cue's line.
    const double thetaS = anguloDesvio(-ox / R, m, A * p.masaPunta);
    if (opciones.squirt || miscue) velocidad = velocidad.rotatedAboutZ(thetaS);

    // Vertical deflection about the horizontal axis across the cue.
    const double me = (oy < 0.0 ? 2.0 : 5.0) * p.masaPunta * (h >= 0.84 ? 2.0 : 1.0);
    const double thetaV = anguloDesvio(-oy / R, m, me);
    const Vector3d eje = Vector3d(marco.d.y, -marco.d.x, 0.0).normalized();
    rotateAroundAxis(velocidad, eje, thetaV, velocidad);

    if (miscue) {
        const double factor = 0.6 - (b / R - 0.5) * (0.6 - 0.05) / 0.5;
        velocidad.x *= factor;
        velocidad.y *= factor;
        angular *= 0.01;
        if (oy < 0.0) {
            velocidad.z *= std::abs(oy) * 10.0 / R;
        } else if (oy > 0.0) {
            velocidad *= 0.75;
        }
    }

    golpe.velocidad = velocidad;
    golpe.velocidadAngular = angular;
    golpe.fallo = miscue ? 1 : 0;
}

void dejarMarcaGolpe(Bola& bola, const DatosMarcaGolpe& datos, const Vector3d& velocidad,
                     utiles_random::RandomGeneratorPhysics& generador) {
    const double R = bola.radius;
    const double diametro = datos.diametroPunta;
    const auto [cx, cy] = correccionPunta(R, datos.desvioX, datos.desvioY, kRadioCurvaturaPunta, 0.5 * diametro);
    // Where the tip met the ball: turned about z by the direction less the side angle, and
    // about y by the elevation plus the height angle. Offsets beyond the radius meet its edge.
    const double lado = std::asin(std::clamp(cx / R, -1.0, 1.0));
    const double alto = std::asin(std::clamp(cy / R, -1.0, 1.0));
    const Quaternion giroZ = Quaternion::fromAxisAngle({0.0, 0.0, 1.0, datos.direccion * kGradosARadianes - lado});
    const Quaternion giroY = Quaternion::fromAxisAngle({0.0, 1.0, 0.0, alto + datos.elevacion * kGradosARadianes});

    if (bola.marks.size() > kMarcasConservadas) {
        std::stable_sort(bola.marks.begin(), bola.marks.end(),
                         [](const Bola::Marca& a, const Bola::Marca& b) { return a.strength > b.strength; });
        bola.marks.resize(kMarcasConservadas);
    }

    // The chalked spot of the tip: harder tips hold less chalk (none from hardness 0.9 on).
    const double f = (0.5 - (datos.dureza - 0.7) * 0.35 / 0.14) * 0.5 * diametro;
    const double V = velocidad.length();
    Bola::Marca marca;
    marca.size = static_cast<float>(std::max(0.0, std::min(V * f / 5.0, f)));
    marca.strength = static_cast<float>(std::clamp(V * 0.99 / 11.0, 0.0, 0.99));
    marca.spotOrientation = giroZ.multiply(giroY);
    marca.ballOrientation = bola.orientation;
    marca.shapeSeed = static_cast<std::int32_t>(100000.0 * generador.draw());
    marca.colour = {4.0f, 48.0f, 129.0f};
    bola.anadirMarca(marca);
}

SeguimientoGolpe calcularSeguimientoGolpe(double v, bool pool) {
    SeguimientoGolpe s;
    if (v > 8.0 || v < 1.8) {
        s.posicionParada = v / 25.0;
    } else if (v > 5.0) {
        s.posicionParada = v / 35.0;
    } else {
        s.posicionParada = 0.125;
    }
    const double amplitud = v > 9.0 ? 0.004 : (v < 1.8 ? 0.0015 : (v > 5.0 ? 0.006 : 0.003));
    s.amplitud = amplitud * (pool ? 1.0 : 0.5);
    s.fuerzaImpulso = 10.0 * std::log10((v + 0.2) * 10.0) + 2.0;
    s.velocidad = 0.52 * v;
    s.pasadasPermitidas = 4;
    s.pasadasHechas = 0;
    s.posicionGiro = s.posicionParada;
    s.posicionFrenado = s.posicionParada * std::clamp(0.5 + (0.52 * v - 3.0) * (0.35 - 0.5) / 7.0, 0.35, 0.5);
    return s;
}

double velocidadGolpeMedida(const Taco& taco, bool ajustarCurva) {
    const std::vector<MuestraGolpe>& muestras = taco.muestrasGolpe();
    if (muestras.size() <= 1) return 0.0;
    double s = 0.0;
    {
        std::lock_guard<std::mutex> cerrojo(cerrojoEstimaciones());
        std::vector<EstimacionVelocidad>& estimaciones = estimacionesVelocidad();
        taco.estimarVelocidades(estimaciones);
        if (!ajustarCurva) {
            s = estimaciones.empty() ? taco.velocidadVentana(muestras) : estimaciones.front().velocidad;
        } else if (estimaciones.size() > 1) {
            // A quadratic through (time from the newest estimate, speed), taken at the newest.
            // The points go through the cue-strike table, which holds the newest 375.
            const EstimacionVelocidad& reciente = estimaciones.front();
            s = reciente.velocidad;
            const std::size_t n = std::min(estimaciones.size(), cueStrikeTable.size());
            for (std::size_t i = 0; i < n; ++i)
                cueStrikeTable[i] = {static_cast<double>(static_cast<std::int32_t>(estimaciones[i].tiempo - reciente.tiempo)),
                                     estimaciones[i].velocidad};
            std::vector<double> x(n), y(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = cueStrikeTable[i].tiempo;
                y[i] = cueStrikeTable[i].velocidad;
            }
            const int grado = static_cast<int>(std::min<std::size_t>(2, n));
            try {
                s = polyval(polyfit(x, y, grado), {0.0}).front();
            } catch (const std::exception&) {
                s = reciente.velocidad;
            }
        } else {
            s = taco.velocidadVentana(muestras);
        }
    }
    // The player's response curve: v (linear - v quadratic).
    return (taco.responseCurve[1] - taco.responseCurve[0] * s) * s;
}

void calcularGolpeTaco(const BallInterface& bolaBlanca, const Taco& taco, ResultadoGolpe& golpe,
                       const OpcionesGolpe& opciones) {
    const Flecha* flecha = taco.getFlecha();
    const Porra* porra = taco.getPorra();
    if (flecha == nullptr) throw std::runtime_error("The cue has no shaft");

    ParametrosGolpe p;
    p.radio = bolaBlanca.radio();
    p.masa = bolaBlanca.masa();
    p.elevacion = taco.getElevacion().total();
    p.direccion = taco.direction;
    p.diametroPunta = flecha->tipDiameter;
    p.dureza = taco.tipHardness;
    p.masaPunta = flecha->endMass;
    // The butt's mass slot already holds a one-piece cue's own shaft.
    p.masaTaco = porra == nullptr ? flecha->getMasa()
                                  : porra->getMasa() + (porra->ownShaft ? 0.0 : flecha->getMasa());
    p.velocidadMaxima = velocidadMaximaTaco(taco.potenciaMedia());
    std::tie(p.desvioX, p.desvioY) = taco.getOffsetPunta();
    const std::pair<double, double> dispersion =
        opciones.dispersion ? sortearDispersion(p.elevacion) : std::pair<double, double>{0.0, 0.0};

    std::lock_guard<std::recursive_mutex> cerrojo(cerrojoTacos());
    const double v = opciones.velocidadApuntada ? taco.shotSpeed : velocidadGolpeMedida(taco, opciones.ajustarCurva);
    calcularGolpe(p, v, dispersion, opciones, golpe);
}

void golpeTaco(RackBolas& bolas, const DatosApunteTiro& apunte, const Taco& taco, const Vector3d& velocidad,
               utiles_random::RandomGeneratorPhysics& generador) {
    const Flecha* flecha = taco.getFlecha();
    if (flecha == nullptr) throw std::runtime_error("The cue has no shaft");
    DatosMarcaGolpe datos;
    datos.desvioX = apunte.desvioX;
    datos.desvioY = apunte.desvioY;
    datos.direccion = apunte.direccion;
    datos.elevacion = apunte.elevacion;
    datos.diametroPunta = flecha->tipDiameter;
    datos.dureza = taco.tipHardness;
    dejarMarcaGolpe(bolas.getBola(bolas.cueBallIndex), datos, velocidad, generador);
}

void prepararSeguimientoGolpe(Taco& taco) {
    const bool pool = (taco.gameTypeMask & gameTypeFlags({"pool"})) != 0;
    const SeguimientoGolpe s = calcularSeguimientoGolpe(taco.strokeVelocity, pool);
    taco.stopPosition = s.posicionParada;
    taco.swingAmplitude = s.amplitud;
    taco.driveForce = s.fuerzaImpulso;
    taco.strokeVelocity = s.velocidad;
    taco.swingsAllowed = s.pasadasPermitidas;
    taco.swingsDone = s.pasadasHechas;
    taco.turnAroundPosition = s.posicionGiro;
    taco.brakingPosition = s.posicionFrenado;
}
