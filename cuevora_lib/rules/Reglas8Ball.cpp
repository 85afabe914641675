#include "rules/Reglas8Ball.h"

#include <algorithm>
#include <limits>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/Audience8Ball.h"
#include "rules/DibujanteReglas.h"
#include "rules/PasosReglasPool.h"

namespace {

// A draw of the rules' generator mapped to [0, 1).
double fraccion(std::uint32_t u) { return static_cast<double>(u) / 4294967296.0; }

// The ball of number `numero` in the set, or null when the set has no such ball.
Bola* bolaNumero(RackBolas& bolas, std::int32_t numero) {
    if (numero < 0 || static_cast<std::size_t>(numero) >= bolas.balls.size()) return nullptr;
    return &bolas.balls[static_cast<std::size_t>(numero)];
}

const Bola* bolaNumero(const RackBolas& bolas, std::int32_t numero) {
    if (numero < 0 || static_cast<std::size_t>(numero) >= bolas.balls.size()) return nullptr;
    return &bolas.balls[static_cast<std::size_t>(numero)];
}

// What the eight-ball crowd reads of the rule set: the open table and the groups.
class Estado8BallDeReglas : public Audience8Ball::Estado8Ball {
public:
    explicit Estado8BallDeReglas(const Reglas8Ball& reglas) : reglas_(reglas) {}
    bool mesaAbierta() const override { return reglas_.estado8.mesaAbierta != 0; }
    std::int32_t grupoJugador(std::int32_t lado) const override {
        return reglas_.estado8.grupo[static_cast<std::size_t>(lado) & 1u];
    }

private:
    const Reglas8Ball& reglas_;
};

// The turn options whose choice the state record keeps between shots.
using Estado8 = Reglas8Ball::ReglasEstadoData8ball;
constexpr ReglasBillar::OpcionEnEstado<Estado8> kOpcionesEnEstado[] = {
    {Reglas8Ball::OPCION_RECOLOCAR_MISMO, &Estado8::recolocarMismoLado},
    {Reglas8Ball::OPCION_RECOLOCAR_OTRO, &Estado8::recolocarOtroLado},
    {Reglas8Ball::OPCION_SEGURIDAD, &Estado8::seguridad},
};

}  // namespace

AudienceBehaviour* Reglas8Ball::crearPublico() {
    return new Audience8Ball(this, std::make_unique<Estado8BallDeReglas>(*this));
}

// ---- state record -----------------------------------------------------------------------------

Reglas8Ball::ReglasEstadoData8ball::ReglasEstadoData8ball() {
    reiniciar();
    tamano = TAMANO_8BALL;
}

void Reglas8Ball::ReglasEstadoData8ball::reiniciar() {
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 0;
    mesaAbierta = 1;
    grupo = {0, 0};
    bolasRestantes = {7, 7};
    recolocarMismoLado = 0;
    recolocarOtroLado = 0;
    seguridad = 0;
}

ByteVector& Reglas8Ball::ReglasEstadoData8ball::serialize(ByteVector& out) const {
    ReglasEstadoData::serialize(out);
    writeValue(out, mesaAbierta);
    writeBytes(out, grupo.data(), grupo.size());
    writeBytes(out, bolasRestantes.data(), bolasRestantes.size());
    writeValue(out, recolocarMismoLado);
    writeValue(out, recolocarOtroLado);
    return writeValue(out, seguridad);
}

