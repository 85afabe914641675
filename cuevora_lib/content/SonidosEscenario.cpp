#include "content/SonidosEscenario.h"

#include <atomic>
#include <ctime>
#include <stdexcept>

#include "content/MatchAudience.h"

namespace {

// No sound engine: the venue loads nothing; whatever reaches it anyway does nothing.
class SonidosSilenciosos final : public SonidosEscenario {
public:
    bool activo() const override { return false; }
    std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, bool, float) override {
        throw std::runtime_error("No sound system to load " + ruta);
    }
    std::shared_ptr<EventoSonido> cargarSonidoAmbiente(const std::string& ruta, bool) override {
        throw std::runtime_error("No sound system to load " + ruta);
    }
    void setBucle(EventoSonido&, bool) override {}
    void buscarFraccion(EventoSonido&, float) override {}
    void reproducir(EventoSonido&, const std::optional<std::array<float, 3>>&, float) override {}
    void setGainFactor(EventoSonido&, const std::string&, float) override {}
    bool tieneFuente(const EventoSonido&) const override { return false; }
    void liberar(EventoSonido&) override {}
};

SonidosSilenciosos silenciosos;
std::atomic<SonidosEscenario*> instalados{nullptr};

}  // namespace

std::shared_ptr<MatchAudience> SonidosEscenario::crearPublico(std::int32_t pausaMinima, std::int32_t pausaMaxima) {
    return std::make_shared<MatchAudience>(pausaMinima, pausaMaxima, static_cast<std::uint32_t>(std::time(nullptr)));
}

SonidosEscenario& sonidosEscenario() {
    SonidosEscenario* s = instalados.load();
    return s ? *s : silenciosos;
}

void instalarSonidosEscenario(SonidosEscenario* sonidos) { instalados.store(sonidos); }
