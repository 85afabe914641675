// The result of a match played as sets of games: a competitor takes a set by winning its games
// and takes the match by winning a number of sets. Every finished game (ResultadoPartida) is
// added; the result tells whether the match is decided, who won it, the sets won by each
// competitor and the games won in the set being played. One process-wide re-entrant lock serves
// every result, so that the match thread, the Model thread and the Graphics thread may share one.
//
// Serialised form (results built by the program): the settings' version word and the settings
// (DatosPartido), the current set, the decided flag, the winner, the competitor count and the
// games (each its version word, its 85 bytes and its 1-based position).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Serializable.h"
#include "players/DatosPartido.h"
#include "rules/ResultadoPartida.h"

class ResultadoPartido : public Serializable {
public:
    /// One set: the games needed to take it, the games won per competitor, its games, decided
    /// flag and winner.
    struct ResultadoSet {
        std::int32_t objetivo = 0;
        std::vector<std::int32_t> juegos;
        std::vector<ResultadoPartida> partidas;
        std::uint8_t terminado = 0;
        std::int32_t ganador = -1;
    };

    /// An undecided result for `numCompetidores` under `datos` (decided from the start, with no
    /// winner, when games per set or sets per match is below 1).
    ResultadoPartido(const DatosPartido& datos, std::int32_t numCompetidores);
    ResultadoPartido(const ResultadoPartido& otro);
    ResultadoPartido& operator=(const ResultadoPartido& otro);
    ~ResultadoPartido() override = default;

    /// Counts one finished game (nothing once the match is decided); a game whose winner is not
    /// a competitor is kept but counts in no set.
    void agregarResultadoPartida(const ResultadoPartida& juego);
    /// The match's winner := `i` clamped to the competitors.
    void fijarGanador(std::int32_t i);
    bool estaTerminado() const;
    std::int32_t getGanador() const;
    /// Sets won by competitor `i`; 0 for an index that is no competitor.
    std::int32_t getSetsGanados(std::int32_t i) const;
    /// Games won by competitor `i` in the current set; -1 for an index that is no competitor.
    std::int32_t getJuegosSetActual(std::int32_t i) const;
    std::int32_t getJuegosPorSet() const;
    std::int32_t getSetsPorPartido() const;
    std::int32_t getSetActual() const;
    /// A copy of the first game; "Error in match result size." without games.
    ResultadoPartida getPrimeraPartida() const;
    /// The games added while the match was undecided.
    std::int32_t getNumPartidas() const;
    std::int32_t getNumCompetidores() const;

    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the form serialize writes and counts its games again; BadRecord (the result
    /// unchanged) for short bytes or a game count beyond them.
    ByteCursor& deserialize(ByteCursor& cursor) override;

private:
    void reiniciar();
    void inicializarSets();

    std::vector<ResultadoPartida> partidas_;
    DatosPartido datosPartido_;
    std::vector<ResultadoSet> sets_;
    std::vector<std::int32_t> setsGanados_;
    std::int32_t setActual_ = 0;
    std::uint8_t terminado_ = 0;
    std::int32_t ganador_ = -1;
    std::int32_t numCompetidores_ = 0;
};
