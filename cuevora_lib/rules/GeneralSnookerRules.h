// The snooker rule base: judges every snooker shot (reds and colours, the ball on, fouls and
// their values, points and breaks, the free ball, misses with the replacement of the balls, the
// re-spotted black, frame end and concession), keeps the snooker state record and drives the
// three turn options of the incoming player after a foul (play on from here, replace the balls,
// end the frame). It also holds the table geometry of snooker: the colour spots and their
// re-spotting order, the rack, the cue ball in hand in the D, the markings, the snookered test
// and the miss decision; and its presentation: the head-up overlay's layout, the referee's calls.
//
// The standard game (ReglasSnooker) and the variants with other numbers of reds derive from it
// and differ only in their options, their rack and their shot clock.
//
// Threads: every judging operation runs on the match thread inside procesarTiro (or
// iniciarPartida) under cerrojoReglas. The drawing slots run on the Graphics thread and read
// the state without the lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Emitter.h"
#include "foundation/EventoTurno.h"
#include "foundation/Vector3d.h"
#include "rules/OverlaySnooker.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "rules/SnookerFreeBall.h"

class Area;
class AreaSemiCirculo;
class Bola;
class GeometriaMesa;
class RackBolas;
struct BilliardsEventsContext;

class GeneralSnookerRules : public ReglasBillar {
public:
    // ---- the snooker set --------------------------------------------------------------------
    /// Balls of a snooker game: the cue ball 0, reds 1-15, colours 16-21.
    static constexpr std::int32_t NUM_BOLAS = 22;
    /// Most reds.
    static constexpr std::int32_t MAX_ROJAS = 15;
    static constexpr std::int32_t AMARILLA = 16;  ///< yellow
    static constexpr std::int32_t VERDE = 17;     ///< green
    static constexpr std::int32_t MARRON = 18;    ///< brown
    static constexpr std::int32_t AZUL = 19;      ///< blue
    static constexpr std::int32_t ROSA = 20;      ///< pink
    static constexpr std::int32_t NEGRA = 21;     ///< black
    /// The record-size constant of the snooker state record.
    static constexpr std::int32_t TAMANO_ESTADO = 274;

    // ---- turn options (keys) ----------------------------------------------------------------
    static constexpr std::uint8_t OPCION_REPETIR = 0;   ///< the offender plays again from here
    static constexpr std::uint8_t OPCION_REPONER = 1;   ///< the balls are replaced, the offender plays again
    static constexpr std::uint8_t OPCION_TERMINAR = 2;  ///< the frame ends now

    // ---- foul codes (ids of the rules dictionary) -------------------------------------------
    static constexpr std::int32_t FALTA_TIEMPO = 2;              ///< the shot clock ran out
    static constexpr std::int32_t FALTA_BLANCA_EMBOCADA = 3;     ///< cue ball pocketed
    static constexpr std::int32_t FALTA_BOLA_FUERA = 4;          ///< a ball left the table
    static constexpr std::int32_t FALTA_SIN_CONTACTO = 5;        ///< no ball hit
    static constexpr std::int32_t FALTA_BOLA_EQUIVOCADA = 6;     ///< wrong ball hit first
    static constexpr std::int32_t FALTA_COLOR_EMBOCADO = 7;      ///< a colour not on pocketed
    static constexpr std::int32_t FALTA_ROJA_EMBOCADA = 8;       ///< a red pocketed while on a colour
    static constexpr std::int32_t FALTA_SNOOKER_BOLA_LIBRE = 10; ///< snookered behind the free ball
    static constexpr std::int32_t FALTA_MISS = 12;               ///< foul and a miss
    static constexpr std::int32_t FALTA_BOLA_PEGADA = 16;        ///< touching ball hit without playing away
    static constexpr std::int32_t FALTA_SALTO = 17;              ///< the cue ball jumped over a ball
    static constexpr std::int32_t FALTA_SNOOKER_TRAS_COLOR = 20; ///< snookered behind the nominated colour

    // ---- announcements (mensajeId) ----------------------------------------------------------
    static constexpr std::int32_t AVISO_BOLA_LIBRE = 9;     ///< free ball
    static constexpr std::int32_t AVISO_TERCER_MISS = 14;   ///< another miss loses the frame
    static constexpr std::int32_t AVISO_BOLA_PEGADA = 15;   ///< touching ball

    // ---- referee calls (ids of the call map) ------------------------------------------------
    enum LlamadaArbitro : std::int32_t {
        LLAMADA_FALTA_Y_MISS = 0,          ///< "foul_and_miss.ogg"
        LLAMADA_BOLA_LIBRE = 1,            ///< "freeball.ogg"
        LLAMADA_BOLA_PEGADA = 2,           ///< "touching_ball.ogg"
        LLAMADA_FRAME = 3,                 ///< "frame.ogg"
        LLAMADA_CONCEDE_FRAME = 4,         ///< "concede_frame.ogg"
        LLAMADA_CONCEDE_FRAME_PARTIDO = 5, ///< "concede_frame_match.ogg"
        LLAMADA_GANA_FRAME = 6,            ///< "frame_win.ogg"
        LLAMADA_GANA_PARTIDO = 7,          ///< "match_win.ogg"
    };
    /// The sound file of each referee call, in the rules' speech folder.
    static const std::array<const char*, 8> ARCHIVOS_LLAMADAS;

    /// Keys of the rules options.
    static constexpr const char* MISS_LEVEL_ROOKIE = "MISS_LEVEL_ROOKIE";
    static constexpr const char* MISS_LEVEL_AMATEUR = "MISS_LEVEL_AMATEUR";
    static constexpr const char* MISS_LEVEL_PRO = "MISS_LEVEL_PRO";
    static constexpr const char* MISS_LEVEL_WC = "MISS_LEVEL_WC";
    static constexpr const char* MISS_LEVEL_RATING = "MISS_LEVEL_RATING";
    static constexpr const char* MAX_REPLACES = "MAX_REPLACES";

    /// The snooker state record: the base record followed by the ball on, the reds left, the
    /// colour choice, the free ball, which balls are on the table, the turn-option choices, the
    /// miss counts and replacements, the current breaks and the touching ball. Record-size
    /// constant 274.
    class ReglasEstadoDataSnooker : public ReglasEstadoData {
    public:
        /// Bytes the snooker fields add to the base record's serial form.
        static constexpr std::size_t TAMANO_SERIE_PROPIO = 3 + 22 + 5 + 2 + 4 + 3 + 14 + 2 + 4 + SnookerFreeBall::TAMANO_SERIE;

        /// The reset values with tamano 274.
        ReglasEstadoDataSnooker();
        ReglasEstadoDataSnooker(const ReglasEstadoDataSnooker&) = default;
        ReglasEstadoDataSnooker& operator=(const ReglasEstadoDataSnooker&) = default;
        ~ReglasEstadoDataSnooker() override = default;

        /// The base reset, the game result's points flag set, the unnamed base byte cleared,
        /// then the snooker reset values.
        void reiniciarSnooker();

        /// The base record, then the snooker fields in their serial order (snookerDetrasPermitido
        /// before blancaEnD; the free ball behind its version word).
        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the same. BadRecord, leaving the record as it was, for short bytes, the base
        /// record's errors, or values no writer writes (more than 15 reds, a ball on outside
        /// 1-21, flags other than 0 and 1, a touching ball outside 1-21 ...).
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::uint8_t rojasEnMesa = 15;             ///< reds still on the table
        std::int8_t bolaEnJuego = 1;               ///< the ball on: 1-15 any red, 16-21 that colour
        std::uint8_t colorLibre = 0;               ///< the striker may nominate any colour
        SnookerFreeBall bolaLibre;                 ///< the free ball of the next shot
        std::array<std::uint8_t, 22> enMesa{};     ///< per ball, on the table
        std::uint8_t opcionRepetir = 0;            ///< turn option 0 chosen
        std::uint8_t opcionReponer = 0;            ///< turn option 1 chosen
        std::uint8_t opcionTerminar = 0;           ///< turn option 2 chosen
        std::uint8_t blancaEnD = 0;                ///< the cue ball is in hand in the D
        std::uint8_t snookerDetrasPermitido = 1;   ///< snookers behind a nominated colour are allowed
        std::array<std::uint8_t, 2> fallosSeguidos{};     ///< per side, misses towards the three-miss rule
        std::array<std::uint16_t, 2> reposiciones{};      ///< per side, replacements in the current run
        std::array<std::uint8_t, 3> estadoAntesDelFallo{0, 1, 1};  ///< colorLibre, bolaEnJuego, bolaNominada kept for a replacement
        std::array<std::array<std::uint8_t, 7>, 2> bolasTacada{};  ///< per side, balls of the current break: reds, yellow .. black
        std::int8_t bolaPegada = -1;               ///< object ball touching the cue ball, -1 none
        std::uint8_t faltaTiempoAnterior = 0;      ///< the previous judged shot ran out of time
    };

