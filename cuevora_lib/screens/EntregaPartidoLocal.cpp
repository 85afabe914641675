/*
 * Checks a local match set-up, turns it into a room record and a match-start record, and passes
 * both to the engine in that order. The refusal check is a separate step that the hand-over does
 * not run itself, so a caller asks for the reason first and goes on only when it is empty. The
 * set-up holds pointers to the chosen elements, and the records carry their identifiers as text.
 */
#include "screens/EntregaPartidoLocal.h"

#include <stdexcept>
#include <vector>

#include "foundation/ElementoJuego.h"
#include "match/JuegoBillar.h"
#include "physics/CueBall.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "players/DatosUsuarioSala.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"

namespace {

// A text fits a record field of `ancho` bytes when its NUL still fits.
bool cabe(const std::string& texto, std::size_t ancho) { return texto.size() < ancho; }

// A null element gives an empty name, so unset choices pass through the length checks and setTexto
// without being dereferenced.
std::string nombre(const ElementoJuego* e) { return e ? e->getIdentificador() : std::string(); }

// Gives 0 without a rule set, which the callers treat as "not two competitors".
int competidores(const LocalMatchSetup& s) { return s.rules.ruleSet ? s.rules.ruleSet->numJugadores : 0; }

DatosUsuarioSala usuarioDeLado(const LocalMatchSetup& s, int lado) {
    DatosUsuarioSala usuario;
    usuario.setTexto(DatosUsuarioSala::NOMBRE, DatosUsuarioSala::ANCHO_NOMBRE, nombre(s.players[lado]));
    // The computer-player mark and the per-player settings the restrictions reset to.
    usuario.bytes[DatosUsuarioSala::MARCA_IA] = s.ai[lado] ? 1 : 0;
    usuario.bytes[DatosUsuarioSala::LADO_VALOR_A] = 2;
    usuario.bytes[DatosUsuarioSala::LADO_BANDERA_A] = 1;
    usuario.bytes[DatosUsuarioSala::LADO_BANDERA_B] = 1;
    usuario.bytes[DatosUsuarioSala::LADO_VALOR_B] = 2;
    return usuario;
}

}  // namespace

// Both functions hold juego by reference, so it must outlive the returned value and every copy of
// it.
MotorPartidoLocal entregaDeJuego(JuegoBillar& juego) {
    MotorPartidoLocal motor;
    motor.entregarSala = [&juego](const DatosSalaJuego& sala) { return juego.parsearDatosSala(sala); };
    // Set up, the match wakes the local loop waiting in its menu state (prepararPartidaOnline
    // raises the view's flag itself). Nothing is acknowledged here on the view's behalf: by then
    // the loop may already stand in its next state, which only the view acknowledges.
    motor.entregarInicio = [&juego](const NetDatInitPartidoClient& inicio) { return juego.prepararPartidaOnline(inicio); };
    return motor;
}

// Tests run in order and the first failure is the one reported. Presence comes before length, so
// the player is told of a missing choice before an overlong name.
std::string motivoRechazo(const LocalMatchSetup& s) {
    if (!s.rules.ruleSet) return "Choose the rules of the match.";
    if (!s.table.table || !s.table.cloth) return "Choose a table and its cloth.";
    if (!s.ballset.ballSet) return "Choose a ball set.";
    if (!s.venue) return "Choose a venue.";
    if (!s.players[0]) return "Choose the first player.";
    // A second player is required only for exactly two competitors; with any other count an empty
    // second side is accepted.
    if (competidores(s) == 2 && !s.players[1]) return "Choose the second player.";
    const std::size_t ancho = DatosSalaJuego::ANCHO_NOMBRE;
    const std::vector<const ElementoJuego*> elementos{s.rules.ruleSet, s.table.table, s.table.cloth, s.ballset.ballSet,
                                                      s.ballset.cueBall, s.venue};
    for (const ElementoJuego* e : elementos)
        if (!cabe(nombre(e), ancho)) return "The name \"" + nombre(e) + "\" is too long.";
    // The colour is plain text and not an element, so the loop above cannot cover it.
    if (!cabe(s.table.clothColour, ancho)) return "The name \"" + s.table.clothColour + "\" is too long.";
    for (const Jugador* j : s.players)
        if (j && !cabe(nombre(j), DatosUsuarioSala::ANCHO_NOMBRE))
            return "The player name \"" + nombre(j) + "\" is too long.";
    return {};
}

