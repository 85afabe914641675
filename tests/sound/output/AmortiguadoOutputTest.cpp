// A speech item placed behind the listener as it is heard: the shell's playAt with the muffled
// flag sends the source through the engine's low-pass filter, so a high tone comes out much
// quieter and a low tone about as loud as unmuffled.
#include "sound/SoundSystem.h"

#include "WaveOutput.h"

#include "app/SoundSystem_interface.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace cuevora::test;

// The output level of `tono` played for about 0.6 s at one metre before the listener.
double nivelOido(EventoSonido& tono, bool amortiguado) {
    SoundSystem_interface& motor = shellSoundSystem();
    motor.setListener({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    motor.playAt(tono, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, amortiguado);
    EXPECT_TRUE(motor.isPlaying(tono));
    const double inicio = outputSeconds();
    // The writer runs in real time; wait for the output, whatever the machine's load.
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (outputSeconds() < inicio + 0.7 && std::chrono::steady_clock::now() < hasta)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tono.stop();
    EXPECT_FALSE(motor.isPlaying(tono));
    return measureOutput(inicio + 0.2, inicio + 0.6).rmsDb;
}

TEST(AmortiguadoOutput, TheMufflingFilterTakesTheHighsAndKeepsTheLows) {
    ASSERT_NE(soundSystem().muffleFilter(), 0u) << "OpenAL Soft offers EFX filters";
    TempDir carpeta;
    struct Caso {
        double hz;
        double caidaMinima;  ///< dB the muffled tone is at least quieter
        double caidaMaxima;  ///< and at most
    };
    for (const Caso& c : {Caso{9000.0, 9.0, 60.0}, Caso{150.0, -1.5, 1.5}}) {
        const auto ruta = carpeta.write("tono" + std::to_string(static_cast<int>(c.hz)) + ".wav",
                                        waveBytes(1, 16, 44100, sampleBytes(sineTone(3.0, 44100, c.hz, 0.4))));
        std::shared_ptr<EventoSonido> tono;
        soundSystem().loadVoiceSound(tono, ruta.wstring(), 1.0f);
        ASSERT_TRUE(tono && tono->hasSource());
        const double claro = nivelOido(*tono, false);
        const double amortiguado = nivelOido(*tono, true);
        EXPECT_GT(claro - amortiguado, c.caidaMinima) << c.hz << " Hz: " << claro << " / " << amortiguado << " dB";
        EXPECT_LT(claro - amortiguado, c.caidaMaxima) << c.hz << " Hz: " << claro << " / " << amortiguado << " dB";
        soundSystem().releaseEvent(*tono);
    }
    // The reverb's tail dies away before the next test listens.
    const double fin = outputSeconds();
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (outputSeconds() < fin + 2.5 && std::chrono::steady_clock::now() < hasta)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace
