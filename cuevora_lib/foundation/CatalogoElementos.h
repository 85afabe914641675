// The catalogue lists of loaded game elements (butts, shafts, players, tables, ...): one list per
// kind, owning its elements for the whole run and kept in catalogue order, so that selectors show
// cheap items first and then by name. Elements are found by identifier, or failing that by one
// of their aliases. The lists take no lock: each is filled by one loader and only read after.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ElementoJuego.h"

/// One catalogue: the elements of one kind in catalogue order.
template <class T>
using ListaCatalogo = std::list<std::unique_ptr<T>>;

/// Catalogue order: true when `a` comes before `b`: the lower real price, then the lower
/// virtual price (signed; a missing price is -1), then the name lower-cased byte by byte and
/// compared byte-wise (a prefix first).
bool compararElementos(const ElementoJuego& a, const ElementoJuego& b);

/// True when `lista` holds `texto` exactly (byte for byte); false for an empty list.
bool contieneNombre(const std::vector<std::string>& lista, const std::string& texto);

/// Appends `elemento` and sorts the whole list stably in catalogue order: elements that tie
/// keep the order in which they were added.
template <class T>
void insertarOrdenado(ListaCatalogo<T>& lista, std::unique_ptr<T> elemento) {
    lista.push_back(std::move(elemento));
    lista.sort([](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return compararElementos(*a, *b); });
}

/// Finds in `lista` (a catalogue, or any list of pointers to elements; null entries are passed
/// over) the first element whose identifier is `nombre`, else the first whose aliases hold it
/// (both exact); puts it into `salida` (null when none) and answers whether one was found.
template <class Lista, class T>
bool buscarElementoPorNombre(const std::string& nombre, const Lista& lista, T*& salida) {
    salida = nullptr;
    for (const auto& elemento : lista) {
        if (elemento && static_cast<const ElementoJuego&>(*elemento).getIdentificador() == nombre) {
            salida = &*elemento;
            return true;
        }
    }
    for (const auto& elemento : lista) {
        if (elemento && contieneNombre(static_cast<const ElementoJuego&>(*elemento).aliases, nombre)) {
            salida = &*elemento;
            return true;
        }
    }
    return false;
}
