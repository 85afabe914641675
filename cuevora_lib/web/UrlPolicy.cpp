/*
 * Judges navigations, popups and page messages against rule lists, and installs the lists that a
 * signed document brings. A load first goes back to the built-in rules, then checks size, shape,
 * cipher and signature, and publishes a new snapshot only when everything passed. A judgement
 * takes one snapshot and tries the trust rules for https, then the allow rules; OnBeforeBrowse
 * adds the consequences. The snapshot pointer and the learned rules have a mutex each, and the
 * code never holds both at once.
 */
#include "web/UrlPolicy.h"

#include <fcntl.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "foundation/AesCipher.h"
#include "foundation/AsymetricDecrypter.h"
#include "foundation/Base64.h"
#include "foundation/EmbeddedConstants.h"
#include "foundation/MD5.h"
#include "platform/OpenLink.h"
#include "web/Chromium.h"

namespace web {

namespace {

constexpr std::string_view httpPrefix = "http://";
constexpr std::string_view httpsPrefix = "https://";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "^https?://<host>/" with the host's dots (and anything else special) escaped.
UrlRule hostRule(const std::string& host) { return UrlRule("^https?://" + quoteForRegex(host) + "/", UrlRule::REGEX); }

// An unknown treatment name falls back to EXACT, the narrowest kind.
int kindNamed(std::string_view treatment) {
    if (treatment == "start") return UrlRule::START;
    if (treatment == "contain") return UrlRule::CONTAIN;
    if (treatment == "regex") return UrlRule::REGEX;
    return UrlRule::EXACT;
}

std::string md5Hex(const std::string& text) {
    MD5 digest;
    digest.update(text.data(), static_cast<std::uint32_t>(text.size()));
    return digest.finalize().hexdigest();
}

// The signed rule list's elements added to `lists`; false when the content is not an array of
// objects with string members, holds too many rules or a regular expression that does not compile.
bool addWhitelistRules(const std::string& content, UrlRuleLists& lists) {
    rapidjson::Document parsed;
    // The iterative parser keeps its state on the heap, so deeply nested text cannot use up the
    // thread's stack.
    parsed.Parse<rapidjson::kParseIterativeFlag>(content.data(), content.size());
    if (parsed.HasParseError() || !parsed.IsArray() || parsed.Size() > maxWhitelistRules) return false;
    for (const auto& element : parsed.GetArray()) {
        if (!element.IsObject()) return false;
        // All members are checked first, because GetString below may only be called on a string.
        for (const auto& member : element.GetObject()) {
            if (!member.value.IsString()) return false;
        }
        const auto type = element.FindMember("type");
        const auto url = element.FindMember("url");
        if (type == element.MemberEnd() || url == element.MemberEnd()) return false;
        const auto treatment = element.FindMember("treatmentType");
        const int kind = treatment == element.MemberEnd() ? UrlRule::EXACT : kindNamed(treatment->value.GetString());
        const std::string_view typeName = type->value.GetString();
        UrlRuleList* list = typeName == "allow"      ? &lists.allow
                            : typeName == "allowpop" ? &lists.allowpop
                            : typeName == "trust"    ? &lists.trust
                                                     : nullptr;
        // An element of an unknown type is passed over and the rest of the list still counts,
        // unlike a missing "type" or "url", which refuses the whole list.
        if (list == nullptr) continue;
        // The UrlRule constructor throws BadRulePattern for a regular expression that does not
        // compile; loadAuthorizedUrls catches it.
        UrlPolicy::addRuleOnce(*list, UrlRule(std::string(url->value.GetString(), url->value.GetStringLength()), kind));
    }
    return true;
}

}  // namespace

// openOutside stays unset here; the UrlPolicy constructor fills in the desktop's launcher.
UrlPolicySettings defaultUrlPolicySettings() {
    UrlPolicySettings settings;
    settings.localPageHost = localPageHost;
    std::copy(embedded::whitelistContentKey.begin(), embedded::whitelistContentKey.end(),
              settings.whitelistKey.begin());
    settings.publicKeyPem = std::string(embedded::webSitePublicKeyPem);
    return settings;
}

std::optional<std::string> decryptWhitelistContent(std::string_view text, const std::array<std::uint8_t, 32>& key) {
    const std::vector<std::uint8_t> bytes = base64Decode(text);
    // The first block is the IV, so anything shorter cannot be deciphered. For 48 decoded bytes,
    // 16 are the IV and 32 are ciphertext, which hold 16 to 31 bytes of text once the padding is
    // gone.
    if (bytes.size() < AesCipher::BLOCK_BYTES) return std::nullopt;
    const int length = static_cast<int>(bytes.size() - AesCipher::BLOCK_BYTES);
    AesCipher cipher;
    if (cipher.init(AesCipher::CBC, AesCipher::DECRYPT, key.data(), bytes.data()) != AesCipher::OK) return std::nullopt;
    if (length == 0) return std::string();
    std::string plain(static_cast<std::size_t>(length), '\0');
    const int plainLength = cipher.decrypt(bytes.data() + AesCipher::BLOCK_BYTES, length,
                                           reinterpret_cast<std::uint8_t*>(plain.data()));
    if (plainLength < 0) return std::nullopt;
    plain.resize(static_cast<std::size_t>(plainLength));
    return plain;
}

// Works through the query member by member, so a name that merely ends in "authTicket" is left
// alone, and so is everything from "#" on. "?a=1&authTicket=abc#top" becomes
// "?a=1&authTicket=***#top".
std::string maskAuthTicket(std::string_view url) {
    static constexpr std::string_view member = "authTicket=";
    std::string masked(url);
    const std::size_t query = masked.find('?');
    if (query == std::string::npos) return masked;
    std::size_t at = query + 1;
    while (at < masked.size() && masked[at] != '#') {
        std::size_t end = masked.find_first_of("&#", at);
        if (end == std::string::npos) end = masked.size();
        if (std::string_view(masked).substr(at, end - at).substr(0, member.size()) == member) {
            masked.replace(at + member.size(), end - at - member.size(), "***");
            // The replacement may have changed the text's length, so the member's end is worked
            // out again. In "?authTicket=abcdef&b=1" the end moves from 18 to 15, where the "&"
            // now stands.
            end = at + member.size() + 3;
        }
        if (end >= masked.size() || masked[end] == '#') break;
        at = end + 1;
    }
    return masked;
}

UrlPolicy::UrlPolicy(UrlPolicySettings settings) : settings_(std::move(settings)) {
    decrypter_ = std::make_unique<AsymetricDecrypter>(settings_.publicKeyPem);
    if (!settings_.openOutside) settings_.openOutside = [](const std::string& url) { platform::openLink(url); };
    auto lists = std::make_shared<UrlRuleLists>();
    // The built-in trust list holds only the separator, so no navigation is granted by trust until
    // a whitelist brings trust rules.
    lists->trust.push_back(UrlRule::separator());
    lists->allow = {hostRule(settings_.localPageHost), hostRule(settings_.webSiteHost), hostRule(settings_.webUiHost),
                    UrlRule::separator()};
    lists->allowpop = {hostRule(settings_.localPageHost), UrlRule::separator()};
    // Both pointers share one object. It must not change from here on, since every load starts
    // from it and readers use it without a lock.
    builtIn_ = lists;
    lists_ = std::move(lists);
}

// Defined here because destroying decrypter_ needs the complete AsymetricDecrypter, which the
// header only declares.
UrlPolicy::~UrlPolicy() = default;

void UrlPolicy::resetRuleList(UrlRuleList& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->isSeparator()) {
            // Erasing invalidates the iterator, so the loop must end here. A list of A, separator,
            // B, C becomes A, separator.
            list.erase(it + 1, list.end());
            return;
        }
    }
}

