// The shipped venue heard as the programs put it together: the renderer's match load sets the
// venue up through the programs' venue adapter (its ambience playing, its crowd filled by the
// programs' venue sounds), and the renderer's frames drive the crowd, with the listener at the
// camera. The engine plays into OpenAL Soft's wave writer, and sox measures the file: while a
// player aims (between strokes) the room is heard without a gap, the crowd's murmur swells over
// it as the aiming goes on, coughs rise above it from time to time, and a reaction the rules
// raise (applause) is heard over it.
#include "sound/output/WaveOutput.h"

#include "content/Escenario.h"
#include "content/SonidosEscenario.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "programa/EscenarioPartidaJuego.h"
#include "programa/PublicoSonoro.h"
#include "programa/SonidosEscenarioAL.h"
#include "render/Camara.h"
#include "render/DoblesRenderer.h"
#include "render/PruebaSalaPartida.h"
#include "rules/AudienceBehaviour.h"
#include "rules/Reglas9Ball.h"
#include "scene/PublishedCamera.h"
#include "scene/ReglaTextura.h"
#include "scene/ShaderGlobals.h"
#include "support/ContenidoMesa.h"
#include "support/RelojFalso.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cuevora::test;

/// The renderer over the test's snapshot (its ball set, the turn phase and the events the test
/// hands it) and one camera: a player's head behind the cue ball, looking up the table.
class OGLSonoro : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::framebufferPantalla_;
    std::int32_t fase = 8;
    std::vector<EventoTurno> eventos;

    void updateFrame() override { OGL::updateFrame(); }

protected:
    void leerSimData(SimData& datos) override {
        datos.bolas = juego_->bolas;
        datos.faseTurno = fase;
        datos.eventos = std::move(eventos);
        eventos.clear();
    }
    bool updateCamera() override {
        indiceCamara_ = kCamaraCabeza;
        camaraActual_ = camaras_[kCamaraCabeza];
        CameraHandlingParamsCircular* p = camaraActual_->circular();
        p->setTarget({0.0f, -0.6f, 0.053f});
        p->setAzimuth(270.0f);
        p->setElevation(15.0f);
        p->setDistance(1.2f);
        prepararCamaraDibujada();
        return false;
    }
};

class SalaSonora : public PruebaSalaPartida<OGLSonoro> {
protected:
    std::array<int, 2> windowSize() const override { return {160, 90}; }
    void SetUp() override {
        PruebaSalaPartida::SetUp();
        instalarSonidosEscenarioAL();
        prepararPartida();
    }
    void TearDown() override {
        terminarPartida();
        instalarSonidosEscenario(nullptr);
        PruebaSalaPartida::TearDown();
    }

    /// Draws frames until the output reaches `segundos`, the program clock following the output
    /// (shifted by `base_` ms), and notes when the crowd coughs.
    void framesHasta(double segundos) {
        ASSERT_TRUE(waitForOutput(0.0));
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60) +
                            std::chrono::milliseconds(static_cast<long>(segundos * 1000.0));
        while (outputSeconds() < segundos) {
            ASSERT_LT(std::chrono::steady_clock::now(), limite) << "the wave writer fell behind";
            reloj_.fijar(base_ + static_cast<std::int32_t>(outputSeconds() * 1000.0));
            const PublicoSonoro* p = publico();
            const std::uint32_t proxima = p ? p->proximaTos() : 0;
            renderer->updateFrame();
            if (p && p->proximaTos() != proxima) ultimaTos_ = outputSeconds();
        }
    }

    PublicoSonoro* publico() {
        return dynamic_cast<PublicoSonoro*>(renderer->escenarioPartida()->publico());
    }

    RelojFalso reloj_{100000};
    std::int32_t base_ = 100000;
    double ultimaTos_ = -100.0;  ///< output time of the crowd's last cough (s)
};

