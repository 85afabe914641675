// A listener for the crowd tests that keeps every reaction a crowd hands it.
#pragma once

#include <vector>

#include "foundation/EventoTurno.h"
#include "foundation/EscuchaEventosBillar.h"

class OyentePublico : public EscuchaEventosBillar {
public:
    ~OyentePublico() override { cerrar(); }
    void onEventNoticed(const EventoTurno& e) override { recibidos.push_back(e); }
    /// The reactions in the order they came.
    std::vector<EventoTurno> recibidos;
};
