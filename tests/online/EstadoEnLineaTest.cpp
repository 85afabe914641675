// The online match state and its check after every shot, on a live match against the
// game-server stand-in: the byte image and its digest, the state sends (once per shot, before
// the first shot, paused, without local players), the wait for the server's answer to a digest,
// a forwarded image checked by the session's handler, resuming from an image and refusing a bad
// one, and the local online turn's sends and its listener.
#include "online/PartidaEnLinea.h"
#include "online/standin/RelePrueba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "foundation/BinaryFields.h"
#include "foundation/MD5.h"
#include "match/CurvaGolpe.h"
#include "match/MatchTimeout.h"
#include "physics/DatosApunteTiro.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "players/ResultadoPartido.h"
#include "rules/ReglasEstadoData.h"
#include "support/RegistrosAntiguos.h"

using namespace cuevora::test;
using namespace std::chrono_literals;

namespace {

using Fin = PartidaBillar::DatosFinPartida;
constexpr std::size_t kTextoDigesto = 33;

// Where the clocks begin in an image: the bytes of blocks 1 to 5 as the test lays them out.
ByteVector partePrincipal(PartidaBillar& p, ResultadoPartido& resultado) {
    ByteVector e;
    const Fin fin = p.getFinPartida();
    std::lock_guard<std::mutex> partida(p.cerrojoPartida);
    serializeEmbedded(e, resultado);
    serializeEmbedded(e, p.bolasDespuesTiro);
    serializeEmbedded(e, p.bolasAntesTiro);
    serializeEmbedded(e, static_cast<const Serializable&>(p.getReglas()));
    writeValue(e, std::int32_t{0});  // the match record's version
    writeValue(e, p.indiceJuego);
    writeValue(e, p.numeroTiro.load());
    writeValue(e, p.numeroPartida);
    writeValue(e, std::uint32_t{2});  // one player per side: both indices 0
    writeValue(e, std::int32_t{0});
    writeValue(e, std::int32_t{0});
    writeValue(e, fin.currentVersion);
    writeValue(e, fin.motivo);
    writeValue(e, fin.ganador);
    return e;
}

std::string md5(const ByteVector& bytes) {
    MD5 m;
    m.update(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return m.finalize().hexdigest();
}

// The image's bytes up to the clocks: everything but the clocks and the digest text.
ByteVector sinRelojes(const ByteVector& imagen, std::size_t frontera) {
    return ByteVector(imagen.begin(), imagen.begin() + static_cast<std::ptrdiff_t>(frontera));
}

class EstadoEnLineaTest : public PartidaEnLineaPrueba {
protected:
    // The boundary of an image of `p`: the length of its blocks 1 to 5.
    std::size_t frontera(PartidaBillar& p) { return partePrincipal(p, *juego_.getResultado()).size(); }

    // A state header as the stand-in expects it for shot `tiro` with the two flags, the side in
    // turn and its player index.
    static MensajeServidor cabecera(std::int32_t tipo, std::int16_t tiro, std::uint8_t b1, std::uint8_t b2,
                                    std::int32_t lado) {
        MensajeServidor m = esperado(tipo, tiro);
        m.poner(4, 2, static_cast<std::uint16_t>(NUMERO_PARTIDA));
        m.poner(6, 1, 0);
        m.poner(7, 2, static_cast<std::uint16_t>(tiro));
        m.poner(9, 1, b1);
        m.poner(10, 1, b2);
        m.poner(11, 4, static_cast<std::uint32_t>(lado));
        m.poner(15, 4, 0);
        return m;
    }

    // The next message must be the state header `esperada` followed by `p`'s image.
    void esperarEstado(PartidaBillar& p, const MensajeServidor& esperada) {
        const auto m = servidor->esperarMensaje(10s);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->bytes, esperada.bytes);
        EXPECT_EQ(m->adjunto, p.getEstadoLocal());
    }

    // The digest exchange of a turn the rival played, run on a thread of its own.
    std::future<void> intercambio(std::shared_ptr<PartidaBillar> p) {
        return std::async(std::launch::async, [p, rival = juego_.jugadores[1]] { p->intercambiarEstado(rival); });
    }

    // Shot `tiro`'s image built and its digest exchange started; returns once the digest went
    // out (checked), the exchange still waiting for the server's answer.
    std::future<void> digestoEnviado(const std::shared_ptr<PartidaBillar>& p, std::int16_t tiro) {
        p->numeroTiro.store(tiro);
        p->construirEstado();
        auto espera = intercambio(p);
        esperarDigesto(*p, tiro);
        return espera;
    }

    // The digest message of shot `tiro`; checks its layout against the local image.
    void esperarDigesto(PartidaBillar& p, std::int16_t tiro) {
        const auto m = servidor->esperarMensaje(10s);
        ASSERT_TRUE(m);
        MensajeServidor esperada = esperado(42, tiro);
        esperada.poner(4, 2, static_cast<std::uint16_t>(NUMERO_PARTIDA));
        esperada.poner(6, 1, 0);
        esperada.poner(7, 2, static_cast<std::uint16_t>(tiro));
        const std::string digesto = PartidaBillar::digestoEstado(p.getEstadoLocal());
        ASSERT_EQ(digesto.size(), 32u);
        std::copy(digesto.begin(), digesto.end(), esperada.bytes.begin() + 9);
        EXPECT_EQ(m->bytes, esperada.bytes);
        EXPECT_EQ(m->bytes[41], 0);
    }

    // The server's answer of type `tipo` for shot `tiro`, with `adjunto` after it.
    void responder(std::int32_t tipo, std::int16_t tiro, const ByteVector& adjunto = {}) {
        MensajeServidor m = esperado(tipo, tiro);
        m.adjunto.assign(adjunto.begin(), adjunto.end());
        ASSERT_TRUE(servidor->enviarMensaje(m));
    }
};

TEST_F(EstadoEnLineaTest, TheImageHoldsTheBlocksInOrderWithTheDigestOfTheMainPartAndTheClocksAfterIt) {
    auto p = apuntando(0);
    p->numeroTiro.store(3);
    p->construirEstado();
    const ByteVector imagen = p->getEstadoLocal();
    const ByteVector principal = partePrincipal(*p, *juego_.getResultado());
    ASSERT_GT(imagen.size(), principal.size() + kTextoDigesto);
    EXPECT_EQ(sinRelojes(imagen, principal.size()), principal);

    // The clocks: their count and each clock behind its version word, then the digest text.
    ByteCursor cursor(imagen);
    cursor.skip(principal.size());
    ASSERT_EQ(cursor.read<std::uint8_t>(), 2u);
    for (int i = 0; i < 2; ++i) {
        MatchTimeout reloj;
        deserializeEmbedded(cursor, reloj);
    }
    EXPECT_EQ(cursor.remaining(), kTextoDigesto);
    const std::string texto(imagen.end() - kTextoDigesto, imagen.end() - 1);
    EXPECT_EQ(texto, md5(principal));
    EXPECT_EQ(imagen.back(), 0);
    EXPECT_EQ(PartidaBillar::digestoEstado(imagen), md5(principal));

    // Another clock reading changes the clocks' bytes, never the digest.
    p->getRelojes()[0]->iniciar();
    p->construirEstado();
    const ByteVector otra = p->getEstadoLocal();
    EXPECT_NE(ByteVector(otra.begin() + static_cast<std::ptrdiff_t>(principal.size()), otra.end() - kTextoDigesto),
              ByteVector(imagen.begin() + static_cast<std::ptrdiff_t>(principal.size()), imagen.end() - kTextoDigesto));
    EXPECT_EQ(PartidaBillar::digestoEstado(otra), PartidaBillar::digestoEstado(imagen));

    // A shot more is another state.
    p->numeroTiro.store(4);
    p->construirEstado();
    EXPECT_NE(PartidaBillar::digestoEstado(p->getEstadoLocal()), PartidaBillar::digestoEstado(imagen));
}

TEST_F(EstadoEnLineaTest, TheDigestOfAnImageIsTheTextBeforeItsLastByteAndEmptyBelowThirtyFourBytes) {
    ByteVector corta(33, 'a');
    EXPECT_EQ(PartidaBillar::digestoEstado(corta), "");
    EXPECT_EQ(PartidaBillar::digestoEstado({}), "");
    ByteVector justa(1, 'x');
    const std::string texto = "0123456789abcdef0123456789abcdef";
    justa.insert(justa.end(), texto.begin(), texto.end());
    justa.push_back(0);
    ASSERT_EQ(justa.size(), 34u);
    EXPECT_EQ(PartidaBillar::digestoEstado(justa), texto);
}

TEST_F(EstadoEnLineaTest, AReceivedImageOfTheSameDigestChangesNothingAndAnotherEndsTheMatchKeepingIt) {
    auto p = apuntando(0);
    p->construirEstado();
    ByteVector igual = p->getEstadoLocal();
    // Other clocks, same digest.
    igual[frontera(*p) + 5] ^= 0xFF;
    p->compararEstadoRecibido({igual, 20});
    EXPECT_EQ(p->detenida.load(), 0);
    EXPECT_FALSE(p->getEstadoRecibido());

    ByteVector distinta = p->getEstadoLocal();
    distinta[distinta.size() - 2] = distinta[distinta.size() - 2] == '0' ? '1' : '0';
    p->compararEstadoRecibido({distinta, 20});
    EXPECT_EQ(p->detenida.load(), 1);
    EXPECT_EQ(p->getCodigoAborto(), PartidaBillar::MOTIVO_ESTADO_DISTINTO);
    EXPECT_EQ(p->getFinPartida().ganador, 0);
    ASSERT_TRUE(p->getEstadoRecibido());
    EXPECT_EQ(p->getEstadoRecibido()->imagen, distinta);
    EXPECT_EQ(p->getEstadoRecibido()->tiempo, 20u);
}

TEST_F(EstadoEnLineaTest, AnImageAppliedAtTheStartRestoresTheMatch) {
    auto origen = apuntando(0);
    // A state unlike a fresh match's: balls moved, the rival in turn, shots and an end record.
    {
        std::lock_guard<std::mutex> partida(origen->cerrojoPartida);
        std::lock_guard<std::mutex> g(juego_.cerrojoBolas);
        origen->bolasDespuesTiro.balls[3].position.x += 0.1;
        origen->bolasAntesTiro.balls[5].position.y -= 0.2;
        origen->getReglas().estado->jugador = 1;
    }
    origen->numeroTiro.store(6);
    origen->construirEstado();
    const ByteVector imagen = origen->getEstadoLocal();
    const std::size_t limite = frontera(*origen);

    std::shared_ptr<Replay> replay;
    auto p = juego_.crearPartidaBillar(replay);
    const std::vector<MatchTimeout*> antes = p->getRelojes();
    p->comenzar(0, 0, std::make_shared<const ByteVector>(imagen));
    EXPECT_EQ(p->numeroTiro.load(), 6);
    EXPECT_EQ(p->numeroPartida, NUMERO_PARTIDA);
    EXPECT_EQ(p->getTurnoActual().first, 1);
    EXPECT_TRUE(p->getJugadorActual()->isRemoto());
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoBolas);
        ByteVector compartidas, despues;
        juego_.bolas->serialize(compartidas);
        p->bolasDespuesTiro.serialize(despues);
        EXPECT_EQ(compartidas, despues);
    }
    // Every block the digest covers is the origin's again.
    p->construirEstado();
    EXPECT_EQ(sinRelojes(p->getEstadoLocal(), limite), sinRelojes(imagen, limite));
    // The clocks are new ones, one per entry.
    ASSERT_EQ(p->getRelojes().size(), 2u);
    EXPECT_NE(p->getRelojes()[0], antes[0]);
    EXPECT_EQ(p->getRelojActual(), p->getRelojes()[1]);

    // A received time moves the clock in turn back by it, paused.
    p->aplicarEstadoRecibido({imagen, 5000});
    MatchTimeout* reloj = p->getRelojActual();
    EXPECT_TRUE(reloj->enPausa());
    ByteVector bytes;
    reloj->serialize(bytes);
    ByteCursor edades(bytes);
    edades.read<std::int32_t>();
    // Stopped a moment ago, then set back: its frozen time is 5 s old.
    const auto congelado = edades.read<std::int32_t>();
    EXPECT_GE(congelado, 5000);
    EXPECT_LT(congelado, 65000);
}

