// Full snooker ("Snooker"): fifteen reds, the snooker shot clock imposed on the match, and the
// game a computer-controlled online user is replaced in; its computer opponent is the snooker one.
#pragma once

#include "rules/GeneralSnookerRules.h"

class ReglasSnooker : public GeneralSnookerRules {
public:
    /// "Snooker" of the family "snooker" with the six snooker options.
    ReglasSnooker();
    ~ReglasSnooker() override;

    /// Resets the match restrictions and fixes their numeric range to 12 .. 12; true.
    bool getConfigTiempo(RestriccionesPartida& cfg) override;
    /// True.
    bool flagReglasB() override { return true; }
    /// The snooker computer opponent, which reads this rule set's state; owned by the caller.
    AIPlayer* crearJugadorIA(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                             const ListaCatalogo<Flecha>& flechas) override;
};
