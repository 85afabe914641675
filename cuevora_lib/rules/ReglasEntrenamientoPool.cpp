#include "rules/ReglasEntrenamientoPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"

namespace {

struct OpcionMenu {
    std::uint8_t clave;
    std::int32_t texto;  // label: a text of the rule set's own dictionary
    std::int32_t valor;
};

using P = ReglasEntrenamientoPool;

constexpr std::array<OpcionMenu, P::NUM_CLAVES> kOpciones{{
    {P::REPETIR, 2, 1},      {P::PAGINA_RACKS, 10, 0}, {P::PAGINA_DISTANCIAS, 21, 0}, {P::PAGINA_DOS, 20, 0},
    {P::VOLVER, 11, 0},      {P::LIMPIAR, 3, 1},       {P::RACK_CUARTO, 4, 1},        {P::RACK_TERCERO, 5, 1},
    {P::RACK_SEGUNDO, 6, 1}, {P::RACK_COMPLETO, 7, 1}, {P::RACK_9BALL, 8, 1},         {P::RACK_10BALL, 9, 1},
    {P::DOS_BANDAS, 15, 1},  {P::SIN_EFECTO_A, 17, 1}, {P::SIN_EFECTO_B, 18, 1},      {P::DISTANCIA_1, 12, 1},
    {P::DISTANCIA_2, 13, 1}, {P::DISTANCIA_3, 14, 1},  {P::ALEATORIO, 22, 1},
}};

// The order in which chosen tools are looked at: the first chosen one applies.
constexpr std::array<std::uint8_t, 13> kPrioridad{P::RACK_COMPLETO, P::RACK_9BALL,   P::RACK_SEGUNDO, P::RACK_TERCERO,
                                                  P::RACK_10BALL,   P::RACK_CUARTO,  P::LIMPIAR,      P::REPETIR,
                                                  P::DISTANCIA_1,   P::DISTANCIA_2,  P::DISTANCIA_3,  P::DOS_BANDAS,
                                                  P::ALEATORIO};

// Object balls of the racks below the full one.
constexpr std::int32_t OBJETO_CUARTO = 3;
constexpr std::int32_t OBJETO_TERCERO = 6;
constexpr std::int32_t OBJETO_SEGUNDO = 7;
constexpr std::int32_t OBJETO_COMPLETO = 15;

// Room kept between a random ball and the cushion line beyond its radius, metres.
constexpr double HOLGURA_BANDA = 0.00001;

double azar(double a, double b) { return randomInRange(utiles_random::rulesGenerator(), a, b); }

}  // namespace

const Vector3d ReglasEntrenamientoPool::FUERA_DE_MESA(1000.0, 1000.0, 1000.0);

// ---- state record ---------------------------------------------------------------------------

ReglasEntrenamientoPool::ReglasEstadoDataEntrenamientoPool::ReglasEstadoDataEntrenamientoPool() {
    reiniciar();
    tamano = TAMANO_ESTADO;
}

void ReglasEntrenamientoPool::ReglasEstadoDataEntrenamientoPool::reiniciar() {
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 0;
    ultimoSaque = 0;
}

ByteCursor& ReglasEntrenamientoPool::ReglasEstadoDataEntrenamientoPool::deserialize(ByteCursor& cursor) {
    ReglasEstadoData leido(*this);
    ByteCursor prueba = cursor;
    leido.deserialize(prueba);
    if (leido.tamano != TAMANO_ESTADO)
        throw BadRecord("Training state holds the record size " + std::to_string(leido.tamano));
    cursor = prueba;
    static_cast<ReglasEstadoData&>(*this) = leido;
    return cursor;
}

// ---- construction and slots ---------------------------------------------------------------

ReglasEntrenamientoPool::ReglasEntrenamientoPool(const std::string& nombre, const std::string& familia)
    : ReglasBillar(&estadoEntrenamiento, nombre, familia, 16, 1, {}) {
    // The pass option and the nineteen of the paged menu; at most ten are offered at once.
    limiteDefinicionesTurno = NUM_CLAVES + 1;
}

void ReglasEntrenamientoPool::reiniciarEstado() {
    estadoEntrenamiento.reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasEntrenamientoPool::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataEntrenamientoPool>(estadoEntrenamiento);
}

void ReglasEntrenamientoPool::registrarOpcionesTurno() {
    for (const OpcionMenu& o : kOpciones) definirOpcionTurno(o.clave, o.valor, diccionarioReglas.getText(o.texto));
}