TEST_F(EstadoEnLineaTest, WithTheRulesSharedClockTheImagesClocksAreCopiedIntoIt) {
    MatchTimeoutCfg cfg;
    cfg.extensions = 3;
    reglas_.relojCompartido = std::make_shared<MatchTimeout>(cfg);
    auto origen = apuntando(0);
    ASSERT_EQ(origen->getRelojes()[0], reglas_.relojCompartido.get());
    origen->construirEstado();
    const ByteVector imagen = origen->getEstadoLocal();
    const std::size_t limite = frontera(*origen);

    cfg.extensions = 9;
    reglas_.relojCompartido->setConfiguracion(cfg);
    auto p = apuntando(0);
    p->aplicarEstadoRecibido({imagen, 0});
    // The same clock for both sides, its record the image's.
    ASSERT_EQ(p->getRelojes().size(), 2u);
    EXPECT_EQ(p->getRelojes()[0], reglas_.relojCompartido.get());
    EXPECT_EQ(p->getRelojes()[1], reglas_.relojCompartido.get());
    EXPECT_EQ(reglas_.relojCompartido->getConfiguracion().extensions, 3);

    // Its count must still be the number of clocks of the match.
    ByteVector una = imagen;
    una[limite] = 1;
    EXPECT_THROW(p->aplicarEstadoRecibido({una, 0}), std::runtime_error);
}

