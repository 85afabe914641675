// The browser helper program: started by the online client for every browser it creates and
// for every language change a page asks for, it builds the page bridge (the web texts of the
// language and the script every page context runs first) and writes it as one JSON object on
// its standard output. It has no window and starts nothing. Problems with the language files
// are written to the standard error stream, and the pages then get an empty dictionary.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PageBridge.h"
#include "PageBridgeProtocol.h"
#include "foundation/LanguageFiles.h"
#include "foundation/StringsStore.h"
#include "platform/Paths.h"

namespace {

// The web texts' folder, beside the installation's program folder (the working folder the
// client hands down).
const std::string webLanguageFolder = "..\\lang\\ui\\web";

void logLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// A language-file error's text with the game path it names (the web texts' folder, or a file in
// it, up to the text's end) written as the system names it: an absolute path with "/".
std::string withNativeFolder(std::string text) {
    const std::size_t at = text.find(webLanguageFolder);
    if (at == std::string::npos) return text;
    return text.substr(0, at) + platform::resolvePath(text.substr(at)).lexically_normal().string();
}

std::string switchValue(const std::map<std::string, std::string>& switches, const char* name) {
    const auto found = switches.find(name);
    return found == switches.end() ? std::string() : found->second;
}

// The web texts of the current language over the English ones; empty, with a log line, when
// no language file can be found or the chosen one cannot be read.
TextKeyedStringsStore loadWebTexts() {
    TextKeyedStringsStore texts;
    try {
        const std::string fallback = getDefaultLanguageFile(webLanguageFolder);
        texts.load(getLanguageFile(webLanguageFolder), fallback);
    } catch (const std::exception& e) {
        logLine(withNativeFolder(e.what()));
        texts = TextKeyedStringsStore();
    }
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pagebridge;
    const auto switches = parseSwitches(std::vector<std::string>(argv + 1, argv + argc));
    if (switchValue(switches, typeSwitch).empty()) return notSubProcessExitCode;

    // Game paths start from the folder the client started this program in (its installation
    // folder), not from where this program lies.
    std::error_code error;
    const std::filesystem::path startFolder = std::filesystem::current_path(error);
    if (!error) platform::setWorkFolder(startFolder);

    // A page's language change replaces the language the client started with; "es_es" is
    // what pages call Spanish.
    std::string language = switchValue(switches, languageSwitch);
    if (switches.count(changeLanguageSwitch)) language = switchValue(switches, changeLanguageSwitch);
    if (language == "es_es") language = "es";
    // The language-file lookup reads the process's current language; a code it refuses acts
    // as a language without a file.
    currentLanguage = language;

    const DictionaryJson dictionary = dictionaryJson(loadWebTexts().entries());
    if (dictionary.cut)
        logLine("Web dictionary too large: " + std::to_string(dictionary.cut) + " texts left out");

    BridgeFacts facts;
    facts.softwareVersion = switchValue(switches, softwareVersionSwitch);
    facts.gamingPlatform = switchValue(switches, gamingPlatformSwitch);
    facts.webServerHost = switches.count(webServerHostSwitch) ? switchValue(switches, webServerHostSwitch)
                                                               : std::string(defaultWebServerHost);

    const std::string output = helperOutput(language, dictionary.json, pageScript(facts, dictionary.json));
    const bool written = std::fwrite(output.data(), 1, output.size(), stdout) == output.size();
    if (std::fflush(stdout) != 0 || !written) logLine("Could not write the page bridge");
    return 0;
}