ByteCursor& Reglas8Ball::ReglasEstadoData8ball::deserialize(ByteCursor& cursor) {
    cursor.require(TAMANO_SERIE);
    ReglasEstadoData8ball leido(*this);
    leido.ReglasEstadoData::deserialize(cursor);
    leido.mesaAbierta = cursor.read<std::uint8_t>();
    cursor.readBytes(leido.grupo.data(), leido.grupo.size());
    cursor.readBytes(leido.bolasRestantes.data(), leido.bolasRestantes.size());
    leido.recolocarMismoLado = cursor.read<std::uint8_t>();
    leido.recolocarOtroLado = cursor.read<std::uint8_t>();
    leido.seguridad = cursor.read<std::uint8_t>();

    if (leido.tamano != TAMANO_8BALL)
        throw BadRecord("Eight-ball state holds the record size " + std::to_string(leido.tamano));
    for (std::uint8_t g : leido.grupo) {
        if (g > GRUPO_RAYADAS) throw BadRecord("Eight-ball state names group " + std::to_string(g));
    }
    for (std::uint8_t n : leido.bolasRestantes) {
        if (n > 7) throw BadRecord("Eight-ball state leaves " + std::to_string(n) + " balls in a group");
    }
    *this = leido;
    return cursor;
}

// ---- construction ---------------------------------------------------------------------------

Reglas8Ball::Reglas8Ball(const std::string& nombre, const std::string& familia, bool cantarTiros_)
    : ReglasBillar(&estado8, nombre, familia, 16, 2, {}), cantarTiros(cantarTiros_ ? 1 : 0) {
    estado8.reiniciar();
    estado8.tamano = ReglasEstadoData8ball::TAMANO_8BALL;
    datosTiro.reiniciar();
}

Reglas8Ball::~Reglas8Ball() = default;

// ---- slots ----------------------------------------------------------------------------------

bool Reglas8Ball::cargarGfx(bool, const std::vector<std::string>&) {
    hudBolas = crearIconos(IconosHUD::Tipo::numerados, escalaHUD);
    limiteHUD = 0.0f;
    return true;
}

bool Reglas8Ball::descargarGfx() {
    hudBolas.reset();
    ReglasBillar::descargarGfx();
    return true;
}

void Reglas8Ball::cambiarEscalaHUD(float escala) {
    if (hudBolas) hudBolas = crearIconos(IconosHUD::Tipo::numerados, escala);
}

Reglas8Ball::TiraHUD Reglas8Ball::tiraHUD(float ancho, float alto) const {
    TiraHUD t;
    const float a = hudMargen;
    const float b = escalaHUD;
    const float c = 14.0f * b;  // icon size
    t.limiteHUD = alto - a - 2.0f * c - 12.0f * b;
    t.fondo = {hudX, alto - a, hudX + hudAncho, t.limiteHUD};

    const float paso = 5.0f * b + 2.0f * c;
    const float fila = static_cast<float>(numBolas) * paso;
    const float x0 = (ancho - fila) / 2.0f;
    const float y = alto - (6.0f * b + a + c);
    if (const RackBolas* bolas = contextoGrafico) {
        for (std::int32_t h = 1; h < numBolas; ++h) {
            const auto it = coloresBolasHUD.find(h);
            if (it == coloresBolasHUD.end() || it->second.empty()) continue;
            const Bola* bola = bolaNumero(*bolas, h);
            const float alfa = bola && !bola->pocketed && !bola->offTable ? 0.85f : 0.1f;
            const auto& color = it->second.front();
            t.iconos.push_back({h, x0 + static_cast<float>(h) * paso, y, c, {color[0], color[1], color[2], alfa}});
        }
    }
    if (!estado8.mesaAbierta) {
        const std::int32_t lado = estado8.jugador;
        const std::uint8_t g = lado == 0 || lado == 1 ? estado8.grupo[static_cast<std::size_t>(lado)] : GRUPO_LISAS;
        // The tip touches the row's end; the base, c high, lies 8b outside it.
        const float punta = g == GRUPO_LISAS ? x0 : x0 + fila;
        const float base = g == GRUPO_LISAS ? punta - 8.0f * b : punta + 8.0f * b;
        t.hayMarca = true;
        t.marca = {{{base, y + c / 2.0f}, {base, y - c / 2.0f}, {punta, y}}};
    }
    return t;
}