TEST_F(EstadoEnLineaTest, ABadImageIsRefusedBeforeAnythingChangesAndAResumedMatchDoesNotStart) {
    auto p = apuntando(0);
    p->numeroTiro.store(2);
    p->construirEstado();
    const ByteVector imagen = p->getEstadoLocal();
    const std::size_t limite = frontera(*p);
    const std::size_t finRelojes = imagen.size() - kTextoDigesto;

    // Another match's state, which a refused image must leave as it is: its rules differ.
    auto otra = apuntando(0);
    {
        std::lock_guard<std::mutex> g(otra->cerrojoPartida);
        otra->getReglas().estado->jugador = 1;
    }
    otra->construirEstado();
    const ByteVector intacta = sinRelojes(otra->getEstadoLocal(), limite);
    const auto refusa = [&](const ByteVector& mala) {
        EXPECT_THROW(otra->aplicarEstadoRecibido({mala, 0}), std::runtime_error);
    };
    // Truncated anywhere before the end of the clocks.
    for (std::size_t corte = 0; corte < finRelojes; ++corte) {
        SCOPED_TRACE(corte);
        refusa(ByteVector(imagen.begin(), imagen.begin() + static_cast<std::ptrdiff_t>(corte)));
    }
    // A clock count that does not fit the match.
    for (std::uint8_t cuantos : {0, 1, 3}) {
        ByteVector mala = imagen;
        mala[limite] = cuantos;
        refusa(mala);
    }
    otra->construirEstado();
    EXPECT_EQ(sinRelojes(otra->getEstadoLocal(), limite), intacta);
    EXPECT_EQ(otra->numeroTiro.load(), 0);
    EXPECT_EQ(otra->getTurnoActual().first, 0);

    // Above the limit of attached data.
    juego_.maximoDatosRecibidos = static_cast<std::uint32_t>(imagen.size() - 1);
    std::shared_ptr<Replay> replay;
    auto reanudada = juego_.crearPartidaBillar(replay);
    try {
        reanudada->comenzar(0, 0, std::make_shared<const ByteVector>(imagen));
        ADD_FAILURE() << "an image above the limit started the match";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("above the limit"), std::string::npos) << e.what();
    }
    EXPECT_EQ(reanudada->getFaseTurno(), faseTurno::CREADA);
    // Within the limit it starts.
    juego_.maximoDatosRecibidos = static_cast<std::uint32_t>(imagen.size());
    auto buena = juego_.crearPartidaBillar(replay);
    buena->comenzar(0, 0, std::make_shared<const ByteVector>(imagen));
    EXPECT_EQ(buena->getFaseTurno(), faseTurno::INICIADA);
    EXPECT_EQ(buena->numeroTiro.load(), 2);
}

