#include "foundation/ElementoTraducible.h"

#include <algorithm>
#include <vector>

namespace {

struct Registrado {
    std::uint64_t numero;
    ElementoTraducible* elemento;
};

// Registered elements in increasing registration number, which is the order of construction.
std::vector<Registrado>& registro() {
    static std::vector<Registrado> elementos;
    return elementos;
}

std::uint64_t siguienteNumero() {
    static std::uint64_t ultimo = 0;
    return ++ultimo;
}

std::vector<Registrado>::iterator buscar(std::uint64_t numero) {
    auto& elementos = registro();
    const auto it = std::lower_bound(elementos.begin(), elementos.end(), numero,
                                     [](const Registrado& r, std::uint64_t n) { return r.numero < n; });
    return it != elementos.end() && it->numero == numero ? it : elementos.end();
}

}  // namespace

ElementoTraducible::ElementoTraducible() : numero_(siguienteNumero()) { registro().push_back({numero_, this}); }

ElementoTraducible::ElementoTraducible(const ElementoTraducible&) : numero_(siguienteNumero()) {
    registro().push_back({numero_, this});
}

ElementoTraducible::~ElementoTraducible() {
    if (const auto it = buscar(numero_); it != registro().end()) registro().erase(it);
}

void retranslateAll() {
    // Walk a snapshot, so that elements made or destroyed by a traducir do not disturb it. Each
    // is looked up by its registration number before it is called: an element destroyed during
    // the walk is gone, and one made during it (even at a dead one's address) has a number the
    // snapshot does not hold.
    const std::vector<Registrado> pendientes = registro();
    for (const Registrado& registrado : pendientes) {
        if (buscar(registrado.numero) != registro().end()) registrado.elemento->traducir();
    }
}
