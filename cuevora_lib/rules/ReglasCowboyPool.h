// Cowboy pool ("Cowboy Pool" on pool tables with the balls 1, 3 and 5, "Cowboy Snooker" on
// snooker tables with a red, the green and the blue): points by caroms and pocketed key balls
// up to 90, caroms only up to 100, then the final point off the ball worth 1 into a called
// pocket. The judgement is the cowboy games' (ReglasCowboy); this class holds the state record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/ReglasCowboy.h"

class ReglasCowboyPool : public ReglasCowboy {
public:
    /// The game named `nombre` of family `familia` ("pool" or "snooker") whose balls worth
    /// 1, 3 and 5 are `bolasClave` ({1, 3, 5} for pool, {1, 17, 19} for snooker).
    ReglasCowboyPool(const std::string& familia, const std::string& nombre, const std::vector<std::int32_t>& bolasClave);
    ~ReglasCowboyPool() override = default;

    void reiniciarEstado() override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;

    ReglasEstadoDataCowboyPool estadoCowboyPool;  ///< the state record (record size 211)
};
