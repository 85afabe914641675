/*
 * Runs an ordered list of drills behind one rule set: questions and shots go to the drill at
 * indice_, and a drill whose game ends is restarted at once on the same table. A process-wide lock
 * that serves threads in order of arrival guards most of these calls. Choosing another drill moves
 * the index, restarts that drill and raises recargar_, which the next overlay drawing consumes to
 * swap the graphics. The set's own record stays apart from the records of the drills, which judge
 * and score for themselves.
 */
#include "rules/ReglasDrills.h"

#include <chrono>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "players/DatosPartido.h"
#include "players/ResultadoPartido.h"
#include "rules/DrillsPool.h"
#include "rules/DrillsSnooker.h"

using billiardsRules::events::Event;

// ---- the process-wide lock ------------------------------------------------------------------

CerrojoDrills& CerrojoDrills::instancia() {
    // One static object serves the whole process, so two drill sets also exclude each other.
    static CerrojoDrills cerrojo;
    return cerrojo;
}

void CerrojoDrills::entrar() {
    // This test needs no mutex: a thread's id is stored in propietario_ by that thread alone, so
    // another thread can never see a false match with itself.
    if (loTieneEsteHilo()) {
        ++profundidad_;
        return;
    }
    std::unique_lock<std::mutex> guard(mutex_);
    // Taking a number fixes the place in the queue. With both counters at 0 the first thread draws
    // 0, matches turnoActual_ and enters; a second one draws 1 and waits until the first leaves.
    const std::uint64_t turno = siguienteTurno_++;
    if (turnoActual_.load() != turno) {
        // The holds are short (tens of microseconds) while waking a sleeping thread may take a
        // millisecond on a busy machine: watch for the turn a while before sleeping on it.
        guard.unlock();
        const auto limite = std::chrono::steady_clock::now() + ESPERA_ACTIVA;
        while (turnoActual_.load() != turno && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
        guard.lock();
        // The predicate is tested again under the mutex, and salir advances the turn under the
        // same mutex, so a call made between the watching and the sleeping is not lost.
        turnoLlamado_.wait(guard, [&] { return turnoActual_.load() == turno; });
    }
    propietario_.store(std::this_thread::get_id());
    profundidad_ = 1;
}

// Must be called by the owner, once for each entrar: the depth is changed without the mutex, on
// the understanding that no other thread touches it during a hold.
void CerrojoDrills::salir() {
    if (--profundidad_ > 0) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The owner is cleared before the turn moves on, and both happen under the mutex, so the
        // next thread cannot have its id overwritten by this store.
        propietario_.store(std::thread::id{});
        ++turnoActual_;
        if (turnoActual_ == siguienteTurno_) return;  // nobody waits
    }
    // Each sleeper waits for a different number, so all are woken; waking a single one could pick
    // a thread whose turn has not come and leave the right one asleep.
    turnoLlamado_.notify_all();
}

std::uint64_t CerrojoDrills::esperando() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // With siguienteTurno_ 5 and turnoActual_ 2, three turns are open. While the lock is held one
    // belongs to the owner, so 2 threads wait; between a release and the next entry no owner is
    // set and all 3 count.
    const std::uint64_t enCola = siguienteTurno_ - turnoActual_;
    // The turn being served is the owner's while the lock is held.
    return enCola > 0 && propietario_.load() != std::thread::id{} ? enCola - 1 : enCola;
}

// ---- state record ---------------------------------------------------------------------------

ReglasDrills::ReglasEstadoDataDrills::ReglasEstadoDataDrills() { reiniciar(); }

void ReglasDrills::ReglasEstadoDataDrills::reiniciar() {
    ReglasEstadoData::reiniciar();
    tamano = TAMANO_ESTADO;
    indiceDrill = 0;
    bolaObjetivo = 1;
    bolaNominada = 1;
    troneraNominada = 3;
    valor = 1;
}

// valor is not written, so a record that is read back keeps the valor it had before.
ByteVector& ReglasDrills::ReglasEstadoDataDrills::serialize(ByteVector& out) const {
    ReglasEstadoData::serialize(out);
    return writeValue(out, indiceDrill);
}

