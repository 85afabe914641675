// The online client as a player starts it. Started bare, its window opens on the web screen,
// which shows the members site's rooms page above the client's own bar, and the bar's Exit ends
// it. Started on a match (the launch options the local service gives it), it logs in to the game
// server, loads the room and shows the room screen (the room, the chat, the Exit button), and
// that Exit leaves the room and ends it. Joined from the rooms page (a click on a room hands the
// client the site's launch ticket), the room's Exit leaves it for the rooms page again, whose bar's
// Exit ends the client. Each time it ends with code 0 within 10 s, its settings files whole.
// The members site is the web API's stand-in and the game server the game server's
// stand-in, both on 127.0.0.1 with certificates the test makes: the client's own connections (the
// version check, the game server) trust the authority the installation's settings name, and its
// browser the authority the player's certificate database (in the fresh home) trusts.
#include "e2e/support/OfflineGameTest.h"
#include "online/PartidaEnLinea.h"
#include "online/RegistrosSesion.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "support/BytesRegistro.h"
#include "support/ContenidoMesa.h"
#include "support/FirmaSitioPrueba.h"
#include "support/SalaPrueba.h"
#include "support/TestSupport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace cuevora::e2e;
using cuevora::test::ConexionPrueba;
using cuevora::test::RespuestaApiPrueba;
using cuevora::test::ServidorJuegoPrueba;
using cuevora::test::ServidorWebApiPrueba;

// The rooms page of the stand-in: one even colour over the whole page.
constexpr int pageRed = 40, pageGreen = 150, pageBlue = 90;
// The client's bar along the bottom of its 1280 x 720 window, and its Exit at the right end.
constexpr int barHeight = 44;
constexpr Region pageArea{0, 0, 1280, 720 - barHeight};
// The bar's buttons left of its logo (back, forward, reload, home) on its light ground.
constexpr Region barLeft{0, 720 - barHeight, 500, barHeight};
constexpr int exitX = 1280 - 24, exitY = 720 - barHeight / 2;
// The room screen of a launched match: the room drawn behind, the chat strip along the bottom
// with its "Turn my chat off" box above it, and the room's Exit button (green, its caption
// white) at the bottom right. The loading screen before it is black.
constexpr Region roomArea{0, 0, 1280, 560};
constexpr Region chatOffBox{0, 610, 200, 24};
constexpr Region exitButton{1148, 662, 56, 28};
constexpr int roomExitX = 1175, roomExitY = 676;

// A reply of status 200 with `body` of content type `type`.
RespuestaApiPrueba reply(const std::string& type, const std::string& body) {
    RespuestaApiPrueba r;
    r.tipo = type;
    r.cuerpo = body;
    return r;
}

