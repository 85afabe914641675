#include "foundation/FileHelpers.h"

#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::size_t streamBlockBytes = 2048;
// Texts are read in blocks of this size so that a false length cannot make the reader
// allocate much more than the file really holds.
constexpr std::size_t stringBlockBytes = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Narrow and wide paths share one implementation through these conversions.
const std::string& toUtf8(const std::string& text) { return text; }
std::string toUtf8(const std::wstring& text) { return wideStringToUtf8(text); }
template <typename Str> Str fromUtf8(const std::string& text);
template <> std::string fromUtf8<std::string>(const std::string& text) { return text; }
template <> std::wstring fromUtf8<std::wstring>(const std::string& text) { return utf8ToWide(text); }
std::string lowered(const std::string& text) { return toLower(text); }
std::wstring lowered(const std::wstring& text) { return toLowerWide(text); }

template <typename Str>
Str fileNameOf(const Str& path, bool keepExtension) {
    using Char = typename Str::value_type;
    const auto back = path.find_last_of(Char('\\'));
    const auto forward = path.find_last_of(Char('/'));
    std::size_t start = 0;
    if (back != Str::npos) start = back + 1;
    if (forward != Str::npos) start = std::max(start, forward + 1);
    if (!keepExtension) {
        const auto dot = path.find_last_of(Char('.'));
        if (dot != Str::npos && dot >= start) return path.substr(start, dot - start);
    }
    return path.substr(start);
}

template <typename Str>
Str folderOf(const Str& path) {
    using Char = typename Str::value_type;
    if (path.empty()) return Str();
    std::string absolute = platform::absolutePath(toUtf8(path)).string();
    const Char last = path.back();
    if (last == Char('\\') || last == Char('/')) return fromUtf8<Str>(absolute);
    if (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();  // "x/.." ends so
    return fromUtf8<Str>(absolute.substr(0, absolute.rfind('/')));
}

struct FolderIdentity {
    std::uint64_t device, inode;
    bool operator==(const FolderIdentity&) const = default;
};

template <typename Str>
struct ListRequest {
    Str extension;  // lower-cased
    bool foldersOnly;
    bool recursive;
    const std::vector<Str>& excludedPrefixes;
    std::vector<Str>& output;
    // The folders being listed, outermost first: a link back to one of them is not entered.
    std::vector<FolderIdentity> descent;
};

template <typename Str>
bool beginsWithAny(const Str& name, const std::vector<Str>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const Str& prefix) { return name.compare(0, prefix.size(), prefix) == 0; });
}

template <typename Str>
int listInto(ListRequest<Str>& request, const Str& folder) {
    using Char = typename Str::value_type;
    std::vector<platform::FolderEntry> entries;
    int error = 0;
    if (!platform::listFolderEntries(toUtf8(folder), entries, error)) return 0;

    for (const platform::FolderEntry& entry : entries) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        const Str name = fromUtf8<Str>(entry.name);
        Str path = folder;
        path += Char('/');
        path += name;
        if (entry.isFolder) {
            if (beginsWithAny(name, request.excludedPrefixes)) continue;
            if (request.foldersOnly) request.output.push_back(path);
            const FolderIdentity identity{entry.device, entry.inode};
            if (request.recursive && std::find(request.descent.begin(), request.descent.end(),
                                               identity) == request.descent.end()) {
                request.descent.push_back(identity);
                const int inner = listInto(request, path);
                request.descent.pop_back();
                if (inner != 0) return inner;
            }
        } else if (!request.foldersOnly) {
            // The extension follows the last "."; a name without one has none.
            const auto dot = name.find_last_of(Char('.'));
            if (dot != Str::npos && lowered(name.substr(dot + 1)) == request.extension)
                request.output.push_back(path);
        }
    }
    return error;
}

template <typename Str>
int listFolderOf(const Str& extension, bool foldersOnly, bool recursive,
                 const std::vector<Str>& excludedPrefixes, std::vector<Str>& output, const Str& folder) {
    ListRequest<Str> request{lowered(extension), foldersOnly, recursive, excludedPrefixes, output, {}};
    FolderIdentity top{};
    if (platform::folderIdentity(toUtf8(folder), top.device, top.inode)) request.descent.push_back(top);
    return listInto(request, folder);
}

}  // namespace

std::uint64_t readFileToStream(const std::function<std::FILE*()>& opener, std::ostream& out) {
    std::unique_ptr<std::FILE, FileCloser> file(opener ? opener() : nullptr);
    if (!file) return 0;
    std::uint64_t copied = 0;
    char block[streamBlockBytes];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, file.get());
        if (n == 0) break;
        out.write(block, static_cast<std::streamsize>(n));
        copied += n;
    }
    return copied;
}

std::uint64_t readFileToBytes(const std::wstring& path, ByteVector& bytes) {
    std::ostringstream memory;
    const std::uint64_t count =
        readFileToStream([&path] { return platform::openFile(path, "rb"); }, memory);
    const std::string& read = memory.str();
    bytes.assign(read.begin(), read.end());
    return count;
}

void writeStringBinary(const std::string& text, std::FILE* file) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const unsigned char prefix[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    std::fwrite(prefix, 1, sizeof prefix, file);
    std::fwrite(text.data(), 1, text.size(), file);
}

void writeStringBinary(const std::string& text, ByteVector& out) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
}

