// The drill sets: the drills in the set's order, forwarding to the current drill, selecting by
// name, the turn options, relayed events, restarts, the set's record and serial form, and the
// process-wide recursive lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EntornoReglas.h"
#include "SerieEstado.h"
#include "TextoHUDGrabado.h"
#include "rules/DrillsPool.h"
#include "rules/DibujanteReglas.h"
#include "rules/DrillsSnooker.h"
#include "rules/ReglasDrills.h"
#include "rules/RestriccionesPartida.h"
#include "support/ContenidoMesa.h"

namespace {

using billiardsRules::events::Event;
using tiros::choque;
using tiros::embocada;

const std::vector<std::string> kPool = {
        "Corner", "Up-down", "Wheel", "Basic 9 ball routine", "Zig zag", "Three three three", "Long T",
        "9 Ball short diagonal", "Short T", "Five five five", "9 Ball long diagonal", "9 Ball close to cushion",
        "The rectangle", "The triangle", "Snooker 9 Ball", "Varnel line", "Cross", "Grid", "Flip the table",
        "9 Ball side to side", "Box to box", "Spider web", "15 One pocket"};
const std::vector<std::string> kSnooker = {
        "Line", "T+Y", "Double line", "Robot", "Tree", "Cross", "Arrow", "T+X",
        "Orrin Vasko tough table challenge", "T", "Y", "Triangle", "Tower", "Hungarian Snooker Gala 2023",
        "Parallels", "Diamonds"};

class DrillSets : public tiros::EntornoReglas {
protected:
    // Starts `set` on the shipped table of its game, as a local practice match starts it.
    void empezar(ReglasDrills& set, bool snooker) {
        const cuevora::test::ContenidoMesa& c = snooker ? cuevora::test::contenidoSnooker() : cuevora::test::contenidoPool();
        bolas = c.bolas;
        set.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, c.mesa.ancho(), c.mesa.largo());
    }
    void escuchar(ReglasDrills& set) {
        for (Event e : {Event::EVENTO_RECARGAR_REGLAS, Event::EVENTO_INTENTO_PRACTICA, Event::EVENTO_RESULTADO_PRACTICA})
            set.subscribe(e, [this](const ReglasBillar::EventData& d) { eventos.push_back(static_cast<int>(d.event)); });
    }
    /// Fires a shot on `set` and has it judged with `ev` (after the cue strike) applied to the balls.
    void tirar(ReglasDrills& set, std::vector<EventoTurno> ev) {
        set.alEjecutarTiro();
        const RackBolas antes = bolas;
        ev.insert(ev.begin(), tiros::golpe());
        tiros::aplicarSalidas(ev, bolas);
        set.procesarTiro(ev, bolas, antes, antes);
    }

    RackBolas bolas;
    std::vector<int> eventos;
};

}  // namespace

TEST_F(DrillSets, BothSetsHoldTheirDrillsInOrderAndForwardToDrillZero) {
    ReglasDrillsPool pool;
    ReglasDrillsSnooker snooker;
    const struct {
        ReglasDrills* set;
        const char* nombre;
        const char* prefijo;
        const std::vector<std::string>* drills;
        std::int32_t bolas;
    } sets[] = {{&pool, "Pool Drills", "Pool Drill - ", &kPool, 16},
                {&snooker, "Snooker Drills 1", "Snooker Drill - ", &kSnooker, 22}};
    for (const auto& s : sets) {
        SCOPED_TRACE(s.nombre);
        ReglasDrills& set = *s.set;
        EXPECT_EQ(set.name, s.nombre);
        EXPECT_EQ(set.getNombre(), s.nombre);
        EXPECT_EQ(set.numBolas, s.bolas);
        EXPECT_EQ(set.numJugadores, 1);
        const std::vector<ReglasBillar*> sub = set.getSubReglas();
        ASSERT_EQ(sub.size(), s.drills->size());
        for (std::size_t i = 0; i < sub.size(); ++i) EXPECT_EQ(sub[i]->name, s.prefijo + (*s.drills)[i]) << i;
        EXPECT_EQ(set.getReglasActivas(), sub[0]);
        EXPECT_EQ(set.getFicha().imagen, sub[0]->getFicha().imagen);
        EXPECT_FALSE(set.esPartidaCompetitiva());
        EXPECT_FALSE(set.guardaEstadisticas());
        EXPECT_FALSE(set.flagReglasA());
        EXPECT_FALSE(set.flagReglasB());
        EXPECT_FALSE(set.bolaEnManoEnTodaLaMesa());
        EXPECT_TRUE(set.finApunte());
        EXPECT_TRUE(set.rotarJugadorEquipo());
        EXPECT_EQ(set.usaNominacionTronera(), sub[0]->usaNominacionTronera());
        RestriccionesPartida cfg;
        EXPECT_TRUE(set.getConfigTiempo(cfg));
    }
    EXPECT_TRUE(pool.flagReglasC());
    EXPECT_FALSE(snooker.flagReglasC());

    // The set's own record after a reset.
    auto copia = pool.copiarEstado();
    const auto& e = static_cast<const ReglasDrills::ReglasEstadoDataDrills&>(*copia);
    EXPECT_EQ(e.tamano, 1075);
    EXPECT_EQ(e.indiceDrill, 0);
    EXPECT_EQ(e.bolaObjetivo, 1);
    EXPECT_EQ(e.bolaNominada, 1);
    EXPECT_EQ(e.troneraNominada, 3);
    EXPECT_EQ(e.valor, 1);
}

