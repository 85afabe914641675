// A stand-in browser for the engine's tests: it speaks the DevTools pipe (commands on descriptor
// 3, answers and events on 4, NUL-framed JSON) and obeys test commands:
//   Test.echo    answers with its params
//   Test.error   answers with an error whose message is params.message
//   Test.silent  never answers
//   Test.event   sends the event params.method with params.params (and params.sessionId), then answers
//   Test.raw     writes params.text as it stands (params.nul adds the NUL), then answers
//   Test.bulk    writes params.size bytes of 'x' with no NUL, then a NUL, then answers
//   Test.exit    exits at once
// Options: --stay (keeps running when its input closes), --ignore-term (ignores SIGTERM),
// --exit-now (exits with 1 before reading anything).
#include <signal.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(4, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) _exit(3);
        done += static_cast<std::size_t>(wrote);
    }
}

std::string text(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

void send(const std::string& json) { writeAll(json + std::string(1, '\0')); }

void answer(long long id, const std::string& result) {
    send("{\"id\":" + std::to_string(id) + ",\"result\":" + result + "}");
}

std::string member(const rapidjson::Value& params, const char* name, const char* otherwise = "") {
    const auto found = params.FindMember(name);
    if (found == params.MemberEnd()) return otherwise;
    return found->value.IsString() ? found->value.GetString() : text(found->value);
}

void obey(const rapidjson::Document& command) {
    const long long id = command["id"].GetInt64();
    const std::string method = command["method"].GetString();
    static const rapidjson::Value noParams(rapidjson::kObjectType);
    const rapidjson::Value& params = command.HasMember("params") ? command["params"] : noParams;
    if (method == "Test.echo") {
        std::string result = text(params);
        if (command.HasMember("sessionId"))
            result = "{\"params\":" + result + ",\"sessionId\":\"" + command["sessionId"].GetString() + "\"}";
        answer(id, result);
    } else if (method == "Test.error") {
        send("{\"id\":" + std::to_string(id) + ",\"error\":{\"code\":-32000,\"message\":\"" +
             member(params, "message") + "\"}}");
    } else if (method == "Test.silent") {
    } else if (method == "Test.event") {
        std::string event = "{\"method\":\"" + member(params, "method") + "\"";
        if (params.HasMember("params")) event += ",\"params\":" + text(params["params"]);
        if (params.HasMember("sessionId")) event += ",\"sessionId\":\"" + member(params, "sessionId") + "\"";
        send(event + "}");
        answer(id, "{}");
    } else if (method == "Test.raw") {
        std::string raw = member(params, "text");
        if (params.HasMember("nul")) raw.push_back('\0');
        writeAll(raw);
        answer(id, "{}");
    } else if (method == "Test.bulk") {
        writeAll(std::string(static_cast<std::size_t>(params["size"].GetInt64()), 'x') + std::string(1, '\0'));
        answer(id, "{}");
    } else if (method == "Test.exit") {
        _exit(0);
    } else {
        send("{\"id\":" + std::to_string(id) + ",\"error\":{\"code\":-32601,\"message\":\"'" + method +
             "' wasn't found\"}}");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--stay") stay = true;
        if (option == "--ignore-term") ::signal(SIGTERM, SIG_IGN);
        if (option == "--exit-now") return 1;
    }
    std::string pending;
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(3, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(piece, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\0')) != std::string::npos) {
            rapidjson::Document command;
            command.Parse(pending.data(), end);
            pending.erase(0, end + 1);
            if (!command.HasParseError() && command.IsObject() && command.HasMember("id")) obey(command);
        }
    }
    if (stay)
        for (;;) ::pause();
    return 0;
}
