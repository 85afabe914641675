// Eight-ball pool with fifteen object balls: the breaker breaks from behind the head string;
// the table stays open until a side legally pots a called ball, which gives that side the
// group of that ball (solids 1 to 7 or stripes 9 to 15) and the other side the other group; a
// side that has cleared its group plays the 8; potting the 8 legally wins the game, potting it
// illegally or driving it off the table loses it. Two instances are registered: "8 Ball"
// (family "pool"), in which every shot is called (ball and pocket), and "Chinese 8 Ball"
// (family "poolchinese"), in which nothing is called and the first legal pot of a shot counts
// as called. The crowd reads the open-table flag and the groups of the state record.
//
// Ball numbers in events come from outside the rule set (the simulator, replays): numbers that
// are not balls of the game are skipped, never used as indices.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/BasePoolTurnState.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class Bola;

class Reglas8Ball : public ReglasBillar {
public:
    /// Groups: solids are balls 1 to 7, stripes balls 9 to 15.
    static constexpr std::uint8_t GRUPO_LISAS = 0;
    static constexpr std::uint8_t GRUPO_RAYADAS = 1;
    /// The money ball.
    static constexpr std::int32_t BOLA_OCHO = 8;

    /// Turn option keys: declare a safety, re-rack with the same side breaking, re-rack with
    /// the other side breaking.
    static constexpr std::uint8_t OPCION_SEGURIDAD = 0;
    static constexpr std::uint8_t OPCION_RECOLOCAR_MISMO = 1;
    static constexpr std::uint8_t OPCION_RECOLOCAR_OTRO = 2;

    /// Texts of the rule set's own dictionary: turn-option labels, fouls and messages.
    static constexpr std::int32_t TEXTO_SEGURIDAD = 2;
    static constexpr std::int32_t TEXTO_RECOLOCAR_MISMO = 3;
    static constexpr std::int32_t TEXTO_RECOLOCAR_OTRO = 4;
    static constexpr std::int32_t MENSAJE_SAQUE_ILEGAL = 6;
    static constexpr std::int32_t FALTA_BLANCA_EMBOCADA = 7;
    static constexpr std::int32_t FALTA_BOLA_FUERA = 8;
    static constexpr std::int32_t FALTA_SIN_CONTACTO = 9;
    static constexpr std::int32_t FALTA_SIN_BANDA = 10;
    static constexpr std::int32_t FALTA_OCHO_PRIMERO = 11;
    static constexpr std::int32_t FALTA_COCINA = 12;
    static constexpr std::int32_t FALTA_OCHO_EMBOCADO = 13;
    static constexpr std::int32_t FALTA_BOLA_EQUIVOCADA = 14;
    static constexpr std::int32_t MENSAJE_SIN_CANTAR = 15;
    /// Status texts of the help dictionary.
    static constexpr std::int32_t ESTADO_SAQUE = 1;
    static constexpr std::int32_t ESTADO_MESA_ABIERTA = 2;
    static constexpr std::int32_t ESTADO_LISAS = 3;
    static constexpr std::int32_t ESTADO_RAYADAS = 4;
    static constexpr std::int32_t ESTADO_BOLA_OCHO = 5;

    /// The eight-ball state: the base record, then the open-table flag, each side's group, the
    /// balls left of each group and the three turn-option choices (one byte each).
    class ReglasEstadoData8ball : public ReglasBillar::ReglasEstadoData {
    public:
        /// The record-size constant of eight-ball.
        static constexpr std::int32_t TAMANO_8BALL = 211;
        /// Bytes of the serial form.
        static constexpr std::size_t TAMANO_SERIE = ReglasEstadoData::TAMANO_SERIE + 8;

        /// The reset values and tamano 211.
        ReglasEstadoData8ball();

        /// The base reset (the points flag of the result and the base's spare byte cleared),
        /// then an open table, both sides on solids, seven balls in each group and no choice.
        void reiniciar();

        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the base record and the eight-ball fields; BadRecord (the record left as it
        /// was) for another record size, a group other than 0 or 1, or more than 7 balls left.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::uint8_t mesaAbierta = 1;                      ///< no group assigned yet
        std::array<std::uint8_t, 2> grupo{0, 0};           ///< group of each side (GRUPO_LISAS, GRUPO_RAYADAS)
        std::array<std::uint8_t, 2> bolasRestantes{7, 7};  ///< balls of each group still in play, by group
        std::uint8_t recolocarMismoLado = 0;               ///< option 1 chosen: re-rack, same side breaks
        std::uint8_t recolocarOtroLado = 0;                ///< option 2 chosen: re-rack, other side breaks
        std::uint8_t seguridad = 0;                        ///< option 0 chosen: the shot is a declared safety
    };

    /// What eight-ball gathers from one shot: the pool record plus the balls of each group
    /// pocketed in the shot.
    struct Reglas8BallTurnState : BasePoolTurnState<16> {
        std::array<std::uint8_t, 2> embocadasGrupo{};  ///< balls of each group pocketed in the shot

