// The rotation games (nine-ball, ten-ball): the cue ball must first meet the lowest-numbered
// ball on the table, and the game is won by legally pocketing the money ball (the highest
// ball of the rack). A player who fouls three times in a row loses the game. After a legal
// break the incoming player may push out; after a push-out, or a break that failed the
// three-ball rule, the incoming player may hand the shot back. With calls on, every shot after
// the break names the ball (always the lowest one) and its pocket.
//
// This class holds what the two games share: the state record that travels with every shot,
// the judgement of a shot, the break rules and their options, the table markings and the
// status text. Reglas9Ball and Reglas10Ball supply the rack, their options and defaults.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rules/DatosTiroRotacion.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class EventoSonido;

class ReglasRotationGeneral : public ReglasBillar {
public:
    /// The state record of the rotation games: the base record, then the rotation fields.
    ///
    /// Its `bolaObjetivo` (the lowest ball on the table) hides the base record's field of the
    /// same name (the ball the cue turns towards when a turn begins), which stays reachable as
    /// ReglasEstadoData::bolaObjetivo; resolverTurno copies one into the other.
    class ReglasEstadoDataRotationGeneral : public ReglasBillar::ReglasEstadoData {
    public:
        /// The record-size constant of the rotation games.
        static constexpr std::int32_t TAMANO_ROTACION = 215;
        /// Bytes the rotation fields add to the serial form.
        static constexpr std::size_t TAMANO_SERIE_ROTACION = 1 + 4 + 4 + 1 + 1 + 1 + 1 + 1;

        /// The reset values, tamano 215.
        ReglasEstadoDataRotationGeneral();
        ReglasEstadoDataRotationGeneral(const ReglasEstadoDataRotationGeneral&) = default;
        ReglasEstadoDataRotationGeneral& operator=(const ReglasEstadoDataRotationGeneral&) = default;
        ~ReglasEstadoDataRotationGeneral() override = default;

        /// The base reset, the points flag and the free state byte cleared, then the reset
        /// values of the rotation fields.
        void reiniciar();

        /// The base fields, then bolaObjetivo, faltasSeguidas, rachaActual, saqueSinTresBolas,
        /// tiroPushOut, devolverTiro, the called ball and the called pocket.
        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the same. BadRecord (the record left as it was) for short bytes, the base
        /// record's errors, a target ball outside 1 to 21, a consecutive-foul count outside 0
        /// to 3, a negative run, a flag other than 0 or 1, or a call below -1.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::uint8_t bolaObjetivo = 1;                ///< lowest ball on the table, to be hit first
        std::array<std::int16_t, 2> faltasSeguidas{};  ///< consecutive fouls of each player
        std::array<std::int16_t, 2> rachaActual{};     ///< balls pocketed in the current visit
        std::uint8_t saqueSinTresBolas = 0;            ///< the last break failed the three-ball rule
        std::uint8_t tiroPushOut = 0;                  ///< the shot being judged is a push-out (turn option 0)
        std::uint8_t devolverTiro = 0;                 ///< the player handed the shot back (turn option 1)
    };

    /// Turn option: the coming shot is a push-out.
    static constexpr std::uint8_t OPCION_PUSH_OUT = 0;
    /// Turn option: hand the shot back to the other player.
    static constexpr std::uint8_t OPCION_DEVOLVER_TIRO = 1;

    /// Foul texts (the rule set's own dictionary).
    static constexpr std::int32_t FALTA_SAQUE_ILEGAL = 4;
    static constexpr std::int32_t FALTA_BLANCA_EMBOCADA = 5;
    static constexpr std::int32_t FALTA_BOLA_FUERA = 6;
    static constexpr std::int32_t FALTA_PRIMERA_BOLA = 7;
    static constexpr std::int32_t FALTA_SIN_BANDA = 8;
    /// Message texts (the rule set's own dictionary), each shown DURACION_MENSAJE milliseconds.
    static constexpr std::int32_t MENSAJE_DOS_FALTAS = 9;
    static constexpr std::int32_t MENSAJE_SAQUE_SIN_TRES_BOLAS = 10;
    static constexpr std::int32_t MENSAJE_PUSH_OUT = 11;
    static constexpr std::int32_t MENSAJE_BOLA_NO_NOMINADA = 12;
    /// Speech keys of locucionesRotacion.
    static constexpr int LOCUCION_SAQUE_ILEGAL = 0;
    static constexpr int LOCUCION_PUSH_OUT = 1;

