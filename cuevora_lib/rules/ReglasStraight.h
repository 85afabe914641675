// 14.1 continuous straight pool: fifteen object balls, every shot called (ball and pocket), one
// point per ball, play to a target score. When the 14th ball of a rack falls the other
// fourteen are racked again around the remaining ball, which, like the cue ball, is moved out
// of the way when the rack covers it. A foul costs one point, an illegal break two, and three
// successive fouls fifteen more, after which the offender breaks a new full rack. Scores may go
// below zero.
//
// Ball numbers in events come from outside the rule set (the simulator, replays): numbers that
// are not balls of the game are skipped, never used as indices.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/BasePoolTurnState.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class Bola;

class ReglasStraight : public ReglasBillar {
public:
    /// Turn option keys: declare a safety, re-rack with the choosing side breaking, re-rack with
    /// the other side breaking, spot the object ball nearest the head string.
    static constexpr std::uint8_t OPCION_SEGURIDAD = 0;
    static constexpr std::uint8_t OPCION_RECOLOCAR_YO = 1;
    static constexpr std::uint8_t OPCION_RECOLOCAR_OTRO = 2;
    static constexpr std::uint8_t OPCION_SUBIR_BOLA = 3;

    /// Texts of the rule set's own dictionary.
    static constexpr std::int32_t TEXTO_SEGURIDAD = 2;
    static constexpr std::int32_t TEXTO_RECOLOCAR_YO = 3;
    static constexpr std::int32_t TEXTO_RECOLOCAR_OTRO = 4;
    static constexpr std::int32_t FALTA_TIEMPO = 5;
    static constexpr std::int32_t FALTA_SAQUE = 6;
    static constexpr std::int32_t FALTA_BLANCA_EMBOCADA = 7;
    static constexpr std::int32_t FALTA_BOLA_FUERA = 8;
    static constexpr std::int32_t FALTA_SIN_CONTACTO = 9;
    static constexpr std::int32_t FALTA_SIN_BANDA = 10;
    static constexpr std::int32_t TEXTO_SUBIR_BOLA = 11;
    static constexpr std::int32_t FALTA_COCINA = 12;
    static constexpr std::int32_t MENSAJE_SIN_CANTAR = 14;
    /// Status texts of the help dictionary: the break, any other shot.
    static constexpr std::int32_t ESTADO_SAQUE = 1;
    static constexpr std::int32_t ESTADO_JUEGO = 2;
    /// Points lost: a foul, an illegal break, the third successive foul (on top of the foul).
    static constexpr std::int32_t PENALIZACION_FALTA = 1;
    static constexpr std::int32_t PENALIZACION_SAQUE = 2;
    static constexpr std::int32_t PENALIZACION_TRES_FALTAS = 15;

    /// The straight-pool state: the base record, then each side's successive fouls and five
    /// bytes: the cue ball given in hand behind the head string by the last shot, and the four
    /// turn-option choices.
    class ReglasEstadoData141 : public ReglasBillar::ReglasEstadoData {
    public:
        /// The record-size constant of straight pool.
        static constexpr std::int32_t TAMANO_141 = 210;
        /// Bytes of the serial form.
        static constexpr std::size_t TAMANO_SERIE = ReglasEstadoData::TAMANO_SERIE + 7;

        /// The reset values and tamano 210.
        ReglasEstadoData141();

        /// The base reset, the result decided on points, the base's spare byte cleared, no
        /// successive fouls and no choice.
        void reiniciar();

        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the base record and the straight-pool fields; BadRecord (the record left as it
        /// was) for another record size or more than two successive fouls.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::array<std::uint8_t, 2> faltasSeguidas{0, 0};  ///< successive fouls of each side
        std::uint8_t blancaEnCocina = 0;       ///< the last shot gave the cue ball in hand behind the head string
        std::uint8_t opcionRecolocarYo = 0;    ///< option 1 chosen: re-rack, the choosing side breaks
        std::uint8_t opcionRecolocarOtro = 0;  ///< option 2 chosen: re-rack, the other side breaks
        std::uint8_t opcionSeguridad = 0;      ///< option 0 chosen: the shot is a declared safety
        std::uint8_t opcionSubirBola = 0;      ///< option 3 chosen: spot the ball nearest the head string
    };

    /// The rule set "14.1 Straight Pool" of family "pool".
    ReglasStraight();
    ~ReglasStraight() override;

    // ---- rules slots ----------------------------------------------------------------------
    /// The TARGET_POINTS value.
    float getPuntosObjetivo() override;
    /// Side `lado`'s highest run (-1 for a side that does not exist).
    float getPuntuacion(std::int32_t lado) override;
    bool usaNominacionBola() override;
    bool permiteMoverBola(std::int32_t n) override;
    bool usaNominacionTronera() override;
    void reiniciarEstado() override;
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override;
    /// Head string, long string, the outline of the rack and the three spots.
    void dibujarMarcasMesa() override;
    void escribirOpcionesTurno() override;
    void leerOpcionesTurno(ReglasEstadoData& estado) const override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void registrarOpcionesTurno() override;
    /// Help text 1 while the break is to come, else 2.
    void actualizarTextoEstado() override;
    /// The conceding side `lado` scores 0 and the winner the target.
    void adjudicarJuego(std::int32_t lado) override;
    /// The cue ball in hand behind the head string.
    void prepararSaque(RackBolas& bolas) override;
    /// The base's empty record with the balls potted and the fouls at 0.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// A full rack, then the cue ball on the head spot.
    void colocarBolas(RackBolas& bolas) override;
    /// The side to shoot wins; its score is capped at the target.
    void finalizarJuego() override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;

    // ---- racks -------------------------------------------------------------------------------
    /// Racks the object balls in the fifteen-ball triangle, with ball `conservada` (when given)
    /// left where it lies, so that fourteen balls are racked and the apex stays free. The cue
    /// ball keeps its place and gets ball in hand behind the head string.
    void reponerRack(RackBolas& bolas, std::optional<std::int32_t> conservada = std::nullopt);
    /// Whether a ball centred at `punto` lies on one of the fifteen rack places (within two
    /// ball radii of it).
    bool enZonaRack(const Vector3d& punto) const;
    /// Whether every object ball still on the table after this shot lies behind the head
    /// string, and there is at least one.
    bool todasEnCocina(const RackBolas& bolas) const;

    ReglasEstadoData141 estado141;         ///< the state record
    BasePoolTurnState<16> datosTiro;       ///< what the shot being judged did

private:
    // The option list, built before the base is constructed.
    static std::vector<OpcionReglaBillar> descriptores();
    // The re-rack after the 14th ball of a rack, with the cue ball and the remaining ball moved
    // off the rack.
    void recolocarTrasCatorce(RackBolas& bolas);
    // Gives the cue ball in hand behind the head string at (0, -0.4 L, 0).
    void blancaEnManoCocina(RackBolas& bolas);
    // Adds the shot's pocketed object balls to side `lado`'s score and runs.
    void anotar(std::size_t lado, std::int32_t bolas);
    // Spots every object ball pocketed or off the table in this shot.
    void reponerEmbocadas(RackBolas& bolas);
    // Object balls still on the table after this shot.
    std::vector<std::int32_t> bolasEnMesa(const RackBolas& bolas) const;
    std::int32_t puntosObjetivo() const;
};
