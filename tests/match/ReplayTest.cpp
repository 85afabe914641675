// The replay container and its file: which shots a save writes, the shot limit, the head and
// the elements of a file, the sound keys, saves that are refused or fail, what a read applies
// to the shared elements, and files that are broken on purpose.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReplayPrueba.h"
#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "foundation/RegistroSonidos.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"

namespace {

using namespace replay_prueba;
namespace fs = std::filesystem;

class ReplayArchivo : public ::testing::Test {
protected:
    /// A recording replay over the content, with no shot limit.
    std::unique_ptr<Replay> grabando(std::uint32_t maxTiros = 0) {
        return std::make_unique<Replay>(c.competidores(), c.reglas.get(), &c.mesa.mesa, &c.mesa.bolas, &c.sala,
                                        maxTiros);
    }
    /// A shot with two frames whose cue index is `marca`.
    static std::shared_ptr<ReplayTiro> tiro(std::int32_t marca) {
        auto t = tiroVacio(marca);
        muestra(*t, 0, 0.0f);
        muestra(*t, 20, 0.1f, {eventoCon(EV_CHOQUE_BOLAS, marca)});
        return t;
    }
    std::wstring ruta(const std::string& nombre) const { return utf8ToWide((dir.path() / nombre).string()); }
    std::unique_ptr<Replay> leer(const std::wstring& r, bool completo = true) {
        return std::make_unique<Replay>(r, c.catalogos, completo);
    }
    std::string errorAlLeer(const ByteVector& bytes, bool completo = true) {
        const std::wstring r = archivo(dir, "roto.rpy", bytes);
        return error([&] { leer(r, completo); });
    }