    ~ReglasRotationGeneral() override;

    // ---- element slots --------------------------------------------------------------------
    /// Makes the strip's numbered icons (hudBolas) for the current HUD scale, sets limiteHUD to
    /// 0 and loads the rotation speech ("illegal_break.ogg", "pushout.ogg"). Returns true.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// Frees the strip's icons and forgets the rotation speech. Returns true.
    bool descargarGfx() override;
    /// Replaces the strip's icons, when there are any, by icons made for `escala`.
    void cambiarEscalaHUD(float escala) override;
    /// The ball strip for a screen `ancho` x `alto` pixels: a dark band hanging from the top
    /// margin and the icons of balls 1 to the money ball, centred as if the cue ball had a slot.
    TiraHUD tiraHUD(float ancho, float alto) const;
    /// Draws the strip through the installed drawing interface and keeps its lower edge.
    void dibujarOverlayReglas() override;

    // ---- rules slots ------------------------------------------------------------------------
    /// A rotation crowd bound to this rule set (it raises no reactions).
    AudienceBehaviour* crearPublico() override;
    /// True unless the player handed the shot back.
    bool rotarJugadorEquipo() override;
    /// True: after a foul the cue ball is in hand anywhere.
    bool bolaEnManoEnTodaLaMesa() override;
    /// The strip's edge as the overlay last left it (0 until drawn).
    float getLimiteHUD() override;
    /// Shots are called when "CALL_SHOT" is on, except the break.
    bool usaNominacionBola() override;
    /// Only the cue ball is placed by hand, and only when in hand: false.
    bool permiteMoverBola(std::int32_t n) override;
    /// Pockets are called when "CALL_SHOT" is on, except the break.
    bool usaNominacionTronera() override;
    /// False: the called ball is preset to the lowest ball.
    bool nominacionAutomatica() override;
    /// Resets the state record, then refrescarConfiguracion.
    void reiniciarEstado() override;
    /// The head string, the foot spot (the rack point) and, with "BREAK_BOX", the break box's
    /// sides.
    void dibujarMarcasMesa() override;
    /// Push-out and hand-back choices into the offered options.
    void escribirOpcionesTurno() override;
    /// The offered options' choices into `estado` (a rotation record).
    void leerOpcionesTurno(ReglasEstadoData& estado) const override;
    /// A copy of the state record.
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    /// Turn options 0 (push-out, rules text 2) and 1 (hand the shot back, rules text 3).
    void registrarOpcionesTurno() override;
    /// Help text 1 on the break, else help text 2 with the lowest ball and the money ball.
    void actualizarTextoEstado() override;
    /// Sizes the per-shot data and puts the cue ball in hand in the break box or the head
    /// area.
    void prepararSaque(RackBolas& bolas) override;
    /// The record with the balls pocketed, the break and money-ball counts cleared.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& registro) override;
    /// Judges the shot (fouls, break, push-out, pots, money ball, three fouls, game end);
    /// `bolasAlGolpe` tells which object balls were still on the table when the cue struck.
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// The side at the table wins; a run-out is marked as the game's statistics say.
    void finalizarJuego() override;
    /// Empties the per-shot data (sized to the ball set).
    void reiniciarDatosTiro(RackBolas& bolas) override;
    /// Counts the shooter's shot and gathers the shot's events.
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    /// The cue turns towards the lowest ball (on the break: two numbers higher).
    void resolverTurno(RackBolas& bolas) override;

