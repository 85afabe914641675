#include "rules/DrillsPool.h"

#include <cmath>
#include <utility>

#include "physics/Bola.h"
#include "physics/RackBolas.h"

namespace {

using I = InicioDrillPool;
using T = TronerasDrillPool;
using C = ColocacionDrillPool;
using B = BandaDrillPool;

// The drill table. Each layout lists ball: (x, y) relative to the playing area.
std::vector<FilaDrillPool> construirFilas() {
    std::vector<FilaDrillPool> f;
    const auto fila = [&f](std::string nombre, std::uint8_t dificultad, I inicio,
                           std::initializer_list<std::pair<const std::int32_t, std::array<double, 3>>> layout,
                           std::array<double, 2> desplazamiento, T troneras = T::LIBRES) -> FilaDrillPool& {
        FilaDrillPool d;
        d.nombre = std::move(nombre);
        d.dificultad = dificultad;
        d.inicio = inicio;
        d.layout = GameRulesDrillBase::LayoutDrill(layout);
        d.desplazamiento = desplazamiento;
        d.troneras = troneras;
        f.push_back(std::move(d));
        return f.back();
    };

    fila("Corner", 1, I::TRONERA_4,
         {{0, {-0.25, 0.4375, 0}}, {1, {0, 0.48125, 0}}, {2, {0, 0.423435, 0}}, {3, {0, 0.365625, 0}},
          {4, {0, 0.307815, 0}}, {5, {0, 0.25, 0}}, {6, {0.11563, 0.25, 0}}, {7, {0.23125, 0.25, 0}},
          {8, {0.34688, 0.25, 0}}, {9, {0.4625, 0.25, 0}}},
         {0, 0}, T::FIJAS);
    fila("Up-down", 3, I::TRONERA_3, {}, {0, 0}, T::ARRIBA_ABAJO).colocacion = C::ARRIBA_ABAJO;
    fila("Basic 9 ball routine", 2, I::BASE,
         {{0, {-0.25, -0.25, 0}}, {1, {-0.375, -0.4375, 0}}, {2, {0.375, -0.4375, 0}}, {3, {0.375, 0, 0}},
          {4, {0.375, 0.4375, 0}}, {5, {-0.375, 0.4375, 0}}, {6, {-0.375, 0, 0}}, {7, {0, -0.25, 0}},
          {8, {0, 0, 0}}, {9, {0, 0.25, 0}}},
         {0, 0});
    fila("Zig zag", 2, I::BASE,
         {{0, {0, -0.375, 0}}, {1, {0, -0.375, 0}}, {2, {-0.25, -0.25, 0}}, {3, {0, -0.125, 0}},
          {4, {0.25, 0, 0}}, {5, {0, 0.125, 0}}, {6, {-0.25, 0.25, 0}}, {7, {0, 0.375, 0}},
          {8, {0.25, 0.25, 0}}, {9, {0.25, -0.25, 0}}},
         {0.25, 0.05});
    fila("Three three three", 2, I::BASE,
         {{0, {0.25, -0.375, 0}}, {1, {0.25, -0.375, 0}}, {2, {-0.25, -0.375, 0}}, {3, {0, -0.375, 0}},
          {4, {0.25, 0.375, 0}}, {5, {-0.25, 0.375, 0}}, {6, {0, 0.375, 0}}, {7, {0, 0.125, 0}},
          {8, {0, -0.125, 0}}, {9, {0, 0, 0}}},
         {0.2, 0.2});
    fila("Long T", 4, I::BASE,
         {{0, {0, -0.410715, 0}}, {1, {0, -0.410715, 0}}, {2, {0, -0.32143, 0}}, {3, {0, -0.232145, 0}},
          {4, {0, -0.142855, 0}}, {5, {0, -0.05357, 0}}, {6, {0, 0.035715, 0}}, {7, {-0.45, 0.25, 0}},
          {8, {0.45, 0.25, 0}}, {9, {-0.3375, 0.25, 0}}, {10, {0.3375, 0.25, 0}}, {11, {-0.225, 0.25, 0}},
          {12, {0.225, 0.25, 0}}, {13, {-0.1125, 0.25, 0}}, {14, {0.1125, 0.25, 0}}, {15, {0, 0.25, 0}}},
         {-0.25, 0.05}, T::T_LARGA);
    fila("9 Ball short diagonal", 4, I::TRONERA_4,
         {{0, {0.41667, 0.041665, 0}}, {1, {0.41667, 0.041665, 0}}, {2, {0.31927, 0.090365, 0}},
          {3, {0.22188, 0.139065, 0}}, {4, {0.12448, 0.18776, 0}}, {5, {0.02708, 0.23646, 0}},
          {6, {-0.07031, 0.285155, 0}}, {7, {-0.16771, 0.333855, 0}}, {8, {-0.2651, 0.38255, 0}},
          {9, {-0.3625, 0.43125, 0}}},
         {0.02, -0.4}, T::FIJAS);
    fila("Short T", 3, I::BASE,
         {{0, {-0.45, 0.25, 0}}, {1, {-0.45, 0.25, 0}}, {2, {0.45, 0.25, 0}}, {3, {-0.3375, 0.25, 0}},
          {4, {0.3375, 0.25, 0}}, {5, {-0.225, 0.25, 0}}, {6, {0.225, 0.25, 0}}, {7, {-0.1125, 0.25, 0}},
          {8, {0.1125, 0.25, 0}}, {9, {0, 0.25, 0}}, {10, {0, 0.475, 0}}, {11, {0, 0.2875, 0}},
          {12, {0, 0.4375, 0}}, {13, {0, 0.325, 0}}, {14, {0, 0.4, 0}}, {15, {0, 0.3625, 0}}},
         {0.1, -0.4}, T::T_CORTA);
    fila("Five five five", 4, I::BASE,
         {{0, {0.25, -0.375, 0}}, {1, {0.25, -0.375, 0}}, {2, {-0.25, -0.375, 0}}, {3, {0.125, -0.375, 0}},
          {4, {-0.125, -0.375, 0}}, {5, {0, -0.375, 0}}, {6, {0.25, 0.375, 0}}, {7, {-0.25, 0.375, 0}},
          {8, {0.125, 0.375, 0}}, {9, {-0.125, 0.375, 0}}, {10, {0, 0.375, 0}}, {11, {0, 0.125, 0}},
          {12, {0, -0.125, 0}}, {13, {0, 0.0625, 0}}, {14, {0, -0.0625, 0}}, {15, {0, 0, 0}}},
         {-0.35, 0.2});
    fila("9 Ball long diagonal", 5, I::TRONERA_4,
         {{0, {0.325, -0.45, 0}}, {1, {0.325, -0.375, 0}}, {2, {0.24375, -0.28125, 0}}, {3, {0.1625, -0.1875, 0}},
          {4, {0.08125, -0.09375, 0}}, {5, {0, 0, 0}}, {6, {-0.08125, 0.09375, 0}}, {7, {-0.1625, 0.1875, 0}},
          {8, {-0.24375, 0.28125, 0}}, {9, {-0.325, 0.375, 0}}},
         {0, 0}, T::FIJAS);
    fila("9 Ball close to cushion", 3, I::BASE,
         {{0, {1, -0.375, 0}}, {1, {1, -0.375, 0}}, {2, {1, 0.375, 0}}, {3, {1, -0.125, 0}},
          {4, {1, 0.125, 0}}, {5, {-1, 0.375, 0}}, {6, {-1, -0.375, 0}}, {7, {-1, 0.125, 0}},
          {8, {-1, -0.125, 0}}, {9, {0, 0, 0}}},
         {-0.1, 0.4})
        .colocacion = C::JUNTO_A_BANDA;
    fila("The rectangle", 4, I::BASE,
         {{0, {0, 0, 0}}, {1, {-0.25, 0, 0}}, {2, {-0.25, -0.25, 0}}, {3, {0.25, -0.375, 0}},
          {4, {-0.25, -0.125, 0}}, {5, {-0.25, -0.375, 0}}, {6, {0.25, -0.125, 0}}, {7, {0.25, -0.25, 0}},
          {8, {0, -0.375, 0}}, {9, {0.25, 0.125, 0}}, {10, {-0.25, 0.375, 0}}, {11, {0.25, 0.375, 0}},
          {12, {0, 0.375, 0}}, {13, {-0.25, 0.125, 0}}, {14, {-0.25, 0.25, 0}}, {15, {0.25, 0.25, 0}}},
         {0, 0})
        .banda = B::SIN_BANDA_BLANCA;
    fila("The triangle", 4, I::BASE,
         {{0, {-0.25, -0.375, 0}}, {1, {-0.25, -0.375, 0}}, {2, {-0.125, -0.3125, 0}}, {3, {0, -0.25, 0}},
          {4, {0.125, -0.1875, 0}}, {5, {0.25, -0.125, 0}}, {6, {0.375, -0.0625, 0}}, {7, {0.375, 0.0625, 0}},
          {8, {0.25, 0.125, 0}}, {9, {0.125, 0.1875, 0}}, {10, {0, 0.25, 0}}, {11, {-0.125, 0.3125, 0}},
          {12, {-0.25, 0.375, 0}}, {13, {-0.25, 0.125, 0}}, {14, {-0.25, 0, 0}}, {15, {-0.25, -0.125, 0}}},
         {0.4, 0.1});
    fila("Snooker 9 Ball", 3, I::FIJA,
         {{0, {-0.25, -0.0875, 0}}, {1, {-0.25, 0.20625, 0}}, {2, {0, 0, 0}}, {3, {0, -0.3125, 0}},
          {4, {0, -0.225, 0}}, {5, {0, 0.416665, 0}}, {6, {0.25, 0.20625, 0}}, {7, {0, 0.20625, 0}},
          {8, {0, -0.4, 0}}, {9, {0, 0.458335, 0}}},
         {0, 0});
    fila("Varnel line", 4, I::BASE,
         {{0, {0, -0.4375, 0}}, {1, {0, -0.4375, 0}}, {2, {0, 0.4375, 0}}, {3, {0, -0.328125, 0}},
          {4, {0, 0.328125, 0}}, {5, {0, -0.21875, 0}}, {6, {0, 0.21875, 0}}, {7, {0, -0.109375, 0}},
          {8, {0, 0.109375, 0}}, {9, {0, 0, 0}}},
         {0.35, 0.35}, T::VARNEL)
        .tocaOtras = true;
    fila("Cross", 3, I::BASE,
         {{0, {0.125, -0.375, 0}}, {1, {0, -0.416665, 0}}, {2, {0, -0.333335, 0}}, {3, {0, -0.25, 0}},
          {4, {0, -0.166665, 0}}, {5, {0, -0.083335, 0}}, {6, {0, 0, 0}}, {7, {0.16667, 0, 0}},
          {8, {0.33333, 0, 0}}, {9, {-0.16667, 0, 0}}, {10, {-0.33333, 0, 0}}, {11, {0, 0.416665, 0}},
          {12, {0, 0.333335, 0}}, {13, {0, 0.25, 0}}, {14, {0, 0.166665, 0}}, {15, {0, 0.083335, 0}}},
         {0, 0});
    fila("Flip the table", 3, I::BASE,
         {{0, {-0.125, -0.1875, 0}}, {1, {-0.25, -0.375, 0}}, {2, {-0.25, 0.375, 0}}, {3, {0.25, -0.375, 0}},
          {4, {0.25, 0.375, 0}}, {5, {-0.47, -0.375, 0}}, {6, {-0.47, 0.375, 0}}, {7, {0.47, -0.375, 0}},
          {8, {0.47, 0.375, 0}}, {9, {-0.25, -0.485, 0}}, {10, {-0.25, 0.485, 0}}, {11, {0.25, -0.485, 0}},
          {12, {0.25, 0.485, 0}}, {13, {0.47, 0.125, 0}}, {14, {-0.47, -0.125, 0}}, {15, {0, 0, 0}}},
         {0, 0});
    fila("9 Ball side to side", 4, I::BASE,
         {{0, {-0.25, 0.375, 0}}, {1, {0, 0.464285, 0}}, {2, {0, -0.464285, 0}}, {3, {0, 0.42857, 0}},
          {4, {0, -0.42857, 0}}, {5, {0, 0.392855, 0}}, {6, {0, -0.392855, 0}}, {7, {0, 0.35714, 0}},
          {8, {0, -0.35714, 0}}, {9, {0, 0, 0}}},
         {0, 0});
    fila("Box to box", 4, I::BASE,
         {{0, {-0.125, 0, 0}}, {1, {-0.375, 0.25, 0}}, {2, {-0.25, 0.25, 0}}, {3, {-0.125, 0.25, 0}},
          {4, {0, 0.25, 0}}, {5, {-0.375, -0.25, 0}}, {6, {-0.25, -0.25, 0}}, {7, {-0.125, -0.25, 0}},
          {8, {0, -0.25, 0}}, {9, {0, 0.4375, 0}}, {10, {0, -0.4375, 0}}, {11, {0, 0.375, 0}},
          {12, {0, -0.375, 0}}, {13, {0, 0.3125, 0}}, {14, {0, -0.3125, 0}}, {15, {0, 0, 0}}},
         {0, 0}, T::CAJA_A_CAJA)
        .banda = B::BANDA_TRAS_CONTACTO;
    fila("Spider web", 5, I::COCINA,
         {{0, {0, -0.25, 0}}, {1, {-0.4375, 0.46875, 0}}, {2, {0.4375, -0.46875, 0}}, {3, {0.4375, 0.46875, 0}},
          {4, {-0.4375, -0.46875, 0}}, {5, {-0.25, 0.375, 0}}, {6, {0.25, -0.375, 0}}, {7, {0.25, 0.375, 0}},
          {8, {-0.25, -0.375, 0}}, {9, {-0.125, 0.25, 0}}, {10, {0.125, -0.25, 0}}, {11, {0.125, 0.25, 0}},
          {12, {-0.125, -0.25, 0}}, {13, {-0.25, 0, 0}}, {14, {0.25, 0, 0}}, {15, {0, 0, 0}}},
         {0, 0});
    fila("15 One pocket", 5, I::TRONERA_6,
         {{0, {-0.25, -0.485, 0}}, {1, {-0.25, -0.485, 0}}, {2, {-0.25, -0.42625, 0}}, {3, {-0.25, -0.3675, 0}},
          {4, {-0.25, -0.30875, 0}}, {5, {-0.25, -0.25, 0}}, {6, {0, -0.25, 0}}, {7, {0, -0.1875, 0}},
          {8, {0, -0.125, 0}}, {9, {0, -0.0625, 0}}, {10, {0, 0, 0}}, {11, {0, 0.25, 0}},
          {12, {0.1175, 0.25, 0}}, {13, {0.235, 0.25, 0}}, {14, {0.3525, 0.25, 0}}, {15, {0.47, 0.25, 0}}},
         {-6, 1.5}, T::FIJAS)
        .colocacion = C::RADIOS_BLANCA;
    return f;
}

// The pocket the drill calls at the start of an attempt, or -1 for none.
std::int32_t troneraInicial(InicioDrillPool inicio) {
    switch (inicio) {
        case I::TRONERA_4:
            return 4;
        case I::TRONERA_6:
            return 6;
        case I::TRONERA_3:
            return 3;
        default:
            return -1;
    }
}

}  // namespace

