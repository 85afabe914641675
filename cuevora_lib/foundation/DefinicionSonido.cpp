#include "foundation/DefinicionSonido.h"

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"

#include <boost/property_tree/ptree.hpp>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex& cerrojoCargador() {
    static std::mutex m;
    return m;
}

CargadorSonidos& cargadorInstalado() {
    static CargadorSonidos cargador;
    return cargador;
}

// A number as the documents store it: the default when the text is missing or empty.
float leerNumero(const boost::property_tree::ptree& nodo, const char* clave, float porDefecto) {
    const std::string texto = nodo.get<std::string>(clave, std::string());
    return texto.empty() ? porDefecto : std::strtof(texto.c_str(), nullptr);
}

// A flag as the documents store it: the default when empty, false for "0" and "false".
bool leerBandera(const boost::property_tree::ptree& nodo, const char* clave, bool porDefecto) {
    const std::string texto = nodo.get<std::string>(clave, std::string());
    if (texto.empty()) return porDefecto;
    return texto != "0" && texto != "false";
}

}  // namespace

void instalarCargadorSonidos(CargadorSonidos cargador) {
    std::lock_guard<std::mutex> lock(cerrojoCargador());
    cargadorInstalado() = std::move(cargador);
}

namespace {

std::mutex& cerrojoAjuste() {
    static std::mutex m;
    return m;
}

AjusteGananciaSonido& ajusteInstalado() {
    static AjusteGananciaSonido a;
    return a;
}

}  // namespace

void instalarAjusteGanancia(AjusteGananciaSonido ajuste) {
    std::lock_guard<std::mutex> lock(cerrojoAjuste());
    ajusteInstalado() = std::move(ajuste);
}

void ajustarGananciaSonido(EventoSonido& sonido, const std::string& nombre, float valor) {
    AjusteGananciaSonido ajuste;
    {
        std::lock_guard<std::mutex> lock(cerrojoAjuste());
        ajuste = ajusteInstalado();
    }
    if (ajuste) ajuste(sonido, nombre, valor);
}

DefinicionSonido leerDefinicionSonido(const boost::property_tree::ptree& nodo) {
    DefinicionSonido d;
    d.path = nodo.get<std::string>("path");
    d.refDist = leerNumero(nodo, "refDist", d.refDist);
    d.volume = leerNumero(nodo, "volume", d.volume);
    d.pitch = leerNumero(nodo, "pitch", d.pitch);
    d.ambiented = leerBandera(nodo, "ambiented", d.ambiented);
    d.streamed = leerBandera(nodo, "streamed", d.streamed);
    if (!std::isfinite(d.refDist) || !std::isfinite(d.volume) || !std::isfinite(d.pitch))
        throw std::runtime_error("Not valid sound definition " + d.path);
    return d;
}

std::shared_ptr<EventoSonido> readSoundDefinition(const boost::property_tree::ptree& nodo,
                                                  const std::vector<std::wstring>& carpetas) {
    const DefinicionSonido d = leerDefinicionSonido(nodo);
    const std::wstring nombre = utf8ToWide(d.path);
    std::wstring ruta = findFileInFolders(nombre, carpetas);
    if (ruta.empty()) ruta = findFileInFolders(nombre + L"x", carpetas);

    CargadorSonidos cargador;
    {
        std::lock_guard<std::mutex> lock(cerrojoCargador());
        cargador = cargadorInstalado();
    }
    if (ruta.empty()) throw std::runtime_error("Sound " + d.path + " not found");
    if (!cargador) throw std::runtime_error("No sound system to load " + d.path);
    return cargador(ruta, d);
}
