// A client for the engine's tests that is killed with SIGKILL: it starts the stand-in browser
// given as its first argument (with the rest as the browser's arguments), makes sure it answers
// (a browser that does not know the command answers with an error), writes "ready" and the
// browser's process id to standard output and then waits to be killed.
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
    if (!engine.start(launch)) return 1;
    const web::CommandResult answer = engine.call("Browser.getVersion", "{}", {}, std::chrono::minutes(2));
    if (!answer.ok && answer.error.find("wasn't found") == std::string::npos) return 1;
    std::printf("ready %d\n", static_cast<int>(engine.processId()));
    std::fflush(stdout);
    for (;;) ::pause();
}
