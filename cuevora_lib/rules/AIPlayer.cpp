/*
 * Runs a computer player's search on private balls and supplies the geometry from which a chooser
 * builds its shot. pensar copies the balls, keeps a simulator matched to the table, calls the
 * virtual elegirTiro and copies the answer out. Among the helpers, generarCandidatosTronera
 * filters pockets by angle, mouth and clear path, and insertarCandidato ranks them by
 * puntuarCandidato. refinarGolpe plays the cue ball up to the contact and hands its state to
 * refinarDesdeContacto, which turns the ghost point until the throw is cancelled. The refinement
 * from a stroke needs an earlier pensar and a cue; an interruption surfaces there as an exception.
 */
#include "rules/AIPlayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/TextUtils.h"
#include "physics/Bola.h"
#include "physics/ChoqueBolas.h"
#include "physics/ClearPath.h"
#include "physics/GeometriaTaco.h"
#include "physics/GolpeTaco.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimConfig.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/SimuladorFisicoBillarAnalitico.h"
#include "physics/Taco.h"
#include "rules/ShotThinkingInterrupted.h"

namespace {

// The horizontal part of a vector.
Vector3d plano(const Vector3d& v) { return {v.x, v.y, 0.0}; }

// z of a x b for horizontal vectors.
double cruzZ(const Vector3d& a, const Vector3d& b) { return a.x * b.y - a.y * b.x; }

// Guards the maker below, which is shared by the opponents and may be replaced while another
// thread constructs one.
std::mutex cerrojoFabricaEscenario;
AIPlayer::FabricaEscenario fabricaEscenario;

std::unique_ptr<ElementoJuego> crearEscenarioIA() {
    // The lock stays held while the maker runs, so a maker must not install another one or
    // construct an opponent: std::mutex is not recursive.
    std::lock_guard<std::mutex> guard(cerrojoFabricaEscenario);
    if (fabricaEscenario) return fabricaEscenario();
    return std::make_unique<ElementoJuegoGrafico>();
}

}  // namespace

// Affects opponents constructed afterwards; an existing one keeps the venue it was built with.
void AIPlayer::instalarFabricaEscenario(FabricaEscenario fabrica) {
    std::lock_guard<std::mutex> guard(cerrojoFabricaEscenario);
    fabricaEscenario = std::move(fabrica);
}

// The profile path is kept in two forms: widened for Jugador, and as given in UTF-8 for getPerfil.
AIPlayer::AIPlayer(const std::string& nombre, const std::string& perfil_, const ListaCatalogo<Porra>& porras,
                   const ListaCatalogo<Flecha>& flechas, ReglasBillar* reglas)
    : Jugador(nombre, utf8ToWide(perfil_), porras, flechas), reglasIA(reglas), perfil(perfil_),
      escenarioIA(crearEscenarioIA()) {}

// Defaulted here because destroying the unique_ptr members needs the full types, which the header
// only declares.
AIPlayer::~AIPlayer() = default;

// ---- thinking ---------------------------------------------------------------------------------

