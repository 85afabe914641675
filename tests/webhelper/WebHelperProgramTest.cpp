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

// Starts the helper as a child process, lets it end and judges it by exit code, output and log. A
// test first writes language files into a temporary installation; bridge() then runs the helper
// there, checks the shape of the JSON and hands back the dictionary, with language, log and script
// on request. runProgram() does the starting and waiting for these runs and for the browser in the
// last test. Runs in the same temporary folder share the two stream files, so each result is read
// into memory before the next run overwrites them.
extern char** environ;

namespace {

using cuevora::test::TempDir;
namespace fs = std::filesystem;
using Texts = std::map<std::string, std::string>;

// The exit code stays -1 when the program could not be started, was killed at the limit or died
// from a signal. A program that ends by itself reports 0 to 255, so the two cannot be confused.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
    std::string log;
};

// Runs `program` (searched on PATH when it has no folder) with `arguments` in `folder`, its
// output and error streams into files of `scratch`, and waits for it with a generous limit; a
// program that outlives it is killed and reported with exit code -1.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder,
                     const fs::path& scratch) {
    // Owns the characters that argv points to. It has to be complete before the pointers are
    // taken, because a growing vector may move its strings, and it must live until the spawn call
    // is over.
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    // The argument vector has no length of its own; the child finds its end by this null pointer.
    argv.push_back(nullptr);
    // The streams go to files rather than pipes: nothing reads while the child runs, and a full
    // pipe would block it until the limit.
    const fs::path out = scratch / "out.txt";
    const fs::path log = scratch / "log.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions are carried out in the child in the order they are added, so the folder changes
    // before the files are opened. A relative `scratch` would therefore be looked up inside
    // `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    // Returns an error number instead of setting errno; 0 means the child was started. The child
    // gets this process's environment. On failure the result goes back unchanged, with -1 and
    // empty texts.
    const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun result;
    if (failed) return result;
    int status = 0;
    // WNOHANG makes each question return at once, with 0 while the child still runs and its id
    // once it has ended. The answer that succeeds also fills `status` and clears away the child.
    const bool ended = cuevora::test::esperarQue([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                                 cuevora::test::plazoNavegador);
    // After the kill, a second, blocking wait collects the child, so that no dead process is left
    // behind and nobody is writing to the files when they are read below.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    // Read after the child is gone, so the files are complete, including what a killed program had
    // written by then.
    result.output = cuevora::test::readFile(out);
    result.log = cuevora::test::readFile(log);
    return result;
}

// Lays out the small installation that the helper expects: it runs in "bin" and finds its texts by
// the relative path "../lang/ui/web" from there.
class WebHelperProgramTest : public ::testing::Test {
protected:
    // The folder must exist before a run, because the child changes into it before the program
    // starts.
    void SetUp() override { fs::create_directories(bin); }

    // The name is appended as it stands, so one with "../" in it lands outside the web folder.
    void writeTexts(const std::string& name, const std::string& content) { dir.write("lang/ui/web/" + name, content); }

    // Runs the helper in the installation's program folder.
    ProgramRun run(const std::vector<std::string>& arguments) { return runProgram(HELPER_PROGRAM, arguments, bin, dir.path()); }

    // Runs the helper as a bridge and reads its output: exit code 0, one JSON object with the
    // language, a dictionary object of strings and the script.
    Texts bridge(const std::vector<std::string>& switches, std::string* language = nullptr, std::string* log = nullptr,
                 std::string* script = nullptr) {
        std::vector<std::string> arguments = {"--type=bridge"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        const ProgramRun result = run(arguments);
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and cannot be used
        // in a function that returns one. Where going on would be pointless, the failure is added
        // by hand and the function returns an empty map.
        EXPECT_EQ(result.exitCode, 0);
        // Handed over before the output is parsed, so the caller has the log even if the JSON
        // turns out to be broken.
        if (log) *log = result.log;
        rapidjson::Document document;
        // The flag makes bytes that are not valid UTF-8 a parse error; by default the parser would
        // let them through.
        document.Parse<rapidjson::kParseValidateEncodingFlag>(result.output.c_str());
        Texts texts;
        if (document.HasParseError() || !document.IsObject()) {
            ADD_FAILURE() << "not a JSON object: " << rapidjson::GetParseError_En(document.GetParseError()) << "\n"
                          << result.output;
            return texts;
        }
        // Exactly three members, so an additional one fails here even if the three known ones are
        // right.
        EXPECT_EQ(document.MemberCount(), 3u);
        EXPECT_TRUE(document.HasMember("language") && document["language"].IsString());
        EXPECT_TRUE(document.HasMember("script") && document["script"].IsString());
        if (!document.HasMember("dictionary") || !document["dictionary"].IsObject()) {
            ADD_FAILURE() << "no dictionary object";
            return texts;
        }
        // The type is asked again because a failed EXPECT above does not stop the function, and
        // GetString() may not be called on a value that is no string.
        if (language && document["language"].IsString()) *language = document["language"].GetString();
        if (script && document["script"].IsString()) *script = document["script"].GetString();
        std::string previous;
        for (const auto& member : document["dictionary"].GetObject()) {
            const std::string id(member.name.GetString(), member.name.GetStringLength());
            // The ids must rise strictly in byte order, which also rules out an id that comes
            // twice. The first one is exempt: `previous` starts out empty, and an empty id is
            // allowed and would not be less than it.
            EXPECT_TRUE(texts.empty() || previous < id) << "ids out of order at " << id;
            previous = id;
            EXPECT_TRUE(member.value.IsString()) << id;
            // Taken with its length, so that a text holding a NUL character is not cut short.
            if (member.value.IsString()) texts[id] = std::string(member.value.GetString(), member.value.GetStringLength());
        }
        return texts;
    }

    // Must stay above `bin`, which is computed from it: members are initialised in the order of
    // their declaration. The folder also receives the stream files of the runs.
    TempDir dir;
    fs::path bin = dir.path() / "bin";
};

const Texts english = {{"1", "one"}, {"hello", "Hello"}, {"play", "Play"}};
// Written in another order than the ids sort in; the helper puts "1" before "hello" and "play",
// which bridge() checks.
const char* englishFile = R"({"hello": "Hello", "play": "Play", "1": "one"})";

TEST_F(WebHelperProgramTest, WithoutAProcessTypeItEndsWithCodeOneAndWritesNothing) {
    // A usable file is in place, so the silence below is due to the arguments and not to missing
    // texts.
    writeTexts("en.lng", englishFile);
    // Near misses of the right switch: no value, an empty value, no dash or one instead of two. In
    // the last case the switch comes after a bare "--", which ends the switches, so it counts as a
    // plain argument.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--language=en"}, {"--type="}, {"--type"}, {"type=bridge"}, {"-type=bridge"}, {"--", "--type=bridge"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, pagebridge::notSubProcessExitCode);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.log, "");
    }
}

TEST_F(WebHelperProgramTest, ALanguageWithoutItsOwnFileGetsExactlyTheEnglishTexts) {
    writeTexts("en.lng", englishFile);
    // Present so that "ES" can go wrong: the upper-case code must not be taken for "es", which
    // would turn "Hello" into "Hola".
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
        // Compares the whole map, so a single text from another file would fail, as would a
        // missing one.
        EXPECT_EQ(bridge(switches, &language, &log), english);
        // The code is reported as it was asked for, even when it is refused and the texts are
        // English; a switch that is absent or has no value gives an empty one.
        EXPECT_EQ(language, code);
        EXPECT_EQ(log, "");
    }
}

