#include "foundation/SonidosReplay.h"

#include <mutex>

namespace {

struct Instalacion {
    std::mutex cerrojo;
    std::shared_ptr<SonidosReplay> sonidos;
};

Instalacion& instalacion() {
    static Instalacion i;
    return i;
}

}  // namespace

void instalarSonidosReplay(std::shared_ptr<SonidosReplay> sonidos) {
    Instalacion& i = instalacion();
    std::lock_guard<std::mutex> lock(i.cerrojo);
    i.sonidos = std::move(sonidos);
}

std::shared_ptr<SonidosReplay> sonidosReplay() {
    Instalacion& i = instalacion();
    std::lock_guard<std::mutex> lock(i.cerrojo);
    return i.sonidos;
}