// The offsets of an image's version words, in order: the match result, the two ball sets, the
// rules and their state, the match record and its end record, then the two clocks.
std::vector<std::size_t> palabrasDeVersion(PartidaBillar& p, ResultadoPartido& resultado, std::size_t limite) {
    ByteVector r, b, g;
    resultado.serialize(r);
    p.bolasDespuesTiro.serialize(b);
    static_cast<const Serializable&>(p.getReglas()).serialize(g);
    const std::size_t bolas1 = 4 + r.size();
    const std::size_t bolas2 = bolas1 + 4 + b.size();
    const std::size_t reglas = bolas2 + 4 + b.size();
    const std::size_t registro = reglas + 4 + g.size();
    // The record: game index, shot and match numbers, two sides' player indices, then the end.
    const std::size_t fin = registro + 4 + 1 + 2 + 2 + 4 + 2 * 4;
    ByteVector reloj;
    MatchTimeout().serialize(reloj);
    return {0, bolas1, bolas2, reglas, reglas + 4, registro, fin, limite + 1, limite + 1 + 4 + reloj.size()};
}

TEST_F(EstadoEnLineaTest, AnImageInTheOlderLayoutsIsAppliedAndOurNextImageIsInTheNewest) {
    auto origen = apuntando(0);
    origen->getRelojes()[0]->iniciar();
    origen->numeroTiro.store(4);
    origen->construirEstado();
    const ByteVector imagen = origen->getEstadoLocal();
    const std::size_t limite = frontera(*origen);
    ByteVector resultado;
    juego_.getResultado()->serialize(resultado);

    // The same image with the match result and both clocks in layout 0 behind the word 0.
    ByteVector vieja;
    writeValue(vieja, std::int32_t{0});
    const auto tramo = [&imagen](std::size_t desde, std::size_t hasta) {
        return ByteVector(imagen.begin() + static_cast<std::ptrdiff_t>(desde),
                          imagen.begin() + static_cast<std::ptrdiff_t>(hasta));
    };
    const ByteVector resultadoViejo = resultadoDisposicionCero(tramo(4, 4 + resultado.size()));
    vieja.insert(vieja.end(), resultadoViejo.begin(), resultadoViejo.end());
    const ByteVector resto = tramo(4 + resultado.size(), limite + 1);
    vieja.insert(vieja.end(), resto.begin(), resto.end());
    std::size_t en = limite + 1;
    for (int i = 0; i < 2; ++i) {
        ByteVector reloj;
        MatchTimeout().serialize(reloj);
        const ByteVector relojViejo = relojDisposicionCero(tramo(en + 4, en + 4 + reloj.size()));
        writeValue(vieja, std::int32_t{0});
        vieja.insert(vieja.end(), relojViejo.begin(), relojViejo.end());
        en += 4 + reloj.size();
    }
    const ByteVector digesto = tramo(en, imagen.size());
    vieja.insert(vieja.end(), digesto.begin(), digesto.end());

    auto p = apuntando(0);
    p->aplicarEstadoRecibido({vieja, 0});
    EXPECT_TRUE(p->getRelojes()[0]->enMarcha());
    // Our next image is the origin's, in the newest layout behind the newest words.
    p->construirEstado();
    const ByteVector nuestra = p->getEstadoLocal();
    EXPECT_EQ(sinRelojes(nuestra, limite), sinRelojes(imagen, limite));
    ByteCursor cursor(nuestra);
    cursor.skip(limite);
    ASSERT_EQ(cursor.read<std::uint8_t>(), 2u);
    for (int i = 0; i < 2; ++i) {
        MatchTimeout reloj;
        deserializeEmbedded(cursor, reloj);
        EXPECT_EQ(reloj.version, 1);
    }
    EXPECT_EQ(cursor.remaining(), kTextoDigesto);
    ByteCursor delResultado(nuestra);
    const ResultadoPartido leido(delResultado);
    EXPECT_EQ(leido.version, 1);
}

TEST_F(EstadoEnLineaTest, AVersionWordOfNoLayoutIsRefusedBeforeAnythingChanges) {
    auto p = apuntando(0);
    p->numeroTiro.store(3);
    p->construirEstado();
    const ByteVector imagen = p->getEstadoLocal();
    const std::size_t limite = frontera(*p);
    const std::vector<std::size_t> palabras = palabrasDeVersion(*p, *juego_.getResultado(), limite);
    for (std::size_t en : palabras) {
        // Each is where a word of a known layout stands.
        const auto palabra = ByteCursor(imagen.data() + en, 4).read<std::int32_t>();
        ASSERT_TRUE(palabra == 0 || palabra == 1) << en;
    }

    auto otra = apuntando(0);
    otra->construirEstado();
    const ByteVector intacta = sinRelojes(otra->getEstadoLocal(), limite);
    for (std::size_t en : palabras) {
        for (const std::int32_t version : {7, -1, 99}) {
            SCOPED_TRACE(std::to_string(en) + ": " + std::to_string(version));
            ByteVector mala = imagen;
            std::memcpy(mala.data() + en, &version, 4);
            EXPECT_THROW(otra->aplicarEstadoRecibido({mala, 0}), std::runtime_error);
        }
    }
    otra->construirEstado();
    EXPECT_EQ(sinRelojes(otra->getEstadoLocal(), limite), intacta);
    EXPECT_EQ(otra->numeroTiro.load(), 0);
    // The image itself still applies.
    otra->aplicarEstadoRecibido({imagen, 0});
    EXPECT_EQ(otra->numeroTiro.load(), 3);
}

