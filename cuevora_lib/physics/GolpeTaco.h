// The cue strike: turns the state of the cue at the moment it meets the cue ball (aim direction,
// elevation, tip offsets, stroke speed, tip hardness, the masses of shaft and butt) into the
// cue ball's initial velocity and angular velocity. An empirical impact model: the tip meets
// the ball as a sphere of fixed curvature, the speed follows a restitution that falls with the
// offset and the tip's softness, the spin is that of an off-centre impulse, and squirt and the
// vertical deflection of elevated shots turn the velocity. Offsets beyond the tip's grip give a
// miscue. Also the chalk mark the tip leaves on the ball and the cue's follow-through set-up.
//
// Units: metres, kilograms, seconds; cue angles in degrees, z up.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/Vector3d.h"
#include "physics/Bola.h"
#include "physics/OpcionesGolpe.h"
#include "physics/ResultadoGolpe.h"

class BallInterface;
class RackBolas;
class Taco;
struct DatosApunteTiro;
namespace utiles_random {
class RandomGeneratorPhysics;
}

/// Radius of curvature of the cue tip, metres.
inline constexpr double kRadioCurvaturaPunta = 0.008955;
/// Ratio of the cue's stroke speed to the speed it can give the ball.
inline constexpr double kFactorVelocidadGolpe = 1.283697;
/// The speed of a cue of power 100, m/s.
inline constexpr double kVelocidadMaximaGolpe = 13.88;

/// The contact offsets of a tip of radius `rt` aimed at offsets (x, y) on a ball of radius R,
/// the tip's surface having the curvature radius `rho`: each offset shrinks by the factor
/// 1 - rho / R, but by at most 0.96 rt. Metres.
std::pair<double, double> correccionPunta(double R, double x, double y, double rho, double rt);

/// The highest speed a cue gives: P x 13.88 / 100 m/s, P the mean of the shaft's and the butt's
/// power (percent) in single precision, truncated (`Taco::potenciaMedia`).
double velocidadMaximaTaco(int potenciaMedia);
/// `v` limited to [0.01, maxima] m/s.
double limitarVelocidadTaco(double v, double maxima);
/// The stroke speed `v` limited so that the ball's speed 1.283697 v stays within
/// [0.01, maxima]: max(min(1.283697 v, maxima), 0.01) / 1.283697.
double limitarVelocidadGolpeTaco(double v, double maxima);

/// Half-width of the random scatter of the tip offsets at elevation `elevacion` (degrees): 0 up
/// to 10 degrees, growing linearly to 0.002 m at 45 degrees and above.
double rangoDispersion(double elevacion);

/// What the strike reads of the cue ball and the cue, gathered in one record.
struct ParametrosGolpe {
    double radio = 0.028575;        ///< cue-ball radius R, metres
    double masa = 0.16;             ///< cue-ball mass m, kilograms
    double elevacion = 0.0;         ///< the cue's total elevation E, degrees
    double direccion = 0.0;         ///< the cue's aim direction D, degrees
    double desvioX = 0.0;           ///< horizontal tip offset, metres (positive: left of the shot)
    double desvioY = 0.0;           ///< vertical tip offset with its correction, metres
    double diametroPunta = 0.0;     ///< the shaft's tip diameter, metres
    double dureza = 0.74;           ///< tip hardness h, 0 to 1
    double masaPunta = 0.05;        ///< the shaft's end mass, kilograms
    double masaTaco = 0.55;         ///< mass of butt and shaft together, kilograms
    double velocidadMaxima = kVelocidadMaximaGolpe;  ///< the cue's maximum speed, m/s
};

/// The strike from gathered values: `velocidadGolpe` is the stroke speed (m/s, measured or
/// aimed), `dispersion` the scatter already drawn (horizontal, vertical; metres). Steps in
/// order: contact offsets, strike frame, impact factors, cue-ball speed and spin, vertical
/// factor of the cue's mass, miscue, squirt, vertical deflection, miscue consequences. Every
/// result is finite for finite inputs.
void calcularGolpe(const ParametrosGolpe& parametros, double velocidadGolpe,
                   std::pair<double, double> dispersion, const OpcionesGolpe& opciones, ResultadoGolpe& golpe);