const std::vector<FilaDrillPool>& filasDrillsPool() {
    static const std::vector<FilaDrillPool> filas = construirFilas();
    return filas;
}

// ---- a drill from its row -------------------------------------------------------------------

ReglasDrillPoolFila::ReglasDrillPoolFila(FilaDrillPool fila)
    : ReglasDrillsPoolRotation(fila.nombre), fila_(std::move(fila)) {}

void ReglasDrillPoolFila::colocarBolas(RackBolas& bolas) {
    switch (fila_.colocacion) {
        case C::ARRIBA_ABAJO:
            colocarArribaAbajo(bolas);
            return;
        case C::JUNTO_A_BANDA: {
            LayoutDrill layout = fila_.layout;
            for (auto& [n, punto] : layout) {
                const double x = punto[0];
                if (std::abs(x) <= 1e-7 || static_cast<std::size_t>(n) >= bolas.balls.size()) continue;
                const double r = bolas.balls[static_cast<std::size_t>(n)].radius;
                punto[0] = (anchoMesa * 0.5 * x - x * r) / anchoMesa;
            }
            colocarRack(bolas, layout, Vector3d(fila_.desplazamiento[0], fila_.desplazamiento[1], 0.0));
            return;
        }
        case C::RADIOS_BLANCA: {
            const double r =
                bolas.cueBallIndex < bolas.balls.size() ? bolas.balls[bolas.cueBallIndex].radius : radioBola;
            colocarRack(bolas, fila_.layout,
                        Vector3d(fila_.desplazamiento[0] * r, fila_.desplazamiento[1] * r, 0.0));
            return;
        }
        case C::TABLA:
            colocarRack(bolas, fila_.layout, Vector3d(fila_.desplazamiento[0], fila_.desplazamiento[1], 0.0));
            return;
    }
}

