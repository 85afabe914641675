/*
 * Reads a launch ticket and checks its values before they can become program arguments. The base
 * class deciphers the text, the constructor copies the members out of the JSON, and require turns
 * a failed check into BadTicketValue.
 */
#include "service/ServiceLaunchTicket.h"

#include "service/SignedJson.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>

namespace {

bool isDecimal(const std::string& text) {
    // Eighteen digits fit in a signed 64-bit integer.
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Host names, IPv4 and IPv6 addresses (with or without brackets).
bool isHostOrAddress(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
}

// The length test runs before std::stoi, which therefore sees at most 99999 and cannot throw.
bool isPort(const std::string& text) { return isDecimal(text) && text.size() <= 5 && std::stoi(text) >= 1 && std::stoi(text) <= 65535; }

bool hasNoControlCharacters(const std::string& text) {
    // The cast lets bytes from 0x80 up, as in UTF-8 text, pass where char is signed.
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

void require(bool holds, const char* member) {
    if (!holds) throw BadTicketValue(std::string("launch ticket: bad value of \"") + member + "\"");
}

}  // namespace

ServiceLaunchTicket::ServiceLaunchTicket(const std::string& base64Text, std::shared_ptr<AsymetricDecrypter> decrypter)
    : SignedToken(base64Text, std::move(decrypter)) {
    const boost::property_tree::ptree document = parseSignedJson(getText());
    playerId = signedJsonText(document, "playerId");
    matchId = signedJsonText(document, "matchId");
    userType = signedJsonText(document, "userType");
    pass = signedJsonText(document, "pass");
    serverIp = signedJsonText(document, "server.ip");
    serverPort = signedJsonText(document, "server.port");
    // Checks start after all members are read, so a ticket with both a bad and a missing member
    // reports the missing one.
    require(isDecimal(playerId), "playerId");
    require(isDecimal(matchId), "matchId");
    require(isDecimal(userType), "userType");
    require(hasNoControlCharacters(pass), "pass");
    require(isHostOrAddress(serverIp), "server.ip");
    require(isPort(serverPort), "server.port");
}
