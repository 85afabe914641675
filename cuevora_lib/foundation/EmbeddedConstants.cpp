#include "foundation/EmbeddedConstants.h"

namespace embedded {

const std::string_view digestPrefix = "rno71thcvzfBVN";
const std::string_view digestValueSuffix = "nN3RWK6aK8";
const std::string_view digestTripleHead = "78GKZvhaCZafI";
const std::string_view digestTripleMiddle = "Teq2Jzhr4ddTGT";
const std::string_view digestIntegerTag = "CpmHG";
const std::string_view digestFloatTag = "o3SARj0";
const std::string_view digestDoubleTag = "eWYqRQ8H";
const std::string_view elementDigestConstant = "b8xg4i15wz72";
const std::string_view venueDigestConstant = "Lq5eNv2cWj8rTa";
const std::string_view surfaceDigestSalt = "Qm4vTz8hWc";
const std::string_view tableDigestSaltHeight = "hK3tRw9zLqa";
const std::string_view tableDigestSaltWidth = "Vx7pQe";
const std::string_view tableDigestSaltFriction = "n2JfY8cTbM5wGq1d";
const std::string_view tableDigestSaltFinal = "Zr6uHs0kPw4yXe";

const unsigned bytesHashShiftLeft = 5;
const unsigned bytesHashShiftRight = 2;

const std::string_view storageKeyMaterial = "kXBIW5WZbPjMuSpNOmZfh0300lJQx51RMPcmwQlj";

const std::string_view webSitePublicKeyPem =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAw+q/enxUoRx7831trq9n\n"
    "XINRsnMqm3gKrofg0jd0CZ7ZQQZqJWc2duql+ELNC8maIRFjMvbsRLw9RMHIbBoM\n"
    "bkIJw3Ans0G6IzR3d69tWtFRKk0XfGKMegMb4lwcJzLdwhqjV0AuC5lNXjJi+Nhl\n"
    "6mEk6k6XEFdKZF7TRH8ER81j/L3ozG8c/1ilAQG+3+Zly2FWUf7O3JIE2nQ9L33Y\n"
    "Kj/dIEsTECQnL3ctzjFdcO/Bet8sx4+1Q95mzpifdfX0+/1LjTdVoVtCOYV+rD4C\n"
    "LrRlY3FeNkniVjjiiKVLbf0C1CdFnOl8P+kzr0BdMJQNgNLhZ8xx7+/RS5Gu19ap\n"
    "DQIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

const std::string_view whitelistContentKey{
    "\x4e\x06\xd0\xbe\xdf\x7c\xd4\xdb\xe1\xf0\x0c\x1b\x3b\x7d\xde\x0a"
    "\x1c\x81\xc8\xfe\x10\x92\xf9\xce\x2f\xc5\xcf\x08\xca\x4f\x43\x24",
    32};

}  // namespace embedded