std::string readStringBinary(ByteCursor& cursor, std::uint32_t limit) {
    if (cursor.remaining() < 4) throw BadRecord("Unexpected end of file in read string.");
    const auto bits = cursor.read<std::uint32_t>();
    const auto length = static_cast<std::int32_t>(bits);
    if (length == 0) return {};
    if (limit != 0 && bits > limit)
        throw std::runtime_error("String to be read is longer than the limit established.");
    if (length < 0) throw std::runtime_error("Negative length in read string.");
    if (cursor.remaining() < bits) throw BadRecord("String to be read is longer than the rest of the file.");
    const auto bytes = cursor.take(bits);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

bool writeAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

// The file a path names once its symbolic links are followed (the path itself when it is no
// link); a link that points nowhere yet names the file that a write creates. Empty when the
// links loop.
std::filesystem::path followLinks(std::filesystem::path path) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error) return {};
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return {};
}

// Removes the temporary files that earlier saves of `target` left behind when their process
// died before the rename ("<name>.tmp<pid>-<n>" of a process that no longer runs). Files of
// any other name, and those of a running process, are left alone.
void removeDeadLeftovers(const std::filesystem::path& target) {
    const std::string prefix = target.filename().string() + ".tmp";
    std::error_code error;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const auto digits = [](const std::string& text) {
            return !text.empty() && text.size() <= 10 &&
                   std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) continue;
        const long pid = std::stol(rest.substr(0, dash));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (entry.is_regular_file(error) && !entry.is_symlink(error)) std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace

bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
    // A link is kept: the file it points to is the one replaced.
    const std::filesystem::path target = followLinks(path);
    if (target.empty()) return false;
    removeDeadLeftovers(target);

    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target;
        temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    // A replaced file keeps its permissions.
    struct stat existing {};
    bool ok = true;
    if (::stat(target.c_str(), &existing) == 0) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

void readStringBinary(std::string& text, std::FILE* file, std::uint32_t limit) {
    unsigned char prefix[4];
    if (std::fread(prefix, 1, sizeof prefix, file) != sizeof prefix)
        throw std::runtime_error("Unexpected end of file in read string.");
    const std::uint32_t bits = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) |
                               (static_cast<std::uint32_t>(prefix[3]) << 24);
    const auto length = static_cast<std::int32_t>(bits);
    if (length == 0) {
        text.clear();
        return;
    }
    if (limit != 0 && bits > limit)
        throw std::runtime_error("String to be read is longer than the limit established.");
    if (length < 0) throw std::runtime_error("Negative length in read string.");

    std::string bytes;
    const auto wanted = static_cast<std::size_t>(length);
    while (bytes.size() < wanted) {
        const std::size_t before = bytes.size();
        const std::size_t block = std::min(stringBlockBytes, wanted - before);
        bytes.resize(before + block);
        const std::size_t got = std::fread(bytes.data() + before, 1, block, file);
        bytes.resize(before + got);
        if (got < block) break;
    }
    if (bytes.size() < wanted)
        throw std::runtime_error("String to be read is longer than the rest of the file.");
    text = std::move(bytes);
}

bool fileExists(const std::string& path) {
    std::FILE* file = platform::openFile(path, "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::wstring findFileInFolders(const std::wstring& name, const std::vector<std::wstring>& folders) {
    for (const std::wstring& folder : folders) {
        const std::wstring candidate = folder + L"/" + name;
        if (std::FILE* file = platform::openFile(candidate, "r")) {
            std::fclose(file);
            return candidate;
        }
    }
    return std::wstring();
}

std::wstring findFileInFolderTree(const std::wstring& name, const std::vector<std::wstring>& folders) {
    if (name.empty() || folders.empty()) return std::wstring();
    std::vector<std::wstring> searchList;
    for (const std::wstring& folder : folders) {
        searchList.push_back(folder);
        listFolderW(L"", true, true, {}, searchList, folder);
    }
    return findFileInFolders(name, searchList);
}

std::string getFileName(const std::string& path, bool keepExtension) {
    return fileNameOf(path, keepExtension);
}

std::wstring getFileNameW(const std::wstring& path, bool keepExtension) {
    return fileNameOf(path, keepExtension);
}

std::string componenteNombreArchivo(const std::string& nombre) {
    std::string seguro;
    seguro.reserve(nombre.size());
    for (const char c : nombre) {
        const auto byte = static_cast<unsigned char>(c);
        const bool separador = c == '/' || c == '\\';
        const bool control = byte < 0x20 || byte == 0x7f;
        const bool segundoPunto = c == '.' && !seguro.empty() && seguro.back() == '.';
        seguro += separador || control || segundoPunto ? '_' : c;
    }
    if (seguro == ".") seguro = "_";
    return seguro;
}

std::string getFolderOfPath(const std::string& path) { return folderOf(path); }

std::wstring getFolderOfPathW(const std::wstring& path) { return folderOf(path); }

int listFolder(const std::string& extension, bool foldersOnly, bool recursive,
               const std::vector<std::string>& excludedPrefixes, std::vector<std::string>& output,
               const std::string& folder) {
    return listFolderOf(extension, foldersOnly, recursive, excludedPrefixes, output, folder);
}

int listFolderW(const std::wstring& extension, bool foldersOnly, bool recursive,
                const std::vector<std::wstring>& excludedPrefixes, std::vector<std::wstring>& output,
                const std::wstring& folder) {
    return listFolderOf(extension, foldersOnly, recursive, excludedPrefixes, output, folder);
}
