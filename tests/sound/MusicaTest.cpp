// The controller's music and fades on OpenAL Soft's null output: the fade thread stepped pass by
// pass on a clock the test moves, the loading music, and the menu playlist with its cross-fades
// over tracks that the tests write into a scratch installation.
#include "ControlPrueba.h"
#include "SourceProbes.h"

#include "sound/SoundSystem.h"

#include "foundation/FileHelpers.h"
#include "support/SoundFiles.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <string>

namespace {

using namespace cuevora::test;

constexpr int RATE = 22050;

float fundido(const EventoSonido& sonido) { return sonido.gainFactor("animated-fade", -1.0f); }

// The file name of a track ("a.ogs").
std::string nombre(const std::shared_ptr<EventoSonido>& pista) {
    return pista ? pista->name.substr(pista->name.find_last_of("\\/") + 1) : std::string("none");
}

class Musica : public ::testing::Test {
protected:
    // A controller over the installation, its fade thread at its first pause.
    void arrancar() {
        const auto v = volumenesPlenos();
        control = std::make_unique<ControlSonido>(v.data(), reloj);
        ASSERT_TRUE(reloj->primerPaso());
    }
    // Writes a menu track of `seconds` (a quiet tone).
    void pista(const std::string& archivo, double seconds) {
        writeOgg(instalacion.menu() / archivo, sineTone(seconds, RATE, 330.0, 0.2), 1, RATE);
    }
    bool paso(std::uint32_t ms) {
        t += ms;
        return reloj->paso(t);
    }
    std::shared_ptr<EventoSonido> actual() {
        std::lock_guard<std::mutex> lock(control->musicLock());
        return control->currentTrack;
    }
    std::shared_ptr<EventoSonido> saliente() {
        std::lock_guard<std::mutex> lock(control->musicLock());
        return control->fadingOutTrack;
    }