    /// Receives the head-up overlay's layout each time the rule set draws it (the renderer
    /// installs one on the Graphics thread; with none installed nothing is drawn).
    using SumideroOverlay = std::function<void(const OverlaySnooker&)>;

    ~GeneralSnookerRules() override;

    // ---- values -----------------------------------------------------------------------------
    /// Value of ball n: 0 for the cue ball, 1 for a red, n - 14 for a colour, 0 otherwise.
    static std::int32_t valorBola(std::int32_t n);
    /// Ball n is a red (1-15).
    static bool esRoja(std::int32_t n) { return n >= 1 && n <= MAX_ROJAS; }
    /// Ball n is a colour (16-21).
    static bool esColor(std::int32_t n) { return n >= AMARILLA && n <= NEGRA; }

    /// The snooker state record.
    ReglasEstadoDataSnooker& estadoSnooker() { return estadoSnooker_; }
    const ReglasEstadoDataSnooker& estadoSnooker() const { return estadoSnooker_; }

    /// The table whose jaws and cushions the reachability tests consult (not owned; null: the
    /// tests look at the balls only). The match sets it with the table of the game.
    void setGeometriaMesa(const GeometriaMesa* mesa) { geometriaMesa_ = mesa; }

    // ---- slots ------------------------------------------------------------------------------
    /// 15. Loads the referee calls (and the head-up font size); true.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// 16. Empties the call map and forgets the renderer's ball snapshot; true.
    bool descargarGfx() override;
    /// 21. A snooker crowd bound to this rule set, owned by the caller.
    AudienceBehaviour* crearPublico() override;
    /// 26. Side i's highest break.
    float getPuntuacion(std::int32_t lado) override;
    bool nominarBola(std::int32_t n) override;
    bool usaNominacionBola() override { return true; }
    std::vector<std::int32_t> getBolasNominables(const RackBolas& bolas) override;
    bool permiteMoverBola(std::int32_t) override { return false; }
    bool usaNominacionTronera() override { return false; }
    bool flagReglasC() override { return false; }
    void reiniciarEstado() override;
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override;
    /// {size, size·(0, -0.29349957971420565, 0), size·(0, 0.25, 0)}: the baulk point and the
    /// pink spot.
    ZonaBolaEnMano getZonaBolaEnMano(const Vector3d& tamano) override;
    void dibujarOverlayReglas() override;
    void dibujarMarcasMesa() override;
    void cambiarEscalaHUD(float escala) override;
    void escribirOpcionesTurno() override;
    void leerOpcionesTurno(ReglasEstadoData& estado) const override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void registrarOpcionesTurno() override;
    void anunciarSaque() override;
    void actualizarTextoEstado() override;
    void adjudicarJuego(std::int32_t lado) override;
    void prepararSaque(RackBolas& bolas) override;
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// Racks 15 reds.
    void colocarBolas(RackBolas& bolas) override;
    void finalizarJuego() override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    /// The ball the cue turns towards: the ball on.
    void resolverTurno(RackBolas& bolas) override;