void Reglas8Ball::dibujarOverlayReglas() {
    DibujanteReglas* d = getDibujante();
    if (!d) return;
    const TiraHUD t = tiraHUD(d->anchoPantalla(), d->altoPantalla());
    limiteHUD = t.limiteHUD;
    dibujarTiraHUD(*d, t, hudBolas.get(), {});
}

bool Reglas8Ball::bolaEnManoEnTodaLaMesa() { return true; }
float Reglas8Ball::getLimiteHUD() { return limiteHUD; }

bool Reglas8Ball::nominarBola(std::int32_t n) {
    // Numbers beyond the set are never balls of the game.
    if (n < 1 || n >= numBolas) return false;
    bool acepta = false;
    if (!estado8.mesaAbierta) {
        const std::size_t lado = ladoActual();
        const std::uint8_t g = estado8.grupo[lado];
        const bool quedan = estado8.bolasRestantes[g] != 0;
        if (!quedan) acepta = n == BOLA_OCHO;
        else if (g == GRUPO_LISAS) acepta = n >= 1 && n <= 7;
        else acepta = n >= 9;
    } else {
        acepta = !estado8.saque && n != BOLA_OCHO;
    }
    if (acepta) estado8.bolaNominada = static_cast<std::int8_t>(n);
    return acepta;
}

bool Reglas8Ball::usaNominacionBola() { return cantarTiros != 0; }

std::vector<std::int32_t> Reglas8Ball::getBolasNominables(const RackBolas& bolas) {
    std::vector<std::int32_t> numeros;
    const auto enJuego = [&](std::int32_t n) {
        const Bola* b = bolaNumero(bolas, n);
        return b && b->estaEnJuego();
    };
    if (!estado8.mesaAbierta || estado8.saque) {
        // Before the groups are assigned every side's group value is 0: a break lists solids.
        const std::uint8_t g = estado8.grupo[ladoActual()];
        const std::int32_t desde = g == GRUPO_LISAS ? 1 : 9;
        for (std::int32_t n = desde; n < desde + 7; ++n)
            if (enJuego(n)) numeros.push_back(n);
        if (estado8.bolasRestantes[g] == 0 && enJuego(BOLA_OCHO)) numeros.push_back(BOLA_OCHO);
        std::sort(numeros.begin(), numeros.end());
    } else {
        for (std::int32_t n = 1; n < static_cast<std::int32_t>(bolas.balls.size()); ++n)
            if (n != BOLA_OCHO && enJuego(n)) numeros.push_back(n);
    }
    return numeros;
}

bool Reglas8Ball::permiteMoverBola(std::int32_t) { return false; }
bool Reglas8Ball::usaNominacionTronera() { return cantarTiros != 0; }

void Reglas8Ball::reiniciarEstado() {
    estado8.reiniciar();
    refrescarConfiguracion();
}

void Reglas8Ball::dibujarMarcasMesa() { PasosReglasPool::dibujarMarcas8Ball(*this); }

void Reglas8Ball::escribirOpcionesTurno() { escribirElegidas(estado8, kOpcionesEnEstado); }

void Reglas8Ball::leerOpcionesTurno(ReglasEstadoData& destino) const {
    auto* e = dynamic_cast<ReglasEstadoData8ball*>(&destino);
    if (e) leerElegidas(*e, kOpcionesEnEstado, false);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> Reglas8Ball::copiarEstado() const {
    return std::make_unique<ReglasEstadoData8ball>(estado8);
}

void Reglas8Ball::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_RECOLOCAR_MISMO, 1, diccionarioReglas.getText(TEXTO_RECOLOCAR_MISMO));
    definirOpcionTurno(OPCION_RECOLOCAR_OTRO, 1, diccionarioReglas.getText(TEXTO_RECOLOCAR_OTRO));
    definirOpcionTurno(OPCION_SEGURIDAD, 0, diccionarioReglas.getText(TEXTO_SEGURIDAD));
}

