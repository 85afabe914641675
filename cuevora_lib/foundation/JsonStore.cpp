#include "foundation/JsonStore.h"

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"

#include <boost/property_tree/json_parser.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace pt = boost::property_tree;

namespace {

// The JSON reader descends recursively; deeper nesting than any document of ours is refused
// before parsing so that a malicious file cannot exhaust the stack.
constexpr int maximumNesting = 512;
// Each array element or member becomes a tree node many times its size in text; the largest
// document of ours is well below this, so a larger text is refused rather than parsed.
constexpr std::size_t maximumTextBytes = 16u << 20;
// Each value costs a tree node of a few hundred bytes whatever its text: a document of more
// values (files and web replies alike) is refused before parsing, which bounds its memory.
// Settings, catalogues and server replies hold a few thousand.
constexpr std::size_t maximumValues = 1u << 18;

// Checks nesting depth and the number of values outside strings before the tree is built.
// Values are counted from above: every value but a container's first follows a comma, and
// every container is one more.
bool shapeWithinLimits(const std::string& text) {
    int depth = 0;
    std::size_t values = 1;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumNesting || ++values > maximumValues) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',') {
            if (++values > maximumValues) return false;
        }
    }
    return true;
}

// Parses a document: an object or an array at the top, as the store can write back. A bare
// value ("11", "\"text\"") is refused like a syntax error.
bool parseJson(const std::string& text, pt::ptree& tree) {
    if (text.size() > maximumTextBytes || !shapeWithinLimits(text)) return false;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '{' && text[first] != '[')) return false;
    try {
        std::istringstream in(text);
        pt::read_json(in, tree);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool readWholeFile(const std::wstring& path, std::string& bytes) {
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return false;
    char block[4096];
    std::size_t n;
    while (bytes.size() <= maximumTextBytes && (n = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, n);
    const bool complete = !std::ferror(file) && bytes.size() <= maximumTextBytes;
    std::fclose(file);
    return complete;
}

}  // namespace

JsonStore::JsonStore(const std::wstring& path) {
    if (!path.empty() && !loadFile(path))
        throw std::runtime_error("Error parsing file " + wideStringToUtf8(path));
}

JsonStore::JsonStore(const JsonStore& other) {
    std::lock_guard<std::recursive_mutex> source(other.lock_);
    std::lock_guard<std::recursive_mutex> self(lock_);
    root_ = other.root_;
    path_ = other.path_;
}

JsonStore& JsonStore::operator=(const JsonStore& other) {
    if (this == &other) return *this;
    // Both locks at once, in an order free of deadlock: two threads assigning a = b and b = a
    // must not each hold one lock and wait for the other.
    std::scoped_lock both(other.lock_, lock_);
    root_ = other.root_;
    path_ = other.path_;
    return *this;
}

std::string JsonStore::getString(const std::string& path) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return root_.get<std::string>(path);
    } catch (const std::exception&) {
        return std::string();
    }
}

float JsonStore::getFloat(const std::string& path, float defaultValue) const {
    const std::string text = getString(path);
    return text.empty() ? defaultValue : std::strtof(text.c_str(), nullptr);
}

double JsonStore::getDouble(const std::string& path, double defaultValue) const {
    const std::string text = getString(path);
    return text.empty() ? defaultValue : std::strtod(text.c_str(), nullptr);
}

int JsonStore::getInt(const std::string& path, bool hexadecimal, int defaultValue) const {
    const std::string text = getString(path);
    if (text.empty()) return defaultValue;
    int value = defaultValue;
    if (hexadecimal) {
        unsigned bits = 0;
        if (std::sscanf(text.c_str(), "%x", &bits) == 1) value = static_cast<int>(bits);
    } else {
        std::sscanf(text.c_str(), "%d", &value);
    }
    return value;
}

std::uint32_t JsonStore::getUInt(const std::string& path) const {
    const std::string text = getString(path);
    unsigned value = 0;
    if (!text.empty() && std::sscanf(text.c_str(), "%u", &value) != 1) value = 0;
    return value;
}

bool JsonStore::getBool(const std::string& path, bool defaultValue) const {
    const std::string text = getString(path);
    if (text.empty()) return defaultValue;
    return !(text == "0" || text == "false");
}

std::wstring JsonStore::getFilePath() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return path_;
}

pt::ptree JsonStore::getChild(const std::string& path) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return root_.get_child(path);
    } catch (const std::exception&) {
        return pt::ptree();
    }
}

void JsonStore::putString(const std::string& path, const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    root_.put(path, text);
}

void JsonStore::putDouble(const std::string& path, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    putString(path, text);
}

void JsonStore::putInt(const std::string& path, int value, bool hexadecimal) {
    char text[32];
    if (hexadecimal) std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    else std::snprintf(text, sizeof text, "%d", value);
    putString(path, text);
}

void JsonStore::putUInt(const std::string& path, std::uint32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    putString(path, text);
}

void JsonStore::putBool(const std::string& path, bool value) { putString(path, value ? "1" : "0"); }

void JsonStore::putChild(const std::string& path, const pt::ptree& child) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (path.empty()) root_ = child;
    else root_.put_child(path, child);
}

void JsonStore::pushBackChild(const std::string& path, const pt::ptree& element) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pt::ptree* node = &root_;
    if (!path.empty()) {
        auto existing = root_.get_child_optional(path);
        node = existing ? &*existing : &root_.put_child(path, pt::ptree());
    }
    node->push_back(pt::ptree::value_type(std::string(), element));
}

void JsonStore::erase(const std::string& key) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    root_.erase(key);
}

void JsonStore::clear() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    root_.clear();
    root_.data().clear();
}

void JsonStore::getTopLevelEntries(std::vector<std::pair<std::string, std::string>>& entries) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const auto& child : root_) entries.emplace_back(child.first, child.second.data());
}

bool JsonStore::loadFile(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::string text;
    if (!readWholeFile(path, text)) return false;
    return loadFromText(text, path);
}

bool JsonStore::loadFromText(const std::string& text, const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pt::ptree parsed;
    if (!parseJson(text, parsed)) return false;
    root_.swap(parsed);
    path_ = path;
    return true;
}

bool JsonStore::save(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!path.empty()) {
        path_ = path;
        return save();
    }
    if (path_.empty()) return false;
    try {
        return replaceFileContents(platform::resolvePath(path_), toJsonText());
    } catch (const std::exception&) {
        return false;
    }
}

std::string JsonStore::toJsonText() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::size_t topLevelChildren = root_.size();
    std::ostringstream out;
    pt::write_json(out, root_, true);
    const std::string text = out.str();

    pt::ptree readBack;
    if (!parseJson(text, readBack) || readBack.size() != topLevelChildren)
        throw std::runtime_error("Error transforming boost::property_tree::ptree to JSON string");
    return text;
}
