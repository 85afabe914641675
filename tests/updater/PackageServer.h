// A stand-in for the web site's package downloads, for tests: an HTTPS server (POCO) on
// 127.0.0.1 on a free port with a certificate of the test authority. It answers HEAD and GET of
// "/index.php?r=software/getFile&file=<name>..." with the file's bytes, honours "Range: bytes=N-"
// with 206, and has switches for the ways a real server can differ. Every request is recorded.
#pragma once

#include "support/TestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PackageRequest {
    std::string method;
    /// The path and query as sent.
    std::string target;
    /// The Range header, empty when none was sent.
    std::string range;
    /// The query's "location", "file", "versionFrom" and "versionTo".
    std::string location;
};

/// How the server answers; changed by a test between requests.
struct PackageServerSwitches {
    /// Sends "Accept-Ranges: bytes" (and honours Range).
    bool acceptRanges = true;
    /// Answers a Range request with 200 and the whole file.
    bool ignoreRange = false;
    /// Leaves Content-Length out of the HEAD answer.
    bool headWithoutLength = false;
    /// Answers HEAD, or GET, with this status and no body (0: normally).
    int headStatus = 0;
    int getStatus = 0;
    /// Closes the connection after this many body bytes of the next GET (then clears itself).
    std::optional<std::size_t> closeAfter;
};

class PackageServer {
public:
    PackageServer();
    ~PackageServer();
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    int port() const;
    /// The PEM file of the authority the server's certificate chains to.
    std::string authorityFile() const;

    void setFile(const std::string& name, const std::string& bytes);
    void setSwitches(const PackageServerSwitches& switches);
    std::vector<PackageRequest> requests() const;
    void clearRequests();

    struct Core;

private:
    cuevora::test::TempDir dir_;
    std::shared_ptr<Core> core_;
};
