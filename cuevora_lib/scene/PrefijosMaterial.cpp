#include "scene/PrefijosMaterial.h"

#include <mutex>
#include <utility>

namespace {

std::mutex cerrojo;
std::vector<std::string> lista;

}  // namespace

void anadirPrefijoMaterial(std::string prefijo) {
    std::lock_guard<std::mutex> guarda(cerrojo);
    lista.push_back(std::move(prefijo));
}

void quitarPrefijosMaterial() {
    std::lock_guard<std::mutex> guarda(cerrojo);
    lista.clear();
}

std::vector<std::string> prefijosMaterial() {
    std::lock_guard<std::mutex> guarda(cerrojo);
    return lista;
}
