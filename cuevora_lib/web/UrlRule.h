// One rule of the embedded browser's URL policy: a pattern and how a URL is held against it
// (equal, begins with, contains, or a regular expression found anywhere in it). Copies of a
// rule share its compiled expression, so rule lists copy cheaply.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace web {

/// A regular expression of a rule that does not compile.
class BadRulePattern : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UrlRule {
    /// The URL equals the text (every kind other than the three below reads this way).
    static constexpr int EXACT = 1;
    /// The URL begins with the text.
    static constexpr int START = 2;
    /// The text occurs somewhere in the URL.
    static constexpr int CONTAIN = 3;
    /// The text is a regular expression (ECMAScript, any letter case) found anywhere in the URL.
    static constexpr int REGEX = 4;

    /// The text that ends the built-in part of every rule list; it matches no real URL.
    static constexpr std::string_view separatorText = "&&//";

    /// Copies the text; compiles it when the kind is REGEX and throws BadRulePattern when it
    /// does not compile.
    UrlRule(std::string text, int kind);

    /// The separator rule (text "&&//", kind EXACT).
    static UrlRule separator();

    /// Whether `url` matches; a regular-expression search that fails (too complex) is no match.
    /// An address holding a control character (below 0x20, or 0x7F) matches no rule, and a
    /// regular expression's anchors hold at the ends of the whole address only.
    bool matches(std::string_view url) const;
    /// Same text and same kind.
    bool sameAs(const UrlRule& other) const { return kind == other.kind && text == other.text; }
    bool isSeparator() const { return kind == EXACT && text == separatorText; }

    std::string text;
    int kind;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> regex_;
};

/// An ordered list of rules: the built-in ones, a separator, then the whitelist's.
using UrlRuleList = std::vector<UrlRule>;

/// Whether `url` holds a C0 control character or DEL. No address a browser may show holds one;
/// one inside an address only serves to make a rule read it as two (a regular expression's "^"
/// after a line feed).
bool holdsControlCharacter(std::string_view url);

/// Whether any rule of the list matches `url`.
bool anyRuleMatches(const UrlRuleList& list, std::string_view url);

/// `text` with every character that a regular expression reads specially escaped.
std::string quoteForRegex(std::string_view text);

}  // namespace web
