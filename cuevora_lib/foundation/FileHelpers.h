// File and folder helpers shared by the loaders: whole-file reads, the length-prefixed strings
// of the program's record files, existence tests, finding a file in folders, splitting paths
// and listing folders. Paths are game paths: "\" or "/" separated, relative to the work folder,
// matched ignoring case when the exact name is missing (platform/Paths.h). Paths built here
// join with "/". Narrow paths are UTF-8; wide paths hold code points. Stateless, any thread.
#pragma once

#include "foundation/ByteVector.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ByteCursor;

/// Copies the file the opener gives (null: none) to `out` in blocks of 2048 bytes and closes
/// it; the number of bytes copied.
std::uint64_t readFileToStream(const std::function<std::FILE*()>& opener, std::ostream& out);

/// Replaces `bytes` with the whole file; the byte count, 0 (and no bytes) when it cannot open.
std::uint64_t readFileToBytes(const std::wstring& path, ByteVector& bytes);

/// Writes the text as a 4-byte little-endian signed length followed by its bytes.
void writeStringBinary(const std::string& text, std::FILE* file);

/// Reads a string written by `writeStringBinary` into `text`. Raises "String to be read is
/// longer than the limit established." when `limit` is not 0 and the length (unsigned) exceeds
/// it, "Negative length in read string." for a negative length, "Unexpected end of file in
/// read string." when the length cannot be read, and "String to be read is longer than the
/// rest of the file." when the file ends before the text does. `text` is unchanged on error.
void readStringBinary(std::string& text, std::FILE* file, std::uint32_t limit);

/// Appends the text to `out` as `writeStringBinary` writes it to a file.
void writeStringBinary(const std::string& text, ByteVector& out);

/// Reads, at the cursor, a string written by `writeStringBinary`, with the errors of the file
/// reader; a length running past the cursor's bytes raises BadRecord "String to be read is
/// longer than the rest of the file." before anything is allocated.
std::string readStringBinary(ByteCursor& cursor, std::uint32_t limit);

/// Writes `bytes` to a new temporary file beside `target` (a native path) and renames it over
/// the target, so that a failure part-way (full disk, crash, power loss) leaves the old file
/// whole and no truncated one; a replaced file keeps its permissions. False when any step
/// fails (the temporary file is then removed).
bool replaceFileContents(const std::filesystem::path& target, std::string_view bytes);

/// True when the path opens as a file for reading.
bool fileExists(const std::string& path);

/// folder + "/" + name for the first folder, in list order, where that file opens; else empty.
std::wstring findFileInFolders(const std::wstring& name, const std::vector<std::wstring>& folders);

/// `findFileInFolders` over each folder followed by all its subfolders at any depth (a folder
/// before its subfolders, the given folders in their order); empty for an empty name or list.
std::wstring findFileInFolderTree(const std::wstring& name, const std::vector<std::wstring>& folders);

/// The part after the last "\" or "/"; without its extension (from the name's last ".")
/// unless `keepExtension`.
std::string getFileName(const std::string& path, bool keepExtension);
/// The same for a wide path.
std::wstring getFileNameW(const std::wstring& path, bool keepExtension);

/// `nombre` made safe as one file name inside a folder: "/", "\", NUL and other control
/// characters become "_", and so do the second "." of every ".." and a lone ".", so the name
/// can neither leave the folder nor name a folder. Other bytes, UTF-8 included, stay.
std::string componenteNombreArchivo(const std::string& nombre);

/// The absolute folder of the path, without the separator before the file part; the whole
/// absolute path when the path ends with a separator; empty for an empty path.
std::string getFolderOfPath(const std::string& path);
/// The same for a wide path.
std::wstring getFolderOfPathW(const std::wstring& path);

/// Appends folder + "/" + name for the folder's entries, sorted as Windows lists them and
/// skipping names that begin with ".": folders (when `foldersOnly`; never those whose names
/// begin with an excluded prefix) or files whose extension equals `extension` ignoring case
/// (otherwise). With `recursive`, descends into each such folder right after adding it.
/// Returns 0, also when the folder cannot be opened, or the errno that ended a listing early.
int listFolder(const std::string& extension, bool foldersOnly, bool recursive,
               const std::vector<std::string>& excludedPrefixes, std::vector<std::string>& output,
               const std::string& folder);
/// The same for wide paths.
int listFolderW(const std::wstring& extension, bool foldersOnly, bool recursive,
                const std::vector<std::wstring>& excludedPrefixes, std::vector<std::wstring>& output,
                const std::wstring& folder);