void AIPlayer::pensar(DatosApunteTiro& salida, const RackBolas& bolas, Mesa& mesa, std::int32_t nivel) {
    // Drops a request left over from an earlier search, so an interruption counts only once this
    // call has started.
    interrumpido.store(false);
    mesaIA = &mesa;
    nivelIA = nivel;
    // Assigns into the existing rack instead of replacing it: the simulator was built over that
    // very object and must not be left referring to a destroyed one.
    if (bolasIA) *bolasIA = bolas;
    else bolasIA = std::make_unique<RackBolas>(bolas);
    // The simulator keeps the table it was made for: a new table needs a new simulator.
    if (!simuladorIA || mesaSimulador != mesaIA) {
        simuladorIA = crearSimulador(*bolasIA);
        mesaSimulador = mesaIA;
    }

    // The balls in play before the chooser runs: it may take balls off its private copy to
    // try shots, and they are put back whatever happens.
    std::vector<std::size_t> enJuego;
    // Balls already down or absent are left off the list, so they are not brought back afterwards.
    for (std::size_t i = 0; i < bolasIA->balls.size(); ++i)
        if (bolasIA->balls[i].estaEnJuego()) enJuego.push_back(i);
    // Restores just the three flags that decide whether a ball is in play. Positions, velocities
    // and spins stay as the chooser left them until the next pensar copies the balls again.
    auto reponer = [&] {
        for (std::size_t i : enJuego) {
            Bola& b = bolasIA->balls[i];
            b.present = true;
            b.pocketed = false;
            b.offTable = false;
        }
    };

    // The choice goes to a local first, so a chooser that throws leaves salida untouched.
    DatosApunteTiro elegido;
    try {
        elegido = elegirTiro();
    } catch (...) {
        reponer();
        throw;
    }
    reponer();

    // Copied field by field, so a field of the record that is missing from this list does not
    // reach the caller.
    salida.velocidad = elegido.velocidad;
    salida.desvioX = elegido.desvioX;
    salida.desvioY = elegido.desvioY;
    std::copy(std::begin(elegido.puntoApunte), std::end(elegido.puntoApunte), std::begin(salida.puntoApunte));
    salida.direccion = elegido.direccion;
    salida.elevacion = elegido.elevacion;
    salida.bandera = elegido.bandera;
}

// The balls and the table are handed over by reference and the venue as a plain pointer, so
// ownership of them stays where it was.
std::unique_ptr<SimuladorFisicoBillar> AIPlayer::crearSimulador(RackBolas& bolas) const {
    if (!mesaIA) throw std::runtime_error("The computer player has no table");
    SimConfig config;
    config.numMarcos = 2;
    config.intervaloMs = 1;
    config.dt = 0.001;
    return std::make_unique<SimuladorFisicoBillar>(config, *mesaIA, bolas, escenarioIA.get(),
                                                   std::make_shared<utiles_random::RandomGeneratorPhysics>());
}

void AIPlayer::interrumpir() { interrumpido.exchange(true, std::memory_order_seq_cst); }

DatosApunteTiro AIPlayer::elegirTiro() { return DatosApunteTiro{}; }

// Reading and clearing are one atomic step, so a request cannot slip in between and be lost.
// Several requests made before a check count as one.
bool AIPlayer::comprobarInterrupcion() { return interrumpido.exchange(false, std::memory_order_seq_cst); }

void AIPlayer::lanzarSiInterrumpido() {
    if (comprobarInterrupcion()) throw ShotThinkingInterrupted();
}

// ---- geometry ---------------------------------------------------------------------------------

double AIPlayer::anguloHacia(const Vector3d& desde, const Vector3d& hacia) {
    const Vector3d v = plano(hacia.difference(desde));
    // A direction to the point itself has no angle; 0 keeps the aiming record finite.
    if (v.x == 0.0 && v.y == 0.0) return 0.0;
    return vectorAngleDegrees(v);
}

// Both balls are taken to have the same radius. With the ball at (1, 0), radius 0.03 and the
// target point at (2, 0), the direction is (-1, 0) and the result is (0.94, 0).
Vector3d AIPlayer::posicionBolaFantasma(const Bola& bola, const Vector3d& punto) {
    const Vector3d n = plano(bola.position.difference(punto)).normalized();
    return bola.position.sum(n.scaled(2.0 * bola.radius));
}

double AIPlayer::factorBoca(const Bola& bola, const GeometriaMesa::DescriptorTronera& tronera) {
    const Vector3d haciaTronera = plano(tronera.centro.difference(bola.position)).normalized();
    const double c = haciaTronera.dot(tronera.direccion.normalized());
    // The absolute value makes it irrelevant whether the facing points into or out of the pocket.
    // An opening of 0.12 seen 60 degrees off its facing by a ball 0.06 wide gives 0.5 * 2 = 1.0,
    // too narrow for a candidate.
    return std::fabs(c) * tronera.diametro / (2.0 * bola.radius);
}

