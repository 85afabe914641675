#include "app/ArchivoGfx.h"

#include "app/Idiomas.h"
#include "app/ProcessGlobals.h"
#include "foundation/FatalError.h"
#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "platform/SystemQuery.h"
#include "platform/VideoSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

std::wstring rutaGfxIni;
JsonStore documentoGfxIni;

namespace {

// The fifteen quality keys in file order, with their fields.
using CampoCalidad = std::int32_t GraphicsConfig::*;
const std::pair<const char*, CampoCalidad> CLAVES_CALIDAD[] = {
    {"texTable", &GraphicsConfig::texTable},       {"texLocation", &GraphicsConfig::texLocation},
    {"texBalls", &GraphicsConfig::texBalls},       {"texCues", &GraphicsConfig::texCues},
    {"crowd", &GraphicsConfig::crowd},             {"shTable", &GraphicsConfig::shTable},
    {"shLocation", &GraphicsConfig::shLocation},   {"shBalls", &GraphicsConfig::shBalls},
    {"shCues", &GraphicsConfig::shCues},           {"gmtTable", &GraphicsConfig::gmtTable},
    {"gmtLocation", &GraphicsConfig::gmtLocation}, {"gmtBalls", &GraphicsConfig::gmtBalls},
    {"gmtCues", &GraphicsConfig::gmtCues},         {"texShadows", &GraphicsConfig::texShadows},
    {"texReflections", &GraphicsConfig::texReflections},
};

using CampoVolumen = float GraphicsConfig::*;
struct Volumen {
    const char* clave;
    CampoVolumen campo;
};
// In the order of the first write; the full save lists them in its own order.
const Volumen VOLUMENES_PRIMERA[] = {
    {"sndAmbiance", &GraphicsConfig::sndAmbiance},       {"sndBalls", &GraphicsConfig::sndBalls},
    {"sndCrowd", &GraphicsConfig::sndCrowd},             {"sndCue", &GraphicsConfig::sndCue},
    {"sndMusicInGame", &GraphicsConfig::sndMusicInGame}, {"sndMusicMenu", &GraphicsConfig::sndMusicMenu},
    {"sndMenuFx", &GraphicsConfig::sndMenuFx},           {"sndReferee", &GraphicsConfig::sndReferee},
    {"sndTable", &GraphicsConfig::sndTable},
};
const Volumen VOLUMENES_GUARDADO[] = {
    {"sndBalls", &GraphicsConfig::sndBalls},       {"sndTable", &GraphicsConfig::sndTable},
    {"sndCue", &GraphicsConfig::sndCue},           {"sndAmbiance", &GraphicsConfig::sndAmbiance},
    {"sndCrowd", &GraphicsConfig::sndCrowd},       {"sndMusicInGame", &GraphicsConfig::sndMusicInGame},
    {"sndMusicMenu", &GraphicsConfig::sndMusicMenu}, {"sndReferee", &GraphicsConfig::sndReferee},
    {"sndMenuFx", &GraphicsConfig::sndMenuFx},
};

int porcentaje(float volumen) { return static_cast<int>(volumen * 100.0f); }

std::int32_t limitar(std::int32_t v, std::int32_t bajo, std::int32_t alto) { return std::clamp(v, bajo, alto); }

void ponerCalidades(JsonStore& d, const GraphicsConfig& c) {
    for (const auto& [clave, campo] : CLAVES_CALIDAD) {
        if (std::string(clave) == "texShadows") {
            d.putInt("maxLights", c.maxLights);
            d.putInt("maxLightsPerObject", c.maxLightsPerObject);
        }
        d.putInt(clave, c.*campo);
    }
}

// Step 4: the 48 keys of a first file, from a default record and the screen size.
void escribirPrimeraVez(JsonStore& d, const GraphicsConfig& c, std::int32_t anchoPantalla, std::int32_t altoPantalla) {
    d.putInt("screen_res_x_full", anchoPantalla);
    d.putInt("screen_res_y_full", altoPantalla);
    d.putInt("screen_res_x_win", c.window.width);
    d.putInt("screen_res_y_win", c.window.height);
    d.putInt("colordepth", c.current.colourDepth);
    d.putInt("frequency", c.fullScreen.frequency);
    d.putInt("antialiasing", c.antialiasing);
    d.putInt("screenMode", c.current.mode);
    d.putBool("vsync", c.current.vsync);
    d.putBool("bloom", c.bloom);
    d.putBool("ssao", c.ssao);
    d.putInt("smaa", c.smaa);
    d.putBool("blur", c.blur);
    d.putBool("fixedDOF", c.fixedDof);
    d.putInt("blurQuality", c.blurQuality);
    d.putBool("shadows", c.shadows);
    d.putBool("lights", c.lights);
    d.putBool("disableBackground", c.disableBackground);
    d.putDouble("HUDscale", c.hudScale);
    d.putDouble("browserScale", c.browserScale);
    ponerCalidades(d, c);
    d.putInt("texAnisotropy", c.texAnisotropy);
    d.putInt("limitFPS", c.limitFps);
    for (const Volumen& v : VOLUMENES_PRIMERA) d.putInt(v.clave, porcentaje(c.*v.campo));
}

bool esObjeto(const JsonStore& d) {
    std::vector<std::pair<std::string, std::string>> entradas;
    d.getTopLevelEntries(entradas);
    return std::none_of(entradas.begin(), entradas.end(), [](const auto& e) { return e.first.empty(); });
}

bool tieneClave(const JsonStore& d, const std::string& clave) {
    std::vector<std::pair<std::string, std::string>> entradas;
    d.getTopLevelEntries(entradas);
    return std::any_of(entradas.begin(), entradas.end(), [&](const auto& e) { return e.first == clave; });
}

// Step 6: every key with its default and check.
void leer(const JsonStore& d, GraphicsConfig& c) {
    c.fullScreen.width = d.getInt("screen_res_x_full", false, 0);
    c.fullScreen.height = d.getInt("screen_res_y_full", false, 0);
    c.fullScreen.frequency = d.getInt("frequency", false, 0);
    c.window.width = std::max(200, d.getInt("screen_res_x_win", false, 0));
    c.window.height = std::max(200, d.getInt("screen_res_y_win", false, 0));
    int ancho = 0, alto = 0;
    if (platform::desktopSize(ancho, alto)) {
        c.desktop.width = ancho;
        c.desktop.height = alto;
    }
    const std::int32_t modo =
        tieneClave(d, "screenMode") ? d.getInt("screenMode", false, 0) : (d.getBool("fullscreen", false) ? 1 : 0);
    c.setScreenMode(modo);
    c.current.colourDepth = d.getInt("colordepth", false, 0);
    c.current.vsync = d.getBool("vsync", false);
    c.antialiasing = d.getInt("antialiasing", false, 0);
    c.bloom = d.getBool("bloom", false);
    c.ssao = d.getBool("ssao", false);
    c.smaa = limitar(d.getInt("smaa", false, 0), 0, 4);
    c.blur = d.getBool("blur", false);
    c.fixedDof = d.getBool("fixedDOF", false);
    c.blurQuality = limitar(d.getInt("blurQuality", false, 3), 0, 4);
    c.shadows = d.getBool("shadows", false);
    c.lights = d.getBool("lights", false);
    c.disableBackground = d.getBool("disableBackground", false);
    c.hudScale = d.getFloat("HUDscale", 1.25f);
    if (!std::isnormal(c.hudScale) || c.hudScale < 0.0f) c.hudScale = 1.25f;
    c.browserScale = d.getFloat("browserScale", 0.0f);
    if (!std::isnormal(c.browserScale) && c.browserScale != 0.0f) c.browserScale = 0.0f;
    currentLanguage = d.getString("language");
    for (const auto& [clave, campo] : CLAVES_CALIDAD) c.*campo = limitar(d.getInt(clave, false, 0), 0, 4);
    c.texAnisotropy = std::max(0, d.getInt("texAnisotropy", false, 0));
    c.limitFps = limitar(d.getInt("limitFPS", false, 10000), 10, 10000);
    for (const Volumen& v : VOLUMENES_GUARDADO)
        c.*v.campo = static_cast<float>(limitar(d.getInt(v.clave, false, 0), 0, 100)) * 0.01f;
}

}  // namespace

