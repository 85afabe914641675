// Online avatar downloads against the web API's stand-in (HTTPS on 127.0.0.1 with a certificate
// of the test authority) into a temporary avatar folder: what one job asks and writes for each
// kind of reply, the requests refused before any file or query is named, and the cache's table
// (one download per player, old pictures purged, other players untouched, waiting for running
// downloads when it goes), and the renderer's jobs as requests to one cache.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "foundation/TextUtils.h"
#include "gui/GUIJobOnlineAvatarRetrieve.h"
#include "gui/OnlineAvatarCache.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "platform/InstallSettings.h"
#include "players/RutasAvatar.h"
#include "render/GUIJobOnlineAvatarRetrieve_interface.h"
#include "support/Esperas.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using cuevora::test::RespuestaApiPrueba;

namespace {

// The first part is given an explicit length of 8, the PNG signature, and 300 filler bytes follow,
// so the body is 308 bytes. It is no decodable image: the tests compare bytes only.
const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x07');

RespuestaApiPrueba respuesta(int estado, std::string tipo, std::string cuerpo, bool troceado = false) {
    RespuestaApiPrueba hecha;
    hecha.estado = estado;
    hecha.tipo = std::move(tipo);
    hecha.cuerpo = std::move(cuerpo);
    hecha.troceado = troceado;
    return hecha;
}

// Holds the stand-in's replies until opened; tells when a request has reached it.
class Compuerta {
public:
    // Runs on the server's side through a reply's antes hook. The arrival is counted before the
    // wait, so llego() can report a request that is still held. Since abierta_ is never set back
    // to false, calls made after abrir() pass straight through.
    void esperarPaso() {
        std::unique_lock<std::mutex> lock(cerrojo_);
        ++llegadas_;
        cambio_.notify_all();
        cambio_.wait(lock, [this] { return abierta_; });
    }
    // May be called more than once: tests open the gate themselves and AbrirAlSalir then opens it
    // again, with no further effect.
    void abrir() {
        std::lock_guard<std::mutex> lock(cerrojo_);
        abierta_ = true;
        cambio_.notify_all();
    }
    // Returns false if no request arrives in time, so a test fails instead of hanging. The
    // predicate looks at the count, so an arrival before this call is seen too.
    bool llego() {
        std::unique_lock<std::mutex> lock(cerrojo_);
        return cambio_.wait_for(lock, cuevora::test::plazoEspera * 6, [this] { return llegadas_ > 0; });
    }

private:
    std::mutex cerrojo_;
    std::condition_variable cambio_;
    // Both this count and abierta_ are read and written only with cerrojo_ held.
    int llegadas_ = 0;
    bool abierta_ = false;
};

// Opens the gate when it goes, so that a failed test never leaves a download (and the cache
// waiting for it) held.
struct AbrirAlSalir {
    // Held by reference, so the gate must be declared before this guard. The guard in turn must be
    // declared after any cache in the same scope, so that it is destroyed first.
    Compuerta& compuerta;
    ~AbrirAlSalir() { compuerta.abrir(); }
};

class OnlineAvatarCacheTest : public ::testing::Test {
protected:
    // The server member is already constructed here, so its port can go into sitio. The avatar
    // folder is a global setting, so the previous one is kept before this test's temporary folder
    // replaces it.
    OnlineAvatarCacheTest() {
        certificados.write("ca.pem", cuevora::test::certificadosPrueba().autoridadPem);
        sitio.host = "127.0.0.1";
        sitio.puerto = servidor.puerto();
        sitio.autoridades = (certificados.path() / "ca.pem").string();
        carpetaAnterior = getCarpetaAvatar();
        setCarpetaAvatar(utf8ToWide(carpeta.path().string()));
    }
    // Runs before the members are destroyed, so the global setting stops naming the temporary
    // folder while that folder still exists.
    ~OnlineAvatarCacheTest() override { setCarpetaAvatar(carpetaAnterior); }