TEST_F(WebHelperProgramTest, TextsAreKeptUnderTheirOwnIdsOverTheEnglishOnes) {
    writeTexts("en.lng", englishFile);
    // Holds one id of its own and one that the including file has too, so it shows both that
    // included texts arrive and that they give way.
    writeTexts("common.lng", R"({"menu.rooms": "Salas", "play": "from include"})");
    writeTexts("es.lng", R"({"include": "common.lng", "hello": "Hola", "play": "Jugar", "room-title": "Sala",
        "01": "uno bis", "cue case": "Estuche"})");
    std::string language;
    // "play" exists three times: "Play" in English, "from include" in the common file and "Jugar"
    // in es.lng, which wins. "1" and "01" stay two entries, since ids are compared as text and not
    // as numbers.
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
    // "es_es" is cut to "es" in either switch. A change to an empty code still counts as a change:
    // "--language=es" loses to it and the texts are English. The last case shows that the names of
    // switches may be in upper case.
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

// The steps build on one another in the same folder: no files at all, then a broken es.lng, then a
// good en.lng beside it, then the roles reversed. Moving a step changes what the later ones find.
TEST_F(WebHelperProgramTest, MissingOrBrokenFilesGiveAnEmptyDictionaryAndALogLine) {
    // The log names the folder and files as the system does, not as Windows game paths.
    const std::string folder = (dir.path() / "lang/ui/web").string();
    std::string log, script;
    // Even with nothing to read, the helper ends with code 0 and gives a complete bridge, which
    // bridge() checks; the failure shows in the log alone.
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log, &script), Texts());
    EXPECT_EQ(log, "Language file required not found in " + folder + "\n");
    EXPECT_NE(script.find("window.dictionary = JSON.parse(\"{}\");"), std::string::npos);

    writeTexts("es.lng", "{\"hello\": ");
    // Now there is a file, but its JSON stops in the middle, so the log names that file instead of
    // the folder.
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log), Texts());
    EXPECT_EQ(log, "Error loading dictionary " + folder + "/es.lng\n");

    writeTexts("en.lng", englishFile);
    // English is available by now and still not used: a broken file for the language gives an
    // empty dictionary, whereas a missing one falls back to the English texts.
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log), Texts());
    EXPECT_EQ(log, "Error loading dictionary " + folder + "/es.lng\n");

    // A broken English file leaves the language's own texts; the language then stands alone.
    writeTexts("es.lng", R"({"hello": "Hola"})");
    writeTexts("en.lng", "[1, 2");
    // No log line here, although en.lng is broken: the Spanish texts are enough. For "de" in the
    // next check there is no file of its own, so the broken English one is all there is and gets
    // reported.
    EXPECT_EQ(bridge({"--language=es"}, nullptr, &log), Texts({{"hello", "Hola"}}));
    EXPECT_EQ(log, "");
    EXPECT_EQ(bridge({"--language=de"}, nullptr, &log), Texts());
    EXPECT_EQ(log, "Error loading dictionary " + folder + "/en.lng\n");
}

