// The offline program: its assembly (the sound engine, the main window with its renderer, the
// game's sound controller, the content catalogues, its screens and the offline match manager)
// joined to the offline start-up, which runs the game. Its Model thread runs the local loop.
#include "offline/ArranqueOffline.h"
#include "platform/Memory.h"
#include "programa/Programas.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::returnLargeBlocksWhenFreed();
    instalarPiezasPrograma(piezasProgramaOffline());
    // The start-up stops the process-wide threads when the process exits.
    return arranqueOffline(std::vector<std::string>(argv, argv + argc));
}