TEST_F(EstadoEnLineaTest, OneShotsStateGoesOnceAndBeforeTheFirstShotAlways) {
    auto p = apuntando(0);
    p->construirEstado();
    // Before the first shot the full state goes each time it is asked for.
    p->enviarEstado(39, 1, 0);
    esperarEstado(*p, cabecera(39, 0, 1, 0, 0));
    p->enviarEstado(39, 1, 0);
    esperarEstado(*p, cabecera(39, 0, 1, 0, 0));

    // After a local human's shot: ACCION_TURN_STATE, once for the shot.
    p->numeroTiro.store(1);
    p->construirEstado();
    p->intercambiarEstado(juego_.jugadores[0]);
    esperarEstado(*p, cabecera(13, 1, 1, 0, 0));
    p->intercambiarEstado(juego_.jugadores[0]);
    p->enviarEstado(39, 0, 0);
    EXPECT_TRUE(silencio());
    EXPECT_EQ(p->getUltimoTiroConEstado(), 1);

    // A paused client sends its image in place of its digest after the rival's turn.
    p->numeroTiro.store(2);
    p->construirEstado();
    p->senalPausa.fijar(false);
    p->intercambiarEstado(juego_.jugadores[1]);
    esperarEstado(*p, cabecera(39, 2, 0, 0, 0));

    // A client without local players sends no image.
    p->numeroTiro.store(3);
    p->sinJugadorLocal = true;
    p->enviarEstado(39, 0, 0);
    p->intercambiarEstado(juego_.jugadores[0]);
    EXPECT_TRUE(silencio());
}

TEST_F(EstadoEnLineaTest, AFailedStateWriteEndsTheMatchAndNothingMoreIsSent) {
    auto p = apuntando(0);
    p->construirEstado();
    romperEscritura();
    p->enviarEstado(39, 1, 0);
    EXPECT_EQ(p->detenida.load(), 1);
    EXPECT_EQ(p->getCodigoAborto(), PartidaBillar::ABORTO_CONEXION);
    EXPECT_FALSE(p->getMensajeAborto().empty());
    EXPECT_FALSE(p->intercambioEstado.load());
    EXPECT_FALSE(p->enviarAccion(p->mensajePartida(11)));
}

TEST_F(EstadoEnLineaTest, TheDigestWaitEndsAtTheServersAnswers) {
    arrancarLector();
    auto p = apuntando(1);

    // 43: the digests are equal; nothing more goes.
    {
        auto espera = digestoEnviado(p, 1);
        // Messages of this match that come meanwhile are kept for their shot.
        MensajeServidor posterior = esperado(9, 2);
        posterior.poner(4, 4, 3);
        ASSERT_TRUE(servidor->enviar(posterior.bytes));
        responder(43, 1);
        ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
        EXPECT_TRUE(silencio());
        EXPECT_EQ(p->numAccionesFuturas(), 1u);
        EXPECT_EQ(p->detenida.load(), 0);
    }

    // A forwarded image of the same digest: checked by the session's handler, then the local
    // image goes back as ACCION_RAW_STATE_END (0, 1).
    {
        auto espera = digestoEnviado(p, 2);
        responder(30, 2, p->getEstadoLocal());
        ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
        esperarEstado(*p, cabecera(44, 2, 0, 1, 1));
        EXPECT_EQ(p->detenida.load(), 0);
    }

    // A forwarded image of another digest ends the match with reason 9 and is kept.
    {
        auto espera = digestoEnviado(p, 3);
        ByteVector otra = p->getEstadoLocal();
        otra[0] ^= 1;
        otra[otra.size() - 2] = otra[otra.size() - 2] == 'a' ? 'b' : 'a';
        responder(30, 3, otra);
        ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
        EXPECT_EQ(p->getCodigoAborto(), PartidaBillar::MOTIVO_ESTADO_DISTINTO);
        ASSERT_TRUE(p->getEstadoRecibido());
        EXPECT_EQ(p->getEstadoRecibido()->imagen, otra);
        esperarEstado(*p, cabecera(44, 3, 0, 1, 1));
    }
}

TEST_F(EstadoEnLineaTest, TypeFortyFiveEndsTheMatchWithReasonFiveForSideZero) {
    arrancarLector();
    auto p = apuntando(1);
    auto espera = digestoEnviado(p, 1);
    responder(45, 1);
    ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(p->detenida.load(), 1);
    EXPECT_EQ(p->getCodigoAborto(), PartidaBillar::MOTIVO_SIN_ESTADO);
    EXPECT_EQ(p->getFinPartida().ganador, 0);
    EXPECT_TRUE(silencio());
}

