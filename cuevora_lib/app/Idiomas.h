// The interface languages: the table of supported languages (code → English name) that the
// options panels list, and the choice of a language from the user's locale. Linux has no locale
// number: the locale's language (LC_ALL, LC_MESSAGES or LANG, the first one set) is mapped onto
// the primary-language number that Windows gives that language, and the number is looked up in
// the locale table, whose entries are the languages the game chooses by itself.
#pragma once

#include <cstdint>
#include <map>
#include <string>

/// Code → English name of every supported interface language, ordered by code; filled at
/// start-up. Looking up a missing code with operator[] adds it with an empty name.
extern std::map<std::string, std::string> supportedLanguages;

/// Fills `supportedLanguages` with its 18 entries.
void fillSupportedLanguages();

/// Windows locale number → language code: the primary languages the game chooses by itself,
/// and the full numbers of the Chinese variants (which a lookup by primary language never
/// reaches, so every Chinese locale yields "zh-cn").
const std::map<std::uint32_t, std::string>& localeTable();

/// The Windows primary-language number of a POSIX locale name ("it_CH.UTF-8" → 16); 0 (neutral)
/// for "C", "POSIX", an empty name or a language without a number here.
std::uint32_t primaryLanguageOfLocale(const std::string& locale);

/// The language for a locale number: its low 8 bits looked up in the locale table; "en" when
/// the table has no entry.
std::string languageForLocale(std::uint32_t locale);
