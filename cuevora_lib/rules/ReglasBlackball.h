// Blackball, the British eight-ball game: two groups of seven (balls 1 to 7 and 9 to 15) and
// the black 8, racked from the blackball template and broken from the baulk area. The table is
// open until a side pots from one group only; a side that has cleared its group plays the
// black, and potting it legally wins while potting it illegally loses. A foul gives the
// incoming side a free shot (hitting any ball first is no foul and a miss keeps the visit);
// a side with no straight line to a legal ball is told so and needs no cushion after the
// contact. The head-up strip shows the object balls, dimmed when down, and the shooter's group.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/AreaRectangulo.h"
#include "rules/BasePoolTurnState.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class Bola;
class GeometriaMesa;

class ReglasBlackball : public ReglasBillar {
public:
    /// The rule set's record-size constant.
    static constexpr std::int32_t TAMANO_ESTADO = 229;
    /// The black.
    static constexpr std::int32_t NEGRA = 8;
    /// Turn options: cue ball in hand in baulk, re-rack and break, re-rack and the opponent breaks.
    static constexpr std::uint8_t OPCION_BOLA_EN_MANO = 0;
    static constexpr std::uint8_t OPCION_RECOLOCAR_Y_SACAR = 1;
    static constexpr std::uint8_t OPCION_RECOLOCAR_SACA_RIVAL = 2;
    /// Foul texts.
    static constexpr std::int32_t FALTA_SAQUE = 6;          ///< illegal break
    static constexpr std::int32_t FALTA_BLANCA = 7;         ///< cue ball potted
    static constexpr std::int32_t FALTA_FUERA_MESA = 8;     ///< a ball left the table
    static constexpr std::int32_t FALTA_SIN_CONTACTO = 9;   ///< the cue ball hit no ball
    static constexpr std::int32_t FALTA_SIN_BANDA = 10;     ///< nothing potted, no cushion after the contact
    static constexpr std::int32_t FALTA_NEGRA_PRIMERO = 11; ///< the black hit first when not on it
    static constexpr std::int32_t FALTA_NEGRA = 12;         ///< the black potted illegally (loses)
    static constexpr std::int32_t FALTA_PRIMERA_BOLA = 13;  ///< first ball hit not legal
    static constexpr std::int32_t FALTA_BOLAS_RIVAL = 14;   ///< only the opponent's balls potted
    static constexpr std::int32_t FALTA_SALTO = 17;         ///< the cue ball passed over a ball
    /// Messages (shown 6000 ms).
    static constexpr std::int32_t MENSAJE_TIRO_LIBRE = 15;
    static constexpr std::int32_t MENSAJE_SIN_TIRO_DIRECTO = 16;

    /// The state record: the base record, then the groups, the balls left and the free shot.
    class ReglasEstadoDataBlackball : public ReglasBillar::ReglasEstadoData {
    public:
        /// Bytes of the serialised form.
        static constexpr std::size_t TAMANO_SERIE = ReglasEstadoData::TAMANO_SERIE + 16 + 1 + 2 + 2 + 5;

        /// The reset values, record-size constant 229.
        ReglasEstadoDataBlackball();

        /// The base reset with the points flag and the base's free byte cleared, then an open
        /// table with seven balls in each group and no option or free shot.
        void reiniciar();

        /// The base fields, then the fields below in order.
        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the same; BadRecord (the record left as it was) for short bytes, a foreign
        /// record-size constant, a group other than 0 or 1, more than seven balls in a group,
        /// or the base record's errors.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::array<std::uint8_t, 16> marcasBola{};   ///< one byte per ball (1 after reset), kept for the presentation
        std::uint8_t mesaAbierta = 1;                ///< no side has taken a group
        std::array<std::uint8_t, 2> grupoJugador{};  ///< each side's group once taken (0: 1 to 7, 1: 9 to 15)
        std::array<std::uint8_t, 2> bolasGrupo{7, 7};  ///< by group: balls still to pot
        std::uint8_t opcionBlackball1 = 0;   ///< turn option 1 taken: re-rack, the side at the table breaks
        std::uint8_t opcionBlackball2 = 0;   ///< turn option 2 taken: re-rack, the other side breaks
        std::uint8_t opcionBlackball0 = 0;   ///< turn option 0 taken: the cue ball in hand in baulk
        std::uint8_t tiroLibre = 0;          ///< the side at the table has a free shot
        std::uint8_t exencionBanda = 0;      ///< no straight line to a legal ball: no cushion needed
    };

