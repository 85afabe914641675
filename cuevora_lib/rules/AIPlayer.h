// The computer opponent's base: a player whose shot the program chooses. It thinks on a private
// copy of the balls (and a private simulator), so that trying shots never disturbs the match,
// and offers every game's shot chooser the geometric building blocks: pocket candidates with
// ghost-ball positions, clear-path and first-ball tests, a candidate score, and a correction of
// the aim for throw by simulating the contact. A search can be interrupted from another thread.
//
// The opponent is a player: its player part is a profile (with that profile's cues, and its
// nickname shown in the match), and it answers the player's questions as a machine does: not a
// person, its own strike switches, a searched shot. The per-game choosers derive from it and
// override `elegirTiro`; the base chooses nothing (an all-zero shot). Geometry is taken in the table plane: positions are ball centres in x and y
// (z of a resting ball is 0), directions are horizontal.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Vector3d.h"
#include "physics/DatosApunteTiro.h"
#include "physics/GeometriaMesa.h"
#include "physics/OpcionesGolpe.h"
#include "players/Jugador.h"
#include "rules/CandidatoTronera.h"
#include "rules/PlanTiroIA.h"

class Bola;
class Flecha;
class Mesa;
class Porra;
class RackBolas;
class ReglasBillar;
class SimuladorFisicoBillar;
class Taco;

class AIPlayer : public Jugador {
public:
    /// A chooser's pocket candidates, best first.
    using ListaCandidatos = std::vector<std::shared_ptr<CandidatoTronera>>;

    /// The smallest angle at the object ball between pocket and cue ball for which a pocket is
    /// a candidate (92 degrees: cuts thinner than 88 degrees are left out), radians.
    static constexpr double kAnguloMinimoCandidato = 1.605702911834783;
    /// The smallest mouth factor for which a pocket is a candidate.
    static constexpr double kBocaMinimaCandidato = 1.2;
    /// Below this mouth factor a candidate scores -100.
    static constexpr double kBocaMinimaPuntuable = 1.05;
    /// The cut (pi minus the angle at the object ball, radians) at which the straightness term
    /// of the score reaches 0 (87 degrees).
    static constexpr double kCorteNulo = 1.5184364492350668;
    /// Most passes of the aim refinement.
    static constexpr int kPasadasRefinado = 200;
    /// The refinement stops once the object ball leaves within this error of the pocket line
    /// (sine of the angle between them).
    static constexpr double kToleranciaRefinado = 0.000001;
    /// Aim directions sampled across a target ball by `rangoAnguloBola`.
    static constexpr int kMuestrasRango = 1000;

    /// The opponent for the rule set `reglas` (not owned; may be null), playing with the
    /// profile in the file `perfil` (UTF-8 path), its cues made of the butts and shafts of the
    /// two catalogues. Without a profile file (`perfil` empty or naming no file) it is a new
    /// profile called `nombre` (name and nickname) with the initial preferences and no cue
    /// until one is given (setTaco). A profile file that fails to load throws the loader's
    /// error, and no opponent is made.
    AIPlayer(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
             const ListaCatalogo<Flecha>& flechas, ReglasBillar* reglas);
    ~AIPlayer() override;
    AIPlayer(const AIPlayer&) = delete;
    AIPlayer& operator=(const AIPlayer&) = delete;

    /// Makes the private, empty venue each opponent owns. The venue lives above the rules: the
    /// content library installs its maker at start-up; until then the venue is a plain element.
    using FabricaEscenario = std::function<std::unique_ptr<ElementoJuego>()>;
    /// Installs the maker (an empty callable puts the plain element back).
    static void instalarFabricaEscenario(FabricaEscenario fabrica);
    /// The opponent's private venue, made by the constructor and handed to its private
    /// simulator, which keeps it for its owner and never reads it.
    ElementoJuego* getEscenarioIA() const { return escenarioIA.get(); }
    /// The private simulator (null before the first `pensar`).
    const SimuladorFisicoBillar* getSimuladorIA() const { return simuladorIA.get(); }

