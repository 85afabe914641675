#include "programa/SonidosEscenarioAL.h"

#include "content/SonidosEscenario.h"
#include "programa/PublicoSonoro.h"
#include "sound/EventoSonido.h"
#include "sound/SoundSystem.h"

#include <ctime>

namespace {

class SonidosEscenarioAL final : public SonidosEscenario {
public:
    std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, bool streamed, float refDist) override {
        std::shared_ptr<EventoSonido> sonido;
        soundSystem().loadSound(sonido, ruta, streamed, refDist);
        return sonido;
    }
    std::shared_ptr<EventoSonido> cargarSonidoAmbiente(const std::string& ruta, bool streamed) override {
        std::shared_ptr<EventoSonido> sonido;
        soundSystem().loadAmbientSound(sonido, ruta, streamed);
        return sonido;
    }
    void setBucle(EventoSonido& sonido, bool bucle) override { sonido.loop = bucle; }
    void buscarFraccion(EventoSonido& sonido, float fraccion) override { sonido.seekFraction(fraccion); }
    void reproducir(EventoSonido& sonido, const std::optional<std::array<float, 3>>& posicion, float ganancia) override {
        soundSystem().playEvent(sonido, posicion, 1.0f, ganancia);
    }
    void setGainFactor(EventoSonido& sonido, const std::string& nombre, float valor) override {
        sonido.setGainFactor(nombre, valor);
    }
    bool tieneFuente(const EventoSonido& sonido) const override { return sonido.hasSource(); }
    void liberar(EventoSonido& sonido) override { soundSystem().releaseEvent(sonido); }
    // The crowd plays through the engine, its generator seeded with the time of day.
    std::shared_ptr<MatchAudience> crearPublico(std::int32_t pausaMinima, std::int32_t pausaMaxima) override {
        return std::make_shared<PublicoSonoro>(soundSystem(), pausaMinima, pausaMaxima,
                                               static_cast<std::uint32_t>(std::time(nullptr)));
    }
};

}  // namespace

void instalarSonidosEscenarioAL() {
    static SonidosEscenarioAL sonidos;
    instalarSonidosEscenario(&sonidos);
}
