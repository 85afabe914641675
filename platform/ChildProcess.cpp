#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {
namespace {

// Closes its descriptors when it goes.
struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
    void closeEnd(int which) {
        if (ends[which] >= 0) ::close(ends[which]);
        ends[which] = -1;
    }
};

}  // namespace

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments, ChildOutput output) {
    ChildResult result;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    Pipe pipe;
    if (output == ChildOutput::Capture && ::pipe2(pipe.ends, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return result;
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output == ChildOutput::Discard)
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (output == ChildOutput::Capture) ::posix_spawn_file_actions_adddup2(&actions, pipe.ends[1], STDOUT_FILENO);

    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    result.started = true;

    if (output == ChildOutput::Capture) {
        pipe.closeEnd(1);
        char piece[4096];
        for (;;) {
            const ssize_t got = ::read(pipe.ends[0], piece, sizeof piece);
            if (got > 0) result.output.append(piece, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR) break;
        }
    }
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended == child && WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace platform
