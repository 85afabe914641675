/*
 * Builds one constant stroke for the private cue ball: only the aim point is read from the table,
 * while speed, direction and elevation come from the class constants.
 */
#include "rules/AIPlayerCarom3C.h"

#include <stdexcept>

#include "physics/Bola.h"
#include "physics/RackBolas.h"

AIPlayerCarom3C::AIPlayerCarom3C(const std::string& nombre, const std::string& perfil,
                                 const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas,
                                 ReglasBillar* reglas)
    : AIPlayer(nombre, perfil, porras, flechas, reglas) {}

DatosApunteTiro AIPlayerCarom3C::elegirTiro() {
    if (!bolasIA) throw std::runtime_error("The computer player has no table");
    const Bola& blanca = bolasIA->balls.at(bolasIA->cueBallIndex);
    DatosApunteTiro r;
    r.velocidad = kVelocidad;
    r.desvioX = 0.0;
    r.desvioY = 0.0;
    r.puntoApunte[0] = blanca.position.x;
    r.puntoApunte[1] = blanca.position.y;
    // The radius serves as the aim height: the centre of a ball resting on the cloth.
    r.puntoApunte[2] = blanca.radius;
    r.direccion = kDireccion;
    r.elevacion = kElevacion;
    r.bandera = 0;
    return r;
}