TEST_F(EstadoEnLineaTest, TheDigestWaitAlsoEndsWhenTheMatchIsEndedTheLineIsLostOrNobodyIsLeft) {
    arrancarLector();
    // An ended match.
    {
        auto p = apuntando(1);
        auto espera = digestoEnviado(p, 1);
        EXPECT_EQ(espera.wait_for(300ms), std::future_status::timeout);
        p->terminar(Fin(PartidaBillar::MOTIVO_ABORTADA, 1));
        ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
    }
    // A client without local players whose remote players have all left, the game over: it
    // stops waiting and sends nothing.
    {
        auto p = apuntando(1);
        p->numeroTiro.store(1);
        p->construirEstado();
        p->sinJugadorLocal = true;
        p->marcarJugadorPresente(RIVAL, 0);
        auto espera = intercambio(p);
        esperarDigesto(*p, 1);
        EXPECT_EQ(espera.wait_for(300ms), std::future_status::timeout);
        {
            std::lock_guard<std::mutex> g(p->cerrojoPartida);
            p->getReglas().estado->juegoTerminado = true;
        }
        ASSERT_EQ(espera.wait_for(30s), std::future_status::ready);
        EXPECT_TRUE(silencio());
    }
    // A lost line.
    {
        auto p = apuntando(1);
        auto espera = digestoEnviado(p, 1);
        servidor->reiniciar();
        ASSERT_EQ(espera.wait_for(60s), std::future_status::ready);
    }
}

TEST_F(EstadoEnLineaTest, TheLocalOnlineTurnSendsItsShotItsCurveAndItsClock) {
    auto p = apuntando(0);
    p->inicioTurno.store(123456);
    {
        std::lock_guard<std::mutex> g(p->cerrojoPartida);
        p->getReglas().nominarTronera(4);
    }
    DatosApunteTiro apunte;
    apunte.elevacion = 7.5;
    apunte.desvioX = 0.004;
    apunte.desvioY = -0.006;
    apunte.direccion = 91.25;
    ResultadoGolpe golpe;
    golpe.velocidad = Vector3d(0.5, 2.5, -0.01);
    golpe.velocidadAngular = Vector3d(3.0, -4.0, 5.0);
    golpe.fallo = 1;
    Taco& taco = *juego_.jugadores[0]->getTacoActual();
    p->enviarTiroLocal(true, &taco, apunte, golpe);

    const auto tiro = servidor->esperarMensaje(10s);
    ASSERT_TRUE(tiro);
    MensajeServidor esperada = esperado(5, 0);
    const double dobles[] = {7.5, 0.004, -0.006, 91.25, 0.5, 2.5, -0.01, 3.0, -4.0, 5.0};
    for (std::size_t i = 0; i < 10; ++i) esperada.ponerDouble(4 + 8 * i, dobles[i]);
    std::int32_t bola;
    {
        std::lock_guard<std::mutex> g(p->cerrojoPartida);
        bola = p->getReglas().getBolaNominada();
    }
    esperada.poner(92, 4, static_cast<std::uint32_t>(bola));
    esperada.poner(96, 4, 4);
    esperada.poner(100, 4, 123456);
    esperada.poner(104, 2, static_cast<std::uint64_t>(juego_.jugadores[0]->getIndiceTaco() + 1));
    esperada.poner(106, 1, 1);
    EXPECT_EQ(tiro->bytes, esperada.bytes);  // the unused bytes zero

    const auto curva = servidor->esperarMensaje(10s);
    ASSERT_TRUE(curva);
    EXPECT_EQ(curva->tipo(), 47);
    EXPECT_LE(curva->bytes[124], 15);

    const auto reloj = servidor->esperarMensaje(10s);
    ASSERT_TRUE(reloj);
    EXPECT_EQ(reloj->tipo(), 12);
    const auto longitud = reloj->leer(4, 4);
    ASSERT_LE(longitud, 96u);
    ByteVector bytes(reloj->bytes.begin() + 8, reloj->bytes.begin() + 8 + static_cast<std::ptrdiff_t>(longitud));
    ByteCursor cursor(bytes);
    MatchTimeout leido;
    deserializeEmbedded(cursor, leido);
    EXPECT_TRUE(cursor.atEnd());

    // A turn whose clock ran out: the time-out flag, then the clock.
    p->tiempoAgotado.store(1);
    p->enviarTiroLocal(false, &taco, apunte, golpe);
    const auto dos = servidor->esperarMensajes(2, 10s);
    ASSERT_EQ(dos.size(), 2u);
    EXPECT_EQ(dos[0].bytes, esperado(11, 0).bytes);
    EXPECT_EQ(dos[1].tipo(), 12);
}

TEST_F(EstadoEnLineaTest, TheStrokeCurveMessageCarriesAtMostFifteenPairs) {
    auto p = apuntando(0);
    for (std::size_t n : {3u, 15u, 20u}) {
        SCOPED_TRACE(n);
        std::vector<double> t, x;
        for (std::size_t i = 0; i < n; ++i) {
            t.push_back(0.01 * static_cast<double>(i));
            x.push_back(-0.002 * static_cast<double>(i));
        }
        const NetAccion m = p->mensajeCurvaGolpe(CurvaGolpe(t, x));
        const std::size_t pares = std::min<std::size_t>(n, 15);
        EXPECT_EQ(m.leer(camposNetAccion::MUESTRAS_CURVA), pares);
        for (std::size_t i = 0; i < pares; ++i) {
            EXPECT_EQ(m.leer(NetAccion::elemento(camposNetAccion::TIEMPO_CURVA, i)), static_cast<float>(t[i]));
            EXPECT_EQ(m.leer(NetAccion::elemento(camposNetAccion::POSICION_CURVA, i)), static_cast<float>(x[i]));
        }
        for (std::size_t i = pares; i < 15; ++i)
            EXPECT_EQ(m.leer(NetAccion::elemento(camposNetAccion::TIEMPO_CURVA, i)), 0.0f);
    }
}

