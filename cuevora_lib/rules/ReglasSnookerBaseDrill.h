// The snooker drills' shot rules: a single drill on a snooker table with the 15 reds (1 to 15)
// and the six colours (16 yellow to 21 black). The player keeps the snooker sequence alone: a
// red, then a colour (re-spotted), and once the reds are gone the colours in order. Each good
// shot scores the ball's value (a red 1, however many reds dropped; a colour n - 14); the
// first bad shot ends the attempt with the points made, clearing every ball ends it with
// success. The called ball is taken from the aim among getBolasNominables.
//
// Each shot's events fill per-shot data (registrarEventos); evaluarIntento reads it. Events
// naming a ball the set does not have are ignored; a called ball outside the set is never used
// as an index.
//
// Drawing (Graphics thread, cargarGfx to descargarGfx): the attempt's points in a head-up text
// centred at the top of the screen and the ball-on icon at the upper left, tinted by the rule
// set's colour list, both made through the factories the renderer installs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/GameRulesDrillBase.h"
#include "rules/IconosHUD.h"

class TextoHUD;

class ReglasSnookerBaseDrill : public GameRulesDrillBase {
public:
    /// Balls of a snooker drill, the cue ball included.
    static constexpr std::int32_t NUM_BOLAS = 22;
    /// The points text: its font, its size per unit of HUD scale, fades (ms) and colour.
    static constexpr const char* FUENTE_PUNTOS = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Bold.ttf";
    static constexpr float PUNTOS_FUENTE = 35.0f;
    static constexpr std::uint32_t FUNDIDO_ENTRADA = 250;
    static constexpr std::uint32_t FUNDIDO_SALIDA = 200;
    static constexpr std::array<float, 4> COLOR_PUNTOS{0.8f, 0.8f, 0.8f, 0.65f};
    /// The points text's baseline below the top of the screen, pixels.
    static constexpr float MARGEN_PUNTOS = 50.0f;
    /// Depths of the points text and of the ball-on icon.
    static constexpr float PROFUNDIDAD_PUNTOS = -0.000195f;
    static constexpr float PROFUNDIDAD_ICONO = -0.001195f;

    ~ReglasSnookerBaseDrill() override;

    /// The snooker drills' record: the drill record, the reds left, the ball on, the colour-next
    /// flag and which balls are on the table. Only the base fields travel in the serial form.
    class ReglasEstadoDataSnookerBaseDrill : public ReglasEstadoDataGameRulesDrillBase {
    public:
        static constexpr std::int32_t TAMANO_ESTADO = 1107;
        ReglasEstadoDataSnookerBaseDrill();
        /// The drill reset, the game result counted in points, 15 reds, a red on, no colour
        /// next, every ball on the table.
        void reiniciar();

        std::uint8_t rojasRestantes = 15;  ///< reds not yet potted or off the table
        std::uint8_t bolaEnJuego = 1;      ///< the ball on: a red (1 to 15) or a colour's number
        std::uint8_t colorSiguiente = 0;   ///< the last good shot potted a red: a colour is on
        std::array<std::uint8_t, NUM_BOLAS> enMesa{};  ///< per ball number, on the table
    };

    /// The shot's data, cleared before each shot and filled from its events.
    struct DatosTiro {
        std::array<bool, NUM_BOLAS> embocadas{};  ///< potted in this shot, per ball number
        std::uint8_t rojasEmbocadas = 0;
        std::uint8_t coloresEmbocados = 0;
        std::uint8_t bolasFuera = 0;              ///< balls that left the table
        std::int16_t primeraBola = -1;            ///< first ball hit (-1: none)
        std::int16_t contactos = 0;               ///< ball-ball contacts
    };

    /// Value of ball `n`: 1 for a red, n - 14 for a colour, 0 for the cue ball and any other number.
    static std::int32_t valorBola(std::int32_t n);
    static bool esRoja(std::int32_t n) { return n >= 1 && n <= 15; }
    static bool esColor(std::int32_t n) { return n >= 16 && n <= 21; }

    bool usaNominacionBola() override { return true; }
    bool usaNominacionTronera() override { return false; }
    bool flagReglasC() override { return false; }
    /// Calls `b` when the sequence allows it (see the drill rules); false otherwise.
    bool nominarBola(std::int32_t b) override;
    /// While reds remain: the reds in play when a red is on, else the colours in play; after
    /// the reds, every colour in play while colour next is set, else the lowest one.
    std::vector<std::int32_t> getBolasNominables(const RackBolas& bolas) override;
    /// The snooker zone record: the table size, the baulk point and the pink spot.
    ZonaBolaEnMano getZonaBolaEnMano(const Vector3d& tamano) override;
    void dibujarMarcasMesa() override;
    /// The attempt's points centred on the width of "000" at the top of the screen, then the
    /// ball-on icon (when a ball is called and the colour list holds its colour).
    void dibujarOverlayReglas() override;
    /// Makes the points text and the ball-on icon through the renderer's factories, at the
    /// rule set's HUD scale; true.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    bool descargarGfx() override;
    /// Stores the scale; loaded graphics are made again at it.
    void cambiarEscalaHUD(float escala) override;
    void reiniciarEstado() override;
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override;
    void reiniciarDatosTiro(RackBolas& bolas) override;
    void registrarEventos(const std::vector<EventoTurno>& eventos) override;
    /// Starts the attempt with the cue ball in hand anywhere on the table.
    void prepararSaque(RackBolas& bolas) override;
    /// Snooker judging: a bad shot ends the attempt; a good one scores and moves the ball on.
    bool evaluarIntento(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                        const RackBolas& bolasAntes) override;
    /// The attempt's points (player 0's game score).
    std::int32_t getPuntuacionIntento(const RackBolas& bolas) override;

    const ReglasEstadoDataSnookerBaseDrill& estadoSnookerDrill() const { return estadoSnooker_; }
    const DatosTiro& datosTiro() const { return tiro_; }
    /// The points text (null without graphics or without a text factory).
    TextoHUD* textoPuntos() const { return puntos_.get(); }

protected:
    /// A snooker drill whose rules element is named `titulo` ("Snooker Drill - " + its name).
    explicit ReglasSnookerBaseDrill(const std::string& titulo);

    /// Recomputes the on-table flags of every ball from its in-play state.
    void refrescarEnMesa(const RackBolas& bolas);
    /// Colour `c`'s spot on this table.
    Vector3d puntoColor(std::int32_t c) const;

    ReglasEstadoDataSnookerBaseDrill estadoSnooker_;
    DatosTiro tiro_;

private:
    /// The attempt is over: its score, `exito` and the end time now.
    void cerrarIntento(const RackBolas& bolas, bool exito);

    /// Makes the points text for the current HUD scale.
    void crearTextoPuntos();

    std::unique_ptr<IconosHUD> icono_;  ///< the ball-on icon (cargarGfx to descargarGfx)
    std::unique_ptr<TextoHUD> puntos_;  ///< the points text (cargarGfx to descargarGfx)
    std::optional<float> anchoCeros_;   ///< width of "000" in the points text, measured once per text
};
