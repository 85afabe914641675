// The computer opponent of snooker. For the shot it is asked for, it lists the balls on that the
// cue ball can hit directly (nearest first), every pocket each of them can be potted into
// (straightest cut first), and a stroke for every pot whose cue-ball path is clear: a plain
// stroke with as much draw as still arrives fast enough, or a raised-cue stroke when balls or
// cushions force the cue above 15 degrees. The best-scored plan is corrected for throw, then its
// speed and vertical tip offset are varied and every variation is simulated with the full
// physics on worker threads; the variation that leaves the cue ball best placed for the next
// pot, at the softest speed, wins, and is checked once more with the whole table. Without a pot
// it plays a safety off the nearest ball on or, when no ball on can be hit, a plain stroke beside the
// line to the first red; the opening shot of a frame is a fixed break-off.
//
// The scores are hand-tuned formulas over the geometry of the table (no look-ahead beyond the
// next pot); only the refinement and the final check run the simulator. Thinking happens on the
// opponent's private copy of the balls: the match's balls, its simulator and its cue are never
// touched, except that the chosen aim is set on the opponent's own cue.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "physics/DatosApunteTiro.h"
#include "rules/AIPlayer.h"
#include "rules/PlanTiroIA.h"
#include "rules/ShotTrial.h"

class Bola;
class GeneralSnookerRules;
class RackBolas;
class SimuladorFisicoBillar;
class Taco;
struct CandidatoTronera;

class AIPlayerSnooker : public AIPlayer {
public:
    /// The snooker rule state the search reads.
    struct EstadoReglas {
        bool saque = false;             ///< the coming shot is the break-off
        std::int32_t bolaActual = 1;    ///< the ball on: 1-15 any red, else that colour
        std::int32_t rojas = 15;        ///< reds left on the table
        std::int32_t colorEnJuego = 1;  ///< the snooker state's own ball on (21 the black)
        bool colorLibre = false;        ///< any colour may be played
    };
    /// What a position is judged with: the player, whether only the black is left, whether the
    /// reds were on for the shot being planned, and the cue ball's index.
    struct ContextoEvaluacion {
        AIPlayerSnooker* jugador = nullptr;
        bool soloNegra = false;
        bool rojasEnJuego = false;
        std::size_t blanca = 0;
    };

    /// Default stroke speed of the search, m/s (4 miles per hour).
    static constexpr double VELOCIDAD_BASE = 1.78816;
    /// Default elevation of the search's strokes, degrees.
    static constexpr double ELEVACION_BASE = 0.5;
    /// A cue raised above this many degrees plays the pot with a raised-cue stroke.
    static constexpr double ELEVACION_ALTA = 15.0;
    /// Cuts above this (70 degrees, radians) score -1.
    static constexpr double CORTE_MAXIMO = 1.2217304763960306;

    /// The snooker opponent playing for `reglas` (not owned; its state is read at every
    /// search); its player part as AIPlayer's.
    AIPlayerSnooker(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                    const ListaCatalogo<Flecha>& flechas, GeneralSnookerRules* reglas);
    ~AIPlayerSnooker() override;

    /// The shot for the private balls (see the banner). An interruption ends the search with
    /// the best stroke found so far. Throws std::system_error when a refinement worker cannot
    /// be started and std::runtime_error "The computer player has no cue" without a cue.
    DatosApunteTiro elegirTiro() override;

    /// Workers of the refinement (by default the machine's hardware threads).
    void setHilosRefinado(unsigned hilos) { hilosRefinado_ = hilos; }
    /// The rule state read by the searches: the rule set's when the opponent has one, else
    /// the one given to `setEstadoReglas`.
    EstadoReglas estadoReglas() const;
    /// Fixes the rule state read when the opponent has no rule set.
    void setEstadoReglas(const EstadoReglas& e) { estadoSinReglas_ = e; }

    // ---- targets -------------------------------------------------------------------------------
    /// Copies of the balls of `bolas` that can be the object ball for rule state `e`: in play,
    /// of the kind on (reds; or colours while reds are left, any colour with the free choice,
    /// else the one on) and directly hittable from the cue ball; nearest to the cue ball first.
    std::vector<Bola> buscarObjetivos(const RackBolas& bolas, const EstadoReglas& e, bool rojas) const;

    // ---- plans -----------------------------------------------------------------------------------
    /// The pot of `objetivo` through `c` with a normal cue: the most draw that still reaches the
    /// ghost position fast enough for the cut.
    PlanTiroIA planPot(const Bola& blanca, const Bola& objetivo, const CandidatoTronera& c);
    /// The pot with a raised cue: the tip raised until the cue comes down to 5 degrees, the
    /// speed raised for the elevation.
    PlanTiroIA planPotElevated(const Bola& blanca, const Bola& objetivo, const CandidatoTronera& c);
    /// The lowest tip (from -0.345 r up) whose stroke from `inicio` to `fantasma` still has the
    /// cue ball moving at `minima` m/s or more once the draw has worn off; writes it into
    /// `tip` and the speed measured into `velocidad`.
    bool findDraw(const Vector3d& inicio, const Vector3d& fantasma, double& tip, double& velocidad, double radio,
                  double minima, double mus);
    /// A safety off the first target (nearest): a half-ball contact with side, struck ever
    /// harder until the cue ball comes back within 0.15 m of the baulk cushion. Nothing
    /// without a target.
    std::optional<DatosApunteTiro> planSafety(const std::vector<Bola>& objetivos);
    /// Whether the plan's stroke, simulated with every ball, pots its object ball into its
    /// pocket (any pot without a pocket) before or without the cue ball being pocketed.
    bool checkPlan(const PlanTiroIA& plan);
    /// The throw correction of `plan`: the cue ball's state at contact simulated, the aim
    /// turned until the object ball leaves along the line to the pocket. Returns the plan
    /// with the corrected aim (unchanged without a pocket). Throws ShotThinkingInterrupted.
    PlanTiroIA corregirEfectoTiro(const PlanTiroIA& plan);

