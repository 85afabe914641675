#include "foundation/Backups.h"

#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Report lines go to the program's log as UTF-8: they matter to whoever looks into a lost file
// afterwards, not to the player at the time.
void report(const std::wstring& line) { anotarDiagnostico(wideToUtf8(line)); }

std::wstring wideOf(const fs::path& path) { return utf8ToWide(path.string()); }

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The digits after the last "." without leading zeros ("0" for zero); empty when there are no
// digits there.
std::wstring numberOf(const std::wstring& name) {
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || dot + 1 == name.size()) return {};
    std::wstring digits = name.substr(dot + 1);
    if (!std::all_of(digits.begin(), digits.end(), isDigit)) return {};
    const std::size_t first = digits.find_first_not_of(L'0');
    return first == std::wstring::npos ? L"0" : digits.substr(first);
}

// One more than a decimal number written without leading zeros.
std::wstring successor(std::wstring number) {
    for (std::size_t i = number.size(); i-- > 0;) {
        if (number[i] != L'9') {
            ++number[i];
            return number;
        }
        number[i] = L'0';
    }
    return L"1" + number;
}

}  // namespace

std::vector<std::wstring> listBackups(const std::wstring& folder, const std::wstring& name) {
    std::vector<std::wstring> names;
    std::error_code error;
    fs::directory_iterator entries(platform::resolvePath(folder), error);
    if (error) {
        report(L"Error opening directory: " + folder);
        return names;
    }
    const std::wstring prefix = name + L".";
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const std::wstring entry = wideOf(entries->path().filename());
        if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(entry.begin() + static_cast<long>(prefix.size()), entry.end(), isDigit))
            names.push_back(entry);
    }
    return names;
}

bool backupNumberGreater(const std::wstring& first, const std::wstring& second) {
    const std::wstring a = numberOf(first);
    const std::wstring b = numberOf(second);
    if (a.empty() || b.empty()) return !a.empty() && b.empty();
    if (a.size() != b.size()) return a.size() > b.size();
    return a > b;
}

void renameFile(const std::wstring& source, const std::wstring& target) {
    const fs::path from = platform::resolvePath(source);
    const fs::path to = platform::resolvePath(target);
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace flag: look first, then rename.
        std::error_code error;
        result = fs::exists(to, error) || error ? -1 : ::rename(from.c_str(), to.c_str());
    }
    if (result != 0) report(L"Error renaming file: " + source + L" to " + target);
}

std::int64_t getFileAttributesInfo(const std::wstring& path) {
    std::error_code error;
    const fs::path file = platform::resolvePath(path);
    const fs::file_status status = fs::status(file, error);
    if (!error && fs::is_directory(status)) return 0;
    const std::uintmax_t size = error ? 0 : fs::file_size(file, error);
    if (error) {
        report(L"Error: Unable to retrieve file attributes for: " + path);
        return -1;
    }
    return static_cast<std::int64_t>(size);
}

void backupFile(const std::wstring& path, unsigned maxBackups, const std::function<bool()>& condition) {
    const bool wanted = condition();
    std::error_code error;
    const fs::path file = platform::resolvePath(path);
    if (!wanted) {
        // A file written for the first time has nothing to back up: nothing to say either.
        if (fs::exists(file, error)) report(L"Condition not met. Backup not created for: " + path);
        return;
    }
    if (!fs::is_regular_file(file, error)) {
        report(L"File does not exist: " + path);
        return;
    }
    // The backups lie beside the file as it is named on disk.
    const std::wstring folder = wideOf(file.parent_path());
    const std::wstring name = wideOf(file.filename());
    const unsigned keep = std::max(maxBackups, 1u);

    std::vector<std::wstring> backups = listBackups(folder, name);
    std::stable_sort(backups.begin(), backups.end(), backupNumberGreater);
    while (backups.size() >= keep) {
        const fs::path oldest = file.parent_path() / fs::path(wideToUtf8(backups.front()));
        if (!fs::remove(oldest, error)) report(L"Error deleting file: " + wideOf(oldest));
        backups.erase(backups.begin());
    }
    for (const std::wstring& backup : backups)
        renameFile(folder + L"/" + backup, folder + L"/" + name + L"." + successor(numberOf(backup)));

    const fs::path newest = file.parent_path() / fs::path(wideToUtf8(name + L".1"));
    fs::copy_file(file, newest, fs::copy_options::overwrite_existing, error);
    if (error) report(L"Error creating backup: " + wideOf(newest));
    else report(L"Backup created: " + wideOf(newest));
}
