#include "core/PackageDownload.h"

#include "core/ManifestRequest.h"
#include "core/Progress.h"
#include "core/SiteTls.h"
#include "core/UpdateContext.h"
#include "core/UpdaterState.h"
#include "core/UpdaterView.h"

#include "foundation/MD5.h"
#include "foundation/TextUtils.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t DIGEST_BLOCK = 5120;
// Samples kept for the speed, and how often it is shown.
constexpr std::size_t SPEED_SAMPLES = 20;
constexpr std::int64_t SPEED_WINDOW_MS = 250;
constexpr std::int64_t SPEED_EVERY_MS = 200;

// A session that can be connected before its first request, so that a failed connection is
// told apart from a failed request.
class PackageSession : public Poco::Net::HTTPSClientSession {
public:
    using HTTPSClientSession::HTTPSClientSession;
    void open() { reconnect(); }
};

int errorCode(const Poco::Exception& error) { return error.code(); }

// The local package file, opened for appending.
class PartialFile {
public:
    explicit PartialFile(const std::string& gamePath) : path_(platform::resolvePath(gamePath)), shown_(gamePath) {
        open("ab");
    }
    ~PartialFile() { close(); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    std::int64_t size() const { return have_; }
    /// Empties the file: the download starts from its first byte.
    void restart() {
        close();
        open("wb");
    }
    bool append(const char* bytes, std::size_t count) { return std::fwrite(bytes, 1, count, file_) == count; }
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    void open(const char* mode) {
        file_ = std::fopen(path_.c_str(), mode);
        if (!file_) throw std::runtime_error("Error writing to file: " + shown_);
        std::fseek(file_, 0, SEEK_END);
        have_ = std::max<std::int64_t>(std::ftell(file_), 0);
    }

    fs::path path_;
    std::string shown_;
    std::FILE* file_ = nullptr;
    std::int64_t have_ = 0;
};

Poco::Net::HTTPRequest packageRequest(const std::string& method, const std::string& path) {
    Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
    request.set("Accept", "*/*");
    request.set("Cache-Control", "no-cache");
    request.set("Pragma", "no-cache");
    request.setContentType("application/x-www-form-urlencoded");
    return request;
}

std::string statusFailure(const char* which, const std::string& name, const Poco::Net::HTTPResponse& response) {
    return std::string("Error downloading file(") + which + ") " + name + ":\n" +
           formatHttpStatus(static_cast<int>(response.getStatus()), response.getReason());
}

bool successful(const Poco::Net::HTTPResponse& response) {
    const int status = static_cast<int>(response.getStatus());
    return status >= 200 && status <= 299;
}

// The Content-Length as a number; false when missing, not a decimal number, or negative.
bool contentLength(const Poco::Net::HTTPResponse& response, std::int64_t& length) {
    if (!response.has(Poco::Net::HTTPMessage::CONTENT_LENGTH)) return false;
    const std::string& text = response.get(Poco::Net::HTTPMessage::CONTENT_LENGTH);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    return error == std::errc() && end == text.data() + text.size() && length >= 0;
}

int percentOf(std::int64_t done, std::int64_t size) {
    if (size <= 0) return 0;
    return static_cast<int>(std::clamp(100.0 / static_cast<double>(size) * static_cast<double>(done), 0.0, 100.0));
}

struct SpeedSample {
    std::int64_t timeMs;
    std::int64_t got;
};

// Speed and time left, from the samples of the last quarter second.
class SpeedMeter {
public:
    explicit SpeedMeter(std::int64_t now) : start_(now) {}