bool AIPlayer::caminoLibre(const std::vector<Bola>& bolas, const std::vector<std::int32_t>& excluidas,
                           const Vector3d& desde, const Vector3d& hasta) {
    const Vector3d u = plano(hasta.difference(desde)).normalized();
    // Coincident points give no direction and hence no line to block, so the path counts as free.
    if (u.x == 0.0 && u.y == 0.0) return true;
    for (const Bola& b : bolas) {
        if (!b.estaEnJuego()) continue;
        // The exclusions are ball numbers, not indices into the vector.
        if (std::find(excluidas.begin(), excluidas.end(), b.number) != excluidas.end()) continue;
        // The path is blocked by a ball whose centre lies ahead on the line, within two radii
        // of it; this includes a ball already touching the start on the side of the path.
        const Vector3d rel = plano(b.position.difference(desde));
        const double s = rel.dot(u);
        if (s <= 0.0) continue;
        // Squared distance from the line by Pythagoras, which avoids a square root. For rel (0.5,
        // 0.05) along +x, s is 0.5 and the result 0.0025; with a radius of 0.03 the limit is
        // 0.0036, so the ball blocks.
        const double lateral2 = rel.dot(rel) - s * s;
        const double alcance = 2.0 * b.radius;
        if (lateral2 < alcance * alcance) return false;
    }
    return true;
}

std::int32_t AIPlayer::primeraBolaEnDireccion(const Bola& bola, const std::vector<Bola>& lista,
                                              const Vector3d& direccion) {
    return nearestBlockingBall(bola, lista, plano(direccion));
}

bool AIPlayer::rangoAnguloBola(const Bola& bolaBlanca, const Bola& objetivo, const std::vector<Bola>& bolas,
                               float salida[2]) {
    const Vector3d base = plano(objetivo.position.difference(bolaBlanca.position));
    const double d = base.length();
    if (d == 0.0) return false;
    // The grazing angle is asin(2r / d); atan lies below it and the factor 0.99 pulls in further,
    // so the samples stay on the target. For r = 0.03 and d = 0.6 this is about 0.0987 rad.
    const double a = 0.99 * std::atan(2.0 * bolaBlanca.radius / d);
    bool alguna = false;
    for (int i = 0; i < kMuestrasRango; ++i) {
        const double desvio = -a + 2.0 * a * i / kMuestrasRango;
        // A sample that meets another ball is skipped without closing the window, so the two ends
        // can enclose a blocked stretch.
        if (primeraBolaEnDireccion(bolaBlanca, bolas, base.rotatedAboutZ(desvio)) != objetivo.number) continue;
        if (!alguna) salida[0] = static_cast<float>(desvio);
        salida[1] = static_cast<float>(desvio);
        alguna = true;
    }
    // When the answer is false, salida has not been written.
    return alguna;
}

double AIPlayer::anguloParaFraccion(const Bola& bola, const Bola& objetivo, double fraccion) {
    const Vector3d u = plano(objetivo.position.difference(bola.position)).normalized();
    // The direction turned by -90 degrees: moving along +x, right is -y.
    const Vector3d derecha(u.y, -u.x, 0.0);
    const double lado = fraccion < 0.0 ? -1.0 : 1.0;
    // With radii of 0.03, a fraction of 0.5 shifts the aim by 0.03 and a fraction of 0 by 0.06,
    // the grazing line, taken on the right.
    const double desplazamiento = (bola.radius + objetivo.radius) * (1.0 - std::fabs(fraccion));
    return anguloHacia(bola.position, objetivo.position.sum(derecha.scaled(lado * desplazamiento)));
}

// ---- pocket candidates ------------------------------------------------------------------------

