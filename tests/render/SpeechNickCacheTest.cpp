// The players' spoken names against a stand-in of the members site (HTTPS on 127.0.0.1 with the
// tests' own authority), with Ogg recordings made by the test, on OpenAL Soft's null output:
// file names from display names, recordings loaded at once, the freshness question and the
// download in background jobs, bad replies and a site that is down, and the hand-over to the
// rules. Each test has its own speech folder.
#include "render/SpeechNickCache.h"

#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "players/Jugador.h"
#include "rules/Reglas8Ball.h"
#include "sound/EventoSonido.h"
#include "sound/SoundSystem.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace cuevora::test;
using namespace std::chrono_literals;

// One minute, as the upper limit for esperarTrabajos. The tests that wait assert its result first,
// because requests, files and sounds may still be changing while the jobs run.
constexpr int kPlazoMs = 60000;

// googletest builds a new fixture for each test, so the folders, the server and its list of
// requests start empty every time. The caches are locals of the test bodies and are destroyed
// before the server and the folders they use.
class ApodosHablados : public ::testing::Test {
protected:
    // ALSOFT_DRIVERS has to be set before soundSystem() starts OpenAL, because OpenAL Soft chooses
    // its backend when it initialises. Set later, it would not keep a machine without a sound card
    // from failing.
    ApodosHablados() {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        soundSystem();
        certificados.write("ca.pem", certificadosPrueba().autoridadPem);
        sitio.host = "127.0.0.1";
        sitio.puerto = servidor.puerto();
        // The site takes the authority as a file path, not as PEM text, so the certificate must
        // already have been written.
        sitio.autoridades = (certificados.path() / "ca.pem").string();
    }

