// "lastMatch.json": the last local match the set-up screen started, kept in the user's settings
// folder so that the screen preselects the same choices next time. Every value is a JSON text;
// elements are stored by identifying name and found again in the content catalogues. Reading
// never fails visibly: a missing or broken file leaves the caller's defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screens/LocalMatchSetup.h"

struct CatalogosContenido;
class OpcionReglaBillar;

/// "lastMatch.json" in the user's settings folder.
std::wstring rutaUltimoPartido();

/// Writes `setup` to `ruta` as a fresh document, the keys in their fixed order. A file that
/// cannot be written is not reported.
void guardarUltimoPartido(const LocalMatchSetup& setup, const std::wstring& ruta);

/// The JSON text guardarUltimoPartido writes for `setup`.
std::string textoUltimoPartido(const LocalMatchSetup& setup);

/// Reads `ruta` into `setup`, which holds the defaults: the keys read overwrite their fields,
/// names are looked up in `catalogos` (a name not found gives no element). Reading stops,
/// keeping what was read, at a missing "players", a missing "id" in one of the first two
/// entries, or missing "game.rules.opts" while a rule set is known. Never throws.
void leerUltimoPartido(LocalMatchSetup& setup, const std::wstring& ruta, CatalogosContenido& catalogos);

/// A rules option's value as the record writes it, by the option's type: BOOL "true"/"false"
/// (the low byte), INT decimal, FLOAT the float's bits with nine significant digits.
std::string textoOpcion(const OpcionReglaBillar& opcion, std::int32_t valor);
/// The value of a text written by textoOpcion ("1"/"0" also read as BOOL); nothing when the
/// text does not read whole as the option's type.
std::optional<std::int32_t> valorOpcion(const OpcionReglaBillar& opcion, const std::string& texto);
