// The base of every single drill: a one-player rule set with a fixed layout of balls that the
// player clears alone under the drill's own shot rules. On top of the rules interface it runs
// the drill cycle: each attempt starts from the layout and is timed; each judged shot either
// continues the attempt or ends it (the drill's hook decides and fills the result), and an
// ended attempt restarts the drill at once through a fresh match start. Two rules events
// report attempts (EVENTO_INTENTO_PRACTICA, at the attempt's first shot) and results
// (EVENTO_RESULTADO_PRACTICA, when an attempt with at least one good shot ends) to the match
// engine, which keeps the practice records. Drills have no options and no turn options.
//
// Layouts are given relative to the playing area: (x, y) as fractions of its full width W and
// full length L, origin at the table's centre, +-0.5 on the cushion lines, +y towards the pool
// foot spot and the snooker black spot.
//
// Threads: the shot operations (alEjecutarTiro, evaluarTiro and the restart) run on the match
// thread; evaluarTiro holds cerrojoReglas, which getParametrosResultado also takes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "players/ParametrosResultado.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class GameRulesDrillBase : public ReglasBillar {
public:
    /// Ball number -> position relative to the playing area (x·W, y·L; z has no effect).
    using LayoutDrill = std::map<std::int32_t, std::array<double, 3>>;

    /// The drill's state record: the base record and the fresh-attempt flag. Only the base
    /// fields travel in the serial form.
    class ReglasEstadoDataGameRulesDrillBase : public ReglasBillar::ReglasEstadoData {
    public:
        /// The record-size constant of a drill record.
        static constexpr std::int32_t TAMANO_ESTADO = 1068;

        /// The drill's reset values, record-size constant 1068.
        ReglasEstadoDataGameRulesDrillBase();

        /// The base reset, then no called ball or pocket, ball 1 the ball on, the points flag
        /// cleared and the fresh-attempt flag set.
        void reiniciar();

        /// Reads the base fields; BadRecord (the record left as it was) for the base record's
        /// errors or a record-size constant other than this record's. The fresh-attempt flag
        /// is kept.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::uint8_t intentoNuevo = 1;  ///< from the attempt's start until its first good shot
    };

    /// The words the drill lists show for difficulty `d`: "Very easy" (below 2), "Easy",
    /// "Medium", "Hard", "Very hard" (5 and above).
    static std::string textoDificultad(std::int32_t d);

    /// Puts `layout` on the table: every ball off the table first, then each listed ball in
    /// ascending number at (x·W, y·L, 0), the cue ball moved further by `desplazamientoBlanca`
    /// (metres); a taken point gives the nearest free place. Balls not listed stay off the
    /// table. std::out_of_range (nothing changed) for a ball number not in the set.
    void colocarRack(RackBolas& bolas, const LayoutDrill& layout, const Vector3d& desplazamientoBlanca);

    // ---- drill hooks --------------------------------------------------------------------------
    /// Judges the shot within the attempt (the arguments of evaluarTiro); true when the attempt
    /// is over, and then the result record (resultado) has been filled.
    virtual bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) = 0;
    /// Difficulty, 1 (very easy) to 5 (very hard).
    virtual std::uint8_t getDificultad() = 0;
    /// The running attempt's score.
    virtual std::int32_t getPuntuacionIntento(const RackBolas& bolas) = 0;
    /// The drill moved its target on: makes the new target the called ball (the base: nothing).
    virtual void nominarBolaObjetivo();
    /// Sets the called pocket for the new target (the base: nothing).
    virtual void nominarTroneraObjetivo();

    // ---- rules slots --------------------------------------------------------------------------
    /// The match restrictions with the assistances and the two flags off; true.
    bool getConfigTiempo(RestriccionesPartida& cfg) override;
    bool esPartidaCompetitiva() override { return false; }
    /// {text 100 of the drill's texts, getDificultad(), "..\data\gui\rules\<name>\layout.png"}.
    FichaReglas getFicha() override;
    /// A copy of the last attempt's result record.
    ParametrosResultado getParametrosResultado() override;
    bool permiteMoverBola(std::int32_t) override { return false; }
    /// Emits EVENTO_INTENTO_PRACTICA while the fresh-attempt flag is set.
    void alEjecutarTiro() override;
    /// The drill's reset state, then refrescarConfiguracion.
    void reiniciarEstado() override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void escribirOpcionesTurno() override {}
    void registrarOpcionesTurno() override {}
    /// Starts an attempt: fresh-attempt flag set, the clock started, no end time.
    void prepararSaque(RackBolas& bolas) override;
    /// The drill cycle: evaluarIntento; an attempt that goes on clears the fresh-attempt flag;
    /// one that is over emits EVENTO_RESULTADO_PRACTICA (when it had a good shot) and restarts
    /// the drill.
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// A drill never ends by itself: nothing to record.
    void finalizarJuego() override {}
    /// The called ball becomes the ball on.
    void resolverTurno(RackBolas& bolas) override;

    /// Wall-clock milliseconds since 1970-01-01.
    static std::int64_t ahoraMs();

protected:
    /// A drill named `nombre` of family `familia` ("pool" or "snooker") with `numBolas` balls,
    /// one player and no options; `estado` is the most derived class's state record.
    GameRulesDrillBase(ReglasEstadoDataGameRulesDrillBase* estado, const std::string& nombre,
                       const std::string& familia, std::int32_t numBolas);

    /// The drill's state record.
    ReglasEstadoDataGameRulesDrillBase& estadoDrill() { return *estadoDrill_; }
    const ReglasEstadoDataGameRulesDrillBase& estadoDrill() const { return *estadoDrill_; }

    /// The last attempt's result (the hooks fill score, success and end time).
    ParametrosResultado resultado;

private:
    /// Starts the drill again on `bolas` with the values of the last start.
    void reiniciarDrill(RackBolas& bolas);

    ReglasEstadoDataGameRulesDrillBase* estadoDrill_;
};
