/*
 * Picks a shot at the ball on and tunes its stroke by playing trials on copies of the private
 * balls. elegirTiro handles the break, a ball that cannot be hit and the case without a pocket
 * itself; otherwise it gives the best reachable pocket to refineShot. That search sends each trial
 * through golpear for the strike and evaluateShot for the run, whose events and final position
 * collectOutcome turns into flags and scoreOutcome into one number. Trials start from the private
 * balls and table that pensar sets, so pensar must come first, and tuning needs a cue.
 */
#include "rules/AIPlayer9Ball.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "foundation/NotSingularMatrix.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/GolpeTaco.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimuladorFisicoBillarAnalitico.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "rules/CandidatoTronera.h"
#include "rules/Reglas9Ball.h"

namespace {

constexpr double kGrado = std::numbers::pi / 180.0;
// A mile per hour, m/s: the break speeds are whole miles per hour.
constexpr double kMilla = 0.44704;

double distanciaPlano(const Vector3d& a, const Vector3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Direction in degrees brought back to [0, 360).
double normalizarGrados(double d) {
    // fmod keeps the sign of its argument, so -0.3 comes out as 359.7 after the shift. A tiny
    // negative value can round to exactly 360 when shifted, which the last test turns into 0.
    d = std::fmod(d, 360.0);
    if (d < 0.0) d += 360.0;
    if (d >= 360.0) d -= 360.0;
    return d;
}

}  // namespace

// The rules pointer is kept a second time with its own type, to read the rotation state and the
// money ball. It may be null, and the methods below then use fallbacks.
AIPlayer9Ball::AIPlayer9Ball(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                             const ListaCatalogo<Flecha>& flechas, Reglas9Ball* reglas)
    : AIPlayer(nombre, perfil, porras, flechas, reglas), reglas9(reglas) {}

std::int32_t AIPlayer9Ball::indiceBolaEnTurno(const RackBolas& bolas) const {
    if (reglas9) {
        const std::size_t i = reglas9->getEstadoRotacion().bolaObjetivo;
        // The range test precedes the indexing, so a stale index from the rules falls through to
        // the search below.
        if (i != bolas.cueBallIndex && i < bolas.balls.size() && bolas.balls[i].estaEnJuego())
            return static_cast<std::int32_t>(i);
    }
    // Without rules (or with a ball on that is no longer there) the lowest ball in play is on.
    for (std::size_t i = 1; i < bolas.balls.size(); ++i)
        if (i != bolas.cueBallIndex && bolas.balls[i].estaEnJuego()) return static_cast<std::int32_t>(i);
    // Callers test for a negative index before using it on the balls.
    return -1;
}

// ---- shot choice ------------------------------------------------------------------------------

DatosApunteTiro AIPlayer9Ball::elegirTiro() {
    if (!bolasIA || !mesaIA) throw std::runtime_error("The computer player has no table");
    RackBolas& bolas = *bolasIA;
    const Bola& blanca = bolas.balls.at(bolas.cueBallIndex);

    DatosApunteTiro r;
    r.elevacion = kElevacion;
    r.puntoApunte[0] = blanca.position.x;
    r.puntoApunte[1] = blanca.position.y;
    // Height of the cue ball's centre above the cloth; the ball's own z is 0 at rest, so the
    // radius stands in for it.
    r.puntoApunte[2] = blanca.radius;
    r.velocidad = kVelocidadBase;

    const std::int32_t io = indiceBolaEnTurno(bolas);
    if (io < 0) {
        // Nothing left to play at: the gentle push.
        r.velocidad = kVelocidadEmpuje;
        return r;
    }
    const Bola& objetivo = bolas.balls[static_cast<std::size_t>(io)];

    if (reglas9 && reglas9->getEstadoRotacion().saque) {
        auto& generador = utiles_random::aiGenerator();
        // Both numbers are drawn up front and in a fixed order, so the same generator state gives
        // the same break.
        const std::uint32_t n1 = generador.draw();
        const std::uint32_t n2 = generador.draw();
        // Maps the draw to [-0.5, 0.5) degrees: 0 gives -0.5 and 2147483648 gives 0.
        const double jitter = static_cast<double>(n1) * (1.0 / 4294967296.0) - 0.5;
        r.direccion = normalizarGrados(anguloHacia(blanca.position, objetivo.position) + jitter);
        // Whole speeds from 10 to 14: a draw of 7 leaves remainder 2, so 12 miles per hour or
        // about 5.36 m/s.
        r.velocidad = static_cast<double>(n2 % 5 + 10) * kMilla;
        return r;
    }

    float ventana[2] = {0.0f, 0.0f};
    // No sampled direction meets the ball on first, so the pocket search would be pointless.
    if (!rangoAnguloBola(blanca, objetivo, bolas.balls, ventana)) {
        r.velocidad = kVelocidadEmpuje;
        return r;
    }

    ListaCandidatos candidatos;
    generarCandidatosTronera(candidatos, objetivo, bolas, *mesaIA, &blanca.position);
    const std::vector<std::int32_t> excluidas{blanca.number, objetivo.number};
    for (const auto& c : candidatos) {
        // The list is best first, so the first ghost point the cue ball can reach decides the
        // pocket. Lower candidates are not tried even if the trials score it poorly.
        if (!caminoLibre(bolas.balls, excluidas, blanca.position, c->fantasma)) continue;
        return refineShot(anguloHacia(blanca.position, c->fantasma), objetivo.number, *c);
    }

    // No pocket to play: straight at the middle of the part of the ball that can be hit.
    const Vector3d u = Vector3d(objetivo.position.x - blanca.position.x, objetivo.position.y - blanca.position.y, 0.0)
                           .normalized()
                           .rotatedAboutZ((static_cast<double>(ventana[0]) + static_cast<double>(ventana[1])) / 2.0);
    // The middle is the mean of the two ends: offsets of -0.02 and 0.06 rad aim 0.02 to the left
    // of the centre line. The speed stays at kVelocidadBase.
    r.direccion = anguloHacia(blanca.position, blanca.position.sum(u));
    return r;
}

// Uses the cue, the balls and the table without testing them; refineShot makes those checks before
// its first trial.
ResultadoGolpe AIPlayer9Ball::golpear(const DatosApunteTiro& apunte) {
    const Bola& blanca = bolasIA->balls.at(bolasIA->cueBallIndex);
    // A copy, so that trials do not move the player's own cue.
    Taco taco(*getTacoActual());
    taco.colocarEnBola(blanca);
    taco.aplicarApunte(apunte, *mesaIA, *bolasIA);
    ResultadoGolpe golpe;
    try {
        calcularGolpeTaco(blanca, taco, golpe, opcionesIA);
    } catch (const NotSingularMatrix&) {
        // A stroke the strike model cannot fit is a failed stroke, not the end of the search.
        golpe = ResultadoGolpe();
        golpe.fallo = 1;
    }
    return golpe;
}

DatosApunteTiro AIPlayer9Ball::refineShot(double direccion, std::int32_t numeroBola, const CandidatoTronera& c) {
    (void)numeroBola;  // the ball on is read again from the balls when each trial is scored
    if (!getTacoActual()) throw std::runtime_error("The computer player has no cue");
    if (!bolasIA || !mesaIA) throw std::runtime_error("The computer player has no table");

    // Trials copy these balls, so leftover motion or height would leak into each run. The clearing
    // stays in the private balls after the search.
    for (Bola& b : bolasIA->balls) {
        if (!b.estaEnJuego()) continue;
        b.velocity = Vector3d();
        b.spin = Vector3d();
        b.position.z = 0.0;
    }
    const Bola& blanca = bolasIA->balls.at(bolasIA->cueBallIndex);
    const double r = blanca.radius;
    // Without a cloth the friction is 0, and drawStroke9Ball then answers with a speed of 0.
    const double mu = mesaIA->tapete ? mesaIA->tapete->slide : 0.0;

    DatosApunteTiro base;
    base.direccion = direccion;
    base.puntoApunte[0] = blanca.position.x;
    base.puntoApunte[1] = blanca.position.y;
    base.puntoApunte[2] = r;
    base.elevacion = 0.0;
    // With this flag set, scoreOutcome leaves the vertical offset out of the score.
    base.bandera = 1;

    // evaluateShot plays on its own copy, so one trial does not influence the next.
    auto ensayar = [&](const DatosApunteTiro& apunte) { return evaluateShot(*bolasIA, golpear(apunte), apunte); };

    // Phase A: eight amounts of draw, each with the speed that brings the cue ball to the ghost
    // point with it.
    float mejor = kSinPuntuacion;
    DatosApunteTiro elegido = base;
    for (int k = 0; k < 8; ++k) {
        // Runs from -0.5 at k = 0 to -0.15 at k = 7, in steps of 0.05.
        const double q = (10 - k) * -0.05;
        const DatosApunteTiro f = drawStroke9Ball(blanca.position, c.fantasma, r, q, mu);
        DatosApunteTiro ensayo = base;
        // Speed and offsets are taken from the draw stroke; direction, aim point and elevation
        // remain those of base.
        ensayo.velocidad = f.velocidad;
        ensayo.desvioX = f.desvioX;
        ensayo.desvioY = f.desvioY;
        const float p = ensayar(ensayo);
        // A strict comparison, so of equal scores the earlier one, with more draw, is kept.
        if (p > mejor) {
            mejor = p;
            elegido = ensayo;
        }
    }
    // A poor best score is not worth varying; the negated test also stops on a not-a-number.
    if (!(mejor > kUmbralVariacion)) return elegido;

    // Phases B and C: harder, then softer, while the score keeps rising.
    auto variar = [&](double factor, float& puntuacion) {
        // Both phases start from the winner of phase A, so the softer search does not build on the
        // harder one.
        DatosApunteTiro actual = elegido;
        puntuacion = mejor;
        for (int i = 0; i < kMaxVariaciones; ++i) {
            DatosApunteTiro ensayo = actual;
            // The factor compounds: from 2.0 the harder phase tries 2.1, then 2.205, and stops at
            // the first trial that does not improve.
            ensayo.velocidad *= factor;
            const float p = ensayar(ensayo);
            if (!(p > puntuacion)) break;
            puntuacion = p;
            actual = ensayo;
        }
        return actual;
    };
    float mejorB = 0.0f;
    float mejorC = 0.0f;
    const DatosApunteTiro b = variar(1.05, mejorB);
    const DatosApunteTiro cc = variar(0.95, mejorC);
    // A tie goes to the harder search. If neither improved, both hold the phase A stroke
    // unchanged.
    return mejorC > mejorB ? cc : b;
}

DatosApunteTiro AIPlayer9Ball::drawStroke9Ball(const Vector3d& desde, const Vector3d& hasta, double radio, double q,
                                               double mu) {
    // The sign of q is ignored: a positive value also gives a hit below the centre.
    const double s = std::fabs(q);
    const double d = desde.difference(hasta).length();
    // A cloth without friction (or a bad value) gives no stroke rather than a not-a-number.
    const double v2 = d * 98.0 * mu * 9.8 / (24.0 + 50.0 * s - 25.0 * s * s);
    DatosApunteTiro f;
    // For a distance of 1, mu 0.2 and s 0.5 the divisor is 24 + 25 - 6.25 = 42.75, v2 about 4.49
    // and the speed about 2.54. The divisor grows with s up to 1, so more draw means a lower
    // speed.
    f.velocidad = 1.2 * (v2 > 0.0 && std::isfinite(v2) ? std::sqrt(v2) : 0.0);
    f.desvioX = 0.0;
    f.desvioY = -s * radio;
    return f;
}

// ---- trials -----------------------------------------------------------------------------------

float AIPlayer9Ball::evaluateShot(const RackBolas& bolas, const ResultadoGolpe& golpe, const DatosApunteTiro& apunte) {
    if (!mesaIA) throw std::runtime_error("The computer player has no table");
    std::vector<EventoTurno> eventos;
    // A failed stroke scores without being played.
    if (golpe.fallo) return scoreOutcome(golpe, apunte, bolas, bolas, eventos);
    // The run changes the copy while bolas stays as the position before the shot, which scoring
    // compares with the result.
    RackBolas copia(bolas);
    Bola& blanca = copia.balls.at(copia.cueBallIndex);
    // The vertical part of the strike is dropped because the run takes place in the table plane.
    blanca.velocity = Vector3d(golpe.velocidad.x, golpe.velocidad.y, 0.0);
    blanca.spin = golpe.velocidadAngular;
    blanca.atRest = false;
    // The position scored is the one reached after kTiempoEnsayo, so shortening that time can cut
    // off a late pot.
    avanzarConTroneras(copia, *mesaIA, kTiempoEnsayo, eventos);
    return scoreOutcome(golpe, apunte, copia, bolas, eventos);
}

std::int32_t AIPlayer9Ball::troneraEnBoca(const Bola& bola, const Mesa& mesa) {
    const auto& troneras = mesa.descriptoresTronera();
    std::int32_t elegida = 0;
    double masCerca = 0.0;
    for (std::size_t i = 0; i < troneras.size(); ++i) {
        const double d = distanciaPlano(bola.position, troneras[i].centro);
        // The mouth is a disc around the pocket's centre, half the opening in radius: an opening
        // of 0.12 takes ball centres up to 0.06 away, the edge included.
        if (d > troneras[i].diametro / 2.0) continue;
        // The test for 0 accepts the first match without needing a starting distance; after that
        // the nearer pocket wins.
        if (elegida == 0 || d < masCerca) {
            elegida = static_cast<std::int32_t>(i + 1);
            masCerca = d;
        }
    }
    return elegida;
}

void AIPlayer9Ball::avanzarConTroneras(RackBolas& bolas, const Mesa& mesa, double tiempo,
                                       std::vector<EventoTurno>& eventos) {
    // The stepper knows only straight cushion lines: a ball that reaches one inside a pocket's
    // mouth drops there instead of coming back.
    const SimuladorFisicoBillarAnalitico::Observador troneras = [&mesa](SimuladorFisicoBillarAnalitico& paso,
                                                                        const EventoFisicas& e) {
        // Answering true lets the run continue; events other than cushion contacts need no
        // handling here.
        if (e.tipo != EventoFisicas::BANDA) return true;
        // The event names the ball by index, whereas the pot recorded below carries its number.
        Bola& bola = paso.bolas->balls.at(static_cast<std::size_t>(e.bola1));
        const std::int32_t tronera = troneraEnBoca(bola, mesa);
        if (tronera == 0) return true;
        // The flag takes the ball out of play, and clearing its motion keeps it from travelling on
        // from the mouth.
        bola.pocketed = true;
        bola.pocketNumber = tronera;
        bola.velocity = Vector3d();
        bola.spin = Vector3d();
        if (paso.eventos != nullptr) {
            EventoTurno ev = EventoTurno::ahora(EV_BOLA_EMBOCADA);
            ev.escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, bola.number);
            ev.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, tronera);
            paso.eventos->push_back(std::move(ev));
        }
        return true;
    };
    SimuladorFisicoBillarAnalitico paso(&bolas, &mesa);
    // The stepper holds just a pointer, so the observer must outlive it; being declared first, it
    // is destroyed last.
    paso.observador = &troneras;
    paso.avanzar(tiempo, &eventos);
}

