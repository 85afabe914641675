// Loaded dictionaries kept for the process, so that a dictionary loaded again (every rule set
// loads its texts at every match start, and a drill set at every drill restart) is not read
// and parsed again while its files stay as they were. A kept dictionary is given again only
// when every file its load read or tried to read (the language file, the English fallback and
// their includes) still resolves to the same file with the same inode, mode, size,
// modification and status-change times, and a file that was missing is still missing in an
// unchanged folder; any change reads the files again. A load that finds a file written less
// than two seconds before it started is not kept, since that file may have been written while
// it was read (or within one tick of a coarse file clock). The check costs one stat call per
// file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/StringsStore.h"

/// StringsStore::load(main, fallback) through the process's cache: the kept dictionary when
/// none of its files changed, else a fresh load (kept for next time). Throws as the load does;
/// a failed load is not kept. Safe to call from several threads; the files are read without
/// holding the cache's lock.
StringsStore loadDictionaryCached(const std::wstring& main, const std::wstring& fallback);

/// The dictionary of the language folder `folder` (a game path): getLanguageFile(folder) loaded
/// over getDefaultLanguageFile(folder), through the process's cache. Besides the files read, the
/// current language's file and the English file of the folder are checked, so that a language
/// change or a language file added or removed picks the files again. Throws as those calls and
/// the load do.
StringsStore loadLanguageDictionaryCached(const std::string& folder);

/// Forgets every kept dictionary.
void clearDictionaryCache();

/// How many dictionaries the cache keeps at most; a new one beyond that empties it first.
inline constexpr std::size_t maxCachedDictionaries = 256;

/// While an object lives, every file that a dictionary load on the calling thread reads or tries
/// to read (a main file, a fallback, an include) is added to `files` as an absolute path, in
/// reading order. Objects may nest; every living one on the thread is noted into.
class DictionaryReadLog {
public:
    explicit DictionaryReadLog(std::vector<std::filesystem::path>& files);
    ~DictionaryReadLog();
    DictionaryReadLog(const DictionaryReadLog&) = delete;
    DictionaryReadLog& operator=(const DictionaryReadLog&) = delete;

    /// Notes `file` in every log living on the calling thread (the loads call this).
    static void note(const std::filesystem::path& file);

private:
    std::vector<std::filesystem::path>& files_;
    DictionaryReadLog* outer_;
};
