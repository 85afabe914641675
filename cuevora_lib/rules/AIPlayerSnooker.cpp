/*
 * Chooses a snooker stroke by planning pots geometrically, scoring the plans and then simulating
 * variations of the best one. elegirTiro wraps buscarTiro, which goes from the balls on to pocket
 * candidates, plans and parallel trials, and falls back to a safety or a plain stroke when nothing
 * can be potted. The planners read the private balls, and each simulation moves its own copy of
 * them. Ball numbers double as indices into `balls`, so that order must be kept. An interruption
 * travels as an exception, and elegirTiro then plays the best stroke recorded so far.
 */
#include "rules/AIPlayerSnooker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "foundation/EventoTurno.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/GolpeTaco.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/SimuladorFisicoBillarAnalitico.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "physics/TipoSuperficie.h"
#include "rules/GeneralSnookerRules.h"
#include "rules/ShotThinkingInterrupted.h"
#include "rules/ShotTrialPool.h"
#include "rules/SnookerShotFormulas.h"

namespace {

constexpr double kGravedad = 9.8;
// One mile per hour, m/s.
constexpr double kMilla = 0.44704;
// The ball of the set the break-off is aimed beside.
constexpr std::size_t kIndiceSaque = 15;
// The ball of the set the no-plan fallback is turned from.
constexpr std::size_t kIndiceReferencia = 1;
// The fallback's turn about the vertical, radians (deliberately not reduced: 329.58 degrees).
constexpr double kGiroReferencia = 100.0;
// A raised-cue stroke lowers the cue to this elevation, degrees.
constexpr double kElevacionElevadoObjetivo = 5.0;
// The highest tip ratio a raised-cue stroke uses.
constexpr double kTipMaximoElevado = 0.495;
// Passes of the draw search (tip ratios -0.345 up to 0).
constexpr int kPasadasRetroceso = 70;
// Seconds a safety's trial is followed.
constexpr double kTiempoSeguridad = 20.0;
// Speeds of the safety's trials, m/s.
constexpr double kVelocidadSeguridadInicial = 0.2;
constexpr double kPasoSeguridad = 0.1;
// Tested after the step, so the trials run from 0.2 to about 7.9 m/s, at most some 78 of them.
constexpr double kVelocidadSeguridadMaxima = 8.0;
// The black's number.
constexpr std::int32_t kNegra = 21;

// Reds are 1 to 15 and the colours start at 16. The range does not exclude a cue ball by itself,
// so callers compare numbers for that.
bool esRoja(std::int32_t n) { return n >= 1 && n <= 15; }

void apuntarABola(DatosApunteTiro& a, const Bola& b) {
    a.puntoApunte[0] = b.position.x;
    a.puntoApunte[1] = b.position.y;
    a.puntoApunte[2] = b.radius;
}

double cuadrado(double x) { return x * x; }

// A pot plan: the stroke, the pocket it plays for and the ball it plays.
PlanTiroIA planCon(const DatosApunteTiro& a, const Bola& blanca, const Bola& objetivo, const CandidatoTronera& c) {
    // The candidate is copied into the plan, so the plan stays valid after the candidate list it
    // came from is gone. The distance from cue ball to object ball is stored squared, which
    // scorePlan has to allow for.
    PlanTiroIA plan;
    plan.apunte = a;
    plan.candidato = std::make_shared<CandidatoTronera>(c);
    plan.bolaObjetivo = objetivo.number;
    plan.distanciaCuadrado = cuadrado(blanca.position.difference(objetivo.position).length());
    return plan;
}

// The cut of a candidate: 0 for a straight pot, radians.
double corte(const CandidatoTronera& c) { return std::numbers::pi - c.anguloCorte; }

// The default record of the search: aimed at the cue ball, 0.5 degrees, 4 miles per hour.
DatosApunteTiro apunteBase(const Bola& blanca) {
    DatosApunteTiro r{};
    apuntarABola(r, blanca);
    r.elevacion = AIPlayerSnooker::ELEVACION_BASE;
    r.velocidad = AIPlayerSnooker::VELOCIDAD_BASE;
    return r;
}

}  // namespace

// ---- pocket desirability ------------------------------------------------------------------------

double desirabilityValue(const CandidatoTronera& c) {
    // A ball within 5 cm of the pocket is worth almost 1, above every straight pot from further
    // out: at 0.1 m a straight pot gives 0.3 + 0.5 * 0.8 = 0.7, and at 3 m only 0.3 + 0.5 * 0.1 =
    // 0.35. A wider cut lowers the first term.
    const double d = c.distanciaTronera;
    if (d < 0.05) return 1.0 - 0.001 * d;
    return 0.3 * (1.0 - corte(c) * 0.9 / 1.57) + 0.5 * (0.8 - (d - 0.1) * 0.7 / 2.9);
}

