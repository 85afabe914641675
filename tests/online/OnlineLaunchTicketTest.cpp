// Launch tickets signed by a key pair the test makes: the six values, the refusals, and the
// password kept out of every error text and log line.
#include "foundation/AsymetricDecrypter.h"
#include "foundation/Base64.h"
#include "match/OnlineLaunchTicket.h"
#include "online/InstalacionPrueba.h"
#include "support/TestSupport.h"

#include <boost/property_tree/exceptions.hpp>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>
#include <vector>

using cuevora::test::TempDir;

namespace {

using Clave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::string clavePublicaPem(EVP_PKEY* clave) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, clave);
    char* datos = nullptr;
    // `datos` points into the BIO's own buffer, which is not NUL-terminated, so the text is copied
    // by its length and before BIO_free releases it.
    const long n = BIO_get_mem_data(bio, &datos);
    std::string pem(datos, static_cast<std::size_t>(n));
    BIO_free(bio);
    return pem;
}

// The web site's side: the private-key transform of the raw text with PKCS #1 v1.5 padding.
std::vector<std::uint8_t> bloqueFirmado(EVP_PKEY* clave, const std::string& texto) {
    EVP_PKEY_CTX* contexto = EVP_PKEY_CTX_new(clave, nullptr);
    EVP_PKEY_sign_init(contexto);
    // No digest is set on the context, so EVP_PKEY_sign pads the bytes of `texto` as they are,
    // without hashing them. The padding takes at least 11 bytes, so a 2048-bit key (256-byte
    // block) takes at most 245 bytes of text.
    EVP_PKEY_CTX_set_rsa_padding(contexto, RSA_PKCS1_PADDING);
    std::vector<std::uint8_t> bloque(static_cast<std::size_t>(EVP_PKEY_get_size(clave)));
    // Goes in as the room available in `bloque` and comes back as the bytes written, which is why
    // the vector is resized afterwards.
    std::size_t longitud = bloque.size();
    const int ok = EVP_PKEY_sign(contexto, bloque.data(), &longitud,
                                 reinterpret_cast<const unsigned char*>(texto.data()), texto.size());
    EVP_PKEY_CTX_free(contexto);
    // A fatal assertion needs a function returning void, so a failed signature is recorded here
    // and the function still returns.
    if (ok != 1) ADD_FAILURE() << "signing failed";
    bloque.resize(longitud);
    return bloque;
}

std::string base64(const std::vector<std::uint8_t>& bytes) { return base64Encode(bytes.data(), bytes.size()); }

// Spliced into the JSON texts without escaping: `&` and `=` are plain characters there, but a
// quote or a backslash would break every ticket built from it.
const std::string kClave = "s3cr&t=pass";

// `servidor` is inserted as raw JSON, so the caller passes a whole value, either an object or a
// string with its own quotes.
std::string ticketJson(const std::string& servidor, const std::string& extra = "") {
    return R"({"playerId":"1207","matchId":88412,"userType":"1","pass":")" + kClave + R"(","server":)" + servidor +
           extra + "}";
}

class OnlineLaunchTicketTest : public ::testing::Test {
protected:
    // The keys are made once for the suite, since generating RSA keys is slow, and the tests only
    // read them. `otra_` signs tickets that the public half of `sitio_` must refuse.
    static void SetUpTestSuite() {
        sitio_ = EVP_RSA_gen(2048);
        otra_ = EVP_RSA_gen(2048);
    }
    static void TearDownTestSuite() {
        EVP_PKEY_free(sitio_);
        EVP_PKEY_free(otra_);
    }
    static std::shared_ptr<AsymetricDecrypter> decrypter() {
        return std::make_shared<AsymetricDecrypter>(clavePublicaPem(sitio_));
    }
    // The default argument is evaluated at each call, so it picks up the key that SetUpTestSuite
    // stored and not the initial null.
    static std::string firmar(const std::string& texto, EVP_PKEY* clave = sitio_) {
        return base64(bloqueFirmado(clave, texto));
    }
    static EVP_PKEY* sitio_;
    static EVP_PKEY* otra_;
};

EVP_PKEY* OnlineLaunchTicketTest::sitio_ = nullptr;
EVP_PKEY* OnlineLaunchTicketTest::otra_ = nullptr;

}  // namespace