TEST_F(SalaSonora, BetweenStrokesTheRoomIsHeardCoughsComeAndTheCrowdReacts) {
    renderer->loadTable();
    PublicoSonoro* p = publico();
    ASSERT_NE(p, nullptr) << "the venue's crowd plays through the engine";
    ASSERT_EQ(p->fuentesMurmullo().size(), 4u) << "a murmur from each crowd position";
    ASSERT_FALSE(p->tosesBarajadas().empty());
    ASSERT_FALSE(p->variantes(MatchAudience::kAplauso).empty());
    base_ = reloj_.ahora() - static_cast<std::int32_t>(outputSeconds() * 1000.0);

    // A shot has ended (the time between two strokes): right after the load the murmur is at its
    // low end, and the room is heard without a gap, in the background.
    const double inicio = outputSeconds();
    framesHasta(inicio + 7.0);
    const OutputLevels sala = measureOutput(inicio + 1.0, inicio + 7.0);
    std::cout << "[ NOTE ] between strokes: " << sala.rmsDb << " dB RMS, " << sala.troughDb
              << " dB at the quietest, " << sala.peakDb << " dB peak\n";
    EXPECT_GT(sala.rmsDb, -64.0) << "the room is heard between strokes";
    EXPECT_GT(sala.troughDb, -75.0) << "without a silent stretch";
    EXPECT_LT(sala.peakDb, -35.0) << "and it stays in the background";

    // Coughs: once the last has died away, the program clock is moved on to the next one's time.
    // A cough's breath reaches above the murmur's voices and the room's rumble: above 2.5 kHz it
    // rises far over the room, and its peak stands well over the room's level.
    for (int tos = 0; tos < 3; ++tos) {
        while (outputSeconds() < ultimaTos_ + 3.0) framesHasta(outputSeconds() + 0.1);
        const std::uint32_t debida = p->proximaTos();
        const auto ahora = static_cast<std::uint32_t>(reloj_.ahora());
        if (static_cast<std::int32_t>(debida - ahora) > 0) base_ += static_cast<std::int32_t>(debida - ahora) + 1;
        const double t = outputSeconds();
        framesHasta(t + 0.1);
        ASSERT_NE(p->proximaTos(), debida) << "cough " << tos << " played";
        framesHasta(t + 1.6);
        const OutputLevels durante = measureOutput(t, t + 1.5);
        const OutputLevels altosAntes = measureOutput(t - 1.5, t - 0.05, 0.0, "highpass 2500");
        const OutputLevels altos = measureOutput(t, t + 1.5, 0.0, "highpass 2500");
        std::cout << "[ NOTE ] cough " << tos << ": " << durante.peakDb << " dB peak; above 2.5 kHz "
                  << altosAntes.loudestDb << " dB before, " << altos.loudestDb << " dB with it\n";
        EXPECT_GT(altos.loudestDb, altosAntes.loudestDb + 10.0) << "cough " << tos << " is heard";
        EXPECT_GT(durante.peakDb, sala.rmsDb + 10.0) << "cough " << tos << " is heard";
    }

    // The next player aims, and the longer the aiming, the more the crowd talks: three minutes on,
    // its murmur is at the top of its rise, heard over the room and below the game's own sounds.
    renderer->fase = 5;
    framesHasta(outputSeconds() + 0.1);
    base_ += 180000;
    const double tarde = outputSeconds();
    framesHasta(tarde + 4.0);
    const OutputLevels charla = measureOutput(tarde + 1.0, tarde + 4.0);
    std::cout << "[ NOTE ] the crowd talking: " << charla.rmsDb << " dB RMS, " << charla.troughDb
              << " dB at the quietest, " << charla.peakDb << " dB peak\n";
    EXPECT_GT(charla.rmsDb, sala.rmsDb + 8.0) << "the murmur is heard over the room";
    EXPECT_GT(charla.troughDb, sala.troughDb) << "the talk goes on without a gap";
    EXPECT_LT(charla.peakDb, -20.0);

    // The rules raise applause after a shot: the crowd claps over the room.
    EventoTurno aplauso = EventoTurno::ahora(AudienceBehaviour::EV_REACCION_PUBLICO);
    aplauso.escribir<std::int32_t>(AudienceBehaviour::OFFSET_TIPO_REACCION, AudienceBehaviour::REACCION_APLAUSO);
    aplauso.escribir<std::int32_t>(AudienceBehaviour::OFFSET_NIVEL_REACCION, 3);
    aplauso.escribir<std::uint8_t>(AudienceBehaviour::OFFSET_BANDERA_REACCION, 1);
    renderer->eventos.push_back(aplauso);
    const double t = outputSeconds();
    framesHasta(t + 3.0);
    const OutputLevels aplausos = measureOutput(t + 0.2, t + 2.5);
    std::cout << "[ NOTE ] applause: " << aplausos.rmsDb << " dB RMS, " << aplausos.peakDb << " dB peak\n";
    EXPECT_GT(aplausos.rmsDb, sala.rmsDb + 20.0) << "applause over the room";
    EXPECT_GT(aplausos.rmsDb, charla.rmsDb + 10.0) << "and over the crowd's talk";
    EXPECT_LT(aplausos.peakDb, -3.0);
}

}  // namespace
