#include "core/UpdateManifest.h"

#include "core/FolderListing.h"

#include <boost/regex.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>

namespace {

using tinyxml2::XMLElement;

// A text without a text node reads as empty.
std::string textOf(const XMLElement& element) {
    const char* text = element.GetText();
    return text ? text : "";
}

// Leading white space, a sign and digits, as the C library reads a decimal; anything else is 0.
// Values beyond 32 bits are held at the limit.
std::int64_t leadingInteger(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT_MAX) {
            value = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
            break;
        }
    }
    return negative ? -value : value;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A package name must stay inside the updates folder.
void checkPackageName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        throw std::runtime_error("Invalid file name for download: " + name);
}

}  // namespace

const XMLElement* ParsedManifest::firstStep() const {
    return root ? root->FirstChildElement("versionUpdate") : nullptr;
}

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '\\' || a.back() == '/') return a + b;
    return a + "\\" + b;
}

ParsedManifest parseManifest(const std::string& text) {
    ParsedManifest manifest;
    manifest.document = std::make_shared<tinyxml2::XMLDocument>();
    // tinyxml2 passes over a byte-order mark and leading white space itself, and refuses
    // documents nested deeper than its element-depth limit.
    if (manifest.document->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        throw std::runtime_error("Bad xml format:\n" + text);
    manifest.root = manifest.document->FirstChildElement("softwareUpdate");
    if (!manifest.root) throw std::runtime_error("softwareUpdate node not found");
    return manifest;
}

VersionPair readVersionPair(const XMLElement& step) {
    const char* from = step.Attribute("from");
    const char* to = step.Attribute("to");
    if (!from || !to) throw std::runtime_error("No correct versions found.");
    return {from, to};
}

std::vector<DownloadEntry> readDownloads(const std::string& baseFolder, const XMLElement* download) {
    std::vector<DownloadEntry> entries;
    for (; download; download = download->NextSiblingElement("download")) {
        const XMLElement* file = download->FirstChildElement("file");
        if (!file) throw std::runtime_error("No file especified for download.");
        const char* action = file->Attribute("action");
        if (!action) throw std::runtime_error("No action especified for file download.");
        DownloadEntry entry;
        const char* size = file->Attribute("size");
        entry.size = size ? leadingInteger(size) : 0;
        entry.name = textOf(*file);
        checkPackageName(entry.name);
        entry.localPath = joinPath(joinPath(baseFolder, "updates"), entry.name);
        entry.action = lowerCase(action);
        const XMLElement* check = download->FirstChildElement("check");
        if (!check) throw std::runtime_error("No check especified for download.");
        for (; check; check = check->NextSiblingElement("check")) {
            const char* algorithm = check->Attribute("alg");
            if (!algorithm) throw std::runtime_error("No check algorithm especified for file download.");
            entry.checks[algorithm] = textOf(*check);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> readFileRules(const std::string& baseFolder, const XMLElement* file) {
    std::vector<std::string> deletions;
    bool listed = false;
    std::vector<std::string> installationFiles;
    for (; file; file = file->NextSiblingElement("file")) {
        const char* text = file->GetText();
        if (!text) continue;
        const char* type = file->Attribute("type");
        if (!type || std::string(type) != "regex") {
            deletions.push_back(joinPath(baseFolder, text));
            continue;
        }
        if (!listed) {
            installationFiles = listInstallationFiles(baseFolder);
            listed = true;
        }
        // An expression the library refuses raises its own error text (a std::runtime_error).
        // "^" and "$" hold at the ends of the whole path, never at a line feed inside a file's
        // name, so a name cannot place a line of its own under a rule.
        const boost::regex rule(text, boost::regex::perl | boost::regex::icase | boost::regex::no_mod_m);
        for (const std::string& path : installationFiles)
            if (boost::regex_search(path, rule, boost::match_default | boost::match_single_line))
                deletions.push_back(path);
    }
    return deletions;
}

std::vector<ExecEntry> readExecs(const XMLElement* exec) {
    std::vector<ExecEntry> entries;
    for (; exec; exec = exec->NextSiblingElement("exec")) {
        const std::string program = textOf(*exec);
        if (program.empty()) continue;
        const char* args = exec->Attribute("args");
        entries.push_back({program, args ? args : ""});
    }
    return entries;
}

std::vector<std::string> listInstallationFiles(const std::string& baseFolder) {
    return listDirectory(baseFolder, "", false, false);
}
