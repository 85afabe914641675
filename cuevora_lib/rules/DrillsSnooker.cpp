#include "rules/DrillsSnooker.h"

#include <cmath>
#include <utility>

#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/GeneralSnookerRules.h"

namespace {

using C = ColocacionDrillSnooker;
using D = DesplazamientoDrillSnooker;

constexpr std::int32_t NEGRA = GeneralSnookerRules::NEGRA;

// The drill table. Layout points are ball: (x, y) relative to the playing area.
std::vector<FilaDrillSnooker> construirFilas() {
    std::vector<FilaDrillSnooker> f;
    const auto fila = [&f](std::string nombre, std::uint8_t dificultad, C colocacion,
                           std::initializer_list<std::pair<const std::int32_t, std::array<double, 3>>> layout,
                           std::array<double, 2> desplazamiento = {0, 0}, D unidad = D::METROS) -> FilaDrillSnooker& {
        FilaDrillSnooker d;
        d.nombre = std::move(nombre);
        d.dificultad = dificultad;
        d.colocacion = colocacion;
        d.layout = GameRulesDrillBase::LayoutDrill(layout);
        d.desplazamiento = desplazamiento;
        d.unidad = unidad;
        f.push_back(std::move(d));
        return f.back();
    };

    fila("Line", 2, C::LINEA, {});
    fila("T+Y", 2, C::TABLA,
         {{0, {0.125, 0.5, 0}}, {1, {0, 0.469739, 0}}, {2, {0, 0.439479, 0}}, {3, {0, 0.377375, 0}},
          {4, {0, 0.345531, 0}}, {5, {0, 0.313687, 0}}, {6, {0, 0.281844, 0}}, {7, {-0.164229, 0.281844, 0}},
          {8, {0.164229, 0.281844, 0}}, {9, {-0.246344, 0.281844, 0}}, {10, {0.246344, 0.281844, 0}},
          {11, {0, 0.166666, 0}}, {12, {0, 0.124999, 0}}, {13, {0, 0.083334, 0}}, {14, {-0.082115, 0.041667, 0}},
          {15, {0.082115, 0.041667, 0}}},
         {0, -3.85}, D::RADIOS);
    fila("Double line", 5, C::NEGRA,
         {{0, {-0.033746, 0.381199, 0}}, {1, {-0.033746, 0.381199, 0}}, {2, {-0.033746, 0.347576, 0}},
          {3, {-0.033746, 0.313953, 0}}, {4, {-0.033746, 0.280331, 0}}, {5, {-0.033746, 0.246708, 0}},
          {6, {-0.033746, 0.213085, 0}}, {7, {-0.033746, 0.179462, 0}}, {8, {-0.033746, 0.145839, 0}},
          {9, {0.033746, 0.364388, 0}}, {10, {0.033746, 0.330765, 0}}, {11, {0.033746, 0.297142, 0}},
          {12, {0.033746, 0.263519, 0}}, {13, {0.033746, 0.229896, 0}}, {14, {0.033746, 0.196273, 0}},
          {15, {0.033746, 0.162651, 0}}},
         {-8, -4}, D::RADIOS)
        .soloNegra = true;
    fila("Robot", 3, C::TABLA,
         {{0, {0.125, 0.5, 0}}, {1, {0, 0.469739, 0}}, {2, {0, 0.439479, 0}}, {3, {0, 0.313673, 0}},
          {4, {-0.1, 0.313673, 0}}, {5, {0.1, 0.313673, 0}}, {6, {-0.393701, 0.25, 0}}, {7, {0.393701, 0.25, 0}},
          {8, {0, 0.112076, 0}}, {9, {-0.168729, 0.112076, 0}}, {10, {0.168729, 0.112076, 0}},
          {11, {0, 0.056038, 0}}, {12, {-0.168729, 0.056038, 0}}, {13, {0.168729, 0.056038, 0}},
          {14, {-0.168729, -0.07285, 0}}, {15, {0.168729, -0.07285, 0}}},
         {0, -3.85}, D::RADIOS);
    fila("Tree", 3, C::TABLA,
         {{0, {0.125, 0.5, 0}}, {1, {0, 0.469739, 0}}, {2, {0, 0.439479, 0}}, {3, {-0.41, 0.409218, 0}},
          {4, {0.41, 0.409218, 0}}, {5, {-0.2, 0.409218, 0}}, {6, {0.2, 0.409218, 0}}, {7, {-0.070304, 0.267913, 0}},
          {8, {0.070304, 0.267913, 0}}, {9, {-0.303712, 0.25, 0}}, {10, {0.303712, 0.25, 0}},
          {11, {0, 0.056038, 0}}, {12, {-0.199663, 0.056038, 0}}, {13, {0.199663, 0.056038, 0}},
          {14, {0, -0.056038, 0}}, {15, {0, -0.112076, 0}}},
         {0, -3.85}, D::RADIOS);
    fila("Cross", 4, C::CRUZ,
         {{0, {0.13, 0.35, 0}}, {1, {0, 0.154427, 0}}, {2, {0, 0.186285, 0}}, {3, {0, 0.218142, 0}},
          {4, {0, 0.281844, 0}}, {5, {0, 0.313687, 0}}, {6, {0, 0.345531, 0}}, {7, {0, 0.377375, 0}},
          {8, {0.063948, 0.25, 0}}, {9, {0.127897, 0.25, 0}}, {10, {0.191845, 0.25, 0}}, {11, {0.255793, 0.25, 0}},
          {12, {-0.063948, 0.25, 0}}, {13, {-0.127897, 0.25, 0}}, {14, {-0.191845, 0.25, 0}},
          {15, {-0.255793, 0.25, 0}}});
    fila("Arrow", 5, C::FLECHA,
         {{1, {0, 0.489414, 0}}, {2, {0, 0.473376, 0}}, {3, {0, 0.457335, 0}}, {4, {0, 0.441297, 0}},
          {5, {0, 0.425256, 0}}, {6, {0.029528, 0.26471, 0}}, {7, {0.059055, 0.27942, 0}},
          {8, {0.088583, 0.29413, 0}}, {9, {0.11811, 0.30884, 0}}, {10, {0.147638, 0.32355, 0}},
          {11, {-0.029528, 0.26471, 0}}, {12, {-0.059055, 0.27942, 0}}, {13, {-0.088583, 0.29413, 0}},
          {14, {-0.11811, 0.30884, 0}}, {15, {-0.147638, 0.32355, 0}}});
    fila("T+X", 4, C::TABLA,
         {{0, {0, 0.5, 0}}, {1, {-0.164229, 0.454609, 0}}, {2, {0.164229, 0.454609, 0}}, {3, {0, 0.369414, 0}},
          {4, {0, 0.329611, 0}}, {5, {-0.082115, 0.289804, 0}}, {6, {0.082115, 0.289804, 0}},
          {7, {-0.164229, 0.25, 0}}, {8, {0.164229, 0.25, 0}}, {9, {0, 0.166666, 0}}, {10, {0, 0.083334, 0}},
          {11, {0.082115, 0, 0}}, {12, {-0.082115, 0, 0}}, {13, {-0.164229, 0, 0}}, {14, {0.164229, 0, 0}},
          {15, {0, -0.14675, 0}}},
         {0, -8}, D::RADIOS);
    fila("Orrin Vasko tough table challenge", 4, C::TABLA,
         {{0, {-0.45, 0.333334, 0}}, {1, {-0.45, 0.333334, 0}}, {2, {-0.45, 0.166666, 0}},
          {3, {-0.45, -0.166247, 0}}, {4, {-0.224972, 0.474999, 0}}, {5, {-0.224972, -0.474999, 0}},
          {6, {0.224972, 0.474999, 0}}, {7, {0.224972, -0.474999, 0}}, {8, {0.449944, 0.333334, 0}},
          {9, {0.449944, 0.166666, 0}}, {10, {0.449944, -0.166247, 0}}, {11, {0, 0.09, 0}},
          {12, {0, 0.367473, 0}}, {13, {0, 0.333334, 0}}},
         {0, -8}, D::RADIOS)
        .rojasCalculadas = true;
    fila("T", 3, C::TABLA,
         {{0, {0.25, 0.38, 0}}, {1, {-0.218971, 0.25, 0}}, {2, {-0.164229, 0.25, 0}}, {3, {-0.109488, 0.25, 0}},
          {4, {-0.054741, 0.25, 0}}, {5, {0.054741, 0.25, 0}}, {6, {0.109488, 0.25, 0}}, {7, {0.164229, 0.25, 0}},
          {8, {0.218971, 0.25, 0}}, {9, {0, 0.276537, 0}}, {10, {0, 0.304483, 0}}, {11, {0, 0.329611, 0}},
          {12, {0, 0.356145, 0}}, {13, {0, 0.382681, 0}}, {14, {0, 0.435755, 0}}, {15, {0, 0.462292, 0}}});
    fila("Y", 4, C::TABLA,
         {{0, {-0.168729, 0.334057, 0}}, {1, {-0.168729, 0.334057, 0}}, {2, {0.168729, 0.334057, 0}},
          {3, {-0.126547, 0.313043, 0}}, {4, {0.126547, 0.313043, 0}}, {5, {-0.084364, 0.292029, 0}},
          {6, {0.084364, 0.292029, 0}}, {7, {-0.042182, 0.271014, 0}}, {8, {0.042182, 0.271014, 0}},
          {9, {0, 0.214287, 0}}, {10, {0, 0.178571, 0}}, {11, {0, 0.142858, 0}}, {12, {0, 0.107142, 0}},
          {13, {0, 0.071429, 0}}, {14, {0, 0.035713, 0}}, {15, {0, -0.035724, 0}}},
         {-0.3, -0.2});
    fila("Triangle", 4, C::TABLA,
         {{0, {0.22, 0.289804, 0}}, {1, {-0.28, 0.369414, 0}}, {2, {-0.14, 0.369414, 0}}, {3, {0, 0.369414, 0}},
          {4, {0.14, 0.369414, 0}}, {5, {0.28, 0.369414, 0}}, {6, {-0.21, 0.329611, 0}}, {7, {-0.07, 0.329611, 0}},
          {8, {0.07, 0.329611, 0}}, {9, {0.21, 0.329611, 0}}, {10, {-0.14, 0.289804, 0}}, {11, {0, 0.289804, 0}},
          {12, {0.14, 0.289804, 0}}, {13, {-0.087497, 0.196133, 0}}, {14, {0, 0.142351, 0}},
          {15, {0.087497, 0.196133, 0}}});
    fila("Tower", 3, C::TABLA,
         {{0, {0.25, 0.38, 0}}, {1, {0, 0.465256, 0}}, {2, {0, 0.437237, 0}}, {3, {0, 0.381199, 0}},
          {4, {0, 0.35318, 0}}, {5, {-0.220472, 0.25, 0}}, {6, {0.220472, 0.25, 0}}, {7, {0, 0.125001, 0}},
          {8, {-0.220472, 0.062499, 0}}, {9, {0.220472, 0.062499, 0}}, {10, {-0.220472, -0.062496, 0}},
          {11, {0.220472, -0.062496, 0}}, {12, {-0.220472, -0.2935, 0}}, {13, {-0.082115, -0.2935, 0}},
          {14, {0.082115, -0.2935, 0}}, {15, {0.220472, -0.2935, 0}}});
    fila("Hungarian Snooker Gala 2023", 2, C::TABLA,
         {{0, {0, 0.3, 0}}, {1, {-0.220472, 0.409218, 0}}, {2, {-0.110236, 0.409218, 0}},
          {3, {0.110236, 0.409218, 0}}, {4, {0.220472, 0.409218, 0}}, {5, {-0.220472, 0.25, 0}},
          {6, {-0.110236, 0.25, 0}}, {7, {0.110236, 0.25, 0}}, {8, {0.220472, 0.25, 0}},
          {9, {-0.220472, 0.062499, 0}}, {10, {0, 0.062499, 0}}, {11, {0.220472, 0.062499, 0}},
          {12, {-0.220472, -0.062499, 0}}, {13, {0, -0.062499, 0}}, {14, {0.220472, -0.062499, 0}},
          {15, {0, -0.251373, 0}}});
    fila("Parallels", 3, C::TABLA,
         {{0, {0, 0.28, 0}}, {1, {0.220472, 0.329611, 0}}, {2, {-0.110236, 0.329611, 0}}, {3, {0, 0.329611, 0}},
          {4, {0.110236, 0.329611, 0}}, {5, {-0.220472, 0.329611, 0}}, {6, {0.220472, 0.125001, 0}},
          {7, {-0.110236, 0.125001, 0}}, {8, {0, 0.125001, 0}}, {9, {0.110236, 0.125001, 0}},
          {10, {-0.220472, 0.125001, 0}}, {11, {0.220472, -0.073376, 0}}, {12, {-0.110236, -0.073376, 0}},
          {13, {0, -0.073376, 0}}, {14, {0.110236, -0.073376, 0}}, {15, {-0.220472, -0.073376, 0}}});
    fila("Diamonds", 4, C::TABLA,
         {{0, {0, 0.369414, 0}}, {1, {-0.220472, 0.467918, 0}}, {2, {0.220472, 0.467918, 0}},
          {3, {-0.110236, 0.369414, 0}}, {4, {0.110236, 0.369414, 0}}, {5, {-0.220472, 0.336615, 0}},
          {6, {0.220472, 0.336615, 0}}, {7, {-0.110236, 0.303813, 0}}, {8, {0.110236, 0.303813, 0}},
          {9, {0, 0.171874, 0}}, {10, {-0.220472, 0.125001, 0}}, {11, {0.220472, 0.125001, 0}},
          {12, {0, 0.062499, 0}}, {13, {0, -0.048916, 0}}, {14, {-0.220472, -0.097834, 0}},
          {15, {0.220472, -0.097834, 0}}});
    return f;
}

double radio(const RackBolas& bolas, std::size_t n, double otro) {
    return n < bolas.balls.size() ? bolas.balls[n].radius : otro;
}

}  // namespace