void AIPlayer::generarCandidatosTronera(ListaCandidatos& lista, const Bola& objetivo, const RackBolas& bolas,
                                        const GeometriaMesa& mesa, const Vector3d* posicionBlanca) {
    const Vector3d o = objetivo.position;
    std::vector<std::int32_t> excluidas{objetivo.number};
    if (bolas.cueBallIndex < bolas.balls.size()) excluidas.push_back(bolas.balls[bolas.cueBallIndex].number);

    const auto& troneras = mesa.descriptoresTronera();
    for (std::size_t i = 0; i < troneras.size(); ++i) {
        const Vector3d p = plano(troneras[i].centro);
        const Vector3d haciaTronera = plano(p.difference(o));

        // The angle at the object ball between the pocket and the cue ball; without a cue-ball
        // position (ball in hand) the cue ball can be put for a straight shot.
        double angulo = std::numbers::pi;
        if (posicionBlanca) {
            const Vector3d haciaBlanca = plano(posicionBlanca->difference(o));
            // Without a length on both sides there is no angle to measure.
            if (haciaTronera.length() == 0.0 || haciaBlanca.length() == 0.0) continue;
            angulo = haciaTronera.angleTo(haciaBlanca);
            // Written as a negated comparison so that a not-a-number is rejected too; the mouth
            // test below does the same.
            if (!(angulo > kAnguloMinimoCandidato)) continue;
        }
        const double boca = factorBoca(objetivo, troneras[i]);
        if (!(boca >= kBocaMinimaCandidato)) continue;
        if (!caminoLibre(bolas.balls, excluidas, o, p)) continue;

        auto c = std::make_shared<CandidatoTronera>();
        // Pockets are numbered from 1, which leaves 0 free to mean none.
        c->tronera = static_cast<std::int32_t>(i + 1);
        c->anguloCorte = angulo;
        c->fantasma = posicionBolaFantasma(objetivo, p);
        c->factorBoca = boca;
        c->distanciaTronera = haciaTronera.length();
        c->puntoTronera = p;
        insertarCandidato(std::move(c), lista);
    }
}

float AIPlayer::puntuarCandidato(const CandidatoTronera& c) {
    if (c.factorBoca < kBocaMinimaPuntuable) return -100.0f;
    // Falls linearly with the cut. A cut of 0.7592 rad, half of kCorteNulo, gives 400 - 200 = 200;
    // the clamp keeps thinner cuts from going negative.
    const double recto =
        std::clamp(400.0 - (c.anguloCorte - std::numbers::pi) * 400.0 / -kCorteNulo, 0.0, 400.0);
    const double centrales = (c.tronera == 2 || c.tronera == 5) ? 100.0 : 0.0;
    // A straight shot at pocket 1, distance 1 and mouth 1.5, scores 50 + 60 + 400 = 510.
    return static_cast<float>(50.0 / c.distanciaTronera + 40.0 * c.factorBoca + recto + centrales);
}

void AIPlayer::insertarCandidato(std::shared_ptr<CandidatoTronera> candidato, ListaCandidatos& lista) {
    const float p = puntuarCandidato(*candidato);
    // Relies on the list being sorted already. Scores are computed afresh here, so changing a
    // listed candidate can break the order.
    const auto pos = std::find_if(lista.begin(), lista.end(),
                                  [p](const std::shared_ptr<CandidatoTronera>& c) { return puntuarCandidato(*c) < p; });
    lista.insert(pos, std::move(candidato));
}

// ---- aim refinement ---------------------------------------------------------------------------

AIPlayer::ResultadoRefinado AIPlayer::refinarGolpe(PlanTiroIA& plan, const Bola& bolaBlanca, const Bola& objetivo) {
    const std::shared_ptr<Taco> tacoIA = getTacoActual();
    if (!tacoIA) throw std::runtime_error("The computer player has no cue");
    if (!mesaIA || !bolasIA) throw std::runtime_error("The computer player has no table");
    if (!plan.candidato) throw std::invalid_argument("A shot plan without a pocket candidate");

    // The strike of a copy of the opponent's cue, aimed as the plan says.
    Taco taco(*tacoIA);
    taco.colocarEnBola(bolaBlanca);
    taco.aplicarApunte(plan.apunte, *mesaIA, *bolasIA);
    ResultadoGolpe golpe;
    calcularGolpeTaco(bolaBlanca, taco, golpe, opcionesIA);

    // The cue ball alone with the object ball, run up to their contact.
    RackBolas bolas(*bolasIA);
    for (Bola& b : bolas.balls)
        if (b.number != bolaBlanca.number && b.number != objetivo.number) b.pocketed = true;
    // Ball numbers serve as indices here, so the rack must hold ball n at position n.
    Bola& blanca = bolas.balls.at(static_cast<std::size_t>(bolaBlanca.number));
    Bola& bola = bolas.balls.at(static_cast<std::size_t>(objetivo.number));
    // Positions come from the arguments, which may differ from those in the private rack.
    blanca.position = bolaBlanca.position;
    bola.position = objetivo.position;
    bola.velocity = bola.spin = Vector3d();
    blanca.velocity = plano(golpe.velocidad);
    blanca.spin = golpe.velocidadAngular;
    blanca.atRest = false;
    SimuladorFisicoBillarAnalitico paso(&bolas, mesaIA);
    // Answering false ends the run at the contact notice, so the cue ball still has the velocity
    // and spin it arrives with.
    const SimuladorFisicoBillarAnalitico::Observador hastaContacto =
        [](SimuladorFisicoBillarAnalitico&, const EventoFisicas& e) { return e.tipo != EventoFisicas::AVISO_CHOQUE; };
    paso.simularHastaReposo(&hastaContacto, nullptr);

    return refinarDesdeContacto(plan, bolaBlanca, objetivo, blanca.velocity, blanca.spin);
}