TEST_F(WebHelperProgramTest, TheShippedInstallationHasItsWebTextsAndTheHelperLogsNothing) {
    // Run where the client runs it, in the program folder of the shipped content, in the
    // language of the system and in one without a file of its own.
    for (const char* language : {"--language=en", "--language=fr"}) {
        SCOPED_TRACE(language);
        // The stream files go to the temporary folder, so the run leaves nothing of its own in the
        // shipped content.
        const ProgramRun result =
            runProgram(HELPER_PROGRAM, {"--type=bridge", language}, cuevora::test::contentDir() / "bin", dir.path());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.log, "");
        EXPECT_NE(result.output.find("\"dictionary\""), std::string::npos);
    }
}

TEST_F(WebHelperProgramTest, OddTextsAndIdsComeOutAsValidJson) {
    // Quotes, backslashes, control characters, script-like text, line separators, ids that
    // look like object internals and non-text values. (A file that is no UTF-8 does not load.)
    writeTexts("en.lng", "{\"quote\": \"say \\\"hi\\\"\\n\\tnow\", \"back\\\\slash\": \"a\\\\b\", "
                         "\"__proto__\": \"proto\", \"constructor\": \"c\", \"ctl\": \"\\u0001\\u001f\\u007f\", "
                         "\"html\": \"</script><script>alert(1)</script>\", \"sep\": \"a\\u2028b\\u2029c\", "
                         "\"num\": 12, \"obj\": {\"x\": 1}, "
                         "\"\": \"empty id\", \"emoji\": \"\xf0\x9f\x8e\xb1\"}");
    // A number becomes its text, "12", and an object an empty text; neither drops the entry. The
    // literal for "sep" is split because a hex escape takes in all hex digits that follow, and "b"
    // and "c" are such digits.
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
    // The characters came through intact in the dictionary above, yet must not stand raw in the
    // script: older JavaScript engines take U+2028 for the end of a line, which breaks a string
    // literal.
    EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos);

    // Switch values are bytes from the command line: those that are no UTF-8 become U+FFFD.
    bridge({"--software-version=x\xff\xc3(y\xed\xa0\x80z\xf0\x9f\x8e"}, nullptr, nullptr, &script);
    // One replacement for each bad byte: FF and C3 give two, the encoded surrogate ED A0 80 three
    // and the cut-off F0 9F 8E three, eight in all. The "(" after C3 survives, since it is no
    // continuation byte.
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
    // The dictionary is JSON inside a string literal, so its quotes carry a backslash. In the
    // platform name just the double quote needs one. The host gets ":80/" added, and the unknown
    // switch and the stray argument change nothing.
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
    // Without switches the host falls back to the built-in one, with the same ending, and the
    // version is an empty string rather than a missing property.
    bridge({}, nullptr, nullptr, &script);
    EXPECT_NE(script.find(std::string("window.appWebServer = \"") + pagebridge::defaultWebServerHost + ":80/\";"),
              std::string::npos);
    EXPECT_NE(script.find("window.softwareVersion = \"\";"), std::string::npos);
}