void Reglas8Ball::actualizarTextoEstado() {
    std::int32_t id = ESTADO_SAQUE;
    if (estado8.saque) {
        id = ESTADO_SAQUE;
    } else if (estado8.mesaAbierta) {
        id = ESTADO_MESA_ABIERTA;
    } else {
        const std::uint8_t g = estado8.grupo[ladoActual()];
        if (estado8.bolasRestantes[g] == 0) id = ESTADO_BOLA_OCHO;
        else id = g == GRUPO_LISAS ? ESTADO_LISAS : ESTADO_RAYADAS;
    }
    textoEstado = diccionarioAyuda.getText(id);
}

void Reglas8Ball::prepararSaque(RackBolas& bolas) { PasosReglasPool::prepararSaqueCocina(*this, bolas); }

RegistroJugador Reglas8Ball::normalizarRegistroJugador(const RegistroJugador&) {
    RegistroJugador r;  // the base's empty record
    r.ballsPocketed = 0;
    r.reservado = 0;
    r.ballsOnBreak = 0;
    r.shotsSpecialBall = 0;
    r.madeSpecialBall = 0;
    r.specialBallOnBreak = 0;
    return r;
}

// ---- racking ---------------------------------------------------------------------------------

void Reglas8Ball::colocarBolas(RackBolas& bolas) {
    auto& generador = utiles_random::rulesGenerator();
    const std::int32_t rayada = 9 + static_cast<std::int32_t>(generador.draw() % 7);
    const std::int32_t lisa = 1 + static_cast<std::int32_t>(generador.draw() % 7);
    // Rack positions from 1 at the apex: 5 the middle of the third row, 11 and 15 the back
    // corners.
    bolas.colocarEnPlantilla({{rayada, 11}, {lisa, 15}, {BOLA_OCHO, 5}}, largoMesa);

    Bola& blanca = bolas.balls[0];
    blanca.position = Vector3d(0.0, -largoMesa / 4.0, 0.0);
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zonaCocina);

    const std::size_t n = std::min(bolas.balls.size(), static_cast<std::size_t>(numBolas));
    for (std::size_t i = 1; i < n; ++i) {
        if (static_cast<std::int32_t>(i) == BOLA_OCHO) continue;
        Bola& bola = bolas.balls[i];
        bola.factors.z = 0.75 + fraccion(generador.draw()) * 0.5833333333333333;
        bola.factors.y = 0.75 + fraccion(generador.draw()) * 0.5833333333333333;
        bola.factors.x = 0.75 + fraccion(generador.draw()) * 0.5833333333333333;
    }
    estado8.bolasRestantes = {7, 7};
}

// ---- shot events ------------------------------------------------------------------------------

void Reglas8Ball::reiniciarDatosTiro(RackBolas&) {
    datosTiro.reiniciar();
    estado8.recolocarMismoLado = 0;
    estado8.recolocarOtroLado = 0;
    estado8.seguridad = 0;
}

void Reglas8Ball::registrarEventos(const std::vector<EventoTurno>& eventos) {
    auto& t = datosTiro;
    for (const EventoTurno& evento : eventos) {
        const std::int32_t b = t.anotarEvento(evento, estado8.saque != 0, Reglas8BallTurnState::Recuento::cadaBolaUnaVez);
        if (evento.tipo() == EV_GOLPE_TACO) ++registro(ladoActual()).shotsMade;
        if (b < 0) continue;
        const bool embocada = evento.tipo() == EV_BOLA_EMBOCADA;
        if (embocada && !cantarTiros) {
            // The first legal pot of the shot counts as called.
            const std::int32_t primera = t.primeraBolaTocada;
            const bool mismoGrupo =
                b != BOLA_OCHO && primera != BOLA_OCHO && primera >= 0 && grupoDe(b) == grupoDe(primera);
            if ((!estado8.mesaAbierta || mismoGrupo) && nominarBola(b))
                estado8.troneraNominada =
                    static_cast<std::int8_t>(std::min<std::int32_t>(t.tronera[static_cast<std::size_t>(b)], 127));
        }
        if (b != 0 && b != BOLA_OCHO) {
            const std::uint8_t g = grupoDe(b);
            if (estado8.bolasRestantes[g] > 0) --estado8.bolasRestantes[g];
            if (embocada) ++t.embocadasGrupo[g];
        }
    }
}

