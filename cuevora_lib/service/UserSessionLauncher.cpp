/*
 * Two ways to start a program share one posix_spawn helper. The direct way spawns the program
 * itself and leaves a detached thread waiting for its exit. The console way looks up the user at
 * the seat, builds a systemd-run command for that user and waits for this command to end, so its
 * result covers the hand-over, not the program's own run. Failures end as a line on standard
 * output and false.
 */
#include "service/UserSessionLauncher.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kSystemdRun = "systemd-run";

// Starts `argv` (argv[0] the program; searched in PATH when `searchPath`) in `workingFolder`;
// the child's id, or nothing after a line on standard output.
std::optional<pid_t> spawn(const std::vector<std::string>& argv, const std::string& workingFolder, bool searchPath) {
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    // The pointers borrow from `argv`, which must stay unchanged until the spawn call returns; the
    // cast only satisfies the C signature.
    for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child alone, so the service keeps its own. An empty folder
    // means the child inherits the current one.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = 0;
    const int error = searchPath ? posix_spawnp(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ)
                                 : posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (error != 0) {
        std::printf("Error %d starting %s: %s\n", error, argv[0].c_str(), std::strerror(error));
        std::fflush(stdout);
        return std::nullopt;
    }
    return child;
}

// Blocks until the child ends. Gives -1 both when waiting fails and when a signal killed the
// child; an interrupted wait is repeated.
int waitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool DirectLauncher::launch(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingFolder) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::optional<pid_t> child = spawn(argv, workingFolder, false);
    if (!child) return false;
    // The program runs on; a thread of its own collects its exit so that no zombie stays.
    std::thread([pid = *child] { waitForExit(pid); }).detach();
    return true;
}

bool ConsoleSessionLauncher::launch(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& workingFolder) {
    const std::optional<std::string> user = consoleUserName();
    if (!user) {
        std::printf("No user is logged in at the seat: %s not started\n", program.c_str());
        std::fflush(stdout);
        return false;
    }
    // "/" is the folder of systemd-run itself; the program's folder travels inside the argument
    // vector.
    const std::optional<pid_t> child = spawn(systemdRunArguments(*user, program, arguments, workingFolder), "/", true);
    if (!child) return false;
    // systemd-run returns once the user's service manager has started the unit (or refused it).
    const int exitCode = waitForExit(*child);
    if (exitCode != 0) {
        std::printf("systemd-run failed with code %d starting %s\n", exitCode, program.c_str());
        std::fflush(stdout);
        return false;
    }
    return true;
}

std::optional<std::string> consoleUserName() {
    char* session = nullptr;
    uid_t uid = 0;
    // The session name is allocated for the caller and must be freed, though only the user id is
    // needed here.
    if (sd_seat_get_active("seat0", &session, &uid) < 0) return std::nullopt;
    std::free(session);
    if (uid == 0) return std::nullopt;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes serve then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user id without an entry counts as success with `found` null, so both are tested. The name
    // lies in `buffer` and is copied before that goes.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return std::nullopt;
    return std::string(found->pw_name);
}

std::vector<std::string> systemdRunArguments(const std::string& user, const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& workingFolder) {
    // For user "player" the third element is "--machine=player@.host". The "--" ends systemd-run's
    // options, so program arguments that begin with a dash reach the program untouched.
    std::vector<std::string> argv{kSystemdRun,
                                  "--user",
                                  "--machine=" + user + "@.host",
                                  "--collect",
                                  "--quiet",
                                  "--working-directory=" + workingFolder,
                                  "--",
                                  program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}