void loadGfxSettings(const std::wstring& ruta, JsonStore& documento, GraphicsConfig& config) {
    const std::string rutaTexto = wideToUtf8(ruta);
    // A file that is JSON but not an object (an array) cannot hold the settings: it is replaced
    // like a broken one, so that saving never mixes keys into an array.
    if (!documento.loadFile(ruta) || !esObjeto(documento)) {
        const GraphicsConfig porDefecto;
        int ancho = porDefecto.fullScreen.width, alto = porDefecto.fullScreen.height;
        if (!platform::desktopSize(ancho, alto)) {
            ancho = porDefecto.fullScreen.width;
            alto = porDefecto.fullScreen.height;
        }
        processGlobals.gfxIniCreated = 1;
        documento.clear();
        escribirPrimeraVez(documento, porDefecto, ancho, alto);
        if (!documento.save(ruta)) {
            fatalError("Error creating configuration file %s", rutaTexto.c_str());
            return;
        }
    }
    leer(documento, config);
    if (currentLanguage.empty()) {
        currentLanguage = idiomaDelLocale();
        documento.putString("language", currentLanguage);
        if (!documento.save(ruta)) fatalError("Error saving configuration file %s", rutaTexto.c_str());
    }
}

bool guardarGfxIni(const GraphicsConfig& c, const std::wstring& ruta) {
    JsonStore d;
    d.putInt("screen_res_x_full", c.fullScreen.width);
    d.putInt("screen_res_y_full", c.fullScreen.height);
    d.putInt("screen_res_x_win", c.window.width);
    d.putInt("screen_res_y_win", c.window.height);
    d.putInt("colordepth", c.current.colourDepth);
    d.putInt("antialiasing", c.antialiasing);
    d.putInt("frequency", c.fullScreen.frequency);
    d.putInt("screenMode", c.current.mode);
    d.putBool("vsync", c.current.vsync);
    d.putBool("bloom", c.bloom);
    d.putBool("ssao", c.ssao);
    d.putInt("smaa", c.smaa);
    d.putBool("blur", c.blur);
    d.putBool("fixedDOF", c.fixedDof);
    d.putInt("blurQuality", c.blurQuality);
    d.putBool("shadows", c.shadows);
    d.putBool("disableBackground", c.disableBackground);
    d.putDouble("HUDscale", c.hudScale);
    d.putDouble("browserScale", c.browserScale);
    d.putBool("lights", c.lights);
    d.putString("language", currentLanguage);
    ponerCalidades(d, c);
    d.putInt("texAnisotropy", c.texAnisotropy);
    d.putInt("limitFPS", c.limitFps);
    for (const Volumen& v : VOLUMENES_GUARDADO) d.putInt(v.clave, porcentaje(c.*v.campo));
    return d.save(ruta);
}

std::string idiomaDelLocale() { return languageForLocale(primaryLanguageOfLocale(platform::userLocaleName())); }
