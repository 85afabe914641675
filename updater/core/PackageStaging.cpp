/*
 * Turns a step's downloaded packages into files in the staging folder and writes or removes
 * desktop entries. stagePackageFile either copies a package or hands it to runExtractor, which
 * starts the extractor twice: once to list the archive for archiveEntriesSafe and, if that passes,
 * once to unpack it. applyShortcuts filters the step's shortcut elements before createShortcut
 * writes an entry through a temporary file. Extraction failures are thrown, whereas a failed copy
 * or shortcut is not reported to the caller.
 */
#include "core/PackageStaging.h"

#include "core/PathLimits.h"
#include "core/UpdateContext.h"
#include "core/UpdaterView.h"

#include "foundation/TextUtils.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

#include <boost/regex.hpp>
#include <tinyxml2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

constexpr const char* EXTRACT_FAILED = "Unable to extract the package.";

// True when every entry the archive lists stays inside the folder it is unpacked into and none
// is a symbolic link (which could point anywhere and be written through later).
bool archiveEntriesSafe(const std::string& extractor, const fs::path& archive) {
    // `-slt` makes 7-Zip print one "Name = value" line per property, which the loop below relies
    // on; "--" ends the switches, so an archive name that begins with a dash is still read as a
    // name.
    const platform::ChildResult listing =
        platform::runChild(extractor, {"l", "-slt", "--", archive.string()}, platform::ChildOutput::Capture);
    if (!listing.started || !listing.exited || listing.exitCode != 0) return false;
    std::istringstream lines(listing.output);
    std::string line;
    bool inEntries = false;
    while (std::getline(lines, line)) {
        // The lines above this row of dashes describe the archive itself, including a "Path = "
        // line with its own name, which must not be judged as an entry.
        if (line == "----------") inEntries = true;
        if (!inEntries) continue;
        if (line.rfind("Path = ", 0) == 0) {
            const fs::path path(line.substr(7));
            // A backslash is an ordinary character in a Linux file name, so "..\x" would be one
            // component and slip past the ".." comparison below.
            if (path.is_absolute() || line.find('\\') != std::string::npos) return false;
            for (const fs::path& part : path)
                if (part == "..") return false;
        } else if (line.rfind("Attributes = ", 0) == 0) {
            // The Unix mode follows the DOS letters: "A lrwxrwxrwx" is a link.
            const std::size_t blank = line.find(' ', 13);
            if (blank != std::string::npos && line.compare(blank + 1, 1, "l") == 0) return false;
        }
    }
    // A listing without the row of dashes was not understood, so the archive is refused.
    return inEntries;
}

// The folder that holds the installation (the base folder of every step), resolved.
fs::path installationFolder() { return fs::weakly_canonical(platform::absolutePath("..")); }

// Compares whole components, not text: "/opt/game2/x" is not inside "/opt/game". Both paths must
// already be resolved, because ".." is not interpreted here.
bool inside(const fs::path& folder, const fs::path& path) {
    auto part = path.begin();
    for (const fs::path& component : folder) {
        if (part == path.end() || *part != component) return false;
        ++part;
    }
    // Something must remain after the folder's components, so the folder does not count as inside
    // itself.
    return part != path.end();
}

// A desktop entry's string value: backslashes and line breaks escaped.
std::string entryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Exec's quoting: the program in double quotes, with ", `, $ and \ escaped by a backslash, and
// "%" doubled (field codes).
std::string execArgument(const std::string& program) {
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A percent sign is doubled, not given a backslash: /opt/a$b%c becomes "/opt/a\$b%%c",
        // quotes included.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// Writes the entry beside its final name and renames it into place, so a reader never meets a
// half-written file and a failed write leaves an existing entry untouched.
void createShortcut(const fs::path& target, const fs::path& file, const std::string& name) {
    const fs::path temporary = file.string() + ".tmp";
    {
        // The enclosing block closes the stream before the owner is changed and the file renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << desktopEntryText(name, target.string());
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return;
        }
    }
    // Under pkexec the file belongs to the player whose desktop it lies on.
    if (const auto user = platform::pkexecInvokingUser()) {
        struct stat folder {};
        // The group comes from the desktop folder. A refused chown drops the new entry instead of
        // leaving one the player does not own.
        if (::stat(file.parent_path().c_str(), &folder) == 0 && ::chown(temporary.c_str(), *user, folder.st_gid) != 0) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return;
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) fs::remove(temporary, error);
}

// A missing attribute becomes "", since a std::string must not be built from a null pointer. In
// applyShortcuts an empty name skips the element and an empty action matches neither case.
std::string attribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? value : "";
}

}  // namespace