    // Can be called again within a test to change what later requests get, as the retry test does
    // by going from a 404 to a picture.
    void responder(RespuestaApiPrueba respuesta) { servidor.responder(GUIJobOnlineAvatarRetrieve::avatarPath, respuesta); }
    static RespuestaApiPrueba png(std::string cuerpo = PNG) { return respuesta(200, "image/png", std::move(cuerpo)); }

    // Runs a job to its end (its completion reached) and returns it.
    std::shared_ptr<GUIJobOnlineAvatarRetrieve> ejecutar(int uid, const std::string& hash) {
        // The job is built from sitio as it stands at this call, so a test that needs another
        // address changes sitio first.
        auto job = std::make_shared<GUIJobOnlineAvatarRetrieve>(uid, hash, utf8ToWide(carpeta.path().string()), sitio);
        std::promise<void> fin;
        std::future<void> hecho = fin.get_future();
        job->start([&fin] { fin.set_value(); });
        EXPECT_EQ(hecho.wait_for(std::chrono::minutes(2)), std::future_status::ready);
        return job;
    }

    // Lists every entry of the folder, so comparing the whole set also catches leftovers under
    // unexpected names.
    std::set<std::string> archivos() const {
        std::set<std::string> nombres;
        for (const auto& entrada : fs::directory_iterator(carpeta.path())) nombres.insert(entrada.path().filename().string());
        return nombres;
    }

