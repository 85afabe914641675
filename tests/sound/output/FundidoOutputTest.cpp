// A fade-in as it is heard: the sound controller's fade thread, on the program clock, raises a
// steady tone over 1.5 s; the wave writer's output is measured at the start and at the end.
#include "sound/ControlSonido.h"
#include "sound/SoundSystem.h"

#include "WaveOutput.h"

#include "support/Esperas.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace {

using namespace cuevora::test;

TEST(FundidoOutput, AFadeInIsHeardRising) {
    TempDir carpeta;
    const auto ruta = carpeta.write("tono.wav", waveBytes(1, 16, 44100, sampleBytes(sineTone(3.0, 44100, 440.0, 0.5))));
    std::shared_ptr<EventoSonido> tono;
    soundSystem().loadAmbientSound(tono, ruta.string(), false);

    std::array<float, NUM_VOLUMENES_SONIDO> volumenes;
    volumenes.fill(1.0f);
    ControlSonido control(volumenes.data());
    const double inicio = outputSeconds();
    control.fadeIn(tono, 1500, linearEase);
    // The fade thread steps every 50 ms on the program clock; a busy machine delays its steps
    // and the writer's output, so both are awaited.
    ASSERT_TRUE(esperarQue([&] { return control.runningFades() == 0; }, std::chrono::seconds(60)));
    ASSERT_TRUE(waitForOutput(inicio + 1.5));

    // The first and the last tenth of the fade.
    const OutputLevels primero = measureOutput(inicio, inicio + 0.15);
    const OutputLevels ultimo = measureOutput(inicio + 1.35, inicio + 1.5);
    EXPECT_LT(primero.rmsDb, -25.0) << "quiet at its start";
    EXPECT_GT(ultimo.rmsDb, -12.0) << "near the tone's full level at its end";
    EXPECT_GT(ultimo.rmsDb - primero.rmsDb, 15.0);
    tono->stop();
}

}  // namespace
