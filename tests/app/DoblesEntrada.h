// Doubles for the parent controller's tests: children that note every call, a match-state
// reader whose answers the test sets, a renderer that notes the capture keys, and a pointer
// that notes what the parent does with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/Controlador.h"
#include "app/ControladorPadre.h"
#include "app/Vista.h"
#include "match/GameStateReader.h"
#include "platform/RawMouse.h"
#include "support/RendererVacio.h"

namespace cuevora::test {

// The calls of every child, in one list ("<key>:<operation>").
struct RegistroHijos {
    // Guards llamadas, so children can note calls from different threads into the one list; anotar
    // and tomar both hold it for their whole body.
    std::mutex cerrojo;
    std::vector<std::string> llamadas;
    void anotar(int clave, const std::string& op) {
        std::lock_guard<std::mutex> lock(cerrojo);
        llamadas.push_back(std::to_string(clave) + ":" + op);
    }
    // Swaps the list with an empty one under the lock, so a call noted meanwhile lands in either
    // this result or the next, never in both. A test can also call it just to drop what came
    // before.
    std::vector<std::string> tomar() {
        std::lock_guard<std::mutex> lock(cerrojo);
        std::vector<std::string> t;
        t.swap(llamadas);
        return t;
    }
};

// Notes most calls as text under its key. Motion is the exception: movimientoRaton only adds it
// up, and it reaches the registry when actualizar takes the sum.
class HijoAnotador : public Controlador {
public:
    HijoAnotador(int clave, const PiezasEntrada& p, RegistroHijos& r)
        : Controlador(p.vista, p.lector, p.ventana), clave_(clave), r_(r) {}
    bool relativo = false;
    std::atomic<int> movimientos{0};

    void perderFoco() override { r_.anotar(clave_, "perderFoco"); }
    void desactivar() override { r_.anotar(clave_, "desactivar"); }
    // Runs the base activation before noting the call; perderFoco, desactivar and reiniciarModos
    // only note theirs.
    void activar() override {
        Controlador::activar();
        r_.anotar(clave_, "activar");
    }
    void reiniciarModos() override { r_.anotar(clave_, "reiniciarModos"); }
    void actualizar() override {
        double x = 0, y = 0, z = 0;
        // Without motion to take, nothing is noted, so idle frames leave no entry. std::to_string
        // writes six decimals: a sum of 15 and -9 under key 1 reads "1:actualizar 15.000000
        // -9.000000". The third value is left out.
        if (tomarMovimiento(x, y, z)) r_.anotar(clave_, "actualizar " + std::to_string(x) + " " + std::to_string(y));
    }
    bool usaRatonRelativo() const override { return relativo; }
    void ruedaRaton(std::int32_t d) override { r_.anotar(clave_, "ruedaRaton " + std::to_string(d)); }
    void movimientoRaton(std::int32_t dx, std::int32_t dy) override {
        {
            std::lock_guard<std::mutex> lock(cerrojoMovimiento);
            // With nothing pending the sum starts again from zero, so old values are not counted
            // twice. Three moves of (5, -3) before a take add up to (15, -9).
            if (!pendiente) movimiento[0] = movimiento[1] = 0.0;
            movimiento[0] += dx;
            movimiento[1] += dy;
            pendiente = 1;
        }
        // Counted after the sum is stored and the lock released: a test that waits for this count
        // finds the motion ready for actualizar.
        ++movimientos;
    }
    void teclaPulsada(std::int32_t t, std::intptr_t) override { r_.anotar(clave_, "down " + std::to_string(t)); }
    void teclaSoltada(std::int32_t t, std::intptr_t) override { r_.anotar(clave_, "up " + std::to_string(t)); }
    void caracter(std::int32_t c) override { r_.anotar(clave_, "char " + std::to_string(c)); }
    void botonRaton(std::int32_t b, bool arriba, std::int32_t x, std::int32_t y) override {
        // Button 1 released at (10, 20) under key 2 gives "2:boton 1 up 10,20".
        r_.anotar(clave_, "boton " + std::to_string(b) + (arriba ? " up " : " down ") + std::to_string(x) + "," +
                              std::to_string(y));
    }
    void posicionRaton(std::int32_t x, std::int32_t y) override {
        r_.anotar(clave_, "pos " + std::to_string(x) + "," + std::to_string(y));
    }

private:
    int clave_;
    // Held by reference: the registry must outlive the child.
    RegistroHijos& r_;
};

class LectorEntrada : public GameStateReader {
public:
    // The answers a test may change are atomic, so it can set them while another thread reads. The
    // defaults are state 0, phase 1, local turn, no replay and shot 0.
    std::atomic<std::int32_t> estado{0};
    std::atomic<std::int32_t> fase{1};
    std::atomic<bool> local{true};
    std::atomic<bool> replay{false};
    std::atomic<std::int32_t> tiro{0};

    std::pair<std::int32_t, std::int32_t> getTurnoActual() const override { return {0, 0}; }
    Jugador* getJugadorActual() const override { return nullptr; }
    bool esTurnoLocal() const override { return local; }
    Jugador* getJugadorReferencia() const override { return nullptr; }
    std::int32_t getNumeroTiro() const override { return tiro; }
    bool esInicioDePartida() const override { return false; }
    bool esVistaReplay() const override { return replay; }
    EstadoJuego getEstado() const override { return EstadoJuego{estado.load()}; }
    std::int32_t getModoSimulador() const override { return 0; }
    std::int32_t getFaseTurno() const override { return fase; }
    bool hayPartidaEnCurso() const override { return true; }
    // Leaves the caller's vectors as they were.
    void getVectoresReglas(std::array<Vector3d, 3>&) const override {}
    bool getConfigTiempoReglas(RestriccionesPartida&) const override { return false; }
    void getRestriccionesPartida(RestriccionesPartida&) const override {}
};

class RendererCapturas : public RendererVacio {
public:
    std::vector<std::string> llamadas;
    bool panoramica = false;
    void onF8Key() override { llamadas.push_back("onF8Key"); }
    void onF9Key() override { llamadas.push_back("onF9Key"); }
    bool isPanoramicView() override { return panoramica; }
};

class PunteroAnotador : public platform::PointerControl {
public:
    std::vector<std::string> llamadas;
    bool primerPlano = true;
    std::int32_t ancho = 800, alto = 600;
    // Each flag becomes one of two words, so the list shows both the order and the direction of
    // the calls: capture(true) then capture(false) gives "capture", "release".
    void showCursor(bool m) override { llamadas.push_back(m ? "show" : "hide"); }
    void capture(bool on) override { llamadas.push_back(on ? "capture" : "release"); }
    void confine(SDL_Window*, bool on) override { llamadas.push_back(on ? "confine" : "free"); }
    bool isForeground(SDL_Window*) override { return primerPlano; }
    // Succeeds for whatever window is passed, with the size the test set (800 by 600 by default).
    bool clientSize(SDL_Window*, std::int32_t& w, std::int32_t& h) override {
        w = ancho;
        h = alto;
        return true;
    }
};

class VistaEntrada : public Vista {
public:
    bool webVisible = false;
    bool pantallaWebVisible() const override { return webVisible; }
};

}  // namespace cuevora::test