// Skipping equal rules keeps the learned lists from growing each time the same address is visited
// again.
void UrlPolicy::addRuleOnce(UrlRuleList& list, const UrlRule& rule) {
    if (rule.isSeparator()) return;
    for (const UrlRule& held : list) {
        if (held.sameAs(rule)) return;
    }
    list.push_back(rule);
}

std::shared_ptr<const UrlRuleLists> UrlPolicy::rules() const {
    // The lock covers only the copying of the pointer; the caller's copy then keeps its snapshot
    // alive while a load publishes another.
    std::lock_guard<std::mutex> lock(listsMutex_);
    return lists_;
}

void UrlPolicy::publish(std::shared_ptr<const UrlRuleLists> lists) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    lists_ = std::move(lists);
}

UrlRuleList UrlPolicy::learnedThrough(const std::string& trustText) const {
    std::lock_guard<std::mutex> lock(learnedMutex_);
    const auto found = learned_.find(trustText);
    return found == learned_.end() ? UrlRuleList{} : found->second.rules;
}

bool UrlPolicy::loadAuthorizedUrls(std::string_view document) {
    // Whatever happens below, the whitelist rules of the last document are gone.
    publish(builtIn_);
    if (document.size() > maxWhitelistBytes) return false;

    rapidjson::Document parsed;
    parsed.Parse<rapidjson::kParseIterativeFlag>(document.data(), document.size());
    if (parsed.HasParseError() || !parsed.IsObject()) return false;
    const auto hash = parsed.FindMember("hash");
    const auto content = parsed.FindMember("content");
    if (hash == parsed.MemberEnd() || content == parsed.MemberEnd() || !hash->value.IsString() ||
        !content->value.IsString()) {
        return false;
    }

    const std::string_view hashText(hash->value.GetString(), hash->value.GetStringLength());
    const std::size_t colon = hashText.find(':');
    // The hash has the form "md5:" followed by the signature, which is handed to the decrypter as
    // it stands.
    if (colon == std::string_view::npos || hashText.substr(0, colon) != "md5") return false;
    const std::string_view signature = hashText.substr(colon + 1);
    if (signature.empty()) return false;

    const auto plain = decryptWhitelistContent(
        std::string_view(content->value.GetString(), content->value.GetStringLength()), settings_.whitelistKey);
    if (!plain) return false;
    // The digest is taken over the deciphered text, so the signature vouches for the rules
    // themselves and not for their enciphered form.
    const std::string digest = md5Hex(*plain);

    std::vector<std::uint8_t> signedDigest;
    try {
        signedDigest = decrypter_->decrypt(signature.data(), signature.size());
    } catch (const std::exception&) {
        return false;
    }
    // The signature holds the digest as hexadecimal text. The sizes are compared first because
    // std::equal reads as many characters of the digest as signedDigest has bytes.
    if (signedDigest.size() != digest.size() || !std::equal(signedDigest.begin(), signedDigest.end(), digest.begin())) {
        return false;
    }

    // Starts from the built-in rules and not from the lists in force, so rules of two documents
    // never mix. A failure below drops this copy, and the built-in rules published at the start
    // stay.
    auto lists = std::make_shared<UrlRuleLists>(*builtIn_);
    try {
        if (!addWhitelistRules(*plain, *lists)) return false;
    } catch (const BadRulePattern&) {
        return false;
    }
    publish(std::move(lists));
    return true;
}

