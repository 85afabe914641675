#include "app/ConfiguracionGeneral.h"

#include "app/CarpetasUsuario.h"
#include "foundation/FatalError.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"

#include <algorithm>
#include <utility>
#include <vector>

ConfiguracionGeneral configuracionGeneral;

std::wstring rutaGeneralIni() { return utf8ToWide(carpetasUsuario.generalIni.string()); }

namespace {

// A top-level array (or any member without a name) cannot hold named settings.
bool esObjeto(const JsonStore& d) {
    std::vector<std::pair<std::string, std::string>> entradas;
    d.getTopLevelEntries(entradas);
    return std::none_of(entradas.begin(), entradas.end(), [](const auto& e) { return e.first.empty(); });
}

}  // namespace

bool ConfiguracionGeneral::cargar(const std::wstring& ruta) {
    JsonStore leido;
    if (!leido.loadFile(ruta.empty() ? rutaGeneralIni() : ruta) || !esObjeto(leido)) return false;
    documento = leido;
    maxReplayShots = documento.getInt("maxReplayShots", false, 5);
    recordReplay = documento.getBool("recordReplay", false);
    autoSaveReplay = documento.getBool("autoSaveReplay", false);
    replayFidelity = static_cast<std::int16_t>(documento.getInt("replayFidelity", false, 0));
    simBufferSize = std::max(2, documento.getInt("simBufferSize", false, 50));
    simBufferInterval_ms = std::max(1, documento.getInt("simBufferInterval_ms", false, 2));
    return true;
}

bool ConfiguracionGeneral::guardar(const std::wstring& ruta) {
    // A document that came from no file, or from one that held no object, starts empty.
    if (!esObjeto(documento)) documento.clear();
    documento.putInt("maxReplayShots", maxReplayShots);
    documento.putBool("recordReplay", recordReplay);
    documento.putBool("autoSaveReplay", autoSaveReplay);
    documento.putInt("replayFidelity", replayFidelity);
    documento.putInt("simBufferSize", simBufferSize);
    documento.putInt("simBufferInterval_ms", simBufferInterval_ms);
    return documento.save(ruta);
}

bool loadGeneralConfig() {
    if (configuracionGeneral.cargar()) return true;
    if (configuracionGeneral.guardar(rutaGeneralIni())) return true;
    fatalError("General configuration couldn't be loaded nor saved.");
    return false;
}

bool aplicarAlJuego(JuegoBillar& juego, const ConfiguracionGeneral& c, const std::function<bool()>& guardar) {
    JuegoBillar::AjustesReplay a;
    a.recordReplay = c.recordReplay;
    a.autoSaveReplay = c.autoSaveReplay;
    a.replayFidelity = c.replayFidelity;
    a.maxReplayShots = c.maxReplayShots;
    a.simBufferSize = c.simBufferSize;
    a.simBufferInterval_ms = c.simBufferInterval_ms;
    return juego.aplicarConfiguracionGeneral(a, guardar);
}
