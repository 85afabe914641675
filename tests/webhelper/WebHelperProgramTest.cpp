// The browser helper program run as the client runs it: a child process started with an
// argument vector in the program folder of a temporary installation, whose web texts lie in
// "../lang/ui/web". Its standard output is the page bridge as JSON; its error stream its log.
#include "support/Esperas.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "webhelper/PageBridgeProtocol.h"

extern char** environ;

namespace {

using cuevora::test::TempDir;
namespace fs = std::filesystem;
using Texts = std::map<std::string, std::string>;

struct HelperRun {
    int exitCode = -1;
    std::string output;
    std::string log;
};

class WebHelperProgramTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(bin); }

    void writeTexts(const std::string& name, const std::string& content) { dir.write("lang/ui/web/" + name, content); }

    // Runs the helper in the installation's program folder and waits for it with a generous
    // limit; a helper that outlives it is killed and reported with exit code -1.
    HelperRun run(const std::vector<std::string>& arguments) {
        std::vector<std::string> texts = {HELPER_PROGRAM};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        const fs::path out = dir.path() / "out.txt";
        const fs::path log = dir.path() / "log.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, bin.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = -1;
        const int failed = posix_spawn(&child, HELPER_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        HelperRun result;
        if (failed) return result;
        int status = 0;
        const bool ended = cuevora::test::esperarQue([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                                     std::chrono::minutes(2));
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        } else if (WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        }
        result.output = cuevora::test::readFile(out);
        result.log = cuevora::test::readFile(log);
        return result;
    }

    // Runs the helper as a bridge and reads its output: exit code 0, one JSON object with the
    // language, a dictionary object of strings and the script.
    Texts bridge(const std::vector<std::string>& switches, std::string* language = nullptr, std::string* log = nullptr,
                 std::string* script = nullptr) {
        std::vector<std::string> arguments = {"--type=bridge"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        const HelperRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        if (log) *log = result.log;
        rapidjson::Document document;
        document.Parse<rapidjson::kParseValidateEncodingFlag>(result.output.c_str());
        Texts texts;
        if (document.HasParseError() || !document.IsObject()) {
            ADD_FAILURE() << "not a JSON object: " << rapidjson::GetParseError_En(document.GetParseError()) << "\n"
                          << result.output;
            return texts;
        }
        EXPECT_EQ(document.MemberCount(), 3u);
        EXPECT_TRUE(document.HasMember("language") && document["language"].IsString());
        EXPECT_TRUE(document.HasMember("script") && document["script"].IsString());
        if (!document.HasMember("dictionary") || !document["dictionary"].IsObject()) {
            ADD_FAILURE() << "no dictionary object";
            return texts;
        }
        if (language && document["language"].IsString()) *language = document["language"].GetString();
        if (script && document["script"].IsString()) *script = document["script"].GetString();
        std::string previous;
        for (const auto& member : document["dictionary"].GetObject()) {
            const std::string id(member.name.GetString(), member.name.GetStringLength());
            EXPECT_TRUE(texts.empty() || previous < id) << "ids out of order at " << id;
            previous = id;
            EXPECT_TRUE(member.value.IsString()) << id;
            if (member.value.IsString()) texts[id] = std::string(member.value.GetString(), member.value.GetStringLength());
        }
        return texts;
    }

    TempDir dir;
    fs::path bin = dir.path() / "bin";
};

const Texts english = {{"1", "one"}, {"hello", "Hello"}, {"play", "Play"}};
const char* englishFile = R"({"hello": "Hello", "play": "Play", "1": "one"})";

TEST_F(WebHelperProgramTest, WithoutAProcessTypeItEndsWithCodeOneAndWritesNothing) {
    writeTexts("en.lng", englishFile);
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--language=en"}, {"--type="}, {"--type"}, {"type=bridge"}, {"-type=bridge"}, {"--", "--type=bridge"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const HelperRun result = run(arguments);
        EXPECT_EQ(result.exitCode, pagebridge::notSubProcessExitCode);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.log, "");
    }
}

TEST_F(WebHelperProgramTest, ALanguageWithoutItsOwnFileGetsExactlyTheEnglishTexts) {
    writeTexts("en.lng", englishFile);
    writeTexts("es.lng", R"({"hello": "Hola"})");
    // A language without a file, no language, and codes the language check refuses (one would
    // otherwise name a file outside the folder).
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--language=de"}, "de"},     {{}, ""},           {{"--language=../../x"}, "../../x"},
        {{"--language=ES"}, "ES"},     {{"--language"}, ""}};
    writeTexts("../x.lng", R"({"hello": "outside"})");
    for (const auto& [switches, code] : cases) {
        SCOPED_TRACE(::testing::PrintToString(switches));
        std::string language, log;
        EXPECT_EQ(bridge(switches, &language, &log), english);
        EXPECT_EQ(language, code);
        EXPECT_EQ(log, "");
    }
}

TEST_F(WebHelperProgramTest, TextsAreKeptUnderTheirOwnIdsOverTheEnglishOnes) {
    writeTexts("en.lng", englishFile);
    writeTexts("common.lng", R"({"menu.rooms": "Salas", "play": "from include"})");
    writeTexts("es.lng", R"({"include": "common.lng", "hello": "Hola", "play": "Jugar", "room-title": "Sala",
        "01": "uno bis", "cue case": "Estuche"})");
    std::string language;
    const Texts expected = {{"01", "uno bis"}, {"1", "one"},          {"cue case", "Estuche"},
                            {"hello", "Hola"}, {"menu.rooms", "Salas"}, {"play", "Jugar"},
                            {"room-title", "Sala"}};
    EXPECT_EQ(bridge({"--language=es"}, &language), expected);
    EXPECT_EQ(language, "es");
}

