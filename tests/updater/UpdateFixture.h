// A temporary installation for the update steps' tests: its bin/ folder is the work folder and
// updates/ holds the packages; a recording window, a scripted local service and waits that
// only count. Downloads go to a package server on 127.0.0.1 trusted through its test authority.
#pragma once

#include "PackageServer.h"
#include "RecordingView.h"

#include "core/UpdateContext.h"
#include "core/UpdateManifest.h"
#include "core/UpdaterState.h"
#include "foundation/MD5.h"
#include "platform/ChildProcess.h"
#include "platform/ServiceControl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

/// A local service whose state the test scripts; it records the calls it gets.
class FakeService : public platform::ServiceController {
public:
    platform::ServiceState current = platform::ServiceState::Running;
    /// What a stop leaves behind (Pending: it never finishes stopping).
    platform::ServiceState afterStop = platform::ServiceState::Stopped;
    platform::ServiceRequest stopAnswer = platform::ServiceRequest::Accepted;
    platform::ServiceRequest startAnswer = platform::ServiceRequest::Accepted;
    std::vector<std::string> calls;

    platform::ServiceState state() override { return current; }
    platform::ServiceRequest stop() override {
        calls.push_back("stop");
        if (stopAnswer == platform::ServiceRequest::Accepted && current != platform::ServiceState::NotInstalled)
            current = afterStop;
        return stopAnswer;
    }
    platform::ServiceRequest start() override {
        calls.push_back("start");
        if (startAnswer == platform::ServiceRequest::Accepted) current = platform::ServiceState::Running;
        return startAnswer;
    }
};

/// The text of the std::runtime_error `action` raises, or "no error".
inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

inline std::string md5Of(const std::string& bytes) {
    MD5 digest;
    digest.update(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return digest.finalize().hexdigest();
}

/// Bytes that differ from position to position.
inline std::string packageBytes(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t value = seed * 2654435761u;
    for (char& c : bytes) {
        value = value * 1103515245u + 12345u;
        c = static_cast<char>(value >> 16);
    }
    return bytes;
}

// Packs `files` (name -> bytes) with 7zr into `archive`; extra arguments go before the names.
inline void pack(const std::filesystem::path& folder, const std::map<std::string, std::string>& files, const std::filesystem::path& archive,
          const std::vector<std::string>& extra = {}) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
        names.push_back(name);
    }
    std::vector<std::string> arguments = {"a", "-bd", archive.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), names.begin(), names.end());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const platform::ChildResult result = platform::runChild(DEFAULT_EXTRACTOR, arguments, platform::ChildOutput::Discard);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << archive;
}

class UpdateFixture {
public:
    UpdateFixture()
        : installation_((dir_.path() / "install").string()),
          work_((std::filesystem::create_directories(dir_.path() / "install/bin"),
                 std::filesystem::create_directories(dir_.path() / "install/updates"), dir_.path() / "install/bin")),
          context{state, view, site(), service, [this](int ms) { waitedMs += ms; }} {
        state.serverLocation = "Europe";
    }

    /// A package entry for `bytes` served under `name`, with its MD5 digest.
    DownloadEntry entry(const std::string& name, const std::string& bytes, const std::string& action = "copy") {
        server.setFile(name, bytes);
        DownloadEntry entry;
        entry.name = name;
        entry.localPath = "..\\updates\\" + name;
        entry.action = action;
        entry.size = static_cast<std::int64_t>(bytes.size());
        entry.checks["md5"] = md5Of(bytes);
        return entry;
    }

    std::filesystem::path root() const { return installation_; }
    std::filesystem::path updates() const { return root() / "updates"; }

    PackageServer server;
    UpdaterState state;
    RecordingView view;
    FakeService service;
    int waitedMs = 0;

private:
    UpdateSite site() const {
        UpdateSite site;
        site.host = "127.0.0.1";
        site.port = server.port();
        site.caFile = server.authorityFile();
        site.timeoutSeconds = 30;
        return site;
    }

    cuevora::test::TempDir dir_;
    std::filesystem::path installation_;
    cuevora::test::WorkFolderScope work_;

public:
    UpdateContext context;
};
