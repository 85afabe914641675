// Helpers for tests: where the source tree and its content lie, and scratch folders that
// clean themselves up.
#pragma once

#include <filesystem>
#include <string>

namespace cuevora::test {

/// The repository's root folder (holds data/ and lang/). Read its files directly; never point
/// a loader at it that may write beside what it reads (use contentDir()).
std::filesystem::path sourceDir();

/// A private installation of the repository's content for this program: bin/ (the work folder
/// that "..\data\x" and "..\lang\x" start from), data/, lang/ and datafiles/. Made on first use under the
/// temporary folder and removed when the program ends. Its folders are real and each file is a
/// link to the repository's, so whatever a load writes beside its content (model caches) lands
/// here and never in the checkout; model caches of the checkout (".gmt") are left out, so every
/// program loads the shipped sources. Never write into a file of it: that writes the checkout.
std::filesystem::path contentDir();

/// A fresh empty folder under the system's temporary folder, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes `bytes` to `name` inside the folder and returns the file's full path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

/// Makes `folder` the work folder that relative game paths ("..\data\x") start from, and puts
/// the previous one back when the object dies. Tests of loaders use contentDir() / "bin", so
/// that "..\data\..." and "..\lang\..." name the repository's content.
class WorkFolderScope {
public:
    explicit WorkFolderScope(const std::filesystem::path& folder);
    ~WorkFolderScope();
    WorkFolderScope(const WorkFolderScope&) = delete;
    WorkFolderScope& operator=(const WorkFolderScope&) = delete;

private:
    std::filesystem::path previous_;
};

/// Whole contents of a file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace cuevora::test
