// The pool drills' shot rules. ReglasDrillsPoolBase is the common base of every pool drill
// ("Pool Drill - " + the drill's name, family "pool", 16 balls; balls and pockets are called,
// the cue ball starts in hand). On it stand the two kinds of judging:
//  - ReglasDrillsPoolRotation: clear the balls in numerical order, each into the called pocket,
//    touching no other ball (the drill decides which pockets may be called and which pocket
//    it calls for each new target);
//  - ReglasDrillsPool2 ("Wheel"): call any ball and pocket, one clean pot per shot, the cue
//    ball never reaching a cushion; ReglasDrillsPoolGrid is the same rules on another layout.
//
// Each shot's events set per-shot flags (registrarEventos); evaluarIntento reads them. Events
// naming a ball the set does not have are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/GameRulesDrillBase.h"

class ReglasDrillsPoolBase : public GameRulesDrillBase {
public:
    /// The pool drills' record: the drill record with its own record-size constant.
    class ReglasEstadoDataDrillsPoolBase : public ReglasEstadoDataGameRulesDrillBase {
    public:
        static constexpr std::int32_t TAMANO_ESTADO = 1932;
        ReglasEstadoDataDrillsPoolBase() { tamano = TAMANO_ESTADO; }
    };

    /// The prefix of every pool drill's rules element name.
    static constexpr const char* PREFIJO = "Pool Drill - ";

    bool usaNominacionBola() override { return true; }
    bool usaNominacionTronera() override { return true; }
    /// Object ball `n` of the set (1 to 15) is called; any other number is refused.
    bool nominarBola(std::int32_t n) override { return esBola(n) && ReglasBillar::nominarBola(n); }
    /// Pocket `n` of the table (1 to 6) is called; any other number is refused.
    bool nominarTronera(std::int32_t n) override;
    /// Starts the attempt, then the cue ball in hand anywhere on the table.
    void prepararSaque(RackBolas& bolas) override;

protected:
    /// A pool drill named "Pool Drill - " + `nombre` on the state record `estado`.
    ReglasDrillsPoolBase(ReglasEstadoDataDrillsPoolBase* estado, const std::string& nombre);

    /// Whether `n` is a pocket of a pool table (1 to 6).
    static bool esTronera(std::int32_t n) { return n >= 1 && n <= 6; }
    /// Whether `n` names a ball of the game (0 to 15).
    bool esBola(std::int32_t n) const { return n >= 0 && n < numBolas; }
    /// The object balls 1 to n - 1 of `bolas` still in play.
    static std::int32_t bolasEnJuego(const RackBolas& bolas);
    /// A good shot's counts for player 0: the game score (the attempt's pocket count) and the
    /// pocketed count, the current run and the best run.
    void contarBuenTiro();
    /// Any shot's counts for player 0: shots and visits.
    void contarTiro();
    /// The attempt is over: its score, `exito` and the end time now.
    void cerrarIntento(const RackBolas& bolas, bool exito);

    /// Puts `n` back at (x, y) metres from the table's centre (a taken point gives the nearest
    /// free place).
    void reponerEn(RackBolas& bolas, std::int32_t n, double x, double y);
    /// The cue ball in hand in `zona` (null: not in hand, no area).
    static void blancaEnMano(RackBolas& bolas, Area* zona);
};

class ReglasDrillsPoolRotation : public ReglasDrillsPoolBase {
public:
    /// The rotation record: the pool drill record and the target ball.
    class ReglasEstadoDataDrillsPoolRotation : public ReglasEstadoDataDrillsPoolBase {
    public:
        static constexpr std::int32_t TAMANO_ESTADO = 1936;
        ReglasEstadoDataDrillsPoolRotation();
        /// The drill reset, then target 1, called ball 1, no called pocket.
        void reiniciar();
        std::int32_t objetivo = 1;  ///< the ball to pot next
    };

    /// The shot's flags, cleared before each shot and set from its events.
    struct BanderasTiro {
        bool blancaEmbocada = false;        ///< the cue ball was potted
        bool fueraMesa = false;             ///< a ball left the table
        bool contacto = false;              ///< two balls touched
        bool otraBolaTocada = false;        ///< a contact's second ball was not the target
        bool embocadaIncorrecta = false;    ///< a pot other than the called ball in the called pocket
        bool bandaBlancaTrasContacto = false;  ///< the cue ball reached a cushion after a contact
        bool bandaBlanca = false;           ///< the cue ball reached a cushion (or any ball did after that)
    };

    /// Whether the shot may touch balls other than the target.
    virtual bool permiteTocarOtrasBolas() = 0;

    /// The called ball is the drill's target, never taken from the aim.
    bool nominacionAutomatica() override { return false; }
    /// The player cannot call a ball.
    bool nominarBola(std::int32_t) override { return false; }
    /// A pocket the drill allows for the current target is called; others are refused.
    bool nominarTronera(std::int32_t n) override;
    void reiniciarEstado() override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    /// Rotation judging: a bad shot ends the attempt; a good one moves the target on to the
    /// lowest ball left (called with the drill's pocket), and clearing the table succeeds.
    bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                        const RackBolas& bolasAntes) override;
    /// The attempt's pocket count.
    std::int32_t getPuntuacionIntento(const RackBolas& bolas) override;
    /// The called ball becomes the target.
    void nominarBolaObjetivo() override;

    const BanderasTiro& banderas() const { return banderas_; }
    std::int32_t getObjetivo() const { return estadoRotacion.objetivo; }

protected:
    explicit ReglasDrillsPoolRotation(const std::string& nombre);

    /// Whether the player may call pocket `p` (1 to 6) while the target is `objetivo` (the
    /// rotation base: any pocket).
    virtual bool troneraPermitida(std::int32_t p, std::int32_t objetivo) const;

    ReglasEstadoDataDrillsPoolRotation estadoRotacion;
    BanderasTiro banderas_;
};

class ReglasDrillsPool2 : public ReglasDrillsPoolBase {
public:
    /// The shot's flags, cleared before each shot and set from its events.
    struct BanderasTiro {
        bool blancaEmbocada = false;      ///< the cue ball was potted
        bool fueraMesa = false;           ///< a ball left the table
        bool embocadaIncorrecta = false;  ///< a pot other than the called ball in the called pocket
        bool bandaBlanca = false;         ///< the cue ball reached a cushion
        bool nominadaEmbocada = false;    ///< the called ball dropped in the called pocket
        bool contactoIncorrecto = false;  ///< a contact other than the cue ball striking the called ball
    };

    /// "Wheel".
    ReglasDrillsPool2();

    void reiniciarEstado() override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    /// Call-shot judging: a bad shot ends the attempt; after a good one the next ball is
    /// called again, and clearing the table succeeds.
    bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                        const RackBolas& bolasAntes) override;
    std::int32_t getPuntuacionIntento(const RackBolas& bolas) override;
    /// Balls 1 to 12 on a circle of 0.3 m round the centre, 30 degrees apart (ball 1 on +x);
    /// the cue ball at the centre, in hand anywhere.
    void colocarBolas(RackBolas& bolas) override;
    std::uint8_t getDificultad() override { return 2; }

    const BanderasTiro& banderas() const { return banderas_; }

protected:
    explicit ReglasDrillsPool2(const std::string& nombre);

    ReglasEstadoDataDrillsPoolBase estadoPool;
    BanderasTiro banderas_;
};

class ReglasDrillsPoolGrid : public ReglasDrillsPool2 {
public:
    /// "Grid".
    ReglasDrillsPoolGrid();
    /// Fifteen balls in three columns of five; the cue ball between them.
    void colocarBolas(RackBolas& bolas) override;
};