// Sort order with the most desirable first. The strict comparison is what the sort requires, and
// values equal in float precision count as ties, which a stable sort leaves in their existing
// order.
bool pocketDesirability(const CandidatoTronera& a, const CandidatoTronera& b) {
    return static_cast<float>(desirabilityValue(a)) > static_cast<float>(desirabilityValue(b));
}

// ---- the player -------------------------------------------------------------------------------

AIPlayerSnooker::AIPlayerSnooker(const std::string& nombre, const std::string& perfil,
                                 const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas,
                                 GeneralSnookerRules* reglas)
    : AIPlayer(nombre, perfil, porras, flechas, reglas), reglasSnooker_(reglas), hilosRefinado_(ShotTrialPool().numHilos) {}

AIPlayerSnooker::~AIPlayerSnooker() = default;

// Takes a fresh snapshot of the rules at each call, or returns the stored stand-alone state when
// the player has no rules object.
AIPlayerSnooker::EstadoReglas AIPlayerSnooker::estadoReglas() const {
    if (!reglasSnooker_) return estadoSinReglas_;
    const auto& s = reglasSnooker_->estadoSnooker();
    EstadoReglas e;
    e.saque = s.saque != 0;
    e.bolaActual = s.bolaObjetivo;
    e.rojas = s.rojasEnMesa;
    e.colorEnJuego = s.bolaEnJuego;
    e.colorLibre = s.colorLibre != 0;
    return e;
}

// Turns the polled interruption into an exception, so that deeply nested loops can stop without
// passing a status back. vigilarTrial catches it inside a trial, elegirTiro during planning.
void AIPlayerSnooker::comprobarYLanzar() {
    if (comprobarInterrupcion()) throw ShotThinkingInterrupted();
}

// The local shared pointer is released on return, so the reference is good only while another
// owner keeps the cue alive.
const Taco& AIPlayerSnooker::taco() const {
    const std::shared_ptr<Taco> tacoIA = getTacoActual();
    if (!tacoIA) throw std::runtime_error("The computer player has no cue");
    return *tacoIA;
}

// Works on a copy, so probing an aim leaves the player's own cue where it was. The table must be
// set, since `mesaIA` is dereferenced.
Taco AIPlayerSnooker::tacoCon(const DatosApunteTiro& apunte, const RackBolas& bolas) const {
    Taco copia(taco());
    copia.aplicarApunte(apunte, *mesaIA, bolas);
    return copia;
}

// Yields the sliding coefficient in `mus` and the rolling one in `mur`. The table's cloth object
// comes first and its cloth surface second; with neither, no speed can be calculated and it
// throws.
void AIPlayerSnooker::friccionesTapete(double& mus, double& mur) const {
    if (mesaIA && mesaIA->tapete) {
        mus = mesaIA->tapete->slide;
        mur = mesaIA->tapete->roll;
    } else if (mesaIA && mesaIA->superficieTapete()) {
        mus = mesaIA->superficieTapete()->cfFriction;
        mur = mesaIA->superficieTapete()->cfRotation;
    } else {
        throw std::runtime_error("The computer player's table has no cloth");
    }
}

// ---- targets ------------------------------------------------------------------------------------

std::vector<Bola> AIPlayerSnooker::buscarObjetivos(const RackBolas& bolas, const EstadoReglas& e, bool rojas) const {
    // The list holds copies sorted nearest first, and planSafety relies on the front element being
    // the nearest ball on.
    const Bola& blanca = bolas.balls.at(bolas.cueBallIndex);
    std::vector<Bola> lista;
    for (const Bola& b : bolas.balls) {
        if (!b.estaEnJuego() || b.number == blanca.number) continue;
        if (rojas) {
            if (!esRoja(b.number)) continue;
        } else {
            if (esRoja(b.number)) continue;
            // While reds remain, or with a free colour, any colour qualifies; otherwise only the
            // current ball does. With no reds left and ball 18 on, for example, 19 to 21 are
            // passed over.
            if (!(e.rojas > 0 || e.colorLibre || b.number == e.bolaActual)) continue;
        }
        float rango[2];
        // Only the return value matters here: a ball for which no angle range is found is left
        // out, and the range itself is dropped.
        if (!rangoAnguloBola(blanca, b, bolas.balls, rango)) continue;
        lista.push_back(b);
    }
    const Vector3d p = blanca.position;
    std::stable_sort(lista.begin(), lista.end(), [&p](const Bola& a, const Bola& b) {
        return cuadrado(a.position.difference(p).length()) < cuadrado(b.position.difference(p).length());
    });
    return lista;
}

// ---- plans --------------------------------------------------------------------------------------

