// The rules interface: the abstract base of every rule set ("8 Ball", "Snooker", "One Pocket",
// the carom games ...). The match engine holds one rule set per match and drives it through a
// fixed virtual interface: it starts each game with iniciarPartida, has every finished shot
// judged by procesarTiro, reads whose turn it is and what may be called from the rules state
// record, and ends games through the game-end step. The renderer draws the rule set's table
// markings, overlay and head-up strip through the same interface, and plays its referee
// speech. The state record (ReglasEstadoData, ReglasEstadoData.h) holds everything that decides
// the game and is serialised with the rule set, so that replays and the remote side rebuild
// the exact state.
//
// The base supplies the common machinery: rules options and turn options, the rules texts,
// the referee's speech, the opening lag, re-spotting balls, the head-up ball colours and a few
// drawing routines. Each rule set supplies the slots marked "pure" and overrides what it needs.
//
// Threads: procesarTiro runs on the match thread under cerrojoReglas (recursive);
// iniciarPartida takes it only around the speech queue. The drawing slots run on the Graphics
// thread and read the state without the lock; the renderer takes cerrojoReglas only to take
// over the speech queue. cerrojoRecursos guards the spoken player names.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/CatalogoElementos.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/Emitter.h"
#include "foundation/EventoTurno.h"
#include "foundation/ProductorEventoBillar.h"
#include "foundation/Serializable.h"
#include "foundation/StringsStore.h"
#include "foundation/Vector3d.h"
#include "physics/AreaRectangulo.h"
#include "physics/AreaY.h"
#include "physics/DatosApunteTiro.h"
#include "players/ParametrosResultado.h"
#include "players/RegistroJugador.h"
#include "rules/ColaLocuciones.h"
#include "rules/DefinicionOpcionTurno.h"
#include "rules/EventosReglas.h"
#include "rules/IconosHUD.h"
#include "rules/OpcionReglaBillar.h"
#include "rules/OpcionTurno.h"

class AIPlayer;
class AudienceBehaviour;
class DibujanteReglas;
class EventoSonido;
class Flecha;
class Porra;
class RackBolas;
class RestriccionesPartida;
class ResultadoPartido;

/// The rules card of a rule set: a title or description, a number (a drill's difficulty) and a
/// picture path.
struct FichaReglas {
    std::string titulo;
    std::uint8_t numero = 0;
    std::string imagen;
};

/// A saved shot: the aiming record of a shot to repeat, its tip offsets in metres. The match
/// restores it on the cue of the next turn (a pending cue state), with the stroke position and
/// the turn start (the shot's seed) of the saved shot, and the named cue when one is named.
struct SavedShotData {
    DatosApunteTiro apunte;
    double posicionGolpe = 0.0;   ///< the cue's stroke position at the shot, metres
    std::int32_t inicioTurno = 0;  ///< the turn start of the shot, wall-clock seconds (its seed)
    std::string taco;             ///< identifier of the cue to take, empty for the cue in use
};

