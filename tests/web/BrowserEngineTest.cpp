// The browser engine against a stand-in browser on the same pipe: commands and their answers,
// events on the engine thread, bad messages dropped, bounds that run out, a browser that exits
// or is killed, the stop's three ways of ending it, and a killed client taking its browser along.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Esperas.h"
#include "web/KilledClient.h"
#include "web/BrowserEngine.h"

namespace {

using cuevora::test::esperarQue;
using namespace std::chrono_literals;

// What the handlers saw, and on which thread.
struct Seen {
    std::mutex mutex;
    std::vector<web::BrowserEvent> events;
    bool offThread = false;
    std::atomic<int> exits{0};
};

class BrowserEngineTest : public ::testing::Test {
protected:
    web::BrowserEngine& start(std::vector<std::string> arguments = {}, std::size_t cap = web::BrowserEngine::defaultMessageCap) {
        engine_ = std::make_unique<web::BrowserEngine>(
            [this](const web::BrowserEvent& event) {
                std::lock_guard lock(seen_.mutex);
                if (!engine_->onEngineThread()) seen_.offThread = true;
                seen_.events.push_back(event);
            },
            [this] { ++seen_.exits; }, cap);
        web::BrowserLaunch launch{FAKE_BROWSER_PROGRAM, std::move(arguments)};
        EXPECT_TRUE(engine_->start(launch)) << engine_->lastError();
        return *engine_;
    }

