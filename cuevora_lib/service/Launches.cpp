/*
 * Turns web requests into programs started through the session launcher. handlePlay reads the
 * setup text, decodes and checks the ticket, refuses a repeated automatic launch and only then
 * starts the client, each failure ending with its own reply word. playMutex_ is held throughout,
 * so comparing and replacing lastAutoLaunch_ cannot interleave between two requests.
 */
#include "service/Launches.h"

#include "service/ServiceLaunchTicket.h"
#include "service/ServiceRequest.h"
#include "service/SignedJson.h"
#include "service/UserSessionLauncher.h"

#include <cstdio>
#include <cstdlib>

Launches::Launches(std::optional<InstallPaths> paths, std::shared_ptr<AsymetricDecrypter> decrypter,
                   UserSessionLauncher& launcher)
    : paths_(std::move(paths)), decrypter_(std::move(decrypter)), launcher_(launcher) {}

std::string Launches::handlePlay(const ServiceRequest& request) {
    std::lock_guard<std::mutex> lock(playMutex_);
    const std::optional<std::string> setup = request.queryVariable("setup", MAX_SETUP);
    if (!setup) return playreply::NO_SETUP;

    std::optional<ServiceLaunchTicket> ticket;
    // The missing-member handler must stay first, since the general one would also take that
    // error. Rejected values and undecodable texts share the second reply.
    try {
        ticket.emplace(*setup, decrypter_);
    } catch (const MissingSignedMember&) {
        return playreply::MISSING_MEMBER;
    } catch (const std::exception&) {
        return playreply::UNDECODABLE_TICKET;
    }

    // The ticket's constructor has already limited this to decimal digits. Comparing numbers makes
    // "007" and "7" the same match.
    const long matchId = std::strtol(ticket->matchId.c_str(), nullptr, 10);
    const std::optional<std::string> automatic = request.queryVariable("auto", MAX_AUTO);
    // An absent, empty or "false" value means a launch by hand, which neither consults nor changes
    // the record. Other texts, even "0", count as automatic.
    if (automatic && !automatic->empty() && *automatic != "false") {
        if (lastAutoLaunch_ && lastAutoLaunch_->matchId == matchId && lastAutoLaunch_->pass == ticket->pass)
            return playreply::REPEATED_AUTO_LAUNCH;
        // Only the latest automatic launch is kept: matches 5, 6 and 5 again all pass, while 5
        // twice in a row is refused.
        lastAutoLaunch_ = AutoLaunch{ticket->pass, matchId};
    }

    // Without an installation (reported once when the service started) nothing can start.
    if (!paths_) return playreply::LAUNCH_FAILED;
    // The pass travels in the client's arguments but never in a log line.
    std::printf("Starting the online client for match %s\n", ticket->matchId.c_str());
    std::fflush(stdout);
    const bool started = launcher_.launch(paths_->onlineClient,
                                          onlineClientArguments(ticket->serverIp, ticket->serverPort, ticket->matchId,
                                                                ticket->userType, ticket->playerId, ticket->pass),
                                          paths_->workDir);
    return started ? playreply::STARTED : playreply::LAUNCH_FAILED;
}

bool Launches::handleUpdate() {
    if (!paths_) return false;
    const bool started = launcher_.launch(paths_->updater, {}, paths_->workDir);
    if (!started) {
        std::printf("The updater could not be started\n");
        std::fflush(stdout);
    }
    return started;
}

std::vector<std::string> onlineClientArguments(const std::string& serverIp, const std::string& serverPort,
                                               const std::string& matchId, const std::string& userType,
                                               const std::string& playerId, const std::string& pass) {
    return {"--server",    serverIp, "--port",          serverPort, "--room_id",     matchId,
            "--user_type", userType, "--online_player", playerId,   "--online_pass", pass};
}
