#include "web/UrlRule.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cstring>

namespace web {

struct UrlRule::Compiled {
    boost::regex expression;
};

UrlRule::UrlRule(std::string text_, int kind_) : text(std::move(text_)), kind(kind_) {
    if (kind != REGEX) return;
    try {
        auto compiled = std::make_shared<Compiled>();
        // "^" and "$" anchor at the ends of the whole address, never at a line inside it.
        compiled->expression.assign(text, boost::regex::ECMAScript | boost::regex::icase | boost::regex::nosubs |
                                              boost::regex::optimize | boost::regex::no_mod_m);
        regex_ = std::move(compiled);
    } catch (const std::exception& error) {
        throw BadRulePattern("bad regular expression \"" + text + "\": " + error.what());
    }
}

UrlRule UrlRule::separator() { return UrlRule(std::string(separatorText), EXACT); }

bool UrlRule::matches(std::string_view url) const {
    if (holdsControlCharacter(url)) return false;
    switch (kind) {
    case START:
        return url.substr(0, text.size()) == text;
    case CONTAIN:
        return url.find(text) != std::string_view::npos;
    case REGEX:
        if (!regex_) return false;
        try {
            // Boost gives up on a search that grows too complex instead of running for ever.
            // Single-line matching also for a pattern that asks for lines itself ("(?m)"): a
            // byte that the library takes for a line separator (0x85 inside UTF-8 text) never
            // starts a line.
            return boost::regex_search(url.begin(), url.end(), regex_->expression,
                                       boost::match_default | boost::match_single_line);
        } catch (const std::exception&) {
            return false;
        }
    default:
        return url == text;
    }
}

bool holdsControlCharacter(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool anyRuleMatches(const UrlRuleList& list, std::string_view url) {
    for (const UrlRule& rule : list) {
        if (rule.matches(url)) return true;
    }
    return false;
}

std::string quoteForRegex(std::string_view text) {
    static constexpr const char* special = "\\^$.|?*+()[]{}";
    std::string quoted;
    quoted.reserve(text.size() * 2);
    for (char c : text) {
        if (std::strchr(special, c) != nullptr && c != '\0') quoted += '\\';
        quoted += c;
    }
    return quoted;
}

}  // namespace web
