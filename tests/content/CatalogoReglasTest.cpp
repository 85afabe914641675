// The rules catalogue: the online client's 18 rule sets with their classes, game types and
// constructor values; the offline program's six further sets inserted between "Blackball" and
// "Straight Rail Billiards"; the order by localised names, which follows the language; a
// rule set whose constructor throws reported like a failing element.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/CatalogoReglas.h"
#include "content/RegistroFatal.h"
#include "foundation/StringsStore.h"
#include "rules/Reglas10Ball.h"
#include "rules/Reglas8Ball.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasBlackball.h"
#include "rules/ReglasDrills.h"
#include "rules/ReglasEntrenamientoPool.h"
#include "rules/ReglasEntrenamientoSnooker.h"
#include "rules/ReglasCarambola.h"
#include "rules/ReglasCowboyPool.h"
#include "rules/ReglasCowboyPoolAlternate.h"
#include "rules/ReglasOnePocket.h"
#include "rules/ReglasSnooker.h"
#include "rules/ReglasSnooker6.h"
#include "rules/ReglasSnookerCustom.h"
#include "rules/ReglasStraight.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using cuevora::test::sourceDir;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

using Claves = std::map<std::int32_t, std::int32_t>;

ReglasBillar* buscar(const CatalogosContenido& c, const std::string& nombre) {
    for (const auto& r : c.reglas)
        if (r->name == nombre) return r.get();
    return nullptr;
}

template <class T>
bool es(ReglasBillar* r) {
    return r && typeid(*r) == typeid(T);
}

/// One expected entry of the rules catalogue: its name, its one game type and its class.
struct FilaCatalogo {
    const char* nombre;
    const char* tipo;
    bool (*clase)(ReglasBillar*);
};

/// The catalogue's entry for `fila`, checked for its class and game type; null (a failure
/// recorded) when the catalogue has no such entry.
ReglasBillar* comprobarFila(const CatalogosContenido& c, const FilaCatalogo& fila) {
    ReglasBillar* r = buscar(c, fila.nombre);
    EXPECT_NE(r, nullptr);
    if (!r) return nullptr;
    EXPECT_TRUE(fila.clase(r));
    EXPECT_EQ(r->gameTypes, std::vector<std::string>{fila.tipo});
    return r;
}

TEST(CatalogoReglas, TheOnlineClientsEighteenRuleSets) {
    RegistroFatal fatales;
    WorkFolderScope trabajo(sourceDir() / "bin");
    IdiomaActual idioma("en");
    CatalogosContenido c;
    loadRulesCatalogue("", L"", c);
    EXPECT_TRUE(fatales.mensajes().empty());
    ASSERT_EQ(c.reglas.size(), 18u);

    const std::vector<FilaCatalogo> filas = {
        {"Snooker", "snooker", es<ReglasSnooker>},
        {"8 Ball", "pool", es<Reglas8Ball>},
        {"Chinese 8 Ball", "poolchinese", es<Reglas8Ball>},
        {"9 Ball", "pool", es<Reglas9Ball>},
        {"10 Ball", "pool", es<Reglas10Ball>},
        {"One Pocket", "pool", es<ReglasOnePocket>},
        {"Cowboy Pool", "pool", es<ReglasCowboyPool>},
        {"Cowboy Snooker", "snooker", es<ReglasCowboyPool>},
        {"Cowboy Pool Alternate", "pool", es<ReglasCowboyPoolAlternate>},
        {"Cowboy Snooker Alternate", "snooker", es<ReglasCowboyPoolAlternate>},
        {"14.1 Straight Pool", "pool", es<ReglasStraight>},
        {"Blackball", "poolbritish", es<ReglasBlackball>},
        {"Straight Rail Billiards", "carom", es<ReglasCarambola>},
        {"3 Cushion Billiards", "carom", es<ReglasCarambola>},
        {"1 Cushion Billiards", "carom", es<ReglasCarambola>},
        {"Carom Billiards Training", "carom", es<ReglasCarambola>},
        {"Snooker Custom", "snooker", es<ReglasSnookerCustom>},
        {"Snooker 6 Reds", "snooker", es<ReglasSnooker6>},
    };
    for (const FilaCatalogo& fila : filas) {
        SCOPED_TRACE(fila.nombre);
        ReglasBillar* r = comprobarFila(c, fila);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->admiteTipoJuego(fila.tipo));
    }
    EXPECT_EQ(static_cast<Reglas8Ball*>(buscar(c, "8 Ball"))->cantarTiros, 1);
    EXPECT_EQ(static_cast<Reglas8Ball*>(buscar(c, "Chinese 8 Ball"))->cantarTiros, 0);
    EXPECT_EQ(static_cast<ReglasCowboy*>(buscar(c, "Cowboy Pool"))->valorBola, (Claves{{1, 1}, {3, 3}, {5, 5}}));
    EXPECT_EQ(static_cast<ReglasCowboy*>(buscar(c, "Cowboy Snooker"))->valorBola, (Claves{{1, 1}, {3, 17}, {5, 19}}));
    EXPECT_EQ(static_cast<ReglasCowboy*>(buscar(c, "Cowboy Pool Alternate"))->valorBola,
              (Claves{{1, 1}, {3, 3}, {5, 5}}));
    EXPECT_EQ(static_cast<ReglasCowboy*>(buscar(c, "Cowboy Snooker Alternate"))->valorBola,
              (Claves{{1, 1}, {3, 17}, {5, 19}}));
    const std::vector<std::pair<const char*, int>> modos = {
        {"Straight Rail Billiards", 0}, {"1 Cushion Billiards", 1}, {"3 Cushion Billiards", 2}, {"Carom Billiards Training", 3}};
    for (const auto& [nombre, modo] : modos) EXPECT_EQ(static_cast<ReglasCarambola*>(buscar(c, nombre))->getModo(), modo);

    // The list is in catalogue order: no prices, so by the lower-cased display names.
    std::vector<std::string> nombres;
    for (const auto& r : c.reglas) {
        std::string n = r->getNombre();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return std::tolower(ch); });
        nombres.push_back(n);
    }
    EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end()));
    // Sets whose texts live under another name show a display name of their own, so that a
    // player tells every rule set of a list apart.
    for (const char* nombre : {"snooker", "snooker custom", "snooker 6 reds"})
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), nombre), 1) << nombre;
    EXPECT_EQ(std::adjacent_find(nombres.begin(), nombres.end()), nombres.end());
}

