// A team: one side of a match that stands for two or more players. It is a player itself (so
// the match treats a single player and a team alike, through the number of members and the
// member at an index), named after its players' nicknames when it is given no name, and shown
// by that name. It does not own its players; they must outlive it.
#pragma once

#include <string>
#include <vector>

#include "players/Jugador.h"

class MatchCompetitor : public Jugador {
public:
    /// A team of `jugadores` (copied, not owned) with the team mark `marcaEquipo`, named
    /// `nombre` (when empty: the players' nicknames joined by " / "), of `nacionalidad`.
    MatchCompetitor(const std::vector<Jugador*>& jugadores, bool marcaEquipo, const std::string& nombre,
                    const std::string& nacionalidad);
    ~MatchCompetitor() override = default;

    /// The players' digests joined in order, without a further digest.
    std::string getHash() const override;
    /// False: a team.
    bool esJugadorIndividual() const override;
    /// The number of players.
    int getNumMiembros() const override;
    /// The mark given at construction.
    bool getMarcaEquipo() const override;
    /// The player at `indice` (0 .. getNumMiembros() - 1); null outside.
    Jugador* getMiembro(int indice) override;
    /// The player at `indice` (0 .. getNumMiembros() - 1); null outside.
    Jugador* getJugador(int indice) override;

private:
    std::vector<Jugador*> jugadores;
    bool marcaEquipo;
};
