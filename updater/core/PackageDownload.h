// Package downloads: each package of a step is fetched over HTTPS into the updates folder,
// resuming a partial file with a Range request, while the window shows the file's and the
// run's progress, the speed and the time left; the finished file must match the manifest's
// MD5 digest, and is downloaded once more when it does not.
#pragma once

#include "core/UpdateManifest.h"

#include <cstdint>
#include <string>

struct UpdateContext;

/// Bytes read from the connection at a time.
inline constexpr std::size_t DOWNLOAD_BLOCK_BYTES = 102400;

/// Downloads and verifies one package. Returns quietly when cancelled (the file stays); throws
/// std::runtime_error with the text the player is shown on failure.
void downloadAndVerify(UpdateContext& context, const DownloadEntry& entry, const VersionPair& versions);

/// One download attempt at the location chosen now.
void downloadPackageFile(UpdateContext& context, const DownloadEntry& entry, const VersionPair& versions);

/// The file's MD5 digest in lower-case hexadecimal, or "" when it cannot be read.
std::string computeFileMd5(const std::string& path);

/// The entry's digest for `algorithm` (looked up in lower case among the names as written),
/// in lower case; "" when there is none.
std::string expectedDigest(const DownloadEntry& entry, const std::string& algorithm);

/// The local file's digest equals the expected "md5" digest.
bool verifyDownload(const DownloadEntry& entry);

/// "[" + code + "] " + text.
std::string formatHttpStatus(int code, const std::string& text);

/// The package request: "/index.php?r=software/getFile&file=" + name, "&location=" + location
/// when there is one, "&versionFrom=", "&versionTo=" and the channel's mode; values percent-encoded.
std::string packageRequestPath(const std::string& name, const std::string& location, const VersionPair& versions,
                               const std::string& channel);

/// The speed text for `kbps` kilobytes per second: "0.15 MB/s" from 100 KB/s on, else "99 KB/s".
std::string formatSpeed(double kbps);