AIPlayer::ResultadoRefinado AIPlayer::refinarDesdeContacto(PlanTiroIA& plan, const Bola& bolaBlanca,
                                                           const Bola& objetivo, const Vector3d& velocidad,
                                                           const Vector3d& spin) {
    if (!plan.candidato) throw std::invalid_argument("A shot plan without a pocket candidate");
    const CandidatoTronera& c = *plan.candidato;
    const Vector3d o = objetivo.position;
    const Vector3d p = c.puntoTronera;
    Vector3d g = c.fantasma;
    const Vector3d deseada = plano(p.difference(o)).normalized();
    Vector3d d = deseada;
    // The side of the cut: which way the object ball leaves the cue ball's line.
    const double lado = cruzZ(plano(p.difference(g)), plano(g.difference(bolaBlanca.position))) < 0.0 ? -1.0 : 1.0;

    ResultadoRefinado r;
    double k = 1.0;
    for (int pasada = 0; pasada < kPasadasRefinado; ++pasada) {
        lanzarSiInterrumpido();
        r.pasadas = pasada + 1;

        // The contact at the current ghost point: where the object ball goes, and its throw.
        Bola blanca(bolaBlanca);
        // Velocity and spin are the same in each pass; what changes is the ghost point, and with
        // it the line of centres.
        blanca.position = g;
        blanca.velocity = velocidad;
        blanca.spin = spin;
        Bola bola(objetivo);
        bola.velocity = Vector3d();
        bola.spin = Vector3d();
        double desvio = 0.0;
        resolverChoqueMultiple(blanca, bola, blanca.mass, bola.mass, false, &desvio);
        const Vector3d a = plano(bola.velocity).normalized();
        // Without an outgoing direction there is nothing to correct: the loop ends unconverged and
        // r.error keeps the value of the previous pass.
        if ((a.x == 0.0 && a.y == 0.0) || !std::isfinite(desvio)) break;

        // The miss measured at this ghost point; a good enough aim is kept as it is.
        r.error = -lado * cruzZ(deseada, a);
        if (std::fabs(r.error) <= kToleranciaRefinado) {
            r.convergido = true;
            break;
        }
        // Keep turning the same way while short of the line; past it, turn back by less.
        double sentido = 1.0;
        if (pasada > 0 && r.error >= 0.0) {
            k *= 0.8;
            sentido = -1.0;
        }
        // With lado -1 and a throw of 0.05, the first pass turns by +0.05 rad. A first overshoot
        // makes k 0.8 and turns by -0.04 instead.
        d = d.rotatedAboutZ(-lado * desvio * sentido * k);
        g = posicionBolaFantasma(objetivo, o.sum(d));
    }

    // Written whether or not the aim converged, so callers need convergido to tell. An
    // interruption leaves the loop earlier, with the plan unchanged. If the passes run out,
    // r.error belongs to the ghost point before the last turn.
    plan.fantasma = g;
    plan.direccionObjetivo = d;
    plan.apunte.direccion = anguloHacia(bolaBlanca.position, g);
    return r;
}