    // ---- rotation operations --------------------------------------------------------------
    /// The rack point for balls of radius `radio` on a table `largo` long: the foot spot.
    virtual Vector3d getPuntoRack(double radio, double largo) const;
    /// Whether the money ball wins when pocketed early (on a combination or carom).
    virtual bool bolaDineroPorCombinacion() const = 0;

    /// Balls of the set, the cue ball included.
    std::int32_t getTamanoRack() const { return tamanoRack; }
    /// Number of the money ball.
    std::int32_t getBolaDinero() const { return bolaDinero; }
    /// The live state record.
    const ReglasEstadoDataRotationGeneral& getEstadoRotacion() const { return estadoRotacion; }
    ReglasEstadoDataRotationGeneral& getEstadoRotacion() { return estadoRotacion; }
    /// The data gathered from the shot being judged.
    const DatosTiroRotacion& getDatosTiro() const { return datosTiro; }

protected:
    /// A rotation game named `nombre` with `tamanoRack` balls (the cue ball included), money
    /// ball `bolaDinero`, and the option list `opciones` (the game's own, then the rotation
    /// descriptors).
    ReglasRotationGeneral(const std::string& nombre, std::int32_t tamanoRack, std::int32_t bolaDinero,
                          const std::vector<OpcionReglaBillar>& opciones);

    /// The six rotation descriptors, every one boolean, off and offered in the set-up.
    static std::vector<OpcionReglaBillar> descriptoresRotacion();
    /// Sets the default (and whether it is offered) of the descriptor `clave` in `lista`.
    static void fijarDescriptor(std::vector<OpcionReglaBillar>& lista, const std::string& clave,
                                std::int32_t valorInicial, bool ofrecida);
    /// Whether the rack is placed with a template (marks on the cloth; nine-ball only).
    virtual bool rackConPlantilla() const { return false; }
    /// Whether the boolean option `clave` is on.
    bool opcion(const std::string& clave) const;
    /// The placement area of the cue ball for the break: the break box or the head area.
    Area* zonaSaqueBlanca();

    const std::int32_t tamanoRack;  ///< balls of the set, the cue ball included
    const std::int32_t bolaDinero;  ///< number of the money ball

private:
    /// Puts ball `bola` back at the free place nearest `punto`, at rest.
    void reponer(std::int32_t bola, const Vector3d& punto, RackBolas& bolas);
    /// The head spot (0, -L/4, 0) and the foot spot (0, L/4, 0).
    Vector3d puntoCabecera() const;
    Vector3d puntoPie() const;
    /// Queues the rotation speech `clave` with priority 3 when it loaded.
    void encolarLocucionRotacion(int clave);

    /// The break judgement for the shooter `s`.
    void evaluarSaque(std::size_t s);
    /// Counts a shot at the money ball for the shooter `s`.
    void contarTiroBolaDinero(std::size_t s);
    /// Whether ball `b` (-1: none called) was pocketed legally.
    bool esEmbocadaLegal(std::int32_t b) const;
    /// The pots without calls; returns whether the game ends.
    bool evaluarEmbocadas(RackBolas& bolas, const RackBolas& bolasAntes, std::size_t s);
    /// The pots with calls; returns whether the game ends.
    bool evaluarEmbocadasCantadas(RackBolas& bolas, const RackBolas& bolasAntes, std::size_t s);
    /// Object balls 1 to tamanoRack - 1 of `bolas` in play.
    std::int32_t contarBolasEnJuego(const RackBolas& bolas) const;
    /// Sizes the per-shot data to `numBolas` balls.
    void dimensionarDatosTiro(std::size_t numBolas);
    /// A filled disc of `segmentos` sectors on the cloth.
    void dibujarDiscoMesa(float radio, int segmentos, float x, float y);

    ReglasEstadoDataRotationGeneral estadoRotacion;
    DatosTiroRotacion datosTiro;
    float limiteHUD = 0.0f;
    std::unique_ptr<IconosHUD> hudBolas;  ///< the strip's numbered icons (between cargarGfx and descargarGfx)
    std::map<int, std::shared_ptr<EventoSonido>> locucionesRotacion;
};
