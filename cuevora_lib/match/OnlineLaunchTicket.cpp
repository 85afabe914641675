/*
 * Turns a signed launch ticket into the values needed to join a match. The length check runs
 * first, then the base class takes the text and the decrypter, and the constructor parses the
 * resulting JSON into text fields. Numbers stay as text until parametros() converts them; only the
 * port's range is checked while reading. Any failure leaves by exception, so a caller never holds
 * a half-read ticket.
 */
#include "match/OnlineLaunchTicket.h"

#include "foundation/AsymetricDecrypter.h"
#include "foundation/EmbeddedConstants.h"
#include "platform/InstallSettings.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pt = boost::property_tree;

namespace {

constexpr std::size_t kSettingBuffer = 4096;
// A PEM public key is well under a kilobyte; anything far larger is not one.
constexpr std::uintmax_t kMaxKeyFile = 64 * 1024;

// Called in the constructor's initializer list, so an oversized text throws before the base class
// receives it.
const std::string& checkedLength(const std::string& texto) {
    if (texto.size() > OnlineLaunchTicket::MAXIMO_TEXTO)
        throw std::runtime_error("Launch ticket longer than " + std::to_string(OnlineLaunchTicket::MAXIMO_TEXTO) +
                                 " characters.");
    return texto;
}

// A value given as a JSON text or number, as its text; an object or array is refused.
std::string leafText(const pt::ptree& document, const char* path) {
    // The dot separates levels, so "server.ip" descends into the "server" object; a missing step
    // makes get_child throw.
    const pt::ptree& node = document.get_child(pt::ptree::path_type(path, '.'));
    if (!node.empty()) throw std::runtime_error(std::string("Launch ticket: \"") + path + "\" is not a value.");
    return node.data();
}

// The C conversion: optional blanks and sign, then leading digits; 0 when there are none.
long long leadingNumber(const std::string& text) {
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise be
    // taken for this call's.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return value < 0 ? LLONG_MIN : LLONG_MAX;
    return value;
}

// Out-of-range numbers are clamped, not wrapped: "3000000000" gives 2147483647, and "12abc" gives
// 12.
std::int32_t toInt32(const std::string& text) {
    const long long value = leadingNumber(text);
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace

OnlineLaunchTicket::OnlineLaunchTicket(const std::string& texto, std::shared_ptr<AsymetricDecrypter> decrypter)
    : SignedToken(checkedLength(texto), std::move(decrypter)) {
    pt::ptree document;
    std::istringstream in(getText());
    pt::read_json(in, document);
    playerId = leafText(document, "playerId");
    matchId = leafText(document, "matchId");
    userType = leafText(document, "userType");
    pass = leafText(document, "pass");
    serverIp = leafText(document, "server.ip");
    serverPort = leafText(document, "server.port");
    // Uses the same conversion as parametros(), so a port accepted here fits its int32: "8080"
    // passes, while "70000" and "abc" (read as 0) throw.
    const long long port = leadingNumber(serverPort);
    if (port < 1 || port > 65535) throw std::runtime_error("Launch ticket: server.port is not a port from 1 to 65535.");
}

OnlineLaunchTicket OnlineLaunchTicket::fromJson(const std::string& texto) {
    return OnlineLaunchTicket(texto, decrypterTicketsInstalacion());
}

OnlineLaunchTicket OnlineLaunchTicket::fromJson(const std::string& texto, std::shared_ptr<AsymetricDecrypter> decrypter) {
    return OnlineLaunchTicket(texto, std::move(decrypter));
}

OnlineLaunchParams OnlineLaunchTicket::parametros() const {
    OnlineLaunchParams parametros;
    parametros.server = serverIp;
    parametros.roomId = toInt32(matchId);
    parametros.playerId = toInt32(playerId);
    parametros.userType = toInt32(userType);
    parametros.password = pass;
    parametros.port = toInt32(serverPort);
    return parametros;
}

std::shared_ptr<AsymetricDecrypter> decrypterTicketsInstalacion() {
    const platform::InstallSetting file = platform::readInstallSetting("web_site_public_key_file", kSettingBuffer);
    // Only an absent or unusable setting selects the built-in key; once a file is named, failing
    // to read it throws instead of falling back.
    if (file.status != platform::InstallSettingStatus::Found || !file.isText || file.bytes.empty())
        return std::make_shared<AsymetricDecrypter>(embedded::webSitePublicKeyPem);
    std::error_code error;
    // The error_code overload does not throw for a missing file, so that case reaches the shared
    // error below. The size is tested before the contents are loaded into memory.
    const auto size = std::filesystem::file_size(file.bytes, error);
    std::ifstream in(file.bytes, std::ios::binary);
    if (error || size > kMaxKeyFile || !in) throw std::runtime_error("Cannot read the public key file " + file.bytes);
    std::ostringstream pem;
    pem << in.rdbuf();
    return std::make_shared<AsymetricDecrypter>(pem.str());
}