PlanTiroIA AIPlayerSnooker::planPot(const Bola& blanca, const Bola& objetivo, const CandidatoTronera& c) {
    // Aims at the ghost-ball position, then looks for the strongest draw that still arrives fast
    // enough. Without one the tip stays at the centre, and drawStrokeForDistance sets the speed
    // for that instead.
    double mus = 0.0, mur = 0.0;
    friccionesTapete(mus, mur);
    const double r = blanca.radius;

    DatosApunteTiro a{};
    a.elevacion = ELEVACION_BASE;
    apuntarABola(a, blanca);
    a.direccion = anguloHacia(blanca.position, c.fantasma);

    // The object ball must reach the pocket; a cut needs the cue ball faster by 1 / cos.
    const double o = objetivo.position.difference(c.puntoTronera).length();
    double vo = objectBallSpeed(o, mus, mur);
    // With a cut of 60 degrees the cosine is 0.5, so the cue ball needs 2 * 1.15 = 2.3 times the
    // object ball's speed. The speed wanted must be fixed before findDraw runs, because a
    // successful search overwrites `vo` with the speed it measured.
    const double vc = vo / std::cos(std::numbers::pi - c.anguloCorte) * 1.15;

    double tip = 0.0;
    double encontrado = 0.0;
    if (findDraw(blanca.position, c.fantasma, encontrado, vo, r, vc, mus)) tip = encontrado;

    // `tip` is an offset in metres while the stroke formula takes a ratio of the radius, hence the
    // division.
    const DatosApunteTiro golpe = drawStrokeForDistance(blanca.position, c.fantasma, r, tip / r, mus);
    a.velocidad = golpe.velocidad;
    a.desvioX = golpe.desvioX;
    a.desvioY = golpe.desvioY;

    return planCon(a, blanca, objetivo, c);
}

PlanTiroIA AIPlayerSnooker::planPotElevated(const Bola& blanca, const Bola& objetivo, const CandidatoTronera& c) {
    // Used when the probe in buscarTiro finds that the cue must be raised steeply. It trades a
    // higher tip for a lower cue, then sets the speed from the object ball backwards.
    double mus = 0.0, mur = 0.0;
    friccionesTapete(mus, mur);
    const double r = blanca.radius;
    const RackBolas& bolas = *bolasIA;

    DatosApunteTiro a{};
    apuntarABola(a, blanca);
    a.direccion = anguloHacia(blanca.position, c.fantasma);
    Taco copia = tacoCon(a, bolas);
    // Striking higher on the ball lets the cue come down; stop at the top of the ball.
    while (copia.getElevacion().total() > kElevacionElevadoObjetivo) {
        // The limit is checked before each step of 0.01 radii, which bounds the loop at about 50
        // steps even if the cue never comes down to 5 degrees.
        if (a.desvioY / r >= kTipMaximoElevado) break;
        a.desvioY += 0.01 * r;
        // Zero elevation is requested again each time, and the angle the cue really takes is read
        // back from the copy after the aim is applied.
        a.elevacion = 0.0;
        copia.aplicarApunte(a, *mesaIA, bolas);
    }

    const double vo = objectBallSpeed(objetivo.position.difference(c.puntoTronera).length(), mus, mur);
    const double vn = vo / std::cos(std::numbers::pi - c.anguloCorte) / 0.9;
    const double s = blanca.position.difference(c.fantasma).length();
    const double elevacion = copia.getElevacion().total() * std::numbers::pi / 180.0;
    // The term under the root adds the speed lost to rolling over the distance `s`. With vn = 2
    // m/s, mur = 0.01 and s = 1 m it is sqrt(4 + 0.196) = 2.05, times 1.1 gives 2.25. Dividing by
    // the cosine makes up for the part of a raised stroke that is directed downwards.
    a.velocidad = 1.1 * std::sqrt(vn * vn + 2.0 * kGravedad * mur * s) / std::cos(elevacion);

    return planCon(a, blanca, objetivo, c);
}

