// A client for the engine's tests that is killed with SIGKILL: it starts the stand-in browser
// given as its first argument (with the rest as the browser's arguments), makes sure it answers,
// writes "ready" to standard output and then waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "web/BrowserEngine.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    web::BrowserEngine engine({}, {});
    web::BrowserLaunch launch;
    launch.program = argv[1];
    for (int i = 2; i < argc; ++i) launch.arguments.emplace_back(argv[i]);
    if (!engine.start(launch) || !engine.call("Test.echo").ok) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) ::pause();
}