// ---- reading and scoring ----------------------------------------------------------------------

void AIPlayer9Ball::collectOutcome(ShotOutcome9Ball& salida, const RackBolas& despues, const RackBolas& antes,
                                   const std::vector<EventoTurno>& eventos) {
    // Expects a fresh salida. Several flags mean that something good did not happen and are
    // cleared below, so they must start set; an early return leaves the remaining ones as they
    // were.
    if (!mesaIA) throw std::runtime_error("The computer player has no table");
    const std::int32_t io = indiceBolaEnTurno(antes);
    const Bola& blancaAntes = antes.balls.at(antes.cueBallIndex);
    const std::int32_t numBlanca = blancaAntes.number;
    const std::int32_t numObjetivo = io >= 0 ? antes.balls[static_cast<std::size_t>(io)].number : -1;

    bool rankeada = false;
    std::int32_t primeraTronera = 0;
    for (const EventoTurno& e : eventos) {
        if (e.tipo() == EV_CHOQUE_BOLAS) {
            const std::int32_t a = e.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
            const std::int32_t b = e.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
            // Counts each cue-ball contact with a ball other than the one on, at whatever moment
            // of the shot. Without a ball on the number is -1, so each contact counts.
            if ((a == numBlanca && b != numObjetivo) || (b == numBlanca && a != numObjetivo)) {
                salida.contactosFalta.bandera = 1;
                salida.contactosFalta.valores[0] += 1.0f;
            }
        } else if (e.tipo() == EV_BOLA_EMBOCADA) {
            const std::int32_t n = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
            const std::int32_t t = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
            if (n == numObjetivo) {
                salida.bolaNoEmbocada.bandera = 0;
                // The pocket ranking is needed only when the ball on drops, so it is worked out
                // then and reused.
                if (!rankeada) {
                    ListaCandidatos lista;
                    generarCandidatosTronera(lista, antes.balls[static_cast<std::size_t>(io)], antes, *mesaIA,
                                             &blancaAntes.position);
                    // Ranked from the position before the shot. The pot counts as intended only if
                    // the ball fell in the pocket at the head of this list.
                    primeraTronera = lista.empty() ? 0 : lista.front()->tronera;
                    rankeada = true;
                }
                if (primeraTronera != 0 && primeraTronera == t) salida.troneraNoPrimera.bandera = 0;
            } else if (n == numBlanca) {
                salida.blancaEmbocada.bandera = 1;
            } else {
                salida.otrasEmbocadas.bandera = 1;
                salida.otrasEmbocadas.valores[0] += 1.0f;
            }
        }
    }

    // The next ball on and how well it could be played from where the cue ball stops.
    std::size_t in = 0;
    for (std::size_t i = 1; i < despues.balls.size() && in == 0; ++i)
        if (i != despues.cueBallIndex && despues.balls[i].estaEnJuego()) in = i;
    // Index 0 doubles as no ball found, which works because the loop starts at 1.
    if (in == 0) return;
    const Bola& blanca = despues.balls.at(despues.cueBallIndex);
    const Bola& siguiente = despues.balls[in];
    if (!blanca.estaEnJuego()) return;
    float ventana[2];
    // Only the yes or no matters here; the ends of the window are not used.
    if (!rangoAnguloBola(blanca, siguiente, despues.balls, ventana)) return;
    salida.siguienteOculta.bandera = 0;

    // Gap between the surfaces, not the centres: 0.46 apart with radii of 0.03 leaves 0.40.
    const double hueco = distanciaPlano(blanca.position, siguiente.position) - blanca.radius - siguiente.radius;
    if (!(hueco > 0.02 && hueco < 2.0)) return;
    const double p = valorDistanciaSiguiente(hueco);
    const std::int32_t dinero = reglas9 ? reglas9->getBolaDinero() : Reglas9Ball::BOLA_DINERO;
    ListaCandidatos lista;
    generarCandidatosTronera(lista, siguiente, despues, *mesaIA, &blanca.position);
    const std::vector<std::int32_t> excluidas{blanca.number, siguiente.number};
    // Starting at 0 means the sum must be positive to count as a next shot. A gap of 1.8 gives p =
    // -25, so the angle has to bring more than 25.
    double mejor = 0.0;
    for (const auto& c : lista) {
        if (!(c->anguloCorte >= kAnguloMinimoSiguiente)) continue;
        if (!caminoLibre(despues.balls, excluidas, blanca.position, c->fantasma)) continue;
        const double w = valorAnguloSiguiente(c->anguloCorte, siguiente.number == dinero);
        if (!(p + w > mejor)) continue;
        mejor = p + w;
        salida.sinSiguienteTiro.bandera = 0;
        // The angle value goes in slot 0 and the distance value in slot 1, the order in which
        // scoreOutcome reads them back.
        salida.sinSiguienteTiro.valores[0] = static_cast<float>(w);
        salida.sinSiguienteTiro.valores[1] = static_cast<float>(p);
    }
}