    // True once the process `pid` no longer exists (its wait status was collected).
    static bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    Seen seen_;
    std::unique_ptr<web::BrowserEngine> engine_;
};

TEST_F(BrowserEngineTest, CommandsGetTheirAnswersOrTheBrowsersError) {
    auto& engine = start();
    // Large enough to cross many reads and partial writes of the pipe.
    const std::string big(300000, 'b');
    struct Case {
        const char* method;
        std::string params;
        const char* session;
        bool ok;
        std::string expected;
    } cases[] = {
        {"Test.echo", R"({"expression":"1"})", "", true, R"({"expression":"1"})"},
        {"Test.echo", "", "", true, "{}"},
        {"Test.echo", R"({"a":[1,2]})", "S1", true, R"({"params":{"a":[1,2]},"sessionId":"S1"})"},
        {"Test.echo", R"({"big":")" + big + R"("})", "", true, R"({"big":")" + big + R"("})"},
        {"Test.error", R"({"message":"No target with given id found"})", "", false, "No target with given id found"},
        {"Page.unknown", "{}", "", false, "'Page.unknown' wasn't found"},
    };
    for (const Case& c : cases) {
        const web::CommandResult result = engine.call(c.method, c.params, c.session);
        EXPECT_EQ(result.ok, c.ok) << c.method << ' ' << result.error;
        EXPECT_EQ(c.ok ? result.result : result.error, c.expected) << c.method;
    }
    EXPECT_EQ(engine.droppedMessages(), 0u);
}

TEST_F(BrowserEngineTest, EventsArriveInOrderOnTheEngineThread) {
    auto& engine = start();
    ASSERT_TRUE(engine.call("Test.event", R"({"method":"Target.targetCreated","params":{"targetInfo":{"type":"page"}}})").ok);
    ASSERT_TRUE(engine.call("Test.event", R"({"method":"Page.loadEventFired","sessionId":"S7"})").ok);
    // An answer is read after the event the browser sent before it.
    std::lock_guard lock(seen_.mutex);
    ASSERT_EQ(seen_.events.size(), 2u);
    EXPECT_EQ(seen_.events[0].method, "Target.targetCreated");
    EXPECT_EQ(seen_.events[0].params, R"({"targetInfo":{"type":"page"}})");
    EXPECT_EQ(seen_.events[0].sessionId, "");
    EXPECT_EQ(seen_.events[1].method, "Page.loadEventFired");
    EXPECT_EQ(seen_.events[1].params, "{}");
    EXPECT_EQ(seen_.events[1].sessionId, "S7");
    EXPECT_FALSE(seen_.offThread);
    EXPECT_FALSE(engine.onEngineThread());
}

TEST_F(BrowserEngineTest, BadMessagesAreDroppedAndTheEngineGoesOn) {
    auto& engine = start({}, 4096);
    const char* raws[] = {
        R"({"id":)",                          // truncated
        "not json at all",                    // malformed
        R"([1,2,3])",                         // not an object
        R"({"foo":1})",                       // neither answer nor event
        R"({"method":7})",                    // an event without a name
        R"({"id":999999,"result":{}})",       // an answer to no command
        R"({"id":"x","result":{}})",          // an id that is no number
    };
    std::size_t expected = 0;
    for (const char* raw : raws) {
        ASSERT_TRUE(engine.call("Test.raw", std::string(R"({"nul":1,"text":)") + "\"" +
                                                [&] {
                                                    std::string quoted;
                                                    for (const char* c = raw; *c; ++c) {
                                                        if (*c == '"') quoted += '\\';
                                                        quoted += *c;
                                                    }
                                                    return quoted;
                                                }() + "\"}").ok)
            << raw;
        EXPECT_EQ(engine.droppedMessages(), ++expected) << raw;
    }
    // Over the cap: refused whole, and the message after it is read as usual.
    ASSERT_TRUE(engine.call("Test.bulk", R"({"size":100000})").ok);
    EXPECT_EQ(engine.droppedMessages(), ++expected);
    EXPECT_TRUE(engine.call("Test.echo", R"({"after":true})").ok);
    std::lock_guard lock(seen_.mutex);
    EXPECT_TRUE(seen_.events.empty());
    EXPECT_EQ(seen_.exits.load(), 0);
}

TEST_F(BrowserEngineTest, ACommandWithoutAnswerFailsWhenItsBoundRunsOut) {
    auto& engine = start();
    const web::CommandResult silent = engine.call("Test.silent", "{}", {}, 200ms);
    EXPECT_FALSE(silent.ok);
    EXPECT_NE(silent.error.find("no answer"), std::string::npos) << silent.error;
    // The engine is still usable; a late answer would be dropped as unknown.
    EXPECT_TRUE(engine.call("Test.echo").ok);
    EXPECT_TRUE(engine.running());
}

TEST_F(BrowserEngineTest, PostedCommandsAnswerOnTheEngineThreadWhereNothingWaits) {
    auto& engine = start();
    std::atomic<bool> waited{false};
    std::atomic<bool> answered{false};
    std::string waitError;
    ASSERT_TRUE(engine.post("Test.echo", R"({"n":1})", {}, [&](const web::CommandResult& result) {
        // Waiting here would block the only thread that reads answers: refused at once.
        const web::CommandResult nested = engine.call("Test.echo");
        waitError = nested.error;
        waited = !nested.ok;
        // Posting from here is allowed.
        engine.post("Test.echo", "{}", {}, [&](const web::CommandResult& second) { answered = second.ok; });
        EXPECT_EQ(result.result, R"({"n":1})");
    }));
    ASSERT_TRUE(esperarQue([&] { return answered.load(); }));
    EXPECT_TRUE(waited.load());
    EXPECT_NE(waitError.find("engine thread"), std::string::npos) << waitError;
}

TEST_F(BrowserEngineTest, ABrowserThatEndsIsReportedAndItsCommandsFail) {
    struct Case {
        const char* how;
        std::vector<std::string> arguments;
        bool killIt;
    } cases[] = {
        {"exits by itself", {}, false},
        {"exits at start", {"--exit-now"}, false},
        {"killed", {"--stay"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        seen_.exits = 0;
        auto& engine = start(c.arguments);
        const pid_t pid = engine.processId();
        std::atomic<bool> failed{false};
        std::string error;
        if (std::string(c.how) != "exits at start") {
            ASSERT_TRUE(engine.post("Test.silent", "{}", {}, [&](const web::CommandResult& result) {
                error = result.error;
                failed = !result.ok;
            }));
            ASSERT_TRUE(engine.call("Test.echo").ok);
            if (c.killIt) ::kill(pid, SIGKILL);
            else engine.post("Test.exit");
            ASSERT_TRUE(esperarQue([&] { return failed.load(); }));
            EXPECT_EQ(error, "the browser is gone");
        }
        ASSERT_TRUE(esperarQue([&] { return seen_.exits.load() == 1; }));
        EXPECT_FALSE(engine.running());
        EXPECT_FALSE(engine.call("Test.echo").ok);
        EXPECT_FALSE(engine.post("Test.echo"));
        EXPECT_EQ(engine.stop(), web::StopOutcome::Closed);
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(seen_.exits.load(), 1);
        engine_.reset();
    }
}

TEST_F(BrowserEngineTest, StopEndsTheBrowserTheGentlestWayItHearsAndCollectsIt) {
    struct Case {
        std::vector<std::string> arguments;
        web::StopOutcome outcome;
    } cases[] = {
        {{}, web::StopOutcome::Closed},
        {{"--stay"}, web::StopOutcome::Terminated},
        {{"--stay", "--ignore-term"}, web::StopOutcome::Killed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        auto& engine = start(c.arguments);
        // Answered: the stand-in has taken its options.
        ASSERT_TRUE(engine.call("Test.echo").ok);
        const pid_t pid = engine.processId();
        // A generous bound for a browser that does end; the others wait it out.
        const auto bound = c.outcome == web::StopOutcome::Closed ? 30000ms : 300ms;
        EXPECT_EQ(engine.stop(bound), c.outcome);
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(engine.stop(), web::StopOutcome::NotRunning);
        EXPECT_FALSE(engine.call("Test.echo").ok);
        EXPECT_EQ(seen_.exits.load(), 0);
        engine_.reset();
    }
}

TEST_F(BrowserEngineTest, AProgramThatCannotStartIsReported) {
    web::BrowserEngine engine({}, {});
    EXPECT_FALSE(engine.start({"/nonexistent/chromium", {}}));
    EXPECT_NE(engine.lastError().find("/nonexistent/chromium"), std::string::npos) << engine.lastError();
    EXPECT_FALSE(engine.running());
    EXPECT_FALSE(engine.call("Test.echo").ok);
    EXPECT_EQ(engine.stop(), web::StopOutcome::NotRunning);
}

TEST(BrowserEngineClient, AClientKilledTakesItsBrowserAlong) {
    cuevora::test::expectBrowserEndsWithKilledClient(FAKE_BROWSER_PROGRAM, {}, 30000ms);
}

}  // namespace
