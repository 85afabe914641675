#include "foundation/ElementFile.h"

#include <boost/property_tree/ptree.hpp>

#include <sstream>

#include "foundation/DataFiles.h"
#include "foundation/EntityLoadError.h"
#include "foundation/ExceptionElemNoCryptedExists.h"
#include "foundation/FileHelpers.h"
#include "foundation/JsonStore.h"
#include "foundation/TextUtils.h"

void readElementFile(const std::wstring& path, JsonStore& document) {
    const std::string pathText = wideToUtf8(path);
    if (!path.empty() && path.back() == L'x') {
        if (fileExists(pathText.substr(0, pathText.size() - 1))) throw ExceptionElemNoCryptedExists();
        std::ostringstream plain;
        const bool read = readEncryptedFileWide(path, plain) >= 0;
        if (!read || !document.loadFromText(plain.str(), path)) throw std::runtime_error("Error parsing file " + pathText);
        return;
    }
    if (!document.loadFile(path)) throw EntityLoadError(pathText);
}

std::string escapeJsonQuotes(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

namespace {

// A text as the body of a JSON string: the quote, the backslash and every control character
// escaped, so that a stored description stays valid JSON whatever its texts hold. A text whose
// only special character is a double quote comes out as escapeJsonQuotes makes it.
std::string escapeJsonString(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': escaped += "\\\""; break;
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            case '\b': escaped += "\\b"; break;
            case '\f': escaped += "\\f"; break;
            default:
                if (byte < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    escaped += "\\u00";
                    escaped += hex[byte >> 4];
                    escaped += hex[byte & 0xF];
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

}  // namespace

std::string propertyTreeToText(const boost::property_tree::ptree& node) {
    if (node.empty()) return "\"" + escapeJsonString(node.data()) + "\"";
    std::string text = "{";
    bool first = true;
    for (const auto& [key, child] : node) {
        if (!first) text += ",\n";
        first = false;
        text += "\"" + escapeJsonString(key) + "\": " + propertyTreeToText(child);
    }
    return text + "}";
}