bool ReglasEntrenamientoPool::procesarComando(std::int32_t indice, bool) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= opcionesTurnoActivas.size()) return false;
    std::int32_t nueva = -1;
    switch (opcionesTurnoActivas[static_cast<std::size_t>(indice)].clave) {
        case PAGINA_RACKS:
            nueva = RACKS;
            break;
        case PAGINA_DISTANCIAS:
            nueva = DISTANCIAS;
            break;
        case PAGINA_DOS:
            nueva = SEGUNDA;
            break;
        case VOLVER:
            nueva = PRINCIPAL;
            break;
        default:
            break;
    }
    if (nueva >= 0) {
        pagina = static_cast<std::uint8_t>(nueva);
        reconstruirMenu();
        // The match stores the player's value into this entry of the new list.
        if (static_cast<std::size_t>(indice) < opcionesTurnoActivas.size())
            opcionesTurnoActivas[static_cast<std::size_t>(indice)].elegida = 0;
    }
    return true;
}

void ReglasEntrenamientoPool::reconstruirMenu() {
    opcionesTurnoActivas.clear();
    activarOpcionTurno(REPETIR);
    switch (pagina) {
        case RACKS: {
            activarOpcionTurno(VOLVER);
            activarOpcionTurno(ALEATORIO);
            // A rack is offered only when the rule set has the balls for it.
            const std::array<std::pair<std::uint8_t, std::int32_t>, 7> racks{{{LIMPIAR, 0},
                                                                              {RACK_CUARTO, 3},
                                                                              {RACK_TERCERO, 6},
                                                                              {RACK_SEGUNDO, 7},
                                                                              {RACK_COMPLETO, 8},
                                                                              {RACK_9BALL, 9},
                                                                              {RACK_10BALL, 10}}};
            for (const auto& [clave, masDe] : racks)
                if (numBolas > masDe) activarOpcionTurno(clave);
            break;
        }
        case SEGUNDA:
            for (std::uint8_t c : {VOLVER, DOS_BANDAS, SIN_EFECTO_A, SIN_EFECTO_B}) activarOpcionTurno(c);
            break;
        case DISTANCIAS:
            for (std::uint8_t c : {VOLVER, DISTANCIA_1, DISTANCIA_2, DISTANCIA_3}) activarOpcionTurno(c);
            break;
        default:
            for (std::uint8_t c : {PAGINA_RACKS, PAGINA_DOS, PAGINA_DISTANCIAS}) activarOpcionTurno(c);
            break;
    }
}

void ReglasEntrenamientoPool::prepararSaque(RackBolas& bolas) {
    herramientas.reset();
    pagina = PRINCIPAL;
    reiniciarBolasRack(bolas);
    rackPorTamano(bolas);
    reconstruirMenu();
    todasColocables(bolas);
    estadoEntrenamiento.bolas = bolas;
}

void ReglasEntrenamientoPool::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas,
                                          const RackBolas& bolasAlGolpe, const RackBolas&) {
    reconstruirMenu();
    if (aplicarHerramienta(bolas, bolasAlGolpe)) return;
    if (blancaPerdida) blancaALaCabecera(bolas);
    todasColocables(bolas);
    estadoEntrenamiento.bolas = bolasAlGolpe;
}

void ReglasEntrenamientoPool::colocarBolas(RackBolas& bolas) {
    const auto objeto = static_cast<std::int32_t>(bolas.balls.size()) - 1;
    rackTriangulo(bolas, std::min(objeto, OBJETO_COMPLETO), {{0, 0}, {1, 1}});
}

void ReglasEntrenamientoPool::reiniciarDatosTiro(RackBolas&) {
    herramientas.reset();
    blancaPerdida = false;
}

void ReglasEntrenamientoPool::registrarEventos(const std::vector<EventoTurno>& eventos) {
    herramientas.reset();
    for (const OpcionTurno& o : opcionesTurnoActivas)
        if (o.elegida && o.clave < NUM_CLAVES) herramientas.set(o.clave);
    leerTiroYBlanca(eventos, blancaPerdida, tiroRepetir);
}

bool ReglasEntrenamientoPool::aplicarHerramienta(RackBolas& bolas, const RackBolas&) {
    std::int32_t elegida = -1;
    for (std::uint8_t clave : kPrioridad) {
        if (herramientas.test(clave)) {
            elegida = clave;
            break;
        }
    }
    switch (elegida) {
        case RACK_COMPLETO:
            colocarBolas(bolas);
            break;
        case RACK_9BALL:
            rack9Ball(bolas);
            break;
        case RACK_SEGUNDO:
            rackTriangulo(bolas, OBJETO_SEGUNDO, {{0, 0}, {1, 1}});
            break;
        case RACK_TERCERO:
            rackTriangulo(bolas, OBJETO_TERCERO, {{0, 0}, {1, 1}});
            break;
        case RACK_10BALL:
            rack10Ball(bolas);
            break;
        case RACK_CUARTO:
            rackTriangulo(bolas, OBJETO_CUARTO, {{0, 0}, {1, 1}});
            break;
        case LIMPIAR:
            limpiarMesa(bolas);
            break;
        case REPETIR:
            repetir(bolas);
            break;
        case DISTANCIA_1:
        case DISTANCIA_2:
        case DISTANCIA_3:
            ejercicioDistancia(bolas, elegida - DISTANCIA_1 + 1);
            break;
        case DOS_BANDAS:
            dosBolasBandas(bolas);
            break;
        case ALEATORIO:
            disposicionAleatoria(bolas);
            break;
        default:
            break;
    }
    todasColocables(bolas);
    return elegida >= 0;
}

