// The head-up display's records of the match's sides, made from the competitors: names (by
// nickname when the first two are equal), countries, team members, the wide-font flag and the
// records of a match with one competitor.
#include "render/HeadUpDisplay.h"

#include "players/Jugador.h"
#include "players/MatchCompetitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Everyone made here has the surname Ruiz, rating 1620 and level 3, so players differ only by
// first name, nickname and country.
Jugador jugador(const std::string& nombre, const std::string& apodo, const std::string& pais) {
    Jugador j(nombre, "Ruiz", apodo, 0, pais, "", false, 0, 0, false);
    j.setValoracion(1620.0f);
    j.setNivel(3);
    return j;
}

// A team named `nombre`, of France.
MatchCompetitor equipo(const std::string& nombre, const std::vector<Jugador*>& jugadores) {
    return MatchCompetitor(jugadores, false, nombre, "fr");
}

TEST(HudJugadores, TwoPlayersGiveTheirNamesCountriesAndNumbers) {
    Jugador ana = jugador("Ana", "ana", "es"), bob = jugador("Bob", "bob", "gb");
    const auto r = hudPlayerRecords({&ana, &bob});
    // Fatal, because the lines below index both records.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].displayName, "Ana Ruiz");
    EXPECT_EQ(r[1].displayName, "Bob Ruiz");
    EXPECT_EQ(r[0].countryCode, "es");
    EXPECT_EQ(r[1].countryCode, "gb");
    EXPECT_FLOAT_EQ(r[0].rating, 1620.0f);
    EXPECT_EQ(r[1].level, 3);
    // A single player is not a team, so the list of members stays empty.
    EXPECT_TRUE(r[0].memberNames.empty());
    EXPECT_FALSE(r[0].needsWideFont);
}

TEST(HudJugadores, EqualNamesAreToldApartByNicknames) {
    // With the shared surname both full names are "Ana Ruiz", which is what makes the records fall
    // back to the nicknames.
    Jugador a = jugador("Ana", "Pike", "es"), b = jugador("Ana", "Rook", "es");
    const auto r = hudPlayerRecords({&a, &b});
    EXPECT_EQ(r[0].displayName, "Pike");
    EXPECT_EQ(r[1].displayName, "Rook");
}

TEST(HudJugadores, OneCompetitorGetsAnEmptySecondSideWithTheFirstSidesMembers) {
    Jugador ana = jugador("Ana", "ana", "es"), bea = jugador("Bea", "bea", "es");
    // The team keeps pointers to the players, so they are declared before it and outlive it.
    MatchCompetitor norte = equipo("Norte", {&ana, &bea});
    const auto r = hudPlayerRecords({&norte});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].memberNames, (std::vector<std::string>{"Ana Ruiz", "Bea Ruiz"}));
    EXPECT_EQ(r[1].displayName, "");
    EXPECT_EQ(r[1].countryCode, "zz");
    // The filler side has no name, country or rating of its own but repeats the members of side 0.
    EXPECT_EQ(r[1].memberNames, r[0].memberNames);
    EXPECT_FLOAT_EQ(r[1].rating, 0.0f);
    // Without any competitor both sides are empty.
    const auto vacio = hudPlayerRecords({});
    // Even an empty list gives two records, so callers can index both sides without a check.
    ASSERT_EQ(vacio.size(), 2u);
    EXPECT_EQ(vacio[0].countryCode, "zz");
    EXPECT_EQ(vacio[1].displayName, "");
}

TEST(HudJugadores, ABytePast127InANameOrMemberAsksForTheWideFont) {
    Jugador kim = jugador("\xE9\x87\x91", "kim", "kr"), bob = jugador("Bob", "bob", "gb");
    Jugador lee = jugador("\xE6\x9D\x8E", "lee", "cn");
    // The team's own name is ASCII and only its second member has bytes above 127, so the flag
    // checked below must come from the members.
    MatchCompetitor team = equipo("Team", {&bob, &lee});
    const auto r = hudPlayerRecords({&kim, &team});
    EXPECT_TRUE(r[0].needsWideFont);
    EXPECT_EQ(r[1].memberNames.size(), 2u);
    EXPECT_TRUE(r[1].needsWideFont);
    // The same Bob alone gives no wide flag, which shows that it was Lee who set it for the team.
    const auto llano = hudPlayerRecords({&bob});
    EXPECT_FALSE(llano[0].needsWideFont);
}

}  // namespace