    // Binary mode keeps the line-end bytes of the PNG signature unchanged. A file that cannot be
    // opened reads as an empty string, so comparing with non-empty contents also proves that the
    // file exists.
    static std::string leer(const fs::path& ruta) {
        std::ifstream in(ruta, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    cuevora::test::TempDir carpeta;
    cuevora::test::TempDir certificados;
    cuevora::test::ServidorWebApiPrueba servidor;
    SitioMiembros sitio;
    std::wstring carpetaAnterior;
};

}  // namespace

TEST_F(OnlineAvatarCacheTest, JobAsksThePictureAndWritesItWhole) {
    responder(png());
    const auto job = ejecutar(42, "a1B2c3");
    EXPECT_EQ(job->status.load(), GUIJobOnlineAvatarRetrieve::written);
    EXPECT_EQ(job->state(), GUIConcurrentJob::finished);
    EXPECT_EQ(wideToUtf8(job->cachePath), (carpeta.path() / "42_a1B2c3_online.png").string());
    EXPECT_EQ(leer(carpeta.path() / "42_a1B2c3_online.png"), PNG);
    EXPECT_EQ(archivos(), std::set<std::string>{"42_a1B2c3_online.png"}) << "no temporary file is left";

    const auto peticiones = servidor.peticiones();
    ASSERT_EQ(peticiones.size(), 1u);
    EXPECT_EQ(peticiones[0].metodo, "GET");
    EXPECT_EQ(peticiones[0].objetivo, "/miniapps/avatarUrl.php?uid=42&hash=a1B2c3");
}

TEST_F(OnlineAvatarCacheTest, JobStatusForEachReply) {
    struct Caso {
        const char* que;
        RespuestaApiPrueba respuesta;
        int estado;
        // Whether the picture must exist under its final name once the job has ended.
        bool archivo;
    };
    // An empty picture ends as notWritten, apart from failed, although its status and type are
    // good. The size limit is inclusive: exactly maxPictureBytes is written and one byte more
    // fails. The chunked case repeats that because such a reply announces no total length, so the
    // limit must hold on the bytes received.
    const Caso casos[] = {
        {"empty picture", png(""), GUIJobOnlineAvatarRetrieve::notWritten, false},
        {"server error", respuesta(500, "image/png", PNG), GUIJobOnlineAvatarRetrieve::failed, false},
        {"no picture", respuesta(404, "text/html", "<html/>"), GUIJobOnlineAvatarRetrieve::failed, false},
        {"wrong type", respuesta(200, "text/html", PNG), GUIJobOnlineAvatarRetrieve::failed, false},
        {"just under the cap", png(std::string(GUIJobOnlineAvatarRetrieve::maxPictureBytes, 'x')),
         GUIJobOnlineAvatarRetrieve::written, true},
        {"over the cap", png(std::string(GUIJobOnlineAvatarRetrieve::maxPictureBytes + 1, 'x')),
         GUIJobOnlineAvatarRetrieve::failed, false},
        {"over the cap, chunked", respuesta(200, "image/png", std::string(GUIJobOnlineAvatarRetrieve::maxPictureBytes + 1, 'x'), true),
         GUIJobOnlineAvatarRetrieve::failed, false},
    };
    // Each case gets its own uid, 101 to 107, so the picture written for 105 cannot make a later
    // job stop at an existing file.
    int uid = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        responder(caso.respuesta);
        const auto job = ejecutar(++uid, "ff00");
        EXPECT_EQ(job->status.load(), caso.estado);
        EXPECT_EQ(fs::exists(carpeta.path() / (std::to_string(uid) + "_ff00_online.png")), caso.archivo);
    }
    EXPECT_LE(archivos().size(), 1u) << "no temporary file is left";
}

TEST_F(OnlineAvatarCacheTest, JobLeavesAnExistingPictureAndAsksNothing) {
    carpeta.write("7_abc_online.png", "old");
    responder(png());
    const auto job = ejecutar(7, "abc");
    // The status failed also covers a job that found its picture already there, so it does not by
    // itself mean that the network or the server failed.
    EXPECT_EQ(job->status.load(), GUIJobOnlineAvatarRetrieve::failed);
    EXPECT_EQ(leer(carpeta.path() / "7_abc_online.png"), "old");
    EXPECT_TRUE(servidor.peticiones().empty());
}

TEST_F(OnlineAvatarCacheTest, JobWithNoServerFails) {
    sitio.puerto = 1;  // nothing listens there
    const auto job = ejecutar(8, "abc");
    EXPECT_EQ(job->status.load(), GUIJobOnlineAvatarRetrieve::failed);
    EXPECT_TRUE(archivos().empty());
}

TEST_F(OnlineAvatarCacheTest, RequestsThatCouldLeaveTheFolderOrTheQueryAreRefused) {
    // The hash becomes part of both a file name and a query string, so separators, dots,
    // ampersands, spaces, percent signs and non-ASCII bytes are refused. A length of 65 is one
    // over the limit, and a uid must be above zero.
    const std::pair<int, std::string> malas[] = {
        {5, ""}, {5, "../x"}, {5, ".."}, {5, "a/b"}, {5, "a\\b"}, {5, "a&uid=1"}, {5, "a b"}, {5, "ab%2F"},
        {5, std::string(65, 'a')}, {0, "abc"}, {-3, "abc"}, {5, "\xc3\xa9"},
    };
    responder(png());
    OnlineAvatarCache cache(sitio);
    for (const auto& [uid, hash] : malas) {
        SCOPED_TRACE(hash);
        EXPECT_FALSE(GUIJobOnlineAvatarRetrieve::validRequest(uid, hash));
        // The constructor checks too, so a caller that skips validRequest still cannot build such
        // a job.
        EXPECT_THROW(GUIJobOnlineAvatarRetrieve(uid, hash, L"/tmp", sitio), std::invalid_argument);
        // Starts non-empty so that the check below proves the refused call cleared it.
        std::wstring ruta = L"before";
        cache.queueAvatarRetrieve(uid, hash, ruta);
        EXPECT_TRUE(ruta.empty());
        EXPECT_EQ(cache.pendingJobs(), 0u);
    }
    // The longest accepted hash is 64 characters, and letters beyond the hexadecimal ones are
    // allowed.
    EXPECT_TRUE(GUIJobOnlineAvatarRetrieve::validRequest(1, std::string(64, 'Z')));
    EXPECT_TRUE(servidor.peticiones().empty());
}

TEST_F(OnlineAvatarCacheTest, ExistingPictureIsGivenAtOnceWithoutAJob) {
    const fs::path archivo = carpeta.write("42_abc_online.png", PNG);
    OnlineAvatarCache cache(sitio);
    std::wstring ruta;
    cache.queueAvatarRetrieve(42, "abc", ruta);
    EXPECT_EQ(wideToUtf8(ruta), archivo.string());
    EXPECT_EQ(cache.pendingJobs(), 0u);
    EXPECT_TRUE(servidor.peticiones().empty());
}

TEST_F(OnlineAvatarCacheTest, OneDownloadPerPlayerAndTheOldPicturesGo) {
    // The first two must be purged, the second showing that the suffix is matched whatever its
    // case. The other three must stay: 142 and 4 only share digits with 42, and 42_old.png lacks
    // the _online ending.
    carpeta.write("42_old_online.png", "old");
    carpeta.write("42_OTHER_ONLINE.PNG", "old");
    carpeta.write("142_old_online.png", "other player");
    carpeta.write("4_old_online.png", "other player");
    carpeta.write("42_old.png", "not a cached avatar");
    Compuerta compuerta;
    RespuestaApiPrueba retenida = png();
    retenida.antes = [&compuerta] { compuerta.esperarPaso(); };
    responder(retenida);

    {
        OnlineAvatarCache cache(sitio);
        // Declared after the cache, so it is destroyed first. If an ASSERT leaves this scope
        // early, the gate opens before the cache's destructor waits for the held download; the
        // other order would block forever.
        AbrirAlSalir liberar{compuerta};
        std::wstring ruta = L"x";
        cache.queueAvatarRetrieve(42, "new", ruta);
        EXPECT_TRUE(ruta.empty());
        ASSERT_TRUE(compuerta.llego());
        // Asked again while the first download is held: the table must still count one job.
        cache.queueAvatarRetrieve(42, "new", ruta);
        EXPECT_EQ(cache.pendingJobs(), 1u);
        // The reply is still held, so this shows that old pictures go when the download is queued,
        // not when the new one arrives.
        EXPECT_EQ(archivos(), (std::set<std::string>{"142_old_online.png", "4_old_online.png", "42_old.png"}));

        compuerta.abrir();
        ASSERT_TRUE(cuevora::test::esperarQue([&cache] { return cache.pendingJobs() == 0; },
                                              cuevora::test::plazoEspera * 12));
        cache.queueAvatarRetrieve(42, "new", ruta);
        EXPECT_EQ(wideToUtf8(ruta), (carpeta.path() / "42_new_online.png").string());
    }
    // Counted after the cache has gone, and with it any running download, so a late second request
    // would show up here.
    EXPECT_EQ(servidor.peticiones().size(), 1u);
    EXPECT_EQ(leer(carpeta.path() / "142_old_online.png"), "other player");
}

TEST_F(OnlineAvatarCacheTest, FailedDownloadLeavesTheTableSoTheNextRequestTriesAgain) {
    responder(respuesta(404, "text/html", ""));
    OnlineAvatarCache cache(sitio);
    std::wstring ruta;
    cache.queueAvatarRetrieve(9, "abc", ruta);
    // Waiting for the request as well as the empty table proves that the job really asked the
    // server before it left.
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return servidor.peticiones().size() == 1 && cache.pendingJobs() == 0; },
                                          cuevora::test::plazoEspera * 12));
    responder(png());
    cache.queueAvatarRetrieve(9, "abc", ruta);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return cache.pendingJobs() == 0; }, cuevora::test::plazoEspera * 12));
    EXPECT_EQ(servidor.peticiones().size(), 2u);
    EXPECT_EQ(leer(carpeta.path() / "9_abc_online.png"), PNG);
}

