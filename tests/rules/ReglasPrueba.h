// A small rule set for the tests of the rules base: it records what the base asks of it and
// lets each test plug in its judgement. Its state record appends two fields (a chosen safety
// and a number) to the base record, as every real rule set does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BinaryFields.h"
#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

// Turns the calls the base makes into data a test can read: many overrides append a line to
// registro, and two of those then run a hook if the test has set one. The constructor gives the
// base the address of estadoPrueba, so the tests can look straight into the record handed over.
// The safety choice travels both ways, from record to active options in escribirOpcionesTurno and
// from options to a record in leerOpcionesTurno. Hooks, llamadas and clavesExtra have to be set
// before the call that reads them.
class ReglasPrueba : public ReglasBillar {
public:
    /// Key of the rule set's own turn option (a declared safety).
    static constexpr std::uint8_t OPCION_SEGURIDAD = 1;

    class ReglasEstadoDataPrueba : public ReglasBillar::ReglasEstadoData {
    public:
        static constexpr std::int32_t TAMANO_PRUEBA = 208;
        // Runs after the base constructor, so this size replaces whatever the base stored in
        // tamano.
        ReglasEstadoDataPrueba() { tamano = TAMANO_PRUEBA; }
        void reiniciar() {
            ReglasEstadoData::reiniciar();
            seguridad = 0;
            extra = 0;
        }
        // Base fields go first, then one byte for seguridad and four for extra; deserialize has to
        // read in this same order.
        ByteVector& serialize(ByteVector& out) const override {
            ReglasEstadoData::serialize(out);
            writeValue(out, seguridad);
            return writeValue(out, extra);
        }
        ByteCursor& deserialize(ByteCursor& cursor) override {
            ReglasEstadoData::deserialize(cursor);
            seguridad = cursor.read<std::uint8_t>();
            extra = cursor.read<std::int32_t>();
            return cursor;
        }
        std::uint8_t seguridad = 0;
        std::int32_t extra = 0;
    };

    // Bases are built before members, so estadoPrueba doesn't exist yet when its address is
    // passed; the base constructor may keep the pointer but not use the record.
    explicit ReglasPrueba(const std::vector<OpcionReglaBillar>& opciones = {}, std::int16_t lados = 2,
                          const std::string& nombre = "Prueba", const std::string& familia = "pool",
                          std::int32_t bolas = 16)
        : ReglasBillar(&estadoPrueba, nombre, familia, bolas, lados, opciones) {}

    bool usaNominacionBola() override { return llamadas; }
    bool permiteMoverBola(std::int32_t) override { return true; }
    bool usaNominacionTronera() override { return llamadas; }
    void reiniciarEstado() override {
        estadoPrueba.reiniciar();
        refrescarConfiguracion();
    }
    // Matches by key, so options registered from clavesExtra keep their own chosen value.
    void escribirOpcionesTurno() override {
        for (OpcionTurno& o : opcionesTurnoActivas)
            if (o.clave == OPCION_SEGURIDAD) o.elegida = estadoPrueba.seguridad;
    }
    // The unchecked cast requires destino to be a ReglasEstadoDataPrueba, which is the type
    // copiarEstado creates.
    void leerOpcionesTurno(ReglasEstadoData& destino) const override {
        auto& e = static_cast<ReglasEstadoDataPrueba&>(destino);
        for (const OpcionTurno& o : opcionesTurnoActivas)
            if (o.clave == OPCION_SEGURIDAD) e.seguridad = o.elegida;
    }
    std::unique_ptr<ReglasEstadoData> copiarEstado() const override {
        return std::make_unique<ReglasEstadoDataPrueba>(estadoPrueba);
    }
    void registrarOpcionesTurno() override {
        definirOpcionTurno(OPCION_SEGURIDAD, 1, "Safety");
        for (std::uint8_t k : clavesExtra) definirOpcionTurno(k, k, "Extra");
    }
    void prepararSaque(RackBolas&) override { registro.push_back("prepararSaque"); if (alPrepararSaque) alPrepararSaque(); }
    // The safety goes into the log before the hook runs, so an entry such as "evaluarTiro
    // seguridad=1" shows what the record held when judging began.
    void evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas&,
                     const RackBolas&) override {
        registro.push_back("evaluarTiro seguridad=" + std::to_string(estadoPrueba.seguridad));
        if (alEvaluar) alEvaluar(eventos, bolas);
    }
    void colocarBolas(RackBolas& bolas) override {
        registro.push_back("colocarBolas");
        // Object balls in a row up the long string, the cue ball at the head spot.
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            Bola& b = bolas.balls[i];
            b.pocketed = b.offTable = false;
            // Ball 3, for example, lies at y = 0.3; the 0.1 step keeps neighbours apart while the
            // radius is under 0.05.
            b.position = i == 0 ? Vector3d(0.0, -largoMesa / 4.0, 0.0) : Vector3d(0.0, 0.1 * static_cast<double>(i), 0.0);
        }
    }
    void finalizarJuego() override {
        registro.push_back("finalizarJuego");
        // The winner is the side at the table at this moment, so a hook that changes jugador first
        // also changes the winner.
        estado->resultado.ganador = estado->jugador;
    }
    void reiniciarDatosTiro(RackBolas&) override { registro.push_back("reiniciarDatosTiro"); }
    void registrarEventos(const std::vector<EventoTurno>& eventos) override {
        registro.push_back("registrarEventos " + std::to_string(eventos.size()));
    }
    void actualizarTextoEstado() override { textoEstado = "status " + std::to_string(estado->jugador); }
    void adjudicarJuego(std::int32_t lado) override { registro.push_back("adjudicarJuego " + std::to_string(lado)); }
    // Works on a copy; the zeroed ballsPocketed lets a test tell a normalised record from the raw
    // one.
    RegistroJugador normalizarRegistroJugador(const RegistroJugador& r) override {
        RegistroJugador n = r;
        n.ballsPocketed = 0;
        return n;
    }

    using ReglasBillar::veredictoSorteo;

    bool llamadas = false;
    std::vector<std::uint8_t> clavesExtra;
    std::vector<std::string> registro;
    std::function<void(const std::vector<EventoTurno>&, RackBolas&)> alEvaluar;
    std::function<void()> alPrepararSaque;
    ReglasEstadoDataPrueba estadoPrueba;
};

