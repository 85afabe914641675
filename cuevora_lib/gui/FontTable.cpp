/*
 * Maps each font alias to candidate fonts, each paired with a language test, and hands the rows to
 * a FontSelector. registerFontAliases walks the table in order and closes each candidate list with
 * the alias's own name, so a row whose tests all fail still yields a font. The apply callable
 * passed along, such as ensureCeguiFont, gets the chosen font into CEGUI. The table and the list
 * of names are built on first use and kept until the program ends, so references to them stay
 * valid.
 */
#include "gui/FontTable.h"

#include <utility>

#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"

namespace {

bool always() { return true; }

// One candidate: the font and the language test under which it is chosen.
using Candidate = std::pair<const char*, bool (*)()>;

// Alias and font names are bare pointers, so a row needs string literals or other text that
// outlives the table.
struct AliasRow {
    const char* alias;
    std::vector<Candidate> candidates;
};

// The Traditional Chinese and CJK candidates of a size, in that order.
std::vector<Candidate> cjk(const char* traditional, const char* other) {
    return {{traditional, &isLanguageZhHk}, {other, &isCjkLanguage}};
}

// The third font serves all remaining languages, so an alias built this way ends on that font and
// not on the one of its own name: in English, "chat_10" gives "notosansdisplay_bold_10".
std::vector<Candidate> cjkThen(const char* traditional, const char* other, const char* otherwise) {
    std::vector<Candidate> list = cjk(traditional, other);
    list.emplace_back(otherwise, &always);
    return list;
}

// The Russian font goes in front because the rest may end in an entry whose test always passes,
// and behind that one it would not be reached.
std::vector<Candidate> ruThen(const char* russian, std::vector<Candidate> rest) {
    rest.insert(rest.begin(), Candidate{russian, &isLanguageRu});
    return rest;
}

const std::vector<AliasRow>& fontTable() {
    static const std::vector<AliasRow> table = {
        {"SuiGeneris_11", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_regular_12")},
        {"chat_10", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_bold_10")},
        {"chat_12", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_bold_12")},
        {"chat_14", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_bold_14")},
        {"chat_16", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_bold_16")},
        {"chat_20", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_bold_20")},
        {"SuiGeneris_12", cjkThen("notosanstc_regular_12", "notosanscjk_regular_12", "notosansdisplay_regular_12")},
        {"notosansdisplay_regular_12", cjk("notosanstc_regular_12", "notosanscjk_regular_12")},
        {"SuiGeneris_8", {}},
        {"SuiGeneris_10", cjkThen("notosanstc_regular_9", "notosanscjk_regular_9", "notosansdisplay_regular_10")},
        {"SuiGeneris_14", cjkThen("notosanstc_regular_14", "notosanscjk_regular_14", "notosansdisplay_regular_14")},
        {"SuiGeneris_16", cjkThen("notosanstc_regular_14", "notosanscjk_regular_14", "notosansdisplay_regular_16")},
        {"khand_regular_14",
         ruThen("notosansdisplay_regular_14", cjkThen("notosanstc_regular_14", "notosanscjk_regular_14", "khand_regular_14"))},
        {"khand_light_25", ruThen("notosansdisplay_regular_22", cjk("notosanstc_regular_22", "notosanscjk_regular_22"))},
        {"PTSans_10", cjkThen("notosanstc_regular_9", "notosanscjk_regular_9", "notosansdisplay_regular_10")},
        {"PTSans_9", cjkThen("notosanstc_regular_9", "notosanscjk_regular_9", "notosansdisplay_regular_9")},
        {"khand_semibold_26", ruThen("notosansdisplay_regular_22", cjk("notosanstc_regular_22", "notosanscjk_regular_22"))},
        {"SuiGeneris_64", ruThen("robotocondensed_regular_64", cjk("notosanstc_regular_64", "notosanscjk_regular_64"))},
        {"notosansdisplay_regular_22", cjk("notosanstc_regular_22", "notosanscjk_regular_22")},
        {"notosansdisplay_bold_12", cjk("notosanstc_regular_12", "notosanscjk_regular_12")},
        {"button", cjk("notosanstc_regular_12", "notosanscjk_regular_12")},
        {"notosansdisplay_medium_11", cjk("notosanstc_regular_12", "notosanscjk_regular_12")},
        {"notosansdisplay_medium_12", cjk("notosanstc_regular_12", "notosanscjk_regular_12")},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& fontAliasNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const AliasRow& row : fontTable()) list.emplace_back(row.alias);
        return list;
    }();
    return names;
}

void registerFontAliases(FontSelector& selector, const FontSelector::Apply& apply) {
    for (const AliasRow& row : fontTable()) {
        std::vector<FontPredicateEntry> candidates;
        for (const auto& [font, condition] : row.candidates) candidates.push_back({font, condition});
        // For "button" the list is now the Traditional Chinese font, the CJK font and "button"
        // itself; for "SuiGeneris_8", which lists nothing, the alias is the sole candidate.
        candidates.push_back({row.alias, &always});
        selector.addAlias(row.alias, candidates, apply);
    }
    selector.addAlias(COMPLEX_FONT_ALIAS, "notosanscjk_regular_12", &always, apply);
}

void ensureCeguiFont(const std::string&, const std::string& font) {
    // Several aliases share a font, so the presence check keeps it from being loaded twice. An
    // empty name does nothing.
    if (!font.empty() && !cegui07::isFontPresent(font)) cegui07::loadFont(font + ".font");
}