TEST_F(OnlineAvatarCacheTest, EmptyHashPurgesEveryPictureOfThePlayerOnly) {
    carpeta.write("42_aa_online.png", "");
    carpeta.write("42_bb_online.png", "");
    carpeta.write("420_aa_online.png", "");
    OnlineAvatarCache cache(sitio);
    // An empty hash, refused for a download, is valid here and selects all of the player's
    // pictures. 420 begins with the same digits and must not match.
    cache.purgeAvatarCache(42, "");
    cache.purgeAvatarCache(-42, "");
    EXPECT_EQ(archivos(), std::set<std::string>{"420_aa_online.png"});
}

TEST_F(OnlineAvatarCacheTest, DestroyingTheCacheWaitsForItsRunningDownload) {
    Compuerta compuerta;
    RespuestaApiPrueba retenida = png();
    retenida.antes = [&compuerta] { compuerta.esperarPaso(); };
    responder(retenida);
    auto cache = std::make_unique<OnlineAvatarCache>(sitio);
    AbrirAlSalir liberar{compuerta};
    std::wstring ruta;
    cache->queueAvatarRetrieve(3, "abc", ruta);
    ASSERT_TRUE(compuerta.llego());
    // Another thread has to open the gate because reset() blocks this one until the download ends.
    // Whichever runs first, the picture must be complete when reset() returns.
    cuevora::test::HiloAcotado abrir([&compuerta] { compuerta.abrir(); });
    cache.reset();
    EXPECT_EQ(leer(carpeta.path() / "3_abc_online.png"), PNG) << "the download ended before the cache went";
}