    InstalacionPrueba instalacion;
    WorkFolderScope trabajo{instalacion.bin()};
    std::shared_ptr<RelojPasos> reloj = std::make_shared<RelojPasos>(10000);
    std::uint32_t t = 10000;
    std::unique_ptr<ControlSonido> control;
};

TEST_F(Musica, LoadingMusicFadesInOnceLoopsAndFadesOutAlongTheReciprocalCurve) {
    arrancar();
    const auto& carga = control->loadingMusic();
    ASSERT_TRUE(carga->isStreamed());
    EXPECT_TRUE(carga->loop) << "the loading music loops";
    EXPECT_FLOAT_EQ(carga->gainFactor("ini"), 0.5f);
    EXPECT_FLOAT_EQ(carga->gainFactor(""), 1.0f);

    control->stopLoadingMusic();
    EXPECT_EQ(control->runningFades(), 0u) << "nothing to fade out before it plays";

    control->startLoadingMusic();
    EXPECT_TRUE(carga->isActive());
    EXPECT_EQ(fundido(*carga), 0.0f);
    ASSERT_EQ(control->runningFades(), 1u);
    control->startLoadingMusic();
    EXPECT_EQ(control->runningFades(), 1u) << "a playing track is not started again";

    // A 500 ms linear fade-in: 0.2 at 100 ms, and over on the first step at or after 500 ms.
    ASSERT_TRUE(paso(100));
    EXPECT_FLOAT_EQ(fundido(*carga), 0.2f);
    ASSERT_TRUE(paso(399));
    EXPECT_FLOAT_EQ(fundido(*carga), 0.998f);
    EXPECT_EQ(control->runningFades(), 1u);
    ASSERT_TRUE(paso(1));
    EXPECT_EQ(fundido(*carga), 1.0f);
    EXPECT_EQ(control->runningFades(), 0u);
    EXPECT_EQ(reloj->pausas().back(), ControlSonido::IDLE_STEP_MS);

    // The fade-out over 4000 ms: about 0.13 left at 2000 ms; over after about 4022 ms.
    const std::uint32_t inicio = t;
    control->stopLoadingMusic();
    ASSERT_TRUE(paso(2000));
    EXPECT_NEAR(fundido(*carga), 0.128f, 0.002f);
    EXPECT_EQ(reloj->pausas().back(), ControlSonido::FADE_STEP_MS);
    ASSERT_TRUE(paso(2000));
    EXPECT_TRUE(carga->isActive());
    t = inicio + 4015;
    ASSERT_TRUE(paso(0));
    EXPECT_TRUE(carga->isActive()) << "still above 0 at 4015 ms";
    t = inicio + 4030;
    ASSERT_TRUE(paso(0));
    EXPECT_FALSE(carga->isActive()) << "stopped at the end of its fade";
    EXPECT_EQ(fundido(*carga), 1.0f);
    EXPECT_EQ(control->runningFades(), 0u);

    // Stopped, it fades in again.
    control->startLoadingMusic();
    EXPECT_EQ(control->runningFades(), 1u);
}

TEST_F(Musica, AFadeOfNoLengthEndsAtItsFirstStep) {
    arrancar();
    const auto& carga = control->loadingMusic();
    control->fadeIn(carga, 0, linearEase);
    EXPECT_EQ(fundido(*carga), 0.0f);
    ASSERT_TRUE(paso(0));
    EXPECT_EQ(fundido(*carga), 1.0f);
    control->fadeOut(carga, 0, linearEase);
    ASSERT_TRUE(paso(0));
    EXPECT_FALSE(carga->isActive());
    EXPECT_EQ(control->runningFades(), 0u);
}

TEST_F(Musica, TwoTracksPlayInTurnAndCrossFadeOverTheTimeLeft) {
    pista("a.ogs", 10.0);
    pista("b.ogs", 10.0);
    arrancar();
    ASSERT_EQ(control->menuPlaylist().size(), 2u);
    ASSERT_TRUE(paso(100));
    EXPECT_EQ(actual(), nullptr) << "no music until the menu asks for it";

    control->startMenuMusic();
    ASSERT_TRUE(paso(100));
    const auto primera = actual();
    ASSERT_NE(primera, nullptr);
    EXPECT_TRUE(primera->isActive());
    EXPECT_FLOAT_EQ(primera->gainFactor("ini"), 0.5f);
    EXPECT_FALSE(primera->loop);
    ASSERT_EQ(control->fadeTimes().size(), 1u);
    EXPECT_EQ(control->fadeTimes()[0], (std::pair{t, 400u})) << "a 400 ms fade-in";
    const std::string orden[] = {nombre(primera), nombre(primera) == "a.ogs" ? "b.ogs" : "a.ogs"};

    // With more than 6 s left the track goes on.
    ASSERT_TRUE(paso(500));
    EXPECT_EQ(actual(), primera);
    EXPECT_EQ(saliente(), nullptr);

    // With less, it fades out while the next fades in, both over the time it has left.
    std::vector<std::string> oidas = {nombre(primera)};
    for (int cambio = 0; cambio < 3; ++cambio) {
        const auto vieja = actual();
        vieja->seekFraction(0.45f);
        const double resto = vieja->remainingTime();
        ASSERT_LT(resto, 6.0);
        ASSERT_TRUE(paso(50));
        const double restoDespues = vieja->remainingTime();
        ASSERT_EQ(saliente(), vieja);
        const auto nueva = actual();
        ASSERT_NE(nueva, nullptr);
        ASSERT_NE(nueva, vieja);
        oidas.push_back(nombre(nueva));
        const auto fundidos = control->fadeTimes();
        ASSERT_EQ(fundidos.size(), 2u);
        const std::uint32_t d = fundidos[0].second;
        EXPECT_EQ(fundidos[1], (std::pair{t, d})) << "both over the same time";
        // The time left when the step ran: between the readings before and after it (the
        // streaming thread may have decoded one more buffer, 0.74 s, in between).
        EXPECT_LE(d, static_cast<std::uint32_t>(resto * 1000.0));
        EXPECT_GE(d, static_cast<std::uint32_t>(restoDespues * 1000.0));
        EXPECT_GT(d + 800, static_cast<std::uint32_t>(resto * 1000.0));
        EXPECT_TRUE(vieja->isActive());

        // At the end of the fades the old track has stopped and is let go.
        t += d - 1;
        ASSERT_TRUE(paso(0));
        EXPECT_TRUE(vieja->isActive());
        ASSERT_TRUE(paso(1));
        EXPECT_FALSE(vieja->isActive());
        EXPECT_EQ(fundido(*nueva), 1.0f);
        ASSERT_TRUE(paso(50));
        EXPECT_EQ(saliente(), nullptr);
        EXPECT_EQ(actual(), nueva);
    }
    EXPECT_EQ(oidas, (std::vector<std::string>{orden[0], orden[1], orden[0], orden[1]}));
}

TEST_F(Musica, ClearingTheSwitchDuringACrossFadeLetsBothFinishAndStartsNothing) {
    pista("a.ogs", 10.0);
    pista("b.ogs", 10.0);
    arrancar();
    control->startMenuMusic();
    ASSERT_TRUE(paso(100));
    ASSERT_TRUE(paso(400));
    const auto vieja = actual();
    ASSERT_NE(vieja, nullptr);
    vieja->seekFraction(0.5f);
    ASSERT_TRUE(paso(50));
    const auto nueva = actual();
    ASSERT_NE(nueva, vieja);
    ASSERT_EQ(control->fadeTimes().size(), 2u);
    const std::uint32_t d = control->fadeTimes().at(0).second;
    {
        std::lock_guard<std::mutex> lock(control->musicLock());
        control->menuMusicEnabled = false;
    }
    t += d;
    ASSERT_TRUE(paso(0));
    EXPECT_EQ(control->runningFades(), 0u) << "both fades ran to their end";
    EXPECT_FALSE(vieja->isActive());
    EXPECT_EQ(fundido(*nueva), 1.0f);

    // The new track ends; no other starts.
    nueva->stop();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(paso(100));
    EXPECT_EQ(actual(), nueva);
    EXPECT_EQ(saliente(), nullptr);
    EXPECT_EQ(control->runningFades(), 0u);
}

TEST_F(Musica, StopMenuMusicFadesTheTrackOutOverTwoSeconds) {
    pista("a.ogs", 10.0);
    arrancar();
    control->startMenuMusic();
    ASSERT_TRUE(paso(100));
    ASSERT_TRUE(paso(400));
    const auto pista = actual();
    ASSERT_EQ(fundido(*pista), 1.0f);
    control->stopMenuMusic();
    {
        std::lock_guard<std::mutex> lock(control->musicLock());
        EXPECT_FALSE(control->menuMusicEnabled);
    }
    EXPECT_EQ(control->fadeTimes().at(0).second, 2000u);
    ASSERT_TRUE(paso(1000));
    EXPECT_FLOAT_EQ(fundido(*pista), 0.5f);
    ASSERT_TRUE(paso(1000));
    EXPECT_FALSE(pista->isActive());
    ASSERT_TRUE(paso(100));
    EXPECT_EQ(actual(), pista) << "no new track while the switch is off";
}

TEST_F(Musica, FadeOutMusicFadesOnlyAPlayingTrackAndLeavesTheSwitchOn) {
    pista("a.ogs", 10.0);
    arrancar();
    control->fadeOutMusic(2000);
    EXPECT_EQ(control->runningFades(), 0u) << "nothing plays";
    control->startMenuMusic();
    ASSERT_TRUE(paso(100));
    ASSERT_TRUE(paso(400));
    const auto pista = actual();
    ASSERT_TRUE(pista);
    ASSERT_EQ(control->runningFades(), 0u);
    control->fadeOutMusic(2000);
    ASSERT_EQ(control->fadeTimes().size(), 1u);
    EXPECT_EQ(control->fadeTimes()[0].second, 2000u);
    {
        std::lock_guard<std::mutex> lock(control->musicLock());
        EXPECT_TRUE(control->menuMusicEnabled);
    }
    ASSERT_TRUE(paso(1000));
    EXPECT_FLOAT_EQ(fundido(*pista), 0.5f);
    ASSERT_TRUE(paso(1000));
    EXPECT_FALSE(pista->isActive());
}

TEST_F(Musica, AnEmptyMenuFolderPlaysNothing) {
    arrancar();
    EXPECT_TRUE(control->menuPlaylist().empty());
    control->startMenuMusic();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(paso(100));
    EXPECT_EQ(actual(), nullptr);
    EXPECT_EQ(control->runningFades(), 0u);
}

TEST_F(Musica, ATrackThatDoesNotLoadLeavesThePlaylist) {
    pista("a.ogs", 10.0);
    {
        std::ofstream roto(instalacion.menu() / "roto.ogs");
        roto << "not an ogg stream";
    }
    arrancar();
    ASSERT_EQ(control->menuPlaylist().size(), 2u);
    control->startMenuMusic();
    // The playlist is shuffled: the broken track is tried either first or when the playing one
    // nears its end. The track's position follows the real playback, so it is moved into its
    // last six seconds rather than awaited.
    ASSERT_TRUE(paso(100));
    if (control->menuPlaylist().size() > 1) {
        ASSERT_EQ(nombre(actual()), "a.ogs");
        actual()->seekFraction(0.45f);
        ASSERT_TRUE(paso(50));
    }
    EXPECT_EQ(nombre(actual()), "a.ogs");
    const auto lista = control->menuPlaylist();
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(getFileNameW(lista[0], true), L"a.ogs");
}

TEST(MusicaHilo, TheRealFadeThreadFadesInAndStopsWithItsController) {
    const auto v = volumenesPlenos();
    auto control = std::make_unique<ControlSonido>(v.data());
    const auto& carga = control->loadingMusic();
    control->startLoadingMusic();
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (control->runningFades() > 0 && std::chrono::steady_clock::now() < hasta)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(fundido(*carga), 1.0f);
    control.reset();
}

TEST(MusicaHilo, TheProgramClocksWakeCutsALongSleepShort) {
    // The fade thread's pauses are too short to show it; a minute-long sleep is not.
    const auto reloj = relojPrograma();
    const auto antes = std::chrono::steady_clock::now();
    std::thread durmiente([&] { reloj->dormir(60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reloj->despertar();
    durmiente.join();
    reloj->dormir(60000);  // a later sleep ends at once too
    EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(10)) << "woken, not slept out";
}

}  // namespace
