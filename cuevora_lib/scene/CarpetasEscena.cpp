#include "scene/CarpetasEscena.h"

#include "foundation/FileHelpers.h"

std::string carpetaDeEscena(const std::string& ruta) {
    const std::size_t corte = ruta.find_last_of("\\/");
    return corte == std::string::npos ? std::string(".") : ruta.substr(0, corte);
}

void anadirArbolCarpetas(const std::string& carpeta, std::vector<std::string>& lista) {
    lista.push_back(carpeta);
    listFolder("", true, true, {}, lista, carpeta);
}

std::string buscarArchivoEnCarpetas(const std::string& nombre, const std::vector<std::string>& carpetas) {
    const std::string archivo = getFileName(nombre, true);
    if (archivo.empty()) return {};
    if (carpetas.empty()) {
        const std::string ruta = "./" + archivo;
        return fileExists(ruta) ? ruta : std::string();
    }
    for (const std::string& carpeta : carpetas) {
        const std::string ruta = carpeta + "/" + archivo;
        if (fileExists(ruta)) return ruta;
    }
    return {};
}
