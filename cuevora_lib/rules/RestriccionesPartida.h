// What a match imposes beyond its rules: which elements may be chosen, a numeric range of the
// table size, the players' assistances per side, and optionally one shot clock shared by all
// sides. A rule set fills a fresh record when the match asks for its restrictions
// (ReglasBillar::getConfigTiempo); the match manager keeps another for the room. It lives in
// memory only and is never serialised.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MatchTimeout;

class RestriccionesPartida {
public:
    /// Six empty lists and the reset values.
    RestriccionesPartida();

    /// Every field but the lists back to its reset value: ids -1, values -1, bounds 0 to
    /// 1000, flags 0, 0, 1, 1, per side values 2 and flags set, no shared clock.
    void reiniciar();

    std::array<std::vector<std::string>, 6> listasElementos;  ///< names of the elements allowed, per kind
    std::array<std::int32_t, 4> ids{};        ///< element ids, -1 any
    std::array<float, 2> valores{};           ///< -1 unset
    std::int32_t limiteSuperior = 1000;       ///< upper bound of the numeric range
    std::int32_t limiteInferior = 0;          ///< lower bound of the numeric range
    std::array<std::uint8_t, 4> banderas{};   ///< 0, 0, 1, 1 after a reset
    std::array<std::int16_t, 2> valorLadoA{};  ///< per side, reset 2
    std::array<bool, 2> banderaLadoA{};        ///< per side, reset true
    std::array<bool, 2> banderaLadoB{};        ///< per side: the shaft-deflection aid is allowed
    std::array<std::int32_t, 2> valorLadoB{};  ///< per side, reset 2
    std::shared_ptr<MatchTimeout> relojCompartido;  ///< one shot clock for every side, or none

    // The fields the match set-up reads, by name. The lists allow the elements they name (an
    // empty list allows every element); a count of -1 and a value of -1 set no limit.
    std::vector<std::string>& mesasPermitidas() { return listasElementos[0]; }
    std::vector<std::string>& tapetesPermitidos() { return listasElementos[1]; }
    std::vector<std::string>& juegosBolasPermitidos() { return listasElementos[2]; }
    std::vector<std::string>& bolasBlancasPermitidas() { return listasElementos[3]; }
    const std::vector<std::string>& mesasPermitidas() const { return listasElementos[0]; }
    const std::vector<std::string>& tapetesPermitidos() const { return listasElementos[1]; }
    const std::vector<std::string>& juegosBolasPermitidos() const { return listasElementos[2]; }
    const std::vector<std::string>& bolasBlancasPermitidas() const { return listasElementos[3]; }
    std::int32_t& maxSets() { return ids[0]; }
    std::int32_t& minSets() { return ids[1]; }
    std::int32_t& maxGames() { return ids[2]; }
    std::int32_t& minGames() { return ids[3]; }
    std::int32_t maxSets() const { return ids[0]; }
    std::int32_t minSets() const { return ids[1]; }
    std::int32_t maxGames() const { return ids[2]; }
    std::int32_t minGames() const { return ids[3]; }
    float& desgasteFijo() { return valores[0]; }   ///< the cloth's wear, 0 to 1
    float& suciedadFija() { return valores[1]; }   ///< the balls' dirtiness, 0 to 1
    float desgasteFijo() const { return valores[0]; }
    float suciedadFija() const { return valores[1]; }
    /// The rule set may only be played online.
    bool soloOnline() const { return banderas[0] != 0; }
    void setSoloOnline(bool si) { banderas[0] = si ? 1 : 0; }
    /// The match may not use a shot clock.
    bool temporizadorProhibido() const { return banderas[1] != 0; }
    void setTemporizadorProhibido(bool si) { banderas[1] = si ? 1 : 0; }
};