    /// The profile file it was asked to play with, as given.
    const std::string& getPerfil() const { return perfil; }
    /// The rule set that created it.
    ReglasBillar* getReglas() const { return reglasIA; }
    /// The six strike switches of its shots (squirt, aimed speed, no curve fit, direct offsets,
    /// no stroke model, no scatter).
    OpcionesGolpe getOpcionesGolpe() const override { return opcionesIA; }
    /// A machine plays.
    bool esHumano() const override { return false; }

    /// Thinks about a shot for the balls `bolas` on `mesa` at level `nivel` and writes the
    /// chosen shot into `salida` (its padding bytes are left alone). Runs the chooser on a
    /// private copy of the balls with a private simulator over it (made on the first call and
    /// again for another table); an interruption (ShotThinkingInterrupted) or any other error
    /// of the chooser passes to the caller after the private balls are put back in play.
    void pensar(DatosApunteTiro& salida, const RackBolas& bolas, Mesa& mesa, std::int32_t nivel) override;
    /// A new simulator for `bolas` (which must outlive it) on the opponent's table, set up as
    /// the opponent's own: a frame ring of 2 frames 1 ms apart, steps of 0.001 s and a physics
    /// generator of its own. std::runtime_error "The computer player has no table" before the
    /// first `pensar`.
    std::unique_ptr<SimuladorFisicoBillar> crearSimulador(RackBolas& bolas) const;
    /// Asks a running `pensar` to stop; callable from any thread.
    void interrumpir() override;
    /// The per-game chooser, run by `pensar` on the private balls; the base chooses an all-zero
    /// shot.
    virtual DatosApunteTiro elegirTiro();
    /// True exactly once after each `interrumpir` (the request is consumed); false otherwise.
    bool comprobarInterrupcion();

    // ---- building blocks of the choosers ------------------------------------------------------
    /// The aim direction (degrees, 0 to under 360 counter-clockwise from +x) from `desde` to
    /// `hacia` in the table plane; 0 when the points coincide there.
    static double anguloHacia(const Vector3d& desde, const Vector3d& hacia);
    /// Where the cue ball's centre must be at contact to send `bola` towards `punto`: the
    /// ball's position plus two radii along the horizontal direction from `punto` to it.
    static Vector3d posicionBolaFantasma(const Bola& bola, const Vector3d& punto);
    /// How open the pocket's mouth is seen from `bola`: |cos| of the angle between the
    /// direction from the ball to the pocket's aim point and the pocket's facing, times the
    /// opening width over the ball's diameter.
    static double factorBoca(const Bola& bola, const GeometriaMesa::DescriptorTronera& tronera);
    /// Whether a ball can travel from `desde` along the line towards `hasta` (and beyond it)
    /// without meeting any ball in play of `bolas` other than the numbers in `excluidas`, each
    /// taken as a sphere of twice its radius.
    static bool caminoLibre(const std::vector<Bola>& bolas, const std::vector<std::int32_t>& excluidas,
                            const Vector3d& desde, const Vector3d& hasta);
    /// The number of the ball of `lista` (in play, not `bola`) that `bola` moving along
    /// `direccion` meets first, or -1.
    static std::int32_t primeraBolaEnDireccion(const Bola& bola, const std::vector<Bola>& lista,
                                               const Vector3d& direccion);
    /// Samples kMuestrasRango aim directions of the cue ball evenly over [-a, a) about the line
    /// to `objetivo`, a = 0.99 atan(2r / d); writes the first and last offsets (radians) whose
    /// first ball met among the balls in play of `bolas` is the target into `salida`, and
    /// answers whether any was.
    static bool rangoAnguloBola(const Bola& bolaBlanca, const Bola& objetivo, const std::vector<Bola>& bolas,
                                float salida[2]);
    /// The aim direction (degrees) from `bola` to the centre of `objetivo` shifted across the
    /// line of centres by two radii times (1 - |fraccion|): to the right for a positive
    /// fraction, to the left for a negative one (|fraccion| = 1 is a full hit).
    static double anguloParaFraccion(const Bola& bola, const Bola& objetivo, double fraccion);
    /// Adds to `lista` (kept best first) one candidate per pocket of `mesa`, in pocket order,
    /// through which `objetivo` can be potted: a cut of at most 88 degrees from the cue ball at
    /// `posicionBlanca` (any cut when it is null), a mouth factor of at least 1.2 and a clear
    /// path to the aim point past every ball but the cue ball (`bolas`' cue-ball index) and the
    /// object ball.
    static void generarCandidatosTronera(ListaCandidatos& lista, const Bola& objetivo, const RackBolas& bolas,
                                         const GeometriaMesa& mesa, const Vector3d* posicionBlanca);
    /// The score of a candidate: -100 below a mouth factor of 1.05; otherwise
    /// 50 / distance + 40 mouth + the straightness term (400 straight, 0 at an 87-degree cut)
    /// + 100 for pockets 2 and 5.
    static float puntuarCandidato(const CandidatoTronera& candidato);
    /// Inserts `candidato` before the first candidate of `lista` that scores lower, else at the
    /// end (equal scores keep their order).
    static void insertarCandidato(std::shared_ptr<CandidatoTronera> candidato, ListaCandidatos& lista);