    /// What one shot did, gathered from its events (indexed by ball number).
    struct TurnStateBlackball : BasePoolTurnState<16> {
        std::array<std::uint8_t, 2> embocadasGrupo{};   ///< by group: balls potted
        std::array<std::uint8_t, 2> fueraMesaGrupo{};   ///< by group: balls off the table
        std::array<std::uint8_t, 16> cruzaCentro{};     ///< the object ball crossed the middle of the table
        std::int16_t numCruzanCentro = 0;               ///< object balls that crossed the middle
        std::uint8_t saltoSobreBola = 0;                ///< the cue ball passed over a ball
        std::uint8_t huboBanda = 0;                     ///< a cushion was met in this shot
        void reiniciar() override { *this = TurnStateBlackball(); }
    };

    /// "Blackball", family "poolbritish", 16 balls, 2 sides, no rules options.
    ReglasBlackball();
    ~ReglasBlackball() override = default;

    /// The table's geometry for the straight-line test (none: only the balls block).
    void setGeometriaMesa(const GeometriaMesa* mesa) { geometriaMesa_ = mesa; }

    // ---- slots ------------------------------------------------------------------------------
    /// Makes the strip's unnumbered icons (materialHUD); the strip's lower edge is laid out
    /// afresh: 0 until the overlay is drawn. True.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// Frees the icons and forgets the renderer's ball snapshot. True.
    bool descargarGfx() override;
    /// The strip's lower edge as the overlay last computed it.
    float getLimiteHUD() override { return limiteHUD; }
    bool usaNominacionBola() override { return false; }
    bool permiteMoverBola(std::int32_t) override { return false; }
    bool usaNominacionTronera() override { return false; }
    void reiniciarEstado() override;
    /// {size, (0, -0.29349957971420565 L, 0), (0, 0.25 L, 0)}: the head spot on the baulk line.
    ZonaBolaEnMano getZonaBolaEnMano(const Vector3d& tamano) override;
    /// Lays out the strip (overlay()) and draws it.
    void dibujarOverlayReglas() override;
    /// The baulk line across the table and the black spot.
    void dibujarMarcasMesa() override;
    void escribirOpcionesTurno() override;
    void leerOpcionesTurno(ReglasEstadoData& destino) const override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void registrarOpcionesTurno() override;
    void actualizarTextoEstado() override;
    /// Sets the baulk area and puts the cue ball at the head spot, in hand in it.
    void prepararSaque(RackBolas& bolas) override;
    /// Pocketed balls, fouls, balls on the break and the money-ball counts set to 0.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// The blackball template, the cue ball in hand at the head spot in baulk.
    void colocarBolas(RackBolas& bolas) override;
    /// The eight-ball end of a game.
    void finalizarJuego() override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;

    /// The strip for a screen `ancho` x `alto` pixels, from the renderer's layout values and
    /// ball snapshot.
    TiraHUD overlay(float ancho, float alto) const;
    /// Whether side `lado` has no straight line from the cue ball to any legal ball.
    bool estaSinTiroDirecto(const RackBolas& bolas, std::int32_t lado) const;
    /// The group of an object ball other than the black: 1 above 7, else 0.
    static std::size_t grupoDe(std::int32_t bola) { return bola > 7 ? 1 : 0; }

    ReglasEstadoDataBlackball estadoBlackball;  ///< the state record
    TurnStateBlackball tiro;                    ///< the shot being judged
    AreaRectangulo zonaBaulk;                   ///< the baulk area (set by prepararSaque)
    float limiteHUD = 0.0f;                     ///< lower edge of the head-up strip, pixels
    std::unique_ptr<IconosHUD> materialHUD;     ///< the strip's unnumbered icons (between cargarGfx and descargarGfx)

private:
    /// A foul that only counts when it is the first of the shot.
    void faltaGuardada(std::int32_t codigo);
    /// A foul that replaces an earlier code; `conSaque` lets a break mark the foul as one of
    /// the break.
    void faltaSobrescribe(std::int32_t codigo, bool conSaque);
    /// Passes the turn unless it passed already; `contarVisita` counts a visit for the side
    /// that comes to the table.
    void pasarTurno(bool contarVisita);
    /// Credits `k` balls to side `s`.
    void acreditar(std::size_t s, std::int32_t k);
    /// The cue ball back at the head spot, in hand in the baulk area.
    void bolaEnManoBaulk(RackBolas& bolas);
    /// Foul 7 when the cue ball was potted.
    void faltaBlanca(RackBolas& bolas);
    /// Foul 8 when balls left the table; spots them again, the black first.
    void faltaFueraMesa(RackBolas& bolas, bool saque);
    /// Whether the set's cue ball is in hand.
    static bool blancaEnMano(const RackBolas& bolas);

    const GeometriaMesa* geometriaMesa_ = nullptr;
};
