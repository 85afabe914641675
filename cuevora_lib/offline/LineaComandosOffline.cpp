#include "offline/LineaComandosOffline.h"

#include "app/LineaComandos.h"
#include "physics/BetaPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double multiplicadorCorte(const std::string& valor) {
    const std::int32_t n = std::clamp(enteroDecimal(valor), 0, 100);
    return 10.0 - static_cast<double>(n) * 9.0 / 100.0;
}

double restitucionBolas(const std::string& valor) {
    const double x = std::strtod(valor.c_str(), nullptr);
    // A value that is no number ("nan") reads like one that is too small.
    if (std::isnan(x) || x < 0.8) return 0.8;
    if (x > 1.0) return 1.0;
    return x;
}

bool parsearLineaComandosOffline(const std::vector<std::string>& argumentos) {
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        std::string valor;
        if (a == "--use_new_cushion_model") {
            setBetaPhysics(true);
        } else if (a == "--use_cut_throw_mult") {
            if (!parseProfileOption(argumentos, i, valor)) return false;
            setCutThrowMult(multiplicadorCorte(valor));
        } else if (a == "--ball_cf_restitution") {
            if (!parseProfileOption(argumentos, i, valor)) return false;
            setBallCfRestitution(restitucionBolas(valor));
        }
    }
    return true;
}
