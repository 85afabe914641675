#include "web/AppActions.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <string_view>
#include <utility>

namespace web {

namespace {

// A message is an object holding an array of texts: depth 2. A page's text nested deeper is no
// message and is refused while it is read, so no nesting can exhaust the stack.
constexpr unsigned maximumMessageDepth = 2;

// Whether a string as decoded is UTF-8. The parser checks the bytes as the page wrote them, but
// an escape may still decode to half a surrogate pair ("\udc00" gives ED B0 80).
bool decodedUtf8(const char* text, rapidjson::SizeType length) {
    struct Discard {
        void Put(char) {}
    };
    rapidjson::MemoryStream in(text, length);
    Discard out;
    while (in.Tell() < length)
        if (!rapidjson::UTF8<>::Validate(in, out)) return false;
    return true;
}

// Hands every parsing event to a document and stops the parser at the first array or object
// beyond the bound or at the first string that does not decode to UTF-8.
class DepthBoundHandler {
public:
    using Ch = char;

    DepthBoundHandler(rapidjson::Document& document, unsigned maximumDepth)
        : document_(document), maximumDepth_(maximumDepth) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(std::int64_t i) { return document_.Int64(i); }
    bool Uint64(std::uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) {
        return decodedUtf8(text, length) && document_.String(text, length, copy);
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) {
        return decodedUtf8(text, length) && document_.Key(text, length, copy);
    }
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

private:
    bool enter() { return ++depth_ <= maximumDepth_; }

    rapidjson::Document& document_;
    unsigned maximumDepth_;
    unsigned depth_ = 0;
};

// Parses `text` into `out` iteratively (the parser never recurses), refusing arrays and objects
// nested more than `maximumDepth` deep before they are built and strings that are not valid
// UTF-8, as written or as decoded. False, with `out` left empty, for anything but one such JSON
// value.
bool parseBoundedJson(std::string_view text, rapidjson::Document& out, unsigned maximumDepth) {
    out.SetNull();
    bool parsed = false;
    auto generator = [&](rapidjson::Document& document) {
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        DepthBoundHandler handler(document, maximumDepth);
        rapidjson::Reader reader;
        constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
        parsed = !reader.Parse<flags>(input, handler).IsError();
        return parsed;
    };
    // The document takes the value only when the whole text was read; a refused text leaves it
    // empty (the values begun are dropped with the document's stack).
    out.Populate(generator);
    return parsed;
}

}  // namespace

bool parseAppAction(const std::string& payload, AppAction& out) {
    rapidjson::Document document;
    if (!parseBoundedJson(payload, document, maximumMessageDepth) || !document.IsObject()) return false;
    const auto name = document.FindMember("name");
    const auto args = document.FindMember("args");
    if (name == document.MemberEnd() || !name->value.IsString()) return false;
    if (args == document.MemberEnd() || !args->value.IsArray()) return false;
    std::vector<std::string> arguments;
    arguments.reserve(args->value.Size());
    for (const auto& argument : args->value.GetArray()) {
        if (!argument.IsString()) return false;
        arguments.emplace_back(argument.GetString(), argument.GetStringLength());
    }
    out.name.assign(name->value.GetString(), name->value.GetStringLength());
    out.arguments = std::move(arguments);
    return true;
}

void AppActionRegistry::add(const std::string& name, AppActionHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_[name].push_back(std::move(handler));
}

bool AppActionRegistry::has(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return handlers_.count(name) != 0;
}

std::vector<AppActionHandler> AppActionRegistry::handlersOf(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = handlers_.find(name);
    return found == handlers_.end() ? std::vector<AppActionHandler>{} : found->second;
}

bool AppActionQueue::receive(AppAction action) {
    if (!registry_.has(action.name)) return false;
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(action));
    return true;
}

void AppActionQueue::defer(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    deferred_.push_back(std::move(work));
}

void AppActionQueue::dispatch() {
    std::vector<AppAction> messages;
    std::vector<std::function<void()>> deferred;
    {
        std::lock_guard lock(mutex_);
        messages.swap(messages_);
        deferred.swap(deferred_);
    }
    for (const AppAction& message : messages)
        for (const AppActionHandler& handler : registry_.handlersOf(message.name))
            if (handler) handler(message.arguments);
    for (const auto& work : deferred)
        if (work) work();
}

std::vector<AppAction> AppActionQueue::pending() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void AppActionQueue::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    deferred_.clear();
}

}  // namespace web