// ---- tools --------------------------------------------------------------------------------

void ReglasEntrenamientoPool::rackPorTamano(RackBolas& bolas) {
    const auto n = static_cast<std::int32_t>(bolas.balls.size());
    if (n == 16)
        colocarBolas(bolas);
    else if (n >= 11)
        rack10Ball(bolas);
    else if (n == 10)
        rack9Ball(bolas);
    else if (n >= 8)
        rackTriangulo(bolas, OBJETO_SEGUNDO, {{0, 0}, {1, 1}});
    else if (n == 7)
        rackTriangulo(bolas, OBJETO_TERCERO, {{0, 0}, {1, 1}});
    else if (n >= 4)
        rackTriangulo(bolas, OBJETO_CUARTO, {{0, 0}, {1, 1}});
    else
        limpiarMesa(bolas);
}

void ReglasEntrenamientoPool::rackTriangulo(RackBolas& bolas, std::int32_t objeto, const RackBolas::MapaFijo& fijos) {
    // A set too small for the rack gets the rack its size allows.
    if (objeto < 1 || static_cast<std::size_t>(objeto) >= bolas.balls.size()) {
        if (bolas.balls.size() < 4) return limpiarMesa(bolas);
        objeto = static_cast<std::int32_t>(bolas.balls.size()) - 1;
    }
    RackBolas::MapaFijo dentro;
    for (const auto& [bola, posicion] : fijos)
        if (bola <= objeto && posicion <= objeto) dentro[bola] = posicion;
    RackBolas::Orden orden = bolas.reiniciarRack(objeto + 1);
    RackBolas::barajar(orden, dentro);
    bolas.situarBolas(orden, objeto, Vector3d(0.0, largoMesa / 4.0, 0.0));
    blancaALaCabecera(bolas);
}

void ReglasEntrenamientoPool::rack9Ball(RackBolas& bolas) {
    if (bolas.balls.size() < 10) return rackPorTamano(bolas);
    bolas.colocarEnPlantilla9Ball(largoMesa, utiles_random::rulesGenerator(), false, 0, &zonaMesa);
}

void ReglasEntrenamientoPool::rack10Ball(RackBolas& bolas) {
    if (bolas.balls.size() < 11) return rackPorTamano(bolas);
    rackTriangulo(bolas, 10, {{0, 0}, {1, 1}, {10, 5}});
}

void ReglasEntrenamientoPool::limpiarMesa(RackBolas& bolas) {
    quitarBolasObjeto(bolas);
    blancaALaCabecera(bolas);
}

void ReglasEntrenamientoPool::repetir(RackBolas& bolas) {
    if (estadoEntrenamiento.bolas.balls.size() == bolas.balls.size()) bolas = estadoEntrenamiento.bolas;
    if (tiroRepetir) setTiroGuardado(*tiroRepetir);
}

void ReglasEntrenamientoPool::ejercicioDistancia(RackBolas& bolas, std::int32_t ejercicio) {
    static constexpr std::array<std::array<double, 2>, 3> kDistancias{{{0.15, 0.2}, {0.4, 0.4}, {0.6, 0.6}}};
    const auto [a, b] = kDistancias.at(static_cast<std::size_t>(ejercicio - 1));
    const double d = 2.0 * radioBola;
    const double r1 = azar(-a / 4.0, a / 4.0);
    const double r2 = azar(-a / 4.0, a / 4.0);
    quitarBolasObjeto(bolas);
    if (!bolas.balls.empty()) bolas.balls[0].pocketed = true;
    poner(bolas, 1, Vector3d(0.0, 0.0, 0.0));
    poner(bolas, 0, Vector3d(0.5, -1.0, 0.0).normalized() * (d + a + r1));
    poner(bolas, 2, Vector3d(-0.5, 1.0, 0.0).normalized() * (d + b + r2));
}

