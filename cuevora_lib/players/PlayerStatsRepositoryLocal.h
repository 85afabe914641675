// A player's practice records: the attempts and results of the drills, kept in a records file
// beside the player's profile. The store is named after its player (so that a file written for
// one player is never taken for another's) and knows the file it keeps its records in.
#pragma once

#include <string>

class PlayerStatsRepositoryLocal {
public:
    /// The records of the player `identificador`, kept in `ruta` (empty: in memory only).
    PlayerStatsRepositoryLocal(std::string identificador, std::wstring ruta);

    /// Whose records these are ("<uid>_online" or "<nickname>_offline").
    const std::string& getIdentificador() const { return identificador; }
    /// The records file; empty when the player has no profile file.
    const std::wstring& getRuta() const { return ruta; }

private:
    std::string identificador;
    std::wstring ruta;
};
