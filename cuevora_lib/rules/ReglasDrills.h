// A drill set: one rule set of the catalogue holding an ordered list of single drills. To the
// match engine it is an ordinary rule set, but every question about the game and every shot
// judgement goes to the current drill. The set restarts that drill when an attempt or the game
// ends, lets the player switch drills by name, relays the drills' attempt events (1 and 2) and
// asks for its graphics to be reloaded (event 0) when the drill changes.
//
// Two turn options: key 0 restarts the drill at the next shot instead of judging it; key 1
// asks the screens to let the player choose another drill (event 0, never chosen itself).
//
// Threads: the match thread, the renderer (overlay, markings) and the screens (cards, results)
// reach a set from different threads. One process-wide recursive lock (CerrojoDrills) is held
// by the operations that touch the current drill's state; getConfigTiempo, alEjecutarTiro,
// getReglasActivas, getSubReglas and the graphics load and release read the current index
// without it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

/// The recursive lock shared by every drill set of the process: the owner's thread, a depth
/// count, and turns handed out in order of arrival. Threads that wait get the lock in the order
/// they asked for it, so a thread that takes it again and again (the match thread judging
/// shots) cannot keep one that asks for it every frame (the renderer) waiting for more than the
/// holds before its own turn. A waiting thread first watches for its turn (yielding), then
/// sleeps until it is called.
class CerrojoDrills {
public:
    static CerrojoDrills& instancia();

    /// The owner enters again (depth + 1); any other thread takes the next turn, waits for it
    /// and becomes the owner at depth 1.
    void entrar();
    /// Depth - 1; at 0 the owner is cleared and the next turn called.
    void salir();
    /// Whether the calling thread holds the lock.
    bool loTieneEsteHilo() const { return propietario_.load() == std::this_thread::get_id(); }
    /// The current depth (0 when free); read by its owner.
    int profundidad() const { return profundidad_; }
    /// How many threads wait for their turn.
    std::uint64_t esperando() const;

    /// How long a waiting thread watches for its turn before it sleeps until called.
    static constexpr std::chrono::microseconds ESPERA_ACTIVA{500};

    /// Holds the lock for a scope.
    class Guarda {
    public:
        Guarda() { instancia().entrar(); }
        ~Guarda() { instancia().salir(); }
        Guarda(const Guarda&) = delete;
        Guarda& operator=(const Guarda&) = delete;
    };

private:
    std::atomic<std::thread::id> propietario_{};
    int profundidad_ = 0;
    mutable std::mutex mutex_;             ///< guards the two turn counters
    std::condition_variable turnoLlamado_;
    std::uint64_t siguienteTurno_ = 0;  ///< the turn the next arriving thread takes
    std::atomic<std::uint64_t> turnoActual_{0};    ///< the turn that holds the lock or may take it
};

class ReglasDrills : public ReglasBillar {
public:
    /// The set's record: the rules record (size code 1075), a value 1 after a reset and the
    /// current drill's index, which travels after the base fields (4 bytes, little-endian).
    class ReglasEstadoDataDrills : public ReglasEstadoData {
    public:
        static constexpr std::int32_t TAMANO_ESTADO = 1075;
        ReglasEstadoDataDrills();
        /// The base reset, drill 0, ball on 1, called ball 1, called pocket 3, the value 1.
        void reiniciar();
        ByteVector& serialize(ByteVector& out) const override;
        /// BadRecord (the record left as it was) for short bytes, the base record's errors or
        /// another record's size code.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        std::int32_t valor = 1;
        std::int32_t indiceDrill = 0;
    };

    /// Turn option keys.
    static constexpr std::uint8_t OPCION_REINICIAR = 0;  ///< restart the drill (text 3)
    static constexpr std::uint8_t OPCION_ELEGIR = 1;     ///< choose another drill (text 4)

    ~ReglasDrills() override;

    /// The drill the set forwards to.
    ReglasBillar& drillActual() const;
    /// Its index in the set's list.
    std::size_t indiceActual() const { return indice_.load(); }
    /// The drills in the set's order.
    std::size_t numDrills() const { return drills_.size(); }
    /// Whether the next overlay drawing reloads the graphics.
    bool recargaPendiente() const { return recargar_.load(); }

    // ---- graphics (no lock) -------------------------------------------------------------------
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    bool descargarGfx() override;
    /// Every drill takes the new HUD scale (the loaded one makes its graphics again at it); the
    /// current drill also takes the set's scale whenever its graphics are loaded.
    void cambiarEscalaHUD(float escala) override;