// The six offline sets are built between "Blackball" and "Straight Rail Billiards": stand-ins
// named like a set before them sort after it, like a set after them before it.
TEST(CatalogoReglas, TheOfflineProgramsFurtherSetsGoBetweenBlackballAndStraightRail) {
    RegistroFatal fatales;
    WorkFolderScope trabajo(sourceDir() / "bin");
    IdiomaActual idioma("en");
    std::vector<const ReglasBillar*> propias;
    std::vector<FilaReglas> filas;
    for (int i = 0; i < 6; ++i) {
        filas.push_back({"Stand-in " + std::to_string(i), [&propias, i]() -> std::unique_ptr<ReglasBillar> {
                             std::unique_ptr<ReglasBillar> r;
                             if (i == 0) r = std::make_unique<Reglas8Ball>("8 Ball", "pool", true);
                             else r = std::make_unique<ReglasCarambola>(0);
                             propias.push_back(r.get());
                             return r;
                         }});
    }
    instalarReglasAdicionales(filas);
    CatalogosContenido c;
    loadRulesCatalogue("", L"", c);
    instalarReglasAdicionales({});
    EXPECT_TRUE(fatales.mensajes().empty());
    ASSERT_EQ(c.reglas.size(), 24u);
    ASSERT_EQ(propias.size(), 6u);
    std::vector<const ReglasBillar*> ochos, rieles;
    for (const auto& r : c.reglas) {
        if (r->name == "8 Ball") ochos.push_back(r.get());
        if (r->name == "Straight Rail Billiards") rieles.push_back(r.get());
    }
    ASSERT_EQ(ochos.size(), 2u);
    ASSERT_EQ(rieles.size(), 6u);
    EXPECT_NE(ochos[0], propias[0]);
    EXPECT_EQ(ochos[1], propias[0]);
    EXPECT_TRUE(std::equal(propias.begin() + 1, propias.end(), rieles.begin()));
}

// "9 Ball" sorts just before "Blackball" in English and just after it in Spanish, where its
// display name is "Bola 9".
TEST(CatalogoReglas, OrderFollowsTheLocalisedNames) {
    TempDir instalacion;
    fs::create_directories(instalacion.path() / "lang");
    fs::copy(sourceDir() / "lang" / "rules", instalacion.path() / "lang" / "rules", fs::copy_options::recursive);
    {
        std::FILE* f = std::fopen((instalacion.path() / "lang" / "rules" / "9 Ball" / "es.lng").c_str(), "wb");
        const std::string texto = "{\n    \"1\": \"Bola 9\"\n}\n";
        std::fwrite(texto.data(), 1, texto.size(), f);
        std::fclose(f);
    }
    fs::create_directories(instalacion.path() / "bin");
    WorkFolderScope trabajo(instalacion.path() / "bin");
    const auto vecinoDe9Ball = [](int desplazamiento) {
        CatalogosContenido c;
        loadRulesCatalogue("", L"", c);
        std::vector<std::string> nombres;
        for (const auto& r : c.reglas) nombres.push_back(r->name);
        const auto p = std::find(nombres.begin(), nombres.end(), "9 Ball") - nombres.begin();
        return nombres.at(static_cast<std::size_t>(p + desplazamiento));
    };
    RegistroFatal fatales;
    {
        IdiomaActual idioma("en");
        EXPECT_EQ(vecinoDe9Ball(+1), "Blackball");
    }
    {
        IdiomaActual idioma("es");
        EXPECT_EQ(vecinoDe9Ball(-1), "Blackball");
    }
    EXPECT_TRUE(fatales.mensajes().empty());
}

