// The nine-ball computer opponent. It always plays the ball on (the lowest-numbered ball) into
// the first pocket offered for it with a clear path for the cue ball: it tries eight amounts of
// draw, then softer and harder strokes of the best while the score rises, and rates each trial
// by running the event-driven stepper on a copy of the balls and reading the events (did the
// ball on drop in that pocket, was the cue ball or another ball pocketed, did the cue ball touch
// a wrong ball, how good is the next shot). The break is a firm stroke at the ball on; a hidden
// ball on gets a gentle push.
//
// It thinks on the thread that calls `pensar`, on the private ball set and copies of it; it
// draws from the computer opponents' random generator on the break only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/EventoTurno.h"
#include "foundation/Vector3d.h"
#include "physics/DatosApunteTiro.h"
#include "rules/AIPlayer.h"
#include "rules/ShotOutcome9Ball.h"

class Mesa;
class RackBolas;
class Reglas9Ball;
struct CandidatoTronera;
struct ResultadoGolpe;

class AIPlayer9Ball : public AIPlayer {
public:
    /// The score a search starts from (no trial made yet).
    static constexpr float kSinPuntuacion = -10000000.0f;
    /// Seconds each trial is run for.
    static constexpr double kTiempoEnsayo = 8.0;
    /// The stroke speed of the plain shots, m/s (4 miles per hour).
    static constexpr double kVelocidadBase = 1.78816;
    /// The push played when the ball on cannot be hit directly, m/s (half a mile per hour).
    static constexpr double kVelocidadEmpuje = 0.22352;
    /// The cue elevation of the chosen shots, degrees.
    static constexpr double kElevacion = 0.5;
    /// The smallest angle at the next ball between pocket and cue ball for which a next shot is
    /// rated (125 degrees), radians.
    static constexpr double kAnguloMinimoSiguiente = 2.1816615649929116;
    /// Above this phase-A score the speed is varied.
    static constexpr float kUmbralVariacion = 200.0f;
    /// The most strokes each speed variation tries (a bound on a score that keeps rising).
    static constexpr int kMaxVariaciones = 100;

    /// The opponent of the nine-ball rules `reglas` (not owned; null plays without rules: no
    /// break, the lowest ball in play is on and the 9 is the money ball); its player part as
    /// AIPlayer's.
    AIPlayer9Ball(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                  const ListaCatalogo<Flecha>& flechas, Reglas9Ball* reglas);

    /// The shot for the private balls: the break, the push at a hidden ball on, the refined
    /// pocket shot, or a plain shot at the middle of the ball on's visible window.
    DatosApunteTiro elegirTiro() override;
    /// The pocket shot along `direccion` (degrees) at ball `numeroBola` for the candidate `c`:
    /// the best of eight draw strokes, then of faster and slower ones when the best scores above
    /// 200. Leaves every private ball in play at rest on the cloth. std::runtime_error "The
    /// computer player has no cue" without a cue.
    DatosApunteTiro refineShot(double direccion, std::int32_t numeroBola, const CandidatoTronera& c);
    /// Plays the strike `golpe` of `apunte` on a copy of `bolas` for kTiempoEnsayo seconds with
    /// the stepper (pockets taken) and scores it (`scoreOutcome`).
    virtual float evaluateShot(const RackBolas& bolas, const ResultadoGolpe& golpe, const DatosApunteTiro& apunte);
    /// The score of a trial from the balls after and before it and its events: -100 for a
    /// failed strike, 0 when the cue ball drops or the ball on misses its first-ranked pocket,
    /// 500 for the money ball, 60, 50 or 0 when no next shot is rated, else the rating of the
    /// stroke and of the next shot.
    float scoreOutcome(const ResultadoGolpe& golpe, const DatosApunteTiro& apunte, const RackBolas& despues,
                       const RackBolas& antes, const std::vector<EventoTurno>& eventos);
    /// Reads a trial into `salida` (which must hold the initial flags).
    void collectOutcome(ShotOutcome9Ball& salida, const RackBolas& despues, const RackBolas& antes,
                        const std::vector<EventoTurno>& eventos);

    /// A drawn stroke from `desde` to `hasta` for a ball of radius `radio` with tip ratio `q`
    /// on a cloth of sliding friction `mu`: speed 1.2 sqrt(D 98 mu 9.8 / (24 + 50s - 25s^2)),
    /// s = |q|, and the tip s radii below the centre; every other field zero.
    static DatosApunteTiro drawStroke9Ball(const Vector3d& desde, const Vector3d& hasta, double radio, double q,
                                           double mu);
    /// The angle value of a next shot whose angle at the next ball is `angulo` (radians): on the
    /// money ball 0 at 125 degrees to 100 at 175; else 0 at 130 rising to 70 at 175 and falling
    /// to 0 at 180.
    static double valorAnguloSiguiente(double angulo, bool bolaDinero);
    /// The distance value of a next shot with a gap of `hueco` metres between the balls: 100
    /// at 0.3, falling by 4 per centimetre below and by 1/1.2 per centimetre above.
    static double valorDistanciaSiguiente(double hueco);
    /// Moves `bolas` `tiempo` seconds with the event-driven stepper on `mesa` and appends its
    /// events to `eventos` (emptied first): the cue ball's contacts, and a pocket event for
    /// every ball that meets a cushion line inside a pocket's mouth (it drops there and stops).
    static void avanzarConTroneras(RackBolas& bolas, const Mesa& mesa, double tiempo, std::vector<EventoTurno>& eventos);
    /// The pocket whose mouth `bola`, touching a cushion line, lies in (1-based), or 0.
    static std::int32_t troneraEnBoca(const Bola& bola, const Mesa& mesa);

private:
    /// Index of the ball on in `bolas`: the rules' ball on when it is in play there, else the
    /// lowest-numbered ball in play; -1 when none.
    std::int32_t indiceBolaEnTurno(const RackBolas& bolas) const;
    /// The strike of `apunte` with a copy of the cue at the private cue ball.
    ResultadoGolpe golpear(const DatosApunteTiro& apunte);

    Reglas9Ball* reglas9 = nullptr;
    std::int32_t bolaEnTurno = -1;  ///< number of the ball on of the shot being thought about
};
