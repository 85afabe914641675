// The ring of frames through which a running shot reaches the display. The simulating thread
// writes one frame per frame interval of simulated time and waits when every slot holds a
// frame the Graphics thread has not read yet; the Graphics thread reads the frame for its own
// clock and never waits: it consumes the frames up to the one it wants and keeps handing over
// the last frame it reached. So the picture runs in real time while the simulation runs at
// most `count` frames ahead of it.
//
// Locks: slot contents, the read and write positions, the counters and the free-slot count
// change only under the semaphore's mutex, one slot copy at a time; reset and close take the
// ring's own mutex first. Only the simulating thread ever waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/CountingSemaphore.h"
#include "physics/SimFrame.h"

class SimFrameRing {
public:
    /// Slot states.
    enum EstadoSlot : std::uint8_t { LEIDO = 0, ESCRITO = 1, INICIAL = 2 };

    /// An inactive ring of `count` slots (at least 2) for frames `intervalo` ms apart (at least
    /// 1). Every frame is created here; throws std::invalid_argument on other sizes.
    SimFrameRing(std::int32_t count, std::int32_t intervalo);
    SimFrameRing(const SimFrameRing&) = delete;
    SimFrameRing& operator=(const SimFrameRing&) = delete;

    /// Starts a shot: clears the closed mark, takes `inicio` (program-clock ms of the shot
    /// start), frees every slot waking every waiter, writes `primero` for time 0, hands it to
    /// the reader and activates the ring. Called by the simulating thread while the ring is
    /// inactive.
    void reiniciar(std::int32_t inicio, const SimFrame& primero);

    /// Writes `marco` as the frame for `t` ms after the shot start. Nothing when t is not a
    /// multiple of the interval or its slot is the next one to write already; otherwise fills
    /// every slot up to t's, waiting for a free slot while the reader is `count` frames behind.
    /// Stops writing as soon as the ring is closed.
    void escribir(std::int32_t t, const SimFrame& marco);

    /// The Graphics thread's read for program-clock time `t` (ms): consumes, without waiting,
    /// the written frames up to t's frame (counted from the shot start, so that a reader a
    /// whole ring or more behind still frees every slot it skipped) and returns the frame of
    /// the last wanted slot reached (in this call or an earlier one). A clock that went back
    /// reads nothing. Null while the ring is inactive.
    const SimFrame* leer(std::uint32_t t);

    /// End of a shot that was not aborted: checks every `espera` (300 ms) until the ring is
    /// closed, every written frame has been read (and `tambien`, when given, answers true) or
    /// `parar` (when given) answers true, then closes it. `parar` is the owner's abort: a shot
    /// stopped while it waits for a display that no longer reads must not wait for ever.
    void vaciarYCerrar(std::chrono::milliseconds espera = std::chrono::milliseconds(300),
                       const std::function<bool()>& tambien = {}, const std::function<bool()>& parar = {});

    /// Marks the ring closed and inactive and wakes every waiter (a waiting writer returns
    /// without writing).
    void cerrar();

    /// Frees every slot and wakes a waiting writer, without closing: an owner that aborts a
    /// shot calls it so that the simulating thread finishes its current step.
    void liberarEscritor();

    /// The ring serves a running or just finished shot.
    bool estaActivo() const { return activo.load() != 0; }
    /// The ring has been closed.
    bool estaCerrado() const { return cerrado.load() != 0; }

    /// Number of slots.
    std::int32_t getCount() const { return count; }
    /// Frame interval, milliseconds.
    std::int32_t getIntervalo() const { return intervalo; }
    /// Frames written since the last reset.
    std::int32_t getEscritos() const;
    /// Frames read since the last reset.
    std::int32_t getLeidos() const;
    /// Written frames not read yet.
    std::int32_t getPendientes() const;
    /// The state of slot i (for diagnostics and tests).
    EstadoSlot getEstado(std::int32_t i) const;
    /// The frame held by slot i (for diagnostics and tests; read it only while no shot runs).
    const SimFrame& getSlot(std::int32_t i) const { return slots[static_cast<std::size_t>(i)].marco; }

private:
    struct Slot {
        SimFrame marco;
        EstadoSlot estado = INICIAL;
    };

    /// Writes one frame into the next slot, waiting for a free one; false when the ring was
    /// closed meanwhile.
    bool escribirUno(const SimFrame& marco);

    std::vector<Slot> slots;
    SimFrame salida;
    std::int32_t inicio = 0;
    const std::int32_t intervalo;
    const std::int32_t count;
    std::int32_t escritos = 0;
    std::int32_t leidos = 0;
    std::atomic<std::uint8_t> activo{0};
    std::atomic<std::uint8_t> cerrado{0};
    mutable CountingSemaphore libres;
    std::mutex cerrojo;
    std::int32_t escritura = 0;
    std::int32_t lectura;
};