double AIPlayer9Ball::valorAnguloSiguiente(double angulo, bool bolaDinero) {
    const double grados = angulo / kGrado;
    // Rises by 2 per degree for the money ball: 125 gives 0, 150 gives 50 and 180 gives 110.
    if (bolaDinero) return 100.0 - (grados - 175.0) * 100.0 / -50.0;
    // Climbs from 0 at 130 degrees to 70 at 175; the next line falls back to 0 at 180, so a slight
    // angle is worth more than a dead straight shot.
    if (grados <= 175.0) return (grados - 130.0) * 70.0 / 45.0;
    return 70.0 - (grados - 175.0) * 70.0 / 5.0;
}

double AIPlayer9Ball::valorDistanciaSiguiente(double hueco) {
    // The cost is 0 at a gap of 0.3 and grows faster on the near side: 0.1 costs 80, while 0.9
    // costs 50. The value reaches 0 at 0.05 and at 1.5.
    const double c = hueco < 0.3 ? (hueco - 0.3) * 100.0 * -4.0 : (hueco - 0.3) * 100.0 / 1.2;
    return 100.0 - c;
}

float AIPlayer9Ball::scoreOutcome(const ResultadoGolpe& golpe, const DatosApunteTiro& apunte,
                                  const RackBolas& despues, const RackBolas& antes,
                                  const std::vector<EventoTurno>& eventos) {
    // A failed stroke arrives with no events and an unchanged position, so it must leave before
    // those are read.
    if (golpe.fallo) return -100.0f;
    ShotOutcome9Ball o;
    collectOutcome(o, despues, antes, eventos);
    const double r = antes.balls.at(antes.cueBallIndex).radius;

    // An offset of -0.25 radii gives -20, -0.05 gives 0 and 0.15 gives 20, with the clamp beyond
    // those ends.
    const double efecto =
        apunte.bandera == 0 ? std::clamp((apunte.desvioY / r + 0.25) * 100.0 - 20.0, -20.0, 20.0) : 0.0;
    // The pocket flag is cleared only by a pot in the first-ranked pocket, so this also catches a
    // ball on that did not drop.
    if (o.blancaEmbocada.bandera || o.troneraNoPrimera.bandera) return 0.0f;

    const std::int32_t io = indiceBolaEnTurno(antes);
    const std::int32_t dinero = reglas9 ? reglas9->getBolaDinero() : Reglas9Ball::BOLA_DINERO;
    // Reaching this point means the ball on dropped without the cue ball, so for the money ball
    // the next position no longer matters.
    if (io >= 0 && antes.balls[static_cast<std::size_t>(io)].number == dinero) return 500.0f;

    const bool falta = o.contactosFalta.bandera != 0;
    if (o.sinSiguienteTiro.bandera || o.otrasEmbocadas.bandera) {
        // The pot succeeded and the next ball can be hit but offers no pocket; a wrong contact
        // costs 10.
        if (!o.siguienteOculta.bandera && !o.otrasEmbocadas.bandera) return falta ? 50.0f : 60.0f;
        return 0.0f;
    }
    // Free up to 0.15 radii to either side, then falling to -60 at 0.25: an offset of 0.2 radii
    // costs 30.
    const double lado = std::clamp(-60.0 - (std::fabs(apunte.desvioX) / r - 0.25) * 60.0 / 0.1, -60.0, 0.0);
    const double w = o.sinSiguienteTiro.valores[0];
    const double p = o.sinSiguienteTiro.valores[1];
    // Speed costs 6.25 per m/s. At 2 m/s with w 70, p 100, no wrong contact and no offset terms,
    // the score is 37.5 + 170 + 100 = 307.5.
    return static_cast<float>(50.0 - 50.0 * 0.125 * golpe.velocidad.length() + w + p + (falta ? 80.0 : 100.0) +
                              efecto + lado);
}
