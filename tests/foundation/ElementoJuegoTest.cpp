#include "foundation/ElementoJuego.h"

#include <gtest/gtest.h>

#include <boost/property_tree/exceptions.hpp>

#include "foundation/AesCipher.h"
#include "foundation/ElementFile.h"
#include "foundation/EntityLoadError.h"
#include "foundation/ExceptionElemNoCryptedExists.h"
#include "foundation/FileHelpers.h"
#include "foundation/GameTypes.h"
#include "foundation/LanguageFiles.h"
#include "foundation/StorageKey.h"
#include "foundation/TextUtils.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::TempDir;

const std::string minimo = R"({"description": {"en": "x"}, "specs": {"en": "y"}})";

std::string conClaves(const std::string& claves) {
    return R"({"description": {"en": "x"}, "specs": {"en": "y"}, )" + claves + "}";
}

// Writes the enciphered twin of `plain` as the game ships it.
void escribirGemelo(const TempDir& dir, const std::string& nombre, const std::string& plain) {
    std::array<std::uint8_t, 32> clave{};
    buildStorageKey(clave);
    const EncryptionResult cifrado = encryptWithRandomIv(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                                         static_cast<int>(plain.size()), clave.data());
    ASSERT_TRUE(cifrado.ok);
    dir.write(nombre, std::string(cifrado.bytes.begin(), cifrado.bytes.end()));
}

ElementoJuego leer(const std::filesystem::path& archivo) {
    ElementoJuego e;
    e.cargar(utf8ToWide(archivo.string()));
    return e;
}

TEST(ElementoJuego, DefaultAndNamedElements) {
    const ElementoJuego vacio;
    EXPECT_EQ(vacio.getNombre(), "");
    EXPECT_EQ(vacio.getIdentificador(), "");
    EXPECT_EQ(vacio.getFabricante(), "");
    EXPECT_EQ(vacio.getEspecialidad(), "");
    EXPECT_EQ(vacio.getRutaPreview(), "");
    EXPECT_EQ(vacio.getParametrosJson(), "{}");
    EXPECT_EQ(vacio.getLongitud(), 0.0);
    EXPECT_TRUE(vacio.esValido());
    EXPECT_EQ(vacio.gameTypeMask, 0);
    EXPECT_EQ(vacio.realPrice, -1);
    EXPECT_EQ(vacio.virtualPrice, -1);
    EXPECT_FALSE(vacio.onlineOnly || vacio.rebuyable || vacio.dev);
    EXPECT_TRUE(vacio.properties.getFilePath().empty());

    const ElementoJuego mesa("Oak", {"snooker", "poolbritish", "nonsense"});
    EXPECT_EQ(mesa.gameTypeMask, 6);
    EXPECT_EQ(mesa.getIdentificador(), "Oak");
    EXPECT_TRUE(mesa.admiteTipoJuego("snooker"));
    EXPECT_TRUE(mesa.admiteTipoJuego(""));
    EXPECT_FALSE(mesa.admiteTipoJuego("Snooker"));
}

TEST(ElementoJuego, GameTypeTable) {
    EXPECT_EQ(gameTypeFlags({"pool", "snooker", "poolbritish", "poolchinese", "carom", "pyramid"}), 63);
    EXPECT_EQ(gameTypeFlags({}), 0);
    registerGameType("pool", 1024);  // a name registered twice keeps its first bit
    EXPECT_EQ(gameTypeFlags({"pool"}), 1);
    registerGameType("testgame", 128);
    EXPECT_EQ(gameTypeFlags({"testgame", "carom"}), 144);
}

TEST(ElementoJuego, FileWithOnlyTheRequiredKeysTakesTheDefaults) {
    TempDir dir;
    const ElementoJuego e = leer(dir.write("a.mes", minimo));
    EXPECT_EQ(e.name, "");
    EXPECT_TRUE(e.aliases.empty());
    EXPECT_TRUE(e.gameTypes.empty());
    EXPECT_EQ(e.gameTypeMask, 0);
    EXPECT_EQ(e.realPrice, -1);
    EXPECT_EQ(e.virtualPrice, -1);
    EXPECT_FALSE(e.onlineOnly || e.rebuyable || e.dev);
    EXPECT_EQ(e.version, "");
    EXPECT_EQ(e.previewPath, "");
    EXPECT_FALSE(e.properties.getFilePath().empty());
}

