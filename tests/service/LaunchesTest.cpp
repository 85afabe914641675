// "/play" and "/update" through the launch routes with a launcher that records what it is asked
// to start, and launch tickets signed by a key pair the test makes.
#include "foundation/AsymetricDecrypter.h"
#include "service/Launches.h"
#include "service/ServiceRequest.h"
#include "support/FirmaSitioPrueba.h"
#include "support/LanzadorFalso.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

struct Ticket {
    std::string playerId = R"("1207")";
    std::string matchId = "88412";
    std::string userType = R"("1")";
    std::string pass = R"("s3cr&t=pass")";
    std::string server = R"({"ip":"game.example.net","port":"5051"})";
};

std::string ticketJson(const Ticket& t) {
    std::string json = "{";
    auto member = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        if (json.size() > 1) json += ",";
        json += std::string("\"") + name + "\":" + value;
    };
    member("playerId", t.playerId);
    member("matchId", t.matchId);
    member("userType", t.userType);
    member("pass", t.pass);
    member("server", t.server);
    return json + "}";
}

ServiceRequest play(const std::string& setup, const std::string& automatic = "") {
    ServiceRequest request;
    request.method = "GET";
    request.uri = "/play";
    request.queryVariables.emplace_back("setup", setup);
    if (!automatic.empty()) request.queryVariables.emplace_back("auto", automatic);
    return request;
}

const InstallPaths kPaths{"/opt/cuevora/bin", "/opt/cuevora/bin/Cuevora Online", "/opt/cuevora/bin/Cuevora Updater"};

class LaunchesTest : public ::testing::Test {
protected:
    std::shared_ptr<AsymetricDecrypter> decrypter() const {
        return std::make_shared<AsymetricDecrypter>(firmaSitio().clavePublicaPem());
    }
    std::string signedTicket(const Ticket& t = Ticket{}) const { return firmaSitio().firmar(ticketJson(t)); }

    LanzadorFalso launcher_;
};

TEST_F(LaunchesTest, PlayStartsTheClientWithTheTicketsSixOptionsInTheInstallation) {
    Launches launches(kPaths, decrypter(), launcher_);
    EXPECT_EQ(launches.handlePlay(play(signedTicket())), "");
    const std::vector<ArranquePedido> expected = {
        {"/opt/cuevora/bin/Cuevora Online",
         {"--server", "game.example.net", "--port", "5051", "--room_id", "88412", "--user_type", "1",
          "--online_player", "1207", "--online_pass", "s3cr&t=pass"},
         "/opt/cuevora/bin"}};
    EXPECT_EQ(launcher_.pedidos(), expected);
}

TEST_F(LaunchesTest, APassWithBlanksAndOptionsArrivesAsOneArgument) {
    Launches launches(kPaths, decrypter(), launcher_);
    Ticket t;
    t.pass = R"("a b --profile x")";
    t.server = R"({"ip":"10.0.0.7","port":443})";
    EXPECT_EQ(launches.handlePlay(play(signedTicket(t))), "");
    const auto launched = launcher_.pedidos();
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_EQ(launched[0].argumentos.size(), 12u);
    EXPECT_EQ(launched[0].argumentos[1], "10.0.0.7");
    EXPECT_EQ(launched[0].argumentos[3], "443");
    EXPECT_EQ(launched[0].argumentos[11], "a b --profile x");
}