std::string desktopEntryText(const std::string& name, const std::string& target) {
    // Exec is escaped twice, in this order: execArgument turns `$` into `\$`, then entryValue
    // doubles that backslash, giving `\\$` in the file. A reader undoes the two layers in reverse.
    return "[Desktop Entry]\nType=Application\nName=" + entryValue(name) + "\nExec=" +
           entryValue(execArgument(target)) + "\nPath=" + entryValue(fs::path(target).parent_path().string()) + "\n";
}

std::string extractorCommandLine(const std::string& archive, const std::string& stagingFolder) {
    return std::string(EXTRACTOR_IN_TOOLS) + " x -y -o\"" + stagingFolder + "\" \"" + archive + "\"";
}

// The checks run from cheap to costly, and unpacking starts only after all have passed. The length
// is measured on the paths as given, before they are resolved for the real call.
void runExtractor(UpdateContext& context, const std::string& archive, const std::string& stagingFolder) {
    if (!fitsCommandLine(extractorCommandLine(archive, stagingFolder))) throw std::runtime_error("Unable to create process.");
    const fs::path archivePath = platform::resolvePath(archive);
    const fs::path staging = platform::resolvePath(stagingFolder);
    if (::access(context.extractor.c_str(), X_OK) != 0) throw std::runtime_error("Unable to create process.");
    if (!archiveEntriesSafe(context.extractor, archivePath)) throw std::runtime_error(EXTRACT_FAILED);
    // Arguments are passed as a list, so the paths need no quotes, unlike in extractorCommandLine.
    // `-y` answers the extractor's questions, and `-o` must be joined to its folder without a
    // blank.
    const platform::ChildResult result = platform::runChild(
        context.extractor, {"x", "-y", "-o" + staging.string(), archivePath.string()}, platform::ChildOutput::Discard);
    if (!result.started) throw std::runtime_error("Unable to create process.");
    if (!result.exited) throw std::runtime_error("Unable to get the process exit code.");
    // Any code but 0 is a failure, including 7-Zip's 1, which stands for a warning.
    if (result.exitCode != 0) throw std::runtime_error(EXTRACT_FAILED);
}

void stagePackageFile(UpdateContext& context, const DownloadEntry& entry, const std::string& stagingFolder) {
    if (entry.action == "extract") {
        static const boost::regex volume(".*\\.[0-9]+$");
        static const boost::regex firstVolume(".*\\.0*1$");
        // The extractor finds later volumes from the first. "a.7z.001" is unpacked; "a.7z.002" and
        // "a.7z.011" return here before the detail line changes; "a.7z" has no numeric ending and
        // is unpacked as a whole.
        if (boost::regex_match(entry.name, volume) && !boost::regex_match(entry.name, firstVolume)) return;
        context.view.setText(UpdaterControl::DetailLine, entry.name + ": extracting");
        runExtractor(context, entry.localPath, stagingFolder);
        return;
    }
    context.view.setText(UpdaterControl::DetailLine, entry.name + ": copying");
    std::error_code ignored;
    fs::copy_file(platform::resolvePath(entry.localPath), platform::resolvePath(stagingFolder) / entry.name,
                  fs::copy_options::overwrite_existing, ignored);
}

void applyShortcuts(UpdateContext&, const tinyxml2::XMLElement& step) {
    for (const tinyxml2::XMLElement* shortcut = step.FirstChildElement("shortcut"); shortcut;
         shortcut = shortcut->NextSiblingElement("shortcut")) {
        const std::string name = attribute(*shortcut, "name");
        const std::string target = "../" + attribute(*shortcut, "pathFile");
        const std::string action = attribute(*shortcut, "action");
        // Only the desktop: the updater runs with the rights to write anywhere.
        if (toLower(attribute(*shortcut, "pathShortcut")) != "desktop") continue;
        // The name becomes a file name on the desktop, so a slash in it could lead to another
        // folder.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
        const fs::path desktop = platform::desktopFolder();
        if (desktop.empty()) continue;
        const fs::path file = desktop / (name + ".desktop");
        if (action == "create") {
            // Resolving comes before the inside() test, so a `pathFile` such as "../../etc/x" is
            // judged by where it ends up, not by how it is spelled.
            const fs::path absolute = fs::weakly_canonical(platform::absolutePath(target));
            if (inside(installationFolder(), absolute) && fitsFullPath(absolute.string()) && fitsFullPath(file.string()))
                createShortcut(absolute, file, name);
        } else if (action == "delete") {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    }
}
