// The launch ticket a web page hands over to start an online match: a text the web site
// signed (one RSA block, base64) that deciphers into JSON with the six launch values:
// {"playerId", "matchId", "userType", "pass", "server": {"ip", "port"}}. Numbers may come as
// JSON numbers or as texts. A ticket is either read whole or refused with an exception.
#pragma once

#include "foundation/SignedToken.h"
#include "match/OnlineLaunchParams.h"

#include <cstddef>
#include <memory>
#include <string>

class OnlineLaunchTicket : public SignedToken {
public:
    /// The longest ticket text read; a longer one is refused before deciphering.
    static constexpr std::size_t MAXIMO_TEXTO = 64u * 1024u;

    /// Reads a ticket with the installation's public key (see decrypterTicketsInstalacion).
    /// Throws the decrypter's error, the JSON parser's error, the property tree's missing-path
    /// error, or std::runtime_error for a text too long or a port outside 1..65535. No error
    /// text holds any deciphered value.
    static OnlineLaunchTicket fromJson(const std::string& texto);
    /// The same with a given decrypter.
    static OnlineLaunchTicket fromJson(const std::string& texto, std::shared_ptr<AsymetricDecrypter> decrypter);

    /// The launch values: the numbers converted as C does (leading digits; 0 when none).
    OnlineLaunchParams parametros() const;

    std::string playerId;
    std::string matchId;
    std::string userType;
    std::string pass;
    std::string serverIp;
    std::string serverPort;

private:
    OnlineLaunchTicket(const std::string& texto, std::shared_ptr<AsymetricDecrypter> decrypter);
};

/// The decrypter of launch tickets: the PEM file that the installation's setting
/// "web_site_public_key_file" names, else the built-in public key. Throws when the named file
/// holds no RSA public key.
std::shared_ptr<AsymetricDecrypter> decrypterTicketsInstalacion();