bool AIPlayerSnooker::findDraw(const Vector3d& inicio, const Vector3d& fantasma, double& tip, double& velocidad,
                               double radio, double minima, double mus) {
    // Searches from the strongest draw towards a centre hit and returns the first ratio whose
    // simulated speed reaches `minima`, so the result is the strongest draw that will do. On
    // success `tip` is the offset in metres, negative for draw, and `velocidad` the speed
    // measured; on failure both are left untouched.
    const std::size_t ib = bolasIA->cueBallIndex;

    double g = -0.35;
    double medida = 0.0;
    for (int pasada = 0; pasada < kPasadasRetroceso; ++pasada) {
        // Stepping before use makes the first ratio -0.345, and the 70th pass ends at about 0.
        g += 0.005;
        // The cue ball alone at the start point.
        RackBolas prueba(*bolasIA);
        // The other balls are marked as pocketed so that no collision disturbs the speed
        // measurement.
        for (std::size_t i = 1; i < prueba.balls.size(); ++i) prueba.balls[i].pocketed = true;
        Bola& blanca = prueba.balls.at(ib);
        blanca.pocketed = false;
        blanca.position = inicio;

        const DatosApunteTiro golpe = drawStrokeForDistance(inicio, fantasma, radio, g, mus);
        // How long the draw lasts: the backspin is worn off by sliding friction.
        const double t = (-golpe.desvioY / radio) * golpe.velocidad / (mus * kGravedad);
        Taco copia = tacoCon(golpe, prueba);
        copia.colocarEnBola(blanca);
        ResultadoGolpe resultado;
        calcularGolpeTaco(blanca, copia, resultado, getOpcionesGolpe());
        // A miscue keeps the previous pass's speed.
        if (!resultado.fallo) {
            blanca.velocity = {resultado.velocidad.x, resultado.velocidad.y, 0.0};
            blanca.spin = resultado.velocidadAngular;
            blanca.atRest = false;
            SimuladorFisicoBillarAnalitico paso(&prueba, mesaIA);
            std::vector<EventoTurno> eventos;
            // Stops at 98 percent of that time, just before the backspin is used up, and reads the
            // speed there.
            paso.avanzar(0.98 * t, &eventos);
            medida = blanca.velocity.length();
        }
        // `medida` lives across passes, but a pass that reached `minima` has already returned. A
        // miscued pass therefore cannot succeed on an old speed while `minima` is positive.
        if (medida >= minima) {
            tip = g * radio;
            velocidad = medida;
            return true;
        }
    }
    return false;
}

std::optional<DatosApunteTiro> AIPlayerSnooker::planSafety(const std::vector<Bola>& objetivos) {
    // An empty list is the one case without a safety, and buscarTiro then goes on to the plain
    // stroke.
    if (objetivos.empty()) return std::nullopt;
    const std::size_t ib = bolasIA->cueBallIndex;
    const Bola& blanca = bolasIA->balls.at(ib);
    const Bola& n = objetivos.front();
    const double r = blanca.radius;

    // Play the side of the object ball that sends the cue ball back up the table.
    const Vector3d rel = n.position.difference(blanca.position);
    // True when the object ball lies in the first or third quadrant as seen from the cue ball. The
    // sign `e` then picks the side of the half-ball contact, and the sideways tip offset takes the
    // opposite sign: e = -1 gives a fraction of -0.5 and an offset of +0.2 radii.
    const bool primeroOTercero = (rel.x >= 0.0) == (rel.y >= 0.0);
    const double e = primeroOTercero ? -1.0 : 1.0;

    DatosApunteTiro a{};
    a.direccion = anguloParaFraccion(blanca, n, 0.5 * e);
    a.elevacion = 0.0;
    a.velocidad = kVelocidadSeguridadInicial;
    a.desvioX = -0.2 * r * e;
    apuntarABola(a, blanca);

    // A ball touching the line y = -largo/2 has its centre at r - largo/2, so the limit allows a
    // gap of 15 cm from it. On a table 3.6 m long with a radius of 0.026 m the cue ball must
    // finish at or below y = -1.624.
    const double limite = r - mesaIA->largo() / 2.0 + 0.15;
    double v = kVelocidadSeguridadInicial;
    double yFinal = 0.0;
    do {
        // Each speed starts from a fresh copy of the balls, as the previous trial has moved them.
        RackBolas copia(*bolasIA);
        Taco t = tacoCon(a, copia);
        t.colocarEnBola(copia.balls.at(ib));
        ResultadoGolpe golpe;
        Bola& b = copia.balls.at(ib);
        calcularGolpeTaco(b, t, golpe, getOpcionesGolpe());
        b.velocity = {golpe.velocidad.x, golpe.velocidad.y, 0.0};
        b.spin = golpe.velocidadAngular;
        b.atRest = false;
        SimuladorFisicoBillarAnalitico paso(&copia, mesaIA);
        std::vector<EventoTurno> eventos;
        paso.avanzar(kTiempoSeguridad, &eventos);
        yFinal = copia.balls.at(ib).position.y;
        v += kPasoSeguridad;
        a.velocidad = v;
    } while (yFinal > limite && v < kVelocidadSeguridadMaxima);
    // The loop has already stepped past the last speed it simulated, so one step is taken back.
    // This is also the stroke played when the speed limit ends the search before the cue ball gets
    // home.
    a.velocidad = v - kPasoSeguridad;
    return a;
}

