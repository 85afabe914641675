#include "foundation/StringsStore.h"

#include <gtest/gtest.h>

#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::TempDir;

std::wstring wide(const std::filesystem::path& p) { return utf8ToWide(p.string()); }

TEST(StringsStore, IncludesAreMergedFirstWhateverTheMemberOrder) {
    TempDir dir;
    dir.write("en.lng", R"({"1": "X", "2": "Y"})");
    for (const char* texto : {R"({"include": "en.lng", "1": "A"})", R"({"1": "A", "include": "en.lng"})"}) {
        SCOPED_TRACE(texto);
        StringsStore d;
        d.loadFile(wide(dir.write("es.lng", texto)));
        EXPECT_EQ(d.getText(1), "A");
        EXPECT_EQ(d.getText(2), "Y");
    }
}

TEST(StringsStore, LaterIncludesWinAndMissingOrBrokenOnesAreSkipped) {
    TempDir dir;
    dir.write("a.lng", R"({"1": "from a", "2": "only a"})");
    dir.write("b.lng", R"({"1": "from b"})");
    dir.write("roto.lng", R"({"1": )");
    StringsStore d;
    d.loadFile(wide(dir.write("main.lng", R"({"include": "a.lng", "include": "missing.lng",
        "include": "roto.lng", "include": "b.lng", "3": "own"})")));
    EXPECT_EQ(d.getText(1), "from b");
    EXPECT_EQ(d.getText(2), "only a");
    EXPECT_EQ(d.getText(3), "own");
}

TEST(StringsStore, KeysAreReadLikeAtoiAndValuesAsText) {
    TempDir dir;
    StringsStore d;
    d.loadFile(wide(dir.write("en.lng", R"({"007": "seven", "-3": "minus three", "abc": "zero",
        " 12a": "twelve", "99999999999": "too big", "40": 5.5, "41": {"nested": "x"}, "42": true,
        "7": "later seven"})")));
    EXPECT_EQ(d.getText(7), "later seven");  // a later member with the same id wins
    EXPECT_EQ(d.getText(-3), "minus three");
    EXPECT_EQ(d.getText(0), "zero");
    EXPECT_EQ(d.getText(12), "twelve");
    EXPECT_EQ(d.getText(40), "5.5");
    EXPECT_EQ(d.getText(41), "");  // an object is the empty text, never searched
    EXPECT_EQ(d.getText(42), "true");
    EXPECT_EQ(d.getText(1215752191), NO_STRING_DEFINED);  // an id beyond 32 bits is dropped
    EXPECT_EQ(d.getText(5), "__NO_STRING_DEFINED__");
    EXPECT_TRUE(d.contains(12));
    EXPECT_FALSE(d.contains(5));
}

TEST(StringsStore, LoadsOverTheEnglishFallback) {
    TempDir dir;
    const auto en = wide(dir.write("en.lng", R"({"1": "Play", "2": "Exit"})"));
    const auto es = wide(dir.write("es.lng", R"({"1": "Jugar"})"));
    StringsStore d;
    d.load(es, en);
    EXPECT_EQ(d.getText(1), "Jugar");
    EXPECT_EQ(d.getText(2), "Exit");

    // A missing or empty fallback gives the main file alone, and a load starts afresh.
    d.load(es, wide(dir.path() / "missing.lng"));
    EXPECT_EQ(d.getText(1), "Jugar");
    EXPECT_EQ(d.getText(2), NO_STRING_DEFINED);
    d.load(en, L"");
    EXPECT_EQ(d.getText(1), "Play");
}

TEST(StringsStore, LoadErrors) {
    TempDir dir;
    const auto en = wide(dir.write("en.lng", R"({"1": "Play"})"));
    const auto roto = dir.write("roto.lng", "{ not json");
    StringsStore d;
    try {
        d.load(L"", en);
        FAIL() << "an empty main path must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Dictionary file path is empty.");
    }
    try {
        d.load(wide(roto), en);
        FAIL() << "a broken main file must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error loading dictionary " + roto.string());
    }
    EXPECT_THROW(d.loadFile(wide(dir.path() / "none.lng")), std::runtime_error);
}

TEST(StringsStore, PlaceholdersAreFilledInTurn) {
    TempDir dir;
    StringsStore d;
    d.loadFile(wide(dir.write("en.lng", R"({"1": "Player _{s}_ beats _{s}_", "2": "No values"})")));
    EXPECT_EQ(d.getTextWithArgs(1, {"Ann", "Bob"}), "Player Ann beats Bob");
    EXPECT_EQ(d.getTextWithArgs(1, {"Ann"}), "Player Ann beats _{s}_");
    EXPECT_EQ(d.getTextWithArgs(1, {"Ann", "Bob", "Cid"}), "Player Ann beats Bob");
    EXPECT_EQ(d.getTextWithArgs(2, {"x"}), "No values");
    // An argument holding the placeholder offers it to the next argument.
    EXPECT_EQ(d.getTextWithArgs(1, {"_{s}_ and Cid", "Ann"}), "Player Ann and Cid beats _{s}_");
    EXPECT_EQ(d.getTextWithArgs(9, {"x"}), NO_STRING_DEFINED);
}

