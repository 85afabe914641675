#include "physics/SimFrameRing.h"

#include <stdexcept>
#include <thread>

SimFrameRing::SimFrameRing(std::int32_t count_, std::int32_t intervalo_)
    : intervalo(intervalo_), count(count_), libres(count_), lectura(count_ - 1) {
    if (count_ < 2) throw std::invalid_argument("A frame ring needs at least 2 slots");
    if (intervalo_ < 1) throw std::invalid_argument("A frame ring needs an interval of at least 1 ms");
    slots.resize(static_cast<std::size_t>(count_));
}

void SimFrameRing::reiniciar(std::int32_t inicio_, const SimFrame& primero) {
    std::lock_guard<std::mutex> lock(cerrojo);
    cerrado.exchange(0);
    inicio = inicio_;
    resetSignal(libres);
    {
        std::lock_guard<std::mutex> lockSemaforo(libres.mutex);
        escritura = 0;
        lectura = count - 1;
        escritos = 0;
        leidos = 0;
    }
    escribir(0, primero);
    {
        std::lock_guard<std::mutex> lockSemaforo(libres.mutex);
        salida = primero;
    }
    activo.exchange(1);
}

void SimFrameRing::escribir(std::int32_t t, const SimFrame& marco) {
    if (t < 0 || t % intervalo != 0) return;
    const std::int32_t e = (t / intervalo + 1) % count;
    {
        std::lock_guard<std::mutex> lock(libres.mutex);
        if (escritura == e) return;
    }
    while (!estaCerrado()) {
        if (!escribirUno(marco)) return;
        std::lock_guard<std::mutex> lock(libres.mutex);
        if (escritura == e) return;
    }
}

bool SimFrameRing::escribirUno(const SimFrame& marco) {
    {
        std::unique_lock<std::mutex> lock(libres.mutex);
        // This is where the simulation waits for the display to catch up.
        libres.released.wait(lock, [this] { return libres.count > 0 || estaCerrado(); });
        if (estaCerrado()) return false;
        --libres.count;
        Slot& slot = slots[static_cast<std::size_t>(escritura)];
        slot.marco = marco;
        slot.estado = ESCRITO;
        ++escritos;
        escritura = (escritura + 1) % count;
    }
    libres.taken.notify_all();
    return true;
}

const SimFrame* SimFrameRing::leer(std::uint32_t t) {
    if (!estaActivo()) return nullptr;
    // Milliseconds since the shot start, in the program clock's wrapping arithmetic; a clock
    // read before the start counts as the start.
    const auto transcurrido = static_cast<std::int32_t>(t - static_cast<std::uint32_t>(inicio));
    // The frame the clock asks for, counted from the shot start (its slot is this modulo count).
    const std::int64_t deseado = transcurrido < 0 ? 0 : transcurrido / intervalo;
    while (true) {
        {
            std::lock_guard<std::mutex> lock(libres.mutex);
            // Frames are read in order, so the last one read is number leidos - 1. Counting
            // frames rather than comparing slots matters for a reader a whole ring or more
            // behind (its clock jumped by a multiple of count x interval, or it did not read
            // for that long): its slot number comes round again before it has freed anything,
            // and stopping there would leave the writer waiting for ever.
            if (leidos - 1 >= deseado || libres.count >= libres.maximumCount) break;
            ++libres.count;
            lectura = (lectura + 1) % count;
            Slot& slot = slots[static_cast<std::size_t>(lectura)];
            slot.estado = LEIDO;
            ++leidos;
            if (leidos - 1 == deseado) salida = slot.marco;
        }
        libres.released.notify_all();
    }
    return &salida;
}

void SimFrameRing::vaciarYCerrar(std::chrono::milliseconds espera, const std::function<bool()>& tambien,
                                 const std::function<bool()>& parar) {
    while (estaActivo()) {
        if (parar && parar()) break;
        std::this_thread::sleep_for(espera);
        if (estaCerrado() || (parar && parar()) || (getPendientes() == 0 && (!tambien || tambien()))) break;
    }
    cerrar();
}

void SimFrameRing::cerrar() {
    {
        std::lock_guard<std::mutex> lock(cerrojo);
        cerrado.exchange(1);
        activo.exchange(0);
    }
    resetSignal(libres);
}

void SimFrameRing::liberarEscritor() { resetSignal(libres); }

std::int32_t SimFrameRing::getEscritos() const {
    std::lock_guard<std::mutex> lock(libres.mutex);
    return escritos;
}

std::int32_t SimFrameRing::getLeidos() const {
    std::lock_guard<std::mutex> lock(libres.mutex);
    return leidos;
}

std::int32_t SimFrameRing::getPendientes() const {
    std::lock_guard<std::mutex> lock(libres.mutex);
    return libres.maximumCount - libres.count;
}

SimFrameRing::EstadoSlot SimFrameRing::getEstado(std::int32_t i) const {
    std::lock_guard<std::mutex> lock(libres.mutex);
    return slots.at(static_cast<std::size_t>(i)).estado;
}
