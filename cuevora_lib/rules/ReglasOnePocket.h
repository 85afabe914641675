// One pocket: each side owns one of the two pockets at the foot of the table and scores only
// the balls that fall into it (a ball in the opponent's pocket scores for the opponent); the
// first side to reach half the balls of the set (8) wins. A foul costs a point and a ball owed,
// which is taken back out of the fouler's pocket and spotted once the fouler has one there.
// After a scratch with every object ball behind the head string the incoming side may have the
// ball nearest the head string spotted. The breaker may choose which pocket of the pair is
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "rules/BasePoolTurnState.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class Bola;

class ReglasOnePocket : public ReglasBillar {
public:
    /// The rule set's record-size constant.
    static constexpr std::int32_t TAMANO_ESTADO = 243;
    /// Key of the turn option "spot the ball nearest the head string".
    static constexpr std::uint8_t OPCION_SUBIR_BOLA = 0;
    /// Rules text of that option's label.
    static constexpr std::int32_t TEXTO_SUBIR_BOLA = 11;
    /// Foul texts.
    static constexpr std::int32_t FALTA_SIN_BANDA = 6;       ///< nothing pocketed, no cushion after the contact
    static constexpr std::int32_t FALTA_BLANCA = 7;          ///< cue ball pocketed
    static constexpr std::int32_t FALTA_FUERA_MESA = 8;      ///< a ball left the table
    static constexpr std::int32_t FALTA_DESDE_COCINA = 12;   ///< from the head area, first hit behind the head string

    /// The state record: the base record, then the pockets and the balls owed and scored.
    class ReglasEstadoDataOnePocket : public ReglasBillar::ReglasEstadoData {
    public:
        /// Bytes of the serialised form.
        static constexpr std::size_t TAMANO_SERIE = ReglasEstadoData::TAMANO_SERIE + 2 + 2 + 2 + 32 + 1 + 1;

        /// The reset values, record-size constant 243.
        ReglasEstadoDataOnePocket();

        /// The base reset with the points flag set and the base's free byte cleared, then pockets
        /// 3 and 4, nothing owed or scored, no ball in hand and no option chosen.
        void reiniciar();

        /// The base fields, then the fields below in order.
        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the same; BadRecord (the record left as it was) for short bytes, a foreign
        /// record-size constant, a pocket outside 1 to 6, a scored mark other than 0 or 1 or
        /// on the cue ball, or the base record's errors.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::array<std::uint8_t, 2> reservaOnePocket{};  ///< kept and serialised; nothing reads it
        std::array<std::uint8_t, 2> troneraPropia{3, 4};  ///< each side's own pocket (1-based)
        std::array<std::uint8_t, 2> bolasDebidas{};        ///< each side's balls owed after fouls
        /// Per side and ball number: the ball lies in that side's pocket and scores for it.
        std::array<std::array<std::uint8_t, 16>, 2> bolasEnTronera{};
        std::uint8_t blancaEnCocina = 0;   ///< the last shot put the cue ball in hand behind the head string
        std::uint8_t opcionSubirBola = 0;  ///< the turn option "spot the ball nearest the head string" was taken
    };

    /// What one shot did, gathered from its events (indexed by ball number).
    struct TurnStateOnePocket : BasePoolTurnState<16> {
        std::uint8_t salioDeCabecera = 0;  ///< the cue ball crossed the head string before any contact
        void reiniciar() override { *this = TurnStateOnePocket(); }
    };

    /// Process-wide table of the pocket pairs by the table's number of pockets: 2 -> (1, 2),
    /// 4 -> (2, 3), 6 -> (3, 4).
    static const std::map<std::int32_t, std::pair<std::uint8_t, std::uint8_t>>& tronerasOnePocket();

    /// "One Pocket", family "pool", 16 balls, 2 sides, no rules options.
    ReglasOnePocket();
    ~ReglasOnePocket() override = default;

    // ---- slots ------------------------------------------------------------------------------
    /// No ball is called.
    bool usaNominacionBola() override { return false; }
    /// No ball is moved by hand other than the cue ball in hand.
    bool permiteMoverBola(std::int32_t) override { return false; }
    /// Before the break, pocket `n` of the table's pair becomes the shooter's (the other pocket
    /// the opponent's); refused (false) after the break, off the pair, or on a table without one.
    bool nominarTronera(std::int32_t n) override;
    /// The pocket of the side to shoot.
    std::int32_t getTroneraNominada() override;
    /// A pocket is always called: the side's own.
    bool usaNominacionTronera() override { return true; }
    void reiniciarEstado() override;
    void dibujarMarcasMesa() override;
    void escribirOpcionesTurno() override;
    void leerOpcionesTurno(ReglasEstadoData& destino) const override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void registrarOpcionesTurno() override;
    /// After a concession: the winner's score becomes the target, the other side's 0.
    void adjudicarJuego(std::int32_t lado) override;
    /// The cue ball in hand behind the head string; the pair's first pocket to the shooter.
    void prepararSaque(RackBolas& bolas) override;
    /// Pocketed balls and fouls set to 0.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// Balls 1 to 15 in the triangle at the foot spot in random order, the cue ball in hand at
    /// the head spot.
    void colocarBolas(RackBolas& bolas) override;
    /// The side to shoot wins; its score is capped at the target.
    void finalizarJuego() override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;

    /// Points to win: half the balls of the set (8).
    double objetivo() const { return static_cast<double>(numBolas) / 2.0; }

    ReglasEstadoDataOnePocket estadoOnePocket;  ///< the state record
    TurnStateOnePocket tiro;                    ///< the shot being judged

private:
    /// Records foul `codigo` (a later foul of the shot replaces the code).
    void registrarFaltaOnePocket(std::int32_t codigo);
    /// The cue ball back at the head spot, in hand behind the head string.
    void blancaEnManoCocina(RackBolas& bolas);
    /// Spots the balls that do not count for anyone and the balls owed that can be paid.
    void reponerBolasOnePocket(RackBolas& bolas);
    /// True when the ball lies on or behind the head string.
    bool detrasCabecera(const Bola& bola) const;
};