/// Draws the scatter of the tip offsets for elevation `elevacion` from the C library generator
/// (two 15-bit draws a then b): (-s + 2 s b, -s + 2 s a), s = rangoDispersion(elevacion).
std::pair<double, double> sortearDispersion(double elevacion);

/// What the tip of a cue leaves on the ball it strikes.
struct DatosMarcaGolpe {
    double desvioX = 0.0;        ///< horizontal tip offset of the aim, metres
    double desvioY = 0.0;        ///< vertical tip offset of the aim, metres
    double direccion = 0.0;      ///< aim direction, degrees
    double elevacion = 0.0;      ///< total elevation, degrees
    double diametroPunta = 0.0;  ///< the shaft's tip diameter, metres
    double dureza = 0.74;        ///< tip hardness
};

/// Most chalk marks a ball keeps before a new one is added by a strike.
inline constexpr std::size_t kMarcasConservadas = 19;

/// Leaves the strike's chalk mark on the cue ball: when the ball holds more than 19 marks, keeps
/// the 19 strongest; then appends a mark whose size and strength grow with the strike speed
/// |velocidad| (a spot of at most the tip's chalked radius), placed where the tip met the ball,
/// in the colour (4, 48, 129), its shape seed drawn from the physics generator (one counted
/// draw).
void dejarMarcaGolpe(Bola& bolaBlanca, const DatosMarcaGolpe& datos, const Vector3d& velocidad,
                     utiles_random::RandomGeneratorPhysics& generador);

/// The cue's follow-through after the strike, from its stroke velocity at the strike.
struct SeguimientoGolpe {
    double posicionParada = 0.0;     ///< stroke position at which the first forward swing stops, m
    double amplitud = 0.0;           ///< amplitude of the follow-through swings, m
    double fuerzaImpulso = 0.0;      ///< forward force of the first swing, N
    double velocidad = 0.0;          ///< the cue's stroke velocity after the strike, m/s
    std::int32_t pasadasPermitidas = 4;  ///< swings before the cue settles
    std::int32_t pasadasHechas = 0;      ///< swings done
    double posicionGiro = 0.0;       ///< stroke position at which the current swing turns, m
    double posicionFrenado = 0.0;    ///< stroke position after which the first swing brakes, m
};

/// The follow-through of a cue whose stroke velocity at the strike is `v` (m/s); `pool` tells
/// whether the cue's game types include pool (other cues swing half as far).
SeguimientoGolpe calcularSeguimientoGolpe(double v, bool pool);

/// The cue strike of `taco` on the cue ball `bolaBlanca` (its radius and mass) into `golpe`:
/// gathers the cue's elevation, direction, tip offsets, tip, masses and speed limit, draws the
/// scatter when asked, measures the stroke speed (or takes the aimed one) under the cue lock
/// and the estimates lock, and computes the strike (calcularGolpe). std::runtime_error "The
/// cue has no shaft" for a cue without one.
void calcularGolpeTaco(const BallInterface& bolaBlanca, const Taco& taco, ResultadoGolpe& golpe,
                       const OpcionesGolpe& opciones);

/// The stroke speed measured from the cue's mouse samples, m/s, the caller holding the cue
/// lock: 0 with at most one sample; else the newest speed estimate (with `ajustarCurva`, the
/// value at the newest estimate of a quadratic fitted to the newest 375 estimates, whose points
/// are left in cueStrikeTable; the newest estimate when the fit fails), or the speed over the estimate interval when there are too few
/// estimates; then shaped by the cue's response curve v (linear - v quadratic).
double velocidadGolpeMedida(const Taco& taco, bool ajustarCurva);

/// Leaves the strike's chalk mark (dejarMarcaGolpe) on the cue ball of `bolas`, placed by the
/// aiming record `apunte`, with the tip of `taco` and the strike velocity `velocidad`.
void golpeTaco(RackBolas& bolas, const DatosApunteTiro& apunte, const Taco& taco, const Vector3d& velocidad,
               utiles_random::RandomGeneratorPhysics& generador);

/// Sets up the follow-through of `taco` from its stroke velocity now (calcularSeguimientoGolpe):
/// stop, braking and turn-around positions, swing amplitude, drive force, the stroke velocity
/// after the strike, 4 swings allowed and none done.
void prepararSeguimientoGolpe(Taco& taco);