TEST_F(EstadoEnLineaTest, TheListenerAppliesTheRivalsMessagesUntilTheShotIsDecidedOrTheMatchEnds) {
    arrancarLector();
    auto p = apuntando(0);
    ASSERT_FALSE(p->getJugadorActual()->isRemoto());
    // A marked placement of a ball by the rival reaches the balls during the local turn.
    std::thread escucha;
    p->iniciarEscuchaRival(escucha);
    ASSERT_TRUE(escucha.joinable());
    MensajeServidor colocar = esperado(6, 0);
    colocar.poner(4, 4, 4);
    colocar.ponerDouble(8, 0.25);
    colocar.ponerDouble(16, -0.5);
    colocar.ponerDouble(24, 0.03);
    colocar.bytes[130] = 6;
    ASSERT_TRUE(servidor->enviar(colocar.bytes));
    EXPECT_TRUE(esperarQue([&] {
        std::lock_guard<std::mutex> g(juego_.cerrojoBolas);
        return juego_.bolas->balls[4].position.x == 0.25;
    }, 30s));
    p->tiroDecidido.store(1);
    HiloAcotado unir([&] { escucha.join(); });
    EXPECT_TRUE(unir.termina(30s));

    // The rival's end of the match ends it.
    std::thread otra;
    p->iniciarEscuchaRival(otra);
    EXPECT_EQ(p->tiroDecidido.load(), 0);
    MensajeServidor fin = esperado(17, 0);
    fin.poner(4, 4, 4);
    fin.poner(8, 2, 1);
    ASSERT_TRUE(servidor->enviar(fin.bytes));
    HiloAcotado unionFin([&] { otra.join(); });
    EXPECT_TRUE(unionFin.termina(30s));
    EXPECT_EQ(p->detenida.load(), 1);
}

TEST_F(EstadoEnLineaTest, ALocalOnlineTurnSendsTheFullStateThenItsShotAndThenTheImageOfItsTurn) {
    arrancarLector();
    auto p = enJuego(0);
    ASSERT_FALSE(p->getJugadorActual()->isRemoto());

    std::vector<MensajeServidor> recibidos;
    {
        HiloRepetido vista(
            [&, saltado = false]() mutable {
                frameVista();  // the frame is read and let go
                saltarMuestraTiro(*p, saltado);
                if (!p->senalVista.estaActivo()) juego_.despertarPartida();
            },
            2ms);
        HiloAcotado modelo([&] { p->jugar(); }, [&] { p->abortar(); });
        ASSERT_TRUE(esperarQue([&] { return p->getFaseTurno() == faseTurno::APUNTANDO; }, 60s));
        // The shot is forced as the program fires it.
        p->velocidadForzada.store(2.0);
        p->tiroForzado.exchange(1);
        p->senalApunte.activar();
        // Everything the client sends until the image of its turn.
        while (recibidos.empty() || recibidos.back().tipo() != 13) {
            auto m = servidor->esperarMensaje(600s);
            ASSERT_TRUE(m);
            recibidos.push_back(std::move(*m));
        }
        p->abortar();
        EXPECT_TRUE(modelo.termina(60s));
    }
    std::vector<std::int32_t> tipos;
    for (const MensajeServidor& m : recibidos)
        if (m.tipo() == 39 || m.tipo() == 5 || m.tipo() == 47 || m.tipo() == 12 || m.tipo() == 13) tipos.push_back(m.tipo());
    EXPECT_EQ(tipos, (std::vector<std::int32_t>{39, 5, 47, 12, 13}));

    // Before the first shot: the full state of shot 0, flags (1, 0), this client in turn.
    const auto primero = std::find_if(recibidos.begin(), recibidos.end(), [](const auto& m) { return m.tipo() == 39; });
    ASSERT_NE(primero, recibidos.end());
    EXPECT_EQ(primero->bytes, cabecera(39, 0, 1, 0, 0).bytes);
    EXPECT_EQ(PartidaBillar::digestoEstado(ByteVector(primero->adjunto.begin(), primero->adjunto.end())).size(), 32u);

    // After the shot: the image of shot 1 with flags (1, 0), whose digest covers its main part.
    const MensajeServidor& turno = recibidos.back();
    EXPECT_EQ(turno.numeroTiro(), 1);
    EXPECT_EQ(turno.leer(7, 2), 1u);
    EXPECT_EQ(turno.bytes[9], 1);
    EXPECT_EQ(turno.bytes[10], 0);
    // (The match has moved on since: the boundary is found from the back, past two clocks.)
    const ByteVector imagen(turno.adjunto.begin(), turno.adjunto.end());
    ByteVector reloj;
    serializeEmbedded(reloj, MatchTimeout());
    const std::size_t relojes = 1 + 2 * reloj.size();
    ASSERT_GT(imagen.size(), relojes + kTextoDigesto);
    const std::size_t limite = imagen.size() - kTextoDigesto - relojes;
    EXPECT_EQ(imagen[limite], 2);
    EXPECT_EQ(PartidaBillar::digestoEstado(imagen), md5(sinRelojes(imagen, limite)));
    EXPECT_NE(PartidaBillar::digestoEstado(imagen),
              PartidaBillar::digestoEstado(ByteVector(primero->adjunto.begin(), primero->adjunto.end())));
    EXPECT_EQ(p->getUltimoTiroConEstado(), 1);
}

