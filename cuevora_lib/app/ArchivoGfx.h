// "gfx.ini", the per-user file behind the graphics settings record: a JSON document whose
// values are texts (integers "%d", flags "1"/"0", scales "%g", volumes as whole percentages).
// Start-up reads it with defaults and range checks (writing a default file on the first start);
// the renderer writes the whole file again whenever the settings change. Keys it does not list
// are ignored when read and dropped when written.
#pragma once

#include <string>

#include "app/GraphicsConfig.h"
#include "foundation/JsonStore.h"

/// The path of "gfx.ini" (the settings folder's); set when the user folders are set up.
extern std::wstring rutaGfxIni;
/// The "gfx.ini" document as start-up read it.
extern JsonStore documentoGfxIni;

/// Reads "gfx.ini" at `ruta` into `config` and settles `currentLanguage`. A missing, unreadable
/// or broken file is first written with the defaults and the desktop size (1280 x 720 without a
/// display) and `gfxIniCreated` is set; an empty language is chosen from the locale and the
/// file saved again. A file that cannot be written ends the program through fatalError
/// ("Error creating configuration file %s", "Error saving configuration file %s").
void loadGfxSettings(const std::wstring& ruta, JsonStore& documento, GraphicsConfig& config);

/// Writes the whole file at `ruta` from `config` and `currentLanguage`, starting from an empty
/// document; true when it was written. Shows nothing.
bool guardarGfxIni(const GraphicsConfig& config, const std::wstring& ruta);

/// The interface language for the user's locale (LC_ALL, LC_MESSAGES or LANG) through the
/// locale table (app/Idiomas.h): Italian, German, French, Catalan, Portuguese, Turkish, Japanese,
/// Korean, Chinese (simplified, for every Chinese locale) or Spanish; "en" for every other one.
std::string idiomaDelLocale();
