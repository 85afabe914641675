// The GUI's font aliases. Screens ask for a font by alias; the alias chooses, by the interface
// language, a font that holds the language's characters: the Traditional Chinese set for
// "zh-hk", the CJK set for the other CJK languages, sometimes a Cyrillic-capable font for
// Russian, and otherwise the alias's own face. Every chosen font is created in CEGUI from its
// ".font" file the first time it is chosen, so a language change creates the new fonts lazily.
// Graphics thread only.
#pragma once

#include <string>
#include <vector>

#include "foundation/FontSelector.h"

/// The window system's 23 aliases, in table order.
const std::vector<std::string>& fontAliasNames();
/// The alias that texts with characters beyond ASCII use.
inline constexpr const char* COMPLEX_FONT_ALIAS = "default_complex_font";

/// Registers the 23 aliases in table order, each with its listed candidates and then its own
/// name (condition always), and then "default_complex_font" (the CJK font, always); every alias
/// gets `apply`.
void registerFontAliases(FontSelector& selector, const FontSelector::Apply& apply);

/// The apply callable of the aliases: creates the CEGUI font `font` from `font` + ".font" in
/// the default font group when CEGUI has no font of that name. CEGUI's error passes through.
void ensureCeguiFont(const std::string& alias, const std::string& font);
