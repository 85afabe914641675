// The update manifest: an XML document "softwareUpdate" of version steps ("versionUpdate"),
// each naming packages to download with their digests, files to delete, programs to run, a
// command and shortcuts. The readers turn a step's elements into records and raise the texts
// the player is shown for a damaged step. Paths keep the manifest's Windows form ("..\" and
// "\"); the file layer converts them when it opens files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

/// A step's versions, as written.
struct VersionPair {
    std::string from;
    std::string to;
};

/// One package file of a step.
struct DownloadEntry {
    /// The file name on the server and in the updates folder.
    std::string name;
    /// "..\updates\" + the name.
    std::string localPath;
    /// The `action` attribute in lower case: "extract" unpacks, anything else copies.
    std::string action;
    /// The exact length in bytes; 0 when not given.
    std::int64_t size = 0;
    /// Algorithm name as written -> digest text.
    std::map<std::string, std::string> checks;
};

/// One program to run after a step's installation.
struct ExecEntry {
    /// The program, relative to the base folder, as written.
    std::string program;
    std::string args;
};

/// A parsed manifest: the document and its `softwareUpdate` element.
struct ParsedManifest {
    std::shared_ptr<tinyxml2::XMLDocument> document;
    const tinyxml2::XMLElement* root = nullptr;

    /// The first `versionUpdate` step, or null.
    const tinyxml2::XMLElement* firstStep() const;
};

/// The base folder of every relative path in a manifest: the installation.
inline constexpr const char* MANIFEST_BASE_FOLDER = "..";

/// `a` + "\" + `b` ("\" left out when `a` is empty or already ends in a separator).
std::string joinPath(const std::string& a, const std::string& b);

/// Parses the text (a UTF-8 byte-order mark and leading white space allowed). Throws
/// "Bad xml format:\n" + the text, or "softwareUpdate node not found".
ParsedManifest parseManifest(const std::string& text);

/// The step's `from` and `to`; throws "No correct versions found." when one is missing.
VersionPair readVersionPair(const tinyxml2::XMLElement& step);

/// The packages of `firstDownload` and its following `download` siblings (null: none).
std::vector<DownloadEntry> readDownloads(const std::string& baseFolder, const tinyxml2::XMLElement* firstDownload);

/// The deletion list of `firstFile` and its following `file` siblings (null: none): plain
/// paths joined to the base folder, and every installation file a "regex" rule finds.
std::vector<std::string> readFileRules(const std::string& baseFolder, const tinyxml2::XMLElement* firstFile);

/// The programs of `firstExec` and its following `exec` siblings (null: none).
std::vector<ExecEntry> readExecs(const tinyxml2::XMLElement* firstExec);

/// The installation's files below `baseFolder` (a game path), files only, as "..\" paths with
/// "\" separators, without names beginning with "." and nothing inside such folders. Symbolic
/// links are listed as files and never followed (listDirectory).
std::vector<std::string> listInstallationFiles(const std::string& baseFolder);