        void reiniciar() override {
            BasePoolTurnState<16>::reiniciar();
            embocadasGrupo = {0, 0};
        }
    };

    /// A rule set named `nombre` ("8 Ball", "Chinese 8 Ball") of family `familia` ("pool",
    /// "poolchinese"), with called shots when `cantarTiros`.
    Reglas8Ball(const std::string& nombre, const std::string& familia, bool cantarTiros);
    ~Reglas8Ball() override;

    // ---- rules slots ----------------------------------------------------------------------
    /// An eight-ball crowd reading this rule set's open table and groups, owned by the caller.
    AudienceBehaviour* crearPublico() override;
    /// Makes the strip's numbered icons (hudBolas) for the current HUD scale; the lower edge of
    /// the strip restarts at 0.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// Frees the strip's icons and forgets the renderer's ball snapshot.
    bool descargarGfx() override;
    /// Replaces the strip's icons, when there are any, by icons made for `escala`.
    void cambiarEscalaHUD(float escala) override;
    /// The strip for a screen `ancho` x `alto` pixels: a dark band, the ball icons (faded for
    /// balls down) and a triangle at the solids' or the stripes' end of the row once the
    /// groups are assigned.
    TiraHUD tiraHUD(float ancho, float alto) const;
    /// Draws the strip through the installed drawing interface and keeps its lower edge.
    void dibujarOverlayReglas() override;
    /// Ball in hand anywhere on the table after a foul: true.
    bool bolaEnManoEnTodaLaMesa() override;
    /// The lower edge of the rules strip computed by the last overlay drawing.
    float getLimiteHUD() override;
    /// Calls ball `n` when the shooter may: with groups, a ball of its group while any is left,
    /// else only the 8; on an open table any object ball but the 8, never during a break.
    bool nominarBola(std::int32_t n) override;
    bool usaNominacionBola() override;
    /// The balls the shooter may call among those on the table.
    std::vector<std::int32_t> getBolasNominables(const RackBolas& bolas) override;
    bool permiteMoverBola(std::int32_t n) override;
    bool usaNominacionTronera() override;
    void reiniciarEstado() override;
    void dibujarMarcasMesa() override;
    void escribirOpcionesTurno() override;
    void leerOpcionesTurno(ReglasEstadoData& estado) const override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void registrarOpcionesTurno() override;
    /// Help text 1 on the break, 2 on an open table, 5 on the 8, else 3 (solids) or 4 (stripes).
    void actualizarTextoEstado() override;
    /// The cue ball in hand behind the head string.
    void prepararSaque(RackBolas& bolas) override;
    /// The base's empty record with the eight-ball counters cleared.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// The fifteen balls in the triangle (the 8 in the middle, a stripe and a solid in the back
    /// corners), the cue ball on the head spot in hand behind the head string, new collision
    /// factors for every object ball but the 8.
    void colocarBolas(RackBolas& bolas) override;
    /// The side to shoot wins; its break-and-run flag says whether it won in its only visit.
    void finalizarJuego() override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    /// The next target: ball 10 before a break, the nearest ball on an open table, else the
    /// nearest ball of the shooter's group (the 8 once the group is cleared).
    void resolverTurno(RackBolas& bolas) override;

    /// The group of object ball `numero` as the rules count it: 8 and above are stripes.
    static std::uint8_t grupoDe(std::int32_t numero) { return numero >= BOLA_OCHO ? GRUPO_RAYADAS : GRUPO_LISAS; }

    ReglasEstadoData8ball estado8;       ///< the state record
    Reglas8BallTurnState datosTiro;      ///< what the shot being judged did
    std::uint8_t cantarTiros;            ///< 1: shots are called ("8 Ball"); 0: "Chinese 8 Ball"
    float limiteHUD = 0.0f;              ///< lower edge of the rules strip, pixels
    std::unique_ptr<IconosHUD> hudBolas;  ///< the strip's numbered icons (between cargarGfx and descargarGfx)

private:
    void evaluarSaque(RackBolas& bolas);
    void evaluarMesaAbierta(RackBolas& bolas, const RackBolas& bolasAlGolpe, std::size_t tirador);
    void evaluarConGrupos(RackBolas& bolas, std::size_t tirador);
    // A foul of the shot when it is the first: counted, textoFalta and falta set, and
    // bolaEnManoCocina set to `cocina`.
    void faltaConBlanca(std::int32_t texto, bool cocina);
    // The called ball went into the called pocket.
    bool bolaCantadaEntro() const;
    // Puts the cue ball back on the head spot.
    void reponerBlanca(RackBolas& bolas);
    // Gives the cue ball in hand in `zona`.
    void bolaEnMano(RackBolas& bolas, Area& zona) const;
    // Adds `n` balls to side `lado`'s pocketed balls and current run (longest run kept).
    void sumarSerie(std::size_t lado, std::int32_t n);
};