    /// Result of an aim refinement.
    struct ResultadoRefinado {
        int pasadas = 0;       ///< passes made
        double error = 0.0;    ///< the last measured error (sine of the miss angle, signed)
        bool convergido = false;  ///< the error came within kToleranciaRefinado
    };
    /// Corrects the plan's aim for the throw of the contact: strikes the cue ball at
    /// `bolaBlanca` with a copy of the opponent's cue aimed by `plan.apunte`, runs the
    /// event-driven stepper on a copy of the private balls holding only the cue ball and
    /// `objetivo` up to their contact, and refines from the cue ball's state there
    /// (`refinarDesdeContacto`). Throws std::runtime_error "The computer player has no cue"
    /// without a cue and "The computer player has no table" before the first `pensar`,
    /// std::out_of_range for ball numbers outside the private set, and ShotThinkingInterrupted.
    ResultadoRefinado refinarGolpe(PlanTiroIA& plan, const Bola& bolaBlanca, const Bola& objetivo);
    /// The refinement passes from a known cue-ball state at contact: repeatedly puts the cue
    /// ball at the plan's ghost point with `velocidad` and `spin` (m/s, rad/s), resolves its
    /// contact with `objetivo`, and turns the ghost point about the object ball until the
    /// object ball leaves along the line to the candidate's pocket point, the turn shrinking
    /// when it overshoots. Writes the ghost point, the desired direction and the shot's
    /// direction into `plan`. Throws ShotThinkingInterrupted when interrupted (checked before
    /// every pass) and std::invalid_argument for a plan without a candidate.
    ResultadoRefinado refinarDesdeContacto(PlanTiroIA& plan, const Bola& bolaBlanca, const Bola& objetivo,
                                           const Vector3d& velocidad, const Vector3d& spin);

protected:
    /// The private copy of the balls (null before the first `pensar`).
    std::unique_ptr<RackBolas> bolasIA;
    /// The table of the shot being thought about.
    Mesa* mesaIA = nullptr;
    /// The private simulator over `bolasIA` (null before the first `pensar`); made again when
    /// the table changes.
    std::unique_ptr<SimuladorFisicoBillar> simuladorIA;
    /// The level given to the last `pensar`.
    std::int32_t nivelIA = 0;
    /// The strike switches of the opponent's shots.
    OpcionesGolpe opcionesIA{1, 1, 0, 1, 1, 0};
    /// The rule set that created the opponent (not owned).
    ReglasBillar* reglasIA = nullptr;
    /// Set by `interrumpir`, consumed by the search.
    std::atomic<bool> interrumpido{false};

private:
    /// Raises ShotThinkingInterrupted when an interruption is pending (consuming it).
    void lanzarSiInterrumpido();

    std::string perfil;
    std::unique_ptr<ElementoJuego> escenarioIA;
    const Mesa* mesaSimulador = nullptr;  ///< the table the private simulator was made for
};