ByteCursor& ReglasDrills::ReglasEstadoDataDrills::deserialize(ByteCursor& cursor) {
    ReglasEstadoDataDrills leido(*this);
    // The reading moves a copy of the cursor. If a field is short or the size code differs, the
    // exception leaves both the caller's position and this record unchanged.
    ByteCursor prueba = cursor;
    leido.ReglasEstadoData::deserialize(prueba);
    if (leido.tamano != TAMANO_ESTADO)
        throw BadRecord("Drill set state holds the record size " + std::to_string(leido.tamano));
    leido.indiceDrill = prueba.read<std::int32_t>();
    cursor = prueba;
    *this = leido;
    return cursor;
}

// ---- construction ---------------------------------------------------------------------------

ReglasDrills::ReglasDrills(ReglasEstadoDataDrills* estado, const std::string& nombre, const std::string& familia,
                           std::int32_t numBolas, std::vector<std::unique_ptr<ReglasBillar>> drills)
    : ReglasBillar(estado, nombre, familia, numBolas, 1, {}), drills_(std::move(drills)) {
    // drillActual computes size() - 1, which would wrap round on an empty list, so an empty list
    // is refused here.
    if (drills_.empty()) throw std::invalid_argument("A drill set needs at least one drill");
    CerrojoDrills::Guarda guarda;
    // The match engine listens to the set: each drill's attempts and results are passed on.
    for (const auto& drill : drills_) {
        // The handlers capture this set and stay registered with drills the set itself owns; they
        // send the event on with its data unchanged.
        for (Event e : {Event::EVENTO_INTENTO_PRACTICA, Event::EVENTO_RESULTADO_PRACTICA})
            suscripciones_.push_back(drill->subscribe(e, [this](const EventData& d) { emit(d.event, d); }));
    }
}

ReglasDrills::~ReglasDrills() = default;

// An index past the end falls back to the last drill: with 23 drills, 30 gives position 22.
ReglasBillar& ReglasDrills::drillActual() const { return *drills_[std::min(indice_.load(), drills_.size() - 1)]; }

// ---- graphics -------------------------------------------------------------------------------

bool ReglasDrills::cargarGfx(bool bandera, const std::vector<std::string>& nombres) {
    // The load that follows meets any pending request, so the next overlay drawing need not repeat
    // it.
    recargar_ = false;
    // The renderer sets the HUD scale on the set; the drill draws at it.
    ReglasBillar& drill = drillActual();
    drill.escalaHUD = escalaHUD;
    return drill.cargarGfx(bandera, nombres);
}

bool ReglasDrills::descargarGfx() {
    for (const auto& drill : drills_) drill->descargarGfx();
    return true;
}

void ReglasDrills::dibujarOverlayReglas() {
    CerrojoDrills::Guarda guarda;
    // exchange tests and clears the flag in one step, so a request is served once. Selecting a
    // drill merely raises the flag; the loading waits for this call, made by the drawing thread.
    if (recargar_.exchange(false)) {
        // All drills release their graphics because the index already points to the new drill and
        // the one drawn before is not remembered.
        for (const auto& drill : drills_) drill->descargarGfx();
        drillActual().escalaHUD = escalaHUD;
        drillActual().cargarGfx(false, {});
    }
    drillActual().dibujarOverlayReglas();
}

void ReglasDrills::cambiarEscalaHUD(float escala) {
    escalaHUD = escala;
    for (const auto& drill : drills_) {
        drill->escalaHUD = escala;
        drill->cambiarEscalaHUD(escala);
    }
}

void ReglasDrills::dibujarMarcasMesa() {
    CerrojoDrills::Guarda guarda;
    drillActual().dibujarMarcasMesa();
}

// ---- forwarding -----------------------------------------------------------------------------

bool ReglasDrills::getConfigTiempo(RestriccionesPartida& cfg) { return drillActual().getConfigTiempo(cfg); }

void ReglasDrills::alEjecutarTiro() { drillActual().alEjecutarTiro(); }

// The pointers stay owned by the set and are valid for its lifetime, since the list is not changed
// after construction.
std::vector<ReglasBillar*> ReglasDrills::getSubReglas() {
    std::vector<ReglasBillar*> lista;
    for (const auto& drill : drills_) lista.push_back(drill.get());
    return lista;
}

