// The 23 pool drills. The 21 rotation drills are rows of one data table (name, difficulty,
// how an attempt starts, layout, cue-ball offset, which pockets may be called and which the
// drill calls, and the few special rules); ReglasDrillPoolFila plays any row. "Wheel" and
// "Grid" are the call-shot drills of ReglasDrillsPoolBase.h.
//
// Layout points are relative to the playing area (x·W, y·L, origin at the centre); a drill
// lists only the balls it uses, the others stay off the table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/ReglasDrillsPoolBase.h"

/// How an attempt starts: where the cue ball may be placed and which pocket is called.
enum class InicioDrillPool : std::uint8_t {
    BASE,       ///< in hand anywhere; the called pocket unchanged
    TRONERA_4,  ///< in hand anywhere; pocket 4 called
    TRONERA_6,  ///< in hand anywhere; pocket 6 called
    TRONERA_3,  ///< in hand anywhere; pocket 3 called
    COCINA,     ///< in hand behind the head string only
    FIJA,       ///< not in hand: the cue ball stays on its layout point
};

/// Which pockets the player may call, and which the drill calls after each good shot.
enum class TronerasDrillPool : std::uint8_t {
    LIBRES,        ///< any pocket; the drill calls none
    FIJAS,         ///< none may be called; the start's pocket stays
    ARRIBA_ABAJO,  ///< none may be called; 3 for an odd target, 6 for an even one
    T_LARGA,       ///< 1 or 6 while the target is 1 to 6, else 3 or 4; the drill calls 1, then 3
    T_CORTA,       ///< 3 or 4; the drill calls 3
    VARNEL,        ///< 1 or 3; the drill calls 1
    CAJA_A_CAJA,   ///< by target (see troneraPermitida); the drill calls 6, 5, 2 by target
};

/// How the layout is placed.
enum class ColocacionDrillPool : std::uint8_t {
    TABLA,          ///< the layout as it stands
    ARRIBA_ABAJO,   ///< computed: balls 1 to 9 along y = ±L/4 from the cushions inwards
    JUNTO_A_BANDA,  ///< x = ±1 means against the side cushion, allowing for each ball's radius
    RADIOS_BLANCA,  ///< the offset is in cue-ball radii
};

/// A rule that ends an attempt after a good shot.
enum class BandaDrillPool : std::uint8_t {
    NINGUNA,
    SIN_BANDA_BLANCA,     ///< the cue ball must not touch a cushion
    BANDA_TRAS_CONTACTO,  ///< after striking the target the cue ball must reach a cushion
};

/// One rotation drill of the table.
struct FilaDrillPool {
    std::string nombre;
    std::uint8_t dificultad = 1;
    InicioDrillPool inicio = InicioDrillPool::BASE;
    GameRulesDrillBase::LayoutDrill layout;   ///< empty for a computed layout
    std::array<double, 2> desplazamiento{};   ///< the cue-ball offset, metres (or radii)
    TronerasDrillPool troneras = TronerasDrillPool::LIBRES;
    ColocacionDrillPool colocacion = ColocacionDrillPool::TABLA;
    BandaDrillPool banda = BandaDrillPool::NINGUNA;
    bool tocaOtras = false;                   ///< the shot may touch balls other than the target
};

/// The 21 rotation drills, in the order of the drill set (without "Wheel" and "Grid").
const std::vector<FilaDrillPool>& filasDrillsPool();

/// A rotation drill played from its table row.
class ReglasDrillPoolFila : public ReglasDrillsPoolRotation {
public:
    explicit ReglasDrillPoolFila(FilaDrillPool fila);

    const FilaDrillPool& fila() const { return fila_; }

    std::uint8_t getDificultad() override { return fila_.dificultad; }
    bool permiteTocarOtrasBolas() override { return fila_.tocaOtras; }
    void colocarBolas(RackBolas& bolas) override;
    void prepararSaque(RackBolas& bolas) override;
    /// Rotation judging, then the drill's cushion rule.
    bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                        const RackBolas& bolasAntes) override;
    /// Calls the drill's pocket for the new target.
    void nominarTroneraObjetivo() override;

protected:
    bool troneraPermitida(std::int32_t p, std::int32_t objetivo) const override;

private:
    void colocarArribaAbajo(RackBolas& bolas);

    FilaDrillPool fila_;
};

/// The 23 pool drills in the order of the drill set, each a new object.
std::vector<std::unique_ptr<ReglasBillar>> crearDrillsPool();