void ReglasDrillPoolFila::colocarArribaAbajo(RackBolas& bolas) {
    // Balls placed one by one: those not yet placed still stand where they were and count as
    // obstacles for the nearest-free-place search.
    const double d = 1.0001 * (bolas.balls.size() > 1 ? bolas.balls[1].radius : radioBola);
    for (std::int32_t i = 0; i <= 9 && i + 1 < static_cast<std::int32_t>(bolas.balls.size()); ++i) {
        const double s = i % 2 ? 1.0 : -1.0;
        const double k = i % 2 ? 2.0 * i : 2.0 * (i + 1);
        reponerEn(bolas, i + 1, s * (anchoMesa / 2.0 - k * d), -s * largoMesa / 4.0);
    }
    for (std::size_t i = 10; i < bolas.balls.size(); ++i) bolas.balls[i].pocketed = true;
    reponerEn(bolas, static_cast<std::int32_t>(bolas.cueBallIndex), -anchoMesa / 4.0, 0.0);
    blancaEnMano(bolas, &zonaMesa);
}

void ReglasDrillPoolFila::prepararSaque(RackBolas& bolas) {
    ReglasDrillsPoolRotation::prepararSaque(bolas);
    switch (fila_.inicio) {
        case I::COCINA:
            blancaEnMano(bolas, &zonaCocina);
            break;
        case I::FIJA:
            blancaEnMano(bolas, nullptr);
            break;
        default:
            if (const std::int32_t t = troneraInicial(fila_.inicio); t > 0) estado->troneraNominada = static_cast<std::int8_t>(t);
            break;
    }
}

