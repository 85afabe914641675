// Which addresses the embedded browser may show. Every navigation of every frame and every popup
// is judged against rule lists: a few built in (the web site's host, the web UI host and the
// local page host), the rest from a whitelist that the web site signs (RSA over an MD5 digest)
// and enciphers (AES-256-CBC). Trust rules let pages of trusted origins open further secure
// pages, which are then remembered. A refused web address is handed to the user's own browser.
//
// The lists are built aside and published at once as one shared, read-only snapshot, so a
// whitelist loaded on one thread never shows a half-built list to a navigation judged on another.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/UrlRule.h"

class AsymetricDecrypter;

namespace web {

/// The three rule lists of one snapshot.
struct UrlRuleLists {
    /// Origins whose pages may open further secure pages.
    UrlRuleList trust;
    /// Navigations allowed inside the game.
    UrlRuleList allow;
    /// Popups allowed as popups.
    UrlRuleList allowpop;
};

/// What the policy is built on.
struct UrlPolicySettings {
    /// The host the client serves itself from the installation.
    std::string localPageHost;
    std::string webSiteHost = "www.cuevora.com";
    std::string webUiHost = "webui.cuevora.com";
    /// The key of the whitelist's enciphered rule list, shared with the web site.
    std::array<std::uint8_t, 32> whitelistKey{};
    /// The web site's RSA public key (PEM "PUBLIC KEY") that checks the whitelist's signature.
    std::string publicKeyPem;
    /// Where "urlsNotAllowed.txt" and "urlOK.txt" are written; empty: nothing is written.
    std::string dumpFolder;
    /// Opens an http or https address in the user's own browser (the desktop's launcher when unset).
    std::function<void(const std::string& url)> openOutside;
};

/// The program's own settings: the embedded public key and whitelist key, the local page host of
/// the browser's command line, no dump folder, and the desktop's launcher.
UrlPolicySettings defaultUrlPolicySettings();

/// The largest whitelist document read (bytes), and the most rules it may hold.
inline constexpr std::size_t maxWhitelistBytes = 8u << 20;
inline constexpr std::size_t maxWhitelistRules = 20000;

/// The rule list of a whitelist's "content": base64 of a 16-byte IV and the AES-256-CBC
/// ciphertext under `key`, PKCS#7 padding removed. Nothing when it does not decipher.
std::optional<std::string> decryptWhitelistContent(std::string_view text, const std::array<std::uint8_t, 32>& key);

/// `url` with the value of an "authTicket" query member written as "***".
std::string maskAuthTicket(std::string_view url);

class UrlPolicy {
public:
    /// How one navigation was judged.
    struct Verdict {
        bool allowed = false;
        /// Allowed through a trust rule (such navigations are not logged).
        bool trusted = false;
        /// For a refused one: "[SHELL_OPENED] " when it goes to the user's browser (http and
        /// https without control characters), "[RESTRICT] " otherwise.
        std::string tag;
    };

    /// Builds the built-in lists and the signature checker; throws std::runtime_error when the
    /// public key cannot be read.
    explicit UrlPolicy(UrlPolicySettings settings);
    ~UrlPolicy();
    UrlPolicy(const UrlPolicy&) = delete;
    UrlPolicy& operator=(const UrlPolicy&) = delete;

    /// Any thread: judges a navigation of a frame to `url`. `referrer` is the request's
    /// "Referer" (may be empty) and `frameUrl` the URL the frame shows now; the first that is not
    /// empty is the source the trust rules are held against. Learns trusted-derived rules.
    Verdict judgeNavigation(const std::string& url, const std::string& referrer, const std::string& frameUrl);

    /// judgeNavigation, then the consequences: a refused http or https address is opened in the
    /// user's browser, and with a dump folder the line is logged. True to cancel the navigation.
    bool OnBeforeBrowse(const std::string& url, const std::string& referrer, const std::string& frameUrl);

    /// True to cancel a popup to `targetUrl` (then the caller loads it in the asking frame, where
    /// it is judged as a navigation). A popup that itself opens one is always allowed.
    bool OnBeforePopup(const std::string& targetUrl, bool openerIsPopup) const;

    /// Whether a frame showing `url` may talk to the game: the allow list alone decides.
    bool frameMayMessage(const std::string& url) const;

    /// Any thread: replaces the whitelist rules from a whitelist document. A document that fails
    /// any check (JSON shape, "md5" signature, deciphering, digest, a regular expression that
    /// does not compile, size) leaves the built-in rules only. True when its rules were installed.
    bool loadAuthorizedUrls(std::string_view document);

    /// The rules in force now (a snapshot that later loads do not change).
    std::shared_ptr<const UrlRuleLists> rules() const;
    /// The rules learned through the trust rule with `trustText` (a copy; empty when none).
    UrlRuleList learnedThrough(const std::string& trustText) const;

    /// Removes every rule after the list's first separator; a list without one is unchanged.
    static void resetRuleList(UrlRuleList& list);
    /// Appends a copy of `rule` unless the list holds one of the same text and kind, or it is
    /// the separator.
    static void addRuleOnce(UrlRuleList& list, const UrlRule& rule);

private:
    // The trust step: whether a trust rule, or a rule learned through one, grants `url`.
    bool trustGrants(const UrlRuleLists& lists, const std::string& url, const std::string& source);
    // Appends `line` to `fileName` of the dump folder (mode 0600).
    void dump(const char* fileName, const std::string& line) const;
    void publish(std::shared_ptr<const UrlRuleLists> lists);

    UrlPolicySettings settings_;
    std::unique_ptr<AsymetricDecrypter> decrypter_;
    std::shared_ptr<const UrlRuleLists> builtIn_;

    mutable std::mutex listsMutex_;
    std::shared_ptr<const UrlRuleLists> lists_;

    // A trust rule, by its text, and the rules learned through it; they only grow.
    struct Learned {
        UrlRule trustRule;
        UrlRuleList rules;
    };
    mutable std::mutex learnedMutex_;
    std::map<std::string, Learned> learned_;
};

}  // namespace web
