#include "foundation/StringsStore.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "foundation/DictionaryCache.h"
#include "foundation/JsonStore.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"

namespace {

const std::string includeKey = "include";
const std::string placeholder = "_{s}_";

// The innermost read log living on the calling thread; none when null.
thread_local DictionaryReadLog* readLog = nullptr;

std::wstring toWide(const std::wstring& path) { return path; }
std::wstring toWide(const std::string& path) { return utf8ToWide(path); }

// The id of a member key read as `atoi` reads it: leading white space, an optional sign, then
// digits up to the first other character; no digits give 0. A number beyond the 32-bit range
// names no text (none).
std::optional<std::int32_t> idOfKey(const std::string& key) {
    std::size_t i = 0;
    while (i < key.size() && std::isspace(static_cast<unsigned char>(key[i]))) ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
    long long value = 0;
    for (; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])); ++i) {
        value = value * 10 + (key[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The folder that a dictionary's includes must stay in: the installation's language folder
// when the dictionary lies in it, else the dictionary's own folder.
std::filesystem::path includeRoot(const std::wstring& file) {
    const std::filesystem::path absolute = platform::absolutePath(file);
    const std::filesystem::path languages = platform::absolutePath(std::string_view("..\\lang"));
    return isInside(absolute, languages) ? languages : absolute.parent_path();
}

// The file an "include" member names, relative to the folder of the file that names it; none
// for an empty or absolute name, or one that leads out of `root`.
std::optional<std::filesystem::path> includeTarget(const std::wstring& includingFile, const std::string& name,
                                                   const std::filesystem::path& root) {
    std::string relative = name;
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    const std::filesystem::path given(relative);
    if (relative.empty() || given.has_root_path()) return std::nullopt;
    const std::filesystem::path target = (platform::absolutePath(includingFile).parent_path() / given).lexically_normal();
    if (!target.has_filename() || !isInside(target, root)) return std::nullopt;
    return target;
}

}  // namespace

namespace {

// Loads `main` over `fallback` into `store`: the fallback's texts first, then the main file's
// over them; when the fallback is empty, missing or broken, the main file alone.
template <class Store, class PathString>
void loadOverFallback(Store& store, const PathString& main, const PathString& fallback) {
    if (main.empty()) throw std::runtime_error("Dictionary file path is empty.");
    store = Store();
    try {
        if (fallback.empty()) throw std::runtime_error("Dictionary file path is empty.");
        Store english;
        english.loadFile(fallback);
        Store own;
        own.loadFile(main);
        english.overlay(own);
        store = std::move(english);
    } catch (const std::exception&) {
        store.loadFile(main);
    }
}

}  // namespace

template <class PathString>
void BasicStringsStore<PathString>::load(const PathString& main, const PathString& fallback) {
    loadOverFallback(*this, main, fallback);
}

namespace {

// A numbered dictionary takes a member's name as `atoi` reads it; a text-keyed one takes it as
// it stands.
void putText(std::map<std::int32_t, std::string>& texts, const std::string& name, const std::string& text) {
    if (const auto id = idOfKey(name)) texts[*id] = text;
}
void putText(std::map<std::string, std::string>& texts, const std::string& name, const std::string& text) {
    texts[name] = text;
}

// What one load has seen: the files being read around the current one, the merged texts of
// the files read whole (every include followed), the includes that could not be read, and the
// number of files read. A file included again within one load is not read again (its merged
// texts are reused), and one load reads at most maxFilesPerLoad files, so no set of files
// including each other can make a load take long.
template <class Texts>
struct DictionaryLoad {
    std::set<std::string> chain;
    std::map<std::string, Texts> merged;
    std::set<std::string> broken;
    int filesRead = 0;
};
constexpr int maxFilesPerLoad = 256;

// Reads one file over `texts`; `root` is the folder its includes must stay in. Returns false
// when some include was passed over for where the file was reached from (a cycle, the depth or
// the file limit), so that its merged texts may not be reused elsewhere.
template <class Texts>
bool readDictionary(const std::wstring& path, const std::string& root, DictionaryLoad<Texts>& load, int depth,
                    int maxDepth, Texts& texts) {
    ++load.filesRead;
    if (readLog) DictionaryReadLog::note(platform::absolutePath(path));
    JsonStore document;
    if (!document.loadFile(path)) throw std::runtime_error("Error loading dictionary " + wideToUtf8(path));
    std::vector<std::pair<std::string, std::string>> entries;
    document.getTopLevelEntries(entries);

    // Includes first, so that this file's own texts replace theirs. An include that is
    // missing, broken, outside the root folder, nested too deep or already being read (a
    // cycle) is skipped. A file already read whole in this load gives its merged texts again
    // without being read: the texts are the same, and the cost stays one read per file.
    bool whole = true;
    const std::string self = platform::resolvePath(path).string();
    load.chain.insert(self);
    for (const auto& [key, value] : entries) {
        if (key != includeKey) continue;
        const auto target = includeTarget(path, value, root);
        if (!target) continue;
        const std::string targetText = target->string();
        const std::string resolved = platform::resolvePath(targetText).string();
        if (const auto known = load.merged.find(resolved); known != load.merged.end()) {
            for (const auto& [id, text] : known->second) texts[id] = text;
            continue;
        }
        if (load.broken.count(resolved)) continue;
        if (depth + 1 > maxDepth || load.chain.count(resolved) || load.filesRead >= maxFilesPerLoad) {
            whole = false;
            continue;
        }
        try {
            Texts included;
            if (readDictionary(utf8ToWide(targetText), root, load, depth + 1, maxDepth, included))
                load.merged.emplace(resolved, included);
            else
                whole = false;
            for (const auto& [id, text] : included) texts[id] = text;
        } catch (const std::exception&) {
            load.broken.insert(resolved);
        }
    }
    load.chain.erase(self);

    for (const auto& [key, value] : entries) {
        if (key == includeKey) continue;
        putText(texts, key, value);
    }
    return whole;
}

}  // namespace

template <class PathString>
void BasicStringsStore<PathString>::loadFile(const PathString& path) {
    const std::wstring file = toWide(path);
    std::set<std::string> chain;
    loadFileNested(file, includeRoot(file).string(), chain, 0);
}

template <class PathString>
void BasicStringsStore<PathString>::loadFileNested(const std::wstring& path, const std::string& root,
                                                   std::set<std::string>& chain, int depth) {
    DictionaryLoad<std::map<std::int32_t, std::string>> load;
    load.chain = chain;
    readDictionary(path, root, load, depth, maxIncludeDepth, texts_);
}

template <class PathString>
void BasicStringsStore<PathString>::overlay(const BasicStringsStore& other) {
    for (const auto& [id, text] : other.texts_) texts_[id] = text;
}

template <class PathString>
std::string BasicStringsStore<PathString>::getText(std::int32_t id) const {
    const auto found = texts_.find(id);
    return found == texts_.end() ? std::string(NO_STRING_DEFINED) : found->second;
}

template <class PathString>
std::string BasicStringsStore<PathString>::getTextWithArgs(std::int32_t id, const std::vector<std::string>& args) const {
    std::string result = getText(id);
    for (const std::string& arg : args) {
        const std::size_t at = result.find(placeholder);
        if (at == std::string::npos) break;
        result.replace(at, placeholder.size(), arg);
    }
    return result;
}

template <class PathString>
std::string BasicStringsStore<PathString>::translateIds(const std::string& text) const {
    // One pass, left to right, over matches of "_([0-9]+)_"; replacement texts are not
    // searched again.
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '_') {
            std::size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (j > i + 1 && j < text.size() && text[j] == '_') {
                const auto id = idOfKey(text.substr(i + 1, j - i - 1));
                result += id ? getText(*id) : std::string(NO_STRING_DEFINED);
                i = j + 1;
                continue;
            }
        }
        result += text[i++];
    }
    return result;
}