TEST(ElementoJuego, ReadsEveryCommonKey) {
    TempDir dir;
    const auto archivo = dir.write("mesas/oak.mes", conClaves(R"(
        "name": "Oak", "alias": ["Roble", "Old oak"], "speciality": "break", "dev": "1",
        "rebuyable": true, "onlineOnly": "false", "packs": ["classic", "wood"],
        "price": {"real": 300, "virtual": "4500"}, "version": "1.2", "preview": "oak.png",
        "type": ["Pool", "CAROM", "Pyramid"])"));
    const ElementoJuego e = leer(archivo);
    EXPECT_EQ(e.name, "Oak");
    EXPECT_EQ(e.aliases, (std::vector<std::string>{"Roble", "Old oak"}));
    EXPECT_EQ(e.getEspecialidad(), "break");
    EXPECT_TRUE(e.dev);
    EXPECT_TRUE(e.rebuyable);
    EXPECT_FALSE(e.onlineOnly);
    EXPECT_TRUE(e.perteneceAPack("wood"));
    EXPECT_TRUE(e.perteneceAPack(""));
    EXPECT_FALSE(e.perteneceAPack("metal"));
    EXPECT_EQ(e.realPrice, 300);
    EXPECT_EQ(e.virtualPrice, 4500);
    EXPECT_EQ(e.previewPath, getFolderOfPath(archivo.string()) + "\\oak.png");
    EXPECT_EQ(e.gameTypes, (std::vector<std::string>{"pool", "carom", "pyramid"}));
    EXPECT_EQ(e.gameTypeMask, 1 + 16 + 32);
    // The digest is fixed for every installation: name, constant, types, part of it, version.
    EXPECT_EQ(e.getHash(), "8747f3dee2c6fccf56f471c1ad88523e");

    ElementoJuego copia(e);
    EXPECT_EQ(copia.properties.getString("price.real"), "300");
    EXPECT_EQ(copia.getHash(), e.getHash());
}

TEST(ElementoJuego, DigestFollowsNameTypesAndVersionOnly) {
    TempDir dir;
    const std::string base = leer(dir.write("a", conClaves(R"("name": "Oak", "type": ["pool", "carom"], "version": "2")")))
                                 .getHash();
    struct Caso {
        const char* claves;
        bool cambia;
    } casos[] = {
        {R"("name": "Oak", "type": ["POOL", "Carom"], "version": "2")", false},
        {R"("name": "Oak", "type": ["pool", "carom"], "version": "2", "packs": ["p"], "price": {"real": 5}, "description": "z")",
         false},
        {R"("name": "Oaks", "type": ["pool", "carom"], "version": "2")", true},
        {R"("name": "Oak", "type": ["carom", "pool"], "version": "2")", true},
        {R"("name": "Oak", "type": ["pool"], "version": "2")", true},
        {R"("name": "Oak", "type": ["pool", "carom"], "version": "3")", true},
    };
    for (const Caso& c : casos) {
        std::string texto = conClaves(c.claves);
        if (std::string(c.claves).find("description") != std::string::npos) {
            texto = std::string(R"({"specs": "s", )") + c.claves + "}";
        }
        const std::string hash = leer(dir.write("b", texto)).getHash();
        EXPECT_EQ(hash.size(), 32u);
        EXPECT_EQ(hash != base, c.cambia) << c.claves;
    }
}

TEST(ElementoJuego, SizeLimitsOfNameTypeAndVersion) {
    TempDir dir;
    struct Caso {
        std::string claves;
        const char* error;  // null: loads
    } casos[] = {
        {R"("name": ")" + std::string(256, 'n') + "\"", nullptr},
        {R"("name": ")" + std::string(257, 'n') + "\"", "Unsupported name for element "},
        {R"("type": [")" + std::string(16, 't') + "\"]", nullptr},
        {R"("type": ["pool", ")" + std::string(17, 't') + "\"]", "Unsupported game type for element "},
        {R"("version": ")" + std::string(16, '1') + "\"", nullptr},
        {R"("version": ")" + std::string(17, '1') + "\"", "Unsupported version for element "},
        {R"("name": ")" + std::string(257, 'n') + R"(", "version": ")" + std::string(17, '1') + "\"",
         "Unsupported name for element "},
    };
    for (const Caso& c : casos) {
        const auto archivo = dir.write("e.clt", conClaves(c.claves));
        ElementoJuego e("before", {"snooker"});
        if (!c.error) {
            EXPECT_NO_THROW(e.cargar(utf8ToWide(archivo.string()))) << c.claves;
            continue;
        }
        try {
            e.cargar(utf8ToWide(archivo.string()));
            ADD_FAILURE() << "must fail: " << c.claves;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error + archivo.string());
        }
        EXPECT_EQ(e.name, "before");  // a failed read leaves the element as it was
        EXPECT_EQ(e.gameTypeMask, 2);
    }
}