// Trust passes along a chain. If a trust rule matches page A and A opens B, then B's address is
// learned under that rule; a later navigation whose source contains B's address may open C, which
// is learned too. The caller passes its snapshot in, so listsMutex_ is not needed while
// learnedMutex_ is held.
bool UrlPolicy::trustGrants(const UrlRuleLists& lists, const std::string& url, const std::string& source) {
    const UrlRule learnedRule(url, UrlRule::CONTAIN);
    std::lock_guard<std::mutex> lock(learnedMutex_);
    for (const UrlRule& trust : lists.trust) {
        if (trust.isSeparator() || !trust.matches(source)) continue;
        auto entry = learned_.try_emplace(trust.text, Learned{trust, {}}).first;
        addRuleOnce(entry->second.rules, learnedRule);
        return true;
    }
    // No early return here: each entry that matches the source learns the address, so it stays
    // reachable if a later whitelist drops one of their trust rules.
    bool granted = false;
    for (auto& [text, entry] : learned_) {
        // Rules learned through a trust rule count only while the snapshot still holds that rule.
        // They are kept in the meantime and work again if a later whitelist brings it back.
        const bool stillTrusted = std::any_of(lists.trust.begin(), lists.trust.end(),
                                              [&](const UrlRule& rule) { return rule.sameAs(entry.trustRule); });
        if (stillTrusted && anyRuleMatches(entry.rules, source)) {
            addRuleOnce(entry.rules, learnedRule);
            granted = true;
        }
    }
    return granted;
}

UrlPolicy::Verdict UrlPolicy::judgeNavigation(const std::string& url, const std::string& referrer,
                                              const std::string& frameUrl) {
    // Refused outright, and never handed to the user's browser either.
    if (holdsControlCharacter(url)) return {false, false, "[RESTRICT] "};
    const std::shared_ptr<const UrlRuleLists> lists = rules();
    if (startsWith(url, httpsPrefix)) {
        const std::string& source = referrer.empty() ? frameUrl : referrer;
        // Trust is tried before the allow list, so the address is learned even when an allow rule
        // would have let it through.
        if (trustGrants(*lists, url, source)) return {true, true, ""};
    }
    if (anyRuleMatches(lists->allow, url)) return {true, false, ""};
    // Only web addresses can go to the user's browser; one with another scheme that no allow rule
    // matches is just refused.
    const bool web = startsWith(url, httpPrefix) || startsWith(url, httpsPrefix);
    return {false, false, web ? "[SHELL_OPENED] " : "[RESTRICT] "};
}

bool UrlPolicy::OnBeforeBrowse(const std::string& url, const std::string& referrer, const std::string& frameUrl) {
    const Verdict verdict = judgeNavigation(url, referrer, frameUrl);
    if (!verdict.allowed && verdict.tag == "[SHELL_OPENED] ") settings_.openOutside(url);
    if (!settings_.dumpFolder.empty() && !verdict.trusted) {
        if (verdict.allowed) {
            dump("/urlOK.txt", maskAuthTicket(url));
        } else {
            dump("/urlsNotAllowed.txt", verdict.tag + maskAuthTicket(url));
        }
    }
    // The meaning turns round here: the verdict says allowed, the return value says cancel.
    return !verdict.allowed;
}

bool UrlPolicy::OnBeforePopup(const std::string& targetUrl, bool openerIsPopup) const {
    if (openerIsPopup) return false;
    return !anyRuleMatches(rules()->allowpop, targetUrl);
}

// Learned rules play no part, so a page reached through trust can be shown and still not be
// allowed to send messages.
bool UrlPolicy::frameMayMessage(const std::string& url) const { return anyRuleMatches(rules()->allow, url); }

void UrlPolicy::dump(const char* fileName, const std::string& line) const {
    const std::string path = settings_.dumpFolder + fileName;
    // O_APPEND puts each write at the file's current end, and the mode applies only when the file
    // is created. If it cannot be opened, the line is dropped and the navigation's outcome stays
    // the same.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    std::size_t written = 0;
    // write may take only part of the text, so the loop goes on from where it stopped; an error
    // ends it and leaves the line cut short.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace web