TEST(StringsStore, TranslateIdsReplacesEachIdWithItsOwnTextLiterally) {
    TempDir dir;
    StringsStore d;
    d.loadFile(wide(dir.write("en.lng", R"({"12": "Twelve", "13": "Thirteen", "14": "Costs $1 \\1 _13_"})")));
    struct Caso {
        const char* entrada;
        std::string esperado;
    } casos[] = {
        {"_12_", "Twelve"},
        {"x _12_ y", "x Twelve y"},
        {"_12_ / _13_", "Twelve / Thirteen"},
        {"_14_!", "Costs $1 \\1 _13_!"},  // "$" and "\" kept; replacements are not searched again
        {"no ids here", "no ids here"},
        {"_ab_ _ _1x_ __", "_ab_ _ _1x_ __"},
        {"__12__", "_Twelve_"},
        {"_99_", NO_STRING_DEFINED},
        {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(d.translateIds(c.entrada), c.esperado) << c.entrada;
}

TEST(StringsStore, IncludesStayInsideTheFolderAndCyclesEnd) {
    TempDir dir;
    dir.write("secret.lng", R"({"1": "outside"})");
    dir.write("lang/sub/inner.lng", R"({"2": "inner"})");
    dir.write("lang/a.lng", R"({"include": "b.lng", "3": "a"})");
    dir.write("lang/b.lng", R"({"include": "a.lng", "include": "b.lng", "4": "b"})");
    StringsStore d;
    d.loadFile(wide(dir.write("lang/en.lng", R"({"include": "../secret.lng", "include": ")" +
                                                 (dir.path() / "secret.lng").string() +
                                                 R"(", "include": "sub\\inner.lng", "include": "a.lng"})")));
    EXPECT_EQ(d.getText(1), NO_STRING_DEFINED);
    EXPECT_EQ(d.getText(2), "inner");
    EXPECT_EQ(d.getText(3), "a");
    EXPECT_EQ(d.getText(4), "b");
}

TEST(StringsStore, InstalledDictionariesMayIncludeAcrossTheLanguageFolder) {
    TempDir dir;
    const std::filesystem::path anterior = platform::workFolder();
    platform::setWorkFolder(dir.path() / "bin");
    dir.write("secret.lng", R"({"1": "outside"})");
    dir.write("lang/rules/common/en.lng", R"({"500": "Shot clock"})");
    const auto archivo = dir.write("lang/rules/8 Ball/en.lng",
                                   R"({"include": "../common/en.lng", "include": "../../../secret.lng", "2": "own"})");
    StringsStore d;
    d.loadFile(wide(archivo));
    platform::setWorkFolder(anterior);
    EXPECT_EQ(d.getText(500), "Shot clock");
    EXPECT_EQ(d.getText(1), NO_STRING_DEFINED);
    EXPECT_EQ(d.getText(2), "own");
}

TEST(StringsStore, IncludeChainsDeeperThanTheLimitStop) {
    TempDir dir;
    const int eslabones = StringsStore::maxIncludeDepth + 3;
    for (int i = 0; i < eslabones; ++i) {
        dir.write("f" + std::to_string(i) + ".lng",
                  R"({"include": "f)" + std::to_string(i + 1) + R"(.lng", ")" + std::to_string(i) + R"(": "x"})");
    }
    StringsStore d;
    d.loadFile(wide(dir.path() / "f0.lng"));
    EXPECT_TRUE(d.contains(StringsStore::maxIncludeDepth));
    EXPECT_FALSE(d.contains(StringsStore::maxIncludeDepth + 1));
}

// Files that include each other many times over are read once each per load (nine files
// with ten includes each would otherwise be read a hundred million times), and the texts are
// those of reading every include in order: later includes win, own texts win over all.
TEST(StringsStore, RepeatedIncludesAreReadOnceAndKeepTheirOrder) {
    TempDir dir;
    for (int i = 0; i < 9; ++i) {
        std::string texto = "{";
        for (int k = 0; k < 10 && i < 8; ++k) texto += R"("include": "f)" + std::to_string(i + 1) + R"(.lng", )";
        texto += R"(")" + std::to_string(i) + R"(": "f)" + std::to_string(i) + R"(", "100": "f)" + std::to_string(i) + R"("})";
        dir.write("f" + std::to_string(i) + ".lng", texto);
    }
    StringsStore d;
    d.loadFile(wide(dir.path() / "f0.lng"));
    for (int i = 0; i < StringsStore::maxIncludeDepth + 1; ++i) EXPECT_EQ(d.getText(i), "f" + std::to_string(i));
    EXPECT_EQ(d.getText(100), "f0");

    // main includes c, then b; c includes b: b, read again after c, wins over c.
    dir.write("b.lng", R"({"1": "b", "2": "b"})");
    dir.write("c.lng", R"({"include": "b.lng", "1": "c", "3": "c"})");
    StringsStore orden;
    orden.loadFile(wide(dir.write("main.lng", R"({"include": "c.lng", "include": "b.lng", "4": "own"})")));
    EXPECT_EQ(orden.getText(1), "b");
    EXPECT_EQ(orden.getText(2), "b");
    EXPECT_EQ(orden.getText(3), "c");
    EXPECT_EQ(orden.getText(4), "own");
}

TEST(StringsStore, NarrowPathsReadTheSameFormat) {
    TempDir dir;
    dir.write("en.lng", R"({"1": "Hello", "2": "World"})");
    dir.write("fr.lng", R"({"include": "extra.lng", "1": "Bonjour"})");
    dir.write("extra.lng", R"({"3": "encore"})");
    StringsStoreNarrow d;
    d.load((dir.path() / "fr.lng").string(), (dir.path() / "en.lng").string());
    EXPECT_EQ(d.getText(1), "Bonjour");
    EXPECT_EQ(d.getText(2), "World");
    EXPECT_EQ(d.getText(3), "encore");
    EXPECT_THROW(d.load((dir.path() / "de.lng").string(), (dir.path() / "en.lng").string()), std::runtime_error);
}

TEST(TextKeyedStringsStore, KeepsEveryTextUnderItsOwnIdInByteOrder) {
    TempDir dir;
    dir.write("en.lng", R"({"play": "Play", "exit": "Exit", "7": "seven", "007": "double-o seven"})");
    dir.write("extra.lng", R"({"más": "more", "play": "from include"})");
    dir.write("es.lng", R"({"include": "extra.lng", "play": "Jugar", "Zeta": "Z", " 7": "spaced", "n": 3})");
    TextKeyedStringsStore d;
    d.load((dir.path() / "es.lng").string(), (dir.path() / "en.lng").string());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {" 7", "spaced"}, {"007", "double-o seven"}, {"7", "seven"}, {"Zeta", "Z"}, {"exit", "Exit"},
        {"m\xc3\xa1s", "more"}, {"n", "3"}, {"play", "Jugar"}};
    const std::vector<std::pair<std::string, std::string>> loaded(d.entries().begin(), d.entries().end());
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(d.getText("play"), "Jugar");
    EXPECT_EQ(d.getText("include"), NO_STRING_DEFINED);
}

TEST(TextKeyedStringsStore, SharesTheLoadersFallbackErrorsAndIncludeLimits) {
    TempDir dir;
    const std::string en = dir.write("lang/en.lng", R"({"a": "A", "b": "B"})").string();
    const std::string roto = dir.write("lang/roto.lng", "{ not json").string();
    dir.write("secret.lng", R"({"s": "outside"})");
    dir.write("lang/x.lng", R"({"include": "y.lng", "x": "x"})");
    dir.write("lang/y.lng", R"({"include": "x.lng", "y": "y"})");
    const std::string own = dir.write("lang/de.lng", R"({"include": "../secret.lng", "include": "x.lng", "a": "Ah"})").string();

    TextKeyedStringsStore d;
    d.load(own, en);
    EXPECT_EQ(d.getText("a"), "Ah");
    EXPECT_EQ(d.getText("b"), "B");
    EXPECT_EQ(d.getText("x"), "x");
    EXPECT_EQ(d.getText("y"), "y");
    EXPECT_EQ(d.getText("s"), NO_STRING_DEFINED);

    // A broken fallback gives the main file alone; a fresh load forgets the last one.
    d.load(en, roto);
    EXPECT_EQ(d.entries().size(), 2u);
    try {
        d.load(roto, en);
        FAIL() << "a broken main file must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error loading dictionary " + roto);
    }
    EXPECT_THROW(d.load("", en), std::runtime_error);
}