// The script in a real browser (headless Chromium on a page of the test's files): the eight
// properties in order with their values, a fresh dictionary object at each run, and the calls
// of the two functions as the binding receives them.
TEST_F(WebHelperProgramTest, TheScriptBuildsTheBridgeInARealBrowser) {
    // Chosen for what a browser does differently from a C++ map: number-like ids that sort by
    // value, the name "__proto__", and quotes and a line end that pass through two layers of
    // escaping.
    writeTexts("en.lng", R"({"hello": "Hello", "__proto__": "p", "2": "two", "10": "ten", "q": "say \"hi\"\n"})");
    std::string script;
    bridge({"--software-version=1.10.4", "--web-server-host=dev.example.test"}, nullptr, nullptr, &script);
    dir.write("page/bridge.js", script);
    // The page loads the script twice and changes the first dictionary in between, so a reused
    // object would show "changed by the page". Its binding must exist before the functions are
    // called. The report is percent-encoded, so that no quote or "<" is altered when the page is
    // written out as HTML.
    const fs::path page = dir.write("page/page.html", R"(<!DOCTYPE html><html><body><pre id="r"></pre>
<script>var calls = []; window.cuevoraBridge = function (payload) { calls.push(payload); };</script>
<script src="bridge.js"></script>
<script>var first = dictionary; first.hello = "changed by the page";</script>
<script src="bridge.js"></script>
<script>
var names = ["appBrowser", "softwareVersion", "useWebNavBar", "gamingPlatform", "appWebServer", "dictionary",
             "appActionF", "changeLanguage_hnd"];
var r = {order: Object.keys(window).filter(function (k) { return names.indexOf(k) >= 0; })};
r.values = [appBrowser, softwareVersion, useWebNavBar, gamingPlatform, appWebServer];
r.texts = Object.getOwnPropertyNames(dictionary).map(function (k) { return k + "=" + dictionary[k]; });
r.fresh = first !== dictionary && first.hello === "changed by the page";
r.results = [appActionF("toggleBrowser", 1), appActionF("toggleBrowser", "1"), appActionF("exit"), appActionF(),
             changeLanguage_hnd("es_es"), changeLanguage_hnd(), changeLanguage_hnd(5)].map(function (v) { return typeof v; });
r.functionNames = [appActionF.name, changeLanguage_hnd.name];
r.calls = calls;
document.getElementById("r").textContent = encodeURIComponent(JSON.stringify(r));
</script></body></html>)");
    // "--dump-dom" prints the page as it stands after its scripts have run, which is how the
    // report gets back here. The profile lies in the temporary folder, apart from any that the
    // user has.
    std::vector<std::string> arguments = {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                                          "--user-data-dir=" + (dir.path() / "profile").string(), "--dump-dom",
                                          "file://" + page.string()};
    // Chromium refuses to start as root with its sandbox on, as happens in many containers.
    if (::geteuid() == 0) arguments.push_back("--no-sandbox");
    const ProgramRun browser = runProgram("chromium", arguments, dir.path(), dir.path());
    ASSERT_EQ(browser.exitCode, 0) << browser.log;
    const std::size_t start = browser.output.find("<pre id=\"r\">");
    const std::size_t end = browser.output.find("</pre>");
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << browser.output;
    // 12 is the length of the opening tag searched for above, so the cut begins right after it and
    // ends before "</pre>".
    std::string encoded = browser.output.substr(start + 12, end - start - 12);
    std::string report;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Turns "%22" back into a quote: the two digits after the sign are read as a hexadecimal
        // byte and skipped, on top of the loop's own step. The bound makes sure both digits are
        // there.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            report += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            report += encoded[i];
        }
    }
    // JavaScript lists number-like keys first and by value, hence "2" before "10", then the rest
    // in the order they were added. Seven calls give five messages: appActionF() without a name
    // sends nothing, and the last two language calls leave just one. The number 1 is passed on as
    // an empty string, the text "1" as itself.
    const std::string expected =
        R"({"order":["appBrowser","softwareVersion","useWebNavBar","gamingPlatform","appWebServer","dictionary",)"
        R"("appActionF","changeLanguage_hnd"],"values":[true,"1.10.4",false,"","dev.example.test:80/"],)"
        R"("texts":["2=two","10=ten","__proto__=p","hello=Hello","q=say \"hi\"\n"],"fresh":true,)"
        R"("results":["undefined","undefined","undefined","undefined","undefined","undefined","undefined"],)"
        R"("functionNames":["appActionF","changeLanguage_hnd"],)"
        R"("calls":["{\"name\":\"toggleBrowser\",\"args\":[\"\"]}","{\"name\":\"toggleBrowser\",\"args\":[\"1\"]}",)"
        R"("{\"name\":\"exit\",\"args\":[]}","{\"name\":\"__changeLanguage\",\"args\":[\"es_es\"]}",)"
        R"("{\"name\":\"__changeLanguage\",\"args\":[\"\"]}"]})";
    EXPECT_EQ(report, expected);
}

}  // namespace
