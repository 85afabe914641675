#include "rules/LocucionesReglas.h"

#include <utility>
#include <vector>

#include "rules/CargadorVoz.h"

namespace {

const std::vector<std::wstring>& archivosComunes() {
    static const std::vector<std::wstring> archivos = {
        L"player_1.ogg", L"player_1p.ogg", L"player_2.ogg", L"player_2p.ogg", L"silence.ogg",
        L"to_break.ogg", L"thankyou.ogg", L"foul.ogg", L"game.ogg"};
    return archivos;
}

std::shared_ptr<EventoSonido> cargarRuta(const std::shared_ptr<CargadorVoz>& cargador, const std::wstring& ruta) {
    if (!cargador) return nullptr;
    try {
        return cargador->loadVoiceSound(ruta, 0, LocucionesReglas::DISTANCIA_REFERENCIA, LocucionesReglas::ROLLOFF);
    } catch (...) {
        // A speech file that cannot be made is an empty entry; the rules carry on without it.
        return nullptr;
    }
}

std::shared_ptr<EventoSonido> cargarCon(const std::shared_ptr<CargadorVoz>& cargador, const std::wstring& relativa) {
    return cargarRuta(cargador, std::wstring(LocucionesReglas::CARPETA) + L"/" + relativa);
}

}  // namespace

LocucionesReglas& LocucionesReglas::instancia() {
    static LocucionesReglas banco;
    return banco;
}

void LocucionesReglas::instalarCargador(std::shared_ptr<CargadorVoz> cargador) {
    std::map<std::wstring, std::shared_ptr<EventoSonido>> comunes;
    for (const std::wstring& archivo : archivosComunes()) comunes[archivo] = cargarCon(cargador, archivo);
    std::lock_guard<std::mutex> guard(cerrojo_);
    cargador_ = std::move(cargador);
    comunes_ = std::move(comunes);
    numeros_.clear();
}

std::shared_ptr<EventoSonido> LocucionesReglas::comun(const std::wstring& archivo) const {
    std::lock_guard<std::mutex> guard(cerrojo_);
    const auto it = comunes_.find(archivo);
    return it == comunes_.end() ? nullptr : it->second;
}

std::shared_ptr<EventoSonido> LocucionesReglas::numero(bool posesivo, std::int32_t n) {
    std::shared_ptr<CargadorVoz> cargador;
    {
        std::lock_guard<std::mutex> guard(cerrojo_);
        auto& forma = numeros_[posesivo ? 1 : 0];
        const auto it = forma.find(n);
        if (it != forma.end()) return it->second;
        cargador = cargador_;
    }
    const std::wstring archivo = std::to_wstring(n) + (posesivo ? L"_p" : L"") + L".ogg";
    std::shared_ptr<EventoSonido> sonido = cargarCon(cargador, archivo);
    if (!sonido) return nullptr;
    std::lock_guard<std::mutex> guard(cerrojo_);
    // Cache it unless the loader changed meanwhile (its sounds would be stale).
    if (cargador_ == cargador) numeros_[posesivo ? 1 : 0].emplace(n, sonido);
    return sonido;
}

std::shared_ptr<EventoSonido> LocucionesReglas::cargar(const std::wstring& relativa) const {
    std::shared_ptr<CargadorVoz> cargador;
    {
        std::lock_guard<std::mutex> guard(cerrojo_);
        cargador = cargador_;
    }
    return cargarCon(cargador, relativa);
}

std::shared_ptr<EventoSonido> LocucionesReglas::cargarArchivo(const std::wstring& ruta) const {
    std::shared_ptr<CargadorVoz> cargador;
    {
        std::lock_guard<std::mutex> guard(cerrojo_);
        cargador = cargador_;
    }
    return cargarRuta(cargador, ruta);
}
