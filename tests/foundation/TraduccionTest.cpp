#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <set>
#include <vector>

#include "foundation/ElementoTraducible.h"
#include "foundation/FontSelector.h"
#include "foundation/KeyDisplayName.h"
#include "foundation/LanguageFiles.h"
#include "foundation/UiLanguage.h"
#include "platform/Paths.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace {

// Relative game paths ("..\lang\ui") start from a program folder inside the source tree.
class CarpetaDePrograma {
public:
    CarpetaDePrograma() : anterior_(platform::workFolder()) {
        platform::setWorkFolder(cuevora::test::sourceDir() / "bin");
    }
    ~CarpetaDePrograma() { platform::setWorkFolder(anterior_); }

private:
    std::filesystem::path anterior_;
};

TEST(Traduccion, LanguageTests) {
    struct Caso {
        const char* codigo;
        bool cjk, zhHk, ru;
    } casos[] = {
        {"zh-hk", true, true, false}, {"zh-tw", false, false, false}, {"ja", true, false, false},
        {"zh-cn", true, false, false}, {"ru", false, false, true},     {"ZH", false, false, false},
        {"en", false, false, false},
    };
    for (const Caso& c : casos) {
        IdiomaActual idioma(c.codigo);
        EXPECT_EQ(isCjkLanguage(), c.cjk) << c.codigo;
        EXPECT_EQ(isLanguageZhHk(), c.zhHk) << c.codigo;
        EXPECT_EQ(isLanguageRu(), c.ru) << c.codigo;
    }
    IdiomaActual idioma("ko");
    const char* tabla[] = {"en", "ko", "ko"};
    EXPECT_EQ(findCurrentLanguage(std::begin(tabla), std::end(tabla)), tabla + 1);
    EXPECT_EQ(findCurrentLanguage(tabla, tabla + 1), tabla + 1);
}

TEST(Traduccion, FontAliasResolvesToTheFirstCandidateWhoseConditionHolds) {
    FontSelector selector;
    std::vector<std::string> aplicadas;
    auto aplicar = [&](const std::string& alias, const std::string& fuente) { aplicadas.push_back(alias + ":" + fuente); };
    selector.addAlias("PTSans_10",
                      {{"cyrillic_10", [] { return isLanguageRu(); }},
                       {"hk_10", [] { return isLanguageZhHk(); }},
                       {"notosanscjk_regular_9", [] { return isCjkLanguage(); }},
                       {"notosansdisplay_regular_10", [] { return true; }}},
                      aplicar);
    {
        IdiomaActual idioma("ru");
        EXPECT_EQ(selector.getFont("PTSans_10"), "cyrillic_10");
    }
    {
        IdiomaActual idioma("zh-hk");
        EXPECT_EQ(selector.getFont("PTSans_10"), "hk_10");
    }
    {
        IdiomaActual idioma("ja");
        EXPECT_EQ(selector.getFont("PTSans_10"), "notosanscjk_regular_9");
    }
    EXPECT_EQ(selector.getFont("PTSans_10"), "notosansdisplay_regular_10");
    EXPECT_EQ(aplicadas, (std::vector<std::string>{"PTSans_10:cyrillic_10", "PTSans_10:hk_10",
                                                   "PTSans_10:notosanscjk_regular_9",
                                                   "PTSans_10:notosansdisplay_regular_10"}));

    // Unknown alias, or no condition holding: the empty string and nothing applied.
    aplicadas.clear();
    EXPECT_EQ(selector.getFont("Unknown"), "");
    selector.addAlias("Solo", "never_font", [] { return false; }, aplicar);
    EXPECT_EQ(selector.getFont("Solo"), "");
    EXPECT_TRUE(aplicadas.empty());
}

TEST(Traduccion, RegisteringAnAliasAgainAppendsCandidatesAndReplacesApply) {
    FontSelector selector;
    std::set<std::string> creadas;
    int primeras = 0;
    selector.addAlias("Titulo", "vieja", [] { return false; }, [&](auto&, auto&) { ++primeras; });
    // The GUI's apply creates a font only when none of that name exists yet.
    selector.addAlias("Titulo", {{"nueva", [] { return true; }}, {"otra", [] { return true; }}},
                      [&](const std::string&, const std::string& fuente) { creadas.insert(fuente); });
    EXPECT_EQ(&selector.addAlias("X", "y", [] { return true; }, {}), &selector);
    EXPECT_EQ(selector.getFont("Titulo"), "nueva");
    EXPECT_EQ(selector.getFont("Titulo"), "nueva");
    EXPECT_EQ(primeras, 0);
    EXPECT_EQ(creadas, std::set<std::string>{"nueva"});
    EXPECT_EQ(selector.getFont("X"), "y");  // no apply callable: the font is still given

    selector.addAlias("Roto", {{"f", {}}}, {});
    EXPECT_THROW(selector.getFont("Roto"), std::bad_function_call);
}

