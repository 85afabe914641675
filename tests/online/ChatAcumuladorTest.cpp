// Chat texts cut into fragments, the fragment's bytes in the message (checked by the stand-in's
// own decoding on one side and laid out by it on the other), and the accumulator that joins the
// fragments again, with its limits against what a peer may send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "match/ChatAcumulador.h"
#include "online/ClientePrueba.h"

namespace {

using namespace cuevora::test;
namespace tipos = tipoNetAccion;

const ClaveChat clave{0x01020304u, 1, 0x89ABCDEFu};

FragmentoChat fragmento(const std::string& pieza, std::uint32_t remitente, std::uint32_t hora, std::int16_t numero,
                        std::int16_t total) {
    return FragmentoChat{pieza, ClaveChat{remitente, 1, hora}, numero, total};
}

/// Adds every fragment of `texto` to `chat`.
void agregarTexto(ChatAcumulador& chat, const ClaveChat& claveTexto, const std::string& texto) {
    for (const FragmentoChat& f : trocearTextoChat(claveTexto, texto)) ASSERT_TRUE(chat.agregar(f));
}

TEST(ChatAcumuladorTest, TextsAreCutIntoPiecesOf70Bytes) {
    struct Caso {
        std::size_t longitud;
        std::vector<std::size_t> piezas;
    };
    for (const Caso& caso : std::vector<Caso>{{0, {}}, {1, {1}}, {70, {70}}, {71, {70, 1}}, {140, {70, 70}}, {141, {70, 70, 1}}}) {
        std::string texto(caso.longitud, ' ');
        for (std::size_t i = 0; i < texto.size(); ++i) texto[i] = static_cast<char>('a' + i % 26);
        const std::vector<FragmentoChat> fragmentos = trocearTextoChat(clave, texto);
        ASSERT_EQ(fragmentos.size(), caso.piezas.size()) << caso.longitud;
        std::string unido;
        for (std::size_t i = 0; i < fragmentos.size(); ++i) {
            EXPECT_EQ(fragmentos[i].pieza.size(), caso.piezas[i]);
            EXPECT_EQ(fragmentos[i].numero, static_cast<std::int16_t>(i + 1));
            EXPECT_EQ(fragmentos[i].total, static_cast<std::int16_t>(caso.piezas.size()));
            EXPECT_EQ(fragmentos[i].clave.idRemitente, clave.idRemitente);
            EXPECT_EQ(fragmentos[i].clave.horaEnvio, clave.horaEnvio);
            unido += fragmentos[i].pieza;
        }
        EXPECT_EQ(unido, texto);
    }
}

// The 91-byte fragment at message offset 4: piece NUL-padded (4..74), sender (75), kind (79),
// sending time with its upper 4 bytes 0 (83..90), number (91), count (93).
TEST(ChatAcumuladorTest, TheFragmentLiesInThePayloadAtItsOffsets) {
    ConexionEstablecida red;
    NetAccion accion = NetAccion::deSesion(tipos::ACCION_CHAT);
    FragmentoChat{"hola mesa", ClaveChat{0x01020304u, 2, 0x89ABCDEFu}, 2, 3}.escribirEn(accion);
    enviarNetAccion(*red.flujo, accion);
    const std::optional<MensajeServidor> recibido = red.conexion.esperarMensaje();
    ASSERT_TRUE(recibido.has_value());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(recibido->bytes.data() + 4), 9), "hola mesa");
    EXPECT_TRUE(std::all_of(recibido->bytes.begin() + 13, recibido->bytes.begin() + 75, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(recibido->leer(75, 4), 0x01020304u);
    EXPECT_EQ(recibido->leer(79, 4), 2u);
    EXPECT_EQ(recibido->leer(83, 8), 0x89ABCDEFu);
    EXPECT_EQ(recibido->leer(91, 2), 2u);
    EXPECT_EQ(recibido->leer(93, 2), 3u);
    EXPECT_TRUE(std::all_of(recibido->bytes.begin() + 95, recibido->bytes.begin() + 125, [](std::uint8_t b) { return b == 0; }));

    // From the other side: a piece without a NUL gives its 70 bytes and no more.
    MensajeServidor sinFin = MensajeServidor::nuevo(tipos::ACCION_CHAT);
    std::fill(sinFin.bytes.begin() + 4, sinFin.bytes.begin() + 75, std::uint8_t{'x'});
    sinFin.poner(75, 4, 77);
    sinFin.poner(79, 4, 1);
    sinFin.poner(83, 8, 1234);
    sinFin.poner(91, 2, 1);
    sinFin.poner(93, 2, 1);
    ASSERT_TRUE(red.conexion.enviarMensaje(sinFin));
    const FragmentoChat leido = FragmentoChat::leerDe(leerNetAccion(*red.flujo));
    EXPECT_EQ(leido.pieza, std::string(70, 'x'));
    EXPECT_EQ(leido.clave.idRemitente, 77u);
    EXPECT_EQ(leido.clave.tipo, 1);
    EXPECT_EQ(leido.clave.horaEnvio, 1234u);
    EXPECT_EQ(leido.numero, 1);
    EXPECT_EQ(leido.total, 1);
}

TEST(ChatAcumuladorTest, ATextIsShownOnceAllItsFragmentsAreInJoinedInArrivalOrder) {
    ChatAcumulador chat;
    // A UTF-8 character split between the fragments is whole again after joining.
    const std::string texto = std::string(69, 'a') + "\xC3\xB1" + "b";
    const std::vector<FragmentoChat> partes = trocearTextoChat(clave, texto);
    ASSERT_EQ(partes.size(), 2u);
    ASSERT_TRUE(chat.agregar(partes[0]));
    EXPECT_TRUE(chat.getMensajes(0).empty());
    ASSERT_TRUE(chat.agregar(partes[1]));
    std::vector<ChatMessage> mensajes = chat.getMensajes(0);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, texto);
    EXPECT_EQ(mensajes[0].idRemitente, clave.idRemitente);
    EXPECT_EQ(mensajes[0].tipo, 1);
    EXPECT_EQ(mensajes[0].horaEnvio, clave.horaEnvio);
    const std::int32_t primero = mensajes[0].id;
    EXPECT_EQ(chat.getMensajes(primero - 1).size(), 1u);  // shown again for a smaller number
    EXPECT_TRUE(chat.getMensajes(primero).empty());

    // Arrival order, not fragment number, decides the joining.
    ChatAcumulador otro;
    ASSERT_TRUE(otro.agregar(fragmento("second ", 9, 50, 2, 2)));
    ASSERT_TRUE(otro.agregar(fragmento("first", 9, 50, 1, 2)));
    mensajes = otro.getMensajes(0);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, "second first");
}

