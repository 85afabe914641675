#include "core/ManifestRequest.h"

#include "core/SiteTls.h"
#include "core/UpdaterState.h"

#include "foundation/TextUtils.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "platform/RootCertificates.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLException.h>

#include <cstdio>
#include <istream>
#include <memory>
#include <stdexcept>

namespace {

// The channel file held at most 511 bytes and its zero.
constexpr std::size_t CHANNEL_BYTES = 511;
constexpr std::size_t SETTING_BUFFER = 1024;
// The body is copied in pieces of this size.
constexpr std::size_t READ_PIECE = 8192;

std::string textSetting(const char* name) {
    const platform::InstallSetting setting = platform::readInstallSetting(name, SETTING_BUFFER);
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText) return {};
    return setting.bytes;
}

void readBody(std::istream& in, std::string& out) {
    char piece[READ_PIECE];
    for (;;) {
        in.read(piece, sizeof piece);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        if (out.size() + got > MAX_MANIFEST_BYTES) throw std::runtime_error("the answer is larger than the updater accepts");
        out.append(piece, got);
    }
    if (in.bad()) throw std::runtime_error("the answer broke off");
}

}  // namespace

UpdateSite updateSiteFromInstallation() {
    UpdateSite site;
    if (std::string host = textSetting("members_site_host"); !host.empty()) {
        if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
            try {
                site.port = std::stoi(host.substr(colon + 1));
                host.resize(colon);
            } catch (const std::exception&) {
                // Not a port: the whole text is the host.
            }
        }
        site.host = host;
    }
    site.caFile = textSetting("members_site_ca_file");
    return site;
}

void readUpdateChannel(UpdaterState& state) {
    state.updateChannel.clear();
    std::FILE* file = platform::openFile("./_test", "rb");
    if (!file) return;
    char bytes[CHANNEL_BYTES];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    std::string text(bytes, got);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    // Read as text: a carriage return before a line feed is dropped.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') state.updateChannel += text[i];
}

std::string buildModeQuery(const std::string& channel) {
    return channel.empty() ? std::string() : "&mode=" + urlEncode(channel);
}

Poco::Net::Context::Ptr siteTlsContext(const UpdateSite& site) {
    const std::string authorities = site.caFile.empty() ? platform::systemCaBundlePath().string() : site.caFile;
    // Strict: the server must present a certificate that verifies, for its host name.
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", authorities,
                                                             Poco::Net::Context::VERIFY_STRICT, 9, false);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    return context;
}

bool fetchUpdateManifest(const UpdateSite& site, const std::string& channel, std::string& out) {
    const std::string path = MANIFEST_REQUEST_PATH + buildModeQuery(channel);
    try {
        Poco::Net::HTTPSClientSession session(site.host, static_cast<Poco::UInt16>(site.port), siteTlsContext(site));
        session.setTimeout(Poco::Timespan(site.timeoutSeconds, 0));

        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, path, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentLength(0);
        session.sendRequest(request);
        Poco::Net::HTTPResponse response;
        std::istream& body = session.receiveResponse(response);
        readBody(body, out);
        return response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK;
    } catch (const Poco::Net::SSLException& error) {
        throw std::runtime_error("HTTPS Error: " + std::string(error.name()) + "\n" + error.message());
    } catch (const Poco::Exception& error) {
        throw std::runtime_error("Error retrieving data: " + error.displayText());
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("Error retrieving data: ") + error.what());
    }
}
