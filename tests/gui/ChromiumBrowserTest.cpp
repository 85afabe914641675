// The window system's browsers on the real Chromium (Debian's chromium on PATH, a fresh profile
// folder per test, pages served by the test on 127.0.0.1): the engine's start with the game's
// user agent and the user's locale, the shut-down one close request at a time, a browser that
// dies under the game, and a chromium that is missing or exits at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>

#include "gui/ChromiumBrowser.h"
#include "gui/WebBrowser.h"
#include "platform/WindowMessages.h"
#include "support/CloseRequests.h"
#include "support/EntornoUsuario.h"
#include "support/Esperas.h"
#include "support/FatalMessages.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "web/PageServer.h"

namespace {

using cuevora::test::closeRequests;
using namespace std::chrono_literals;
constexpr auto bound = cuevora::test::plazoNavegador;

// Waits for `browser` to close once it was asked; while it has not, it is asked again now and
// then, as each further close request of the window asks it (a busy browser may drop a close
// that comes in the middle of a navigation).
bool closes(ChromiumBrowser& browser) {
    for (int ask = 0; ask < 3; ++ask) {
        if (ask) browser.closeBrowser();
        if (cuevora::test::esperarQue([&] { return browser.isClosed(); }, bound)) return true;
    }
    return false;
}

class ChromiumBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        closeRequests();
        environment.poner("LC_ALL", "");
        environment.poner("LC_MESSAGES", "");
        environment.poner("LANG", "es_ES.UTF-8");
    }

    // A browser of the window system on the running engine, showing `url`.
    std::shared_ptr<ChromiumBrowser> open(const std::string& url) {
        auto browser = std::make_shared<ChromiumBrowser>(manager.engine, url, bound);
        manager.browsers.push_back(browser);
        return browser;
    }

    EntornoUsuario environment;
    cuevora::test::TempDir cache;
    WebBrowserManager manager;
};

TEST_F(ChromiumBrowserTest, StartsWithTheGamesUserAgentAndLocaleAndShutsDownOneRequestAtATime) {
    cuevora::test::PageServer server;
    ASSERT_TRUE(manager.startCef(cache.path().string())) << "is chromium on PATH?";
    ASSERT_NE(manager.engine, nullptr);
    EXPECT_EQ(std::filesystem::path(manager.helperProgram).filename(), "cuevora-wb");
    const pid_t browserProcess = manager.engine->engine().processId();

    auto first = open("about:blank");
    auto second = open(server.url());
    ASSERT_TRUE(second->openError().empty()) << second->openError();
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return server.seen(); }, bound));
    const auto [userAgent, acceptLanguage] = server.headers();
    EXPECT_NE(userAgent.find("Chrome/" + manager.engine->version() + " cuevora_app/1.10.4"), std::string::npos)
        << userAgent;
    EXPECT_EQ(acceptLanguage, "es_ES");
    EXPECT_EQ(second->getHost(), second.get());

    // The newest is asked to close; once it has, the next request takes it away and asks the
    // earlier one; the last to leave asks the window again, and the request after that ends
    // the engine.
    EXPECT_FALSE(manager.closeNextBrowser());
    ASSERT_TRUE(closes(*second));
    EXPECT_EQ(second->getHost(), nullptr);
    EXPECT_FALSE(first->isClosed());
    EXPECT_EQ(closeRequests(), 1) << "a closed page asks the window to close again";
    EXPECT_FALSE(manager.closeNextBrowser());
    EXPECT_EQ(manager.browsers.size(), 1u);
    ASSERT_TRUE(closes(*first));
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_FALSE(manager.closeNextBrowser());
    EXPECT_TRUE(manager.browsers.empty());
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_TRUE(manager.closeNextBrowser());
    EXPECT_EQ(manager.engine, nullptr);
    // The browser's wait status was collected: no such process is left.
    EXPECT_TRUE(::kill(browserProcess, 0) != 0 && errno == ESRCH);
}

TEST_F(ChromiumBrowserTest, ABrowserThatDiesLeavesTheGameRunningWithClosedViews) {
    ASSERT_TRUE(manager.startCef(cache.path().string()));
    auto browser = open("about:blank");
    ASSERT_TRUE(browser->hasBrowser()) << browser->openError();
    ASSERT_EQ(::kill(manager.engine->engine().processId(), SIGKILL), 0);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->isClosed(); }, bound));
    EXPECT_EQ(browser->getHost(), nullptr);
    EXPECT_EQ(closeRequests(), 0) << "the game does not close because its browser went away";
    // Calls on the dead page do nothing.
    browser->executeJavaScript("1");
    browser->resize(640, 480);
    browser->closeBrowser();
    // A browser opened afterwards is closed from the start.
    auto late = open("about:blank");
    EXPECT_TRUE(late->isClosed());
    EXPECT_EQ(late->getHost(), nullptr);
    // The shut-down still runs to its end.
    EXPECT_FALSE(manager.closeNextBrowser());
    EXPECT_FALSE(manager.closeNextBrowser());
    EXPECT_EQ(closeRequests(), 1);
    EXPECT_TRUE(manager.closeNextBrowser());
}

TEST_F(ChromiumBrowserTest, AChromiumThatIsMissingOrExitsAtOnceStartsNothing) {
    cuevora::test::TempDir bin;
    environment.poner("PATH", bin.path().string());
    {
        cuevora::test::FatalMessages fatal;
        EXPECT_FALSE(manager.startCef(cache.path().string()));
        EXPECT_EQ(fatal.messages, std::vector<std::string>{"Unable to find 'chromium' executable."});
    }
    bin.write("chromium", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(bin.path() / "chromium", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    cuevora::test::FatalMessages fatal;
    EXPECT_FALSE(manager.startCef(cache.path().string()));
    EXPECT_TRUE(fatal.messages.empty());
    EXPECT_EQ(manager.engine, nullptr);
    EXPECT_EQ(closeRequests(), 0);
    // Nothing of the stand-in is left to collect.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
