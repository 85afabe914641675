// The 16 snooker drills. Each is a row of one data table (name, difficulty, how the layout is
// placed, the layout, the cue-ball offset and what happens to the colours); ReglasDrillSnookerFila
// plays any row on the snooker drill rules.
//
// Two ways of placing a layout:
//  - a table layout: the cue ball and the reds placed from the table (points relative to the
//    playing area, the others off the table), the cue ball moved by its offset; then every
//    colour back on its spot, or only the black;
//  - a direct layout ("Line", "Cross", "Arrow"): every ball stays in play; the colours are put
//    on their spots and the reds and the cue ball on their points, computed or from the table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/ReglasSnookerBaseDrill.h"

/// How a snooker drill's layout is placed.
enum class ColocacionDrillSnooker : std::uint8_t {
    TABLA,   ///< from the table, colours re-spotted
    NEGRA,   ///< from the table, the black alone re-spotted; the other colours stay off
    LINEA,   ///< direct, computed: four groups of reds along the long axis
    CRUZ,    ///< direct, from the table
    FLECHA,  ///< direct, from the table, the reds above the black computed
};

/// How a row's cue-ball offset is given.
enum class DesplazamientoDrillSnooker : std::uint8_t {
    METROS,  ///< metres
    RADIOS,  ///< cue-ball radii
};

/// One snooker drill of the table.
struct FilaDrillSnooker {
    std::string nombre;  ///< the drill's name; its rules element is "Snooker Drill - " + name
    std::uint8_t dificultad = 1;
    ColocacionDrillSnooker colocacion = ColocacionDrillSnooker::TABLA;
    GameRulesDrillBase::LayoutDrill layout;  ///< the cue ball (table layouts) and the reds
    std::array<double, 2> desplazamiento{};
    DesplazamientoDrillSnooker unidad = DesplazamientoDrillSnooker::METROS;
    bool rojasCalculadas = false;  ///< reds 14 and 15 beside each other below red 13's point
    bool soloNegra = false;        ///< after each good shot the colours other than the black go off
};

/// The 16 snooker drills, in the order of the drill set.
const std::vector<FilaDrillSnooker>& filasDrillsSnooker();

/// A snooker drill played from its table row.
class ReglasDrillSnookerFila : public ReglasSnookerBaseDrill {
public:
    /// The prefix of every snooker drill's rules element name.
    static constexpr const char* PREFIJO = "Snooker Drill - ";

    explicit ReglasDrillSnookerFila(FilaDrillSnooker fila);

    const FilaDrillSnooker& fila() const { return fila_; }

    std::uint8_t getDificultad() override { return fila_.dificultad; }
    void colocarBolas(RackBolas& bolas) override;
    /// Snooker judging; "Double line" then takes the colours but the black off the table.
    bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                        const RackBolas& bolasAntes) override;

private:
    void colocarTabla(RackBolas& bolas);
    void colocarDirecta(RackBolas& bolas);
    /// Direct placement of ball `n` at (x, y) metres; nothing for a ball the set does not have.
    static void situar(RackBolas& bolas, std::int32_t n, double x, double y);

    FilaDrillSnooker fila_;
};

/// The 16 snooker drills in the order of the drill set, each a new object.
std::vector<std::unique_ptr<ReglasBillar>> crearDrillsSnooker();
