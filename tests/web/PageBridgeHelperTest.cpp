// The client's run of the browser helper program: the built helper in a temporary installation
// (its web texts in "../lang/ui/web" beside the work folder it is started in), and stand-ins that
// print garbage, crash, write too much, fail or hang. Whatever the helper does, the client ends
// up with a bridge: the helper's, or the one without texts, with a log line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "support/RegistroCapturado.h"
#include "support/TestSupport.h"
#include "web/Chromium.h"
#include "web/PageBridgeHelper.h"
#include "webhelper/PageBridgeProtocol.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PageBridgeHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "bin");
        settings.program = HELPER_PROGRAM;
        settings.workFolder = (dir.path() / "bin").string();
        settings.webServerHost = "web.example.test";
        // A loaded machine runs the sanitized helper slowly; only a hung one may reach this.
        settings.bound = std::chrono::minutes(2);
    }

    // A stand-in helper: a shell script of `body`.
    std::string standIn(const std::string& name, const std::string& body) {
        const fs::path script = dir.write(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(script.c_str(), 0755);
        return script.string();
    }

    // Runs the helper of `settings` for a browser in `language`, the program's log captured.
    web::PageBridge run(const std::string& language, const std::string& change = {}, std::string* log = nullptr) {
        cuevora::test::RegistroCapturado registro;
        web::PageBridge bridge =
            web::runPageBridgeHelper(settings, web::pageBridgeArguments(settings, language, change), language);
        if (log) *log = registro.texto();
        return bridge;
    }

    cuevora::test::TempDir dir;
    web::PageBridgeSettings settings;
};

TEST_F(PageBridgeHelperTest, TheArgumentsNameTheBridgeTheVersionTheLanguageAndTheHostButNeverAGamingPlatform) {
    const std::vector<std::string> start = web::pageBridgeArguments(settings, "es");
    std::vector<std::string> expected = web::helperArguments("es");
    expected.push_back("--web-server-host=web.example.test");
    EXPECT_EQ(start, expected);
    for (const std::string& argument : start) EXPECT_EQ(argument.find("--gaming-platform"), std::string::npos);
    EXPECT_NE(std::find(start.begin(), start.end(), "--type=bridge"), start.end());
    EXPECT_NE(std::find(start.begin(), start.end(), "--software-version=1.10.4"), start.end());

    const std::vector<std::string> change = web::pageBridgeArguments(settings, "en", "es_es");
    EXPECT_EQ(change.back(), "--change-language=es_es");
    EXPECT_EQ(change.size(), start.size() + 1);
}

TEST_F(PageBridgeHelperTest, TheBuiltHelperGivesTheTextsOfTheLanguageFromTheWorkFolder) {
    dir.write("lang/ui/web/en.lng", R"({"hello": "Hello", "play": "Play"})");
    dir.write("lang/ui/web/es.lng", R"({"hello": "Hola"})");
    std::string log;
    const web::PageBridge english = run("en", {}, &log);
    EXPECT_TRUE(english.fromHelper) << log;
    EXPECT_EQ(english.language, "en");
    EXPECT_EQ(english.dictionary, R"({"hello":"Hello","play":"Play"})");
    EXPECT_NE(english.script.find("web.example.test:80/"), std::string::npos);
    EXPECT_EQ(log, "");

    // A page's change to "es_es" gives the Spanish texts over the English ones.
    const web::PageBridge spanish = run("en", "es_es");
    EXPECT_TRUE(spanish.fromHelper);
    EXPECT_EQ(spanish.language, "es");
    EXPECT_EQ(spanish.dictionary, R"({"hello":"Hola","play":"Play"})");
}

TEST_F(PageBridgeHelperTest, AHelperThatFailsLeavesTheBridgeWithoutTextsAndALogLine) {
    const web::PageBridge expected = web::fallbackBridge(settings, "es");
    EXPECT_EQ(expected.dictionary, "{}");
    EXPECT_NE(expected.script.find("window.appActionF"), std::string::npos);
    EXPECT_NE(expected.script.find(R"(window.softwareVersion = "1.10.4")"), std::string::npos);
    EXPECT_NE(expected.script.find("web.example.test:80/"), std::string::npos);

    const std::string valid = R"(printf '{"language":"es","dictionary":{"a":"b"},"script":"x"}')";
    struct Case {
        const char* name;
        std::string program;
    };
    const std::vector<Case> cases = {
        {"garbage", standIn("garbage.sh", "echo 'this is not a bridge'")},
        {"nothing", standIn("nothing.sh", "exit 0")},
        {"not an object of strings", standIn("numbers.sh", R"(printf '{"language":"es","dictionary":{"a":1},"script":"x"}')")},
        {"no script", standIn("noscript.sh", R"(printf '{"language":"es","dictionary":{}}')")},
        {"invalid UTF-8", standIn("bytes.sh", R"(printf '{"language":"es","dictionary":{"a":"\377"},"script":"x"}')")},
        {"crash", standIn("crash.sh", valid + "\nkill -SEGV $$")},
        {"failure code", standIn("code.sh", valid + "\nexit 3")},
        {"too much", standIn("long.sh", "head -c 17000000 /dev/zero")},
        {"missing", (dir.path() / "no-such-helper").string()},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        settings.program = one.program;
        std::string log;
        const web::PageBridge bridge = run("es", {}, &log);
        EXPECT_FALSE(bridge.fromHelper);
        EXPECT_EQ(bridge.language, "es");
        EXPECT_EQ(bridge.dictionary, "{}");
        EXPECT_EQ(bridge.script, expected.script);
        EXPECT_NE(log.find("Page bridge helper failed"), std::string::npos) << log;
    }
    // The stand-in's valid output is taken when it ends well.
    settings.program = standIn("valid.sh", valid);
    const web::PageBridge bridge = run("es");
    EXPECT_TRUE(bridge.fromHelper);
    EXPECT_EQ(bridge.dictionary, R"({"a":"b"})");
    EXPECT_EQ(bridge.script, "x");
}

TEST_F(PageBridgeHelperTest, AHelperThatOutlivesItsBoundIsKilled) {
    const fs::path pidFile = dir.path() / "pid";
    settings.program = standIn("hang.sh", "echo $$ > '" + pidFile.string() + "'\nexec sleep 600");
    settings.bound = 1500ms;
    std::string log;
    const web::PageBridge bridge = run("en", {}, &log);
    EXPECT_FALSE(bridge.fromHelper);
    EXPECT_EQ(bridge.dictionary, "{}");
    EXPECT_NE(log.find("did not end in time and was killed"), std::string::npos) << log;
    // Killed and collected: no such process is left.
    const std::string pid = cuevora::test::readFile(pidFile);
    ASSERT_FALSE(pid.empty());
    errno = 0;
    EXPECT_EQ(::kill(std::stoi(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(PageBridgeHelperTest, TheDictionaryReachesAContextOnlyAsAStringLiteral) {
    const std::string assignment = web::dictionaryAssignment(R"({"a":"</script>\u2028"})");
    EXPECT_EQ(assignment, R"(window.dictionary = JSON.parse("{\"a\":\"</script>\\u2028\"}");)");
}

}  // namespace