// ---- judging -----------------------------------------------------------------------------------

void Reglas8Ball::faltaConBlanca(std::int32_t texto, bool cocina) {
    if (!estado8.falta) ++registro(ladoActual()).fouls;
    estado8.bolaEnManoCocina = cocina ? 1 : 0;
    estado8.textoFalta = texto;
    estado8.falta = 1;
}

bool Reglas8Ball::bolaCantadaEntro() const {
    const std::int32_t bola = estado8.bolaNominada;
    if (!Reglas8BallTurnState::numeroValido(bola) || estado8.troneraNominada < 1) return false;
    const auto i = static_cast<std::size_t>(bola);
    return datosTiro.embocada[i] && datosTiro.tronera[i] == estado8.troneraNominada;
}

void Reglas8Ball::reponerBlanca(RackBolas& bolas) {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    reponerBola(Vector3d(0.0, -largoMesa / 4.0, 0.0), zonaBolaEnMano, static_cast<std::int32_t>(bolas.cueBallIndex),
                bolas);
}

void Reglas8Ball::bolaEnMano(RackBolas& bolas, Area& zona) const {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zona);
}

void Reglas8Ball::sumarSerie(std::size_t lado, std::int32_t n) {
    RegistroJugador& r = registro(lado);
    r.ballsPocketed += n;
    r.serieActual += n;
    r.maxRun = std::max(r.maxRun, r.serieActual);
}

void Reglas8Ball::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                              const RackBolas&) {
    const std::size_t tirador = ladoActual();

    // 1. A re-rack chosen after an illegal break (or the 8 on the break).
    if (estado8.recolocarMismoLado || estado8.recolocarOtroLado) {
        if (estado8.recolocarOtroLado) pasarTurno();
        estado8.bolaNominada = -1;
        estado8.troneraNominada = -1;
        estado8.saque = 1;
        colocarBolas(bolas);
        return;
    }

    // 2. Called shots may always be declared safeties.
    if (cantarTiros) activarOpcionTurno(OPCION_SEGURIDAD);

    if (estado8.saque) {
        evaluarSaque(bolas);
    } else {
        // a. A ball off the table; the 8 off the table loses the game.
        if (datosTiro.numFueraMesa > 0) {
            faltaConBlanca(FALTA_BOLA_FUERA, estado8.falta && estado8.bolaEnManoCocina);
            if (datosTiro.fueraMesa[0]) reponerBlanca(bolas);
            if (datosTiro.fueraMesa[BOLA_OCHO]) {
                pasarTurno();
                finalizarPartida();
                return;
            }
        }
        // b. The cue ball pocketed.
        if (datosTiro.embocada[0]) {
            faltaConBlanca(FALTA_BLANCA_EMBOCADA, estado8.falta && estado8.bolaEnManoCocina);
            reponerBlanca(bolas);
        }
        // c, d. No ball hit; nothing pocketed and no ball at a cushion after the contact.
        if (datosTiro.primeraBolaTocada < 0 || datosTiro.numContactos == 0) registrarFalta(true, FALTA_SIN_CONTACTO);
        if (datosTiro.numEmbocadas == 0 && datosTiro.numBolasBanda == 0) registrarFalta(true, FALTA_SIN_BANDA);

        if (estado8.mesaAbierta) evaluarMesaAbierta(bolas, bolasAlGolpe, tirador);
        else evaluarConGrupos(bolas, tirador);
        if (estado8.juegoTerminado) return;
    }

    // 5. Common end.
    if (turnoPasado) registro(tirador).serieActual = 0;
    if (!estado8.falta) estado8.bolaEnManoCocina = 0;
    if (Bola* ocho = bolaNumero(bolas, BOLA_OCHO)) setTripleCoefficient(*ocho, 0.2);
    estado8.saque = 0;
    estado8.bolaNominada = -1;
    estado8.troneraNominada = -1;
}

