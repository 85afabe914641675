// The alternate cowboy game ("Cowboy Pool Alternate", "Cowboy Snooker Alternate"): cowboy pool
// in which, below 90 points, a side that scored only by caroms must next score by pocketing a
// key ball and the other way round; a shot that does not score the kind demanded scores
// nothing and ends the inning. Its state record adds each side's stage to the cowboy record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/ReglasCowboy.h"

class ReglasCowboyPoolAlternate : public ReglasCowboy {
public:
    /// The cowboy record followed by each side's stage.
    class ReglasEstadoDataCowboyPoolAlternate : public ReglasCowboy::ReglasEstadoDataCowboyPool {
    public:
        /// Bytes of the serialised form.
        static constexpr std::size_t TAMANO_SERIE = ReglasEstadoDataCowboyPool::TAMANO_SERIE + 4;

        /// The reset values, record-size constant 215.
        ReglasEstadoDataCowboyPoolAlternate();

        /// The cowboy reset, then both stages 0.
        void reiniciar();

        /// The cowboy fields, then the two stages.
        ByteVector& serialize(ByteVector& out) const override;
        /// Reads the same; BadRecord (the record left as it was) for short bytes, a foreign
        /// record-size constant, a stage outside 0 to 2, or the cowboy record's errors.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        /// Each side's stage: what its next shot must score (0 anything, 1 a pocketed ball,
        /// 2 caroms).
        std::array<std::int16_t, 2> etapaJugador{};
    };

    /// As ReglasCowboyPool.
    ReglasCowboyPoolAlternate(const std::string& familia, const std::string& nombre,
                              const std::vector<std::int32_t>& bolasClave);
    ~ReglasCowboyPoolAlternate() override = default;

    void reiniciarEstado() override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;

    ReglasEstadoDataCowboyPoolAlternate estadoAlternate;  ///< the state record (record size 215)

protected:
    std::array<std::int16_t, 2>* etapaJugador() override { return &estadoAlternate.etapaJugador; }
};