TEST_F(WebHelperProgramTest, AChangeOfLanguageReplacesTheStartingLanguage) {
    writeTexts("en.lng", englishFile);
    writeTexts("es.lng", R"({"hello": "Hola"})");
    const Texts spanish = {{"1", "one"}, {"hello", "Hola"}, {"play", "Play"}};
    const std::vector<std::tuple<std::vector<std::string>, std::string, Texts>> cases = {
        {{"--language=en", "--change-language=es_es"}, "es", spanish},
        {{"--change-language=es"}, "es", spanish},
        {{"--language=es", "--change-language=en"}, "en", english},
        {{"--language=es", "--change-language="}, "", english},
        {{"--language=es_es"}, "es", spanish},
        {{"--CHANGE-LANGUAGE=es_es"}, "es", spanish}};
    for (const auto& [switches, code, texts] : cases) {
        SCOPED_TRACE(::testing::PrintToString(switches));
        std::string language;
        EXPECT_EQ(bridge(switches, &language), texts);
        EXPECT_EQ(language, code);
    }
}

TEST_F(WebHelperProgramTest, MissingOrBrokenFilesGiveAnEmptyDictionaryAndALogLine) {
    std::string log, script;
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log, &script), Texts());
    EXPECT_EQ(log, "Language file required not found in ..\\lang\\ui\\web\n");
    EXPECT_NE(script.find("window.dictionary = JSON.parse(\"{}\");"), std::string::npos);

    writeTexts("es.lng", "{\"hello\": ");
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log), Texts());
    EXPECT_EQ(log, "Error loading dictionary ..\\lang\\ui\\web\\es.lng\n");

    writeTexts("en.lng", englishFile);
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log), Texts());
    EXPECT_EQ(log, "Error loading dictionary ..\\lang\\ui\\web\\es.lng\n");

    // A broken English file leaves the language's own texts; the language then stands alone.
    writeTexts("es.lng", R"({"hello": "Hola"})");
    writeTexts("en.lng", "[1, 2");
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log), Texts({{"hello", "Hola"}}));
    EXPECT_EQ(log, "");
    EXPECT_EQ(bridge({"--language=de"}, nullptr, &log), Texts());
    EXPECT_EQ(log, "Error loading dictionary ..\\lang\\ui\\web\\en.lng\n");
}

TEST_F(WebHelperProgramTest, OddTextsAndIdsComeOutAsValidJson) {
    // Quotes, backslashes, control characters, script-like text, line separators, ids that
    // look like object internals and non-text values. (A file that is no UTF-8 does not load.)
    writeTexts("en.lng", "{\"quote\": \"say \\\"hi\\\"\\n\\tnow\", \"back\\\\slash\": \"a\\\\b\", "
                         "\"__proto__\": \"proto\", \"constructor\": \"c\", \"ctl\": \"\\u0001\\u001f\\u007f\", "
                         "\"html\": \"</script><script>alert(1)</script>\", \"sep\": \"a\\u2028b\\u2029c\", "
                         "\"num\": 12, \"obj\": {\"x\": 1}, "
                         "\"\": \"empty id\", \"emoji\": \"\xf0\x9f\x8e\xb1\"}");
    const Texts expected = {{"", "empty id"},
                            {"__proto__", "proto"},
                            {"back\\slash", "a\\b"},
                            {"constructor", "c"},
                            {"ctl", "\x01\x1f\x7f"},
                            {"emoji", "\xf0\x9f\x8e\xb1"},
                            {"html", "</script><script>alert(1)</script>"},
                            {"num", "12"},
                            {"obj", ""},
                            {"quote", "say \"hi\"\n\tnow"},
                            {"sep", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c"}};
    std::string script;
    EXPECT_EQ(bridge({"--language=en"}, nullptr, nullptr, &script), expected);
    EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos);

    // Switch values are bytes from the command line: those that are no UTF-8 become U+FFFD.
    bridge({"--software-version=x\xff\xc3(y\xed\xa0\x80z\xf0\x9f\x8e"}, nullptr, nullptr, &script);
    EXPECT_NE(script.find("window.softwareVersion = \"x\xef\xbf\xbd\xef\xbf\xbd(y\xef\xbf\xbd\xef\xbf\xbd"
                          "\xef\xbf\xbdz\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\";"),
              std::string::npos)
        << script;
}

TEST_F(WebHelperProgramTest, TheScriptCarriesTheGameFactsAsStringLiterals) {
    writeTexts("en.lng", englishFile);
    std::string script;
    bridge({"--software-version=1.10.4", "--gaming-platform=pl\"at'form", "--web-server-host=dev.example.test",
            "--unknown=1", "stray"},
           nullptr, nullptr, &script);
    for (const char* line : {"window.appBrowser = true;", "window.softwareVersion = \"1.10.4\";",
                             "window.useWebNavBar = false;", "window.gamingPlatform = \"pl\\\"at'form\";",
                             "window.appWebServer = \"dev.example.test:80/\";",
                             "window.dictionary = JSON.parse(\"{\\\"1\\\":\\\"one\\\",\\\"hello\\\":\\\"Hello\\\","
                             "\\\"play\\\":\\\"Play\\\"}\");",
                             "window.appActionF = function appActionF() {",
                             "window.changeLanguage_hnd = function changeLanguage_hnd(code) {"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(script.find(line), std::string::npos) << script;
    }
    bridge({}, nullptr, nullptr, &script);
    EXPECT_NE(script.find(std::string("window.appWebServer = \"") + pagebridge::defaultWebServerHost + ":80/\";"),
              std::string::npos);
    EXPECT_NE(script.find("window.softwareVersion = \"\";"), std::string::npos);
}

}  // namespace
