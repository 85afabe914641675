// The venue behind a catalogue element. The venue catalogue holds its venues as plain elements,
// while a match and its frames name the venue by its own type, which lives above the match
// engine: the content library installs the conversion at start-up; until then no element is a
// venue.
#pragma once

#include <functional>

class ElementoJuego;
class Escenario;

/// The venue `elemento` is; null when it is none (or null).
Escenario* escenarioDeElemento(ElementoJuego* elemento);
/// Installs the conversion (an empty callable removes it).
void instalarConversionEscenario(std::function<Escenario*(ElementoJuego*)> conversion);