const std::vector<FilaDrillSnooker>& filasDrillsSnooker() {
    static const std::vector<FilaDrillSnooker> filas = construirFilas();
    return filas;
}

ReglasDrillSnookerFila::ReglasDrillSnookerFila(FilaDrillSnooker fila)
    : ReglasSnookerBaseDrill(PREFIJO + fila.nombre), fila_(std::move(fila)) {}

void ReglasDrillSnookerFila::situar(RackBolas& bolas, std::int32_t n, double x, double y) {
    if (n < 0 || static_cast<std::size_t>(n) >= bolas.balls.size()) return;
    bolas.balls[static_cast<std::size_t>(n)].position = Vector3d(x, y, 0.0);
}

void ReglasDrillSnookerFila::colocarBolas(RackBolas& bolas) {
    if (fila_.colocacion == C::TABLA || fila_.colocacion == C::NEGRA)
        colocarTabla(bolas);
    else
        colocarDirecta(bolas);
}

void ReglasDrillSnookerFila::colocarTabla(RackBolas& bolas) {
    const double r = radio(bolas, bolas.cueBallIndex, radioBola);
    LayoutDrill layout = fila_.layout;
    if (fila_.rojasCalculadas) {
        // Reds 14 and 15 side by side, just apart, a little below red 13's point.
        const double r14 = radio(bolas, 14, radioBola);
        const double x = (r14 + 0.0005) / anchoMesa;
        const double y = 0.333334 - 0.9 * r14 / anchoMesa;
        layout[14] = {-x, y, 0};
        layout[15] = {x, y, 0};
    }
    const double escala = fila_.unidad == D::RADIOS ? r : 1.0;
    colocarRack(bolas, layout, Vector3d(fila_.desplazamiento[0] * escala, fila_.desplazamiento[1] * escala, 0.0));
    for (std::int32_t c = GeneralSnookerRules::AMARILLA; c <= NEGRA; ++c) {
        if (static_cast<std::size_t>(c) >= bolas.balls.size()) break;
        if (fila_.colocacion == C::NEGRA && c != NEGRA) continue;
        reponerBola(puntoColor(c), zonaBolaEnMano, c, bolas);
    }
}

