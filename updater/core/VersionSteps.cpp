/*
 * Applies a manifest to the installation one version step at a time. A step whose `from` equals
 * the installed version has its packages downloaded and checked, staged in a folder under updates,
 * and then moved over the installation after the listed deletions. The new version is recorded
 * only once files and programs are done, so a step that fails before that is met again by the next
 * run. Paths stay in the manifest's form until they reach the file system, and deletions, moves
 * and program starts are confined to the base folder by comparing resolved paths.
 */
#include "core/VersionSteps.h"

#include "core/FolderListing.h"
#include "core/PackageDownload.h"
#include "core/PackageStaging.h"
#include "core/PathLimits.h"
#include "core/ServiceSteps.h"
#include "core/UpdateContext.h"
#include "core/UpdateWorker.h"
#include "core/UpdaterState.h"
#include "core/UpdaterView.h"

#include "platform/ChildProcess.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"

#include <tinyxml2.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

fs::path native(const std::string& gamePath) { return platform::resolvePath(gamePath); }

// True when every component of `folder` begins `path`; with `strictly`, `path` must also go on.
bool beginsWith(const fs::path& folder, const fs::path& path, bool strictly) {
    // Comparing whole components rather than characters keeps "/g/database" from counting as
    // inside "/g/data". Empty components, such as the one a trailing separator yields, are passed
    // over on both sides. With `strictly`, "/g/data" does not lie within itself, but "/g/data/a"
    // does.
    auto part = path.begin();
    for (const fs::path& component : folder) {
        if (component.empty()) continue;
        while (part != path.end() && part->empty()) ++part;
        if (part == path.end() || *part != component) return false;
        ++part;
    }
    while (part != path.end() && part->empty()) ++part;
    return !strictly || part != path.end();
}

// Where a listed path leads when its last part is not followed: its folder resolved (links on
// the way included) and then its own name, so that a link is itself what gets deleted. Empty
// when that folder lies outside the base folder.
fs::path deletionTarget(const std::string& baseFolder, const std::string& path) {
    fs::path absolute = native(path);
    // A path ending in a separator has an empty file name; dropping that part makes the folder's
    // own name the last one.
    if (!absolute.has_filename()) absolute = absolute.parent_path();
    const fs::path name = absolute.filename();
    // These names denote no entry of their own, so joining them to the resolved parent could point
    // at the parent or above it.
    if (name.empty() || name == "." || name == "..") return {};
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
    if (error) return {};
    const fs::path base = fs::weakly_canonical(native(baseFolder), error);
    // Not strict, because the parent of a file lying directly in the installation is the base
    // folder itself.
    if (error || !beginsWith(base, folder, false)) return {};
    return folder / name;
}

std::string lastComponent(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The first `file` child's `size` of each download of the step.
std::int64_t packageBytesOf(const XMLElement& step) {
    // This sum only feeds the overall progress total; a missing or unreadable size adds 0.
    std::int64_t total = 0;
    for (const XMLElement* download = step.FirstChildElement("download"); download;
         download = download->NextSiblingElement("download"))
        if (const XMLElement* file = download->FirstChildElement("file")) total += file->Int64Attribute("size", 0);
    return total;
}

void hideProgressAndShow(UpdaterView& view, const std::string& text) {
    view.setText(UpdaterControl::MessageArea, text);
    for (UpdaterControl control : {UpdaterControl::FileBar, UpdaterControl::OverallBar, UpdaterControl::DetailLine,
                                   UpdaterControl::StepLine, UpdaterControl::SpeedText, UpdaterControl::RemainingText})
        view.setVisible(control, false);
    view.setVisible(UpdaterControl::MessageArea, true);
}

void writeVersion(const std::string& version) {
    // Any status but Found throws, which keeps the caller from taking the new version as
    // installed.
    switch (platform::writeInstallSetting("Version", version)) {
        case platform::InstallSettingStatus::Found: return;
        case platform::InstallSettingStatus::Unreadable:
            throw std::runtime_error("Error writing the version to the windows Registry.");
        default: throw std::runtime_error("Cuevora is not correctly installed.");
    }
}

// Moves one staged file into place; a new updater program goes beside the running one.
void installFile(UpdateContext& context, const std::string& baseFolder, const std::string& source,
                 const std::string& relative, bool& replacedSelf) {
    std::string target = joinPath(baseFolder, relative);
    // Only the last component is compared, so the name is redirected whatever package folder it
    // stands in. The containment check below then judges the redirected target.
    if (lastComponent(relative) == UPDATER_PROGRAM_NAME) {
        replacedSelf = true;
        target = std::string(".\\") + UPDATER_PROGRAM_NAME;
        // The running program keeps its file open under the old name.
        std::error_code ignored;
        // A failed rename is ignored, for instance when no file has that name yet; the move below
        // decides whether the installation succeeds.
        fs::rename(native(target), native(std::string(".\\") + UPDATER_OLD_NAME), ignored);
    }
    if (!isWithinFolder(baseFolder, target))
        throw std::runtime_error("Unable to install package files. (" + std::to_string(EACCES) + ")");
    (void)context;
    std::error_code error;
    // A rename replaces an existing target file in one step and, if the target is a link, replaces
    // the link itself. It cannot cross file systems, so staging and installation must share one.
    fs::rename(native(source), native(target), error);
    if (error) throw std::runtime_error("Unable to install package files. (" + std::to_string(error.value()) + ")");
}

}  // namespace

