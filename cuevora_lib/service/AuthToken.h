// The local service's authorisation token: a text the web site signed (one RSA block in base64)
// that deciphers into a JSON record naming the player, the player's login key and the web page
// that confirms them. Any page in the player's browser can reach the service's loopback ports;
// only the web site can make such a token.
#pragma once

#include "foundation/SignedToken.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class AsymetricDecrypter;

/// Why a request carries no usable token; code() is the check's answer (1 no token, 2 a token
/// that does not decode).
class AuthorizationStatus : public std::runtime_error {
public:
    static constexpr int NO_TOKEN = 1;
    static constexpr int UNDECODABLE = 2;

    explicit AuthorizationStatus(int code);
    int code() const { return code_; }

private:
    int code_;
};

class AuthToken : public SignedToken {
public:
    /// Deciphers `base64Text` with `decrypter` and reads the five members as texts (a JSON
    /// number is read as its text). Throws the decrypter's error, the JSON parser's error, or
    /// std::runtime_error for a missing member or one that is an object or array.
    AuthToken(const std::string& base64Text, std::shared_ptr<AsymetricDecrypter> decrypter);

    /// Host name of the web server that confirms the token.
    std::string host;
    /// Path and query of the confirming page on that server.
    std::string page;
    /// TCP port of that server, in decimal.
    std::string port;
    /// The player's id.
    std::string uid;
    /// The player's login key for this login.
    std::string auth;
};

/// The token of an "authorization" header value: the text after "Bearer " (exact, seven
/// characters), decoded; nothing when the value does not begin so. Throws AuthorizationStatus 2
/// when the text does not decode.
std::optional<AuthToken> parseBearerToken(const std::string& value, const std::shared_ptr<AsymetricDecrypter>& decrypter);

/// The token of `text`; throws AuthorizationStatus 2 on any failure.
AuthToken decodeAuthToken(const std::string& text, const std::shared_ptr<AsymetricDecrypter>& decrypter);