void ReglasDrillSnookerFila::colocarDirecta(RackBolas& bolas) {
    for (std::int32_t c = GeneralSnookerRules::AMARILLA; c <= NEGRA; ++c) {
        const Vector3d p = puntoColor(c);
        situar(bolas, c, p.x, p.y);
    }
    const double W = anchoMesa, L = largoMesa;
    const double r = radio(bolas, bolas.cueBallIndex, radioBola);
    const double yNegra = puntoColor(NEGRA).y;
    switch (fila_.colocacion) {
        case C::LINEA: {
            // Four groups of reds between the stations along the long axis, each group spread
            // evenly over its gap.
            const std::array<std::int32_t, 4> grupos = {2, 4, 7, 2};
            const std::array<double, 5> estaciones = {L / 2.0 + r, yNegra, puntoColor(GeneralSnookerRules::ROSA).y,
                                                      puntoColor(GeneralSnookerRules::AZUL).y,
                                                      puntoColor(GeneralSnookerRules::AZUL).y - 5.0 * r * grupos[3] - 2.0 * r};
            std::int32_t n = 1;
            for (std::size_t i = 0; i < grupos.size(); ++i) {
                const double s = estaciones[i];
                const std::int32_t c = grupos[i];
                const double g = (std::abs(s - estaciones[i + 1] - 2.0 * r) - 2.0 * c * r) / (c + 1);
                for (std::int32_t j = 0; j < c; ++j, ++n) situar(bolas, n, 0.0, s - 2.0 * r - g - j * (2.0 * r + g));
            }
            const double y1 = bolas.balls.size() > 1 ? bolas.balls[1].position.y : 0.0;
            situar(bolas, 0, 10.0 * r, y1);
            break;
        }
        case C::CRUZ:
            for (const auto& [n, p] : fila_.layout) situar(bolas, n, p[0] * W, p[1] * L);
            break;
        case C::FLECHA: {
            situar(bolas, 0, 8.0 * r, L / 2.0 - 3.0 * r);
            for (const auto& [n, p] : fila_.layout) situar(bolas, n, p[0] * W, p[1] * L);
            // The reds above the black spread evenly between it and the top cushion: four on a
            // short table, with red 5 mirrored below the black, else five.
            const bool corta = L < 3.4;
            const std::int32_t cuantas = corta ? 4 : 5;
            const double r1 = radio(bolas, 1, radioBola);
            const double d = (L / 2.0 + r1 - yNegra) / (cuantas + 1);
            for (std::int32_t k = 1; k <= cuantas; ++k) situar(bolas, k, 0.0, L / 2.0 + r1 - k * d);
            if (corta && bolas.balls.size() > 5) situar(bolas, 5, 0.0, yNegra - (bolas.balls[4].position.y - yNegra));
            break;
        }
        case C::TABLA:
        case C::NEGRA:
            break;
    }
}

bool ReglasDrillSnookerFila::evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                            const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    if (ReglasSnookerBaseDrill::evaluarIntento(eventos, bolas, bolasAlGolpe, bolasAntes)) return true;
    if (!fila_.soloNegra) return false;
    // Only the black stays: a colour re-spotted after a red goes off again.
    for (std::int32_t c = GeneralSnookerRules::AMARILLA; c < NEGRA; ++c) {
        if (static_cast<std::size_t>(c) < bolas.balls.size()) bolas.balls[static_cast<std::size_t>(c)].pocketed = true;
    }
    refrescarEnMesa(bolas);
    return false;
}

std::vector<std::unique_ptr<ReglasBillar>> crearDrillsSnooker() {
    std::vector<std::unique_ptr<ReglasBillar>> drills;
    for (const FilaDrillSnooker& f : filasDrillsSnooker()) drills.push_back(std::make_unique<ReglasDrillSnookerFila>(f));
    return drills;
}
