// The frame ring between the simulating thread and the display: which slot a time lands in,
// skipped slots, the reader that never waits, the writer that waits for it, closing and
// draining.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "physics/SimConfig.h"
#include "physics/SimFrameRing.h"

namespace {

using namespace std::chrono_literals;

// A frame recognisable by the time it was captured for.
SimFrame marco(double t) {
    SimFrame f;
    f.numBolas = 1;
    f.positions[0].x = t;
    return f;
}

double tiempoDe(const SimFrame* f) { return f ? f->positions[0].x : -1.0; }

constexpr std::int32_t kInicio = 1000;

}  // namespace

TEST(SimFrameRing, StartsInactiveWithEverySlotInitial) {
    SimFrameRing anillo(4, 2);
    EXPECT_FALSE(anillo.estaActivo());
    EXPECT_EQ(anillo.leer(5000), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(anillo.getEstado(i), SimFrameRing::INICIAL);
    EXPECT_THROW(SimFrameRing(1, 2), std::invalid_argument);
    EXPECT_THROW(SimFrameRing(2, 0), std::invalid_argument);
}

TEST(SimFrameRing, ConfigurationIsBroughtWithinLimits) {
    const SimConfig c = SimConfig{0, -5, 0.0005}.normalizado();
    EXPECT_EQ(c.numMarcos, 2);
    EXPECT_EQ(c.intervaloMs, 1);
    EXPECT_EQ(c.dt, 0.0005);
    EXPECT_EQ((SimConfig{1 << 30, 1 << 30, 0.001}.normalizado().numMarcos), SimConfig::MAX_MARCOS);
    for (double dt : {0.0, -0.001, 0.02, std::nan("")}) {
        EXPECT_THROW((SimConfig{50, 2, dt}.normalizado()), std::runtime_error) << dt;
    }
}

TEST(SimFrameRing, ResetWritesTheFirstFrameAndHandsItOver) {
    SimFrameRing anillo(4, 2);
    anillo.reiniciar(kInicio, marco(0));
    EXPECT_TRUE(anillo.estaActivo());
    EXPECT_EQ(anillo.getEscritos(), 1);
    EXPECT_EQ(anillo.getEstado(0), SimFrameRing::ESCRITO);
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio)), 0.0);
    EXPECT_EQ(anillo.getEstado(0), SimFrameRing::LEIDO);
    EXPECT_EQ(anillo.getLeidos(), 1);
    // A clock read before the shot start counts as the start.
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio - 50)), 0.0);
}

TEST(SimFrameRing, OnlyMultiplesOfTheIntervalAreStoredEachInItsSlot) {
    SimFrameRing anillo(8, 2);
    anillo.reiniciar(kInicio, marco(0));
    for (int t = 1; t <= 6; ++t) anillo.escribir(t, marco(t));
    EXPECT_EQ(anillo.getEscritos(), 4);  // 0, 2, 4, 6
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(tiempoDe(&anillo.getSlot(slot)), 2.0 * slot);
    // Writing a time whose slot is already the next one to write changes nothing.
    anillo.escribir(6, marco(99));
    EXPECT_EQ(anillo.getEscritos(), 4);
    // The reader wants slot (t - start) / interval: 5 ms into the shot is the frame of 4 ms.
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 5)), 4.0);
    EXPECT_EQ(anillo.getLeidos(), 3);
    EXPECT_EQ(anillo.getPendientes(), 1);
}

TEST(SimFrameRing, AJumpInTimeFillsTheSkippedSlotsWithTheSameFrame) {
    SimFrameRing anillo(8, 1);
    anillo.reiniciar(kInicio, marco(0));
    anillo.escribir(1, marco(1));
    anillo.escribir(5, marco(5));  // slots 2, 3, 4 and 5 all get the frame of 5 ms
    EXPECT_EQ(anillo.getEscritos(), 6);
    for (int slot = 2; slot <= 5; ++slot) EXPECT_EQ(tiempoDe(&anillo.getSlot(slot)), 5.0) << slot;
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 3)), 5.0);
}

TEST(SimFrameRing, ReadingAheadOfTheWriterConsumesWhatIsThereAndKeepsTheEarlierFrame) {
    SimFrameRing anillo(8, 1);
    anillo.reiniciar(kInicio, marco(0));
    anillo.escribir(1, marco(1));
    anillo.escribir(2, marco(2));
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 1)), 1.0);
    // Slot 6 is not written: frames 2 is consumed without being handed over, and the reader
    // gets the frame an earlier read reached, at once.
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 6)), 1.0);
    EXPECT_EQ(anillo.getPendientes(), 0);
    EXPECT_EQ(anillo.getLeidos(), 3);
}

