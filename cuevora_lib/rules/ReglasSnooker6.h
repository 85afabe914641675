// Six-red snooker ("Snooker 6 Reds"): the snooker game with six reds in the triangle, no
// snooker allowed behind a nominated colour, and at most 5 replacements after misses (the
// option is fixed and not offered). It uses the standard snooker texts and speech.
#pragma once

#include "rules/GeneralSnookerRules.h"

class ReglasSnooker6 : public GeneralSnookerRules {
public:
    /// Replacements allowed after misses in every six-red game.
    static constexpr std::int32_t REPOSICIONES = 5;

    /// "Snooker 6 Reds" of the family "snooker"; "MAX_REPLACES" is not offered.
    ReglasSnooker6();
    ~ReglasSnooker6() override;

    /// Resets the match restrictions and fixes their numeric range to 12 .. 12; true.
    bool getConfigTiempo(RestriccionesPartida& cfg) override;
    /// "Snooker".
    std::string getNombreRecursos() const override { return "Snooker"; }
    /// Text TEXTO_NOMBRE of the snooker texts: the standard game's name (text 1) would make the
    /// two games one entry of the set-up's lists.
    std::string getNombre() const override { return diccionarioReglas.getText(TEXTO_NOMBRE); }
    /// The display name's number among the snooker texts.
    static constexpr std::int32_t TEXTO_NOMBRE = 61;
    /// Racks six reds.
    void colocarBolas(RackBolas& bolas) override;
    /// The snooker break, then no snooker behind a nominated colour and "MAX_REPLACES" = 5.
    void prepararSaque(RackBolas& bolas) override;
};
