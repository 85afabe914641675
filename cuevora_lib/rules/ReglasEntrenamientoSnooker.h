// Free practice on a snooker table ("Snooker training"): no scoring and no fouls. Between
// shots the player picks a tool (repeat the last shot, rack with 15 or 6 reds, clear the
// table) and sets a switch that re-spots potted colours after each shot; every ball may be
// placed anywhere on the table. The snooker set, its spots and its racking are the snooker
// rules'.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/RackBolas.h"
#include "rules/GeneralSnookerRules.h"

class ReglasEntrenamientoSnooker : public GeneralSnookerRules {
public:
    /// Option keys.
    enum Clave : std::uint8_t { REPETIR = 0, RACK_15 = 1, RACK_6 = 2, LIMPIAR = 3, REPONER_COLORES = 4 };

    ReglasEntrenamientoSnooker(const std::string& nombre, const std::string& familia);

    /// Every ball but the cue ball.
    bool permiteMoverBola(std::int32_t n) override { return n != 0; }
    void registrarOpcionesTurno() override;
    /// Shows the re-spot switch in its option.
    void escribirOpcionesTurno() override;
    /// The training keeps its choices itself: nothing goes to the state.
    void leerOpcionesTurno(ReglasEstadoData&) const override {}
    /// The snooker rack with 15 reds, every ball placeable.
    void colocarBolas(RackBolas& bolas) override;
    void prepararSaque(RackBolas& bolas) override;
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;

    /// Offers 0, 4 (with the switch's value), 1, 2, 3.
    void reconstruirMenu();
    /// Every ball placeable on the whole table.
    void todasColocables(RackBolas& bolas);

    RackBolas bolasAntes;                 ///< the layout before the last shot
    std::shared_ptr<SavedShotData> tiroRepetir;  ///< the last shot fired
    bool blancaPerdida = false;           ///< the last shot potted the cue ball or sent it off
    bool rack15 = false;                  ///< chosen: rack with 15 reds
    bool rack6 = false;                   ///< chosen: rack with 6 reds
    bool repetir = false;                 ///< chosen: repeat the last shot
    bool limpiar = false;                 ///< chosen: clear the table
    bool reponerColores = true;           ///< the re-spot switch
    std::bitset<8> otrasClaves;           ///< chosen keys from 5 on (none are defined)
};
