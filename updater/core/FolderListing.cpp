#include "core/FolderListing.h"

#include "foundation/TextUtils.h"
#include "platform/Paths.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

namespace {

// Folders already entered, by device and inode: a folder mounted inside itself is entered once.
using Seen = std::set<std::pair<std::uint64_t, std::uint64_t>>;

bool isLink(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(platform::resolvePath(path), error));
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void listInto(const std::string& folder, const std::string& extension, bool listFolders, bool foldersOnly, Seen& seen,
              std::vector<std::string>& out) {
    std::vector<platform::FolderEntry> entries;
    int error = 0;
    if (!platform::listFolderEntries(folder, entries, error)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        const std::string full = folder + "\\" + entry.name;
        if (entry.isFolder && !isLink(full)) {
            if (!seen.insert({entry.device, entry.inode}).second) continue;
            if (listFolders || foldersOnly) out.push_back(full);
            listInto(full, extension, listFolders, foldersOnly, seen, out);
        } else if (!foldersOnly && (extension.empty() || toLower(extension) == toLower(extensionOf(entry.name)))) {
            out.push_back(full);
        }
    }
}

}  // namespace

std::vector<std::string> listDirectory(const std::string& folder, const std::string& extension, bool listFolders,
                                       bool foldersOnly) {
    std::vector<std::string> out;
    Seen seen;
    std::uint64_t device = 0, inode = 0;
    if (platform::folderIdentity(folder, device, inode)) seen.insert({device, inode});
    listInto(folder, extension, listFolders, foldersOnly, seen, out);
    return out;
}