TEST_F(OnlineLaunchTicketTest, NumbersAsTextsOrAsNumbersGiveTheSameLaunchValues) {
    const std::string comoTextos =
        R"({"playerId":"1207","matchId":"88412","userType":"1","pass":")" + kClave +
        R"(","server":{"ip":"game-1.example","port":"7001"}})";
    const std::string comoNumeros =
        R"({"playerId":1207,"matchId":88412,"userType":1,"pass":")" + kClave +
        R"(","server":{"ip":"game-1.example","port":7001}})";
    for (const std::string& json : {comoTextos, comoNumeros}) {
        SCOPED_TRACE(json);
        const OnlineLaunchTicket ticket = OnlineLaunchTicket::fromJson(firmar(json), decrypter());
        EXPECT_EQ(ticket.playerId, "1207");
        EXPECT_EQ(ticket.matchId, "88412");
        EXPECT_EQ(ticket.userType, "1");
        EXPECT_EQ(ticket.pass, kClave);
        EXPECT_EQ(ticket.serverIp, "game-1.example");
        EXPECT_EQ(ticket.serverPort, "7001");
        // The ticket keeps its values as texts; the numbers appear only in this conversion, where
        // `matchId` becomes `roomId`.
        const OnlineLaunchParams p = ticket.parametros();
        EXPECT_EQ(p.playerId, 1207);
        EXPECT_EQ(p.roomId, 88412);
        EXPECT_EQ(p.userType, 1);
        EXPECT_EQ(p.password, kClave);
        EXPECT_EQ(p.server, "game-1.example");
        EXPECT_EQ(p.port, 7001);
    }
}

TEST_F(OnlineLaunchTicketTest, IdsConvertAsCDoes) {
    // Conversion stops at the first character that does not fit: "12ab" gives 12, "443x" gives
    // 443, "none" gives 0, and the blank before "-1" is skipped. The empty password must be
    // accepted too, because the key is present.
    const std::string json = R"({"playerId":"12ab","matchId":"none","userType":" -1","pass":"","server":{"ip":"h","port":"443x"}})";
    const OnlineLaunchParams p = OnlineLaunchTicket::fromJson(firmar(json), decrypter()).parametros();
    EXPECT_EQ(p.playerId, 12);
    EXPECT_EQ(p.roomId, 0);
    EXPECT_EQ(p.userType, -1);
    EXPECT_EQ(p.port, 443);
}

