#include "foundation/CatalogoElementos.h"

#include <algorithm>

#include "foundation/TextUtils.h"

bool compararElementos(const ElementoJuego& a, const ElementoJuego& b) {
    if (a.realPrice != b.realPrice) return a.realPrice < b.realPrice;
    if (a.virtualPrice != b.virtualPrice) return a.virtualPrice < b.virtualPrice;
    // std::string compares its bytes as unsigned char: UTF-8 sorts after ASCII, as in C's memcmp.
    return toLower(a.getNombre()) < toLower(b.getNombre());
}

bool contieneNombre(const std::vector<std::string>& lista, const std::string& texto) {
    return std::find(lista.begin(), lista.end(), texto) != lista.end();
}
