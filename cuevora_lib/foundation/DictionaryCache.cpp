#include "foundation/DictionaryCache.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include <sys/stat.h>

#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

// What one path was on disk: whether it existed, its inode, mode (kind and permissions), size,
// and modification and status-change times (ns). The status-change time also moves on a change
// of permissions or a rename, which decide whether the file opens. One stat call, since a drill
// restart checks its dictionaries' files while it holds the drill lock.
struct DiskState {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // ns since 1970
    std::int64_t changed = 0;   // ns since 1970

    bool operator==(const DiskState&) const = default;
};

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

DiskState diskStateOf(const fs::path& path) {
    DiskState state;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return state;
    state.exists = true;
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.mode = static_cast<std::uint32_t>(info.st_mode);
    state.size = static_cast<std::int64_t>(info.st_size);
    state.modified = nanoseconds(info.st_mtim);
    state.changed = nanoseconds(info.st_ctim);
    return state;
}

// One file a dictionary's load read or tried to read, as it was after the load: the file the
// path named on disk (its case matched) and its state; for a missing file, also its folder's
// state, whose modification time moves when a file in it is created, deleted or renamed. (A
// file read and then deleted before it was stamped thus leaves a folder changed too late to
// count as settled.)
struct FileStamp {
    fs::path given;
    fs::path resolved;
    DiskState file;
    DiskState folder;

    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const fs::path& given) {
    FileStamp stamp;
    stamp.given = given;
    // A path that names a file as written is the file resolvePath gives; only a missing one is
    // looked up again ignoring case.
    stamp.file = diskStateOf(given);
    stamp.resolved = stamp.file.exists ? given : platform::resolvePath(given.string());
    if (stamp.resolved != given) stamp.file = diskStateOf(stamp.resolved);
    if (!stamp.file.exists) stamp.folder = diskStateOf(stamp.resolved.parent_path());
    return stamp;
}

// The stamps of the files a load noted, each file once.
std::vector<FileStamp> stampsOf(const std::vector<fs::path>& read) {
    std::vector<FileStamp> stamps;
    std::set<fs::path> seen;
    for (const fs::path& path : read) {
        if (seen.insert(path).second) stamps.push_back(stampOf(path));
    }
    return stamps;
}

// True when every file and folder is as stamped.
bool unchanged(const std::vector<FileStamp>& stamps) {
    for (const FileStamp& stamp : stamps) {
        if (stampOf(stamp.given) != stamp) return false;
    }
    return true;
}

// A file or folder changed this shortly before a load started may have changed while it was
// read, or may change again within the same tick of a coarse file clock without showing it.
constexpr auto settleTime = std::chrono::seconds(2);

// Only the modification time is compared with the start: a write while the file is read moves
// it, while the status-change time also moves when an installer sets the files' times back.
bool settledBefore(const std::vector<FileStamp>& stamps, std::chrono::system_clock::time_point start) {
    const std::int64_t limit =
        std::chrono::duration_cast<std::chrono::nanoseconds>((start - settleTime).time_since_epoch()).count();
    for (const FileStamp& stamp : stamps) {
        for (const DiskState* state : {&stamp.file, &stamp.folder}) {
            if (state->exists && !(state->modified < limit)) return false;
        }
    }
    return true;
}

// A dictionary is kept under what it was asked by (the kind of request and its paths or folder,
// the language for a folder) and the absolute language folder (where includes may lead), so
// that a change of work folder never gives another installation's texts. Parts are separated
// by a NUL, which no path or language code holds.
std::string keyOf(std::initializer_list<std::string> parts) {
    std::string key = platform::absolutePath(std::string_view("..\\lang")).string();
    for (const std::string& part : parts) {
        key += '\0';
        key += part;
    }
    return key;
}

struct Kept {
    std::shared_ptr<const StringsStore> dictionary;
    std::vector<FileStamp> files;
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Kept>& cache() {
    static std::map<std::string, Kept> kept;
    return kept;
}

// The kept dictionary of `key` when its files are unchanged, else `load()` afresh. `probed`
// names files whose presence decided which files the load reads, without being read by it.
template <class Load>
StringsStore cachedLoad(const std::string& key, const std::vector<fs::path>& probed, Load load) {
    Kept known;
    {
        std::lock_guard<std::mutex> guard(cacheMutex());
        if (const auto found = cache().find(key); found != cache().end()) known = found->second;
    }
    if (known.dictionary && unchanged(known.files)) return *known.dictionary;

    // Read afresh, noting every file the load reads, and keep the result when its files had
    // settled before the load began.
    const auto start = std::chrono::system_clock::now();
    std::vector<fs::path> read = probed;
    auto loaded = std::make_shared<StringsStore>();
    {
        DictionaryReadLog log(read);
        *loaded = load();
    }
    std::vector<FileStamp> stamps = stampsOf(read);
    const bool keep = settledBefore(stamps, start);
    {
        std::lock_guard<std::mutex> guard(cacheMutex());
        std::map<std::string, Kept>& kept = cache();
        if (!keep) {
            kept.erase(key);
        } else {
            if (kept.size() >= maxCachedDictionaries && !kept.count(key)) kept.clear();
            kept[key] = Kept{loaded, std::move(stamps)};
        }
    }
    return *loaded;
}

}  // namespace

StringsStore loadDictionaryCached(const std::wstring& main, const std::wstring& fallback) {
    const auto loadPair = [&] {
        StringsStore dictionary;
        dictionary.load(main, fallback);
        return dictionary;
    };
    if (main.empty()) return loadPair();  // throws for the empty path
    const std::string key =
        keyOf({"files", platform::absolutePath(main).string(), platform::absolutePath(fallback).string()});
    return cachedLoad(key, {}, loadPair);
}

StringsStore loadLanguageDictionaryCached(const std::string& folder) {
    // The files whose presence picks the main file and the fallback.
    const fs::path absolute = platform::absolutePath(folder);
    std::vector<fs::path> probed;
    if (isValidLanguageCode(currentLanguage)) probed.push_back(absolute / (currentLanguage + ".lng"));
    probed.push_back(absolute / "en.lng");
    return cachedLoad(keyOf({"folder", absolute.string(), currentLanguage}), probed, [&] {
        const std::string main = getLanguageFile(folder);
        const std::string fallback = getDefaultLanguageFile(folder);
        StringsStore dictionary;
        dictionary.load(utf8ToWide(main), utf8ToWide(fallback));
        return dictionary;
    });
}

void clearDictionaryCache() {
    std::lock_guard<std::mutex> guard(cacheMutex());
    cache().clear();
}
