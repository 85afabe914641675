// Free practice on a pool table ("Pool training", "Chinese Pool training"): one player, no
// scoring and no fouls. Between shots the player picks tools from a paged turn-option menu:
// repeat the last shot from the same layout, rack a number of balls, clear the table, lay out
// a distance exercise, two balls near opposite cushions, or throw every ball at random. Every
// ball may be picked up and placed anywhere on the table. A potted cue ball comes back at
// (0, -L/4). Random placements draw from the rules' generator, which tests seed.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

class ReglasEntrenamientoPool : public ReglasBillar {
public:
    /// The record-size constant of a training state record.
    static constexpr std::int32_t TAMANO_ESTADO = 1067;
    /// The tools and menu pages, by option key.
    enum Clave : std::uint8_t {
        REPETIR = 0,
        PAGINA_RACKS = 1,
        PAGINA_DISTANCIAS = 2,
        PAGINA_DOS = 3,
        VOLVER = 4,
        LIMPIAR = 5,
        RACK_CUARTO = 6,
        RACK_TERCERO = 7,
        RACK_SEGUNDO = 8,
        RACK_COMPLETO = 9,
        RACK_9BALL = 10,
        RACK_10BALL = 11,
        DOS_BANDAS = 12,
        SIN_EFECTO_A = 13,
        SIN_EFECTO_B = 14,
        DISTANCIA_1 = 15,
        DISTANCIA_2 = 16,
        DISTANCIA_3 = 17,
        ALEATORIO = 18,
        NUM_CLAVES = 19,
    };
    /// The menu pages.
    enum Pagina : std::uint8_t { PRINCIPAL = 0, RACKS = 1, SEGUNDA = 2, DISTANCIAS = 3 };

    /// The training state record: the base record and the layout before the last shot. Only
    /// the base fields travel in the serial form.
    class ReglasEstadoDataEntrenamientoPool : public ReglasBillar::ReglasEstadoData {
    public:
        /// The reset values, record-size constant 1067.
        ReglasEstadoDataEntrenamientoPool();
        /// The base reset with the points flag and the base's free byte cleared.
        void reiniciar();
        /// Reads the base fields; BadRecord (the record left as it was) for the base record's
        /// errors or a record-size constant other than 1067. The layout is kept.
        ByteCursor& deserialize(ByteCursor& cursor) override;

        RackBolas bolas;  ///< the layout before the last shot (what the repeat tool restores)
    };

    /// `nombre` of game family `familia`: 16 balls, one player, no options.
    ReglasEntrenamientoPool(const std::string& nombre, const std::string& familia);

    // ---- rules slots --------------------------------------------------------------------------
    bool esPartidaCompetitiva() override { return false; }
    bool guardaEstadisticas() override { return false; }
    bool usaNominacionBola() override { return false; }
    bool usaNominacionTronera() override { return false; }
    bool nominacionAutomatica() override { return true; }
    bool flagReglasD() override { return true; }
    bool flagReglasC() override { return true; }
    /// Every ball but the cue ball.
    bool permiteMoverBola(std::int32_t n) override { return n != 0; }
    void reiniciarEstado() override;
    void escribirOpcionesTurno() override {}
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    /// Defines the nineteen options of the menu.
    void registrarOpcionesTurno() override;
    /// A page key changes the page (the rebuilt menu's entry at `indice` then takes the
    /// player's value); true. Indexes outside the offered list change nothing.
    bool procesarComando(std::int32_t indice, bool elegida) override;
    /// Racks by the size of the set and keeps the layout.
    void prepararSaque(RackBolas& bolas) override;
    /// Applies the chosen tool, or brings the cue ball back and keeps the layout.
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                     const RackBolas& bolasAntes) override;
    /// The full training rack.
    void colocarBolas(RackBolas& bolas) override;
    /// Training never ends by itself: nothing to record.
    void finalizarJuego() override {}
    /// No tool chosen, the cue ball not lost.
    void reiniciarDatosTiro(RackBolas& bolas) override;
    /// The chosen tools, a lost cue ball and the shot to repeat.
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;

    // ---- training hooks -----------------------------------------------------------------------
    /// Offers the options of the current page.
    virtual void reconstruirMenu();
    /// Applies the first chosen tool to `bolas` (`antes`: the layout before the shot), then
    /// makes every ball placeable on the whole table; true when a tool was applied.
    virtual bool aplicarHerramienta(RackBolas& bolas, const RackBolas& antes);

    // ---- tools --------------------------------------------------------------------------------
    /// Every object ball off the table, the cue ball at (0, -L/4).
    void limpiarMesa(RackBolas& bolas);
    /// The first `objeto` object balls in a triangle at the foot spot, `fijos` (ball ->
    /// position) in place and the rest shuffled; the cue ball at (0, -L/4). Every other ball
    /// off the table.
    void rackTriangulo(RackBolas& bolas, std::int32_t objeto, const RackBolas::MapaFijo& fijos);
    /// The nine-ball diamond.
    void rack9Ball(RackBolas& bolas);
    /// The ten-ball triangle.
    void rack10Ball(RackBolas& bolas);
    /// The layout before the last shot and, after a shot, the cue put back to that shot.
    void repetir(RackBolas& bolas);
    /// Distance exercise 1, 2 or 3: ball 1 at the centre, the cue ball and ball 2 on either side.
    void ejercicioDistancia(RackBolas& bolas, std::int32_t ejercicio);
    /// Ball 1 and the cue ball near opposite long cushions, away from the centre line.
    void dosBolasBandas(RackBolas& bolas);
    /// Every object ball at a random place on the cloth; the cue ball stays.
    void disposicionAleatoria(RackBolas& bolas);
    /// Every ball placeable on the whole table.
    void todasColocables(RackBolas& bolas);

    /// Where a ball taken off the table is kept.
    static const Vector3d FUERA_DE_MESA;

    ReglasEstadoDataEntrenamientoPool estadoEntrenamiento;  ///< the state record
    std::shared_ptr<SavedShotData> tiroRepetir;  ///< the last shot fired, for the repeat tool
    std::bitset<NUM_CLAVES> herramientas;        ///< the chosen options, by key
    bool blancaPerdida = false;                  ///< the last shot potted the cue ball or sent it off
    std::uint8_t pagina = PRINCIPAL;             ///< the menu page

protected:
    /// Puts ball `n` at `punto` (the nearest free place) when the set has it.
    void poner(RackBolas& bolas, std::int32_t n, const Vector3d& punto);
    /// Every ball but the cue ball off the table.
    void quitarBolasObjeto(RackBolas& bolas);
    /// The cue ball back at (0, -L/4).
    void blancaALaCabecera(RackBolas& bolas);
    /// Racks by the number of balls of the set.
    void rackPorTamano(RackBolas& bolas);
};

/// "UK Pool training": four options, always shown (repeat, the blackball rack, clear the
/// table, random layout), no pages.
class ReglasEntrenamientoUKPool : public ReglasEntrenamientoPool {
public:
    /// Its option keys.
    enum ClaveUK : std::uint8_t { UK_REPETIR = 0, UK_RACK = 1, UK_LIMPIAR = 2, UK_ALEATORIO = 3 };

    ReglasEntrenamientoUKPool(const std::string& nombre, const std::string& familia);

    void registrarOpcionesTurno() override;
    bool procesarComando(std::int32_t, bool) override { return true; }
    /// The blackball rack.
    void colocarBolas(RackBolas& bolas) override;
    void reconstruirMenu() override;
    bool aplicarHerramienta(RackBolas& bolas, const RackBolas& antes) override;
};