    InstalacionSonidos sonidos;
    ContenidoReplay c;
    cuevora::test::TempDir dir;
};

TEST_F(ReplayArchivo, ASaveWritesEveryShotOrTheOneAskedFor) {
    auto r = grabando();
    r->agregarTiro(tiro(1));
    r->agregarTiro(tiro(2));
    struct Caso { std::int32_t numero; std::vector<std::int32_t> marcas; };
    for (const Caso& caso : {Caso{0, {1, 2}}, Caso{-4, {1, 2}}, Caso{1, {1}}, Caso{2, {2}}, Caso{3, {2}}}) {
        ASSERT_TRUE(r->guardar(ruta("a.rpy"), caso.numero));
        auto leido = leer(ruta("a.rpy"));
        std::vector<std::int32_t> marcas;
        for (std::int32_t i = 0; i < leido->getNumTiros(); ++i) marcas.push_back(leido->getTiro(i)->indiceTaco);
        EXPECT_EQ(marcas, caso.marcas) << caso.numero;
    }
    // Without shots, asking for shot 1 writes a count of 0 (the file's last four bytes).
    auto vacio = grabando();
    ASSERT_TRUE(vacio->guardar(ruta("b.rpy"), 1));
    const std::string bytes = cuevora::test::readFile(dir.path() / "b.rpy");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\0\0\0\0\0\0\0\0", 8));  // no sounds, no shots
    EXPECT_EQ(leer(ruta("b.rpy"))->getNumTiros(), 0);
}

TEST_F(ReplayArchivo, TheShotLimitDropsTheOldestShots) {
    auto limitado = grabando(3);
    auto libre = grabando(0);
    for (std::int32_t m = 1; m <= 4; ++m) {
        limitado->agregarTiro(tiro(m));
        libre->agregarTiro(tiro(m));
    }
    ASSERT_EQ(limitado->getNumTiros(), 3);
    EXPECT_EQ(limitado->getTiro(0)->indiceTaco, 2);
    EXPECT_EQ(limitado->getTiro(2)->indiceTaco, 4);
    EXPECT_EQ(libre->getNumTiros(), 4);

    // Removing one shot: an index equal to the count changes nothing.
    libre->eliminarTiro(4);
    libre->eliminarTiro(-1);
    EXPECT_EQ(libre->getNumTiros(), 4);
    libre->eliminarTiro(1);
    ASSERT_EQ(libre->getNumTiros(), 3);
    EXPECT_EQ(libre->getTiro(1)->indiceTaco, 3);
    EXPECT_EQ(libre->getTiro(3), nullptr);
}

TEST_F(ReplayArchivo, SidesPlayersAndCuesComeBack) {
    auto r = grabando();
    auto t = tiro(1);
    t->competidorTirador = 1;
    t->miembroTirador = 1;
    t->indiceTaco = 1;
    r->agregarTiro(t);
    // The replay gives every cue of its copies the replay's tip-to-ball distance.
    EXPECT_EQ(r->competidores[0].miembros[0].tacos[0]->restGap, 0.003f);
    ASSERT_TRUE(r->guardar(ruta("a.rpy"), 0));

    auto leido = leer(ruta("a.rpy"));
    ASSERT_EQ(leido->competidores.size(), 2u);
    const CompetidorReplay& ana = leido->competidores[0];
    ASSERT_EQ(ana.getNumJugadores(), 1u);
    EXPECT_EQ(ana.getJugador(0).nombre, "Ana");
    EXPECT_EQ(ana.getJugador(0).apellido, "Ana Surname");
    EXPECT_EQ(ana.getJugador(0).apodo, "Ana");
    EXPECT_EQ(ana.getJugador(0).nacionalidad, "es");
    const CompetidorReplay& equipo = leido->competidores[1];
    ASSERT_TRUE(equipo.esEquipo());
    EXPECT_EQ(equipo.bandera, 1);
    EXPECT_EQ(equipo.apodo, "Blue");
    EXPECT_EQ(equipo.nacionalidad, "uk");
    EXPECT_EQ(equipo.getJugador(1).nombre, "Marta");
    // Cues: the maple with its shaft, the one-piece ash without one; built with the read
    // construction value and tip-to-ball distance.
    const auto& tacos = equipo.getJugador(1).tacos;
    ASSERT_EQ(tacos.size(), 2u);
    EXPECT_EQ(tacos[0]->getPorra(), c.porras[0].get());
    EXPECT_EQ(tacos[0]->getFlecha(), c.flechas[0].get());
    EXPECT_EQ(tacos[1]->getPorra(), c.porras[1].get());
    EXPECT_TRUE(tacos[1]->esDeUnaPieza());
    EXPECT_EQ(tacos[0]->restGap, 0.003f);

    // The shooter of the shot, with the shot's cue selected, and that cue.
    JugadorReplay* tirador = leido->getJugadorDeTiro(0);
    ASSERT_NE(tirador, nullptr);
    EXPECT_EQ(tirador->nombre, "Marta");
    EXPECT_EQ(tirador->getTacoActual(), tacos[1]);
    EXPECT_EQ(leido->getElementoTiro(0), tacos[1]);
    EXPECT_EQ(leido->getJugadorDeTiro(1), nullptr);
    leido->getTiro(0)->indiceTaco = 5;
    EXPECT_EQ(leido->getElementoTiro(0), nullptr);
}

TEST_F(ReplayArchivo, TheHeadNamesTheVersionAndTheRuleSet) {
    struct Caso { std::optional<std::string> cabecera; std::string reglas; std::int32_t version; bool conReglas; };
    const Caso casos[] = {
        {"version:", "8 Ball", 0, true},        // no digits: version 0, the next string is the rule set
        {std::nullopt, "8 Ball", 0, true},      // no header: the first string is the rule set
        {"version:6", "Nope", 6, false},         // an unknown rule set is no error
        {"version:5x", "8 Ball", 5, true},       // leading digits only
    };
    for (const Caso& caso : casos) {
        // A file whose head is of layout 0 when the header names no version.
        const std::int32_t layout = caso.version;
        Escritor e = cabeceraArchivo(c, layout, caso.cabecera, caso.reglas);
        e.u32(0).u32(0);
        auto r = leer(archivo(dir, "h.rpy", e.b));
        EXPECT_EQ(r->version, caso.version) << caso.reglas;
        EXPECT_EQ(r->reglas, caso.conReglas ? c.reglas.get() : nullptr) << caso.reglas;
        EXPECT_EQ(r->competidores.size(), 1u);
    }
}

TEST_F(ReplayArchivo, ADetailsReadStopsAfterTheVenueAndChangesNothing) {
    // The head alone, then bytes that are no sound count or shot.
    Escritor e = cabeceraArchivo(c, 6);
    e.u8(0xEE);
    const std::wstring r = archivo(dir, "d.rpy", e.b);
    const auto usoAntes = c.mesa.tapete.useLevel;
    const auto colorAntes = c.mesa.tapete.currentColour;
    auto detalles = leer(r, false);
    EXPECT_EQ(detalles->version, 6);
    EXPECT_EQ(detalles->bolas, &c.mesa.bolas);
    EXPECT_EQ(detalles->mesa, &c.mesa.mesa);
    EXPECT_EQ(detalles->escenario, &c.sala);
    EXPECT_EQ(detalles->reglas, c.reglas.get());
    EXPECT_EQ(detalles->getNumTiros(), 0);
    EXPECT_TRUE(detalles->sonidos.empty());
    // Browsing files never changes the next match's elements.
    EXPECT_EQ(c.mesa.bolas.balls.size(), 16u);
    EXPECT_EQ(c.mesa.bolas.dirtLevel, 10);
    EXPECT_TRUE(c.mesa.bolas.usaCueBallPropia());
    EXPECT_EQ(c.mesa.tapete.useLevel, usoAntes);
    EXPECT_EQ(c.mesa.tapete.currentColour, colorAntes);
    // Read whole, the same bytes are no replay.
    EXPECT_EQ(error([&] { leer(r, true); }), "Loading replay");
}

TEST_F(ReplayArchivo, AWholeReadAppliesTheFileToTheElements) {
    Escritor e = cabeceraArchivo(c, 6, std::nullopt, "8 Ball", 18);
    e.u32(0).u32(0);
    c.mesa.mesa.tapete = &c.otroTapete;
    leer(archivo(dir, "w.rpy", e.b));
    EXPECT_EQ(c.mesa.bolas.balls.size(), 18u);
    EXPECT_EQ(c.mesa.bolas.dirtLevel, 30);
    EXPECT_EQ(c.mesa.bolas.balls[17].dirt, 30.0f);
    EXPECT_EQ(&c.mesa.bolas.getCueBallEnUso(), &c.measle);
    EXPECT_EQ(c.mesa.mesa.tapete, &c.mesa.tapete);
    EXPECT_EQ(c.mesa.tapete.currentColour, 1);
    EXPECT_EQ(c.mesa.tapete.useLevel, 40);
    Tapete referencia = c.mesa.tapete;
    referencia.useLevel = 40;
    referencia.aplicarUso();
    EXPECT_EQ(c.mesa.tapete.slide, referencia.slide);
}

TEST_F(ReplayArchivo, UnknownElementsAreErrors) {
    const std::string perdidos = "Replay billiard elements not found.";
    struct Caso { std::string que; std::string error; };
    const std::string porra = c.porras[0]->getIdentificador(), flecha = c.flechas[0]->getIdentificador();
    const Caso casos[] = {
        {c.mesa.bolas.getIdentificador(), perdidos},
        {c.mesa.mesa.getIdentificador(), perdidos},
        {c.mesa.tapete.getIdentificador(), perdidos},
        {c.sala.getIdentificador(), perdidos},
        {porra, "Element Missing part not found."},
        {flecha, "Element Missing part not found."},
    };
    for (const Caso& caso : casos) {
        Escritor e = cabeceraArchivo(c, 6);
        e.u32(0).u32(0);
        std::string texto(e.b.begin(), e.b.end());
        const std::string viejo = std::string(1, static_cast<char>(caso.que.size())) + std::string(3, '\0') + caso.que;
        const std::string nuevo = std::string(1, 12) + std::string(3, '\0') + "Missing part";
        const auto donde = texto.find(viejo);
        ASSERT_NE(donde, std::string::npos) << caso.que;
        texto.replace(donde, viejo.size(), nuevo);
        EXPECT_EQ(errorAlLeer(ByteVector(texto.begin(), texto.end()), false), caso.error) << caso.que;
    }
    // Elements are also found by their aliases; the cue-ball set and the colour fall back.
    c.mesa.mesa.aliases = {"Old Table"};
    Escritor e = cabeceraArchivo(c, 6);
    std::string texto(e.b.begin(), e.b.end());
    const std::string id = c.mesa.mesa.getIdentificador();
    texto.replace(texto.find(id) - 4, id.size() + 4, std::string("\x09\0\0\0Old Table", 13));
    ByteVector bytes(texto.begin(), texto.end());
    Escritor resto;
    resto.u32(0).u32(0);
    bytes.insert(bytes.end(), resto.b.begin(), resto.b.end());
    EXPECT_EQ(leer(archivo(dir, "alias.rpy", bytes))->mesa, &c.mesa.mesa);
}

TEST_F(ReplayArchivo, SoundsAreKeptOncePerHandleAndWrittenAsIndices) {
    SonidosFalsos& falsos = *sonidos.sonidos;
    // Two sounds of the live game, and one that no entry will have.
    auto golpe = falsos.cargarSonido("..\\data\\sound\\balls\\cushion.wav", 0.2f);
    auto bolsillo = falsos.cargarSonido("..\\data\\sound\\balls\\pocket.ogg", 0.4f);
    SonidosFalsos::de(*golpe).campos.posicion = {1.0f, 2.0f, 3.0f};
    const std::uint32_t hGolpe = handleSonido(golpe), hBolsillo = handleSonido(bolsillo);
    const auto conSonido = [](std::int32_t tipo, std::uint32_t handle) {
        EventoTurno e(tipo, 0);
        e.escribir<std::uint32_t>(tipo == EV_BOTE_TAPETE ? EventoTurno::Bote::sonido : EventoTurno::ChoqueBanda::sonido,
                                  handle);
        return e;
    };
    auto r = grabando();
    for (int n = 0; n < 2; ++n) {
        auto t = tiroVacio(n);
        muestra(*t, 0, 0.0f);
        muestra(*t, 20, 0.1f,
                {conSonido(EV_CHOQUE_BANDA, hGolpe), conSonido(EV_BOTE_TAPETE, hBolsillo),
                 conSonido(EV_BOLA_EMBOCADA, 0), conSonido(EV_CHOQUE_BANDA, hGolpe)});
        r->agregarTiro(t);
    }
    // Each referenced sound once, in the order met, keyed by the live handle, with a copy of
    // its own loaded from the live sound's path and distance.
    ASSERT_EQ(r->sonidos.size(), 2u);
    EXPECT_EQ(r->sonidos[0].clave, hGolpe);
    EXPECT_EQ(r->sonidos[1].clave, hBolsillo);
    ASSERT_NE(r->sonidos[0].evento, nullptr);
    EXPECT_NE(r->sonidos[0].evento, golpe);
    EXPECT_EQ(SonidosFalsos::de(*r->sonidos[1].evento).campos.ruta, "..\\data\\sound\\balls\\pocket.ogg");
    EXPECT_EQ(SonidosFalsos::de(*r->sonidos[1].evento).campos.distanciaReferencia, 0.4f);
    // The recorded events keep the live handles.
    EXPECT_EQ(r->getTiro(0)->frames[1].eventos[0].leer<std::uint32_t>(52), hGolpe);

    // The file holds indices (-1 for none) and the stored fields of the replay's sounds.
    SonidosFalsos::de(*r->sonidos[0].evento).campos.posicion = {4.0f, 5.0f, 6.0f};
    SonidosFalsos::de(*r->sonidos[0].evento).campos.bucle = 1;
    const ByteVector bytes = r->aBytes(1);
    const std::string texto(bytes.begin(), bytes.end());
    const std::string ruta0 = "..\\data\\sound\\balls\\cushion.wav";
    const std::size_t p0 = texto.find(ruta0);
    ASSERT_NE(p0, std::string::npos);
    ByteCursor registro(bytes.data() + p0 - 21, 277);
    EXPECT_EQ(registro.read<std::uint8_t>(), 1);
    EXPECT_EQ(registro.read<float>(), 0.2f);
    EXPECT_EQ(registro.read<float>(), 4.0f);
    ASSERT_TRUE(r->guardar(ruta("s.rpy"), 0));

    // Read back: one sound per record, loaded again; events refer to them by their new handles.
    falsos.cargas.clear();
    auto leido = leer(ruta("s.rpy"));
    ASSERT_EQ(leido->sonidos.size(), 2u);
    EXPECT_EQ(falsos.cargas, (std::vector<std::string>{ruta0, "..\\data\\sound\\balls\\pocket.ogg"}));
    EXPECT_EQ(SonidosFalsos::de(*leido->sonidos[0].evento).campos.posicion, (std::array<float, 3>{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(SonidosFalsos::de(*leido->sonidos[0].evento).campos.bucle, 1);
    const auto& ev = leido->getTiro(1)->frames[1].eventos;
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(sonidoDeHandle(ev[0].leer<std::uint32_t>(52)), leido->sonidos[0].evento);
    EXPECT_EQ(sonidoDeHandle(ev[1].leer<std::uint32_t>(44)), leido->sonidos[1].evento);
    EXPECT_EQ(ev[2].leer<std::uint32_t>(52), 0u);
    // Saving it again writes the same indices.
    ASSERT_TRUE(leido->guardar(ruta("s2.rpy"), 0));
    EXPECT_EQ(cuevora::test::readFile(dir.path() / "s2.rpy"), cuevora::test::readFile(dir.path() / "s.rpy"));

    // A replay's sounds are released from the sound system when it goes.
    auto evento = leido->sonidos[0].evento;
    leido.reset();
    EXPECT_EQ(SonidosFalsos::de(*evento).liberaciones, 1);

    // An event whose sound has no entry makes the save fail, and the file stays as it was.
    auto t = tiroVacio(9);
    muestra(*t, 0, 0.0f, {conSonido(EV_CHOQUE_BANDA, hGolpe + 1000)});
    r->anadirTiro(t, false);
    EXPECT_EQ(error([&] { r->guardar(ruta("s.rpy"), 0); }), "Sound event not found (saving)");
    EXPECT_EQ(cuevora::test::readFile(dir.path() / "s2.rpy"), cuevora::test::readFile(dir.path() / "s.rpy"));
}

TEST_F(ReplayArchivo, SoundIndicesWithoutARecordAndUnsafePathsGiveNoSound) {
    // Sound records: a good one, one outside the sound folder, one that does not load.
    const auto registro = [](Escritor& e, const std::string& ruta) {
        e.u8(0).f32(0.1f).f32(0).f32(0).f32(0).f32(1.0f);
        ByteVector r(256, 0);
        std::copy(ruta.begin(), ruta.end(), r.begin());
        e.raw(r);
    };
    sonidos.sonidos->ausentes = {"../data/sound/missing.wav"};
    const std::vector<std::string> rutas = {"../data/sound/ok.wav",     "../data/sound/../../secret.wav",
                                            "/etc/passwd",              "../data/sound/missing.wav",
                                            "..\\Data\\Sound\\sub\\b.ogg", "../data/sounds/x.wav"};
    for (std::int32_t indice : {0, -1, 6, 1000}) {
        Escritor e = cabeceraArchivo(c, 6);
        e.u32(static_cast<std::uint32_t>(rutas.size()));
        for (const std::string& r : rutas) registro(e, r);
        e.u32(1);
        tiroArchivo(e, 6, 16, indice);
        sonidos.sonidos->cargas.clear();
        auto r = leer(archivo(dir, "i.rpy", e.b));
        // Only the paths inside the installation's sound folder were tried.
        EXPECT_EQ(sonidos.sonidos->cargas,
                  (std::vector<std::string>{"../data/sound/ok.wav", "../data/sound/missing.wav",
                                            "..\\Data\\Sound\\sub\\b.ogg"}));
        ASSERT_EQ(r->sonidos.size(), 6u);
        EXPECT_NE(r->sonidos[0].evento, nullptr);
        EXPECT_EQ(r->sonidos[1].evento, nullptr);
        EXPECT_EQ(r->sonidos[3].evento, nullptr);
        const EventoTurno& banda = r->getTiro(0)->frames[1].eventos[1];
        ASSERT_EQ(banda.tipo(), EV_CHOQUE_BANDA);
        const std::uint32_t handle = banda.leer<std::uint32_t>(52);
        if (indice == 0) {
            EXPECT_EQ(sonidoDeHandle(handle), r->sonidos[0].evento);
        } else {
            EXPECT_EQ(handle, 0u) << indice;
        }
    }
}

TEST_F(ReplayArchivo, ReplaysThatCannotBeWrittenAgainAreNotSaved) {
    // Read from an older version: refused, nothing written.
    Escritor e = cabeceraArchivo(c, 5);
    e.u32(0).u32(1);
    tiroArchivo(e, 5);
    auto viejo = leer(archivo(dir, "v5.rpy", e.b));
    EXPECT_FALSE(viejo->guardar(ruta("otro.rpy"), 0));
    EXPECT_FALSE(fs::exists(dir.path() / "otro.rpy"));
    // Without a rule set: refused.
    Escritor sin = cabeceraArchivo(c, 6, std::nullopt, "Nope");
    sin.u32(0).u32(0);
    auto sinReglas = leer(archivo(dir, "n.rpy", sin.b));
    EXPECT_FALSE(sinReglas->guardar(ruta("otro.rpy"), 0));
    EXPECT_FALSE(fs::exists(dir.path() / "otro.rpy"));
    // A folder that does not exist: false.
    auto r = grabando();
    EXPECT_FALSE(r->guardar(ruta("missing/a.rpy"), 0));
    // A file that does not exist cannot be read.
    EXPECT_EQ(error([&] { leer(ruta("missing.rpy")); }), "Error opening file " + (dir.path() / "missing.rpy").string());
}

TEST_F(ReplayArchivo, BrokenFilesGiveClearErrors) {
    const auto completo = [&](std::int32_t version = 6) {
        Escritor e = cabeceraArchivo(c, version);
        e.u32(0).u32(1);
        tiroArchivo(e, version);
        return e.b;
    };
    const ByteVector bueno = completo();
    ASSERT_EQ(errorAlLeer(bueno), "");

    // Every cut of a good file is refused, never read past its end.
    for (std::size_t n = 0; n < bueno.size(); n += 7) {
        const std::string texto = errorAlLeer(ByteVector(bueno.begin(), bueno.begin() + static_cast<long>(n)));
        EXPECT_FALSE(texto.empty()) << n;
    }
    // Bytes after the last shot: no layout fits.
    ByteVector largo = bueno;
    largo.push_back(0);
    EXPECT_EQ(errorAlLeer(largo), "Loading replay");

    // Counts and lengths far beyond the file.
    struct Caso { const char* que; ByteVector bytes; std::string error; };
    const auto head = [&](auto&& escribir) {
        Escritor e;
        escribir(e);
        return e.b;
    };
    std::vector<Caso> casos;
    casos.push_back({"header length", head([](Escritor& e) { e.u32(0x7FFFFFF0).str("x"); }), "Loading replay"});
    casos.push_back({"sides", head([](Escritor& e) { e.str("version:6").str("8 Ball").u32(0xFFFFFFFF); }), ""});
    casos.push_back({"players", head([](Escritor& e) { e.str("version:6").str("8 Ball").u32(1).u32(0x7FFFFFFF); }), ""});
    casos.push_back({"no players", head([](Escritor& e) { e.str("version:6").str("8 Ball").u32(1).u32(0); }),
                     "Replay competitor without players"});
    casos.push_back({"long name", head([](Escritor& e) { e.str("version:6").str("8 Ball").u32(1).u32(1).str(std::string(256, 'n')); }),
                     "String to be read is longer than the limit established."});
    casos.push_back({"negative name",
                     head([](Escritor& e) { e.str("version:6").str("8 Ball").u32(1).u32(1).i32(-5).ceros(40); }),
                     "String to be read is longer than the limit established."});
    casos.push_back({"cues", head([](Escritor& e) {
                         e.str("version:6").str("8 Ball").u32(1).u32(1).str("a").str("b").str("c").str("d").u32(0xFFFFFFF);
                     }), ""});
    {
        Escritor e = cabeceraArchivo(c, 6, std::nullopt, "8 Ball", 23);
        e.u32(0).u32(0);
        casos.push_back({"ball count", e.b, "Replay with 23 balls; at most 22 are possible."});
    }
    {
        Escritor e = cabeceraArchivo(c, 6);
        e.u32(0x10000000);
        casos.push_back({"sounds", e.b, "Loading replay"});
    }
    {
        Escritor e = cabeceraArchivo(c, 6);
        e.u32(0).u32(0x10000000);
        casos.push_back({"shots", e.b, "Loading replay"});
    }
    for (Caso& caso : casos) {
        const std::string texto = errorAlLeer(caso.bytes);
        if (caso.error.empty()) {
            EXPECT_NE(texto.find("Record truncated"), std::string::npos) << caso.que << ": " << texto;
        } else {
            EXPECT_EQ(texto, caso.error) << caso.que;
        }
    }

    // Inside a shot: huge frame and event counts, a frame interval of 0, a frame far in the
    // future, a ball entry that is neither changed nor unchanged, a position that is no number.
    const std::size_t inicioTiro = cabeceraArchivo(c, 6).b.size() + 8;
    const auto parcheado = [&](std::size_t desplazamiento, std::uint32_t valor) {
        ByteVector b = bueno;
        std::memcpy(b.data() + inicioTiro + desplazamiento, &valor, 4);
        return b;
    };
    EXPECT_EQ(errorAlLeer(parcheado(0, 0)), "Loading replay");  // interval 0
    // The shot's fields before its frames: interval, side, member, cue, aim, strike, start,
    // stroke samples, result block, calls, template, balls, cue ball, extension.
    const std::size_t bloque = 4 + 4 + 4 + 4 + 72 + 56 + 8 + 2 + 3 * 16;
    std::uint32_t m = 0;
    std::memcpy(&m, bueno.data() + inicioTiro + bloque, 4);
    const std::size_t frames = bloque + 4 + m + 8 + 25 + 4 + 2 + 4 + 2;
    std::uint32_t numFrames = 0;
    std::memcpy(&numFrames, bueno.data() + inicioTiro + frames, 4);
    ASSERT_EQ(numFrames, 3u);
    EXPECT_EQ(errorAlLeer(parcheado(frames, 0xFFFFFFFF)), "Loading replay");
    EXPECT_EQ(errorAlLeer(parcheado(frames + 4, 1000000)), "Loading replay");  // frame 0 at 1000 s
    const std::size_t eventos = frames + 4 + 4 + 4 + 4 + 16 + 4;
    EXPECT_EQ(errorAlLeer(parcheado(eventos, 0x0FFFFFFF)), "Loading replay");
    EXPECT_EQ(errorAlLeer(parcheado(eventos + 4, 0x00000002)), "Loading replay");  // entry flag 2
    EXPECT_EQ(errorAlLeer(parcheado(eventos + 6, 0x7FC00000)), "Loading replay");  // x = NaN
}

}  // namespace