void Reglas8Ball::evaluarSaque(RackBolas& bolas) {
    const std::size_t rompe = ladoActual();
    auto& t = datosTiro;

    // a. The breaker's visit.
    ++registro(rompe).turns;
    registro(rompe).breakGame = 1;

    // b. The 8 goes back to the foot spot; a break that pots nothing and drives fewer than four
    // object balls to a cushion is illegal. The 8 driven off the table is spotted too: a game
    // without the 8 could never end.
    bool ilegal = false;
    if (t.embocada[BOLA_OCHO] || t.fueraMesa[BOLA_OCHO]) {
        if (bolaNumero(bolas, BOLA_OCHO))
            reponerBola(Vector3d(0.0, largoMesa / 4.0, 0.0), zonaBolaEnMano, BOLA_OCHO, bolas);
        activarOpcionTurno(OPCION_RECOLOCAR_MISMO);
    } else if (t.numEmbocadas == 0 && t.numBolasBanda < 4) {
        if (!estado8.falta) {
            mostrarMensaje(MENSAJE_SAQUE_ILEGAL);
            ilegal = true;
        }
        activarOpcionTurno(OPCION_RECOLOCAR_MISMO);
        activarOpcionTurno(OPCION_RECOLOCAR_OTRO);
    }

    // c, d. The cue ball pocketed, a ball off the table.
    if (t.embocada[0]) {
        faltaConBlanca(FALTA_BLANCA_EMBOCADA, true);
        reponerBlanca(bolas);
    }
    if (t.numFueraMesa > 0 && !estado8.falta) {
        faltaConBlanca(FALTA_BOLA_FUERA, true);
        if (t.fueraMesa[0]) reponerBlanca(bolas);
    }

    if (estado8.falta) {
        // e. The other side comes to the table with the cue ball on the head spot.
        pasarTurno();
        ++registro(ladoActual()).turns;
        reponerBlanca(bolas);
        if (!ilegal) bolaEnMano(bolas, zonaCocina);
    } else if (t.numEmbocadas == 0) {
        // f. Nothing pocketed: the turn passes.
        pasarTurno();
        ++registro(ladoActual()).turns;
    } else {
        // The breaker stays at the table; the table stays open.
        registro(rompe).ballsOnBreak = t.numEmbocadas;
        sumarSerie(rompe, t.numEmbocadas);
    }
}

void Reglas8Ball::evaluarMesaAbierta(RackBolas& bolas, const RackBolas& bolasAlGolpe, std::size_t tirador) {
    auto& t = datosTiro;
    if (t.primeraBolaTocada == BOLA_OCHO) registrarFalta(true, FALTA_OCHO_PRIMERO);
    if (estado8.bolaEnManoCocina) {
        // In hand behind the head string: the first ball hit must have lain beyond it.
        const Bola* primera = bolaNumero(bolasAlGolpe, t.primeraBolaTocada);
        if (primera && primera->position.y < -largoMesa / 4.0) registrarFalta(true, FALTA_COCINA);
        estado8.bolaEnManoCocina = 0;
    }
    if (t.embocada[BOLA_OCHO]) {
        faltaConBlanca(FALTA_OCHO_EMBOCADO, estado8.bolaEnManoCocina);
        pasarTurno();
        finalizarPartida();
        return;
    }

    bool sigue = false;
    if (bolaCantadaEntro() && !estado8.seguridad && !estado8.falta) {
        // The called pot closes the table: the shooter takes the group of the called ball.
        const std::uint8_t g = grupoDe(estado8.bolaNominada);
        estado8.grupo[tirador] = g;
        estado8.grupo[1 - tirador] = static_cast<std::uint8_t>(1 - g);
        estado8.mesaAbierta = 0;
        sumarSerie(tirador, t.embocadasGrupo[g]);
        sigue = true;
    } else if (t.numEmbocadas > 0 && !estado8.seguridad && !estado8.falta) {
        mostrarMensaje(MENSAJE_SIN_CANTAR);
    }
    if (!sigue) {
        pasarTurno();
        ++registro(ladoActual()).turns;
    }
    if (estado8.falta) bolaEnMano(bolas, zonaMesa);
}

