// The service's launch routes: "/play" turns a launch ticket the web site signed into the
// online client's command line and starts the client for that match; "/update" starts the
// updater. Both start their program in the player's session, in the installation folder. An
// automatic launch of the same match and pass as the last automatic one is refused, so that a
// page reloaded in the browser does not start the match twice. Launches run one at a time.
#pragma once

#include "service/InstallPaths.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AsymetricDecrypter;
class UserSessionLauncher;
struct ServiceRequest;

/// The reply words of "/play" (the body of its 200 reply); an empty body is a started client.
namespace playreply {
inline constexpr const char* STARTED = "";
inline constexpr const char* REPEATED_AUTO_LAUNCH = "Err6";
inline constexpr const char* LAUNCH_FAILED = "Err8";
inline constexpr const char* UNDECODABLE_TICKET = "Err9";
inline constexpr const char* MISSING_MEMBER = "Err10";
inline constexpr const char* NO_SETUP = "Err11";
}  // namespace playreply

class Launches {
public:
    /// The longest "setup" query variable read.
    static constexpr std::size_t MAX_SETUP = 511;
    /// The longest "auto" query variable read.
    static constexpr std::size_t MAX_AUTO = 255;

    /// `paths` is nothing when the installation could not be read (see installPathsAtStart):
    /// every launch then fails, without a further log line.
    /// The decrypter reads the tickets; `launcher` must outlive this object.
    Launches(std::optional<InstallPaths> paths, std::shared_ptr<AsymetricDecrypter> decrypter,
             UserSessionLauncher& launcher);

    /// Starts the online client for the ticket of `request`'s "setup" variable; the reply body
    /// (playreply). Never throws for bad input.
    std::string handlePlay(const ServiceRequest& request);
    /// Starts the updater without arguments; false when it could not be started (written to
    /// standard output: the route has already answered).
    bool handleUpdate();

private:
    struct AutoLaunch {
        std::string pass;
        long matchId = 0;
    };

    std::optional<InstallPaths> paths_;
    std::shared_ptr<AsymetricDecrypter> decrypter_;
    UserSessionLauncher& launcher_;
    std::mutex playMutex_;
    std::optional<AutoLaunch> lastAutoLaunch_;
};

/// The online client's arguments for a match, one value per element: --server ip --port port
/// --room_id matchId --user_type userType --online_player playerId --online_pass pass.
std::vector<std::string> onlineClientArguments(const std::string& serverIp, const std::string& serverPort,
                                               const std::string& matchId, const std::string& userType,
                                               const std::string& playerId, const std::string& pass);