    // ---- table geometry ---------------------------------------------------------------------
    /// Spot of colour `bola` (16-21) on the table of zonaBolaEnMano; runtime error "Invalid
    /// snooker colour ball number" for any other number.
    Vector3d getPuntoColor(std::int32_t bola) const { return getPuntoColor(bola, zonaBolaEnMano); }
    /// The same on the table of the zone record `zona` (table size first).
    static Vector3d getPuntoColor(std::int32_t bola, const ZonaBolaEnMano& zona);
    /// The snooker zone record of a table of size `tamano`: the size, the baulk point and the
    /// pink spot.
    static ZonaBolaEnMano zonaSnooker(const Vector3d& tamano);
    /// Calls `f` with each colour number, yellow (16) to black (21).
    static void paraCadaColor(const std::function<void(std::int32_t)>& f);
    /// Calls `f` with each red number, 1 to 15.
    static void paraCadaRoja(const std::function<void(std::int32_t)>& f);
    /// reponerColor for any rule set `reglas` on the table of `zona` (balls without a ball of
    /// that number in the set take `radio` for the spot test).
    static bool reponerColor(ReglasBillar& reglas, const ZonaBolaEnMano& zona, std::int32_t bola, RackBolas& bolas,
                             bool fallBack);
    /// The snooker markings (baulk line, D, spot marks) of the table of `zona`, drawn through
    /// `reglas` for a game of `numBolas` balls.
    static void dibujarMarcasSnooker(ReglasBillar& reglas, const ZonaBolaEnMano& zona, std::int32_t numBolas);
    /// Re-spots colour `bola`: on its own spot when free (true); otherwise, with `fallBack`, on
    /// the highest free spot, else as near its own spot as possible along the long axis; without
    /// it nothing moves. Answers whether the colour went to its own spot.
    bool reponerColor(std::int32_t bola, RackBolas& bolas, bool fallBack) {
        return reponerColor(*this, zonaBolaEnMano, bola, bolas, fallBack);
    }
    /// Whether a ball on the table other than `bola` covers `punto` for a ball of `bola`'s radius.
    bool puntoOcupado(const Vector3d& punto, std::int32_t bola, const RackBolas& bolas) const {
        return puntoOcupado(punto, bola, bolas, radioBola);
    }
    /// The same, a ball number not in the set taking the radius `radio`.
    static bool puntoOcupado(const Vector3d& punto, std::int32_t bola, const RackBolas& bolas, double radio);
    /// The cue ball in hand in the D, at the first free place (it stays when none is free).
    void colocarBlancaEnD(RackBolas& bolas);
    /// A new D (half disc of radius W/6 on the baulk line's centre, towards the baulk cushion).
    std::shared_ptr<AreaSemiCirculo> crearD() const;
    /// Racks a frame with `rojas` reds (0-15; whole triangle rows) and the six colours on their
    /// spots, the cue ball in hand in the D. std::runtime_error "Ball set too small for the
    /// rack" for a set of fewer than 22 balls, std::invalid_argument for a count outside 0-15.
    void colocarBolasSnooker(RackBolas& bolas, std::int32_t rojas);

    // ---- snookers, free ball and misses -----------------------------------------------------
    /// Whether the cue ball is snookered on `objetivo` by a ball of `obstaculos` (either extreme
    /// edge of the target blocked, or the contact position occupied). `bloqueo` receives the
    /// nearest obstructing ball (-1 none).
    static bool snookerSobreBola(const Bola& blanca, const Bola& objetivo, const std::vector<Bola>& obstaculos,
                                 std::int32_t* bloqueo);
    /// Whether the cue ball is snookered on the ball on `bolaOn` (on every red when it is a red).
    /// When it is, `libre` (when given) receives the ball on, the nearest obstructing ball and
    /// the in-force flag.
    bool estaSnookeado(const RackBolas& bolas, std::int32_t bolaOn, SnookerFreeBall* libre) const;
    /// Whether the cue ball, moved to every free point of its placement area (a 0.005 m grid),
    /// is snookered on `bolaOn` from each of them; the cue ball is put back.
    bool snookeadoDesdeTodaLaZona(RackBolas& bolas, std::int32_t bolaOn) const;
    /// The free-ball award and the fouls 10 and 20 after the pots and the new ball on.
    /// `puntosFalta` is raised with any foul marked; `anunciar` receives whether a free ball
    /// is awarded.
    void comprobarBolaLibre(RackBolas& bolas, bool turnoPasa, std::int32_t& puntosFalta, bool& anunciar);
    /// Whether a ball on can be hit directly: full-ball (nothing in the way of the line of
    /// centres and no jaw or cushion) or, without `bolaLlena`, on some part of it.
    bool bolaEnJuegoAlcanzable(const RackBolas& bolas, bool bolaLlena) const;
    /// Miss level 0-3 of `lado` from the miss options (and its ability level with the rating
    /// option); runtime error "Invalid player level." when none applies.
    std::int32_t nivelMiss(std::int32_t lado) const;
    /// Whether the contact foul of the shooter is a miss, judged on the balls at the stroke.
    /// Runtime error "Invalid player level" when the level matches no option.
    bool esMiss(const RackBolas& bolasAlGolpe, std::int32_t puntosFalta) const;
    /// Points still on the table: the colours on it, 8 per red, and 7 while a colour is free.
    std::int32_t puntosRestantes() const;

