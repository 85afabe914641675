/*
 * Turns texts and page facts into the JSON and JavaScript a web page needs to talk to the program.
 * `dictionaryJson` writes the texts as a size-limited JSON object, `pageScript` embeds that object
 * in a script defining the page's globals and request functions, and `helperOutput` packs
 * language, dictionary and script into one JSON object. They share `appendJsonString`, which
 * escapes what would end a literal and replaces bad UTF-8. `parseSwitches` stands on its own, and
 * nothing is kept between calls.
 */
#include "PageBridge.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "PageBridgeProtocol.h"

namespace pagebridge {

// Names are lower-cased and end at the first equals sign; values stay as they are: "--Lang=a=b"
// gives "lang" the value "a=b", "--flag" an empty one. A repeated switch keeps its last value, a
// bare "--" ends the reading, and other arguments are skipped.
std::map<std::string, std::string> parseSwitches(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> switches;
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0) continue;
        const std::size_t equals = argument.find('=');
        std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (name.empty()) continue;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        switches[name] = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
    }
    return switches;
}

namespace {

// The length of the valid UTF-8 sequence at `at` (shortest form, no surrogates, at most
// U+10FFFF), or 0 when the bytes there are none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // Bytes 0x80 to 0xC1 cannot start a shortest-form sequence and leads above 0xF4 would exceed
    // U+10FFFF, so both end in 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Two-byte forms need no range check, since 0xC2 already starts at U+0080. E0 80 80 (not the
    // shortest form) and F4 90 80 80 (U+110000) fail here.
    if ((length == 3 && codePoint < 0x800) || (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                        out += escaped;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8SequenceLength(text, i, codePoint);
        if (length == 0) {
            // Writes one U+FFFD per bad byte and resumes at the next byte, so valid characters
            // after it are kept. A cut-off E2 82 at the end gives two.
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (codePoint == 0x2028 || codePoint == 0x2029) {
            // Valid in JSON, but line ends inside string literals of older JavaScript.
            out += codePoint == 0x2028 ? "\\u2028" : "\\u2029";
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

DictionaryJson dictionaryJson(const std::map<std::string, std::string>& texts, std::size_t maxCount,
                              std::size_t maxBytes) {
    DictionaryJson result;
    result.json += '{';
    std::size_t count = 0;
    for (const auto& [id, text] : texts) {
        const std::size_t before = result.json.size();
        if (count) result.json += ',';
        appendJsonString(result.json, id);
        result.json += ':';
        appendJsonString(result.json, text);
        // The entry is written first and taken back, comma included, when it breaks a limit; the +
        // 1 counts the closing brace, so {"a":"b"} just fits 9 bytes. With five texts and
        // `maxCount` 2 the third is removed and `cut` is 3. Later, shorter entries are not tried.
        if (count == maxCount || result.json.size() + 1 > maxBytes) {
            result.json.resize(before);
            result.cut = texts.size() - count;
            break;
        }
        ++count;
    }
    result.json += "}";
    return result;
}

std::string pageScript(const BridgeFacts& facts, const std::string& dictionary) {
    // The texts are parsed rather than written as an object literal: JSON.parse makes a fresh
    // object in every context, keeps ids such as "__proto__" as plain properties, and is
    // V8's fastest way to build a large object. The binding is looked up at each call, so a
    // page context that gets it after this script still reports.
    std::string script;
    script.reserve(2 * dictionary.size() + 2048);
    script += "(function () {\n";
    script += "  'use strict';\n";
    script += "  var bindingName = " + jsonString(bindingName) + ";\n";
    // Fetched once, so a page that later replaces JSON.stringify does not change what is sent.
    script += "  var stringify = JSON.stringify;\n";
    script += "  var send = function (name, args) {\n";
    script += "    var binding = window[bindingName];\n";
    script += "    if (typeof binding === 'function') binding(stringify({name: name, args: args}));\n";
    script += "  };\n";
    script += "  var text = function (value) { return typeof value === 'string' ? value : ''; };\n";
    script += "  window.appBrowser = true;\n";
    script += "  window.softwareVersion = " + jsonString(facts.softwareVersion) + ";\n";
    script += "  window.useWebNavBar = false;\n";
    script += "  window.gamingPlatform = " + jsonString(facts.gamingPlatform) + ";\n";
    script += "  window.appWebServer = " + jsonString(facts.webServerHost + ":80/") + ";\n";
    script += "  window.dictionary = JSON.parse(";
    // `dictionary` has to be valid JSON: otherwise the parse throws and ends the script before the
    // two functions below are defined.
    appendJsonString(script, dictionary);
    script += ");\n";
    script += "  window.appActionF = function appActionF() {\n";
    script += "    if (arguments.length === 0) return;\n";
    script += "    var args = [];\n";
    // Arguments that are not strings become empty ones, so positions hold: appActionF("open", 5,
    // "x") sends the name "open" with ["", "x"].
    script += "    for (var i = 1; i < arguments.length; ++i) args[i - 1] = text(arguments[i]);\n";
    script += "    send(text(arguments[0]), args);\n";
    script += "  };\n";
    script += "  window.changeLanguage_hnd = function changeLanguage_hnd(code) {\n";
    script += "    if (arguments.length === 0) return;\n";
    script += "    send(" + jsonString(changeLanguageRequest) + ", [text(code)]);\n";
    script += "  };\n";
    script += "})();\n";
    return script;
}

std::string helperOutput(const std::string& language, const std::string& dictionary, const std::string& script) {
    std::string output;
    output.reserve(language.size() + dictionary.size() + 2 * script.size() + 64);
    output += '{';
    appendJsonString(output, outputLanguage);
    output += ':';
    appendJsonString(output, language);
    output += ',';
    appendJsonString(output, outputDictionary);
    output += ':';
    // Already JSON, so it goes in as it stands; quoting would turn the object into a string.
    output += dictionary;
    output += ',';
    appendJsonString(output, outputScript);
    output += ':';
    appendJsonString(output, script);
    // Control characters in the quoted texts are escaped, so with a dictionary from
    // `dictionaryJson` this is the only raw line end.
    output += "}\n";
    return output;
}

}  // namespace pagebridge
