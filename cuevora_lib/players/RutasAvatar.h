// Where players' avatar images lie: one PNG file per player in the avatar folder of the user's
// profiles, named pub_uid + "_" + digest + "_online.png" for an online account's picture (cached
// after a download) and nickname + ".png" for a local profile. Every name is made a plain file
// name of that folder first, so no profile can point the game at a file elsewhere.
#pragma once

#include <cstdint>
#include <string>

/// Makes `carpeta` the avatar folder (start-up does, once the user folders exist).
void setCarpetaAvatar(const std::wstring& carpeta);
/// The avatar folder: the one start-up set, else "Cuevora/profiles/avatar" in the user's
/// roaming application-data folder.
std::wstring getCarpetaAvatar();

/// The avatar folder + "/" + `nombreArchivo` (UTF-8) made a plain file name of it.
std::wstring rutaEnCarpetaAvatar(const std::string& nombreArchivo);
/// The cached online avatar of the public id `pub_uid` with the digest `avatarHash` (of which
/// only the hexadecimal digits are used).
std::wstring rutaAvatarOnline(std::uint32_t pub_uid, const std::string& avatarHash);

/// Deletes the cached online avatars of the player `id` whose digest is not `hashActual`: the
/// files of the avatar folder named id + "_" + digest + "_online.png" (letters and digits in the
/// digest, the suffix in any letter case), the digest compared exactly. Nothing for an id that
/// is not all decimal digits; files that cannot be listed or deleted are left.
void purgarAvataresAntiguos(const std::string& id, const std::string& hashActual);
