#include "web/PageBridgeHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "foundation/RegistroPrograma.h"
#include "web/Chromium.h"
#include "webhelper/PageBridge.h"
#include "webhelper/PageBridgeProtocol.h"

extern char** environ;

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

void logLine(const std::string& line) { anotarDiagnostico(line); }

// The helper's run: its standard output, and whether it ended by itself with code 0 within the
// bound and wrote no more than the cap. `failure` says why not.
struct HelperRun {
    std::string output;
    std::string failure;
};

// Waits for `child` until `deadline`; kills it when it is still running then. True when it
// ended by itself with exit code 0.
bool collect(pid_t child, Clock::time_point deadline, std::string& failure) {
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) {
            failure = std::string("its end could not be read: ") + std::strerror(errno);
            return false;
        }
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            if (failure.empty()) failure = "it did not end in time and was killed";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!failure.empty()) return false;
    if (WIFSIGNALED(status)) {
        failure = "it ended on signal " + std::to_string(WTERMSIG(status));
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = "it ended with code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    return true;
}

HelperRun runHelper(const PageBridgeSettings& settings, const std::vector<std::string>& arguments) {
    HelperRun run;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        run.failure = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    std::vector<std::string> texts = {settings.program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (!settings.workFolder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, settings.workFolder.c_str());
    pid_t child = -1;
    const int failed = ::posix_spawn(&child, settings.program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        run.failure = std::string("it could not be started: ") + std::strerror(failed);
        return run;
    }

    const Clock::time_point deadline = Clock::now() + settings.bound;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            run.failure = "it did not end in time and was killed";
            break;
        }
        pollfd wanted{ends[0], POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            run.failure = std::string("its output could not be read: ") + std::strerror(errno);
            break;
        }
        if (ready == 0) continue;
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (run.output.size() + static_cast<std::size_t>(got) > pagebridge::maxOutputBytes) {
            run.failure = "its output was too long";
            break;
        }
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    // A helper stopped early is killed at once; one that closed its output gets what is left of
    // the bound to end.
    collect(child, run.failure.empty() ? deadline : Clock::now(), run.failure);
    return run;
}

std::string text(const rapidjson::Value& value) { return {value.GetString(), value.GetStringLength()}; }

// The helper's output read strictly: one object with a string language, an object of strings as
// the dictionary and a string script.
bool readBridge(const std::string& output, PageBridge& bridge) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(output.c_str(), output.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto language = document.FindMember(pagebridge::outputLanguage);
    const auto dictionary = document.FindMember(pagebridge::outputDictionary);
    const auto script = document.FindMember(pagebridge::outputScript);
    if (language == document.MemberEnd() || !language->value.IsString()) return false;
    if (dictionary == document.MemberEnd() || !dictionary->value.IsObject()) return false;
    if (script == document.MemberEnd() || !script->value.IsString()) return false;
    for (const auto& member : dictionary->value.GetObject())
        if (!member.value.IsString()) return false;
    rapidjson::StringBuffer texts;
    rapidjson::Writer<rapidjson::StringBuffer> writer(texts);
    dictionary->value.Accept(writer);
    bridge.language = text(language->value);
    bridge.dictionary.assign(texts.GetString(), texts.GetSize());
    bridge.script = text(script->value);
    bridge.fromHelper = true;
    return true;
}

}  // namespace

std::vector<std::string> pageBridgeArguments(const PageBridgeSettings& settings, const std::string& language,
                                             const std::string& changeLanguage) {
    std::vector<std::string> arguments = helperArguments(language);
    arguments.push_back(std::string("--") + pagebridge::webServerHostSwitch + "=" + settings.webServerHost);
    if (!changeLanguage.empty())
        arguments.push_back(std::string("--") + pagebridge::changeLanguageSwitch + "=" + changeLanguage);
    return arguments;
}

PageBridge fallbackBridge(const PageBridgeSettings& settings, const std::string& language) {
    PageBridge bridge;
    bridge.language = language;
    pagebridge::BridgeFacts facts;
    facts.softwareVersion = appVersion;
    facts.webServerHost = settings.webServerHost;
    bridge.script = pagebridge::pageScript(facts, bridge.dictionary);
    return bridge;
}

PageBridge runPageBridgeHelper(const PageBridgeSettings& settings, const std::vector<std::string>& arguments,
                               const std::string& language) {
    const HelperRun run = runHelper(settings, arguments);
    PageBridge bridge;
    if (run.failure.empty() && readBridge(run.output, bridge)) return bridge;
    logLine("Page bridge helper failed (" + (run.failure.empty() ? std::string("its output is not a bridge") : run.failure) +
            "); pages get no web texts");
    return fallbackBridge(settings, language);
}

std::string bridgeForContext(const std::string& script) {
    // The script stands at the top level of a block, as it would stand alone; the line end
    // keeps a closing comment of the script from swallowing the brace.
    std::string expression;
    expression.reserve(script.size() + 128);
    expression += "if (!(window.appBrowser === true && typeof window.changeLanguage_hnd === 'function')) {\n";
    expression += script;
    expression += "\n}";
    return expression;
}

std::string dictionaryAssignment(const std::string& dictionary) {
    return "window.dictionary = JSON.parse(" + pagebridge::jsonString(dictionary) + ");";
}

}  // namespace web
