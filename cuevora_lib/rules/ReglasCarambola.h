// The three-ball carom games, one rule set per mode: straight rail (0), one-cushion (1),
// three-cushion (2) and a one-player training table (3). Balls 0 and 1 are the two cue balls,
// ball 2 the red; each player keeps his own cue ball for the whole game. A point is scored
// when the player's cue ball touches both other balls (in one-cushion after at least one
// cushion of the cue ball, in three-cushion after three, counted until it has touched both);
// a player shoots on until he misses. Straight rail limits counts with both object balls in a
// corner (crotch) to two in a row. A single-game match is played with equal innings: when
// the breaker reaches the target first, the opponent gets his last inning. In training
// nothing scores and the last shot can be played again from the same position.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class ReglasCarambola : public ReglasBillar {
public:
    /// The state record of the carom games: the base record, then the carom fields.
    class ReglasEstadoDataCarambola : public ReglasBillar::ReglasEstadoData {
    public:
        /// The record-size constant of the carom games.
        static constexpr std::int32_t TAMANO_CARAMBOLA = 207;
        /// Bytes the carom fields add to the serial form.
        static constexpr std::size_t TAMANO_SERIE_CARAMBOLA = 4;

        /// The reset values, tamano 207.
        ReglasEstadoDataCarambola();
        ReglasEstadoDataCarambola(const ReglasEstadoDataCarambola&) = default;
        ReglasEstadoDataCarambola& operator=(const ReglasEstadoDataCarambola&) = default;
        ~ReglasEstadoDataCarambola() override = default;

        /// The base reset, the points flag set, the free state byte cleared, then the reset
        /// values of the carom fields.
        void reiniciar();

        /// The base fields, then repetirTiro, bolaJugador and tacadasEnRincon.
        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the same. BadRecord (the record left as it was) for short bytes, the base
        /// record's errors, a flag other than 0 or 1, a cue ball other than 0 or 1, or a crotch
        /// count above 2.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::uint8_t repetirTiro = 0;                 ///< training: repeat the last shot (turn option 0)
        std::array<std::uint8_t, 2> bolaJugador{0, 1};  ///< each player's cue ball
        std::uint8_t tacadasEnRincon = 0;             ///< straight rail: counts in a row in one corner
    };

    /// The game modes.
    enum Modo : std::int32_t { LIBRE = 0, UNA_BANDA = 1, TRES_BANDAS = 2, ENTRENAMIENTO = 3 };
    /// Turn option (training): repeat the last shot.
    static constexpr std::uint8_t OPCION_REPETIR = 0;
    /// Foul text: a ball left the table, or a third crotch count in a row.
    static constexpr std::int32_t FALTA_CARAMBOLA = 2;
    /// Number of the red ball.
    static constexpr std::int32_t BOLA_ROJA = 2;
    /// Balls of a carom set.
    static constexpr std::int32_t NUM_BOLAS = 3;

    /// The rule set of mode `modo` (0 to 3; std::invalid_argument otherwise).
    explicit ReglasCarambola(std::int32_t modo);
    ~ReglasCarambola() override;

    // ---- rules slots ------------------------------------------------------------------------
    /// "TARGET_POINTS" (0 in training).
    float getPuntosObjetivo() override;
    /// The longest run of player `lado` (-1 for a player that does not exist).
    float getPuntuacion(std::int32_t lado) override;
    /// True except in training.
    bool esPartidaCompetitiva() override;
    /// True except in training.
    bool guardaEstadisticas() override;
    /// True.
    bool flagReglasB() override;
    /// The carom computer opponent (AIPlayerCarom3C) playing for these rules.
    AIPlayer* crearJugadorIA(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                             const ListaCatalogo<Flecha>& flechas) override;
    /// Nothing is called in carom: false.
    bool nominarBola(std::int32_t n) override;
    bool usaNominacionBola() override;
    bool permiteMoverBola(std::int32_t n) override;
    bool nominarTronera(std::int32_t n) override;
    bool usaNominacionTronera() override;
    /// Resets the state record, then refrescarConfiguracion.
    void reiniciarEstado() override;
    /// The game is decided on points except in training.
    void refrescarConfiguracion() override;
    /// "TARGET_POINTS" with the mode's default and minimum; none in training.
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override;
    /// Straight rail: the four crotch lines.
    void dibujarMarcasMesa() override;
    /// The repeat choice into the offered option.
    void escribirOpcionesTurno() override;
    /// The offered option's choice into `estado` (a carom record).
    void leerOpcionesTurno(ReglasEstadoData& estado) const override;
    /// A copy of the state record.
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    /// Turn option 0 (repeat the last shot, rules text 3).
    void registrarOpcionesTurno() override;
    /// The opening lag is played with the two cue balls.
    void sortearOrden() override;
    /// Help text 1.
    void actualizarTextoEstado() override;
    /// The breaker takes cue ball 0, the other player cue ball 1; training keeps the position.
    void prepararSaque(RackBolas& bolas) override;
    /// The record with its foul count cleared.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    /// Judges the shot: point or miss, fouls, the crotch rule, the target and equal innings.
    /// `bolasAlGolpe`, the position the shot was played from, decides the crotch count and is
    /// what a repeated training shot goes back to.
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// The starting position with the breaker's cue ball breaking.
    void colocarBolas(RackBolas& bolas) override;
    /// The side at the table wins.
    void finalizarJuego() override;
    /// Empties the per-shot data and the repeat choice; in training every ball may be moved.
    void reiniciarDatosTiro(RackBolas& bolas) override;
    /// Gathers contacts, the shooter's cushions, balls off the table and the cue of the shot.
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;

    // ---- carom operations -------------------------------------------------------------------
    /// The starting position with cue ball `c` breaking: the red on the foot spot, ball `c`
    /// at (W/8, -L/4), the other cue ball on the head spot; every ball at rest.
    void colocarCarambola(RackBolas& bolas, std::int32_t c);
    /// Straight rail: the corner zone (1 to 4) holding both balls other than `bolaBlanca`,
    /// else 0 (always 0 in the other modes).
    std::int32_t zonaRincon(const RackBolas& bolas, std::int32_t bolaBlanca) const;
    /// The two cushions (numbers 1 to 4) that bound corner zone `zona` (1 to 4).
    static std::array<std::int32_t, 2> bandasDeZona(std::int32_t zona);

    /// The game mode.
    std::int32_t getModo() const { return modo; }
    /// The live state record.
    const ReglasEstadoDataCarambola& getEstadoCarambola() const { return estadoCarambola; }
    ReglasEstadoDataCarambola& getEstadoCarambola() { return estadoCarambola; }
    /// Training: the position before the last judged shot.
    const RackBolas& getBolasGuardadas() const { return bolasGuardadas; }
    /// Training: the cue of the last shot, null before the first.
    std::shared_ptr<const SavedShotData> getTiroGuardadoCarambola() const { return tiroGuardado; }

    /// The display name of mode `modo`.
    static std::string nombreModo(std::int32_t modo);

