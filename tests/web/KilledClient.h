// A client program of the tests that starts a browser through the engine and is then killed
// with SIGKILL; this process becomes the orphaned browser's parent, so whether the browser ended
// with its client is seen by collecting its wait status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Esperas.h"

extern char** environ;

namespace cuevora::test {

/// Starts the client with `browser` and its `arguments`, kills the client once its browser has
/// answered, and expects the browser to end within `bound`; a browser left running is killed.
inline void expectBrowserEndsWithKilledClient(const std::string& browser, const std::vector<std::string>& arguments,
                                             std::chrono::milliseconds bound) {
    // Orphans of this process become its children, so the browser's end can be collected here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> words = {ENGINE_CLIENT_PROGRAM, browser};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t client = 0;
    const int spawned = ::posix_spawn(&client, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0);

    std::string said;
    pollfd watch{out[0], POLLIN, 0};
    while (said.find('\n') == std::string::npos && ::poll(&watch, 1, static_cast<int>(bound.count())) > 0) {
        char piece[64];
        const ssize_t got = ::read(out[0], piece, sizeof piece);
        if (got <= 0) break;
        said.append(piece, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    ::kill(client, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    ASSERT_EQ(said.rfind("ready ", 0), 0u) << said;
    const pid_t browserPid = static_cast<pid_t>(std::atoi(said.c_str() + 6));
    ASSERT_GT(browserPid, 0);

    pid_t collected = 0;
    EXPECT_TRUE(esperarQue(
        [&] {
            collected = ::waitpid(browserPid, &status, WNOHANG);
            return collected == browserPid;
        },
        bound))
        << "the browser outlived its client";
    if (collected != browserPid) {
        ::kill(-browserPid, SIGKILL);
        ::waitpid(browserPid, &status, 0);
    }
}

}  // namespace cuevora::test