std::string stagingFolderOf(const VersionPair& versions) {
    return joinPath(updatesFolder(), "update_v" + versions.from + "_v" + versions.to);
}

std::string updatesFolder() { return joinPath(MANIFEST_BASE_FOLDER, "updates"); }

bool isVersionText(const std::string& text) {
    if (text.empty() || text.size() > MAX_VERSION_LENGTH || text.front() == '.' || text.back() == '.') return false;
    char previous = '\0';
    for (const char c : text) {
        // Remembering the previous character refuses two dots in a row: "1.10" passes, while
        // "1..2" fails at its second dot. Dots at either end were refused above.
        if (!(c >= '0' && c <= '9') && !(c == '.' && previous != '.')) return false;
        previous = c;
    }
    return true;
}

int applyUpdateManifest(UpdateContext& context, const std::string& text) {
    UpdaterState& state = context.state;
    const ParsedManifest manifest = parseManifest(text);
    state.totalBytes = 0;
    bool counting = false;
    // The total is fixed before any step runs. Counting starts at the first step that fits the
    // installed version and includes every step after it: with 1.1 installed and steps from 1.0,
    // 1.1 and 1.2, the last two are counted.
    for (const XMLElement* step = manifest.firstStep(); step; step = step->NextSiblingElement("versionUpdate")) {
        const char* from = step->Attribute("from");
        counting = counting || (from && state.installedVersion == from);
        if (counting) state.totalBytes += packageBytesOf(*step);
    }

    int applied = 0;
    const XMLElement* step = manifest.firstStep();
    // Steps run in document order, and each applied one changes the installed version, which lets
    // the next one match. A chain listed out of order is therefore not followed backwards.
    while (step && !state.cancelRequested) {
        bool replacedSelf = false;
        if (applyVersionUpdate(context, *step, replacedSelf)) ++applied;
        step = step->NextSiblingElement("versionUpdate");
        // After the last step nothing remains for a new updater to do, so none is started even if
        // the program was replaced.
        if (!step) break;
        if (state.cancelRequested || !replacedSelf) continue;
        // The new updater goes on with the remaining steps; when it cannot start, this one does.
        context.startNewUpdater();
    }
    return applied;
}