private:
    /// Re-spots the balls that left the table for the incoming player `lado`.
    void reponerFueraMesa(RackBolas& bolas, std::size_t lado);
    /// Makes `bola` the set's cue ball when it is a ball of the set.
    static void fijarBlanca(RackBolas& bolas, std::int32_t bola);
    /// Whether ball `a` touched ball `b` in this shot.
    bool tocaron(std::int32_t a, std::int32_t b) const;
    /// Whether ball `k` touched both other balls in this shot.
    bool tocoAmbas(std::int32_t k) const;

    const std::int32_t modo;
    ReglasEstadoDataCarambola estadoCarambola;
    /// Training: the ball set before the last judged shot.
    RackBolas bolasGuardadas;
    /// Training: the cue of the last shot (the rule base keeps its own copy to restore from).
    std::shared_ptr<SavedShotData> tiroGuardado;

    // Per-shot data.
    std::array<std::int32_t, 2> primerContacto{-1, -1};  ///< the balls of the first contact
    std::int16_t numContactos = 0;                       ///< ball-ball contacts
    std::int16_t numBandas = 0;                          ///< the shooter's cue-ball cushions
    std::array<std::uint8_t, NUM_BOLAS> bolaFuera{};     ///< the ball left the table
    std::array<std::array<std::uint8_t, NUM_BOLAS>, NUM_BOLAS> contactos{};  ///< ball i touched ball j
    std::array<std::uint32_t, NUM_BOLAS> bandasTocadas{};  ///< cushions (bit n: cushion n) each ball touched
};
