// Shared pieces of the replay tests: the shipped content the files are read against (pool
// table, two cloths with their colours, the classic ball set, a cue-ball set, every butt and
// shaft, a venue and the eight-ball rules), a recording stand-in for the sound system, a byte
// builder for hand-made files of every layout, and shots made by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/ByteVector.h"
#include "foundation/ElementoJuego.h"
#include "foundation/EventoTurno.h"
#include "foundation/SonidosReplay.h"
#include "foundation/TextUtils.h"
#include "match/CatalogosReplay.h"
#include "match/CompetidorReplay.h"
#include "match/Replay.h"
#include "match/ReplayTiro.h"
#include "physics/CueBall.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "rules/Reglas8Ball.h"
#include "support/ContenidoMesa.h"
#include "support/TestSupport.h"

namespace replay_prueba {

using cuevora::test::rutaDatos;

// ---- the sound system ---------------------------------------------------------------------------

/// Makes sound events of its own (their stored fields and a release count), remembers every
/// load, and refuses the paths listed in `ausentes`.
class SonidosFalsos : public SonidosReplay {
public:
    struct Sonido {
        CamposEventoSonido campos;
        int liberaciones = 0;
    };

    std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, float distancia) override {
        cargas.push_back(ruta);
        if (ausentes.count(ruta)) return nullptr;
        auto s = std::make_shared<Sonido>();
        s->campos.ruta = ruta;
        s->campos.distanciaReferencia = distancia;
        creados.push_back(s);
        // The replay never looks inside a sound: the handle is the record itself.
        return std::shared_ptr<EventoSonido>(s, reinterpret_cast<EventoSonido*>(s.get()));
    }
    CamposEventoSonido leerCampos(const EventoSonido& e) const override { return de(e).campos; }
    void escribirCampos(EventoSonido& e, const CamposEventoSonido& c) override { de(e).campos = c; }
    void liberarSonido(EventoSonido& e) override { ++de(e).liberaciones; }

    static Sonido& de(const EventoSonido& e) { return *reinterpret_cast<Sonido*>(const_cast<EventoSonido*>(&e)); }

    std::vector<std::string> cargas;
    std::set<std::string> ausentes;
    std::vector<std::shared_ptr<Sonido>> creados;
};

/// Installs a fresh SonidosFalsos for the life of the object.
struct InstalacionSonidos {
    std::shared_ptr<SonidosFalsos> sonidos = std::make_shared<SonidosFalsos>();
    InstalacionSonidos() { instalarSonidosReplay(sonidos); }
    ~InstalacionSonidos() { instalarSonidosReplay(nullptr); }
};

// ---- the content ----------------------------------------------------------------------------------

/// The shipped content and the catalogues over it. Each object loads its own copies, so that
/// what a replay read applies to them stays within one test.
struct ContenidoReplay {
    ContenidoReplay()
        : mesa("cloths/valdora_tournament.clt", "tables/pool_9ft/halvorsen_classic_9ft.mes",
               "ballsets/pool_classic/pool_classic.bst"),
          otroTapete(std::filesystem::path(rutaDatos("cloths/brennick_napped.clt")).wstring()),
          measle(rutaDatos("ballsets/cueballs/measle/measle.cba")) {
        otroTapete.cargar();
        otroTapete.aplicarUso();
        for (const char* b : {"classic_maple", "ash_one_piece", "break_jump", "carom_ebony"})
            porras.push_back(std::make_unique<Porra>(rutaDatos(std::string("cues/butts/") + b + ".but")));
        for (const char* f : {"standard_13", "low_deflection_125", "break_phenolic", "carom_1175"})
            flechas.push_back(std::make_unique<Flecha>(rutaDatos(std::string("cues/shafts/") + f + ".fl")));
        {
            cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
            reglas = std::make_unique<Reglas8Ball>("8 Ball", "pool", true);
        }
        for (auto& p : porras) catalogos.porras.push_back(p.get());
        for (auto& f : flechas) catalogos.flechas.push_back(f.get());
        catalogos.escenarios = {&sala};
        catalogos.mesas = {&mesa.mesa};
        catalogos.tapetes = {&otroTapete, &mesa.tapete};
        catalogos.juegosBolas = {&mesa.bolas};
        catalogos.cueBalls = {&measle};
        catalogos.reglas = {reglas.get()};
    }

    /// A player with two cues: the maple with the standard shaft, the one-piece ash.
    JugadorReplay jugador(const std::string& nombre) const {
        JugadorReplay j(nombre, nombre + " Surname", nombre.substr(0, 3), "es");
        j.tacos.push_back(std::make_shared<Taco>(porras[0].get(), flechas[0].get(), 0.74, 0.02f));
        j.tacos.push_back(std::make_shared<Taco>(porras[1].get(), nullptr, 0.74, 0.02f));
        return j;
    }