bool applyVersionUpdate(UpdateContext& context, const XMLElement& step, bool& replacedSelf) {
    UpdaterState& state = context.state;
    UpdaterView& view = context.view;
    const VersionPair versions = readVersionPair(step);
    // A step for another version is passed over before its contents are read, so damage in its
    // downloads or rules does not stop the run.
    if (versions.from != state.installedVersion) return false;
    // The versions name the staging folder and become the installed version: digits and dots.
    for (const std::string* version : {&versions.from, &versions.to})
        if (!isVersionText(*version)) throw std::runtime_error("Invalid version in the update information: " + *version);
    const std::string base = MANIFEST_BASE_FOLDER;
    // All three lists are read before this step changes anything, so a damaged entry throws while
    // the installation is untouched. Regex rules are matched against the files present now, before
    // the new ones arrive.
    const std::vector<DownloadEntry> downloads = readDownloads(base, step.FirstChildElement("download"));
    const std::vector<std::string> deletions = readFileRules(base, step.FirstChildElement("file"));
    const std::vector<ExecEntry> execs = readExecs(step.FirstChildElement("exec"));
    view.setText(UpdaterControl::StepLine, "Updating to version " + versions.to);
    applyShortcuts(context, step);

    for (const DownloadEntry& entry : downloads) {
        if (state.cancelRequested) break;
        try {
            downloadAndVerify(context, entry, versions);
        } catch (const std::runtime_error& error) {
            // The text goes into the window first; rethrowing then ends the run, because later
            // steps build on this one.
            hideProgressAndShow(view, error.what());
            throw;
        }
    }
    // Nothing of the step is installed; the packages stay for the next run.
    if (state.cancelRequested) return false;

    // From here the step runs to its end: the window's closing waits for it.
    const InstallHold hold(state, view);
    const std::string staging = stagingFolderOf(versions);
    makeStagingDirectory(context, downloads, staging);
    // Asked before the stop below, so that a service which was not running beforehand is not
    // started afterwards.
    const bool serviceWasRunning = queryServiceState(context);
    bool serviceStopped = false;
    try {
        // Deleting comes before installing, so a path that is both listed for deletion and
        // contained in the package ends up with the new file.
        deleteListedFiles(context, base, deletions);
        stopLocalService(context, step, staging, serviceStopped);
        installPackageFiles(context, base, staging, replacedSelf);
        runExecs(context, base, execs);
        view.setText(UpdaterControl::DetailLine, "Installing update...");
        // The version is written after files and programs. If one of those fails, the old version
        // stays recorded and the step still matches next time.
        writeVersion(versions.to);
        // Set only after the write succeeded, since the caller's loop compares the next step's
        // `from` with this value.
        state.installedVersion = versions.to;
        if (serviceWasRunning && serviceStopped) restartLocalService(context);
    } catch (const std::runtime_error&) {
        // The staging folder and the packages stay; the next run repeats the step.
        if (serviceWasRunning && serviceStopped) restartLocalService(context);
        throw;
    }
    view.setText(UpdaterControl::DetailLine, "Cleaning installation");
    removeStagingDirectory(staging, downloads);
    view.setText(UpdaterControl::StepLine, "Game updated to " + versions.to + " version");
    view.setText(UpdaterControl::DetailLine, "Done");
    return true;
}

void makeStagingDirectory(UpdateContext& context, const std::vector<DownloadEntry>& downloads,
                          const std::string& stagingFolder) {
    // Checked before anything is created, so a staging path that resolves outside the updates
    // folder leaves nothing behind.
    if (!isWithinFolder(updatesFolder(), stagingFolder)) throw std::runtime_error("Unable to create temporal directory.");
    const fs::path staging = native(stagingFolder);
    std::error_code error;
    // A fresh installation may not have its updates folder yet.
    fs::create_directories(staging.parent_path(), error);
    // The error is not looked at, because a folder left by an interrupted run is acceptable; the
    // directory test below decides.
    fs::create_directory(staging, error);
    if (!fs::is_directory(staging)) throw std::runtime_error("Unable to create temporal directory.");
    for (const DownloadEntry& entry : downloads) stagePackageFile(context, entry, stagingFolder);
}

void deleteListedFiles(UpdateContext& context, const std::string& baseFolder, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        context.view.setText(UpdaterControl::DetailLine, path + ": deleting");
        // No link is ever followed: a listed link is removed itself, and a listed folder's
        // listing names the links inside it as files.
        const fs::path target = deletionTarget(baseFolder, path);
        // Entries without a usable name or with a parent outside the base folder are skipped, and
        // the remaining deletions go on.
        if (target.empty()) continue;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(target, error);
        if (error || !fs::exists(status)) continue;
        if (!fs::is_directory(status)) {
            // A single listed file that cannot be removed does not stop the step, unlike an item
            // inside a listed folder.
            fs::remove(target, error);
            continue;
        }
        const std::string folder = target.string();
        const std::vector<std::string> items = listDirectory(folder, "", true, false);
        // Walking the listing backwards empties a folder before its own turn comes, since
        // fs::remove refuses a directory that still has contents. This relies on the listing
        // naming a folder ahead of what it holds.
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            // The resolved folder is cut off the front and the manifest's path put in its place,
            // so the player sees the path as listed.
            const std::string shown = path + item->substr(folder.size());
            context.view.setText(UpdaterControl::DetailLine, shown + ": deleting");
            const fs::path itemPath = native(*item);
            // The type must be read before the removal, after which it is gone; it only selects
            // the error text.
            const bool isFolder = fs::is_directory(fs::symlink_status(itemPath, error));
            // fs::remove returns false without an error when the entry no longer exists, so an
            // item that vanished since the listing also counts as a failure.
            if (!fs::remove(itemPath, error) || error)
                throw std::runtime_error(isFolder ? "Unable to remove specified directory." : "Unable to remove specified file.");
        }
        fs::remove(target, error);
    }
}