void ReglasDrills::setMapaReglas(const MapaColoresBolas& mapa) {
    CerrojoDrills::Guarda guarda;
    ReglasBillar::setMapaReglas(mapa);
    // Drills that are not current get the map too, so a later switch finds it in place.
    for (const auto& drill : drills_) drill->setMapaReglas(mapa);
}

FichaReglas ReglasDrills::getFicha() {
    CerrojoDrills::Guarda guarda;
    return drillActual().getFicha();
}

ParametrosResultado ReglasDrills::getParametrosResultado() {
    CerrojoDrills::Guarda guarda;
    return drillActual().getParametrosResultado();
}

std::int32_t ReglasDrills::getBolaObjetivo() {
    CerrojoDrills::Guarda guarda;
    return drillActual().getBolaObjetivo();
}

// The call is kept by the drill, and getBolaNominada asks that same drill, so the set's own record
// is not consulted.
bool ReglasDrills::nominarBola(std::int32_t n) {
    CerrojoDrills::Guarda guarda;
    return drillActual().nominarBola(n);
}

std::int32_t ReglasDrills::getBolaNominada() {
    CerrojoDrills::Guarda guarda;
    return drillActual().getBolaNominada();
}

bool ReglasDrills::usaNominacionBola() {
    CerrojoDrills::Guarda guarda;
    return drillActual().usaNominacionBola();
}

std::vector<std::int32_t> ReglasDrills::getBolasNominables(const RackBolas& bolas) {
    CerrojoDrills::Guarda guarda;
    return drillActual().getBolasNominables(bolas);
}

bool ReglasDrills::permiteMoverBola(std::int32_t n) {
    CerrojoDrills::Guarda guarda;
    return drillActual().permiteMoverBola(n);
}

bool ReglasDrills::nominarTronera(std::int32_t n) {
    CerrojoDrills::Guarda guarda;
    return drillActual().nominarTronera(n);
}

std::int32_t ReglasDrills::getTroneraNominada() {
    CerrojoDrills::Guarda guarda;
    return drillActual().getTroneraNominada();
}

bool ReglasDrills::usaNominacionTronera() {
    CerrojoDrills::Guarda guarda;
    return drillActual().usaNominacionTronera();
}

bool ReglasDrills::nominacionAutomatica() {
    CerrojoDrills::Guarda guarda;
    return drillActual().nominacionAutomatica();
}

bool ReglasDrills::flagReglasD() {
    CerrojoDrills::Guarda guarda;
    return drillActual().flagReglasD();
}

void ReglasDrills::resolverTurno(RackBolas& bolas) {
    CerrojoDrills::Guarda guarda;
    drillActual().resolverTurno(bolas);
}

void ReglasDrills::reiniciarDatosTiro(RackBolas& bolas) {
    CerrojoDrills::Guarda guarda;
    // The drill's full preparation runs here, not just its reiniciarDatosTiro; likewise
    // registrarEventos below passes the events through the drill's aplicarOpcionesTurno.
    drillActual().prepararEvaluacion(bolas);
}

void ReglasDrills::registrarEventos(const std::vector<EventoTurno>& eventos) {
    CerrojoDrills::Guarda guarda;
    drillActual().aplicarOpcionesTurno(eventos);
}

// ---- state ----------------------------------------------------------------------------------

void ReglasDrills::reiniciarEstado() {
    // The cast holds because the constructor accepts no other record type. The drills, the index
    // and their scores are not touched by this reset.
    static_cast<ReglasEstadoDataDrills*>(estado)->reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasDrills::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataDrills>(*static_cast<const ReglasEstadoDataDrills*>(estado));
}

// ---- turn options and commands --------------------------------------------------------------

void ReglasDrills::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_REINICIAR, 1, diccionarioReglas.getText(3));
    definirOpcionTurno(OPCION_ELEGIR, 0, diccionarioReglas.getText(4));
}

void ReglasDrills::reconstruirOpciones() {
    opcionesTurnoActivas.clear();
    // Undefined keys are skipped: with 23 drills the loop tries 0 to 23 and activates just 0 and
    // 1. The 0xF0 limit keeps the narrowing to one byte lossless.
    for (std::size_t k = 0; k <= drills_.size() && k < 0xF0; ++k) {
        if (definicionesOpcionesTurno.count(static_cast<std::uint8_t>(k))) activarOpcionTurno(static_cast<std::uint8_t>(k));
    }
}