    void add(UpdateContext& context, std::int64_t now, std::int64_t got) {
        samples_.push_back({now, got});
        if ((samples_.size() > SPEED_SAMPLES || now - start_ > SPEED_WINDOW_MS) && samples_.size() > 2)
            samples_.pop_front();
        if (samples_.size() <= 1 || now - start_ <= SPEED_EVERY_MS) return;
        const double seconds = static_cast<double>(samples_.back().timeMs - samples_.front().timeMs) * 0.001;
        const std::int64_t bytes = samples_.back().got - samples_.front().got;
        // Two samples of the same moment tell no speed: the texts stay as they are.
        if (seconds <= 0.0 || bytes <= 0) return;
        context.view.setText(UpdaterControl::SpeedText, formatSpeed(static_cast<double>(bytes) / seconds / 1024.0));
        const double rate = static_cast<float>(bytes) / seconds;
        const double left = std::max(0.0, static_cast<double>(context.state.totalBytes - context.state.downloadedBytes) / rate);
        context.view.setText(UpdaterControl::RemainingText, formatRemainingTime(static_cast<std::int64_t>(left)));
        start_ = now;
    }

private:
    std::deque<SpeedSample> samples_;
    std::int64_t start_;
};

void downloadUntilSettled(UpdateContext& context, const DownloadEntry& entry, const VersionPair& versions) {
    do {
        context.state.restartDownload = false;
        downloadPackageFile(context, entry, versions);
    } while (context.state.restartDownload && !context.state.cancelRequested);
}

}  // namespace

void sleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string formatHttpStatus(int code, const std::string& text) { return "[" + std::to_string(code) + "] " + text; }

std::string packageRequestPath(const std::string& name, const std::string& location, const VersionPair& versions,
                               const std::string& channel) {
    std::string path = "/index.php?r=software/getFile&file=" + urlEncode(name);
    if (!location.empty()) path += "&location=" + urlEncode(location);
    return path + "&versionFrom=" + urlEncode(versions.from) + "&versionTo=" + urlEncode(versions.to) +
           buildModeQuery(channel);
}

std::string formatSpeed(double kbps) {
    char text[64];
    if (kbps >= 100.0)
        std::snprintf(text, sizeof text, "%.2f MB/s", kbps / 1024.0);
    else
        std::snprintf(text, sizeof text, "%d KB/s", static_cast<int>(kbps));
    return text;
}

std::string computeFileMd5(const std::string& path) {
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) return {};
    MD5 digest;
    std::vector<char> block(DIGEST_BLOCK * 64);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (got == 0) break;
        digest.update(block.data(), static_cast<std::uint32_t>(got));
    }
    std::fclose(file);
    return digest.finalize().hexdigest();
}

std::string expectedDigest(const DownloadEntry& entry, const std::string& algorithm) {
    const auto found = entry.checks.find(toLower(algorithm));
    return found == entry.checks.end() ? std::string() : toLower(found->second);
}

bool verifyDownload(const DownloadEntry& entry) {
    const std::string expected = expectedDigest(entry, "md5");
    return !expected.empty() && computeFileMd5(entry.localPath) == expected;
}

