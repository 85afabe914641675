/*
 * Holds the language names and turns a locale into a language code in two steps. A POSIX name
 * first becomes a Windows primary-language number, and that number then selects a code from a
 * smaller table. A language can therefore have a number and still end as English: "nl_NL" gives
 * 0x13, which the second table lacks, so the result is "en".
 */
#include "app/Idiomas.h"

#include "foundation/TextUtils.h"

#include <cstdlib>
#include <utility>

std::map<std::string, std::string> supportedLanguages;

void fillSupportedLanguages() {
    static const std::pair<const char*, const char*> IDIOMAS[] = {
        {"es", "Spanish"},  {"en", "English"},    {"de", "German"},   {"fr", "French"},
        {"it", "Italian"},  {"ca", "Catalan"},    {"pt", "Portuguese"}, {"ru", "Russian"},
        {"nl", "Dutch"},    {"fi", "Finnish"},    {"sv", "Swedish"},  {"bg", "Bulgarian"},
        {"da", "Danish"},   {"tr", "Turkish"},    {"ja", "Japanese"}, {"ko", "Korean"},
        {"zh-hk", "Chinese (Traditional)"}, {"zh-cn", "Chinese (Simplified)"},
    };
    // Assignment by key makes a second call harmless: it overwrites the same entries.
    for (const auto& [codigo, nombre] : IDIOMAS) supportedLanguages[codigo] = nombre;
}

const std::map<std::uint32_t, std::string>& localeTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::map<std::uint32_t, std::string> TABLA = {
        {16, "it"},    {7, "de"},      {12, "fr"},     {3, "ca"},      {22, "pt"},
        {31, "tr"},    {17, "ja"},     {18, "ko"},     {4, "zh-cn"},   {10, "es"},
        {0x0404, "zh-hk"}, {0x0C04, "zh-hk"}, {0x1404, "zh-hk"}, {0x7C04, "zh-hk"},
        {0x0804, "zh-cn"}, {0x1004, "zh-cn"}, {0x7804, "zh-cn"}, {0x1000, "zh-cn"},
    };
    return TABLA;
}

std::uint32_t primaryLanguageOfLocale(const std::string& locale) {
    // ISO 639 codes and the primary-language numbers Windows gives them.
    static const std::map<std::string, std::uint32_t> PRIMARIOS = {
        {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
        {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
        {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
        {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
        {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A}, {"bs", 0x1A},
        {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20},
        {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
        {"lt", 0x27}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B}, {"az", 0x2C}, {"eu", 0x2D},
        {"mk", 0x2F}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39}, {"ms", 0x3E},
        {"kk", 0x3F}, {"sw", 0x41}, {"gl", 0x56},
    };
    // Cuts at the first territory, encoding or modifier mark; without one, npos keeps the whole
    // name. "pt_BR.UTF-8" becomes "pt", which maps to 0x16.
    const std::string lengua = toLower(locale.substr(0, locale.find_first_of("_.@")));
    const auto it = PRIMARIOS.find(lengua);
    return it == PRIMARIOS.end() ? 0 : it->second;
}

std::string languageForLocale(std::uint32_t locale) {
    const auto& tabla = localeTable();
    // The mask drops the sublanguage: 0x0C0A becomes 0x0A, that is 10, which gives "es". The
    // neutral number 0 has no entry and falls to "en".
    const auto it = tabla.find(locale & 0xFFu);
    return it == tabla.end() ? "en" : it->second;
}
