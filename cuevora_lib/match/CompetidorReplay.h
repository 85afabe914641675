// The sides of a match as a replay keeps them: each side a single player or a team of players,
// each player with the four texts a replay file stores (name, surname, nickname, nationality)
// and the cues the player had, which the replay owns. A replay holds its own copies, so that
// the match's players may change or go while the replay lives.
//
// Until the player profile exists in the match engine, the match hands its sides over in this
// form; once it does, these records are built from the profiles (and the replay's
// `getJugadorDeTiro` serves the game-state reader through them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Taco;

class JugadorReplay {
public:
    /// Tip-to-ball distance a replay gives every cue, metres.
    static constexpr float DIST_TIP_CUEBALL = 0.003f;

    JugadorReplay() = default;
    /// A player with the four texts and no cues.
    JugadorReplay(std::string nombre, std::string apellido, std::string apodo, std::string nacionalidad);
    /// A copy whose cues are copies of the player's own (changing one never changes the other).
    JugadorReplay(const JugadorReplay& otro);
    JugadorReplay& operator=(const JugadorReplay& otro);
    JugadorReplay(JugadorReplay&&) noexcept = default;
    JugadorReplay& operator=(JugadorReplay&&) noexcept = default;
    ~JugadorReplay();

    /// Makes cue `n` (1-based; 0 or less counts as 1, past the last as the last) the selected
    /// one; nothing without cues.
    void seleccionarTaco(std::int32_t n);
    /// The selected cue, or null without cues.
    std::shared_ptr<Taco> getTacoActual() const;
    /// Sets the tip-to-ball distance (kept within 0.002 .. 0.06 metres) and gives it to every cue.
    void setDistTipCueball(float distancia);

    std::string nombre;         ///< first name (the profile's element name)
    std::string apellido;       ///< surname
    std::string apodo;          ///< nickname
    std::string nacionalidad;   ///< lower-case country code
    std::vector<std::shared_ptr<Taco>> tacos;  ///< the player's cues, in order
    std::int16_t indiceTaco = 0;               ///< 0-based index of the selected cue
    float distTipCueball = DIST_TIP_CUEBALL;   ///< tip-to-ball distance, metres
};

class CompetidorReplay {
public:
    CompetidorReplay() = default;
    /// A side of one player.
    explicit CompetidorReplay(JugadorReplay jugador);
    /// A team: its flag byte, its name (empty: the members' nicknames joined by " / "), its
    /// nationality and its members in order.
    CompetidorReplay(std::vector<JugadorReplay> jugadores, std::uint8_t bandera, std::string nombre,
                     std::string nacionalidad);

    /// Number of players of the side.
    std::size_t getNumJugadores() const { return miembros.size(); }
    /// The player at `i` (std::out_of_range outside).
    JugadorReplay& getJugador(std::size_t i) { return miembros.at(i); }
    const JugadorReplay& getJugador(std::size_t i) const { return miembros.at(i); }
    /// Whether the side is a team (two players or more).
    bool esEquipo() const { return miembros.size() > 1; }

    std::uint8_t bandera = 0;       ///< the team's flag byte (0 for a single player)
    std::string nombre;             ///< team name (a single player: unused)
    std::string apellido;           ///< team surname text (empty for teams made here)
    std::string apodo;              ///< team nickname text (the name)
    std::string nacionalidad;       ///< team nationality text
    std::vector<JugadorReplay> miembros;  ///< the players, at least one
};
