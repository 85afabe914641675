/*
 * Builds a match side from several players by joining their nicknames and digests, and hands out
 * members by index; null entries are tolerated throughout.
 */
#include "players/MatchCompetitor.h"

MatchCompetitor::MatchCompetitor(const std::vector<Jugador*>& jugadores_, bool marcaEquipo_, const std::string& nombre,
                                 const std::string& nacionalidad)
    : Jugador(nombre, "", nombre, 2, nacionalidad, "", false, 0, 0, false),
      jugadores(jugadores_),
      marcaEquipo(marcaEquipo_) {
    if (name.empty()) {
        std::string unidos;
        for (std::size_t i = 0; i < jugadores.size(); ++i) {
            // The separator depends on the position, not on the entry being set: "Ana", null,
            // "Luis" gives "Ana /  / Luis".
            if (i > 0) unidos += " / ";
            if (jugadores[i]) unidos += jugadores[i]->getNickname();
        }
        name = unidos;
        setNickname(unidos);
    }
}

std::string MatchCompetitor::getHash() const {
    std::string unidos;
    // Member order matters: the same players in another order give another text.
    for (const Jugador* j : jugadores)
        if (j) unidos += j->getHash();
    return unidos;
}

bool MatchCompetitor::esJugadorIndividual() const { return false; }

int MatchCompetitor::getNumMiembros() const { return static_cast<int>(jugadores.size()); }

bool MatchCompetitor::getMarcaEquipo() const { return marcaEquipo; }

Jugador* MatchCompetitor::getMiembro(int indice) {
    // The negative test comes first, since -1 cast to size_t would become a huge index.
    if (indice < 0 || static_cast<std::size_t>(indice) >= jugadores.size()) return nullptr;
    return jugadores[static_cast<std::size_t>(indice)];
}

Jugador* MatchCompetitor::getJugador(int indice) { return getMiembro(indice); }
