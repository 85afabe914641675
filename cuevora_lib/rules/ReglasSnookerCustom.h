// Snooker with a chosen number of reds ("Snooker Custom"): 15, 10, 6, 3 or no reds, and whether
// a player may be snookered behind the nominated colour. The set-up offers only these choices
// (the snooker base's options stay registered with their defaults). It uses the standard
// snooker texts and speech and imposes no shot clock.
#pragma once

#include "rules/GeneralSnookerRules.h"

class ReglasSnookerCustom : public GeneralSnookerRules {
public:
    static constexpr const char* ROJAS_15 = "15_REDS";
    static constexpr const char* ROJAS_10 = "10_REDS";
    static constexpr const char* ROJAS_6 = "6_REDS";
    static constexpr const char* ROJAS_3 = "3_REDS";
    static constexpr const char* ROJAS_0 = "0_REDS";
    static constexpr const char* SNOOKER_BEHIND_COLOUR = "SNOOKER_BEHIND_COLOUR";

    /// "Snooker Custom" of the family "snooker" with its six options after the snooker ones.
    ReglasSnookerCustom();
    ~ReglasSnookerCustom() override;

    /// The six options of this game only (the red counts, group 2, and the snooker choice).
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override;
    /// "Snooker".
    std::string getNombreRecursos() const override { return "Snooker"; }
    /// Text TEXTO_NOMBRE of the snooker texts: the standard game's name (text 1) would make the
    /// two games one entry of the set-up's lists.
    std::string getNombre() const override { return diccionarioReglas.getText(TEXTO_NOMBRE); }
    /// The display name's number among the snooker texts.
    static constexpr std::int32_t TEXTO_NOMBRE = 60;
    /// Racks 10, 6, 3 or 0 reds by the first of those options that is on, else 15.
    void colocarBolas(RackBolas& bolas) override;
    /// The snooker break, then snookers behind a nominated colour as the option says.
    void prepararSaque(RackBolas& bolas) override;

    /// The reds the options ask for.
    std::int32_t rojasElegidas() const;

private:
    static std::vector<OpcionReglaBillar> opcionesCustom();
    bool opcionActiva(const char* clave) const;
};
