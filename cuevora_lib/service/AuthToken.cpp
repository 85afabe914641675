/*
 * Deciphers a signed text into its login members and folds every decoding failure into a single
 * status. parseBearerToken strips the header prefix and passes the rest to decodeAuthToken, which
 * builds the AuthToken; the base class runs first, so getText() is ready when the JSON is parsed.
 */
#include "service/AuthToken.h"

#include "service/SignedJson.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace {

constexpr std::string_view kBearer = "Bearer ";

}  // namespace

AuthorizationStatus::AuthorizationStatus(int code)
    : std::runtime_error("authorization failed with code " + std::to_string(code)), code_(code) {}

AuthToken::AuthToken(const std::string& base64Text, std::shared_ptr<AsymetricDecrypter> decrypter)
    : SignedToken(base64Text, std::move(decrypter)) {
    const boost::property_tree::ptree document = parseSignedJson(getText());
    host = signedJsonText(document, "host");
    page = signedJsonText(document, "page");
    port = signedJsonText(document, "port");
    uid = signedJsonText(document, "uid");
    auth = signedJsonText(document, "auth");
}

std::optional<AuthToken> parseBearerToken(const std::string& value, const std::shared_ptr<AsymetricDecrypter>& decrypter) {
    // The prefix is matched case-sensitively. A value shorter than it, such as "Bearer" without
    // the blank, compares unequal and gives nothing.
    if (value.compare(0, kBearer.size(), kBearer) != 0) return std::nullopt;
    return decodeAuthToken(value.substr(kBearer.size()), decrypter);
}

AuthToken decodeAuthToken(const std::string& text, const std::shared_ptr<AsymetricDecrypter>& decrypter) {
    try {
        return AuthToken(text, decrypter);
    } catch (const std::exception&) {
        throw AuthorizationStatus(AuthorizationStatus::UNDECODABLE);
    }
}