// Plays the plan on a copy and reads the events in order until one decides. The cue ball dropping
// first fails the plan, and the object ball in the planned pocket passes it. In another pocket it
// decides nothing, and without a candidate any pocket will do.
bool AIPlayerSnooker::checkPlan(const PlanTiroIA& plan) {
    RackBolas copia(*bolasIA);
    const std::size_t ib = copia.cueBallIndex;
    auto sim = crearSimulador(copia);
    Taco t(taco());
    t.colocarEnBola(copia.balls.at(ib));
    t.aplicarApunte(plan.apunte, *mesaIA, copia);
    ResultadoGolpe golpe;
    calcularGolpeTaco(copia.balls.at(ib), t, golpe, getOpcionesGolpe());
    std::vector<EventoTurno> eventos;
    sim->predecir(golpe, plan.apunte, t, nivelIA, &eventos);

    const std::int32_t blanca = copia.balls.at(ib).number;
    for (const EventoTurno& ev : eventos) {
        if (ev.tipo() != EV_BOLA_EMBOCADA) continue;
        const std::int32_t bola = ev.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
        if (bola == blanca) return false;
        if (bola != plan.bolaObjetivo) continue;
        if (!plan.candidato || ev.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera) == plan.candidato->tronera)
            return true;
    }
    return false;
}

PlanTiroIA AIPlayerSnooker::corregirEfectoTiro(const PlanTiroIA& plan) {
    // Without a candidate there is no pocket to correct towards, so the plan is returned
    // unchanged. Otherwise refinarGolpe adjusts a copy, and the caller picks which fields to take
    // from it.
    if (!plan.candidato) return plan;
    const RackBolas& bolas = *bolasIA;
    const Bola& blanca = bolas.balls.at(bolas.cueBallIndex);
    const Bola& objetivo = bolas.balls.at(static_cast<std::size_t>(plan.bolaObjetivo));
    PlanTiroIA resultado = plan;
    refinarGolpe(resultado, blanca, objetivo);
    return resultado;
}

// ---- scores -------------------------------------------------------------------------------------

double AIPlayerSnooker::scorePlan(const PlanTiroIA& plan) {
    if (!plan.candidato) return 30.0;
    const CandidatoTronera& c = *plan.candidato;
    const double cut = corte(c);
    // A cut that is too thin gets -1, below what the fallback of 30 gives. The plan still stays in
    // the list, so it can be played if there is nothing better.
    if (cut > CORTE_MAXIMO) return -1.0;
    double base = 30.0;
    // The distance is squared, so 0.25 means half a metre between cue ball and object ball.
    if (plan.distanciaCuadrado < 0.25) base = 100.0;
    else if (c.distanciaTronera < 0.8) base = 50.0;
    // Falls from 50 for a straight pot to 0 at 70 degrees; a cut of 35 degrees gives 25.
    const double terminoCorte = 50.0 - (cut * 180.0 / std::numbers::pi) * 50.0 / 70.0;
    // Gives 50 at a mouth factor of 2.4 and 0 at 1.8.
    const double terminoBoca = 50.0 - (c.factorBoca - 2.4) * 50.0 / (1.8 - 2.4);
    const double terminoBola = plan.bolaObjetivo < 16 ? 1.0 : static_cast<double>(plan.bolaObjetivo);
    return base + terminoCorte + terminoBoca + c.anguloCorte + terminoBola;
}

double AIPlayerSnooker::evaluatePosition(const ContextoEvaluacion& ctx, const RackBolas& bolas) {
    // With only the black left there is no next ball to play for, so every position gets the same
    // score.
    if (ctx.soloNegra) return 1000.0;
    // After a shot at a red a colour comes next, and after a colour a red as long as any remain.
    // `rojasEnJuego` describes the shot being tried, not the one after it.
    if (!ctx.rojasEnJuego && estadoReglas().rojas > 0) return bestNextRed(bolas, ctx.blanca);
    return bestNextColour(bolas, ctx.blanca);
}

double AIPlayerSnooker::bestNextColour(const RackBolas& bolas, std::size_t blanca) {
    return mejorSiguiente(bolas, blanca, false);
}

double AIPlayerSnooker::bestNextRed(const RackBolas& bolas, std::size_t blanca) {
    return mejorSiguiente(bolas, blanca, true);
}

double AIPlayerSnooker::mejorSiguiente(const RackBolas& bolas, std::size_t indiceBlanca, bool rojas) {
    if (indiceBlanca >= bolas.balls.size()) return 0.0;
    // The targets are judged from the cue ball of this position.
    RackBolas posicion(bolas);
    posicion.cueBallIndex = indiceBlanca;
    const Bola& blanca = posicion.balls[indiceBlanca];
    // A cue ball that went down makes the position worth 0, which buscarTiro counts as not
    // scoring.
    if (!blanca.estaEnJuego()) return 0.0;
    const std::vector<Bola> objetivos = buscarObjetivos(posicion, estadoReglas(), rojas);

    double valor = 0.0;
    for (const Bola& t : objetivos) {
        comprobarYLanzar();
        ListaCandidatos lista;
        generarCandidatosTronera(lista, t, posicion, *mesaIA, &blanca.position);
        if (rojas) {
            std::stable_sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) {
                return pocketDesirability(*a, *b);
            });
        } else {
            std::stable_sort(lista.begin(), lista.end(),
                             [](const auto& a, const auto& b) { return corte(*a) < corte(*b); });
        }
        for (const auto& c : lista) {
            comprobarYLanzar();
            if (!caminoLibre(posicion.balls, {blanca.number, t.number}, blanca.position, c->fantasma)) continue;
            const double d = blanca.position.difference(c->fantasma).length();
            const double cerca = (10.0 - d) + (d > 0.15 ? 50.0 : 0.0);
            // For a straight pot from 1 m, `cerca` is 9 + 50 = 59. A next red then gets 50 * 3.14
            // + 59 = 216, a next colour 3.14 + 59 = 62, so straightness weighs far more for reds.
            // Within 15 cm the 50 points are lost, which marks down a cue ball lying too close.
            const double v = (rojas ? 50.0 * c->anguloCorte : c->anguloCorte) + cerca;
            if (v > valor) valor = v;
        }
    }
    return valor;
}