TEST_F(DrillSets, StartingSelectingAndRestartingDrills) {
    ReglasDrillsPool set;
    escuchar(set);
    empezar(set, false);
    // Starting the set starts drill 0 ("Corner": pocket 4 called) and asks for a graphics reload.
    EXPECT_EQ(eventos, std::vector<int>{0});
    EXPECT_EQ(set.getTroneraNominada(), 4);
    EXPECT_EQ(set.getBolaNominada(), 1);
    // Both turn options offered.
    ASSERT_EQ(set.opcionesTurnoActivas.size(), 2u);
    EXPECT_EQ(set.opcionesTurnoActivas[0].clave, 0);
    EXPECT_EQ(set.opcionesTurnoActivas[1].clave, 1);
    EXPECT_EQ(set.opcionesTurnoActivas[0].texto, "Restart drill");

    // The bare name, or a name of the other set, changes nothing.
    for (const char* nombre : {"Grid", "Snooker Drill - Line", "pool drill - grid", ""}) {
        set.seleccionarSubReglas(nombre, bolas);
        EXPECT_EQ(set.indiceActual(), 0u) << nombre;
        EXPECT_FALSE(set.recargaPendiente()) << nombre;
    }
    set.seleccionarSubReglas("Pool Drill - Grid", bolas);
    EXPECT_EQ(set.indiceActual(), 17u);
    EXPECT_TRUE(set.recargaPendiente());
    EXPECT_EQ(set.getReglasActivas()->name, "Pool Drill - Grid");
    // Grid is laid out: its ball 15 on its point.
    EXPECT_TRUE(bolas.balls[15].estaEnJuego());
    EXPECT_EQ(set.opcionesTurnoActivas.size(), 2u);

    // A reset of the set's record does not change the drill.
    set.reiniciarEstado();
    EXPECT_EQ(set.indiceActual(), 17u);

    // Shots reach the drill; its attempt events come through the set.
    set.seleccionarSubReglas("Pool Drill - Corner", bolas);
    eventos.clear();
    tirar(set, {choque(0, 1), embocada(1, 4)});
    EXPECT_EQ(eventos, std::vector<int>{2});
    EXPECT_EQ(set.getBolaNominada(), 2);
    tirar(set, {choque(0, 2)});  // a miss: the attempt's result
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(set.getParametrosResultado().puntuacion, 1);
    EXPECT_EQ(set.getBolaNominada(), 1);  // the drill started again

    // Option 1 asks for the drill choice and is not chosen; option 0 restarts the drill at the
    // next shot instead of judging it.
    eventos.clear();
    EXPECT_FALSE(set.procesarComando(1, true));
    EXPECT_EQ(eventos, std::vector<int>{0});
    EXPECT_TRUE(set.procesarComando(0, true));
    tirar(set, {choque(0, 1), embocada(1, 4)});
    EXPECT_EQ(set.getBolaNominada(), 2);
    set.opcionesTurnoActivas[0].elegida = 1;
    eventos.clear();
    tirar(set, {choque(0, 2), embocada(2, 4)});
    EXPECT_EQ(set.getBolaNominada(), 1);  // restarted, the shot not judged
    EXPECT_EQ(eventos, std::vector<int>{});
    EXPECT_EQ(set.opcionesTurnoActivas.size(), 2u);
    EXPECT_FALSE(set.opcionesTurnoActivas[0].elegida);
}