TEST(ElementoJuego, DescriptionIsKeptAsJsonTextAndTranslated) {
    TempDir dir;
    const auto archivo = dir.write("a", R"({"description": {"en": "A \"fine\" table", "es": "Una mesa"},
        "specs": "plain"})");
    ElementoJuego e = leer(archivo);
    EXPECT_EQ(e.description, "{\"en\": \"A \\\"fine\\\" table\",\n\"es\": \"Una mesa\"}");
    EXPECT_EQ(e.specs, "\"plain\"");
    const std::string anterior = currentLanguage;
    currentLanguage = "es";
    EXPECT_EQ(e.textoTraducido(), "Una mesa");
    currentLanguage = "de";
    EXPECT_EQ(e.textoTraducido(), "A \"fine\" table");  // the quote reads back unchanged
    e.description = R"({"fr": "Une table"})";
    EXPECT_EQ(e.textoTraducido(), e.description);
    e.description = "";
    EXPECT_EQ(e.textoTraducido(), "");
    currentLanguage = anterior;
}

TEST(ElementoJuego, FileErrors) {
    TempDir dir;
    for (const char* falta : {"description", "specs"}) {
        const std::string texto = std::string(falta) == "description" ? R"({"specs": "s"})" : R"({"description": "d"})";
        try {
            leer(dir.write("sin.mes", texto));
            ADD_FAILURE() << "must fail without " << falta;
        } catch (const boost::property_tree::ptree_bad_path& error) {
            EXPECT_EQ(std::string(error.what()), std::string("No such node (") + falta + ")");
        }
    }
    const auto roto = dir.write("roto.mes", "{ broken");
    try {
        leer(roto);
        ADD_FAILURE() << "a broken file must fail";
    } catch (const EntityLoadError& error) {
        EXPECT_EQ(std::string(error.what()), "Error loading entity file: " + roto.string());
    }
    EXPECT_THROW(leer(dir.path() / "missing.mes"), EntityLoadError);

    // Files the game writes itself (player profiles) may leave both texts out.
    ElementoJuego perfil;
    perfil.cargar(utf8ToWide(dir.write("p.ply", R"({"name": "Ana", "specs": {"en": "s"}})").string()),
                  ElementoJuego::Textos::opcionales);
    EXPECT_EQ(perfil.name, "Ana");
    EXPECT_EQ(perfil.description, "");
    EXPECT_EQ(perfil.specs, "{\"en\": \"s\"}");
}

TEST(ElementoJuego, EncipheredTwins) {
    TempDir dir;
    escribirGemelo(dir, "solo.mesx", conClaves(R"("name": "Hidden")"));
    EXPECT_EQ(leer(dir.path() / "solo.mesx").name, "Hidden");

    dir.write("ambos.mes", conClaves(R"("name": "Plain")"));
    escribirGemelo(dir, "ambos.mesx", conClaves(R"("name": "Twin")"));
    EXPECT_THROW(leer(dir.path() / "ambos.mesx"), ExceptionElemNoCryptedExists);
    EXPECT_EQ(leer(dir.path() / "ambos.mes").name, "Plain");

    dir.write("basura.mesx", std::string(48, 'z'));
    try {
        leer(dir.path() / "basura.mesx");
        ADD_FAILURE() << "a twin that does not decipher must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Error parsing file " + (dir.path() / "basura.mesx").string());
    }
}

TEST(ElementoJuego, PropertyTreeText) {
    boost::property_tree::ptree arbol;
    arbol.put("a", "1");
    arbol.put("b.c", "say \"hi\"");
    EXPECT_EQ(propertyTreeToText(arbol), "{\"a\": \"1\",\n\"b\": {\"c\": \"say \\\"hi\\\"\"}}");
    EXPECT_EQ(escapeJsonQuotes(R"(a"b\c)"), R"(a\"b\c)");
}

// A description holding a backslash, a line break or another control character stays valid
// JSON when stored, so the translated text reads back exactly as the file gave it; keys are
// escaped the same way. A text whose only special character is a quote is stored as before.
TEST(ElementoJuego, StoredTextsKeepBackslashesAndControlCharacters) {
    IdiomaActual idioma("en");
    TempDir dir;
    const std::string archivo =
        dir.write("raro.mes", R"({"description": {"en": "C:\\cues \"A\"\nline 2\ttab\u0001end"},
                                  "specs": {"k\\ey\n": "v"}})").string();
    ElementoJuego e;
    e.cargar(utf8ToWide(archivo));
    EXPECT_EQ(e.textoTraducido(), std::string("C:\\cues \"A\"\nline 2\ttab\x01" "end"));
    EXPECT_EQ(e.description, R"({"en": "C:\\cues \"A\"\nline 2\ttab\u0001end"})");
    EXPECT_EQ(e.specs, R"({"k\\ey\n": "v"})");

    boost::property_tree::ptree arbol;
    arbol.put("en", "say \"hi\"");
    EXPECT_EQ(propertyTreeToText(arbol), R"({"en": "say \"hi\""})");
}

}  // namespace
