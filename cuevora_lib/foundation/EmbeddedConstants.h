// The constants that every program of the system carries and that must match byte for byte
// between them: the salts of the value digests, the shifts of the byte hash, the material of the
// storage key of enciphered data files, the web site's RSA public key and the key of its URL
// whitelist.
// They live here, in one place, so that a build can change them together. None of them is a
// secret: anyone holding a program can read them. The salts and the storage key only obscure
// content; the public key only lets the programs read what the web site signed.
#pragma once

#include <string_view>

namespace embedded {

/// Placed in front of the text of every value digest (14 characters).
extern const std::string_view digestPrefix;
/// Appended after the type tag of every number digest (10 characters).
extern const std::string_view digestValueSuffix;
/// First piece of the triple digest (13 characters).
extern const std::string_view digestTripleHead;
/// Between the first and the second number of the triple digest (14 characters).
extern const std::string_view digestTripleMiddle;
/// Follows the encoded value of an integer digest (5 characters).
extern const std::string_view digestIntegerTag;
/// Follows the encoded value of a float digest (7 characters).
extern const std::string_view digestFloatTag;
/// Follows the encoded value of a double digest (8 characters).
extern const std::string_view digestDoubleTag;

/// Mixed into the content digest of every game element (12 lowercase letters and digits).
extern const std::string_view elementDigestConstant;
/// Mixed into the content digest of every venue, between the element digest and the sponsors' (14 characters).
extern const std::string_view venueDigestConstant;
/// Mixed into the digest of every surface type, between its restitution and rotation (10 characters).
extern const std::string_view surfaceDigestSalt;
/// Mixed into the table digest after the cushion height (11 characters), after the playing
/// width (6), after the cloth friction multiplier (16), and in front of the whole (14).
extern const std::string_view tableDigestSaltHeight;
extern const std::string_view tableDigestSaltWidth;
extern const std::string_view tableDigestSaltFriction;
extern const std::string_view tableDigestSaltFinal;

/// Left shift of each mixing step of the byte hash.
extern const unsigned bytesHashShiftLeft;
/// Right shift of each mixing step of the byte hash.
extern const unsigned bytesHashShiftRight;

/// Text from which the 32-byte storage key of enciphered data files is derived at run time.
extern const std::string_view storageKeyMaterial;

/// The web site's RSA public key (2048 bits, PEM "PUBLIC KEY", 451 characters). Tokens and
/// tickets signed with the matching private key are read with it.
extern const std::string_view webSitePublicKeyPem;

/// The 32-byte AES-256 key of the rule list in the web site's signed URL whitelist; the web
/// site enciphers with the same key.
extern const std::string_view whitelistContentKey;

}  // namespace embedded
