// Starting programs for the player. The service runs as a system daemon, but the programs it
// starts must appear on the desktop of the user at the seat's active graphical session and run
// as that user, never as root. The daemon's launcher hands each start to that user's own
// service manager (systemd-run --user --machine=<user>@.host), which gives the program the
// user's graphical-session environment; the direct launcher starts programs as the current
// user (the service's foreground mode and its tests). Programs get an argument vector, never a
// shell line.
#pragma once

#include <optional>
#include <string>
#include <vector>

class UserSessionLauncher {
public:
    virtual ~UserSessionLauncher() = default;
    /// Starts `program` with `arguments` (not counting the program itself) in `workingFolder`;
    /// true when the program was started, false when any step failed.
    virtual bool launch(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& workingFolder) = 0;
};

/// Starts programs as the current user with posix_spawn, in the given working folder, with the
/// current environment. Each child is reaped when it ends.
class DirectLauncher : public UserSessionLauncher {
public:
    bool launch(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder) override;
};

/// Starts programs in the session of the user at seat0's active session, through that user's
/// service manager. Refuses (false) when no one is logged in or the user is root.
class ConsoleSessionLauncher : public UserSessionLauncher {
public:
    bool launch(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder) override;
};

/// The user name of seat0's active session (sd-login); nothing when there is none, it cannot
/// be read, or its user is root.
std::optional<std::string> consoleUserName();

/// The argument vector that starts `program` with `arguments` in `workingFolder` as transient
/// unit of `user`'s service manager: systemd-run --user --machine=<user>@.host --collect
/// --quiet --working-directory=<workingFolder> -- <program> <arguments...>.
std::vector<std::string> systemdRunArguments(const std::string& user, const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& workingFolder);