TEST_F(DrillSets, TheSnookerSetPassesTheColoursToEveryDrillAndReloadsTheGraphicsOnce) {
    ReglasDrillsSnooker set;
    empezar(set, true);
    ReglasBillar::MapaColoresBolas mapa = {{21, {{0.0f, 0.0f, 0.0f, 1.0f}}}};
    set.setMapaReglas(mapa);
    for (ReglasBillar* d : set.getSubReglas()) EXPECT_EQ(d->coloresBolasHUD, mapa) << d->name;
    set.seleccionarSubReglas("Snooker Drill - Arrow", bolas);
    ASSERT_TRUE(set.recargaPendiente());
    set.dibujarOverlayReglas();  // no drawing interface installed: only the reload
    EXPECT_FALSE(set.recargaPendiente());
    EXPECT_EQ(set.getReglasActivas()->name, "Snooker Drill - Arrow");
    // The snooker drill's calls go through the set.
    EXPECT_TRUE(set.nominarBola(3));
    EXPECT_EQ(set.getBolaNominada(), 3);
    EXPECT_FALSE(set.nominarBola(40));
}

namespace {

// A 1280 x 720 screen for the drills' overlay.
class Pantalla : public DibujanteReglas {
public:
    Pantalla() { ReglasBillar::setDibujante(this); }
    ~Pantalla() override { ReglasBillar::setDibujante(nullptr); }
    void estadoMarcas(const Color*) override {}
    void triangulos(const std::vector<Vector3d>&) override {}
    void quadTexturizado(const std::array<Vector3d, 4>&, const std::array<std::array<float, 2>, 4>&) override {}
    void drawArrow(const Color*, const Color*, float, float, float, float, float, float, float) override {}
    float altoPantalla() const override { return 720.0f; }
    float anchoPantalla() const override { return 1280.0f; }
};

}  // namespace

TEST_F(DrillSets, TheDrillDrawsAtTheHudScaleTheRendererGivesTheSet) {
    tiros::FabricaTextosGrabados fabrica;
    const auto& formatos = fabrica.registro.formatos;
    Pantalla pantalla;
    ReglasDrillsSnooker set;
    empezar(set, true);
    // The renderer sets the scale on the set and loads its graphics.
    set.escalaHUD = 1.5f;
    ASSERT_TRUE(set.cargarGfx(false, {}));
    ASSERT_EQ(formatos.size(), 1u);
    EXPECT_FLOAT_EQ(formatos.back().puntos, 1.5f * 35.0f);
    set.dibujarOverlayReglas();
    ASSERT_EQ(fabrica.registro.dibujos.size(), 1u);
    EXPECT_EQ(fabrica.registro.dibujos[0].texto, "0");

    // A scale change reaches the loaded drill, and the drill loaded after a change of drill.
    set.cambiarEscalaHUD(2.0f);
    ASSERT_EQ(formatos.size(), 2u);
    EXPECT_FLOAT_EQ(formatos.back().puntos, 70.0f);
    set.seleccionarSubReglas("Snooker Drill - Tree", bolas);
    set.dibujarOverlayReglas();
    ASSERT_EQ(formatos.size(), 3u);
    EXPECT_FLOAT_EQ(formatos.back().puntos, 70.0f);
    EXPECT_EQ(fabrica.registro.vivos, 1);  // the previous drill's text was released
    set.escalaHUD = 1.25f;
    ASSERT_TRUE(set.cargarGfx(false, {}));
    EXPECT_FLOAT_EQ(formatos.back().puntos, 1.25f * 35.0f);
    ASSERT_TRUE(set.descargarGfx());
    EXPECT_EQ(fabrica.registro.vivos, 0);
}