TEST(LanguageFiles, ChoosesTheLanguageFileOrEnglish) {
    TempDir dir;
    dir.write("ui/en.lng", "{}");
    dir.write("ui/es.lng", "{}");
    dir.write("ui/x.lng", "{}");
    const std::string carpeta = (dir.path() / "ui").string();
    {
        IdiomaActual idioma("es");
        EXPECT_EQ(getLanguageFile(carpeta), carpeta + "\\es.lng");
    }
    for (const char* codigo : {"de", "", "x", "ES", "../ui/es", "es-"}) {
        IdiomaActual idioma(codigo);
        EXPECT_EQ(getLanguageFile(carpeta), carpeta + "\\en.lng") << codigo;
    }
    EXPECT_EQ(getDefaultLanguageFile(carpeta), carpeta + "\\en.lng");
    const std::string vacia = (dir.path() / "none").string();
    EXPECT_EQ(getDefaultLanguageFile(vacia), "");
    try {
        getLanguageFile(vacia);
        FAIL() << "no language file must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Language file required not found in " + vacia);
    }
}

TEST(LanguageFiles, LanguageCodePattern) {
    for (const char* bueno : {"en", "zh-hk", "pt-br"}) EXPECT_TRUE(isValidLanguageCode(bueno)) << bueno;
    for (const char* malo : {"", "e", "eng", "EN", "zh_hk", "zh-h", "zh-hk1", "..", "e/", "zh-HK"}) {
        EXPECT_FALSE(isValidLanguageCode(malo)) << malo;
    }
}

}  // namespace
