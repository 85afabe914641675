// The embedded browser's URL policy without a browser: the built-in rules, signed whitelists
// made by the test (and every way one is refused), trust rules and what they teach, popups, the
// log of judged navigations, and whitelists swapped while other threads judge.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ListaBlancaFirmada.h"
#include "support/TestSupport.h"
#include "web/UrlPolicy.h"

namespace {

using namespace cuevora::test;
using web::UrlPolicy;
using web::UrlRule;

// Feeds a URL policy with whitelist documents and addresses and checks what it lets through. A
// document given to loadAuthorizedUrls() is either taken, which puts its rules behind the built-in
// ones, or refused, which leaves the built-in ones alone; the judging calls then work on those
// lists. OnBeforeBrowse() and OnBeforePopup() return true to cancel, so the fixture's allowed()
// turns the answer round. Addresses sent to the user's browser are collected in `opened` by the
// fixture's callback. In the trust test the order of navigations matters, because each grant can
// teach the policy a rule that later steps rely on.
constexpr const char* localHost = "local.cuevora.invalid";

// A policy on the test's keys whose launcher only records what it is given.
struct UrlPolicyTest : ::testing::Test {
    // Guards `opened`: the callback runs on the thread that judges, and the swapping test has four
    // of those, which can all send an address outside at once.
    std::mutex openedMutex;
    // Grows with each address sent outside and is not emptied by the policy, so a test that loops
    // over cases clears it before each one. The tests read it without the lock, while no other
    // thread is judging.
    std::vector<std::string> opened;
    // Declared last so that it is destroyed first: its callback points back at this fixture and
    // uses the two members above.
    std::unique_ptr<UrlPolicy> policy;

    // Each test gets a new policy, so neither loaded whitelists nor learned rules carry over from
    // one test to the next.
    void SetUp() override { policy = std::make_unique<UrlPolicy>(settings()); }