DatosSalaJuego construirDatosSala(const LocalMatchSetup& s) {
    using D = DatosSalaJuego;
    D sala;
    sala.setTexto(D::REGLAS, D::ANCHO_NOMBRE, nombre(s.rules.ruleSet));
    sala.setTexto(D::MESA, D::ANCHO_NOMBRE, nombre(s.table.table));
    sala.setTexto(D::TAPETE, D::ANCHO_NOMBRE, nombre(s.table.cloth));
    sala.setTexto(D::COLOR_TAPETE, D::ANCHO_NOMBRE, s.table.clothColour);
    // The fraction is stored as whole hundredths, cut and not rounded: 0.375 gives 37.5 and is
    // written as 37.
    sala.escribir<std::uint16_t>(D::USO_TAPETE, static_cast<std::uint16_t>(static_cast<int>(s.table.clothUse * 100.0f)));
    // The competitor count takes the single byte right after the 16-bit cloth use.
    sala.bytes[D::USO_TAPETE + 2] = static_cast<std::uint8_t>(competidores(s));
    sala.setTexto(D::JUEGO_BOLAS, D::ANCHO_NOMBRE, nombre(s.ballset.ballSet));
    if (s.ballset.ballSet && s.ballset.ballSet->acceptCueBall) {
        if (!s.ballset.cueBall) throw std::runtime_error("Invalid cueball selection.");
        sala.setTexto(D::BOLA_BLANCA, D::ANCHO_NOMBRE, nombre(s.ballset.cueBall));
    } else if (s.ballset.ballSet) {
        // This changes the ball set itself through its pointer, although the set-up is const:
        // building the record has a side effect on the shared element.
        s.ballset.ballSet->setCueBallEnUso(nullptr);
    }
    sala.escribir<std::int16_t>(D::SUCIEDAD, static_cast<std::int16_t>(static_cast<int>(s.ballset.dirtiness * 100.0f)));
    sala.setTexto(D::ESCENARIO, D::ANCHO_NOMBRE, nombre(s.venue));
    sala.escribir<std::int16_t>(D::SETS, static_cast<std::int16_t>(s.rules.sets));
    sala.escribir<std::int16_t>(D::JUEGOS, static_cast<std::int16_t>(s.rules.games));
    sala.escribir<std::int32_t>(D::SAQUE_INICIAL, s.rules.startBreakPolicy);
    sala.escribir<std::int32_t>(D::POLITICA_SAQUE, s.rules.breakPolicy);
    // Stops at the shorter of the record's slots and the given values, so extra values are dropped
    // and slots without a value keep what the new record held. Each slot is 4 bytes: option 3 goes
    // to OPCIONES + 12.
    for (std::size_t i = 0; i < D::NUM_OPCIONES && i < s.rules.optionValues.size(); ++i)
        sala.escribir<std::int32_t>(D::OPCIONES + 4 * i, s.rules.optionValues[i]);
    sala.escribirTemporizador(s.rules.timer);
    return sala;
}

NetDatInitPartidoClient construirInicioPartido(const LocalMatchSetup& s, std::int64_t segundos) {
    NetDatInitPartidoClient inicio;
    // Any count other than 2 gives one team, including 0 when there is no rule set.
    const int lados = competidores(s) == 2 ? 2 : 1;
    for (int lado = 0; lado < lados; ++lado) {
        NetDataMatchTeam equipo;
        equipo.usuarios.push_back(usuarioDeLado(s, lado));
        inicio.equipos.push_back(std::move(equipo));
    }
    inicio.semilla = NetDatInitPartidoClient::semillaLocal(segundos);
    inicio.numeroPartido = 0;
    inicio.modoInicio = 1;
    // Keeps the low 16 bits, so a small negative handicap survives: -3 becomes 0xFFFD, which reads
    // back as -3.
    inicio.valorC = static_cast<std::int16_t>(s.rules.handicap & 0xFFFF);
    return inicio;
}

std::int32_t entregarPartidoLocal(const LocalMatchSetup& s, const MotorPartidoLocal& motor, std::int64_t segundos) {
    // Both records are built before either is delivered, so an exception while building leaves the
    // engine without a half-delivered match.
    const DatosSalaJuego sala = construirDatosSala(s);
    const NetDatInitPartidoClient inicio = construirInicioPartido(s, segundos);
    std::int32_t r = motor.entregarSala(sala);
    // A refused room record ends the hand-over here, and its code is returned.
    if (r == 0) r = motor.entregarInicio(inicio);
    return r;
}