bool ReglasDrillPoolFila::evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                         const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    if (ReglasDrillsPoolRotation::evaluarIntento(eventos, bolas, bolasAlGolpe, bolasAntes)) return true;
    const bool fin = (fila_.banda == B::SIN_BANDA_BLANCA && banderas_.bandaBlanca) ||
                     (fila_.banda == B::BANDA_TRAS_CONTACTO && !banderas_.bandaBlancaTrasContacto);
    if (!fin) return false;
    // The cushion rule ends the attempt: a failure, with the pots made so far.
    cerrarIntento(bolas, false);
    return true;
}

void ReglasDrillPoolFila::nominarTroneraObjetivo() {
    const std::int32_t t = estadoRotacion.objetivo;
    std::int32_t p = -1;
    switch (fila_.troneras) {
        case T::ARRIBA_ABAJO:
            p = t % 2 ? 3 : 6;
            break;
        case T::T_LARGA:
            p = t <= 6 ? 1 : 3;
            break;
        case T::T_CORTA:
            p = 3;
            break;
        case T::VARNEL:
            p = 1;
            break;
        case T::CAJA_A_CAJA:
            if (t <= 4) p = 6;
            else if (t <= 8) p = 5;
            else if (t == 15) p = 2;
            else p = t % 2 ? 6 : 5;
            break;
        case T::LIBRES:
        case T::FIJAS:
            return;
    }
    estado->troneraNominada = static_cast<std::int8_t>(p);
}