TEST(CatalogoReglas, TheOfflineProgramListsItsTrainingAndDrillSets) {
    RegistroFatal fatales;
    WorkFolderScope trabajo(sourceDir() / "bin");
    IdiomaActual idioma("en");
    instalarReglasAdicionales(filasReglasEntrenamiento());
    CatalogosContenido c;
    loadRulesCatalogue("", L"", c);
    instalarReglasAdicionales({});
    EXPECT_TRUE(fatales.mensajes().empty());
    EXPECT_EQ(c.reglas.size(), 24u);
    const std::vector<FilaCatalogo> filas = {
        {"Pool Drills", "pool", es<ReglasDrillsPool>},
        {"Snooker Drills 1", "snooker", es<ReglasDrillsSnooker>},
        {"Snooker training", "snooker", es<ReglasEntrenamientoSnooker>},
        {"Pool training", "pool", es<ReglasEntrenamientoPool>},
        {"Chinese Pool training", "poolchinese", es<ReglasEntrenamientoPool>},
        {"UK Pool training", "poolbritish", es<ReglasEntrenamientoUKPool>},
    };
    for (const FilaCatalogo& fila : filas) {
        SCOPED_TRACE(fila.nombre);
        ReglasBillar* r = comprobarFila(c, fila);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getNombre(), fila.nombre);  // its own texts are shipped
        EXPECT_EQ(r->numJugadores, fila.clase == es<ReglasEntrenamientoSnooker> ? 2 : 1);
    }
}

// What the players read of a rule set (its name in the set-up's lists, its options with their
// help, the turn options the head-up display offers) is text of its dictionaries, never a text
// id ("_58_") or the mark of a missing text; no two rule sets share a name.
TEST(CatalogoReglas, EveryRuleSetOfBothProgramsReadsAsText) {
    RegistroFatal fatales;
    WorkFolderScope trabajo(sourceDir() / "bin");
    IdiomaActual idioma("en");
    instalarReglasAdicionales(filasReglasEntrenamiento());
    CatalogosContenido c;
    loadRulesCatalogue("", L"", c);
    instalarReglasAdicionales({});
    ASSERT_EQ(c.reglas.size(), 24u);
    const std::regex id("_[0-9]+_");
    const auto esTexto = [&](const std::string& t) {
        return !std::regex_search(t, id) && t.find(NO_STRING_DEFINED) == std::string::npos;
    };
    std::set<std::string> nombres;
    for (const auto& r : c.reglas) {
        SCOPED_TRACE(r->getIdentificador());
        EXPECT_TRUE(esTexto(r->getNombre())) << r->getNombre();
        EXPECT_TRUE(nombres.insert(r->getNombre()).second) << r->getNombre() << " names two rule sets";
        for (const OpcionReglaBillar& o : r->opciones) {
            EXPECT_TRUE(esTexto(o.texto)) << o.name << ": " << o.texto;
            EXPECT_TRUE(esTexto(o.descripcion)) << o.name << ": " << o.descripcion;
            EXPECT_FALSE(o.texto.empty()) << o.name;
        }
        r->reiniciarOpcionesTurno();
        for (const auto& [clave, definicion] : r->definicionesOpcionesTurno)
            EXPECT_TRUE(esTexto(definicion.texto)) << "turn option " << int(clave) << ": " << definicion.texto;
    }
}

TEST(CatalogoReglas, AThrowingConstructorIsReportedLikeAFailingElement) {
    RegistroFatal fatales;
    WorkFolderScope trabajo(sourceDir() / "bin");
    instalarReglasAdicionales({{"Broken drills", []() -> std::unique_ptr<ReglasBillar> {
                                    throw std::runtime_error("no drills file");
                                }}});
    CatalogosContenido c;
    loadRulesCatalogue("", L"", c);
    instalarReglasAdicionales({});
    EXPECT_EQ(fatales.mensajes(), std::vector<std::string>{"Error adding item Broken drills: no drills file"});
    EXPECT_EQ(c.reglas.size(), 12u);
}

}  // namespace