// ---- refinement ---------------------------------------------------------------------------------

ShotTrial AIPlayerSnooker::vigilarTrial(ShotTrial trial, std::atomic<std::uint8_t>& parar,
                                        const std::function<bool()>& interrumpido, const DatosApunteTiro& base,
                                        const std::function<ShotTrial(ShotTrial)>& cuerpo) {
    const auto omitido = [&] {
        trial.aim = base;
        trial.score = ShotTrial::PUNTUACION_OMITIDO;
        return trial;
    };
    // Once one trial has seen the interruption, every later one is skipped at once.
    bool detener = parar.load() != 0;
    // The poll stands on the left of the `||` so that it still runs when another trial has already
    // set the flag.
    detener = interrumpido() || detener;
    if (detener) {
        parar.exchange(1);
        return omitido();
    }
    try {
        // The body gets a copy, so if it throws, `trial` still has its variation and order number
        // for the skipped result.
        return cuerpo(trial);
    } catch (const ShotThinkingInterrupted&) {
        return omitido();
    }
}

ShotTrial AIPlayerSnooker::runTrial(ShotTrial trial, const ContextoTrial& ctx) {
    return vigilarTrial(std::move(trial), *ctx.parar, [this] { return comprobarInterrupcion(); }, ctx.base,
                        [this, &ctx](ShotTrial t) { return simularTrial(std::move(t), ctx); });
}

ShotTrial AIPlayerSnooker::simularTrial(ShotTrial trial, const ContextoTrial& ctx) {
    // Trials run in parallel, so each one needs its own balls, simulator and cue.
    RackBolas copia(*bolasIA);
    auto sim = crearSimulador(copia);
    DatosApunteTiro a = ctx.base;
    a.velocidad = trial.variation.velocidad;
    a.desvioX = trial.variation.desvioX;
    a.desvioY = trial.variation.desvioY;
    Taco t = tacoCon(a, copia);
    const std::size_t ib = copia.cueBallIndex;
    ResultadoGolpe golpe;
    calcularGolpeTaco(copia.balls.at(ib), t, golpe, getOpcionesGolpe());

    // The cue ball travels to the object ball alone; the rest of the table joins at contact.
    for (std::size_t i = 0; i < copia.balls.size(); ++i)
        if (static_cast<std::int32_t>(i) != ctx.blanca && static_cast<std::int32_t>(i) != ctx.objetivo)
            copia.balls[i].present = false;
    const auto reponer = [&ctx](RackBolas& bolas) {
        // Puts back just the balls that were in play when the search began, so those already off
        // the table stay off.
        for (const Bola& b : ctx.enJuego)
            if (static_cast<std::size_t>(b.number) < bolas.balls.size()) bolas.balls[b.number].present = true;
    };
    bool unaVez = true;
    sim->predecir(golpe, a, t, nivelIA, nullptr, nullptr, [&](SimuladorFisicoBillar& s, const EventoTurno& ev) {
        if (unaVez && ev.tipo() == EV_CHOQUE_BOLAS &&
            ev.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA) == ctx.blanca &&
            ev.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB) == ctx.objetivo) {
            reponer(s.getBolas());
            unaVez = false;
        }
        return true;
    });
    // Repeated for strokes that never make the expected contact; the position must be scored with
    // the full set of balls.
    reponer(copia);

    trial.aim = a;
    trial.score = evaluatePosition(ctx.evaluacion, copia);
    return trial;
}

std::vector<ShotTrial> AIPlayerSnooker::refinar(const ContextoTrial& ctx, bool draw, double radio) {
    const std::vector<ShotVariation> variaciones = makeVariations(radio, draw, ctx.base);
    std::vector<ShotTrial> trials(variaciones.size());
    for (std::size_t i = 0; i < variaciones.size(); ++i) {
        trials[i].variation = variaciones[i];
        // The order number lets buscarTiro restore the order of creation once the workers have
        // finished.
        trials[i].orden = static_cast<std::uint32_t>(i);
    }
    // Cleared before any worker starts, or a flag left from an earlier run would skip every trial.
    ctx.parar->store(0);
    ShotTrialPool pool;
    pool.numHilos = hilosRefinado_;
    return runTrialsInParallel(pool, [this, &ctx](ShotTrial t) { return runTrial(std::move(t), ctx); }, trials);
}