void ReglasEntrenamientoPool::dosBolasBandas(RackBolas& bolas) {
    const double r = radioBola + HOLGURA_BANDA;
    const double mitadAncho = anchoMesa / 2.0;
    const double mitadLargo = largoMesa / 2.0;
    // One ball near each long cushion (at most 80 % of the half width in from it), both at
    // least 2.5 ball radii off the middle of the table's length.
    const auto punto = [&](double lado) {
        const double x = lado * azar(0.2 * mitadAncho, mitadAncho - r);
        const double y = azar(2.5 * radioBola, mitadLargo - r) * (azar(0.0, 1.0) < 0.5 ? -1.0 : 1.0);
        return Vector3d(x, y, 0.0);
    };
    const double lado = azar(0.0, 1.0) < 0.5 ? -1.0 : 1.0;
    quitarBolasObjeto(bolas);
    if (!bolas.balls.empty()) bolas.balls[0].pocketed = true;
    poner(bolas, 1, punto(lado));
    poner(bolas, 0, punto(-lado));
}

void ReglasEntrenamientoPool::disposicionAleatoria(RackBolas& bolas) {
    const double r = radioBola + HOLGURA_BANDA;
    const double x = anchoMesa / 2.0 - r;
    const double y = largoMesa / 2.0 - r;
    // The search for a free place stays within the same margin of the cushions.
    ZonaBolaEnMano zona = zonaBolaEnMano;
    zona[0] = Vector3d(anchoMesa - 2.0 * HOLGURA_BANDA, largoMesa - 2.0 * HOLGURA_BANDA, 0.0);
    quitarBolasObjeto(bolas);
    for (std::size_t i = 1; i < bolas.balls.size(); ++i)
        reponerBola(Vector3d(azar(-x, x), azar(-y, y), 0.0), zona, static_cast<std::int32_t>(i), bolas);
}

void ReglasEntrenamientoPool::todasColocables(RackBolas& bolas) {
    for (Bola& b : bolas.balls) {
        b.hasPlacementArea = true;
        b.setPlacementArea(&zonaMesa);
    }
}

void ReglasEntrenamientoPool::poner(RackBolas& bolas, std::int32_t n, const Vector3d& punto) {
    if (n < 0 || static_cast<std::size_t>(n) >= bolas.balls.size()) return;
    reponerBola(punto, zonaBolaEnMano, n, bolas);
}

void ReglasEntrenamientoPool::quitarBolasObjeto(RackBolas& bolas) {
    for (std::size_t i = 1; i < bolas.balls.size(); ++i) {
        Bola& b = bolas.balls[i];
        b.detener();
        b.pocketed = true;
        b.position = FUERA_DE_MESA;
    }
}

void ReglasEntrenamientoPool::blancaALaCabecera(RackBolas& bolas) { poner(bolas, 0, Vector3d(0.0, -largoMesa / 4.0, 0.0)); }

// ---- UK pool ------------------------------------------------------------------------------

ReglasEntrenamientoUKPool::ReglasEntrenamientoUKPool(const std::string& nombre, const std::string& familia)
    : ReglasEntrenamientoPool(nombre, familia) {}

void ReglasEntrenamientoUKPool::registrarOpcionesTurno() {
    definirOpcionTurno(UK_REPETIR, 1, diccionarioReglas.getText(2));
    definirOpcionTurno(UK_RACK, 1, diccionarioReglas.getText(7));
    definirOpcionTurno(UK_LIMPIAR, 1, diccionarioReglas.getText(3));
    definirOpcionTurno(UK_ALEATORIO, 1, diccionarioReglas.getText(22));
}

void ReglasEntrenamientoUKPool::colocarBolas(RackBolas& bolas) {
    if (bolas.balls.size() < 16) return ReglasEntrenamientoPool::colocarBolas(bolas);
    bolas.colocarEnPlantillaBlackball(largoMesa);
    poner(bolas, 0, bolas.balls[0].position);
}

void ReglasEntrenamientoUKPool::reconstruirMenu() {
    opcionesTurnoActivas.clear();
    for (std::uint8_t c : {UK_REPETIR, UK_RACK, UK_LIMPIAR, UK_ALEATORIO}) activarOpcionTurno(c);
}

bool ReglasEntrenamientoUKPool::aplicarHerramienta(RackBolas& bolas, const RackBolas&) {
    bool aplicada = true;
    if (herramientas.test(UK_REPETIR))
        repetir(bolas);
    else if (herramientas.test(UK_RACK))
        colocarBolas(bolas);
    else if (herramientas.test(UK_LIMPIAR))
        limpiarMesa(bolas);
    else if (herramientas.test(UK_ALEATORIO))
        disposicionAleatoria(bolas);
    else
        aplicada = false;
    todasColocables(bolas);
    return aplicada;
}