TEST_F(OnlineAvatarCacheTest, TheRenderersJobsAskOneCacheOverTheInstalledMembersSite) {
    certificados.write("installation.json", "{\"members_site_host\": \"127.0.0.1:" + std::to_string(servidor.puerto()) +
                                                "\", \"members_site_ca_file\": \"" + sitio.autoridades + "\"}");
    platform::setInstallSettingsPath(certificados.path() / "installation.json");
    carpeta.write("42_old_online.png", "old");
    responder(png());
    instalarTrabajosAvatarEnLinea();
    // The uid arrives as text here. The first four are not numbers, not positive or too large for
    // an int, and must ask nothing. The repeated 42 finds either the running download or its
    // finished picture, so one request is expected in all.
    for (const char* uid : {"x42", "-42", "0", "4200000000000", "42", "42"})
        crearTrabajoAvatar(siguienteIdTrabajo(), uid, "abc")->iniciar();
    ASSERT_TRUE(cuevora::test::esperarQue([this] { return fs::exists(carpeta.path() / "42_abc_online.png"); },
                                          cuevora::test::plazoEspera * 12));
    instalarFabricaTrabajoAvatar({});  // the cache goes, once its download has ended
    // Cleared only after the cache has gone, and needed because the path is a global setting that
    // would otherwise reach later tests.
    platform::setInstallSettingsPath({});
    EXPECT_EQ(leer(carpeta.path() / "42_abc_online.png"), PNG);
    EXPECT_EQ(archivos(), std::set<std::string>{"42_abc_online.png"}) << "the old picture is purged";
    EXPECT_EQ(servidor.peticiones().size(), 1u);
}

TEST_F(OnlineAvatarCacheTest, ARenderersJobIsFinishedOnceItsPlayersDownloadHasEnded) {
    certificados.write("installation.json", "{\"members_site_host\": \"127.0.0.1:" + std::to_string(servidor.puerto()) +
                                                "\", \"members_site_ca_file\": \"" + sitio.autoridades + "\"}");
    platform::setInstallSettingsPath(certificados.path() / "installation.json");
    Compuerta compuerta;
    RespuestaApiPrueba retenida = png();
    retenida.antes = [&compuerta] { compuerta.esperarPaso(); };
    responder(retenida);
    AbrirAlSalir liberar{compuerta};
    instalarTrabajosAvatarEnLinea();
    const auto trabajo = crearTrabajoAvatar(siguienteIdTrabajo(), "42", "abc");
    EXPECT_FALSE(trabajo->terminado()) << "not started";
    trabajo->iniciar();
    ASSERT_TRUE(compuerta.llego());
    EXPECT_FALSE(trabajo->terminado()) << "its download is under way";
    compuerta.abrir();
    // The end is polled for, since the download finishes on its own some time after the gate
    // opens.
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return trabajo->terminado(); }, cuevora::test::plazoEspera * 12));
    EXPECT_EQ(leer(carpeta.path() / "42_abc_online.png"), PNG);
    // A job that names no picture has no download to wait for.
    const auto vacio = crearTrabajoAvatar(siguienteIdTrabajo(), "43", "");
    vacio->iniciar();
    // Checked without polling: the job must already count as finished when iniciar() returns.
    EXPECT_TRUE(vacio->terminado());
    instalarFabricaTrabajoAvatar({});
    platform::setInstallSettingsPath({});
}