void installPackageFiles(UpdateContext& context, const std::string& baseFolder, const std::string& stagingFolder,
                         bool& replacedSelf) {
    // Cleared for each step, so the caller learns about this step's files only.
    replacedSelf = false;
    for (const std::string& item : listDirectory(stagingFolder, "", true, false)) {
        const std::string relative = item.size() > stagingFolder.size() + 1 ? item.substr(stagingFolder.size() + 1) : "";
        if (relative.empty()) continue;
        const std::string source = stagingFolder + "\\" + relative;
        std::error_code error;
        // Folders are created as the listing reaches them, so they must come ahead of their files;
        // moving a file does not create its parent.
        if (fs::is_directory(fs::symlink_status(native(source), error))) {
            const std::string target = joinPath(baseFolder, relative);
            if (!isWithinFolder(baseFolder, target))
                throw std::runtime_error("Unable to create directory. (" + std::to_string(EACCES) + "): " + target);
            const fs::path folder = native(target);
            if (fs::is_directory(folder)) continue;
            // The limit applies to the absolute path, which can be much longer than the relative
            // one in the manifest's form.
            if (!fitsFullPath(platform::absolutePath(target).string()))
                throw std::runtime_error("Unable to build full path: " + target);
            fs::create_directories(folder, error);
            if (error)
                throw std::runtime_error("Unable to create directory. (" + std::to_string(error.value()) + "): " + target);
        } else {
            installFile(context, baseFolder, source, relative, replacedSelf);
        }
    }
}

void runExecs(UpdateContext& context, const std::string& baseFolder, const std::vector<ExecEntry>& execs) {
    for (const ExecEntry& exec : execs) {
        const std::string full = joinPath(baseFolder, exec.program);
        context.view.setText(UpdaterControl::DetailLine, exec.program + ": executing");
        // A program outside the base folder or not present as a regular file is skipped silently,
        // whereas one that is present but cannot be started fails the step.
        if (!isWithinFolder(baseFolder, full)) continue;
        const fs::path program = native(full);
        std::error_code error;
        if (!fs::is_regular_file(program, error)) continue;
        // The length is measured as one joined command line, although the arguments are handed
        // over as separate strings.
        if (!fitsCommandLine(full + " " + exec.args)) throw std::runtime_error("Unable to create process.");
        // The program's exit code is not judged.
        if (!platform::runChild(program.string(), splitArguments(exec.args)).started)
            throw std::runtime_error("Unable to create process.");
    }
}

void removeStagingDirectory(const std::string& stagingFolder, const std::vector<DownloadEntry>& downloads) {
    std::error_code error;
    // Only folders are listed, and removal takes only empty ones, deepest first. A file still in
    // staging therefore keeps its folder and the folders above it. Errors are ignored, since the
    // step has already succeeded by now.
    const std::vector<std::string> folders = listDirectory(stagingFolder, "", false, true);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) fs::remove(native(*folder), error);
    fs::remove(native(stagingFolder), error);
    for (const DownloadEntry& entry : downloads) fs::remove(native(entry.localPath), error);
}

bool isWithinFolder(const std::string& folder, const std::string& path) {
    std::error_code error;
    // Both sides are resolved through links and ".." before comparing, so the text of a path alone
    // cannot make it count as inside. The path need not exist yet: weakly_canonical resolves the
    // existing part and normalizes the rest. A path that cannot be resolved counts as outside, and
    // so does the folder itself.
    const fs::path outer = fs::weakly_canonical(platform::resolvePath(folder), error);
    if (error) return false;
    const fs::path inner = fs::weakly_canonical(platform::resolvePath(path), error);
    if (error) return false;
    return beginsWith(outer, inner, true);
}

// Splits at blanks and tabs outside double quotes. The text -a "b c" "" gives three arguments: -a,
// then b c, then an empty one. Backslashes are ordinary characters, so a quote cannot be escaped.
std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, started = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // Marks an argument as begun even if no character follows, which is how an empty pair
            // of quotes survives. Quotes inside a word only switch the mode, so x"y z" becomes the
            // single argument xy z.
            started = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (started) arguments.push_back(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument has no separator after it to push it; an unclosed quote simply runs to the
    // end of the text.
    if (started) arguments.push_back(current);
    return arguments;
}