    // ---- rules slots ----------------------------------------------------------------------------
    bool getConfigTiempo(RestriccionesPartida& cfg) override;
    std::vector<ReglasBillar*> getSubReglas() override;
    /// Makes the drill whose rules element is named exactly `nombre` current and restarts it on
    /// `bolas`; an unknown name changes nothing.
    void seleccionarSubReglas(const std::string& nombre, RackBolas& bolas) override;
    /// Key 0 chosen: the drill restarts and the shot is not judged; otherwise the shot is judged.
    void procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                      const RackBolas& bolasAntes) override;
    void setMapaReglas(const MapaColoresBolas& mapa) override;
    bool esPartidaCompetitiva() override { return false; }
    bool guardaEstadisticas() override { return false; }
    FichaReglas getFicha() override;
    ParametrosResultado getParametrosResultado() override;
    ReglasBillar* getReglasActivas() override { return &drillActual(); }
    bool flagReglasA() override { return false; }
    bool bolaEnManoEnTodaLaMesa() override { return false; }
    bool flagReglasB() override { return false; }
    std::int32_t getBolaObjetivo() override;
    bool nominarBola(std::int32_t n) override;
    std::int32_t getBolaNominada() override;
    bool usaNominacionBola() override;
    std::vector<std::int32_t> getBolasNominables(const RackBolas& bolas) override;
    bool permiteMoverBola(std::int32_t n) override;
    bool nominarTronera(std::int32_t n) override;
    std::int32_t getTroneraNominada() override;
    bool usaNominacionTronera() override;
    bool nominacionAutomatica() override;
    bool flagReglasD() override;
    void alEjecutarTiro() override;
    void reiniciarEstado() override;
    void refrescarConfiguracion() override {}
    /// Reloads the graphics when the drill changed, then the drill's overlay.
    void dibujarOverlayReglas() override;
    void dibujarMarcasMesa() override;
    void escribirOpcionesTurno() override {}
    void leerOpcionesTurno(ReglasEstadoData&) const override {}
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    /// Defines keys 0 (text 3) and 1 (text 4).
    void registrarOpcionesTurno() override;
    /// Option 1 asks for the drill choice (event 0) and is not chosen; any other is.
    bool procesarComando(std::int32_t indice, bool elegida) override;
    void actualizarTextoEstado() override {}
    /// Starts the current drill (event 0 after it).
    void prepararSaque(RackBolas& bolas) override;
    /// The current drill judges the shot; a game it ends restarts it.
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    void colocarBolas(RackBolas&) override {}
    void finalizarJuego() override {}
    /// The current drill's preparation for judging.
    void reiniciarDatosTiro(RackBolas& bolas) override;
    /// The current drill reads the shot's turn options and events.
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    void resolverTurno(RackBolas& bolas) override;

    /// The set's part (the rules data of the base), then each drill's part in order with its
    /// version word. Reading consumes the same; a short drill part fails with BadRecord.
    ByteVector& serialize(ByteVector& out) const override;
    ByteCursor& deserialize(ByteCursor& cursor) override;

protected:
    /// A set named `nombre` of family `familia` with `numBolas` balls over `drills` (kept for
    /// the set's life); `estado` is the catalogue class's record, which the rules base resets
    /// and copies.
    ReglasDrills(ReglasEstadoDataDrills* estado, const std::string& nombre, const std::string& familia,
                 std::int32_t numBolas, std::vector<std::unique_ptr<ReglasBillar>> drills);

private:
    /// The current drill restarted on `bolas` with a fresh one-competitor result and the start
    /// values the set was started with.
    void reiniciarDrill(RackBolas& bolas);
    /// The active turn options: every defined key from 0 to the number of drills.
    void reconstruirOpciones();

    std::vector<std::unique_ptr<ReglasBillar>> drills_;
    std::vector<std::uint64_t> suscripciones_;
    ReglasEstadoDataDrills seleccion_;  ///< holds the index of the drill forwarded to
    std::atomic<std::size_t> indice_{0};  ///< the same index, for the readers without the lock
    std::atomic<bool> recargar_{false};
};

/// "Pool Drills": the 23 pool drills.
class ReglasDrillsPool : public ReglasDrills {
public:
    ReglasDrillsPool();
    bool flagReglasC() override { return true; }

private:
    ReglasEstadoDataDrills estadoPool_;
};

/// "Snooker Drills 1": the 16 snooker drills.
class ReglasDrillsSnooker : public ReglasDrills {
public:
    ReglasDrillsSnooker();
    /// The current drill's (without the lock).
    bool flagReglasC() override { return drillActual().flagReglasC(); }

private:
    ReglasEstadoDataDrills estadoSnooker_;
};
