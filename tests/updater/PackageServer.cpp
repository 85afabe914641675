/*
 * Serves files held in memory over HTTPS on 127.0.0.1. The constructor writes the certificate
 * files, binds a socket and starts a Poco server, whose Factory makes a Handler for each request.
 * Handlers run on the server's threads and share the Core with the test's thread: under its mutex
 * they record the request and copy out the switches and the file pointer, then they answer without
 * the lock. HEAD and GET follow the same path up to the body. The Core owns the server, which in
 * turn keeps the Core alive through the factory, so the destructor has to break that loop.
 */
#include "PackageServer.h"

#include "online/standin/CertificadosPrueba.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/URI.h>

#include <map>
#include <mutex>
#include <stdexcept>

// State shared by the test's thread and the handler threads. The mutex guards files, switches and
// requests; server is set before the first request can arrive and is not touched by handlers.
struct PackageServer::Core {
    mutable std::mutex mutex;
    // Shared, so that a request reads the bytes without copying them.
    std::map<std::string, std::shared_ptr<const std::string>> files;
    PackageServerSwitches switches;
    std::vector<PackageRequest> requests;
    std::unique_ptr<Poco::Net::HTTPServer> server;
};

namespace {

// 1,048,576 bytes, which fits the int length that sendBytes takes.
constexpr std::size_t WRITE_PIECE = 1 << 20;

class Handler : public Poco::Net::HTTPRequestHandler {
public:
    explicit Handler(std::shared_ptr<PackageServer::Core> core) : core_(std::move(core)) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        PackageRequest record;
        record.method = request.getMethod();
        record.target = request.getURI();
        record.range = request.get("Range", "");
        std::string name;
        // The parameters come back percent-decoded, so a name sent as "a%20b" matches a file
        // stored as "a b". If a key is repeated, its last value counts.
        for (const auto& [key, value] : Poco::URI(request.getURI()).getQueryParameters()) {
            if (key == "file") name = value;
            if (key == "location") record.location = value;
        }
        std::shared_ptr<const std::string> file;
        PackageServerSwitches switches;
        {
            // Recording, copying the switches and finding the file happen under one lock, so a
            // concurrent setSwitches or setFile cannot change an answer halfway. The lock ends
            // before anything is sent, so a slow client does not hold up the others.
            std::lock_guard<std::mutex> lock(core_->mutex);
            core_->requests.push_back(record);
            switches = core_->switches;
            if (const auto it = core_->files.find(name); it != core_->files.end()) file = it->second;
            // Cleared in the shared switches after the local copy was taken: this GET still breaks
            // off, the next one does not.
            if (record.method == "GET") core_->switches.closeAfter.reset();
        }
        const bool head = record.method == "HEAD";
        const int status = head ? switches.headStatus : switches.getStatus;
        // An unknown file gives 404 whatever the switches say; for a known one, a status of 0
        // means a normal answer.
        if (!file || status != 0) {
            response.setStatusAndReason(file ? static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status)
                                              : Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
            response.setContentLength(0);
            response.send();
            return;
        }
        const std::string& content = *file;
        std::size_t from = 0;
        if (switches.acceptRanges) {
            response.set("Accept-Ranges", "bytes");
            if (!switches.ignoreRange && record.range.rfind("bytes=", 0) == 0) {
                // stoull stops at the dash, so "bytes=400-" gives 400. For a file of 250000 bytes
                // the answer is "bytes 400-249999/250000" with a length of 249600. The cap at the
                // file's size keeps the subtraction below from wrapping around.
                from = std::min<std::size_t>(std::stoull(record.range.substr(6)), content.size());
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_PARTIAL_CONTENT);
                response.set("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                  std::to_string(content.size() - 1) + "/" + std::to_string(content.size()));
            }
        }
        const std::size_t size = content.size() - from;
        if (head && switches.headWithoutLength) {
            response.setKeepAlive(false);
            response.send();
            return;
        }
        // The full length is announced even when closeAfter will cut the body short, which lets a
        // client see that bytes are missing. A HEAD gets the same header as a GET and returns
        // before the body.
        response.setContentLength64(static_cast<Poco::Int64>(size));
        std::ostream& out = response.send();
        if (head) return;
        if (switches.closeAfter) {
            out.write(content.data() + from, static_cast<std::streamsize>(std::min(*switches.closeAfter, size)));
            out.flush();
            // Ending the handler with an error drops the connection mid-body.
            throw std::runtime_error("closed mid-file");
        }
        // The header goes out through the response stream; the body is written to the TLS socket
        // in large pieces, past the stream's 4 KiB buffer: full-size TLS records and few system
        // calls on both ends, as a real web server sends them.
        out.flush();
        // Reaching the raw socket depends on Poco's server passing its own request class; with
        // another one the reference cast would throw std::bad_cast.
        Poco::Net::StreamSocket& socket = dynamic_cast<Poco::Net::HTTPServerRequestImpl&>(request).socket();
        for (std::size_t sent = 0; sent < size;) {
            const int piece = static_cast<int>(std::min<std::size_t>(size - sent, WRITE_PIECE));
            // sendBytes may take fewer bytes than offered, so the loop moves on by what it
            // returns. When all is taken, 2,500,000 bytes go out as 1,048,576, 1,048,576 and
            // 402,848.
            const int written = socket.sendBytes(content.data() + from + sent, piece);
            if (written <= 0) return;
            sent += static_cast<std::size_t>(written);
        }
    }

private:
    std::shared_ptr<PackageServer::Core> core_;
};

