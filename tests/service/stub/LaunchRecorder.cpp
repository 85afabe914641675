// A program the launcher tests start: writes its argument vector (each followed by a zero byte)
// and then its working folder into the file that CUEVORA_LAUNCH_RECORD names, through a
// temporary file renamed into place, so that the test sees the record whole or not at all.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* record = std::getenv("CUEVORA_LAUNCH_RECORD");
    if (!record) return 2;
    std::vector<char> folder(4096);
    if (!getcwd(folder.data(), folder.size())) return 3;
    const std::string partial = std::string(record) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        for (int i = 0; i < argc; ++i) out << argv[i] << '\0';
        out << folder.data();
        if (!out) return 4;
    }
    return std::rename(partial.c_str(), record) == 0 ? 0 : 5;
}
