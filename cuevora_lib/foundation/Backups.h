// Numbered backups of a user file before it is rewritten: N.1 (newest) to N.k beside the file N.
// Backups are recognised by the literal name N + "." + decimal digits and nothing else, so no
// other file of the folder is ever renamed or deleted. Progress and failures are reported as
// lines of the program's log; nothing here throws for file-system failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// When `condition` answers true and the file exists: deletes the oldest backups until fewer
/// than `maxBackups` (at least 1) remain, renumbers the rest one up (highest first) and copies
/// the file to N.1. An empty condition throws std::bad_function_call.
void backupFile(const std::wstring& path, unsigned maxBackups, const std::function<bool()>& condition);

/// Names (without folder) of the files in `folder` named exactly `name` + "." + one or more
/// decimal digits, in the folder's order; none, after a report, when the folder cannot be read.
std::vector<std::wstring> listBackups(const std::wstring& folder, const std::wstring& name);

/// True when the decimal number after the first name's last "." is greater than the second's.
/// Numbers of any length compare exactly; a name without digits there counts as below every
/// number. Never throws.
bool backupNumberGreater(const std::wstring& first, const std::wstring& second);

/// Renames a file without replacing an existing target; a failure is reported and not thrown.
void renameFile(const std::wstring& source, const std::wstring& target);

/// The file's size in bytes (0 for a folder), or -1 after a report when it cannot be read.
std::int64_t getFileAttributesInfo(const std::wstring& path);
