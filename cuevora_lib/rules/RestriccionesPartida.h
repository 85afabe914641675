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
};