    // ---- scores ----------------------------------------------------------------------------------
    /// The score of a plan: 30 without a pocket, -1 beyond a 70-degree cut, else the sum of
    /// nearness, straightness, pocket opening, the angle and the ball's value.
    static double scorePlan(const PlanTiroIA& plan);
    /// The value of the position `bolas` after a trial for the next shot.
    double evaluatePosition(const ContextoEvaluacion& ctx, const RackBolas& bolas);
    /// The best next pot among the colours from the cue ball at index `blanca`.
    double bestNextColour(const RackBolas& bolas, std::size_t blanca);
    /// The best next pot among the reds from the cue ball at index `blanca`.
    double bestNextRed(const RackBolas& bolas, std::size_t blanca);

    // ---- refinement -----------------------------------------------------------------------------
    /// What every trial of one refinement shares (read only).
    struct ContextoTrial {
        std::atomic<std::uint8_t>* parar = nullptr;  ///< the refinement's stop flag
        std::int32_t blanca = 0;                     ///< number of the cue ball
        std::int32_t objetivo = 0;                   ///< number of the object ball
        DatosApunteTiro base{};                      ///< the stroke varied
        ContextoEvaluacion evaluacion;               ///< how positions are judged
        std::vector<Bola> enJuego;                   ///< the balls in play before the shot
    };
    /// Simulates the trial's variation of the base stroke on copies and rates the position;
    /// a trial that finds the stop flag or an interruption is skipped (and stops the rest);
    /// an interruption during the rating skips only this trial.
    ShotTrial runTrial(ShotTrial trial, const ContextoTrial& ctx);
    /// The guard of every trial: when the stop flag is set or `interrumpido` reports an
    /// interruption, the stop flag is set and the trial comes back skipped (aim `base`, score
    /// PUNTUACION_OMITIDO) without running; an interruption raised inside `cuerpo` skips this
    /// trial only and leaves the stop flag alone.
    static ShotTrial vigilarTrial(ShotTrial trial, std::atomic<std::uint8_t>& parar,
                                  const std::function<bool()>& interrumpido, const DatosApunteTiro& base,
                                  const std::function<ShotTrial(ShotTrial)>& cuerpo);
    /// The trials of the variations of `base`, run on the workers; completion order.
    std::vector<ShotTrial> refinar(const ContextoTrial& ctx, bool draw, double radio);

private:
    /// Raises ShotThinkingInterrupted when an interruption is pending (consuming it).
    void comprobarYLanzar();
    /// A copy of the current cue with `apunte` applied against `bolas`.
    Taco tacoCon(const DatosApunteTiro& apunte, const RackBolas& bolas) const;
    /// The current cue; runtime error without one.
    const Taco& taco() const;
    /// The sliding and rolling friction of the table's cloth.
    void friccionesTapete(double& mus, double& mur) const;
    /// The search itself; `mejorHastaAhora` follows the best stroke found so far.
    DatosApunteTiro buscarTiro(const Bola& blanca, const std::vector<Bola>& enJuego, DatosApunteTiro& mejorHastaAhora);
    /// The plain stroke turned off the line to the ball at index 1 (once it is down: to the
    /// nearest ball on for rule state `e`, else the nearest object ball in play).
    DatosApunteTiro apunteSinObjetivo(const Bola& blanca, const EstadoReglas& e) const;
    /// One trial's simulation and rating (runTrial without its guard).
    ShotTrial simularTrial(ShotTrial trial, const ContextoTrial& ctx);
    /// The best value over the targets' free pockets (`rojas`: the red formula).
    double mejorSiguiente(const RackBolas& bolas, std::size_t blanca, bool rojas);

    GeneralSnookerRules* reglasSnooker_ = nullptr;
    unsigned hilosRefinado_;
    EstadoReglas estadoSinReglas_;
};

/// How desirable pocket candidate `c` is for the next shot: 1 - 0.001 d within 0.05 m of the
/// pocket, otherwise 0.3 (1 - 0.9 cut / 1.57) + 0.5 (0.8 - 0.7 (d - 0.1) / 2.9), d being the
/// distance to the pocket (metres) and the cut in radians.
double desirabilityValue(const CandidatoTronera& c);
/// Whether candidate `a` is preferred to `b`: its desirability, in single precision, is
/// strictly greater.
bool pocketDesirability(const CandidatoTronera& a, const CandidatoTronera& b);
