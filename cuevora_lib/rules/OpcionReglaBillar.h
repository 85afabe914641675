// One rules option of a rule set: a setting fixed for a whole match (whether shots are called,
// the points to play to, the number of reds ...). The rule set declares its options in order;
// the match set-up panel lists them and the rule code reads each current value by its key.
#pragma once

#include <cstdint>
#include <string>

/// How an option's value is read: BOOL uses the low byte of the value, INT all of it, FLOAT
/// its bits as those of a 32-bit float (no declared option uses FLOAT).
enum class TipoDataOpcionReglaBillar : std::int32_t {
    BOOL = 0,
    INT = 1,
    FLOAT = 2,
};

struct OpcionReglaBillar {
    /// Label for the set-up panel: a text id such as "_58_", replaced by the rule set's own
    /// text when the texts load.
    std::string texto;
    /// The option's key, e.g. "TARGET_POINTS" or "CALL_SHOT" (compared case-sensitively).
    std::string name;
    /// Help text (a text id like `texto`) or empty.
    std::string descripcion;
    /// Kind of value.
    TipoDataOpcionReglaBillar dataType = TipoDataOpcionReglaBillar::BOOL;
    /// Value at match start (BOOL: the low byte; FLOAT: the bits of a 32-bit float).
    std::int32_t defaultValue = 0;
    /// Lowest value the panel allows (FLOAT: the bits of a 32-bit float).
    std::int32_t minValue = 0;
    /// Highest value the panel allows (INT options may use 2147483647; FLOAT: the bits of a
    /// 32-bit float).
    std::int32_t maxValue = 1;
    /// The player may change it.
    std::uint8_t userCustomizable = 1;
    /// Grouping for the panel, -1 none.
    std::int16_t group = -1;
    /// Release state (0 in every declared option).
    std::int32_t releaseState = 0;

    /// A yes/no option the player may change (0 or 1), worth `porDefecto` at match start.
    static OpcionReglaBillar booleana(const std::string& clave, const std::string& texto, const std::string& ayuda = "",
                                      std::int32_t porDefecto = 0, std::int16_t grupo = -1);
    /// A whole-number option the player may change, from `minimo` to `maximo`, worth
    /// `porDefecto` at match start.
    static OpcionReglaBillar entera(const std::string& clave, const std::string& texto, const std::string& ayuda,
                                    std::int32_t porDefecto, std::int32_t minimo, std::int32_t maximo);
    /// A real-number option the player may change, from `minimo` to `maximo`, worth
    /// `porDefecto` at match start; the three are held as the bits of their floats.
    static OpcionReglaBillar real(const std::string& clave, const std::string& texto, const std::string& ayuda,
                                  float porDefecto, float minimo, float maximo);
};