    // ---- presentation -----------------------------------------------------------------------
    /// Queues the referee's calls after a shot.
    void locucionesTiro(bool miss, bool bolaLibreAnunciada, std::int32_t puntosFalta);
    /// The head-up overlay for a screen of height `alto` pixels (the current break, the ball
    /// on, the difference, touching and free ball).
    OverlaySnooker calcularOverlay(float alto) const;
    /// Installs the receiver of the overlay's layout (empty: none); Graphics thread.
    void setSumideroOverlay(SumideroOverlay sumidero);
    /// Font size of the head-up text, points (int(13 · scale)).
    std::int32_t tamanoFuenteHUD() const { return tamanoFuenteHUD_; }

    /// The snooker event emitter: event 0 after every judged shot, with the shot's context.
    orvan::softarch::events::Emitter<std::int32_t, BilliardsEventsContext> eventosSnooker;

protected:
    /// A snooker rule set named `nombre` in `familia` with the subclass's options `extra`
    /// (appended after the six snooker options); the options keyed in `ocultas` are not
    /// offered to the players (not user-customisable).
    GeneralSnookerRules(const std::string& familia, const std::string& nombre,
                        const std::vector<OpcionReglaBillar>& extra, const std::vector<std::string>& ocultas = {});

    /// The subclass's options as given to the constructor.
    const std::vector<OpcionReglaBillar>& opcionesExtra() const { return opcionesExtra_; }

    // ---- per-shot data (cleared by reiniciarDatosTiro, filled by registrarEventos) ----------
    std::array<std::uint8_t, 22> embocadas{};   ///< ball i was pocketed in this shot
    std::array<std::uint8_t, 22> fueraMesa{};   ///< ball i left the table in this shot
    std::uint8_t numFueraMesa = 0;              ///< balls that left the table
    std::int16_t primeraBola = -1;              ///< first object ball the cue ball touched, -1 none
    std::int16_t contactos = 0;                 ///< ball-ball contacts seen
    std::uint8_t saltoSobreBola = 0;            ///< the cue ball passed over a ball before its first contact
    std::uint8_t jugadaHaciaFuera = 0;          ///< the cue was played away from the touching ball
    std::int32_t bolaEnJuegoAlGolpe = -1;       ///< the called ball at the stroke
    std::int32_t siguienteJugadorForzado = -1;  ///< winner when the frame ends on a third miss
    Vector3d direccionTaco;                     ///< cue-ball velocity at the stroke, m/s

private:
    static std::vector<OpcionReglaBillar> opcionesSnooker(const std::vector<OpcionReglaBillar>& extra,
                                                          const std::vector<std::string>& ocultas);

    // Evaluation steps.
    std::int32_t valorBolaEnJuego() const;
    bool mismaClase(std::int32_t a, std::int32_t b) const;
    void marcarFalta(std::int32_t codigo);
    bool faltaSiSupera(std::int32_t codigo, std::int32_t valor, std::int32_t& puntosFalta);
    bool comprobarPrimerContacto(const RackBolas& bolasAlGolpe, std::int32_t& puntosFalta);
    std::int32_t evaluarEmbocadas(RackBolas& bolas, std::int32_t& puntosFalta, bool& colorElegible);
    void elegirBolaEnJuego(const RackBolas& bolas, bool turnoPasa);
    bool comprobarNegraRepuesta(RackBolas& bolas, std::int32_t cur, bool& turnoPasa);
    void refrescarEnMesa(const RackBolas& bolas);
    std::int32_t bolasObjetoEnMesa(const RackBolas& bolas) const;
    std::vector<Bola> bolasNoEnJuego(const RackBolas& bolas, std::int32_t bolaOn) const;
    void terminarFrame();
    bool partidoDecidido() const;
    void encolarLlamada(std::int32_t id, std::int32_t prioridad);

    ReglasEstadoDataSnooker estadoSnooker_;
    std::vector<OpcionReglaBillar> opcionesExtra_;
    std::vector<std::string> opcionesOcultas_;
    const GeometriaMesa* geometriaMesa_ = nullptr;
    std::map<std::int32_t, std::shared_ptr<EventoSonido>> llamadas_;
    std::int32_t tamanoFuenteHUD_ = 13;
    SumideroOverlay sumideroOverlay_;
};