// Gives every handler a share of the Core. Poco deletes the handler after its request, hence the
// plain new.
class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit Factory(std::shared_ptr<PackageServer::Core> core) : core_(std::move(core)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new Handler(core_);
    }

private:
    std::shared_ptr<PackageServer::Core> core_;
};

}  // namespace

PackageServer::PackageServer() : core_(std::make_shared<Core>()) {
    const auto& certificates = cuevora::test::certificadosPrueba();
    dir_.write("authority.pem", certificates.autoridadPem);
    const auto certificate = dir_.write("server.pem", certificates.servidor.certificadoPem);
    const auto key = dir_.write("server.key", certificates.servidor.clavePem);
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, key.string(),
                                                             certificate.string(), "", Poco::Net::Context::VERIFY_NONE);
    // Port 0 lets the system pick a free port, so several servers can run at once; port() reports
    // the one chosen. 64 is the backlog of waiting connections.
    Poco::Net::SecureServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context);
    // Accepted connections inherit it: the end of a body is not held back waiting for an ACK.
    socket.setNoDelay(true);
    // The HTTPServer takes ownership of the parameters and of the factory, so neither is deleted
    // here.
    auto* params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(4);
    params->setKeepAlive(true);
    core_->server = std::make_unique<Poco::Net::HTTPServer>(new Factory(core_), socket, params);
    core_->server->start();
}

PackageServer::~PackageServer() {
    // Connections are aborted first, so a client that keeps one open does not delay the end of a
    // test.
    core_->server->stopAll(true);
    // The server's handlers hold the core: dropping the server ends that cycle.
    core_->server.reset();
}

int PackageServer::port() const { return core_->server->port(); }

std::string PackageServer::authorityFile() const { return (dir_.path() / "authority.pem").string(); }

void PackageServer::setFile(const std::string& name, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // Replaces the pointer, not the bytes: a handler already sending the old content keeps its own
    // share until it finishes.
    core_->files[name] = std::make_shared<const std::string>(bytes);
}

void PackageServer::setSwitches(const PackageServerSwitches& switches) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->switches = switches;
}

std::vector<PackageRequest> PackageServer::requests() const {
    // Returns a copy taken under the lock. Requests are recorded before they are answered, so a
    // client that has its answer finds its request in the list.
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->requests;
}

void PackageServer::clearRequests() {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->requests.clear();
}
