// The venue behind a catalogue element. The venue catalogue holds its venues as plain elements,
// while a match and its frames name the venue by its own type, which lives above the match
// engine: the content library installs the conversions at start-up (the venue of an element,
// and the billiards-event listener a venue hears a match through); until then no element is a
// venue and no venue listens.
#pragma once

#include <functional>

class ElementoJuego;
class Escenario;
class EscuchaEventosBillar_interface;

/// The venue `elemento` is; null when it is none (or null).
Escenario* escenarioDeElemento(ElementoJuego* elemento);
/// Installs the conversion (an empty callable removes it).
void instalarConversionEscenario(std::function<Escenario*(ElementoJuego*)> conversion);

/// The listener through which `escenario` hears a match's billiards events (its shot clocks'
/// time-outs and extensions, its turn changes); null for null or before the conversion is
/// installed.
EscuchaEventosBillar_interface* escuchaDeEscenario(Escenario* escenario);
/// Installs the listener conversion (an empty callable removes it).
void instalarEscuchaEscenario(std::function<EscuchaEventosBillar_interface*(Escenario*)> conversion);