void downloadPackageFile(UpdateContext& context, const DownloadEntry& entry, const VersionPair& versions) {
    UpdaterState& state = context.state;
    UpdaterView& view = context.view;
    const std::string location = state.location();
    view.setText(UpdaterControl::DetailLine, entry.name + ": downloading");
    view.setBar(UpdaterControl::FileBar, 0);

    const std::string path = packageRequestPath(entry.name, location, versions, state.updateChannel);
    Poco::Net::Context::Ptr tls = siteTlsContext(context.site);
    // OpenSSL reads ahead into its record buffer: one read from the socket per TLS record rather
    // than two (header, then body). The bytes, and the buffer's size, stay as they were.
    SSL_CTX_set_read_ahead(tls->sslContext(), 1);
    PackageSession session(context.site.host, static_cast<Poco::UInt16>(context.site.port), tls);
    session.setTimeout(Poco::Timespan(context.site.timeoutSeconds, 0));
    session.setKeepAlive(true);
    try {
        session.open();
    } catch (const Poco::Exception&) {
        throw std::runtime_error("Unable to connect to the server.");
    }

    Poco::Net::HTTPResponse head;
    try {
        Poco::Net::HTTPRequest request = packageRequest(Poco::Net::HTTPRequest::HTTP_HEAD, path);
        session.sendRequest(request);
        session.receiveResponse(head);
    } catch (const Poco::Exception& error) {
        throw std::runtime_error("Error downloading the file (1): " + std::to_string(errorCode(error)));
    }
    if (!successful(head)) throw std::runtime_error(statusFailure("1", entry.name, head));
    std::int64_t length = 0;
    if (!contentLength(head, length)) throw std::runtime_error(statusFailure("2", entry.name, head));
    if (head.get("Accept-Ranges", "") != "bytes") {
        std::error_code ignored;
        fs::remove(platform::resolvePath(entry.localPath), ignored);
    }

    PartialFile file(entry.localPath);
    if (file.size() == length) {
        state.totalBytes -= length;
        return;
    }
    if (file.size() > length) file.restart();

    Poco::Net::HTTPRequest request = packageRequest(Poco::Net::HTTPRequest::HTTP_GET, path);
    if (file.size() > 0) request.set("Range", "bytes=" + std::to_string(file.size()) + "-");
    Poco::Net::HTTPResponse response;
    std::istream* body = nullptr;
    try {
        session.sendRequest(request);
        body = &session.receiveResponse(response);
    } catch (const Poco::Exception&) {
        throw std::runtime_error("Error downloading the file (5).");
    }
    if (!successful(response)) throw std::runtime_error(statusFailure("3", entry.name, response));
    if (file.size() > 0 && response.getStatus() != Poco::Net::HTTPResponse::HTTP_PARTIAL_CONTENT) file.restart();

    const std::int64_t have = file.size();
    const std::int64_t remaining = entry.size - have;
    std::int64_t got = 0;
    std::int64_t fileDone = have;
    state.downloadedBytes += have;
    SpeedMeter speed(platform::systemClockMs());
    if (fileDone > 0) {
        const int position = percentOf(fileDone, entry.size);
        // One above first, so that the bar shows the position at once rather than sliding to it.
        if (position < 100) view.setBar(UpdaterControl::FileBar, position + 1);
        view.setBar(UpdaterControl::FileBar, position);
    }

    std::vector<char> block(DOWNLOAD_BLOCK_BYTES + 1);
    while (!state.cancelRequested && !state.restartDownload && got < remaining) {
        const auto want = static_cast<std::streamsize>(std::min<std::int64_t>(remaining - got, DOWNLOAD_BLOCK_BYTES));
        std::streamsize n = 0;
        try {
            body->read(block.data(), want);
            n = body->gcount();
        } catch (const std::exception&) {
            // A broken connection ends the reading; the digest check finds the short file.
            n = 0;
        }
        if (n <= 0) break;
        if (!file.append(block.data(), static_cast<std::size_t>(n))) break;
        state.downloadedBytes += n;
        got += n;
        fileDone += n;
        const int position = percentOf(fileDone, entry.size);
        view.setBar(UpdaterControl::FileBar, position);
        showProgress(view, state.downloadedBytes, state.totalBytes, true);
        view.setText(UpdaterControl::DetailLine, entry.name + ": downloading " + std::to_string(position) + "%");
        speed.add(context, platform::systemClockMs(), got);
        if (n < want) break;
    }
    file.close();
    if (state.restartDownload) state.downloadedBytes -= fileDone;
    view.setText(UpdaterControl::SpeedText, "");
}

void downloadAndVerify(UpdateContext& context, const DownloadEntry& entry, const VersionPair& versions) {
    UpdaterState& state = context.state;
    const fs::path local = platform::resolvePath(entry.localPath);
    std::error_code error;
    // A file that fails its check is deleted and downloaded once more from its first byte.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            if (!fs::remove(local, error) && error)
                throw std::runtime_error("File verification failed. Unable to to delete the file for redownloading.");
            state.totalBytes += entry.size;
        }
        downloadUntilSettled(context, entry, versions);
        if (state.cancelRequested) return;
        context.view.setText(UpdaterControl::DetailLine, entry.name + ": checking integrity");
        if (verifyDownload(entry)) {
            context.view.setText(UpdaterControl::RemainingText, "");
            return;
        }
    }
    context.view.setText(UpdaterControl::DetailLine, "File integrity verification failed for " + entry.name);
    fs::remove(local, error);
    throw std::runtime_error("File verification failed. Maximum number of retries reached.");
}