class Contador : public ElementoTraducible {
public:
    explicit Contador(std::vector<int>& log, int id) : log_(log), id_(id) {}
    void traducir() override {
        log_.push_back(id_);
        if (alTraducir) alTraducir();
    }
    std::function<void()> alTraducir;

private:
    std::vector<int>& log_;
    int id_;
};

TEST(Traduccion, RetranslateAllVisitsEveryLiveElementOnceInOrderOfConstruction) {
    std::vector<int> log;
    auto a = std::make_unique<Contador>(log, 1);
    auto b = std::make_unique<Contador>(log, 2);
    auto c = std::make_unique<Contador>(log, 3);
    auto d = std::make_unique<Contador>(log, 4);
    b.reset();
    std::unique_ptr<Contador> nuevo;
    // An element may destroy a later one, or create one, while the register is walked.
    a->alTraducir = [&] {
        c.reset();
        nuevo = std::make_unique<Contador>(log, 5);
    };
    retranslateAll();
    EXPECT_EQ(log, (std::vector<int>{1, 4}));
    log.clear();
    a->alTraducir = nullptr;
    Contador copia(*d);  // a copy is an element of its own
    retranslateAll();
    EXPECT_EQ(log, (std::vector<int>{1, 4, 5, 4}));
}

// An element made during the walk at the very address of one destroyed in it (as an optimised
// build's allocator does) is neither visited in the dead one's place nor visited at all.
TEST(Traduccion, AnElementMadeAtADestroyedOnesAddressIsNotVisitedInTheWalk) {
    std::vector<int> log;
    Contador a(log, 1);
    alignas(Contador) unsigned char lugar[sizeof(Contador)];
    auto* b = new (lugar) Contador(log, 2);
    Contador c(log, 3);
    a.alTraducir = [&] {
        b->~Contador();
        b = new (lugar) Contador(log, 5);
    };
    retranslateAll();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    a.alTraducir = nullptr;
    retranslateAll();
    EXPECT_EQ(log, (std::vector<int>{1, 3, 5}));
    b->~Contador();
}

TEST(Traduccion, KeyDisplayNames) {
    const std::pair<unsigned, const char*> casos[] = {
        {1, "[image='set:Felt9 image:MouseL']"},
        {2, "[image='set:Felt9 image:MouseR']"},
        {4, "[image='set:Felt9 image:MouseM']"},
        {3, ""},
        {5, "X1 mouse button"},
        {13, "ENTER"},
        {32, "SPACEBAR"},
        {40, "DOWN ARROW"},
        {47, "HELP"},
        {48, ""},
        {57, ""},
        {65, "A"},
        {90, "Z"},
        {96, "KEYPAD 0"},
        {105, "KEYPAD 9"},
        {106, "KEYPAD *"},
        {111, "KEYPAD Divide"},
        {112, ""},
        {187, "+"},
        {190, "."},
        {191, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& [codigo, texto] : casos) EXPECT_EQ(getKeyDisplayName(codigo), texto) << codigo;
}

TEST(Traduccion, UiLanguageFilesOfTheInstallation) {
    CarpetaDePrograma programa;
    EXPECT_TRUE(hasUiLanguageFile("en"));
    EXPECT_FALSE(hasUiLanguageFile("xx"));
    EXPECT_FALSE(hasUiLanguageFile("../ui/en"));

    IdiomaActual idioma("xx");  // no such file: English
    loadUiDictionary("..\\lang\\ui");
    EXPECT_NE(uiDictionary.getText(1), NO_STRING_DEFINED);
    EXPECT_EQ(uiDictionary.translateIds("_1_"), uiDictionary.getText(1));

    EXPECT_THROW(loadUiDictionary("..\\lang\\nowhere"), std::runtime_error);
}

}  // namespace