TEST(SimFrameRing, TheWriterWaitsForTheReaderWhenEverySlotIsUnread) {
    SimFrameRing anillo(2, 1);
    anillo.reiniciar(kInicio, marco(0));
    std::atomic<int> escritos{0};
    std::thread escritor([&] {
        for (int t = 1; t <= 3; ++t) {
            anillo.escribir(t, marco(t));
            escritos = t;
        }
    });
    // Frame 1 fills the second slot; frame 2 has no free slot until the reader reads.
    while (escritos.load() < 1) std::this_thread::yield();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(escritos.load(), 1);
    EXPECT_EQ(anillo.getPendientes(), 2);
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio)), 0.0);  // frees slot 0: frame 2 goes in
    while (escritos.load() < 2) std::this_thread::yield();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(escritos.load(), 2);
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 1)), 1.0);
    escritor.join();
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 2)), 2.0);
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 3)), 3.0);
}

// A reader whose clock jumps by a whole ring (count x interval) between reads lands on the slot
// it read last every time: it must still free the frames it skipped, or the writer, waiting for a
// free slot, never ends. Jumps of one ring and of two, on a 4-slot and a 2-slot ring.
TEST(SimFrameRing, AReaderAWholeRingBehindStillFreesTheSlotsItSkipped) {
    for (const auto [slots, vueltas] : {std::pair{4, 1}, {4, 2}, {2, 1}}) {
        SimFrameRing anillo(slots, 2);
        anillo.reiniciar(kInicio, marco(0));
        constexpr int kUltimo = 60;
        std::atomic<bool> terminado{false};
        std::thread escritor([&] {
            for (int t = 1; t <= kUltimo; ++t) anillo.escribir(t, marco(t));
            terminado = true;
        });
        const std::int32_t salto = slots * 2 * vueltas;
        const auto limite = std::chrono::steady_clock::now() + 10s;
        std::uint32_t reloj = kInicio;
        while (!terminado.load() && std::chrono::steady_clock::now() < limite) {
            const SimFrame* f = anillo.leer(reloj);
            // Only the frame the clock asks for is handed over, never a later one.
            EXPECT_LE(tiempoDe(f), reloj - kInicio);
            reloj += static_cast<std::uint32_t>(salto);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(terminado.load()) << slots << " slots, jumps of " << vueltas << " rings";
        anillo.cerrar();
        escritor.join();
        anillo.leer(reloj);
    }
}

TEST(SimFrameRing, ClosingReleasesAWaitingWriterThatThenWritesNothing) {
    SimFrameRing anillo(2, 1);
    anillo.reiniciar(kInicio, marco(0));
    std::atomic<bool> terminado{false};
    std::thread escritor([&] {
        for (int t = 1; t <= 10; ++t) anillo.escribir(t, marco(t));
        terminado = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(terminado.load());
    anillo.cerrar();
    escritor.join();
    EXPECT_TRUE(anillo.estaCerrado());
    EXPECT_FALSE(anillo.estaActivo());
    EXPECT_EQ(anillo.getEscritos(), 2);
    EXPECT_EQ(anillo.leer(kInicio + 10), nullptr);
}

TEST(SimFrameRing, FreeingTheWriterLetsItFinishWithoutClosing) {
    SimFrameRing anillo(2, 1);
    anillo.reiniciar(kInicio, marco(0));
    std::thread escritor([&] { anillo.escribir(1, marco(1)), anillo.escribir(2, marco(2)); });
    std::this_thread::sleep_for(30ms);
    anillo.liberarEscritor();
    escritor.join();
    EXPECT_TRUE(anillo.estaActivo());
    EXPECT_EQ(anillo.getEscritos(), 3);
}

TEST(SimFrameRing, DrainingEndsOnceTheReaderHasReadEverythingAndCloses) {
    SimFrameRing anillo(4, 1);
    anillo.reiniciar(kInicio, marco(0));
    for (int t = 1; t <= 3; ++t) anillo.escribir(t, marco(t));
    std::atomic<bool> cerrado{false};
    std::thread vaciador([&] {
        anillo.vaciarYCerrar(5ms);
        cerrado = true;
    });
    std::this_thread::sleep_for(40ms);
    EXPECT_FALSE(cerrado.load());  // four frames unread
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 1)), 1.0);
    EXPECT_EQ(tiempoDe(anillo.leer(kInicio + 3)), 3.0);
    vaciador.join();
    EXPECT_TRUE(anillo.estaCerrado());
    EXPECT_FALSE(anillo.estaActivo());
    // A new shot reopens it.
    anillo.reiniciar(kInicio + 500, marco(0));
    EXPECT_TRUE(anillo.estaActivo());
    EXPECT_FALSE(anillo.estaCerrado());
    EXPECT_EQ(anillo.getEscritos(), 1);
    EXPECT_EQ(anillo.getLeidos(), 0);
}

TEST(SimFrameRing, FramesOwnTheirListsAndCopiesKeepCapacity) {
    SimFrame a;
    a.marks[3].resize(5);
    a.contacts[1].resize(2);
    SimFrame b;
    b.marks[3].reserve(10);
    const auto* almacen = b.marks[3].data();
    b = a;
    EXPECT_EQ(b.marks[3].size(), 5u);
    EXPECT_EQ(b.marks[3].data(), almacen);  // assigned into the capacity it had
    EXPECT_NE(b.marks[3].data(), a.marks[3].data());
    EXPECT_EQ(b.contacts[1].size(), 2u);
}