TEST_F(DrillSets, TheSerialFormHoldsTheSetThenEveryDrill) {
    ReglasDrillsSnooker set;
    empezar(set, true);
    set.seleccionarSubReglas("Snooker Drill - Tower", bolas);
    ByteVector forma;
    set.serialize(forma);
    ReglasDrillsSnooker otro;
    ByteCursor cursor(forma);
    otro.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    // The drill index travels in the base's copy of the record, which is 0: reading does not
    // change the drill.
    EXPECT_EQ(otro.indiceActual(), 0u);

    // Truncated drill parts fail cleanly.
    for (std::size_t corte : {std::size_t{1}, std::size_t{40}, forma.size() / 2}) {
        ByteVector corta(forma.begin(), forma.end() - static_cast<std::ptrdiff_t>(corte));
        ByteCursor c(corta);
        ReglasDrillsSnooker lector;
        EXPECT_THROW(lector.deserialize(c), BadRecord) << corte;
    }

    // More than 12 offered turn options cannot be written.
    for (int k = 0; k < 13; ++k) set.opcionesTurnoActivas.push_back(OpcionTurno{});
    ByteVector demasiadas;
    try {
        set.serialize(demasiadas);
        FAIL() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too many rules turn options.");
    }

    // The set's record alone.
    using Estado = ReglasDrills::ReglasEstadoDataDrills;
    Estado e;
    e.indiceDrill = 9;
    const ByteVector bytes = tiros::serie(e);
    EXPECT_EQ(tiros::releer<Estado>(bytes).indiceDrill, 9);
    tiros::rechazados<Estado>({ByteVector(bytes.begin(), bytes.end() - 1), {}});
}

TEST(CerrojoDrillsTest, OneThreadEntersTwiceAndTwoThreadsTakeTurns) {
    CerrojoDrills& c = CerrojoDrills::instancia();
    {
        CerrojoDrills::Guarda a;
        CerrojoDrills::Guarda b;
        EXPECT_TRUE(c.loTieneEsteHilo());
        EXPECT_EQ(c.profundidad(), 2);
    }
    EXPECT_FALSE(c.loTieneEsteHilo());

    // Made before the lock is taken: building a set takes it.
    ReglasDrillsPool set;
    // A second thread waits while the first holds the lock, and gets it once it is left.
    std::promise<void> dentro;
    std::promise<void> soltar;
    std::atomic<bool> otroDentro{false};
    std::thread primero([&] {
        CerrojoDrills::Guarda g;
        dentro.set_value();
        soltar.get_future().wait();
        // The other thread has not entered while this one holds the lock.
        EXPECT_FALSE(otroDentro.load());
    });
    dentro.get_future().wait();
    std::thread segundo([&] {
        CerrojoDrills::Guarda g;
        otroDentro = true;
    });
    // The unlocked operations do not wait for the lock.
    auto libres = std::async(std::launch::async, [&set] {
        RestriccionesPartida cfg;
        set.getConfigTiempo(cfg);
        set.alEjecutarTiro();
        return set.getReglasActivas() != nullptr && set.getSubReglas().size() == 23;
    });
    ASSERT_EQ(libres.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    EXPECT_TRUE(libres.get());
    soltar.set_value();
    primero.join();
    segundo.join();
    EXPECT_TRUE(otroDentro.load());
}

// The renderer takes the lock every frame while the match thread takes it again and again: a
// thread that waits gets the lock before its holder can take it back.
TEST(CerrojoDrillsTest, WaitingThreadsEnterInTheOrderTheyAsked) {
    CerrojoDrills& c = CerrojoDrills::instancia();
    std::vector<std::string> orden;
    const auto esperarCola = [&c](std::uint64_t n) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (c.esperando() != n && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
        return c.esperando() == n;
    };

    c.entrar();
    std::thread segundo([&] {
        CerrojoDrills::Guarda g;
        orden.push_back("second");
    });
    ASSERT_TRUE(esperarCola(1));
    std::thread tercero([&] {
        CerrojoDrills::Guarda g;
        orden.push_back("third");
    });
    ASSERT_TRUE(esperarCola(2));
    c.salir();
    c.entrar();  // at once: both waiting threads go first
    orden.push_back("first again");
    EXPECT_FALSE(c.esperando());
    c.salir();
    segundo.join();
    tercero.join();
    EXPECT_EQ(orden, (std::vector<std::string>{"second", "third", "first again"}));
    EXPECT_EQ(c.esperando(), 0u);
    EXPECT_FALSE(c.loTieneEsteHilo());
}
