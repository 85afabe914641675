// What the drill tests share about the drill tables: a layout text read into ball positions, and
// a drill's row found by its name.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

/// The layout text "n (x, y); ..." as ball n -> (x, y); an entry that does not read is left out.
inline std::map<int, std::pair<double, double>> leerLayout(const std::string& texto) {
    std::map<int, std::pair<double, double>> puntos;
    std::stringstream entrada(texto);
    std::string parte;
    while (std::getline(entrada, parte, ';')) {
        int n = 0;
        double x = 0.0, y = 0.0;
        if (std::sscanf(parte.c_str(), " %d (%lf, %lf)", &n, &x, &y) == 3) puntos[n] = {x, y};
    }
    return puntos;
}

/// The row of `filas` (a drill set's table) named `nombre`; std::out_of_range when none is.
template <class Filas>
const auto& filaDe(const Filas& filas, const std::string& nombre) {
    for (const auto& fila : filas)
        if (fila.nombre == nombre) return fila;
    throw std::out_of_range("no drill " + nombre);
}