TEST(ChatAcumuladorTest, TwoTextsOfOneSenderWithDifferentSendingTimesStaySeparate) {
    ChatAcumulador chat;
    agregarTexto(chat, ClaveChat{5, 1, 2000}, "later");
    agregarTexto(chat, ClaveChat{5, 1, 1000}, "earlier");
    agregarTexto(chat, ClaveChat{3, 2, 3000}, "Room closed.");
    const std::vector<ChatMessage> mensajes = chat.getMensajes(0);
    ASSERT_EQ(mensajes.size(), 3u);
    // By sender, then by sending time.
    EXPECT_EQ(mensajes[0].texto, "Room closed.");
    EXPECT_EQ(mensajes[0].tipo, 2);
    EXPECT_EQ(mensajes[1].texto, "earlier");
    EXPECT_EQ(mensajes[2].texto, "later");
}

TEST(ChatAcumuladorTest, FragmentsOutsideTheLimitsAreDropped) {
    struct Caso {
        const char* nombre;
        std::int16_t numero;
        std::int16_t total;
        bool aceptado;
    };
    // 2,000 bytes need 29 fragments.
    const std::vector<Caso> casos{{"count 0", 1, 0, false},      {"count -1", 1, -1, false},
                                  {"count 30", 1, 30, false},    {"number above count", 3, 2, false},
                                  {"count 29", 29, 29, true},    {"number 0", 0, 1, true}};
    for (const Caso& caso : casos) {
        ChatAcumulador chat;
        EXPECT_EQ(chat.agregar(fragmento("x", 1, 1, caso.numero, caso.total)), caso.aceptado) << caso.nombre;
    }
    ChatAcumulador corto(LimitesChat{140, 64});
    EXPECT_FALSE(corto.agregar(fragmento("x", 1, 1, 1, 3)));
    EXPECT_TRUE(corto.agregar(fragmento("x", 1, 1, 1, 2)));

    // One text cannot grow past the longest allowed text, whatever its fragments say.
    ChatAcumulador lleno(LimitesChat{140, 64});
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(lleno.agregar(fragmento("ab", 1, 1, 1, 2)));
    EXPECT_FALSE(lleno.agregar(fragmento("cd", 1, 1, 2, 2)));
    ASSERT_EQ(lleno.getMensajes(0).size(), 1u);
    EXPECT_EQ(lleno.getMensajes(0)[0].texto, "abab");

    // A piece longer than 70 bytes is cut to 70.
    ChatAcumulador largo;
    EXPECT_TRUE(largo.agregar(fragmento(std::string(100, 'z'), 1, 1, 1, 1)));
    EXPECT_EQ(largo.getMensajes(0)[0].texto, std::string(70, 'z'));
}

TEST(ChatAcumuladorTest, OnlyABoundedNumberOfUnfinishedTextsIsKeptTheOldestDroppedFirst) {
    ChatAcumulador chat(LimitesChat{2000, 3});
    for (std::uint32_t hora = 1; hora <= 4; ++hora) ASSERT_TRUE(chat.agregar(fragmento("first half ", 7, hora, 1, 2)));
    agregarTexto(chat, ClaveChat{8, 1, 99}, "finished texts do not count");
    for (std::uint32_t hora : {2u, 3u, 4u, 1u}) ASSERT_TRUE(chat.agregar(fragmento("second", 7, hora, 2, 2)));
    std::vector<std::string> textos;
    for (const ChatMessage& mensaje : chat.getMensajes(0)) textos.push_back(mensaje.texto);
    // Text 1 was dropped when text 4 began: its second half starts a text of its own, unfinished.
    EXPECT_EQ(textos, (std::vector<std::string>{"first half second", "first half second", "first half second",
                                                "finished texts do not count"}));
}

TEST(ChatAcumuladorTest, ArrivalNumbersCountFromOneAcrossAllAccumulators) {
    // A fresh process (the death-test child re-runs the program with this test only) shows where
    // the count starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ChatAcumulador a;
            ChatAcumulador b;
            a.agregar(fragmento("uno", 1, 1, 1, 1));
            b.agregar(fragmento("dos", 1, 1, 1, 1));
            a.agregar(fragmento("tres", 2, 1, 1, 1));
            const bool correcto = a.getMensajes(0).size() == 2 && a.getMensajes(0)[0].id == 1 &&
                                  b.getMensajes(0).at(0).id == 2 && a.getMensajes(0)[1].id == 3;
            std::exit(correcto ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    ChatAcumulador a;
    ChatAcumulador b;
    a.agregar(fragmento("uno", 1, 1, 1, 1));
    b.agregar(fragmento("dos", 1, 1, 1, 1));
    EXPECT_EQ(b.getMensajes(0).at(0).id, a.getMensajes(0).at(0).id + 1);
}

}  // namespace
