// Listing a folder of the installation the way the update steps walk it.
#pragma once

#include <string>
#include <vector>

/// The entries below `folder` (a game path), each as folder + "\" + name, in the file layer's
/// order; a folder comes before its contents. Names beginning with "." (and everything inside
/// such folders) are left out. Folders are listed with `listFolders` or `foldersOnly`; files
/// only without `foldersOnly`, and then only those whose extension (the part after the last
/// ".", or the whole name) equals `extension` ignoring case, when it is not empty. A symbolic
/// link is never followed: it is listed as a file, whatever it leads to, so that deleting a
/// listed folder removes the link and nothing it leads to. A folder that cannot be read adds
/// nothing.
std::vector<std::string> listDirectory(const std::string& folder, const std::string& extension, bool listFolders,
                                       bool foldersOnly);