    // The dump test calls this again with a folder and replaces the policy that SetUp() made; the
    // other fixture tests keep the default.
    web::UrlPolicySettings settings(const std::string& dumpFolder = {}) {
        web::UrlPolicySettings s;
        s.localPageHost = localHost;
        s.whitelistKey = claveListaBlanca();
        s.publicKeyPem = firmaSitio().clavePublicaPem();
        s.dumpFolder = dumpFolder;
        // Captures the fixture by pointer, so the policy must not outlive it. Nothing is really
        // opened; the address is just kept for comparison.
        s.openOutside = [this](const std::string& url) {
            std::lock_guard<std::mutex> lock(openedMutex);
            opened.push_back(url);
        };
        return s;
    }
    // OnBeforeBrowse() answers "cancel", so true here means the navigation goes ahead. `source` is
    // the referrer; the frame's own URL stays empty, and tests that need it call the policy
    // directly.
    bool allowed(const std::string& url, const std::string& source = "") {
        return !policy->OnBeforeBrowse(url, source, "");
    }
    // Counts the separator as an entry too: with no whitelist in force it is 4, the rules for
    // three hosts and the separator behind them.
    std::size_t allowCount() const { return policy->rules()->allow.size(); }
};

// Pastes its arguments into the JSON without escaping, so they must hold no quote or backslash.
std::string rule(const std::string& type, const std::string& url, const std::string& treatment) {
    return "{\"type\":\"" + type + "\",\"url\":\"" + url + "\",\"treatmentType\":\"" + treatment + "\"}";
}

TEST_F(UrlPolicyTest, BuiltInRulesAllowTheThreeHostsAndSendOtherWebAddressesOutside) {
    struct Case {
        std::string url;
        bool allowed;
        bool openedOutside;
    };
    const std::vector<Case> cases = {
        {"http://www.cuevora.com/", true, false},
        {"https://www.cuevora.com/shop?x=1", true, false},
        {"HTTPS://WWW.CUEVORA.COM/Shop", true, false},
        {"hTtP://WebUI.Cuevora.Com/play", true, false},
        {"http://local.cuevora.invalid/index.html", true, false},
        {"https://LOCAL.cuevora.invalid/loadError.html?url=x", true, false},
        // A dot that is another letter, a longer host, the site reached under another name.
        {"https://wwwxcuevora.com/", false, true},
        {"https://www.cuevoraxcom/", false, true},
        {"https://www.cuevora.com.example.net/", false, true},
        {"https://203.0.113.5/shop", false, true},
        {"http://cuevora.com/", false, true},
        {"https://example.net/www.cuevora.com/", false, true},
        // Another scheme is cancelled and nothing is opened.
        {"ftp://www.cuevora.com/", false, false},
        {"spotify:track:1", false, false},
        {"javascript:alert(1)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Without this, an address opened by an earlier case would still be in the list and the
        // comparison below would fail for the wrong reason.
        opened.clear();
        EXPECT_EQ(allowed(c.url), c.allowed);
        EXPECT_EQ(opened, c.openedOutside ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
}

TEST_F(UrlPolicyTest, AnchorsHoldAtTheStartOfTheWholeAddressAndControlCharactersAreRefused) {
    // The address with the embedded NUL is built with its length, 26: 24 characters up to the
    // slash, the NUL and the "x". Built from the bare literal it would stop at the NUL and become
    // an ordinary allowed address.
    const std::vector<std::string> cases = {
        // A second "line" that a built-in rule's "^" would take for the start.
        "javascript:alert(1)\nhttps://www.cuevora.com/",
        "javascript:alert(1)\r\nhttps://www.cuevora.com/",
        "javascript:alert(1)\fhttp://local.cuevora.invalid/",
        // Control characters anywhere, even in an address of an allowed host: refused, and never
        // handed to the user's browser.
        "https://www.cuevora.com/\n",
        "https://www.cuevora.com/shop\tx",
        "https://www.cuevora.com/\x7f",
        std::string("https://www.cuevora.com/\0x", 26),
        "https://foreign.example/\r\n",
    };
    // The same address is put to all three questions, navigation, popup and messages from a frame,
    // so that a check missing from one of them shows up.
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        opened.clear();
        EXPECT_FALSE(allowed(url));
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(policy->OnBeforePopup(url, false));
        EXPECT_FALSE(policy->frameMayMessage(url));
    }
    // A trusted source with a control character grants nothing.
    ASSERT_TRUE(policy->loadAuthorizedUrls(
        listaBlancaFirmada("[" + rule("trust", "https://partner.example/", "start") + "]")));
    // The source begins with the trusted text, and the target is a secure page that the clean
    // source could open, so the newline is what costs it the grant.
    EXPECT_FALSE(allowed("https://pay.example/x", "https://partner.example/\n"));

    // Every kind of rule refuses them, and an expression that asks for lines itself ("(?m)")
    // still anchors at the start of the whole address.
    for (const UrlRule& r : {UrlRule("https://a.example/", UrlRule::START), UrlRule("a.example", UrlRule::CONTAIN),
                             UrlRule("https://a.example/\n", UrlRule::EXACT), UrlRule("^https://a\\.example/", UrlRule::REGEX),
                             UrlRule("(?m)^https://a\\.example/", UrlRule::REGEX)}) {
        SCOPED_TRACE(r.text);
        // Even the EXACT rule, whose text is this very address including the newline, must say no:
        // the control character is decisive before any comparison.
        EXPECT_FALSE(r.matches("https://a.example/\n"));
        EXPECT_FALSE(r.matches("x\nhttps://a.example/"));
    }
    // The counter-check: the same kind of expression does match the clean address, which shows
    // that the refusals above come from the newline and not from an expression that never matches.
    EXPECT_TRUE(UrlRule("(?m)^https://a\\.example/$", UrlRule::REGEX).matches("https://a.example/"));
}

// An allowed host is not a trusted one: being on a page of the site, as referrer and as frame,
// gives a foreign address no grant, although it is a secure one. It is treated as if it had been
// typed in directly.
TEST_F(UrlPolicyTest, AFrameOfTheSiteNavigatingToAForeignSiteIsCancelledAndOpenedOutside) {
    EXPECT_TRUE(policy->OnBeforeBrowse("https://foreign.example/ad", "https://www.cuevora.com/home",
                                       "https://www.cuevora.com/home"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://foreign.example/ad"});
}

TEST(UrlRule, KindsMatchAsTheirNamesSay) {
    const UrlRule start("https://a.example/x", UrlRule::START);
    const UrlRule contain("https://a.example/x", UrlRule::CONTAIN);
    const UrlRule exact("https://a.example/x", UrlRule::EXACT);
    // A kind number beyond the named ones still gives a usable rule. The test asks just that it
    // match its own text, so whether it behaves like "exact" or "contain" is left open here.
    const UrlRule other("https://a.example/x", 9);
    const UrlRule regex("^https://A\\.example/[0-9]+$", UrlRule::REGEX);
    EXPECT_TRUE(start.matches("https://a.example/x/y"));
    // This address and the next expectation's are the same: the rule's text sits in the query,
    // which is enough for CONTAIN but not for START.
    EXPECT_FALSE(start.matches("https://b.example/?u=https://a.example/x"));
    EXPECT_TRUE(contain.matches("https://b.example/?u=https://a.example/x"));
    EXPECT_TRUE(exact.matches("https://a.example/x"));
    EXPECT_FALSE(exact.matches("https://a.example/x/"));
    EXPECT_TRUE(other.matches("https://a.example/x"));
    // The pattern has a capital "A" and the address a capital "EXAMPLE", so the match ignores case
    // on both sides. The "$" still holds: "42a" in the next line leaves a letter over.
    EXPECT_TRUE(regex.matches("https://a.EXAMPLE/42"));
    EXPECT_FALSE(regex.matches("https://a.example/42a"));
    EXPECT_TRUE(UrlRule::separator().isSeparator());
    // The separator is a marker between the built-in and the loaded rules. It must match no
    // address, not even one that contains "&&//", or it would let that address through the list it
    // stands in.
    EXPECT_FALSE(UrlRule::separator().matches("http://x/&&//"));
    // A pattern that does not compile fails in the constructor, so no half-made rule can get into
    // a list. The refused-document test has a whitelist with this same pattern.
    EXPECT_THROW(UrlRule("([a-", UrlRule::REGEX), web::BadRulePattern);
}

// Nested stars let a backtracking matcher split the 5000 letters in exponentially many ways before
// it finds that there is no "b". The call has to come back, and giving up counts as no match.
TEST(UrlRule, ARunawayExpressionIsNoMatchInsteadOfAHang) {
    const UrlRule rule("(a*)*b", UrlRule::REGEX);
    EXPECT_FALSE(rule.matches("https://x/" + std::string(5000, 'a')));
}

TEST_F(UrlPolicyTest, ASignedWhitelistAddsItsRulesOnceAndAfterTheSeparator) {
    const std::string rules = "[" + rule("allow", "https://start.example/", "start") + "," +
                              rule("allow", "https://contain.example/", "contain") + "," +
                              rule("allow", "https://contain.example/", "contain") + "," +
                              rule("allow", "&&//", "exact") + "," + rule("allowpop", "https://pop.example/", "start") +
                              "," + rule("trust", "https://partner.example/", "start") + "," +
                              rule("other", "https://ignored.example/", "start") + "]";
    // Of the seven entries, the repeated "contain" rule, the one with the separator's text and the
    // one of unknown type add nothing, yet none of them makes the document fail.
    ASSERT_TRUE(policy->loadAuthorizedUrls(listaBlancaFirmada(rules)));
    const auto lists = policy->rules();
    // 4 built-in entries and 2 new ones, "start" and "contain". The separator stays at index 3, so
    // the whitelist's rules begin at index 4 in the order of the document.
    ASSERT_EQ(lists->allow.size(), 6u);
    EXPECT_TRUE(lists->allow[3].isSeparator());
    EXPECT_EQ(lists->allow[4].text, "https://start.example/");
    EXPECT_EQ(lists->allow[4].kind, UrlRule::START);
    EXPECT_EQ(lists->allow[5].kind, UrlRule::CONTAIN);
    // One entry of this type was loaded, so two of the three were there before; likewise one of
    // the two trust entries. Each type goes to its own list.
    EXPECT_EQ(lists->allowpop.size(), 3u);
    EXPECT_EQ(lists->trust.size(), 2u);

    EXPECT_TRUE(allowed("https://start.example/page"));
    // A "start" rule must not be satisfied by its text in a query, or a foreign page could name an
    // allowed address in a parameter. The "contain" rule in the next line accepts just that.
    EXPECT_FALSE(allowed("https://other.example/?next=https://start.example/"));
    EXPECT_TRUE(allowed("https://other.example/?next=https://contain.example/"));
    EXPECT_FALSE(allowed("https://ignored.example/"));
    EXPECT_FALSE(policy->OnBeforePopup("https://pop.example/window", false));
}

TEST_F(UrlPolicyTest, EveryRefusedDocumentLeavesTheBuiltInRulesOnly) {
    const std::string rules = "[" + rule("allow", "https://start.example/", "start") + "]";
    const std::string content = contenidoCifrado(rules);
    // The signature covers the MD5 digest of the plain rules, not of the encrypted content, so
    // content and signature can be varied separately in the cases below.
    const std::string signature = firmaSitio().firmar(digestoMd5(rules));
    // The first rule is good and the second is not. The document is refused as a whole; the good
    // rule must not survive by itself.
    const std::string badRegex =
        "[" + rule("allow", "https://start.example/", "start") + "," + rule("allow", "([a-", "regex") + "]";
    const std::string notObjects = "[\"https://start.example/\"]";
    const std::string numberMember = "[{\"type\":\"allow\",\"url\":7,\"treatmentType\":\"start\"}]";
    struct Case {
        const char* why;
        std::string document;
    };
    // The cases made with documentoListaBlanca() spoil one part of an otherwise matching pair of
    // signature and content. Those made with listaBlancaFirmada() are properly signed, so they get
    // as far as the decrypted rules and are refused for what these say.
    const std::vector<Case> cases = {
        {"not JSON", "{\"hash\":"},
        {"not an object", "[1,2]"},
        {"no hash", "{\"content\":\"" + content + "\"}"},
        {"hash not a string", "{\"hash\":5,\"content\":\"" + content + "\"}"},
        {"no colon", documentoListaBlanca("md5" + signature, content)},
        {"another algorithm", documentoListaBlanca("sha1:" + signature, content)},
        {"upper-case algorithm", documentoListaBlanca("MD5:" + signature, content)},
        {"empty signature", documentoListaBlanca("md5:", content)},
        {"content too short", documentoListaBlanca("md5:" + signature, "AAAA")},
        {"content with bad padding", documentoListaBlanca("md5:" + signature, content.substr(0, content.size() - 8))},
        {"content under another key",
         documentoListaBlanca("md5:" + signature, contenidoCifrado(rules, std::array<std::uint8_t, 32>{}))},
        {"signed by another key", documentoListaBlanca("md5:" + otraFirma().firmar(digestoMd5(rules)), content)},
        {"signature not base64 of a block", documentoListaBlanca("md5:abc", content)},
        {"digest of other content", documentoListaBlanca("md5:" + firmaSitio().firmar(digestoMd5("[]")), content)},
        {"a regular expression that does not compile", listaBlancaFirmada(badRegex)},
        {"content not an array of objects", listaBlancaFirmada(notObjects)},
        {"a member that is not a string", listaBlancaFirmada(numberMember)},
        {"content not JSON", listaBlancaFirmada("allow everything")},
        {"too large", std::string(web::maxWhitelistBytes + 1, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A good whitelist goes in first, so that the refusal has something to take away. Without
        // it, a policy that simply ignored bad documents and kept its old rules would pass too.
        ASSERT_TRUE(policy->loadAuthorizedUrls(listaBlancaFirmada(rules)));
        ASSERT_TRUE(allowed("https://start.example/page"));
        EXPECT_FALSE(policy->loadAuthorizedUrls(c.document));
        EXPECT_EQ(allowCount(), 4u);
        EXPECT_FALSE(allowed("https://start.example/page"));
        EXPECT_TRUE(allowed("https://www.cuevora.com/"));
    }
}

TEST_F(UrlPolicyTest, DeeplyNestedContentIsRefusedWithoutRecursion) {
    // The signed document brings the depth to the parser of the decrypted rules, the unsigned one
    // in the second check to the parser of the document itself. A parser that calls itself for
    // each bracket could run out of stack at such depths.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_FALSE(policy->loadAuthorizedUrls(listaBlancaFirmada(deep)));
    EXPECT_FALSE(policy->loadAuthorizedUrls(std::string(100000, '[')));
    EXPECT_EQ(allowCount(), 4u);
}

TEST_F(UrlPolicyTest, TrustedOriginsOpenSecurePagesThatAreLearnedAsContainRules) {
    const std::string trusting = "[" + rule("trust", "https://partner.example/", "start") + "]";
    ASSERT_TRUE(policy->loadAuthorizedUrls(listaBlancaFirmada(trusting)));

    // A page of the trusted origin opens a secure page of another site (the referrer counts).
    EXPECT_TRUE(allowed("https://pay.example/checkout", "https://partner.example/cart"));
    // What is learned is filed under the text of the trust rule that started it, not under the
    // page that opened the address.
    const auto learned = policy->learnedThrough("https://partner.example/");
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0].text, "https://pay.example/checkout");
    EXPECT_EQ(learned[0].kind, UrlRule::CONTAIN);

    // A page whose URL contains the learned one opens a further secure page (the frame's URL
    // counts when there is no referrer), which is learned in turn.
    EXPECT_FALSE(policy->OnBeforeBrowse("https://bank.example/confirm", "", "https://pay.example/checkout?step=2"));
    // The second address came through pay.example, itself a learned one, but is still counted
    // under partner.example: a chain of grants keeps its first trust rule.
    EXPECT_EQ(policy->learnedThrough("https://partner.example/").size(), 2u);
    // The address learned a moment ago now serves as the source, a third link in the chain.
    EXPECT_FALSE(policy->OnBeforeBrowse("https://bank.example/done", "", "https://bank.example/confirm"));

    // Plain http gets no grant; it goes through the allow list.
    EXPECT_FALSE(allowed("http://pay.example/plain", "https://partner.example/cart"));
    // A trusted source takes nothing away: an address on the allow list passes over plain http as
    // it would from anywhere.
    EXPECT_TRUE(allowed("http://www.cuevora.com/", "https://partner.example/cart"));
    EXPECT_FALSE(allowed("https://elsewhere.example/", "https://stranger.example/"));

    // Without the trust rule what it taught is out of force, and back when the rule returns.
    ASSERT_TRUE(policy->loadAuthorizedUrls(listaBlancaFirmada("[]")));
    // The source is still remembered as learned, but its trust rule is gone with the empty
    // whitelist, so it grants nothing.
    EXPECT_FALSE(allowed("https://bank.example/again", "https://pay.example/checkout"));
    ASSERT_TRUE(policy->loadAuthorizedUrls(listaBlancaFirmada(trusting)));
    // Nothing was taught again in between, so the learned addresses outlived both loads and merely
    // waited for their trust rule.
    EXPECT_TRUE(allowed("https://bank.example/again", "https://pay.example/checkout"));
}

TEST_F(UrlPolicyTest, PopupsOutsideTheAllowpopListAreRefused) {
    EXPECT_FALSE(policy->OnBeforePopup("http://local.cuevora.invalid/help.html", false));
    EXPECT_TRUE(policy->OnBeforePopup("https://www.cuevora.com/window", false));
    EXPECT_TRUE(policy->OnBeforePopup("https://foreign.example/", false));
    // With true as the second argument, the foreign address refused in the line before is let
    // through.
    EXPECT_FALSE(policy->OnBeforePopup("https://foreign.example/", true));
    EXPECT_TRUE(policy->frameMayMessage("https://www.cuevora.com/shop"));
    EXPECT_FALSE(policy->frameMayMessage("https://foreign.example/"));
}

TEST(UrlPolicyRules, ResetKeepsTheBuiltInPartAndAddOnceRefusesRepeatsAndSeparators) {
    web::UrlRuleList list{UrlRule("a", UrlRule::START), UrlRule::separator(), UrlRule("b", UrlRule::START)};
    // A rule counts as a repeat if both text and kind agree. Of the three calls just the last adds
    // an entry, "b" as CONTAIN, which takes the list from 3 to 4.
    UrlPolicy::addRuleOnce(list, UrlRule("b", UrlRule::START));
    UrlPolicy::addRuleOnce(list, UrlRule::separator());
    UrlPolicy::addRuleOnce(list, UrlRule("b", UrlRule::CONTAIN));
    EXPECT_EQ(list.size(), 4u);
    // Cuts off what follows the separator and keeps the separator itself, leaving "a" and the
    // marker. A list without one, as below, is kept whole.
    UrlPolicy::resetRuleList(list);
    ASSERT_EQ(list.size(), 2u);
    web::UrlRuleList noSeparator{UrlRule("a", UrlRule::START)};
    UrlPolicy::resetRuleList(noSeparator);
    EXPECT_EQ(noSeparator.size(), 1u);
}

TEST(UrlPolicyRules, AuthTicketsAreMasked) {
    // The name must stand directly after "?" or "&", so "myauthTicket" and a path segment are left
    // alone. The value ends at the next "&"; an empty one is masked as well, and text after "#"
    // stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://a/poll?authTicket=SECRET", "https://a/poll?authTicket=***"},
        {"https://a/poll?x=1&authTicket=SECRET&y=2#authTicket=z", "https://a/poll?x=1&authTicket=***&y=2#authTicket=z"},
        {"https://a/poll?myauthTicket=1", "https://a/poll?myauthTicket=1"},
        {"https://a/authTicket=1", "https://a/authTicket=1"},
        {"https://a/poll?authTicket=", "https://a/poll?authTicket=***"},
    };
    for (const auto& [url, masked] : cases) EXPECT_EQ(web::maskAuthTicket(url), masked) << url;
}

TEST_F(UrlPolicyTest, DumpedNavigationsGoToTwoPrivateFiles) {
    TempDir folder;
    policy = std::make_unique<UrlPolicy>(settings(folder.path().string()));
    EXPECT_TRUE(policy->OnBeforeBrowse("https://foreign.example/", "", ""));
    EXPECT_TRUE(policy->OnBeforeBrowse("about:blank#x", "", ""));
    EXPECT_FALSE(policy->OnBeforeBrowse("https://www.cuevora.com/poll?authTicket=T0P", "", ""));
    // The prefix tells what became of a refused address: a web address was opened outside,
    // "about:blank#x" was just cancelled. Both lines stand in the order of the calls.
    EXPECT_EQ(readFile(folder.path() / "urlsNotAllowed.txt"),
              "[SHELL_OPENED] https://foreign.example/\n[RESTRICT] about:blank#x\n");
    EXPECT_EQ(readFile(folder.path() / "urlOK.txt"), "https://www.cuevora.com/poll?authTicket=***\n");
    for (const char* name : {"urlsNotAllowed.txt", "urlOK.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat((folder.path() / name).c_str(), &info), 0);
        // The mask drops the file type bits. 0600 lets the owner read and write and nobody else,
        // which matters since the files record where the user went.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(UrlPolicyTest, WhitelistsSwappedWhileOtherThreadsJudgeAreNeverSeenHalfBuilt) {
    std::string many = "[";
    for (int i = 0; i < 200; ++i) many += (i ? "," : "") + rule("allow", "https://r" + std::to_string(i) + ".example/", "start");
    many += "," + rule("trust", "https://partner.example/", "start") + "]";
    const std::string full = listaBlancaFirmada(many);
    // Refused for its empty signature, so each load of it takes the policy back to the built-in
    // rules.
    const std::string refused = documentoListaBlanca("md5:", "AAAA");

    std::atomic<bool> stop{false};
    // The judges count into atomics instead of using test assertions, and the verdict is read once
    // they have ended.
    std::atomic<int> torn{0}, judged{0};
    std::vector<std::thread> judges;
    for (int t = 0; t < 4; ++t) {
        judges.emplace_back([&, t] {
            while (!stop.load()) {
                const auto lists = policy->rules();
                const std::size_t n = lists->allow.size();
                // Two sizes are whole: 4 with the built-in rules alone and 204 with the 200
                // whitelist rules added. Anything between is a list caught while it was being
                // filled.
                if (n != 4 && n != 204) ++torn;
                // With the last whitelist rule in a snapshot, the first is there too.
                if (n == 204 && lists->allow[4].text != "https://r0.example/") ++torn;
                // While the full list is in force, this navigation is allowed; after a refused one
                // it is sent outside. The calls thus read rules, learn and use the callback while
                // the main thread swaps lists.
                policy->OnBeforeBrowse("https://r199.example/x", "https://partner.example/" + std::to_string(t), "");
                policy->OnBeforePopup("https://foreign.example/", false);
                ++judged;
            }
        });
    }
    // Even rounds load the full whitelist, odd ones the refused document, so the size jumps
    // between 204 and 4. The wait that follows makes sure the judges have really run.
    for (int i = 0; i < 40; ++i) policy->loadAuthorizedUrls(i % 2 ? refused : full);
    while (judged.load() < 400) std::this_thread::yield();
    stop = true;
    // The threads use the policy and the local counters by reference, so they must have ended
    // before the result is read and the test returns.
    for (auto& j : judges) j.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