void TextKeyedStringsStore::load(const std::string& main, const std::string& fallback) {
    loadOverFallback(*this, main, fallback);
}

void TextKeyedStringsStore::loadFile(const std::string& path) {
    const std::wstring file = utf8ToWide(path);
    DictionaryLoad<std::map<std::string, std::string>> load;
    readDictionary(file, includeRoot(file).string(), load, 0, maxIncludeDepth, texts_);
}

void TextKeyedStringsStore::overlay(const TextKeyedStringsStore& other) {
    for (const auto& [id, text] : other.texts_) texts_[id] = text;
}

std::string TextKeyedStringsStore::getText(const std::string& id) const {
    const auto found = texts_.find(id);
    return found == texts_.end() ? std::string(NO_STRING_DEFINED) : found->second;
}

DictionaryReadLog::DictionaryReadLog(std::vector<std::filesystem::path>& files) : files_(files), outer_(readLog) {
    readLog = this;
}

DictionaryReadLog::~DictionaryReadLog() { readLog = outer_; }

void DictionaryReadLog::note(const std::filesystem::path& file) {
    for (DictionaryReadLog* log = readLog; log; log = log->outer_) log->files_.push_back(file);
}

template class BasicStringsStore<std::wstring>;
template class BasicStringsStore<std::string>;