TEST_F(LaunchesTest, EachRefusalHasItsWordAndStartsNothing) {
    auto with = [](auto change) {
        Ticket t;
        change(t);
        return t;
    };
    struct Case {
        const char* name;
        ServiceRequest request;
        const char* reply;
    };
    const std::string good = signedTicket();
    ServiceRequest noSetup;
    noSetup.uri = "/play";
    const std::vector<Case> cases = {
        {"no setup", noSetup, "Err11"},
        {"a setup longer than 511 characters", play(good + std::string(512 - good.size(), ' ')), "Err11"},
        {"an empty setup", play(""), "Err9"},
        {"random base64", play("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo="), "Err9"},
        {"signed with another key", play(otraFirma().firmar(ticketJson(Ticket{}))), "Err9"},
        {"not JSON", play(firmaSitio().firmar("playerId=1207")), "Err9"},
        {"no server object", play(signedTicket(with([](Ticket& t) { t.server.clear(); }))), "Err10"},
        {"a server without its port",
         play(signedTicket(with([](Ticket& t) { t.server = R"({"ip":"10.0.0.7"})"; }))), "Err10"},
        {"a server that is a text", play(signedTicket(with([](Ticket& t) { t.server = R"("10.0.0.7")"; }))), "Err10"},
        {"no pass", play(signedTicket(with([](Ticket& t) { t.pass.clear(); }))), "Err10"},
        {"no player", play(signedTicket(with([](Ticket& t) { t.playerId.clear(); }))), "Err10"},
        {"an ip with a semicolon",
         play(signedTicket(with([](Ticket& t) { t.server = R"({"ip":"a;rm -rf","port":"5051"})"; }))), "Err9"},
        {"an empty ip", play(signedTicket(with([](Ticket& t) { t.server = R"({"ip":"","port":"5051"})"; }))), "Err9"},
        {"port 0", play(signedTicket(with([](Ticket& t) { t.server = R"({"ip":"h","port":"0"})"; }))), "Err9"},
        {"port 65536", play(signedTicket(with([](Ticket& t) { t.server = R"({"ip":"h","port":65536})"; }))), "Err9"},
        {"a port with letters", play(signedTicket(with([](Ticket& t) { t.server = R"({"ip":"h","port":"80x"})"; }))),
         "Err9"},
        {"a match id with letters", play(signedTicket(with([](Ticket& t) { t.matchId = R"("12a")"; }))), "Err9"},
        {"a negative player id", play(signedTicket(with([](Ticket& t) { t.playerId = "-4"; }))), "Err9"},
        {"a user type that is an option", play(signedTicket(with([](Ticket& t) { t.userType = R"("--x")"; }))), "Err9"},
        {"a pass with a line feed", play(signedTicket(with([](Ticket& t) { t.pass = R"("a\nb")"; }))), "Err9"},
    };
    Launches launches(kPaths, decrypter(), launcher_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launches.handlePlay(c.request), c.reply);
    }
    EXPECT_TRUE(launcher_.pedidos().empty());
}

TEST_F(LaunchesTest, ALaunchThatCannotStartIsErr8) {
    launcher_.responder(false);
    Launches launches(kPaths, decrypter(), launcher_);
    EXPECT_EQ(launches.handlePlay(play(signedTicket())), "Err8");
    EXPECT_EQ(launcher_.pedidos().size(), 1u);
    EXPECT_FALSE(launches.handleUpdate());

    // Without an installation nothing is started at all.
    LanzadorFalso unused;
    Launches uninstalled(std::nullopt, decrypter(), unused);
    EXPECT_EQ(uninstalled.handlePlay(play(signedTicket())), "Err8");
    EXPECT_FALSE(uninstalled.handleUpdate());
    EXPECT_TRUE(unused.pedidos().empty());
}

TEST_F(LaunchesTest, AnAutomaticLaunchOfTheSameTicketIsRefusedOnce) {
    Launches launches(kPaths, decrypter(), launcher_);
    const std::string ticket = signedTicket();
    EXPECT_EQ(launches.handlePlay(play(ticket, "true")), "");
    EXPECT_EQ(launches.handlePlay(play(ticket, "true")), "Err6");
    EXPECT_EQ(launches.handlePlay(play(ticket, "1")), "Err6");
    // Manual launches neither read nor change the last automatic one.
    EXPECT_EQ(launches.handlePlay(play(ticket, "false")), "");
    EXPECT_EQ(launches.handlePlay(play(ticket)), "");
    EXPECT_EQ(launches.handlePlay(play(ticket, "true")), "Err6");

    Ticket otherPass;
    otherPass.pass = R"("another")";
    EXPECT_EQ(launches.handlePlay(play(signedTicket(otherPass), "true")), "");
    EXPECT_EQ(launches.handlePlay(play(ticket, "true")), "");
    EXPECT_EQ(launcher_.pedidos().size(), 5u);
}

TEST_F(LaunchesTest, ThePassNeverReachesTheLog) {
    Ticket t;
    t.pass = R"("pw-7f3a9")";
    Ticket badPort = t;
    badPort.server = R"({"ip":"h","port":"0"})";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Launches launches(kPaths, decrypter(), launcher_);
    EXPECT_EQ(launches.handlePlay(play(signedTicket(t))), "");
    EXPECT_EQ(launches.handlePlay(play(signedTicket(badPort))), "Err9");
    launcher_.responder(false);
    EXPECT_EQ(launches.handlePlay(play(signedTicket(t))), "Err8");
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("88412"), std::string::npos);
    EXPECT_EQ(output.find("pw-7f3a9"), std::string::npos);
}

TEST_F(LaunchesTest, UpdateStartsTheUpdaterWithoutArguments) {
    Launches launches(kPaths, decrypter(), launcher_);
    EXPECT_TRUE(launches.handleUpdate());
    const std::vector<ArranquePedido> expected = {{"/opt/cuevora/bin/Cuevora Updater", {}, "/opt/cuevora/bin"}};
    EXPECT_EQ(launcher_.pedidos(), expected);
}

}  // namespace
