// The launch ticket as the local service reads it: a text the web site signed that deciphers
// into {"playerId", "matchId", "userType", "pass", "server": {"ip", "port"}}. The values become
// the online client's arguments, so each is checked before anything starts: the ip holds only
// host-name or address characters, the port is 1..65535, the ids and user type are decimal,
// and the pass holds no control characters.
#pragma once

#include "foundation/SignedToken.h"

#include <memory>
#include <stdexcept>
#include <string>

class AsymetricDecrypter;

/// A value of the ticket that may not be passed on (the text names the member, not the value).
class BadTicketValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ServiceLaunchTicket : public SignedToken {
public:
    /// Deciphers and reads `base64Text`. Throws MissingSignedMember for a missing member,
    /// BadTicketValue for a value that fails its check, and the decrypter's or the JSON
    /// parser's error for a text that does not decode.
    ServiceLaunchTicket(const std::string& base64Text, std::shared_ptr<AsymetricDecrypter> decrypter);

    std::string playerId;
    std::string matchId;
    std::string userType;
    std::string pass;
    std::string serverIp;
    std::string serverPort;
};
