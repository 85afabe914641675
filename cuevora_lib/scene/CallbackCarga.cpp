#include "scene/CallbackCarga.h"

#include <mutex>
#include <utility>

namespace {

std::mutex cerrojo;
std::function<void()> instalado;

}  // namespace

void instalarCallbackCarga(std::function<void()> callback) {
    std::lock_guard<std::mutex> guarda(cerrojo);
    instalado = std::move(callback);
}

void llamarCallbackCarga() {
    std::function<void()> llamada;
    {
        std::lock_guard<std::mutex> guarda(cerrojo);
        llamada = instalado;
    }
    if (llamada) llamada();
}