// ---- the search ---------------------------------------------------------------------------------

DatosApunteTiro AIPlayerSnooker::elegirTiro() {
    RackBolas& bolas = *bolasIA;
    const Bola blanca = bolas.balls.at(bolas.cueBallIndex);
    const std::vector<Bola> enJuego = bolas.filtrarBolas([](const Bola& b) { return b.estaEnJuego(); });

    // An interruption while planning plays the best stroke found so far: at first the plain
    // stroke that is played when nothing can be hit.
    DatosApunteTiro mejorHastaAhora = apunteSinObjetivo(blanca, estadoReglas());
    DatosApunteTiro r;
    try {
        r = buscarTiro(blanca, enJuego, mejorHastaAhora);
    } catch (const ShotThinkingInterrupted&) {
        r = mejorHastaAhora;
    }
    // Runs after a normal return and after an interruption alike, so the private balls in play end
    // up present in both cases.
    for (const Bola& b : enJuego) bolas.balls.at(static_cast<std::size_t>(b.number)).present = true;
    // A record that is not finite must never reach the cue: play the plain stroke.
    return r.esFinito() ? r : apunteBase(blanca);
}

DatosApunteTiro AIPlayerSnooker::apunteSinObjetivo(const Bola& blanca, const EstadoReglas& e) const {
    // A plain stroke turned off the line to the ball at index 1 (the fallback when no ball on
    // can be hit). Once that ball is down its position means nothing: the line is taken to the
    // nearest ball on still in play instead, else to the nearest object ball in play.
    const RackBolas& bolas = *bolasIA;
    const Bola* referencia = nullptr;
    if (kIndiceReferencia < bolas.balls.size() && bolas.balls[kIndiceReferencia].estaEnJuego()) {
        referencia = &bolas.balls[kIndiceReferencia];
    } else {
        const bool rojas = esRoja(e.bolaActual);
        const auto esBolaEnJuego = [&](const Bola& b) {
            if (rojas) return esRoja(b.number);
            return !esRoja(b.number) && (e.rojas > 0 || e.colorLibre || b.number == e.bolaActual);
        };
        double mejor = 0.0, mejorEnJuego = 0.0;
        const Bola* cualquiera = nullptr;
        for (const Bola& b : bolas.balls) {
            if (!b.estaEnJuego() || b.number == blanca.number) continue;
            const double d = cuadrado(b.position.difference(blanca.position).length());
            // The first match is taken without comparing distances, since `mejorEnJuego` means
            // nothing until then.
            if (esBolaEnJuego(b) && (!referencia || d < mejorEnJuego)) {
                referencia = &b;
                mejorEnJuego = d;
            }
            if (!cualquiera || d < mejor) {
                cualquiera = &b;
                mejor = d;
            }
        }
        if (!referencia) referencia = cualquiera;
    }
    DatosApunteTiro r = apunteBase(blanca);
    if (!referencia) return r;
    const Vector3d u = referencia->position.difference(blanca.position).normalized();
    // A turn of 100 radians is 15 full turns and 329.58 degrees, so a reference ball in direction
    // 0 gives a stroke at 329.58, about 30 degrees clockwise of it.
    r.direccion = anguloHacia(blanca.position, blanca.position.sum(u.rotatedAboutZ(kGiroReferencia)));
    return r;
}