TEST_F(OnlineLaunchTicketTest, RefusesWhatIsNotAWholeTicketOfTheSite) {
    const std::string bueno = ticketJson(R"({"ip":"h","port":7001})");
    auto cambiado = bloqueFirmado(sitio_, bueno);
    // Flips one bit inside the 256-byte block, so the length stays right and only the content is
    // wrong. The next two blocks have the wrong length instead, 255 and 257 bytes, and the doubled
    // one has 512.
    cambiado[100] ^= 0x01;
    auto truncado = bloqueFirmado(sitio_, bueno);
    truncado.pop_back();
    auto largo = bloqueFirmado(sitio_, bueno);
    largo.push_back(0);
    const auto doble = [&] {
        auto dos = bloqueFirmado(sitio_, bueno);
        const auto segundo = bloqueFirmado(sitio_, bueno);
        dos.insert(dos.end(), segundo.begin(), segundo.end());
        return dos;
    }();
    struct Caso {
        const char* nombre;
        std::string texto;
    };
    // Cases built with `base64` or with `otra_` hold a damaged or foreign block. Those signed by
    // `firmar` with the site's key decipher properly, so their refusal has to come from reading
    // the content. 65536 is one above the highest port.
    std::vector<Caso> casos = {
        {"another key", firmar(bueno, otra_)},
        {"one byte changed", base64(cambiado)},
        {"truncated", base64(truncado)},
        {"one byte too long", base64(largo)},
        {"two blocks", base64(doble)},
        {"empty", ""},
        {"not JSON", firmar("playerId=1207")},
        {"server as flat text", firmar(ticketJson(R"("h:7001")"))},
        {"port zero", firmar(ticketJson(R"({"ip":"h","port":0})"))},
        {"port too large", firmar(ticketJson(R"({"ip":"h","port":"65536"})"))},
        {"port not a number", firmar(ticketJson(R"({"ip":"h","port":"x"})"))},
        {"pass an object", firmar(R"({"playerId":1,"matchId":2,"userType":0,"pass":{"a":1},"server":{"ip":"h","port":1}})")},
    };
    for (const char* falta : {"playerId", "matchId", "userType", "pass"}) {
        std::string json = bueno;
        // The search includes both quotes, so "pass" finds the key and not the end of the
        // password, which also reads `pass"`. Replacing the first letter gives "_ass" and keeps
        // the text's length, so it still fits the block.
        const std::size_t en = json.find(std::string("\"") + falta + "\"");
        json.replace(en + 1, 1, "_");  // renames the key
        casos.push_back({falta, firmar(json)});
    }
    casos.push_back({"server.port", firmar(ticketJson(R"({"ip":"h"})"))});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Only one capture of standard error may be open at a time. The catch below lets every
        // standard exception reach the matching GetCapturedStderr before the next case starts.
        testing::internal::CaptureStderr();
        std::string error;
        try {
            (void)OnlineLaunchTicket::fromJson(caso.texto, decrypter());
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            error = e.what();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find(kClave), std::string::npos) << error;
        EXPECT_EQ(log.find(kClave), std::string::npos) << log;
    }

    // With `server` as flat text there is no node below it, so the lookup must fail with the full
    // path in its message.
    try {
        (void)OnlineLaunchTicket::fromJson(firmar(ticketJson(R"("h:7001")")), decrypter());
        FAIL() << "accepted";
    } catch (const boost::property_tree::ptree_bad_path& e) {
        EXPECT_NE(std::string(e.what()).find("server.ip"), std::string::npos) << e.what();
    }
}

TEST_F(OnlineLaunchTicketTest, RefusesATextAbove64KiBBeforeDeciphering) {
    const std::string enorme(OnlineLaunchTicket::MAXIMO_TEXTO + 1, 'A');
    testing::internal::CaptureStderr();
    EXPECT_THROW((void)OnlineLaunchTicket::fromJson(enorme, decrypter()), std::runtime_error);
    // The decrypter reports each failure on standard error: it never saw this text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Line breaks and all, a ticket at the limit is still deciphered (and found wanting).
    testing::internal::CaptureStderr();
    // One character less than the text above gets as far as the decrypter, so the limit itself is
    // still allowed.
    EXPECT_THROW((void)OnlineLaunchTicket::fromJson(std::string(OnlineLaunchTicket::MAXIMO_TEXTO, 'A'), decrypter()),
                 RsaDecryptionError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error decrypting message"), std::string::npos);
}

TEST_F(OnlineLaunchTicketTest, TheInstallationMayNameTheKeyFile) {
    TempDir carpeta;
    const std::string ticket = firmar(ticketJson(R"({"ip":"h","port":7001})"));
    // The file does not exist yet; the writes below create it and then replace it while
    // `instalacion` stays in place.
    cuevora::test::InstalacionPrueba instalacion(carpeta.path() / "installation.json");
    // Without the setting the built-in key reads tickets, and this one is not the site's.
    testing::internal::CaptureStderr();
    EXPECT_THROW((void)OnlineLaunchTicket::fromJson(ticket), RsaDecryptionError);
    // The text is not needed, but the call ends the capture and restores standard error.
    testing::internal::GetCapturedStderr();

    const auto clave = carpeta.write("sitio.pem", clavePublicaPem(sitio_));
    carpeta.write("installation.json", R"({"web_site_public_key_file": ")" + clave.string() + R"("})");
    // The same ticket refused above is now read, so the setting must be looked up at each call and
    // not kept from the first one.
    EXPECT_EQ(OnlineLaunchTicket::fromJson(ticket).parametros().port, 7001);

    // Naming a missing file must make the call throw, even though the same ticket has just been
    // read: a key remembered from the previous call would wrongly accept it.
    carpeta.write("installation.json", R"({"web_site_public_key_file": ")" + (carpeta.path() / "nada.pem").string() + R"("})");
    EXPECT_THROW((void)OnlineLaunchTicket::fromJson(ticket), std::runtime_error);
}