TEST_F(EstadoEnLineaTest, TheRelayKeepsTheShootersImageAndAnswersADigestOfItsShot) {
    RelePrueba rele({*servidor});
    arrancarLector();
    auto p = apuntando(1);
    Jugador* yo = juego_.jugadores[0];

    // The shooter's image first, then the digest of the same state: type 43.
    p->numeroTiro.store(1);
    p->construirEstado();
    p->intercambiarEstado(yo);
    p->intercambiarEstado(juego_.jugadores[1]);
    EXPECT_EQ(rele.imagenTirador(NUMERO_PARTIDA, 0, 1), p->getEstadoLocal());

    // A digest that comes before its image waits for it.
    p->numeroTiro.store(2);
    p->construirEstado();
    {
        auto espera = intercambio(p);
        EXPECT_EQ(espera.wait_for(500ms), std::future_status::timeout);
        p->intercambiarEstado(yo);
        ASSERT_EQ(espera.wait_for(60s), std::future_status::ready);
    }
    RelePrueba::Cuentas cuentas = rele.cuentas();
    EXPECT_EQ(cuentas.digestos, 2u);
    EXPECT_EQ(cuentas.iguales, 2u);

    // Another state than the shooter's: its image comes back and ends the match. (This client
    // sent the shooter's image of the shot itself, so its own image does not go again.)
    p->numeroTiro.store(3);
    p->construirEstado();
    p->intercambiarEstado(yo);
    {
        std::lock_guard<std::mutex> g(juego_.cerrojoBolas);
        p->bolasDespuesTiro.balls[2].position.x += 0.01;
    }
    p->construirEstado();
    p->intercambiarEstado(juego_.jugadores[1]);
    EXPECT_EQ(p->getCodigoAborto(), PartidaBillar::MOTIVO_ESTADO_DISTINTO);
    ASSERT_TRUE(p->getEstadoRecibido());
    EXPECT_EQ(p->getEstadoRecibido()->imagen, rele.imagenTirador(NUMERO_PARTIDA, 0, 3));
    cuentas = rele.cuentas();
    EXPECT_EQ(cuentas.imagenes, 3u);
    EXPECT_EQ(cuentas.digestos, 3u);
    EXPECT_EQ(cuentas.reenviados, 1u);
    EXPECT_TRUE(cuentas.errores.empty()) << cuentas.errores.front();
}

TEST_F(EstadoEnLineaTest, TheRelayPassesWhatOneClientSendsUnchangedToTheOther) {
    // A second client of the room, logged in as the rival.
    JuegoSinHash otro;
    ListaCatalogo<Jugador> perfiles;
    otro.ajustesConexion = juego_.ajustesConexion;
    otro.carpetaPerfiles = juego_.carpetaPerfiles;
    otro.catalogoJugadores = &perfiles;
    otro.catalogosReplay = juego_.catalogosReplay;
    OnlineLaunchParams parametros;
    parametros.server = "127.0.0.1";
    parametros.port = servidor_.puerto();
    parametros.roomId = 5;
    parametros.playerId = RIVAL;
    auto intento = std::async(std::launch::async, [&] { return otro.conectarYAutenticar(parametros); });
    auto conexion = servidor_.esperarConexion(1);
    ASSERT_TRUE(conexion);
    ASSERT_TRUE(conexion->esperarBytes(77));
    const DatosUsuarioSala registro = registroJugador(RIVAL);
    ASSERT_TRUE(conexion->enviar(u32(0)));
    ASSERT_TRUE(conexion->enviar(std::vector<std::uint8_t>(registro.bytes.begin(), registro.bytes.end())));
    ASSERT_EQ(intento.wait_for(10s), std::future_status::ready);
    ASSERT_TRUE(intento.get());

    RelePrueba rele({*servidor, *conexion});
    auto p = apuntando(0);
    const NetAccion curva = p->mensajeCurvaGolpe(CurvaGolpe({0.0, 0.01, 0.02}, {0.0, -0.01, 0.02}));
    ASSERT_TRUE(p->enviarAccion(curva));
    ASSERT_TRUE(p->enviarAccion(p->mensajePartida(tipoNetAccion::ACCION_TURN_FLAG)));
    // A state image is kept, never passed on.
    p->construirEstado();
    p->enviarEstado(tipoNetAccion::ACCION_RAW_STATE, 1, 0);
    ASSERT_TRUE(p->enviarAccion(p->mensajePartida(tipoNetAccion::ACCION_STATE_RECORD)));
    std::vector<NetAccion> llegados;
    {
        std::lock_guard<std::mutex> g(otro.cerrojoConexion);
        for (int i = 0; i < 3; ++i) llegados.push_back(leerNetAccion(*otro.conexion));
    }
    ASSERT_EQ(llegados.size(), 3u);
    EXPECT_EQ(llegados[0].bytes, curva.bytes);
    EXPECT_EQ(llegados[1].tipo(), tipoNetAccion::ACCION_TURN_FLAG);
    EXPECT_EQ(llegados[2].tipo(), tipoNetAccion::ACCION_STATE_RECORD);
    EXPECT_TRUE(esperarQue([&] { return rele.cuentas().imagenes == 1 && rele.cuentas().relayados == 3; }, 30s));
    otro.cerrarConexion();
}

}  // namespace