class ReglasBillar : public ElementoJuegoGrafico,
                     public ProductorEventoBillar,
                     public Serializable,
                     public orvan::softarch::events::Emitter<billiardsRules::events::Event> {
public:
    class ReglasEstadoData;

    /// The common turn option: pass the turn (after the lag, the winner may pass the break).
    static constexpr std::uint8_t OPCION_PASAR_TURNO = 0xF0;
    /// Most rules options of a rule set.
    static constexpr std::size_t MAX_OPCIONES = 15;
    /// Most turn-option definitions of a rule set, and most offered options in a serial form.
    static constexpr std::size_t MAX_OPCIONES_TURNO = 12;
    /// Common rules texts used by the base.
    static constexpr std::int32_t TEXTO_FALTA_TIEMPO = 500;  ///< foul: the shot clock ran out
    static constexpr std::int32_t TEXTO_SORTEO = 501;        ///< status text during the lag
    static constexpr std::int32_t TEXTO_PASAR_TURNO = 502;   ///< label of the pass option
    /// Event type of an expired shot clock (the match puts one at the front of the shot).
    static constexpr std::int32_t EV_TIEMPO_AGOTADO = 9;
    /// Height of the markings above the cloth, metres.
    static constexpr float ALTURA_MARCAS = 0.000195f;
    /// Depth of the head-up strips' ball icons, in front of the strip's background.
    static constexpr float PROFUNDIDAD_ICONOS = -0.000195f;

    /// A head-up ball strip as laid out in screen pixels (y up): its background, one icon per
    /// object ball that has head-up colours and, in the games with groups, the marker of the
    /// shooter's group.
    struct TiraHUD {
        /// An RGBA colour, components 0 to 1.
        using Color = std::array<float, 4>;
        /// A ball icon: a square of side 2 mitad centred on (x, y), tinted by its colour.
        struct Icono {
            std::int32_t bola = 0;
            float x = 0.0f;
            float y = 0.0f;
            float mitad = 0.0f;
            Color color{};  ///< tint; the alpha is the icon's opacity (0.85 in play, 0.1 down)
        };
        float limiteHUD = 0.0f;                       ///< lower edge of the strip
        std::array<float, 4> fondo{};                 ///< background: left, top, right, bottom
        std::vector<Icono> iconos;                    ///< in ball order
        bool hayMarca = false;                        ///< a group marker is shown
        std::array<std::array<float, 2>, 3> marca{};  ///< the marker's three corners
    };
    /// The depths at which a head-up strip's parts are drawn.
    struct ProfundidadesTira {
        double fondo = 0.0;                 ///< the background
        float iconos = PROFUNDIDAD_ICONOS;  ///< icons drawn by the rule set's head-up icons
        double cuadros = 0.0;               ///< icons drawn as tinted quads when there are none
    };

    /// Ball number -> the colours of that ball (RGBA, 0 to 1), as the ball set holds them.
    using MapaColoresBolas = std::map<int, std::vector<std::array<float, 4>>>;
    /// Placement-zone record: table size (W, L, 0), head spot, foot spot.
    using ZonaBolaEnMano = std::array<Vector3d, 3>;
    /// A flag of a rule set's state record that keeps the choice of the turn option `clave`
    /// from one shot to the next.
    template <class Estado>
    struct OpcionEnEstado {
        std::uint8_t clave;
        std::uint8_t Estado::*elegida;
    };

    ReglasBillar(const ReglasBillar&) = delete;
    ReglasBillar& operator=(const ReglasBillar&) = delete;
    ~ReglasBillar() override;

    // ---- element slots ----------------------------------------------------------------------
    /// The rule set's display name: text 1 of its own dictionary.
    std::string getNombre() const override;
    /// While a game is on or over: the markings state in (0.75, 0.75, 0.75, 0.45), then
    /// dibujarMarcasMesa.
    void pintar(ContextoDibujo* contexto) override;
    /// Forgets the renderer's ball snapshot. Returns true.
    bool descargarGfx() override;

    // ---- rules slots, in interface order ----------------------------------------------------
    /// 20. Fills the rule set's match restrictions (shot clock); false (the base) when none.
    virtual bool getConfigTiempo(RestriccionesPartida& cfg);
    /// 21. A new crowd behaviour for this rule set, owned by the caller (the base: the generic
    /// crowd, which never reacts).
    virtual AudienceBehaviour* crearPublico();
    /// 22. The sub-rule sets (the base: none).
    virtual std::vector<ReglasBillar*> getSubReglas();
    /// 23. Selects the sub-rule set named `nombre` for the ball set `valor` (the base: nothing).
    virtual void seleccionarSubReglas(const std::string& nombre, RackBolas& valor);
    /// 24. Judges a finished shot: `eventos` in time order, `bolas` as the shot left them,
    /// `bolasAlGolpe` the balls at the stroke (saved just before the cue struck), `bolasAntes`
    /// the balls after the previous shot. A turn option judged without a stroke comes with the
    /// copies of the last real stroke. Holds cerrojoReglas. See ReglasBillar.cpp for the
    /// sequence; no rule set overrides it.
    virtual void procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                              const RackBolas& bolasAntes);
    /// 25. Points to play to (-1: none).
    virtual float getPuntosObjetivo();
    /// 26. Score of side `lado` (-1: none).
    virtual float getPuntuacion(std::int32_t lado);
    /// 27. Whether the coming break is made from a rack template; `punto` then receives the
    /// rack point for balls of radius `radio` on a table `largo` long (the base: false).
    virtual bool saqueConPlantilla(Vector3d& punto, double radio, double largo);
    /// 28. Takes a copy of the ball colours for the head-up strip.
    virtual void setMapaReglas(const MapaColoresBolas& mapa);
    /// 29. Whether the clocks run and the match counts (the base: true).
    virtual bool esPartidaCompetitiva();
    /// 30. Whether the screens show the game as a match (the base: slot 29).
    virtual bool mostrarComoPartida();
    /// 31. Whether the shooting side's next team member takes its next turn (the base: true).
    virtual bool rotarJugadorEquipo();
    /// 32. Whether the match keeps statistics (the base: true).
    virtual bool guardaEstadisticas();
    /// 33. The rules card (the base: empty texts and 0).
    virtual FichaReglas getFicha();
    /// 34. The result of a practice attempt (the base: zeros and empty texts).
    virtual ParametrosResultado getParametrosResultado();
    /// 35. The rule set in force (the base: itself).
    virtual ReglasBillar* getReglasActivas();
    /// 36. The computer opponent plans again and again until asked for the shot (false).
    virtual bool flagReglasA();
    /// 37. Ball in hand anywhere on the table (false).
    virtual bool bolaEnManoEnTodaLaMesa();
    /// 38. Lower edge of the rules strip: screen height minus hudMargen, pixels.
    virtual float getLimiteHUD();
    /// 39. A computer-controlled user of an online match is replaced by this rule set's
    /// computer opponent (false).
    virtual bool flagReglasB();
    /// 40. This rule set's computer opponent, owned by the caller: the base gives the generic
    /// opponent, which knows this rule set. `nombre`, `perfil` and the butt and shaft
    /// catalogues make its player part (AIPlayer); a profile file that fails to load throws.
    virtual AIPlayer* crearJugadorIA(const std::string& nombre, const std::string& perfil,
                                     const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas);
    /// 41. Ball the cue is turned towards when a turn begins (the state's bolaObjetivo).
    virtual std::int32_t getBolaObjetivo();
    /// 42. Calls ball `n` when calls are used and n > 0; answers whether it was taken.
    virtual bool nominarBola(std::int32_t n);
    /// 43. The called ball, -1 when none or when calls are not used.
    virtual std::int32_t getBolaNominada();
    /// 44. Whether shots call a ball.
    virtual bool usaNominacionBola() = 0;
    /// 45. Numbers of the balls still on the table, the cue ball included.
    virtual std::vector<std::int32_t> getBolasNominables(const RackBolas& bolas);
    /// 46. Whether ball `n` may be moved by hand.
    virtual bool permiteMoverBola(std::int32_t n) = 0;
    /// 47. Calls pocket `n` (1-based) when pocket calls are used; answers true.
    virtual bool nominarTronera(std::int32_t n);
    /// 48. The called pocket, -1 when none or when pocket calls are not used.
    virtual std::int32_t getTroneraNominada();
    /// 49. Whether shots call a pocket.
    virtual bool usaNominacionTronera() = 0;
    /// 50. Whether aiming is complete and a stroke may start (true).
    virtual bool finApunte();
    /// 51. The renderer marks the ball the rules designate (true).
    virtual bool flagReglasC();
    /// 52. While a game is on: the markings state, then dibujarOverlayReglas (2D pass).
    virtual void dibujarOverlay();
    /// 53. The match derives the called ball from the aim line (true).
    virtual bool nominacionAutomatica();
    /// 54. A pocket is called after an automatic ball call (true).
    virtual bool flagReglasD();
    /// 55. A shot was fired (the base: nothing).
    virtual void alEjecutarTiro();
    /// 56. The renderer's ball snapshot for the overlay (not owned).
    virtual void setContextoGrafico(const RackBolas* bolas);
    /// 57. Resets the rule set's own state record, then calls refrescarConfiguracion.
    virtual void reiniciarEstado() = 0;
    /// 58. Takes over the option values into the state (the base: nothing).
    virtual void refrescarConfiguracion();
    /// 59. The rule set's rules options, as a new list (the base: none).
    virtual std::vector<OpcionReglaBillar> getDescriptoresOpciones() const;
    /// 60. The placement-zone record for a table `tamano` = (W, L, 0): {tamano, (0, -0.24999 L,
    /// 0), (0, 0.24999 L, 0)}.
    virtual ZonaBolaEnMano getZonaBolaEnMano(const Vector3d& tamano);
    /// 61. The rule set's overlay (the base: nothing).
    virtual void dibujarOverlayReglas();
    /// 62. The rule set's table markings (the base: nothing).
    virtual void dibujarMarcasMesa();
    /// 63. The head-up scale changed (the base: nothing).
    virtual void cambiarEscalaHUD(float escala);
    /// 64. Writes the rule set's current choices into the offered options' flags.
    virtual void escribirOpcionesTurno() = 0;
    /// 65. Copies the offered options' chosen flags into `estado` (the base: nothing).
    virtual void leerOpcionesTurno(ReglasEstadoData& estado) const;
    /// 66. A new copy of the state record.
    virtual std::unique_ptr<ReglasEstadoData> copiarEstado() const = 0;
    /// 67. Defines the rule set's own turn options (definirOpcionTurno).
    virtual void registrarOpcionesTurno() = 0;
    /// 68. Whether the offered option at list position `indice` may take the chosen flag
    /// `elegida` (true).
    virtual bool procesarComando(std::int32_t indice, bool elegida);
    /// 69. Draws the two lag balls.
    virtual void sortearOrden();
    /// 70. Queues the referee's break announcement (callers hold cerrojoReglas).
    virtual void anunciarSaque();
    /// 71. Rewrites textoEstado (the base: nothing).
    virtual void actualizarTextoEstado();
    /// 72. The game was conceded by `lado`: final scores (the base: nothing).
    virtual void adjudicarJuego(std::int32_t lado);
    /// 73. Prepares the break (cue ball in hand ...).
    virtual void prepararSaque(RackBolas& bolas) = 0;
    /// 74. A side's game record as the rule set starts it (the base: the empty record).
    virtual RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro);
    /// 75. The rule set's judgement of a shot (the arguments of procesarTiro).
    virtual void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                             const RackBolas& bolasAntes) = 0;
    /// 76. Racks the balls.
    virtual void colocarBolas(RackBolas& bolas) = 0;
    /// 77. Records the outcome of the game (at least ganador); run once per game by the
    /// game-end step.
    virtual void finalizarJuego() = 0;
    /// 78. Clears the rule set's per-shot data (the base: nothing).
    virtual void reiniciarDatosTiro(RackBolas& bolas);
    /// 79. Gathers the shot's events into the per-shot data (the base: nothing).
    virtual void registrarEventos(const std::vector<EventoTurno>& eventos);
    /// 80. Decides what the next turn aims at (the base: the ball nearest the cue ball).
    virtual void resolverTurno(RackBolas& bolas);
    /// 81. Name of the rule set's texts and speech folders (the base: the unlocalised name).
    virtual std::string getNombreRecursos() const;

    // ---- match start and shot processing ----------------------------------------------------
    /// Starts a game: resets the state, places the balls (or the lag balls), chooses the
    /// breaker, offers the pass option and queues the break announcement. `niveles` and
    /// `valoraciones` need one entry per side ("Not enough player hability levels\n", "Not
    /// enough player ratings\n"); `modoInicio` 0 to 5; `limitesAleatorios`, when it has one
    /// entry per side, bounds one random value per side. Table sizes in metres.
    void iniciarPartida(RackBolas& bolas, std::int32_t numTroneras, bool ofrecerPaso, std::int32_t modoInicio,
                        const std::vector<std::int32_t>& niveles, const std::vector<float>& valoraciones,
                        std::int32_t juegosPorSet, std::int32_t indiceJuego, bool sinAnuncio,
                        std::shared_ptr<ResultadoPartido> resultadoPartido,
                        const std::vector<std::int32_t>& limitesAleatorios, double anchoMesa, double largoMesa);
    /// The game-end step, shared by the rule sets and the match engine: ends the game once
    /// (juegoTerminado set, juegoEnCurso cleared, finalizarJuego called).
    void finalizarPartida();
    /// Side `lado` concedes: the game-end step, the next side wins, the concession is recorded
    /// and adjudicarJuego(lado) is called. std::out_of_range for a side that does not exist.
    void concederJuego(std::int32_t lado);
    /// Records a foul of the shot when `hay` and none was recorded yet: the shooter's foul count
    /// rises, bolaEnManoCocina is cleared, falta set and textoFalta = `idTexto`. Returns whether
    /// it recorded it.
    bool registrarFalta(bool hay, std::int32_t idTexto);

    // ---- options and turn options -----------------------------------------------------------
    /// Index of the option whose key is exactly `name`; runtime error "Rules option " + name +
    /// " not found in rules " + getNombre() when none.
    std::int32_t buscarOpcion(const std::string& name) const;
    /// Current value of the option `name` (buscarOpcion's errors).
    std::int32_t valorOpcion(const std::string& name) const;
    /// Defines the common pass option and then the rule set's own (registrarOpcionesTurno).
    void reiniciarOpcionesTurno();
    /// Defines (or redefines) the turn option `clave`; "Max rules turn options reached" beyond
    /// limiteDefinicionesTurno definitions (12 unless the rule set says otherwise).
    void definirOpcionTurno(std::uint8_t clave, std::int32_t valor, const std::string& texto);
    /// Offers turn option `clave` for the coming shot (clearing its choice when already
    /// offered); std::out_of_range "invalid map<K, T> key" for an undefined key.
    void activarOpcionTurno(std::uint8_t clave);
    /// A copy of the offered option numbered `numero`; std::out_of_range "Option out of range"
    /// when none is.
    OpcionTurno getOpcionTurno(std::int32_t numero) const;

    // ---- texts and speech -------------------------------------------------------------------
    /// Loads the common rules texts, the rule set's texts and its help (each from its "_dev"
    /// folder when its own folder fails) and translates the option labels.
    void cargarTextos();
    /// The text of the last foul (state's textoFalta): from the rule set's texts, else the
    /// common texts.
    std::string getTextoFalta() const;
    /// A common rules text.
    static std::string textoComun(std::int32_t id);
    /// Registers the spoken name of side `lado` (possessive form when `posesivo`).
    void registrarRecurso(std::shared_ptr<EventoSonido> sonido, std::int32_t lado, bool posesivo);
    /// The spoken name of side `lado`: the registered one, else "player_1"/"player_2" (with
    /// "p" when possessive) for sides 0 and 1; null for other sides.
    std::shared_ptr<EventoSonido> getLocucionJugador(std::int32_t lado, bool posesivo) const;
    /// The spoken number `n`.
    std::shared_ptr<EventoSonido> getLocucionNumero(bool posesivo, std::int32_t n) const;
    /// The rule set's own speech "rules/" + getNombreRecursos() + "/" + `nombre`; null on error.
    std::shared_ptr<EventoSonido> getLocucionReglas(const std::string& nombre) const;
    /// Queues `sonido` with `prioridad` when there is one (empty entries are skipped).
    void encolarLocucion(const std::shared_ptr<EventoSonido>& sonido, std::int32_t prioridad);
    /// The speech queue as it stands, emptied (the renderer's take-over, under cerrojoReglas).
    ColaLocuciones tomarLocuciones();

    // ---- balls -----------------------------------------------------------------------------
    /// Every ball stopped, numbered by its index, parked at (20·index, 20, 20) and turned at
    /// random.
    void reiniciarBolasRack(RackBolas& bolas);
    /// Puts ball `indice` back at the free place nearest `punto` (within the table of `zona`),
    /// reset, turned at random; the cue ball's marks fade. "Unable to position ball " + indice
    /// when no place is found; std::out_of_range for an index not in the set.
    void reponerBola(const Vector3d& punto, const ZonaBolaEnMano& zona, std::int32_t indice, RackBolas& bolas);
    /// Re-spots ball `indice` on the long string from the foot spot: towards the foot cushion,
    /// else towards the head cushion.
    void reponerEnLineaPie(std::int32_t indice, RackBolas& bolas);
    /// Re-spots ball `indice` on the line x = punto.x from `punto`: towards +y, else -y, keeping
    /// `separacion` metres from other balls, within a table `largo` long.
    void reponerEnPunto(RackBolas& bolas, double separacion, std::int32_t indice, const Vector3d& punto,
                        double largo);
    /// Whether ball `indice` at `punto` would come within 0.00001 m of touching another ball.
    bool solapaOtraBola(const RackBolas& bolas, std::int32_t indice, const Vector3d& punto) const;
    /// The two RGB colours (0 to 1) of ball `numero`'s head-up icon in this rule set's palette.
    void coloresBolaHUD(std::int32_t numero, std::array<float, 3>& principal, std::array<float, 3>& secundario) const;

    // ---- drawing (through the installed DibujanteReglas) ------------------------------------
    /// Installs the renderer's drawing interface for every rule set (null: draw nothing).
    static void setDibujante(DibujanteReglas* dibujante);
    /// The installed drawing interface, or null.
    static DibujanteReglas* getDibujante();
    /// Installs the renderer's factory of head-up ball icons for every rule set (empty: none).
    static void setFabricaIconos(FabricaIconosHUD fabrica);
    /// Icons of `tipo` for the HUD scale `escala` from the installed factory; null without one.
    static std::unique_ptr<IconosHUD> crearIconos(IconosHUD::Tipo tipo, float escala);
    /// A line on the cloth, 0.0009 m wide, as two triangles.
    void dibujarLinea(float x1, float y1, float x2, float y2);
    /// A filled disc on the cloth of 36 triangles.
    void dibujarDisco(float radio, float x, float y);
    /// An arc of radius `radio` about (x, y) from `desde` to `hasta` degrees, in chords of at
    /// most 5 degrees, each a strip `ancho` wide.
    void dibujarArco(float radio, float desde, float hasta, float x, float y, float ancho);
    /// A screen quad centred on `centro`, `tamano` to each side, textured (0,1) (1,1) (1,0) (0,0)
    /// from the top left corner clockwise.
    void drawTexturedQuad(const Vector3d& centro, const Vector3d& tamano);
    /// Draws strip `tira` through `dibujante` at depths `z`: the background in dark translucent
    /// black, each icon through `iconos` (or, without icons, as a quad in the icon's tint) and
    /// the group marker in white.
    void dibujarTiraHUD(DibujanteReglas& dibujante, const TiraHUD& tira, IconosHUD* iconos,
                        const ProfundidadesTira& z);

    // ---- saved shot and records -------------------------------------------------------------
    /// A saved shot from `apunte` with the tip offsets `desvioX`, `desvioY` (in ball radii)
    /// scaled by radioBola.
    SavedShotData crearTiroGuardado(const DatosApunteTiro& apunte, double desvioX, double desvioY) const;
    /// Keeps a shared copy of `tiro`, replacing the previous one.
    void setTiroGuardado(const SavedShotData& tiro);
    /// The shot that a cue-data event (type 35) records: its aim, its tip offsets, its stroke
    /// position and its seed; null for any other event or one without its cue block.
    std::shared_ptr<SavedShotData> tiroDeEvento(const EventoTurno& evento) const;
    /// Reads a shot's events for the training sets: sets `blancaPerdida` when the cue ball was
    /// potted or left the table, and keeps in `tiro` the shot the last cue-data event records.
    void leerTiroYBlanca(const std::vector<EventoTurno>& eventos, bool& blancaPerdida,
                         std::shared_ptr<SavedShotData>& tiro) const;
    /// The empty game record passed through normalizarRegistroJugador.
    RegistroJugador registroJugadorVacio();

    // ---- serialised form --------------------------------------------------------------------
    /// A copy of the state with the chosen and offered turn options, the rules' random
    /// generator and the per-side random values. "Too many rules turn options." when more than
    /// 12 options are offered.
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the same; the rule set changes only when the whole form reads well (BadRecord
    /// otherwise, also for sides, balls or turn-option keys this rule set does not have).
    ByteCursor& deserialize(ByteCursor& cursor) override;

    // ---- members ----------------------------------------------------------------------------
    AreaY zonaMesa;                      ///< ball in hand anywhere: centre 0, height L + 0.25
    AreaY zonaCocina;                    ///< ball in hand behind the head string
    AreaRectangulo zonaRectangulo;       ///< the break box behind the head string
    double largoMesa = 0.0;              ///< playing length L (along y), metres
    double anchoMesa = 0.0;              ///< playing width W (along x), metres
    double radioBola = 0.0;              ///< radius of ball 1 of the set, metres
    std::int32_t numTroneras = 0;        ///< pockets of the table
    std::int32_t numBolas;               ///< balls of the game, the cue ball included
    std::int16_t numJugadores;           ///< sides
    std::shared_ptr<ResultadoPartido> resultadoPartido;  ///< the match result (never changed here)
    std::uint8_t juegoEnCurso = 0;       ///< a game is being played
    std::vector<std::int32_t> nivelesJugador;     ///< ability level per side
    std::vector<float> valoracionesJugador;       ///< rating per side
    std::vector<OpcionTurno> opcionesTurnoActivas;  ///< turn options offered for the coming shot
    StringsStore diccionarioReglas;      ///< the rule set's own texts
    StringsStore diccionarioAyuda;       ///< its help texts
    std::shared_ptr<SavedShotData> tiroGuardado;  ///< a saved shot
    float hudX = 0.0f;                   ///< rules strip: left edge, pixels (written by the renderer)
    float hudMargen = 0.0f;              ///< rules strip: top margin, pixels
    std::array<float, 3> hudOtros{};     ///< further layout values of the renderer
    float hudAncho = 0.0f;               ///< rules strip: width, pixels
    float escalaHUD = 1.0f;              ///< scale of the head-up strip
    ColaLocuciones locuciones;           ///< the referee speech queue
    MapaColoresBolas coloresBolasHUD;    ///< ball colours for the head-up strip
    const RackBolas* contextoGrafico = nullptr;  ///< the renderer's current ball snapshot
    ZonaBolaEnMano zonaBolaEnMano{};     ///< table size, head spot, foot spot
    std::map<std::int32_t, std::shared_ptr<EventoSonido>> locucionesNombre;          ///< spoken names by side
    std::map<std::int32_t, std::shared_ptr<EventoSonido>> locucionesNombrePosesivo;  ///< possessive forms
    mutable std::recursive_mutex cerrojoReglas;  ///< held by procesarTiro and the speech take-over
    mutable std::mutex cerrojoRecursos;          ///< guards the spoken names
    ReglasEstadoData* estado;            ///< the rule set's state record (a member of the rule set)
    std::uint8_t turnoPasado = 0;        ///< the turn already passed during the shot being judged
    std::vector<std::int32_t> valoresAleatoriosJugador;  ///< one random value per side
    std::int32_t juegosPorSet = 0;       ///< games per set of the match
    std::int32_t indiceJuego = 0;        ///< index of the current game, from 0
    std::map<std::uint8_t, DefinicionOpcionTurno> definicionesOpcionesTurno;  ///< turn options by key
    std::string textoEstado;             ///< status text of the head-up display
    std::array<std::int32_t, MAX_OPCIONES> valoresOpciones{};  ///< current value per option index
    std::vector<OpcionReglaBillar> opciones;  ///< the options (labels translated)

protected:
    // A drill set runs its current drill's judging steps (prepararEvaluacion,
    // aplicarOpcionesTurno) in place of its own.
    friend class ReglasDrills;

    /// A rule set named `nombre` of family `familia` ("pool", "snooker" ...) with `numBolas`
    /// balls (the cue ball included) and `numJugadores` sides. `estado` is the rule set's own
    /// state record, a member of the derived object; the base keeps the pointer and does not
    /// touch the record while constructing. `opciones` is the rule set's option list.
    /// "Max rules options reached" beyond 15 options; std::invalid_argument for no state, no
    /// side or no ball.
    ReglasBillar(ReglasEstadoData* estado, const std::string& nombre, const std::string& familia,
                 std::int32_t numBolas, std::int16_t numJugadores, const std::vector<OpcionReglaBillar>& opciones);

    /// Constructor step: loads the texts (a missing folder leaves them empty here; the next
    /// load reports it), checks the limits and takes the default values.
    void reiniciarOpciones();
    /// Before judging: falta, mensajePendiente and tiempoAgotado cleared, no ball placeable,
    /// reiniciarDatosTiro.
    void prepararEvaluacion(RackBolas& bolas);
    /// Reads the chosen turn options, the shot clock and the pass option; answers whether the
    /// shot is to be judged.
    bool aplicarOpcionesTurno(const std::vector<EventoTurno>& eventos);
    /// The opening lag's share of procesarTiro; answers whether it handled the shot.
    bool procesarTiroSorteo(const std::vector<EventoTurno>& eventos, RackBolas& bolas);
    /// Verdict of one lag shot of ball `bola` (LagInfo::Veredicto).
    std::int32_t veredictoSorteo(const std::vector<EventoTurno>& eventos, const RackBolas& bolas,
                                 std::size_t bola) const;
    /// Takes every ball off the table and puts the two lag balls behind the head string.
    void colocarBolasSorteo(RackBolas& bolas);
    /// Chooses the side that breaks by modoInicio and draws the per-side random values.
    void elegirSaque(const std::vector<std::int32_t>& limitesAleatorios);
    /// The side index that shoots, checked against the sides.
    std::size_t ladoActual() const;
    /// The record of side `lado` (0 or 1) in the game result.
    RegistroJugador& registro(std::size_t lado);
    /// The turn goes to the next side, at most once per judged shot.
    void pasarTurno();
    /// Shows message text `id` to the players for DURACION_MENSAJE milliseconds.
    void mostrarMensaje(std::int32_t id);
    /// The referee's opening words before a break: thanks, or a moment of silence, then a pause.
    void agradecerAntesDelSaque();

    /// Each offered turn option takes its choice from its flag in `estado`.
    template <class Estado>
    void escribirElegidas(const Estado& estado, std::span<const OpcionEnEstado<std::type_identity_t<Estado>>> flags) {
        for (OpcionTurno& opcion : opcionesTurnoActivas)
            for (const OpcionEnEstado<Estado>& f : flags)
                if (opcion.clave == f.clave) opcion.elegida = estado.*f.elegida;
    }
    /// Each offered turn option's choice goes to its flag in `estado`: as it stands, or as 0
    /// or 1 with `ceroOUno`.
    template <class Estado>
    void leerElegidas(Estado& estado, std::span<const OpcionEnEstado<std::type_identity_t<Estado>>> flags,
                      bool ceroOUno) const {
        for (const OpcionTurno& opcion : opcionesTurnoActivas)
            for (const OpcionEnEstado<Estado>& f : flags)
                if (opcion.clave == f.clave) estado.*f.elegida = ceroOUno ? (opcion.elegida ? 1 : 0) : opcion.elegida;
    }

    /// How long a message for the players shows, milliseconds.
    static constexpr std::int32_t DURACION_MENSAJE = 6000;

    /// Most turn-option definitions, the pass option included. A rule set with a paged menu
    /// of more options raises it in its constructor; at most MAX_OPCIONES_TURNO of them are
    /// ever offered at once.
    std::size_t limiteDefinicionesTurno = MAX_OPCIONES_TURNO;

private:
    std::vector<OpcionReglaBillar> opcionesDeclaradas_;  // labels as declared (text ids)
};
