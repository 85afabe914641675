// The online client as a player starts it: its window opens on the web screen, which shows the
// members site's rooms page above the client's own bar; the bar's Exit ends the client with code
// 0 within 10 s, its settings files whole. The members site is the web API's stand-in on
// 127.0.0.1, with certificates the test makes: the client's own requests (the version check)
// trust the authority the installation's settings name, and its browser the authority the
// player's certificate database (in the fresh home) trusts.
#include "e2e/support/OfflineGameTest.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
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
using cuevora::test::RespuestaApiPrueba;
using cuevora::test::ServidorWebApiPrueba;

// The rooms page of the stand-in: one even colour over the whole page.
constexpr int pageRed = 40, pageGreen = 150, pageBlue = 90;
// The client's bar along the bottom of its 1280 x 720 window, and its Exit at the right end.
constexpr int barHeight = 44;
constexpr Region pageArea{0, 0, 1280, 720 - barHeight};
// The bar's buttons left of its logo (back, forward, reload, home) on its light ground.
constexpr Region barLeft{0, 720 - barHeight, 500, barHeight};
constexpr int exitX = 1280 - 24, exitY = 720 - barHeight / 2;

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
    ::testing::AssertionResult prepareSite(const fs::path& home) {
        site.responder("/miniapps/getSoftwareVersion.php",
                       reply("application/json", R"({"min": "1.0", "max": "99.0"})"));
        const std::string page = "<!DOCTYPE html><html><head><title>Rooms</title></head><body style=\"margin:0;background:rgb(" +
                                 std::to_string(pageRed) + "," + std::to_string(pageGreen) + "," +
                                 std::to_string(pageBlue) + ")\"></body></html>";
        // The client asks for the rooms page with a second slash after the host's.
        site.responder("//index.php", reply("text/html", page));

        const fs::path authority = folder() / "authority.pem";
        std::ofstream(authority) << cuevora::test::certificadosPrueba().autoridadPem;
        std::ofstream(settingsFile()) << "{\"members_site_host\": \"" << site.host() << "\", \"members_site_ca_file\": \""
                                      << authority.string() << "\"}";

        const fs::path database = home / ".pki/nssdb";
        fs::create_directories(database);
        const std::string where = "sql:" + database.string();
        if (run({"certutil", "-N", "-d", where, "--empty-password"}) != 0 ||
            run({"certutil", "-A", "-d", where, "-n", "Cuevora test authority", "-t", "C,,", "-i", authority.string()}) != 0)
            return ::testing::AssertionFailure() << "certutil could not make the home's certificate database";
        return ::testing::AssertionSuccess();
    }

    ServidorWebApiPrueba site;
};

bool roomsPageShown(const ScreenShot& s) {
    const MeanColour page = s.mean(pageArea);
    const MeanColour bar = s.mean(barLeft);
    return std::abs(page.r - pageRed) < 12 && std::abs(page.g - pageGreen) < 12 && std::abs(page.b - pageBlue) < 12 &&
           bar.r > 180 && bar.g > 180 && bar.b > 180;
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
    const auto settings = ProgramUnderTest::settingsFolder(home);
    for (const char* file : {"general.ini", "gfx.ini"}) EXPECT_TRUE(wholeJsonFile(settings / file));
}

}  // namespace