bool ReglasDrills::procesarComando(std::int32_t indice, bool) {
    // False tells the caller not to mark the option as chosen; key 1 therefore never reaches
    // procesarTiro as a choice.
    if (indice != 1) return true;
    emit(Event::EVENTO_RECARGAR_REGLAS);
    return false;
}

// ---- the drill cycle ------------------------------------------------------------------------

void ReglasDrills::reiniciarDrill(RackBolas& bolas) {
    // The set's own match settings are handed to the drill. A new one-competitor result is made on
    // each restart, so nothing is carried over from the result object of the attempt before.
    drillActual().iniciarPartida(bolas, numTroneras, false, estado->modoInicio, nivelesJugador, valoracionesJugador,
                                 juegosPorSet, indiceJuego, true, std::make_shared<ResultadoPartido>(DatosPartido{}, 1),
                                 {}, anchoMesa, largoMesa);
}

void ReglasDrills::prepararSaque(RackBolas& bolas) {
    {
        // The inner block ends this hold before the event goes out, so that listeners do not run
        // under a lock taken here.
        CerrojoDrills::Guarda guarda;
        reconstruirOpciones();
        reiniciarDrill(bolas);
    }
    emit(Event::EVENTO_RECARGAR_REGLAS);
}

void ReglasDrills::seleccionarSubReglas(const std::string& nombre, RackBolas& bolas) {
    for (std::size_t i = 0; i < drills_.size(); ++i) {
        // The rules element's name ("Pool Drill - Corner"), not the translated display name.
        if (drills_[i]->name != nombre) continue;
        CerrojoDrills::Guarda guarda;
        seleccion_.indiceDrill = static_cast<std::int32_t>(i);
        // The index has to change before reiniciarDrill, which restarts whatever drillActual
        // returns; in the other order the old drill would be restarted.
        indice_ = i;
        reiniciarDrill(bolas);
        recargar_ = true;
        reconstruirOpciones();
        return;
    }
}

void ReglasDrills::procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    for (const OpcionTurno& opcion : opcionesTurnoActivas) {
        if (opcion.clave != OPCION_REINICIAR || !opcion.elegida) continue;
        CerrojoDrills::Guarda guarda;
        reiniciarDrill(bolas);
        // This refills the very list the loop is walking through, which invalidates its iterators,
        // so the return must follow directly.
        reconstruirOpciones();
        return;
    }
    ReglasBillar::procesarTiro(eventos, bolas, bolasAlGolpe, bolasAntes);
}

void ReglasDrills::evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                               const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    CerrojoDrills::Guarda guarda;
    reconstruirOpciones();
    ReglasBillar& drill = drillActual();
    drill.evaluarTiro(eventos, bolas, bolasAlGolpe, bolasAntes);
    // The drill's own record decides, not the set's. The restart comes in the same hold, so no
    // other locked call sees the finished game.
    if (drill.estado->juegoTerminado) reiniciarDrill(bolas);
}

// ---- serial form ----------------------------------------------------------------------------

ByteVector& ReglasDrills::serialize(ByteVector& out) const {
    ReglasBillar::serialize(out);
    // The loop writes neither a count nor names, so the reader must hold the same drills in the
    // same order.
    for (const auto& drill : drills_) serializeEmbedded(out, *drill);
    return out;
}

ByteCursor& ReglasDrills::deserialize(ByteCursor& cursor) {
    ReglasBillar::deserialize(cursor);
    for (const auto& drill : drills_) deserializeEmbedded(cursor, *drill);
    return cursor;
}

// ---- the two sets ---------------------------------------------------------------------------

ReglasDrillsPool::ReglasDrillsPool() : ReglasDrills(&estadoPool_, "Pool Drills", "pool", 16, crearDrillsPool()) {
    // The base constructor was given this member's address before the member existed; the reset is
    // made here, once it has been constructed.
    estadoPool_.reiniciar();
}

ReglasDrillsSnooker::ReglasDrillsSnooker()
    : ReglasDrills(&estadoSnooker_, "Snooker Drills 1", "snooker", 22, crearDrillsSnooker()) {
    estadoSnooker_.reiniciar();
}