DatosApunteTiro AIPlayerSnooker::buscarTiro(const Bola& blanca, const std::vector<Bola>& enJuego,
                                            DatosApunteTiro& mejorHastaAhora) {
    RackBolas& bolas = *bolasIA;
    const std::size_t ib = bolas.cueBallIndex;
    DatosApunteTiro r = apunteBase(blanca);
    const EstadoReglas e = estadoReglas();

    // The break-off: beside the ball at index 15, at 10 to 14 miles per hour.
    if (e.saque) {
        const Bola& b = bolas.balls.at(kIndiceSaque);
        const Vector3d destino = b.position.sum(Vector3d(b.radius, b.radius, b.radius));
        r.direccion = anguloHacia(blanca.position, destino);
        // The remainder is 0 to 4, giving 10 to 14 miles per hour, or about 4.47 to 6.26 m/s.
        r.velocidad = (utiles_random::aiGenerator().draw() % 5 + 10) * kMilla;
        return r;
    }

    const bool rojas = esRoja(e.bolaActual);
    const std::vector<Bola> objetivos = buscarObjetivos(bolas, e, rojas);

    // A plan for every pot whose cue-ball path is clear.
    std::vector<PlanTiroIA> planes;
    float mejorPuntuacion = 0.0f;
    for (const Bola& t : objetivos) {
        comprobarYLanzar();
        ListaCandidatos lista;
        generarCandidatosTronera(lista, t, bolas, *mesaIA, &blanca.position);
        std::stable_sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return corte(*a) < corte(*b); });
        for (const auto& c : lista) {
            comprobarYLanzar();
            if (!caminoLibre(bolas.balls, {blanca.number, t.number}, blanca.position, c->fantasma)) continue;
            // Probe how high the cue must rise to reach the cue ball along this line.
            DatosApunteTiro sonda{};
            apuntarABola(sonda, blanca);
            sonda.direccion = anguloHacia(blanca.position, c->fantasma);
            const bool alto = tacoCon(sonda, bolas).getElevacion().total() > ELEVACION_ALTA;
            PlanTiroIA plan = alto ? planPotElevated(blanca, t, *c) : planPot(blanca, t, *c);
            plan.puntuacion = static_cast<float>(scorePlan(plan));
            // The test for an empty list lets the first plan in even with a score of -1, so an
            // interruption has a real pot to play as soon as one is planned.
            if (planes.empty() || plan.puntuacion > mejorPuntuacion) {
                mejorPuntuacion = plan.puntuacion;
                mejorHastaAhora = plan.apunte;
            }
            planes.push_back(std::move(plan));
        }
    }

    // No pot: a safety off the nearest ball on. With a colour on this is also the stroke that
    // at least hits it, where the plain fallback below would foul by missing every ball, and
    // two opponents would trade that foul without end.
    if (planes.empty()) {
        if (auto seguridad = planSafety(objetivos)) return *seguridad;
    }

    std::stable_sort(planes.begin(), planes.end(), [](const PlanTiroIA& a, const PlanTiroIA& b) { return a.puntuacion > b.puntuacion; });
    if (planes.empty()) return apunteSinObjetivo(blanca, e);

    // The best plan, corrected for throw.
    const PlanTiroIA& mejor = planes.front();
    // This moves the player's real cue, not a copy, so the cue copies made later start from the
    // chosen stroke.
    if (const std::shared_ptr<Taco> tacoIA = getTacoActual()) {
        tacoIA->aplicarApunte(mejor.apunte, *mesaIA, bolas);
        tacoIA->colocarEnBola(blanca);
    }
    r = mejor.apunte;
    mejorHastaAhora = r;
    const std::int32_t objetivo = mejor.bolaObjetivo;
    // Only the corrected direction is taken; speed and tip stay as planned and become the base of
    // the variations.
    if (mejor.candidato) r.direccion = corregirEfectoTiro(mejor).apunte.direccion;
    mejorHastaAhora = r;

    if (reglasSnooker_) reglasSnooker_->nominarBola(objetivo);

    ContextoEvaluacion evaluacion;
    evaluacion.jugador = this;
    evaluacion.soloNegra = e.rojas == 0 && e.colorEnJuego == kNegra;
    evaluacion.rojasEnJuego = rojas;
    evaluacion.blanca = ib;
    {
        const RackBolas copia(bolas);
        evaluatePosition(evaluacion, copia);
    }

    // Speed and tip varied on the workers; the best position at the softest speed wins.
    std::atomic<std::uint8_t> parar{0};
    ContextoTrial ctx;
    // The context holds a bare pointer to the flag, so the flag has to outlive the call to
    // refinar.
    ctx.parar = &parar;
    ctx.blanca = blanca.number;
    ctx.objetivo = objetivo;
    ctx.base = r;
    ctx.evaluacion = evaluacion;
    ctx.enJuego = enJuego;
    // A plan struck below the centre asks for the draw set of variations, any other plan for the
    // other set.
    std::vector<ShotTrial> trials = refinar(ctx, r.desvioY < 0.0, blanca.radius);

    const bool algunoPuntua =
        std::any_of(trials.begin(), trials.end(), [](const ShotTrial& t) { return t.score > 0.0; });
    // If every trial was skipped or left no next shot, the corrected plan above is played as it
    // is.
    if (algunoPuntua) {
        // Best key first; equal keys in the order the variations were made, so that the choice
        // does not depend on which worker finished first.
        std::stable_sort(trials.begin(), trials.end(),
                         [](const ShotTrial& a, const ShotTrial& b) { return a.orden < b.orden; });
        std::stable_sort(trials.begin(), trials.end(),
                         [](const ShotTrial& a, const ShotTrial& b) { return trialKey(a) > trialKey(b); });
        // Keeps the pocket and ball of the best plan and swaps in the winning aim, so checkPlan
        // tests the new stroke against the same pot.
        PlanTiroIA elegido = mejor;
        elegido.apunte = trials.front().aim;
        r = trials.front().aim;
        mejorHastaAhora = r;
        // A stroke that fails the check is corrected again, and this time the whole corrected
        // record is used, not just its direction.
        if (!checkPlan(elegido)) r = corregirEfectoTiro(elegido).apunte;
    }
    return r;
}
