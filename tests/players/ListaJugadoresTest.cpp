// The player catalogue and the element lookups: catalogue order by price and then by the
// lower-cased name (ties in the order added), the one-profile-per-online-account rule, and the
// lookup by identifier before alias.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CatalogoElementos.h"
#include "players/ListaJugadores.h"

namespace {

// Fixes the surname and the other constructor arguments, so a test varies just the name, nickname,
// online flag and account uid. The result is a temporary that can go straight into agregar.
std::unique_ptr<Jugador> perfil(const std::string& nombre, const std::string& nick, bool online = false,
                                std::uint32_t uid = 0) {
    return std::make_unique<Jugador>(nombre, "Ruiz", nick, 0, "es", "", online, uid, 0, false);
}

// Collects the identifiers in iteration order, so comparing the result checks the order of the
// list as well as its members.
std::vector<std::string> apodos(const ListaCatalogo<Jugador>& lista) {
    std::vector<std::string> r;
    for (const auto& j : lista) r.push_back(j->getIdentificador());
    return r;
}

// "bob" and "Bob" share one lower-cased key, so b1 stays ahead of b2 because it was added first.
// "alice" is a prefix of "alicea" and comes before it. A case-sensitive order would put b2 ahead
// of b1.
TEST(ListaJugadores, PlayersAreListedByLowerCasedName) {
    ListaCatalogo<Jugador> lista;
    ListaJugadores::agregar(lista, perfil("bob", "b1"));
    ListaJugadores::agregar(lista, perfil("Alice", "a"));
    ListaJugadores::agregar(lista, perfil("carl", "c"));
    ListaJugadores::agregar(lista, perfil("Bob", "b2"));
    ListaJugadores::agregar(lista, perfil("Alicea", "a2"));
    EXPECT_EQ(apodos(lista), (std::vector<std::string>{"a", "a2", "b1", "b2", "c"}));
}

TEST(ListaJugadores, PricesComeBeforeNames) {
    ListaCatalogo<ElementoJuego> lista;
    // Zebra comes first in spite of its name because -1 is below 0. Ash and birch tie at 0 and 20,
    // so the name decides; Cedar was inserted first but its 50 puts it last.
    for (auto [nombre, real, virtual_] : {std::tuple{"Cedar", 0, 50}, std::tuple{"Ash", 0, 20}, std::tuple{"Zebra", -1, -1},
                                         std::tuple{"birch", 0, 20}}) {
        auto e = std::make_unique<ElementoJuego>(nombre, std::vector<std::string>{});
        e->realPrice = real;
        e->virtualPrice = virtual_;
        // The prices are set before this call because the position is chosen at insertion.
        insertarOrdenado(lista, std::move(e));
    }
    std::vector<std::string> nombres;
    for (const auto& e : lista) nombres.push_back(e->getNombre());
    EXPECT_EQ(nombres, (std::vector<std::string>{"Zebra", "Ash", "birch", "Cedar"}));
}

TEST(ListaJugadores, OneProfilePerOnlineAccount) {
    ListaCatalogo<Jugador> lista;
    ListaJugadores::agregar(lista, perfil("Ana", "a"));
    ListaJugadores::agregar(lista, perfil("Eva", "e"));  // two offline profiles with uid 0
    ListaJugadores::agregar(lista, perfil("Luis", "l", false, 77));
    auto repetido = perfil("Marta", "m", true, 77);
    try {
        // std::move is just a cast. The profile would leave the caller if agregar took its
        // argument by value or moved from it before the uid check, and the null check below would
        // then fail.
        ListaJugadores::agregar(lista, std::move(repetido));
        ADD_FAILURE() << "a second profile of account 77 was added";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Online profile with repeated uid\n");
    }
    ASSERT_NE(repetido, nullptr);  // the caller keeps the refused profile
    EXPECT_EQ(apodos(lista), (std::vector<std::string>{"a", "e", "l"}));
    ListaJugadores::agregar(lista, perfil("Nico", "n", true, 78));
    // The mirror of the refused case: Nico already holds 78 online, yet Olga is accepted because
    // her own flag is off. Above, Marta was refused although Luis, who held 77, was offline.
    ListaJugadores::agregar(lista, perfil("Olga", "o", false, 78));  // an offline profile is not checked
    EXPECT_EQ(lista.size(), 5u);
}

TEST(ListaJugadores, LookupFindsTheIdentifierBeforeAnAlias) {
    ListaCatalogo<Jugador> lista;
    auto alias = perfil("Ana", "Ana1");
    alias->aliases = {"Pike", "Old"};
    ListaJugadores::agregar(lista, std::move(alias));
    ListaJugadores::agregar(lista, perfil("Zoe", "Pike"));

    Jugador* encontrado = nullptr;
    // Ana was added first and has "Pike" as an alias, but Zoe's nickname is her identifier and
    // wins. One pass testing identifier and alias together would return Ana.
    ASSERT_TRUE(buscarElementoPorNombre("Pike", lista, encontrado));
    EXPECT_EQ(encontrado->getNombre(), "Zoe");
    ASSERT_TRUE(buscarElementoPorNombre("Old", lista, encontrado));
    EXPECT_EQ(encontrado->getNombre(), "Ana");
    // The lookup is case-sensitive, and a miss resets the output pointer, which still held Ana
    // from the call before.
    EXPECT_FALSE(buscarElementoPorNombre("pike", lista, encontrado));
    EXPECT_EQ(encontrado, nullptr);
    EXPECT_FALSE(contieneNombre({}, "Pike"));
    EXPECT_TRUE(contieneNombre({"a", "Pike"}, "Pike"));
}

}  // namespace