void Reglas8Ball::evaluarConGrupos(RackBolas& bolas, std::size_t tirador) {
    auto& t = datosTiro;
    const std::uint8_t g = estado8.grupo[tirador];
    // On the 8: the group was cleared before this shot.
    const bool enElOcho = estado8.bolasRestantes[g] == 0 && t.embocadasGrupo[g] == 0;

    if (t.primeraBolaTocada == BOLA_OCHO && !enElOcho) registrarFalta(true, FALTA_OCHO_PRIMERO);
    if (estado8.bolaNominada == BOLA_OCHO) ++registro(tirador).shotsSpecialBall;

    if (t.embocada[BOLA_OCHO]) {
        const bool enTroneraCantada = estado8.troneraNominada >= 1 && t.tronera[BOLA_OCHO] == estado8.troneraNominada;
        if (enElOcho && enTroneraCantada && t.primeraBolaTocada == BOLA_OCHO && !estado8.falta) {
            RegistroJugador& r = registro(tirador);
            r.madeSpecialBall = 1;
            sumarSerie(tirador, 1);
        } else {
            faltaConBlanca(FALTA_OCHO_EMBOCADO, estado8.bolaEnManoCocina);
            pasarTurno();
        }
        finalizarPartida();
        return;
    }

    if (!estado8.falta) {
        const std::int32_t primera = t.primeraBolaTocada;
        const bool buena = primera > 0 && (enElOcho ? primera == BOLA_OCHO : grupoDe(primera) == g);
        if (!buena) registrarFalta(true, FALTA_BOLA_EQUIVOCADA);
    }

    const bool cantada = bolaCantadaEntro();
    bool sigue = false;
    if (cantada && !estado8.falta) {
        sumarSerie(tirador, t.embocadasGrupo[g]);
        sigue = !estado8.seguridad;
    }
    if (!sigue) {
        if (t.embocadasGrupo[g] > 0 && !cantada && !estado8.seguridad && !estado8.falta) {
            mostrarMensaje(MENSAJE_SIN_CANTAR);
        }
        pasarTurno();
        ++registro(ladoActual()).turns;
        if (estado8.falta) bolaEnMano(bolas, zonaMesa);
    }
}

// ---- end of game and next target --------------------------------------------------------------

void Reglas8Ball::finalizarJuego() { PasosReglasPool::finalizarJuego8Ball(*this); }

void Reglas8Ball::resolverTurno(RackBolas& bolas) {
    if (estado8.mesaAbierta) {
        if (estado8.saque) estado8.bolaObjetivo = 10;
        else ReglasBillar::resolverTurno(bolas);
        return;
    }
    const std::uint8_t g = estado8.grupo[ladoActual()];
    if (estado8.bolasRestantes[g] == 0) {
        estado8.bolaObjetivo = BOLA_OCHO;
        return;
    }
    std::int32_t objetivo = 1;
    if (!bolas.balls.empty()) {
        const Vector3d centro = bolas.balls[0].position;
        double mejor = std::numeric_limits<double>::infinity();
        for (std::int32_t n = 8 * g + 1; n <= 8 * g + 7; ++n) {
            const Bola* b = bolaNumero(bolas, n);
            if (!b || !b->estaEnJuego()) continue;
            const Vector3d d = b->position - centro;
            const double d2 = d.dot(d);
            if (d2 < mejor) {
                mejor = d2;
                objetivo = n;
            }
        }
    }
    estado8.bolaObjetivo = static_cast<std::int8_t>(objetivo);
}
