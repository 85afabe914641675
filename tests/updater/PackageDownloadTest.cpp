/*
 * Runs downloadAndVerify against the fixture's local HTTPS server and checks what it leaves
 * behind. A test publishes a package there, sets the server's switches or puts bytes on disk, runs
 * the download, then compares the local file, the recorded requests, the byte counters in the
 * shared state and the window texts. A download is seen as a HEAD followed, if bytes are needed,
 * by a GET, so the request list shows whether it resumed, restarted or retried. The final test
 * calls the text and path helpers directly, with no server.
 */
#include "UpdateFixture.h"

#include "core/PackageDownload.h"

#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

using cuevora::test::readFile;

// Turns a failed download into its message so that a test can compare it with one EXPECT_EQ. A
// download that unexpectedly succeeds gives "no error", which then shows up as a text mismatch.
// Exceptions not derived from std::runtime_error pass through and fail the test.
std::string runFailing(UpdateFixture& f, const DownloadEntry& entry) {
    try {
        downloadAndVerify(f.context, entry, {"1.0", "1.1"});
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

int countOf(const std::vector<PackageRequest>& requests, const std::string& method) {
    int count = 0;
    for (const PackageRequest& request : requests) count += request.method == method;
    return count;
}

TEST(PackageDownloadTest, ResumesAPartialFileAsTheServerAllows) {
    struct Case {
        const char* what;
        std::size_t onDisk;  // bytes of the package already in the local file
        bool acceptRanges;
        bool ignoreRange;
        std::string range;   // the GET's Range header; "none" when no GET is sent
        // What the download adds to state.totalBytes. A package already complete on disk is taken
        // out of the total: 250000 - 250000 leaves 0.
        std::int64_t totalChange;
    };
    const std::size_t size = 250000;
    const Case cases[] = {
        {"nothing on disk", 0, true, false, "", 0},
        {"resumed with 206", 400, true, false, "bytes=400-", 0},
        {"range answered with 200", 400, true, true, "bytes=400-", 0},
        {"no Accept-Ranges", 400, false, false, "", 0},
        {"complete on disk", size, true, false, "none", -static_cast<std::int64_t>(size)},
        {"longer than the package", size + 10, true, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateFixture f;
        const std::string bytes = packageBytes(size);
        const DownloadEntry entry = f.entry("pkg.7z", bytes);
        std::string partial = bytes.substr(0, std::min(c.onDisk, size));
        // The 10 surplus bytes are not part of the package, so a download that kept or appended to
        // this file would fail the content comparison below. The expected GET has no Range and
        // replaces the file.
        if (c.onDisk > size) partial += std::string(c.onDisk - size, 'x');
        // With 0 bytes no file is created, so that row covers a missing file rather than an empty
        // one.
        if (c.onDisk) std::ofstream(f.updates() / "pkg.7z", std::ios::binary) << partial;
        PackageServerSwitches switches;
        switches.acceptRanges = c.acceptRanges;
        switches.ignoreRange = c.ignoreRange;
        f.server.setSwitches(switches);
        f.state.totalBytes = static_cast<std::int64_t>(size);

        downloadAndVerify(f.context, entry, {"1.0", "1.1"});

        EXPECT_EQ(readFile(f.updates() / "pkg.7z"), bytes);
        const auto requests = f.server.requests();
        ASSERT_GE(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "HEAD");
        if (c.range == "none") {
            EXPECT_EQ(requests.size(), 1u);
        } else {
            // ASSERT rather than EXPECT, because requests[1] is read next and would be out of
            // bounds if the GET was not sent.
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].method, "GET");
            EXPECT_EQ(requests[1].range, c.range);
        }
        EXPECT_EQ(f.state.totalBytes, static_cast<std::int64_t>(size) + c.totalChange);
        EXPECT_EQ(f.view.text(UpdaterControl::DetailLine), "pkg.7z: checking integrity");
        EXPECT_EQ(f.view.text(UpdaterControl::SpeedText), "");
    }
}

TEST(PackageDownloadTest, DigestsAreCheckedAndABadFileIsDownloadedOnceMore) {
    const std::string bytes = packageBytes(5000);
    {
        SCOPED_TRACE("upper-case digest");
        UpdateFixture f;
        DownloadEntry entry = f.entry("a.bin", bytes);
        // The cast to unsigned char is needed because std::toupper is undefined for negative char
        // values. The single GET expected below shows that an upper-case digest is accepted at the
        // first check.
        for (char& c : entry.checks["md5"]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        downloadAndVerify(f.context, entry, {"1.0", "1.1"});
        EXPECT_EQ(countOf(f.server.requests(), "GET"), 1);
    }
    // Entries whose check cannot succeed although the server sends the right 5000 bytes: the
    // algorithm name must be in lower case, and the entry's size must match the file.
    struct Bad {
        const char* what;
        bool upperAlgorithm;
        std::int64_t size;
    };
    for (const Bad& bad : {Bad{"algorithm written MD5", true, 5000}, Bad{"size smaller than the file", false, 4000},
                           Bad{"size 0", false, 0}}) {
        SCOPED_TRACE(bad.what);
        UpdateFixture f;
        DownloadEntry entry = f.entry("a.bin", bytes);
        // Replaces the whole map, so the lower-case "md5" key is gone and the digest is found only
        // under "MD5".
        if (bad.upperAlgorithm) entry.checks = {{"MD5", entry.checks["md5"]}};
        entry.size = bad.size;
        f.state.totalBytes = 5000;
        EXPECT_EQ(runFailing(f, entry), "File verification failed. Maximum number of retries reached.");
        EXPECT_EQ(f.view.text(UpdaterControl::DetailLine), "File integrity verification failed for a.bin");
        EXPECT_EQ(countOf(f.server.requests(), "GET"), 2);
        EXPECT_FALSE(std::filesystem::exists(f.updates() / "a.bin"));
        // The entry's size is added to the total once, for the second download, and not again when
        // that one fails too: a size of 4000 gives 9000, a size of 0 leaves 5000.
        EXPECT_EQ(f.state.totalBytes, 5000 + bad.size);
    }
}

TEST(PackageDownloadTest, AConnectionClosedMidFileIsCaughtByTheDigestAndDownloadedAgain) {
    UpdateFixture f;
    const std::string bytes = packageBytes(300000);
    const DownloadEntry entry = f.entry("pkg.7z", bytes);
    PackageServerSwitches switches;
    // The server clears closeAfter on the first GET, so the second one delivers the whole body.
    // That request carries no Range: after a failed digest the download starts from byte 0 instead
    // of resuming at 150000.
    switches.closeAfter = 150000;
    f.server.setSwitches(switches);
    downloadAndVerify(f.context, entry, {"1.0", "1.1"});
    EXPECT_EQ(readFile(f.updates() / "pkg.7z"), bytes);
    const auto requests = f.server.requests();
    EXPECT_EQ(countOf(requests, "GET"), 2);
    EXPECT_EQ(requests.back().range, "");
}

// Acts on the first block of a download, as the window's thread would.
class ActingView : public RecordingView {
public:
    std::function<void()> onFirstBlock;
    void setText(UpdaterControl control, const std::string& text) override {
        RecordingView::setText(control, text);
        if (control == UpdaterControl::DetailLine && text.find("downloading ") != std::string::npos && onFirstBlock) {
            // Moved out and cleared before the call, so a later "downloading " text cannot run the
            // action twice. The explicit nullptr is needed because a moved-from std::function is
            // left in an unspecified state. The base class has released its mutex by now, so the
            // action may use the view.
            auto act = std::move(onFirstBlock);
            onFirstBlock = nullptr;
            act();
        }
    }
};

TEST(PackageDownloadTest, ALocationChangeStartsAgainThereFromTheBytesOnDisk) {
    UpdateFixture f;
    ActingView view;
    // Shares the fixture's state, site and service but writes to the acting view, so f.view sees
    // none of this download's texts.
    UpdateContext context{f.state, view, f.context.site, f.service, f.context.sleepMs};
    const std::string bytes = packageBytes(1000000);
    const DownloadEntry entry = f.entry("pkg.7z", bytes);
    f.state.totalBytes = 1000000;
    view.onFirstBlock = [&] {
        // The new location and the restart flag are set under one lock, so code holding the same
        // mutex sees both or neither.
        std::lock_guard<std::mutex> lock(f.state.serverLocationMutex);
        f.state.serverLocation = "Asia";
        f.state.restartDownload = true;
    };
    downloadAndVerify(context, entry, {"1.0", "1.1"});
    EXPECT_EQ(readFile(f.updates() / "pkg.7z"), bytes);
    const auto requests = f.server.requests();
    // HEAD and GET at Europe, then HEAD and GET at Asia. The second GET starts one block in,
    // because the restart was asked for during the first block and that block stayed on disk.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].location, "Europe");
    EXPECT_EQ(requests[2].method, "HEAD");
    EXPECT_EQ(requests[2].location, "Asia");
    EXPECT_EQ(requests[3].range, "bytes=" + std::to_string(DOWNLOAD_BLOCK_BYTES) + "-");
    // The first attempt's bytes were taken back and counted again when resumed.
    EXPECT_EQ(f.state.downloadedBytes, 1000000);
}

TEST(PackageDownloadTest, ACancelStopsWithinOneBlockAndKeepsTheFile) {
    UpdateFixture f;
    ActingView view;
    UpdateContext context{f.state, view, f.context.site, f.service, f.context.sleepMs};
    const DownloadEntry entry = f.entry("pkg.7z", packageBytes(1000000));
    view.onFirstBlock = [&] { f.state.cancelRequested = true; };
    downloadAndVerify(context, entry, {"1.0", "1.1"});
    // A cancel makes downloadAndVerify return without throwing. The block in hand is still
    // written, and the integrity check is not reached.
    EXPECT_EQ(std::filesystem::file_size(f.updates() / "pkg.7z"), DOWNLOAD_BLOCK_BYTES);
    EXPECT_NE(view.text(UpdaterControl::DetailLine), "pkg.7z: checking integrity");
}

TEST(PackageDownloadTest, FailedRequestsGiveTheirTexts) {
    struct Case {
        const char* what;
        PackageServerSwitches switches;
        std::string text;
    };
    PackageServerSwitches headMissing, getFailing, noLength;
    headMissing.headStatus = 404;
    getFailing.getStatus = 500;
    noLength.headWithoutLength = true;
    // The number in parentheses tells the failing stage: 1 for the HEAD's status, 2 for a HEAD
    // without a length, 3 for the GET's status. Stage 2 therefore reports "[200] OK", the status
    // the server really sent.
    const Case cases[] = {
        {"HEAD 404", headMissing, "Error downloading file(1) a.bin:\n[404] Not Found"},
        {"GET 500", getFailing, "Error downloading file(3) a.bin:\n[500] Internal Server Error"},
        {"no Content-Length", noLength, "Error downloading file(2) a.bin:\n[200] OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateFixture f;
        const DownloadEntry entry = f.entry("a.bin", "bytes");
        f.server.setSwitches(c.switches);
        EXPECT_EQ(runFailing(f, entry), c.text);
    }
    UpdateFixture f;
    const DownloadEntry entry = f.entry("a.bin", "bytes");
    f.context.site.port = 1;  // nothing listens there
    EXPECT_EQ(runFailing(f, entry), "Unable to connect to the server.");
    // The port is right again, but the server's certificate chains to the test authority, which
    // the system does not know. The refused handshake gives the same text as a refused connection.
    f.context.site = UpdateSite{"127.0.0.1", f.server.port(), "", 30};  // system authorities only
    EXPECT_EQ(runFailing(f, entry), "Unable to connect to the server.");
}

TEST(PackageDownloadTest, TextsOfTheDownload) {
    // From 100 upwards the value is divided by 1000 and shown in MB/s with two decimals; below
    // that the fraction is cut off, not rounded, so 99.9 gives 99.
    EXPECT_EQ(formatSpeed(150), "0.15 MB/s");
    EXPECT_EQ(formatSpeed(99.9), "99 KB/s");
    EXPECT_EQ(formatSpeed(100), "0.10 MB/s");
    EXPECT_EQ(formatHttpStatus(206, "Partial Content"), "[206] Partial Content");
    // Values are percent-encoded, including the line feed as %0A, while the slash in the fixed
    // route stays as it is. An empty location or mode leaves its parameter out entirely, as the
    // next check shows.
    EXPECT_EQ(packageRequestPath("a b&.7z", "Europe", {"1.9.0", "1.10 x"}, "beta\n"),
              "/index.php?r=software/getFile&file=a%20b%26.7z&location=Europe&versionFrom=1.9.0&versionTo=1.10%20x"
              "&mode=beta%0A");
    EXPECT_EQ(packageRequestPath("a.7z", "", {"1", "2"}, ""), "/index.php?r=software/getFile&file=a.7z&versionFrom=1&versionTo=2");
}

}  // namespace