    /// The sides of a match: Ana alone, and the team of Luis and Marta.
    std::vector<CompetidorReplay> competidores() const {
        return {CompetidorReplay(jugador("Ana")),
                CompetidorReplay({jugador("Luis"), jugador("Marta")}, 1, "Blue", "uk")};
    }

    cuevora::test::ContenidoMesa mesa;
    Tapete otroTapete;
    CueBall measle;
    std::vector<std::unique_ptr<Porra>> porras;
    std::vector<std::unique_ptr<Flecha>> flechas;
    ElementoJuego sala{"Test Hall", {"pool"}};
    std::unique_ptr<Reglas8Ball> reglas;
    CatalogosReplay catalogos;
};

// ---- hand-made files ------------------------------------------------------------------------------

/// Little-endian bytes of a file, field by field.
struct Escritor {
    ByteVector b;

    template <class T>
    Escritor& v(T x) {
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &x, sizeof(T));
        b.insert(b.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    Escritor& u8(std::uint8_t x) { return v(x); }
    Escritor& u16(std::uint16_t x) { return v(x); }
    Escritor& i16(std::int16_t x) { return v(x); }
    Escritor& u32(std::uint32_t x) { return v(x); }
    Escritor& i32(std::int32_t x) { return v(x); }
    Escritor& f32(float x) { return v(x); }
    Escritor& f64(double x) { return v(x); }
    Escritor& str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Escritor& ceros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Escritor& raw(const ByteVector& otros) {
        b.insert(b.end(), otros.begin(), otros.end());
        return *this;
    }
    std::string texto() const { return std::string(b.begin(), b.end()); }
};

/// The head of a file of layout `version` up to the sound count: one single player with one
/// cue (the maple and its shaft), the shipped elements, an extension block of 3 bytes. With
/// `cabecera` the file begins with "version:" + version (version 0: no header unless given).
inline Escritor cabeceraArchivo(const ContenidoReplay& c, std::int32_t version,
                                const std::optional<std::string>& cabecera = std::nullopt,
                                const std::string& reglas = "8 Ball", std::uint32_t numBolas = 16) {
    Escritor e;
    if (cabecera) e.str(*cabecera);
    else if (version > 0) e.str("version:" + std::to_string(version));
    e.str(reglas);
    e.u32(1);  // one side
    if (version >= 3) e.u32(1);  // of one player
    e.str("Ana").str("Ruiz").str("Pike").str("es").u32(1);
    e.str(c.porras[0]->getIdentificador()).str(c.flechas[0]->getIdentificador()).str("a");
    e.str(c.mesa.bolas.getIdentificador()).u32(numBolas).u16(30).str(c.measle.getIdentificador());
    e.str(c.mesa.mesa.getIdentificador()).str(c.mesa.tapete.getIdentificador());
    e.str(c.mesa.tapete.colours.at(1).getIdentificador()).u16(40);
    e.str(c.sala.getIdentificador()).u32(3).u8(9).u8(9).u8(9);
    return e;
}

/// One event of `tamano` bytes: type, time, and a value at byte 16.
inline void evento(Escritor& e, std::int32_t tipo, std::int32_t tiempo, std::int32_t valor16, std::size_t tamano,
                   std::int32_t sonido = -1) {
    ByteVector b(112, 0);
    std::memcpy(b.data(), &tiempo, 4);
    const float uno = 1.0f;
    std::memcpy(b.data() + 4, &uno, 4);
    std::memcpy(b.data() + 8, &tipo, 4);
    std::memcpy(b.data() + 16, &valor16, 4);
    if (tipo == EV_CHOQUE_BANDA || tipo == EV_BOLA_EMBOCADA) std::memcpy(b.data() + 52, &sonido, 4);
    if (tipo == EV_BOTE_TAPETE || tipo == EV_BOTE_SUPERFICIE) std::memcpy(b.data() + 44, &sonido, 4);
    b.resize(tamano);
    e.raw(b);
}

/// A shot of layout `version` with `numBolas` balls, frame interval 10 ms and three frames
/// (times 0, 10, 20): ball 0 moves in each, the other balls never; frame 1 holds a cue strike
/// and a cushion event with sound index `sonido`. Events are `tamanoEvento` bytes (0: the
/// layout's own).
inline void tiroArchivo(Escritor& e, std::int32_t version, std::uint32_t numBolas = 16, std::int32_t sonido = -1,
                        std::size_t tamanoEvento = 0) {
    if (tamanoEvento == 0) tamanoEvento = version >= 5 ? 112 : 96;
    e.u32(10).i32(0);
    if (version >= 3) e.i32(1);  // the member
    e.i32(1);
    // Aim: speed 2, offsets 0.005 / -0.004, aim point (0.1, -0.6, 0.028575), direction 90,
    // elevation 5; flag and spare bytes below version 4 are missing.
    e.f64(2.0).f64(0.005).f64(-0.004).f64(0.1).f64(-0.6).f64(0.028575).f64(90.0).f64(5.0);
    if (version >= 4) e.u8(1).ceros(7);
    // Strike: velocity (0, 2, 0), spin (3, 0, 0), flag 0.
    e.f64(0).f64(2).f64(0).f64(3).f64(0).f64(0).u8(0).ceros(7);
    if (version >= 2) e.f64(0.01);
    if (version >= 4) {
        e.u16(3);
        e.f64(0.0).f64(0.2).f64(0.4);
        e.f64(0.0).f64(-0.1).f64(0.02);
    }
    if (version >= 1) {
        Escritor bloque;
        bloque.u32(0);  // the game result's version word, then its 85 bytes
        bloque.i32(3).i32(1).i32(0).i32(0);
        for (int lado = 0; lado < 2; ++lado)
            bloque.i32(-1).i32(0).i32(0).u8(0).u8(0xFF).i16(0).u8(0).u8(0).i16(0).i16(0).i32(0x7FFFFFFF).i32(0).i16(0);
        bloque.u8(0).i32(-1);
        bloque.u32(7).u8(1).u8(2);  // the match result's version word and bytes
        e.u32(static_cast<std::uint32_t>(bloque.b.size())).raw(bloque.b);
        e.i32(8).i32(3);
    }
    if (version >= 6) e.u8(1).f64(0.25).f64(0.5).f64(0.0);
    e.u32(numBolas).i16(0).u32(2).u8(0).u8(0);
    e.u32(3);
    for (std::uint32_t f = 0; f < 3; ++f) {
        e.u32(f * 10).f32(1.5f * static_cast<float>(f)).f32(-0.01f * static_cast<float>(f));
        if (version >= 2) e.f32(7.0f).f32(0.0f).f32(0.0f).f32(0.0f);
        e.u32(0);
        if (f == 1) {
            e.u32(2);
            evento(e, EV_GOLPE_TACO, 100, 0, tamanoEvento);
            evento(e, EV_CHOQUE_BANDA, 110, 0, tamanoEvento, sonido);
        } else {
            e.u32(0);
        }
        for (std::uint32_t i = 0; i < numBolas; ++i) {
            if (f > 0 && i > 0) {
                e.u8(1);
                continue;
            }
            e.u8(0).u8(0).f32(0.1f * static_cast<float>(i)).f32(0.05f * static_cast<float>(f)).f32(0.0f);
            e.f64(1.0).f64(0.0).f64(0.0).f64(0.0);
        }
    }
}

// ---- shots made by hand ---------------------------------------------------------------------------

/// A recorded shot of `numBolas` balls at `intervalo` ms, its cue index `marca` (to tell shots
/// apart), with no frames yet.
inline std::shared_ptr<ReplayTiro> tiroVacio(std::int32_t marca = 0, std::uint32_t numBolas = 16,
                                             std::uint32_t intervalo = 20) {
    ReplayTiro::DatosGrabacion d;
    d.numBolas = numBolas;
    d.indiceTaco = marca;
    d.competidorTirador = 0;
    d.miembroTirador = 0;
    d.intervaloFrames = intervalo;
    d.apunte.velocidad = 2.0;
    d.apunte.elevacion = 5.0;
    d.apunte.puntoApunte[2] = 0.028575;
    d.posicionInicial = 0.003;
    d.golpe.velocidad = {0.0, 2.0, 0.0};
    return std::make_shared<ReplayTiro>(d);
}

/// Ball states of `n` balls at rest in a row; ball 0 at (x0, 0).
inline std::vector<ReplayTiro::RplNodoBola> estados(std::size_t n, float x0 = 0.0f) {
    std::vector<ReplayTiro::RplNodoBola> e(n);
    for (std::size_t i = 0; i < n; ++i) {
        e[i].x = 0.1f * static_cast<float>(i);
        e[i].y = 0.3f;
    }
    e[0].x = x0;
    return e;
}

/// One sample of a hand-made shot: ball 0 at x0, the cue at stroke position `posicion`.
inline void muestra(ReplayTiro& t, std::uint32_t tiempo, float x0, std::vector<EventoTurno> eventos = {},
                    float posicion = 0.0f) {
    const float desvio[2] = {0.0f, 0.0f};
    t.agregarFrame(estados(t.numBolas, x0), posicion, 0.0f, 5.0f, 0.0f, desvio, eventos, tiempo);
}

/// An event of `tipo` with `valor` at byte 16.
inline EventoTurno eventoCon(std::int32_t tipo, std::int32_t valor, std::int32_t tiempo = 0) {
    EventoTurno e(tipo, tiempo);
    e.escribir<std::int32_t>(16, valor);
    return e;
}

/// A file in `dir` holding `bytes`; its wide path.
inline std::wstring archivo(const cuevora::test::TempDir& dir, const std::string& nombre, const ByteVector& bytes) {
    return utf8ToWide(dir.write(nombre, std::string(bytes.begin(), bytes.end())).string());
}

/// The text of the error `accion` raises; empty when none.
template <class F>
std::string error(F&& accion) {
    try {
        accion();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace replay_prueba
