// What a pool rule set gathers from one shot's events before it judges the shot: which balls
// were pocketed (and where), touched a cushion (before or after the first ball contact) or
// left the table, the counts, the first ball hit and the number of ball contacts. Indexed by
// ball number, for sets of up to N balls; reset before every evaluation.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "foundation/EventoTurno.h"

template <std::size_t N>
struct BasePoolTurnState {
    /// Number of balls the record holds.
    static constexpr std::size_t NUM_BOLAS = N;

    std::array<std::uint8_t, N> embocada{};             ///< pocketed, by ball number
    std::array<std::uint8_t, N> tronera{};              ///< pocket (1-based) by ball number
    std::array<std::uint8_t, N> tocoBanda{};            ///< touched a cushion
    std::array<std::uint8_t, N> bandaTrasContacto{};    ///< touched a cushion after the first ball contact
    std::array<std::uint8_t, N> fueraMesa{};            ///< left the table
    std::uint8_t numEmbocadas = 0;                      ///< balls pocketed
    std::uint8_t numFueraMesa = 0;                      ///< balls off the table
    std::uint16_t numBolasBanda = 0;                    ///< object balls to a cushion after the first contact
    std::int16_t primeraBolaTocada = -1;                ///< first ball hit, -1 none
    std::uint16_t numContactos = 0;                     ///< ball-ball contacts

    BasePoolTurnState() = default;
    BasePoolTurnState(const BasePoolTurnState&) = default;
    BasePoolTurnState& operator=(const BasePoolTurnState&) = default;
    virtual ~BasePoolTurnState() = default;

    /// Back to an empty shot (a derived state resets its own fields after calling this).
    virtual void reiniciar() { BasePoolTurnState::operator=(BasePoolTurnState()); }

    /// True when `numero` is a ball number this record holds (0 to N - 1). Event data comes
    /// from outside the rule set: check every number before indexing with it.
    static bool numeroValido(std::int64_t numero) { return numero >= 0 && numero < static_cast<std::int64_t>(N); }

    /// How repeated events of one ball are taken.
    enum class Recuento {
        cadaEvento,      ///< every pocket and off-table event counts; so does every ball contact
        cadaBolaUnaVez,  ///< a ball falls once; a first contact with no ball of the game is dropped
    };

    /// Records a ball contact, cushion, pocket or off-table event; other events leave the record
    /// as it is. On the break (`saque`) the cue ball reaching a cushion is marked, not counted.
    /// Answers the number of the ball this event recorded as pocketed or off the table, else -1.
    std::int32_t anotarEvento(const EventoTurno& evento, bool saque, Recuento recuento) {
        const bool unaVez = recuento == Recuento::cadaBolaUnaVez;
        switch (evento.tipo()) {
            case EV_CHOQUE_BOLAS: {
                if (numContactos == 0) {
                    const std::int32_t a = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
                    const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
                    const std::int32_t primera = b != 0 ? b : a;
                    if (numeroValido(primera)) primeraBolaTocada = static_cast<std::int16_t>(primera);
                    else if (unaVez) return -1;
                }
                if (numContactos < std::numeric_limits<std::uint16_t>::max()) ++numContactos;
                return -1;
            }
            case EV_CHOQUE_BANDA: {
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::ChoqueBanda::bola);
                if (!numeroValido(b)) return -1;
                const auto i = static_cast<std::size_t>(b);
                tocoBanda[i] = 1;
                // Once per ball: the count never exceeds N.
                if (numContactos > 0 && !bandaTrasContacto[i]) {
                    bandaTrasContacto[i] = 1;
                    if (!(saque && b == 0)) ++numBolasBanda;
                }
                return -1;
            }
            case EV_BOLA_EMBOCADA: {
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
                if (!numeroValido(b)) return -1;
                const auto i = static_cast<std::size_t>(b);
                if (unaVez && (embocada[i] || fueraMesa[i])) return -1;
                const std::int32_t numTronera = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
                embocada[i] = 1;
                // A pocket number that no table has counts for no one.
                tronera[i] = numTronera >= 1 && numTronera <= 255 ? static_cast<std::uint8_t>(numTronera) : 0;
                if (b != 0) ++numEmbocadas;
                return b;
            }
            case EV_BOLA_FUERAMESA: {
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola);
                if (!numeroValido(b)) return -1;
                const auto i = static_cast<std::size_t>(b);
                if (unaVez && (fueraMesa[i] || embocada[i])) return -1;
                fueraMesa[i] = 1;
                ++numFueraMesa;
                return b;
            }
            default:
                return -1;
        }
    }
};
