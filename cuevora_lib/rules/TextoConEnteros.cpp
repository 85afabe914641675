#include "rules/TextoConEnteros.h"

std::string textoConEnteros(const std::string& plantilla, std::initializer_list<std::int64_t> numeros) {
    std::string salida;
    salida.reserve(plantilla.size() + 16);
    auto siguiente = numeros.begin();
    for (std::size_t i = 0; i < plantilla.size(); ++i) {
        const char c = plantilla[i];
        if (c == '%' && i + 1 < plantilla.size()) {
            const char d = plantilla[i + 1];
            if (d == '%') {
                salida += '%';
                ++i;
                continue;
            }
            if (d == 'd' && siguiente != numeros.end()) {
                salida += std::to_string(*siguiente++);
                ++i;
                continue;
            }
        }
        salida += c;
    }
    return salida;
}

std::string recortarUtf8(const std::string& texto, std::size_t maxBytes) {
    if (texto.size() <= maxBytes) return texto;
    std::size_t corte = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
    return texto.substr(0, corte);
}
