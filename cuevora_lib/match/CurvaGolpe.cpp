#include "match/CurvaGolpe.h"

#include <utility>

CurvaGolpe::CurvaGolpe(std::vector<double> t, std::vector<double> p) : tiempos(std::move(t)), posiciones(std::move(p)) {
    if (Spline::puntosValidos(tiempos, posiciones)) spline = Spline(tiempos, posiciones);
}
