// A scratch shader tree for tests that build programs from altered shader sources.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "support/TestSupport.h"

namespace cuevora::test {

/// A work folder whose "../data/common/shaders/" holds the shipped shaders, less `sinCopiar`, with
/// `propios` (name, text) written over them; the work folder is the tree's "bin".
struct ArbolShaders {
    TempDir raiz;
    std::unique_ptr<WorkFolderScope> trabajo;
    ArbolShaders(std::initializer_list<const char*> sinCopiar,
                 std::initializer_list<std::pair<const char*, const char*>> propios) {
        const std::filesystem::path shaders = raiz.path() / "data/common/shaders";
        std::filesystem::create_directories(shaders);
        std::filesystem::create_directories(raiz.path() / "bin");
        for (const auto& e : std::filesystem::directory_iterator(sourceDir() / "data/common/shaders")) {
            const std::string nombre = e.path().filename().string();
            if (std::find(sinCopiar.begin(), sinCopiar.end(), nombre) == sinCopiar.end() && e.is_regular_file())
                std::filesystem::copy_file(e.path(), shaders / nombre);
        }
        for (const auto& [nombre, texto] : propios) std::ofstream(shaders / nombre, std::ios::trunc) << texto;
        trabajo = std::make_unique<WorkFolderScope>(raiz.path() / "bin");
    }
};

}  // namespace cuevora::test