bool ReglasDrillPoolFila::troneraPermitida(std::int32_t p, std::int32_t t) const {
    switch (fila_.troneras) {
        case T::LIBRES:
            return true;
        case T::FIJAS:
        case T::ARRIBA_ABAJO:
            return false;
        case T::T_LARGA:
            return t <= 6 ? (p == 1 || p == 6) : (p == 3 || p == 4);
        case T::T_CORTA:
            return p == 3 || p == 4;
        case T::VARNEL:
            return p == 1 || p == 3;
        case T::CAJA_A_CAJA:
            if (t <= 4) return p == 3;
            if (t <= 8) return p == 1;
            if (t == 15) return true;
            return t % 2 ? (p == 3 || p == 4) : (p == 1 || p == 6);
    }
    return false;
}

std::vector<std::unique_ptr<ReglasBillar>> crearDrillsPool() {
    std::vector<std::unique_ptr<ReglasBillar>> drills;
    for (const FilaDrillPool& fila : filasDrillsPool()) {
        // "Wheel" follows "Up-down" and "Grid" follows "Cross" in the drill set.
        drills.push_back(std::make_unique<ReglasDrillPoolFila>(fila));
        if (fila.nombre == "Up-down") drills.push_back(std::make_unique<ReglasDrillsPool2>());
        if (fila.nombre == "Cross") drills.push_back(std::make_unique<ReglasDrillsPoolGrid>());
    }
    return drills;
}