    // An Ogg recording of a tone at `hz`.
    std::string ogg(double hz) const {
        // The frequency is cut to an integer for the name, so ogg(300) writes tono300.ogg and a
        // second call overwrites it. The file goes to `trabajo`, where archivos() does not see it.
        const fs::path ruta = trabajo.path() / ("tono" + std::to_string(static_cast<int>(hz)) + ".ogg");
        writeOgg(ruta, sineTone(0.3, 22050, hz, 0.4), 1, 22050);
        return leer(ruta);
    }
    static std::string leer(const fs::path& ruta) {
        // Binary mode, since the tests compare the recordings byte by byte.
        std::ifstream in(ruta, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes `bytes` to the recording file `nombre`, modified `antes` ago.
    fs::path guardar(const std::string& nombre, const std::string& bytes, std::chrono::seconds antes) const {
        const fs::path ruta = carpeta.write(nombre, bytes);
        // Writing sets the modification time to now, so the file is dated back only afterwards.
        // The file clock is used because its epoch may differ from that of system_clock.
        fs::last_write_time(ruta, fs::file_time_type::clock::now() - antes);
        return ruta;
    }
    // Sets the reply to the freshness question. `tipo` can be changed to give a good body under a
    // wrong content type, and a later call changes the reply for the requests that follow.
    void responderEdad(const std::string& cuerpo, const std::string& tipo = "application/json") {
        servidor.responder(SpeechNickCache::TIMESTAMP_PATH, RespuestaApiPrueba{200, tipo, cuerpo, false, {}});
    }
    void responderGrabacion(const std::string& cuerpo, const std::string& tipo = "audio/ogg") {
        servidor.responder("speech/getNick", RespuestaApiPrueba{200, tipo, cuerpo, false, {}});
    }
    // Filters by route but returns the whole request target: "speech/getNick" selects
    // "/index.php?r=speech/getNick&nick=Pepe&dispName=2&type=0", so that the parameters can be
    // checked too.
    std::vector<std::string> objetivos(const std::string& ruta) const {
        std::vector<std::string> salida;
        for (const PeticionApiPrueba& p : servidor.peticiones())
            if (p.ruta == ruta) salida.push_back(p.objetivo);
        return salida;
    }
    // A set, because directory_iterator gives the entries in no particular order.
    std::set<std::string> archivos() const {
        std::set<std::string> nombres;
        for (const auto& e : fs::directory_iterator(carpeta.path())) nombres.insert(e.path().filename().string());
        return nombres;
    }
    // `modo` decides the display name, and with it the file name: 2 gives the nickname alone, 1
    // gives "Ana 'Pepe' Pérez".
    static Jugador jugador(const std::string& nick, std::int32_t modo = 2) {
        return Jugador("Ana", "Pérez", nick, modo, "es", "", true, 7, 8, true);
    }

    // The speech folder handed to the caches. The helpers' own files stay in the other two
    // folders, so archivos() lists just the recordings and whatever a cache leaves behind.
    TempDir carpeta;
    TempDir trabajo;
    TempDir certificados;
    // As a member it is already constructed when the fixture's constructor body asks for its port.
    ServidorWebApiPrueba servidor;
    SitioMiembros sitio;
};

TEST_F(ApodosHablados, DisplayNamesThatAreNotPlainFileNamesArePercentEncoded) {
    struct Caso {
        std::string mostrado, archivo;
    };
    // Spaces, quotes and accented letters stay as they are. Once a name needs encoding its dots
    // are escaped too, so "../x" becomes "%2E%2E%2Fx". The percent sign is itself escaped, which
    // keeps "50%" apart from an encoded name. The 101 letters look unchanged because
    // percent-encoding maps a letter to itself; the dots below show the length limit.
    for (const Caso& c : {Caso{"Pepe", "Pepe"}, Caso{"Ana 'Zoë' Pérez", "Ana 'Zoë' Pérez"},
                          Caso{"../x", "%2E%2E%2Fx"}, Caso{"a/b", "a%2Fb"}, Caso{"a\\b", "a%5Cb"},
                          Caso{"..", "%2E%2E"}, Caso{"a\nb", "a%0Ab"}, Caso{"50%", "50%25"},
                          Caso{std::string(101, 'z'), std::string(101, 'z')}, Caso{std::string(100, 'z'), std::string(100, 'z')}})
        EXPECT_EQ(SpeechNickCache::nombreArchivo(c.mostrado), c.archivo) << c.mostrado;
    // A name over 100 bytes is encoded even when plain; an encoded name never holds a separator.
    EXPECT_EQ(SpeechNickCache::nombreArchivo(std::string(101, '.')).find_first_of("/\\."), std::string::npos);

    SpeechNickCache cache(carpeta.path(), sitio);
    // Variant 0 is the bare name and variant 1 adds "_p" after the encoding, so the suffix itself
    // is never escaped.
    EXPECT_EQ(cache.rutaArchivo(jugador("Pepe"), 0), carpeta.path() / "Pepe.ogg");
    EXPECT_EQ(cache.rutaArchivo(jugador("Pepe"), 1), carpeta.path() / "Pepe_p.ogg");
    EXPECT_EQ(cache.rutaArchivo(jugador("x/../y"), 1), carpeta.path() / "x%2F%2E%2E%2Fy_p.ogg");
    EXPECT_EQ(cache.rutaArchivo(jugador("Pepe", 1), 0), carpeta.path() / "Ana 'Pepe' Pérez.ogg");
}

// The reply's tmp_offset is compared with the age of the file in seconds: these files are 3600 s
// old, less than 86400, so they count as current.
TEST_F(ApodosHablados, CurrentRecordingsLoadAtOnceAndAreKept) {
    const std::string viejo0 = ogg(300), viejo1 = ogg(350);
    guardar("Zoë Ñ.ogg", viejo0, 1h);
    guardar("Zoë Ñ_p.ogg", viejo1, 1h);
    responderEdad(R"({"tmp_offset": 86400})");
    // A different tone is on offer, so a download made by mistake would change the file compared
    // below.
    responderGrabacion(ogg(500));

    SpeechNickCache cache(carpeta.path(), sitio);
    cache.prepareSpeechNick(jugador("Zoë Ñ"));
    // Loaded before the jobs are done, as voice sounds with a reference distance of 0.3.
    for (int variante : {0, 1}) {
        const auto sonido = cache.locucion("Zoë Ñ", variante);
        ASSERT_TRUE(sonido) << variante;
        ASSERT_TRUE(sonido->hasSource());
        ALfloat distancia = 0;
        alGetSourcef(sonido->source(), AL_REFERENCE_DISTANCE, &distancia);
        EXPECT_FLOAT_EQ(distancia, 0.3f);
        EXPECT_FLOAT_EQ(sonido->refDist, 0.3f);
    }
    // Kept from before the wait, so that the comparison afterwards shows the very same sound is
    // still cached, not a reloaded one.
    const auto antes = cache.locucion("Zoë Ñ", 0);
    ASSERT_TRUE(cache.esperarTrabajos(kPlazoMs));

    // Both jobs asked, with the nickname URL-encoded; neither downloaded.
    EXPECT_EQ(objetivos(SpeechNickCache::TIMESTAMP_PATH),
              (std::vector<std::string>(2, "/miniapps/getSpeechNickTimeMod.php?name=Zo%C3%AB%20%C3%91")));
    EXPECT_TRUE(objetivos("speech/getNick").empty());
    EXPECT_EQ(cache.locucion("Zoë Ñ", 0), antes);
    EXPECT_EQ(leer(carpeta.path() / "Zoë Ñ.ogg"), viejo0);
    // A name that was never prepared gives an empty result, not an error.
    EXPECT_FALSE(cache.locucion("otro", 0));
}

// Pepe.ogg is 7200 s old against an offset of 3600, so it is outdated. Pepe_p.ogg does not exist,
// so there is no age to compare and its job goes straight to the download.
TEST_F(ApodosHablados, AnOutdatedOrMissingRecordingIsDownloadedAndReplacesTheCachedOne) {
    guardar("Pepe.ogg", ogg(300), 2h);
    responderEdad(R"({"tmp_offset": 3600})");
    const std::string nuevo = ogg(600);
    responderGrabacion(nuevo);

    SpeechNickCache cache(carpeta.path(), sitio);
    cache.prepareSpeechNick(jugador("Pepe"));
    const auto viejo = cache.locucion("Pepe", 0);
    ASSERT_TRUE(viejo);
    ASSERT_TRUE(cache.esperarTrabajos(kPlazoMs));

    // The outdated file was asked about; the missing one was not.
    EXPECT_EQ(objetivos(SpeechNickCache::TIMESTAMP_PATH).size(), 1u);
    std::vector<std::string> descargas = objetivos("speech/getNick");
    // The two jobs run in the background and may reach the server in either order; sorting puts
    // type=0 before type=1.
    std::sort(descargas.begin(), descargas.end());
    EXPECT_EQ(descargas, (std::vector<std::string>{"/index.php?r=speech/getNick&nick=Pepe&dispName=2&type=0",
                                                   "/index.php?r=speech/getNick&nick=Pepe&dispName=2&type=1"}));
    for (int variante : {0, 1}) {
        const auto sonido = cache.locucion("Pepe", variante);
        ASSERT_TRUE(sonido) << variante;
        EXPECT_TRUE(sonido->hasSource());
    }
    // The new recording must replace the sound in memory as well as the file on disk.
    EXPECT_NE(cache.locucion("Pepe", 0), viejo);
    EXPECT_EQ(leer(carpeta.path() / "Pepe.ogg"), nuevo);
    EXPECT_EQ(leer(carpeta.path() / "Pepe_p.ogg"), nuevo);
    EXPECT_EQ(archivos(), (std::set<std::string>{"Pepe.ogg", "Pepe_p.ogg"})) << "no temporary file is left";
}

TEST_F(ApodosHablados, AnUnreadableFreshnessReplyMeansDownloadAgain) {
    // In turn: no JSON at all, JSON without the field, a field that is not a number, and an empty
    // body. Each gets a fresh cache, and the answer is false although the file is only an hour
    // old.
    for (const std::string cuerpo : {"not json", R"({"other": 1})", R"({"tmp_offset": "soon"})", ""}) {
        const fs::path ruta = guardar("Pepe.ogg", ogg(300), 1h);
        responderEdad(cuerpo);
        SpeechNickCache cache(carpeta.path(), sitio);
        EXPECT_FALSE(cache.querySpeechNickTimestamp(ruta, "Pepe")) << cuerpo;
    }
    const fs::path ruta = guardar("Pepe.ogg", ogg(300), 1h);
    SpeechNickCache cache(carpeta.path(), sitio);
    // The same body is refused as text/html and accepted as JSON, so the content type alone makes
    // the difference.
    responderEdad(R"({"tmp_offset": 86400})", "text/html");
    EXPECT_FALSE(cache.querySpeechNickTimestamp(ruta, "Pepe"));
    responderEdad(R"({"tmp_offset": 86400})");
    EXPECT_TRUE(cache.querySpeechNickTimestamp(ruta, "Pepe"));
    // An age of 3600 s is more than 60, so this well-formed reply makes the file outdated.
    responderEdad(R"({"tmp_offset": 60})");
    EXPECT_FALSE(cache.querySpeechNickTimestamp(ruta, "Pepe"));
    EXPECT_FALSE(cache.querySpeechNickTimestamp(carpeta.path() / "nada.ogg", "Pepe"));
}

TEST_F(ApodosHablados, ABadDownloadLeavesTheFileAndTheCacheAsTheyWere) {
    const std::string viejo = ogg(300);
    const fs::path ruta = guardar("Pepe.ogg", viejo, 2h);
    struct Caso {
        const char* que;
        std::string cuerpo;
        std::string tipo;
    };
    // Each case fails for its own reason. The large body is 1048577 bytes, one over the limit. The
    // third starts with the Ogg page marker, so checking the first four bytes would not be enough.
    // The last is a real recording, refused only for its content type.
    const std::vector<Caso> casos = {{"empty", "", "audio/ogg"},
                                     {"over 1 MiB", std::string((1u << 20) + 1, 'O'), "audio/ogg"},
                                     {"not Ogg", "OggS but not really a recording", "audio/ogg"},
                                     {"other type", ogg(700), "text/html"}};
    for (const Caso& c : casos) {
        responderGrabacion(c.cuerpo, c.tipo);
        SpeechNickCache cache(carpeta.path(), sitio);
        // Called directly, without prepareSpeechNick, so nothing has been loaded from the old file
        // and the cache must still be empty after the failure.
        EXPECT_FALSE(cache.downloadSpeechNick(jugador("Pepe"), 0, ruta)) << c.que;
        EXPECT_FALSE(cache.locucion("Pepe", 0)) << c.que;
        EXPECT_EQ(leer(ruta), viejo) << c.que;
        EXPECT_EQ(archivos(), std::set<std::string>{"Pepe.ogg"}) << c.que;
    }
}

TEST_F(ApodosHablados, WithTheSiteDownTheCachedRecordingsStayAndMissingOnesStayMissing) {
    guardar("Pepe.ogg", ogg(300), 2h);
    // Changed before the cache is built, so the cache is given the dead port from the start.
    sitio.puerto = 1;  // nothing listens there
    SpeechNickCache cache(carpeta.path(), sitio);
    cache.prepareSpeechNick(jugador("Pepe"));
    const auto cargado = cache.locucion("Pepe", 0);
    ASSERT_TRUE(cargado);
    ASSERT_TRUE(cache.esperarTrabajos(kPlazoMs));
    // Without an answer to the freshness question the download is tried and fails, and the sound
    // loaded at the start stays.
    EXPECT_EQ(cache.locucion("Pepe", 0), cargado);
    EXPECT_FALSE(cache.locucion("Pepe", 1));
    EXPECT_EQ(archivos(), std::set<std::string>{"Pepe.ogg"});
}

TEST_F(ApodosHablados, TheHandOverGivesTheRulesTheCachedRecordings) {
    guardar("Pepe.ogg", ogg(300), 1h);
    guardar("Pepe_p.ogg", ogg(320), 1h);
    responderEdad(R"({"tmp_offset": 86400})");
    SpeechNickCache cache(carpeta.path(), sitio);
    cache.prepareSpeechNick(jugador("Pepe"));
    ASSERT_TRUE(cache.esperarTrabajos(kPlazoMs));

    Reglas8Ball reglas{"8 Ball", "pool", true};
    // The recording the rules hold by themselves, to show that the hand-over really replaces it.
    const auto antes = reglas.getLocucionJugador(1, false);
    cache.entregar(reglas, 1, "Pepe");
    cache.entregar(reglas, 0, "nadie");  // nothing cached: side 0 keeps its own
    // The rules' flag selects the variant: false is recording 0 and true is recording 1.
    EXPECT_EQ(reglas.getLocucionJugador(1, false), cache.locucion("Pepe", 0));
    EXPECT_EQ(reglas.getLocucionJugador(1, true), cache.locucion("Pepe", 1));
    EXPECT_NE(reglas.getLocucionJugador(1, false), antes);
    EXPECT_NE(reglas.getLocucionJugador(0, false), cache.locucion("Pepe", 0));
}

}  // namespace
