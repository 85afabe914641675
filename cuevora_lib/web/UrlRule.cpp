#include "web/UrlRule.h"

#include <boost/regex.hpp>

#include <cstring>

namespace web {

struct UrlRule::Compiled {
    boost::regex expression;
};

UrlRule::UrlRule(std::string text_, int kind_) : text(std::move(text_)), kind(kind_) {
    if (kind != REGEX) return;
    try {
        auto compiled = std::make_shared<Compiled>();
        compiled->expression.assign(text, boost::regex::ECMAScript | boost::regex::icase | boost::regex::nosubs |
                                              boost::regex::optimize);
        regex_ = std::move(compiled);
    } catch (const std::exception& error) {
        throw BadRulePattern("bad regular expression \"" + text + "\": " + error.what());
    }
}

UrlRule UrlRule::separator() { return UrlRule(std::string(separatorText), EXACT); }

bool UrlRule::matches(std::string_view url) const {
    switch (kind) {
    case START:
        return url.substr(0, text.size()) == text;
    case CONTAIN:
        return url.find(text) != std::string_view::npos;
    case REGEX:
        if (!regex_) return false;
        try {
            // Boost gives up on a search that grows too complex instead of running for ever.
            return boost::regex_search(url.begin(), url.end(), regex_->expression);
        } catch (const std::exception&) {
            return false;
        }
    default:
        return url == text;
    }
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