// Runs `words` (the program and its arguments, never through a shell); its exit code, or -1.
int run(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The room: the shipped pool table with its cloth and balls, eight-ball, the harbour club; the
// server's keep-alive far longer than the test.
DatosSalaJuego roomRecord() {
    cuevora::test::ContenidoMesa& c = cuevora::test::contenidoPool();
    DatosSalaJuego r = cuevora::test::salaConContenido({"8 Ball", c.mesa.getIdentificador(), c.tapete.getIdentificador(),
                                                        c.tapete.colours.front().getNombre(), c.bolas.getIdentificador(),
                                                        "Harbour Club", 1, 2});
    cuevora::test::poner(r.bytes, DatosSalaJuego::INTERVALO_PING, 600, 4);
    return r;
}

std::vector<std::uint8_t> userRecord(std::uint32_t uid) {
    const DatosUsuarioSala u = cuevora::test::registroJugador(uid);
    return {u.bytes.begin(), u.bytes.end()};
}

bool roomsPageShown(const ScreenShot& s) {
    const MeanColour page = s.mean(pageArea);
    const MeanColour bar = s.mean(barLeft);
    return std::abs(page.r - pageRed) < 12 && std::abs(page.g - pageGreen) < 12 && std::abs(page.b - pageBlue) < 12 &&
           bar.r > 180 && bar.g > 180 && bar.b > 180;
}

bool roomShown(const ScreenShot& s);

class OnlineClient : public OfflineGameTest {
protected:
    void TearDown() override {
        OfflineGameTest::TearDown();
        std::error_code ignored;
        fs::remove(settingsFile(), ignored);
    }

    // The installation's settings beside the programs (the offline cases run without them).
    static fs::path settingsFile() { return cuevora::test::contentDir() / "bin" / "installation.json"; }

    // The members site's stand-in answers the version check (this version is served) and the
    // rooms page; the installation names it and the authority of its certificate; the home's
    // certificate database trusts that authority.
    ::testing::AssertionResult prepareSite(const fs::path& home, const std::string& script = {}) {
        site.responder("/miniapps/getSoftwareVersion.php",
                       reply("application/json", R"({"min": "1.0", "max": "99.0"})"));
        const std::string page = "<!DOCTYPE html><html><head><title>Rooms</title></head><body style=\"margin:0;background:rgb(" +
                                 std::to_string(pageRed) + "," + std::to_string(pageGreen) + "," +
                                 std::to_string(pageBlue) + ")\">" + script + "</body></html>";
        // The client asks for the rooms page with a second slash after the host's.
        site.responder("//index.php", reply("text/html", page));

        const fs::path authority = folder() / "authority.pem";
        std::ofstream(authority) << cuevora::test::certificadosPrueba().autoridadPem;
        // The game server's certificate is checked against the same authority; the client
        // identifies itself with the tests' constant; launch tickets are signed with the test's
        // site key.
        const fs::path siteKey = folder() / "site-key.pem";
        std::ofstream(siteKey) << cuevora::test::firmaSitio().clavePublicaPem();
        std::string constant;
        for (const std::uint8_t b : cuevora::test::constante()) {
            static const char* const digits = "0123456789abcdef";
            constant += digits[b >> 4];
            constant += digits[b & 15];
        }
        std::ofstream(settingsFile()) << "{\"members_site_host\": \"" << site.host() << "\", \"members_site_ca_file\": \""
                                      << authority.string() << "\", \"game_server_ca_file\": \"" << authority.string()
                                      << "\", \"web_site_public_key_file\": \"" << siteKey.string()
                                      << "\", \"client_constant\": \"" << constant << "\"}";

        const fs::path database = home / ".pki/nssdb";
        fs::create_directories(database);
        const std::string where = "sql:" + database.string();
        if (run({"certutil", "-N", "-d", where, "--empty-password"}) != 0 ||
            run({"certutil", "-A", "-d", where, "-n", "Cuevora test authority", "-t", "C,,", "-i", authority.string()}) != 0)
            return ::testing::AssertionFailure() << "certutil could not make the home's certificate database";
        return ::testing::AssertionSuccess();
    }

    // The game server's side of the client's log-in and room: the log-in accepted, the local
    // user's record, the room; every keep-alive of the loading client answered until its ready
    // word; then the room's users (the local player and a rival).
    ::testing::AssertionResult enterRoom(ConexionPrueba& c) {
        using cuevora::test::u32;
        if (!c.esperarBytes(77, screenBound)) return ::testing::AssertionFailure() << "no log-in record";
        if (!c.enviar(u32(0)) || !c.enviar(userRecord(cuevora::test::LOCAL)) || !c.enviar(roomRecord().bytes))
            return ::testing::AssertionFailure() << "the room could not be sent";
        for (;;) {
            const auto word = c.esperarBytes(4, loadBound);
            if (!word) return ::testing::AssertionFailure() << "the client never said it had loaded the room";
            if (*word == u32(0)) break;
            if (*word != u32(16) || !c.enviar(u32(0)))
                return ::testing::AssertionFailure() << "a word other than a keep-alive while the room loaded";
        }
        std::vector<std::uint8_t> list = u32(2);
        for (const std::uint8_t b : u32(0)) list.push_back(b);
        for (const std::uint32_t uid : {cuevora::test::LOCAL, cuevora::test::RIVAL}) {
            const auto r = userRecord(uid);
            list.insert(list.end(), r.begin(), r.end());
        }
        if (!c.enviar(list)) return ::testing::AssertionFailure() << "the user list could not be sent";
        return ::testing::AssertionSuccess();
    }

    // The room entered on the server's side, then its screen up with its Exit button settled.
    ::testing::AssertionResult reachRoom(ConexionPrueba& c) {
        if (::testing::AssertionResult entered = enterRoom(c); !entered) return entered;
        if (::testing::AssertionResult shown =
                waitUntil("the room screen: the room, the chat and the Exit button", roomShown, loadBound);
            !shown)
            return shown;
        return waitForStill("the room's Exit button settled", exitButton);
    }

    // The client's settings files are whole after it ended.
    static void expectSettingsWhole(const fs::path& home) {
        const auto settings = ProgramUnderTest::settingsFolder(home);
        for (const char* file : {"general.ini", "gfx.ini"}) EXPECT_TRUE(wholeJsonFile(settings / file)) << file;
    }

    ServidorWebApiPrueba site;
};

bool roomShown(const ScreenShot& s) {
    const MeanColour room = s.mean(roomArea);
    const MeanColour exit = s.mean(exitButton);
    return room.r + room.g + room.b > 90 && s.brightPixels(chatOffBox) > 300 && s.brightPixels(exitButton) > 30 &&
           exit.g > exit.r + 35 && exit.g > exit.b + 20;
}

TEST_F(OnlineClient, ShowsTheRoomsPageAboveItsBarAndItsExitEndsItWithCode0) {
    const auto home = folder() / "home";
    ASSERT_TRUE(prepareSite(home));
    startProgram(ONLINE_PROGRAM, home, {}, {BROWSER_HELPER_PROGRAM});
    ASSERT_TRUE(waitForWindow("Cuevora"));
    ASSERT_TRUE(waitUntil("the rooms page above the client's bar", roomsPageShown, loadBound));
    ASSERT_TRUE(waitForStill("the web screen settled", whole()));

    // The client asked the stand-in which versions it serves, then for its rooms page.
    const auto requests = site.peticiones();
    const auto asked = [&](const std::string& route, const std::string& target) {
        return std::any_of(requests.begin(), requests.end(), [&](const auto& p) {
            return p.metodo == "GET" && p.ruta == route && p.objetivo.find(target) != std::string::npos;
        });
    };
    EXPECT_TRUE(asked("/miniapps/getSoftwareVersion.php", "getSoftwareVersion"));
    EXPECT_TRUE(asked("//index.php", "r=site/viewRooms"));

    click(exitX, exitY);
    ASSERT_TRUE(waitForExitCode(0, 10s * endSlowdown));
    expectSettingsWhole(home);
}

TEST_F(OnlineClient, LaunchedOnAMatchItReachesItsRoomAndTheRoomsExitEndsItWithCode0) {
    const auto home = folder() / "home";
    ASSERT_TRUE(prepareSite(home));
    ServidorJuegoPrueba server;
    startProgram(ONLINE_PROGRAM, home,
                 {"--server", "127.0.0.1", "--port", std::to_string(server.puerto()), "--room_id", "5", "--user_type", "0",
                  "--online_player", std::to_string(cuevora::test::LOCAL), "--online_pass", "room pass"},
                 {BROWSER_HELPER_PROGRAM});
    ASSERT_TRUE(waitForWindow("Cuevora"));
    auto connection = server.esperarConexion(0, loadBound);
    ASSERT_TRUE(connection) << "the client did not connect to the game server";
    ASSERT_TRUE(reachRoom(*connection));
    click(roomExitX, roomExitY);
    ASSERT_TRUE(waitForExitCode(0, 10s * endSlowdown));
    EXPECT_TRUE(connection->esperarCierreCliente(screenBound)) << "the client left its connection to the game server open";
    expectSettingsWhole(home);
}

TEST_F(OnlineClient, ARoomJoinedFromTheRoomsPageIsLeftForThePageWhoseExitEndsIt) {
    const auto home = folder() / "home";
    ServidorJuegoPrueba server;
    // A click on the rooms page's room (its top left corner) joins the room: the page hands the
    // client the ticket the site signed for the player, the room and the game server.
    const std::string ticket = cuevora::test::firmaSitio().firmar(
        R"({"playerId": ")" + std::to_string(cuevora::test::LOCAL) +
        R"(", "matchId": "5", "userType": "0", "pass": "room pass", "server": {"ip": "127.0.0.1", "port": ")" +
        std::to_string(server.puerto()) + R"("}})");
    ASSERT_TRUE(prepareSite(home, "<div style=\"position:absolute;left:0;top:0;width:400px;height:200px\" "
                                  "onclick=\"appActionF('launchGame', '" + ticket + "')\"></div>"));
    startProgram(ONLINE_PROGRAM, home, {}, {BROWSER_HELPER_PROGRAM});
    ASSERT_TRUE(waitForWindow("Cuevora"));
    ASSERT_TRUE(waitUntil("the rooms page above the client's bar", roomsPageShown, loadBound));
    ASSERT_TRUE(waitForStill("the web screen settled", whole()));
    click(200, 100);
    auto connection = server.esperarConexion(0, loadBound);
    ASSERT_TRUE(connection) << "the client did not connect to the game server";
    ASSERT_TRUE(reachRoom(*connection));

    // Leaving the room closes the connection and brings the rooms page back.
    click(roomExitX, roomExitY);
    EXPECT_TRUE(connection->esperarCierreCliente(screenBound)) << "the client left its connection to the game server open";
    ASSERT_TRUE(waitUntil("the rooms page back above the client's bar", roomsPageShown));
    ASSERT_TRUE(waitForStill("the web screen settled", whole()));
    EXPECT_FALSE(server.esperarConexion(1, 0ms)) << "the client joined the room again by itself";

    click(exitX, exitY);
    ASSERT_TRUE(waitForExitCode(0, 10s * endSlowdown));
    expectSettingsWhole(home);
}

}  // namespace
