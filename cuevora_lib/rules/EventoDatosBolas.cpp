#include "rules/EventoDatosBolas.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Registro {
    std::mutex cerrojo;
    std::uint32_t siguiente = 1;
    std::unordered_map<std::uint32_t, DatosBolasTurno> datos;
};

Registro& registro() {
    static Registro r;
    return r;
}

}  // namespace

EventoDatosBolas::EventoDatosBolas(std::int32_t tiempo, const DatosBolasTurno& datos) : evento_(TIPO, tiempo) {
    Registro& r = registro();
    {
        std::lock_guard<std::mutex> guard(r.cerrojo);
        // Handle 0 is never given, so a zeroed event names nothing.
        do {
            handle_ = r.siguiente++;
        } while (handle_ == 0 || r.datos.count(handle_));
        r.datos[handle_] = datos;
    }
    evento_.escribir<std::uint32_t>(OFFSET_HANDLE, handle_);
}

EventoDatosBolas::~EventoDatosBolas() {
    Registro& r = registro();
    std::lock_guard<std::mutex> guard(r.cerrojo);
    r.datos.erase(handle_);
}

std::optional<DatosBolasTurno> EventoDatosBolas::resolver(const EventoTurno& evento) {
    if (evento.tipo() != TIPO) return std::nullopt;
    const auto handle = evento.leer<std::uint32_t>(OFFSET_HANDLE);
    Registro& r = registro();
    std::lock_guard<std::mutex> guard(r.cerrojo);
    auto it = r.datos.find(handle);
    if (it == r.datos.end()) return std::nullopt;
    return it->second;
}
