// A dictionary of numbered texts of one language, read from ".lng" files: JSON objects whose
// top-level members map a decimal id to a UTF-8 text. A member "include" names another file,
// relative to the including file's folder, whose texts are merged in first, so a file's own
// texts win. Included files must lie inside the installation's language folder "..\lang" (or,
// for a dictionary outside it, inside the folder of the file being loaded); cycles and chains
// deeper than maxIncludeDepth are not followed. Within one load a file is read at most once (an
// include of a file read before gives its merged texts again, in the same override order), and
// one load reads at most 256 files, so files that include each other many times load quickly.
// A dictionary is normally loaded over the English file of its folder, so that texts missing
// from a translation show in English. Texts may hold ids of other texts written "_304_" and the
// placeholder "_{s}_" for values filled in at run time.
//
// No lock: a dictionary is loaded once and read afterwards; loading must not overlap reads.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

/// The text of an id that the dictionary does not hold.
inline constexpr const char* NO_STRING_DEFINED = "__NO_STRING_DEFINED__";

/// A dictionary whose file paths are of type `PathString` (wide for the game programs, narrow
/// UTF-8 for the browser helper process).
template <class PathString>
class BasicStringsStore {
public:
    /// Clears the dictionary and loads `fallback` (the English file) and then `main` over it.
    /// With an empty, missing or broken fallback only `main` is loaded. Throws "Dictionary
    /// file path is empty." for an empty `main`, "Error loading dictionary " + path when
    /// `main` cannot be read as JSON.
    void load(const PathString& main, const PathString& fallback);
    /// Adds the texts of one file (and of its includes) over the present ones; throws "Error
    /// loading dictionary " + path when the file cannot be read as JSON.
    void loadFile(const PathString& path);
    /// Copies every entry of `other` over this dictionary.
    void overlay(const BasicStringsStore& other);

    /// The text of `id`, or "__NO_STRING_DEFINED__".
    std::string getText(std::int32_t id) const;
    /// The text of `id` with its "_{s}_" placeholders replaced, the first one left in the text
    /// by each argument in turn; spare arguments are ignored, spare placeholders stay.
    std::string getTextWithArgs(std::int32_t id, const std::vector<std::string>& args) const;
    /// The text with every id written "_N_" (N decimal digits) replaced by the text of N,
    /// taken literally.
    std::string translateIds(const std::string& text) const;

    /// True when the dictionary holds a text for `id`.
    bool contains(std::int32_t id) const { return texts_.count(id) != 0; }

    /// Includes nested deeper than this are not followed.
    static constexpr int maxIncludeDepth = 8;

private:
    // Reads one file over this dictionary; `chain` holds the files being read around it and
    // `root` the folder its includes must stay in.
    void loadFileNested(const std::wstring& path, const std::string& root, std::set<std::string>& chain, int depth);

    std::map<std::int32_t, std::string> texts_;
};

/// The dictionary of the game programs (wide file paths).
using StringsStore = BasicStringsStore<std::wstring>;
/// The dictionary of the browser helper process (narrow UTF-8 file paths).
using StringsStoreNarrow = BasicStringsStore<std::string>;

/// A dictionary keyed by the id's own text, ordered by its bytes, read from the same ".lng"
/// files with the same includes, fallback and limits as the numbered one (UTF-8 file paths):
/// every member but "include" keeps its text under its name, numbers or not. The web pages'
/// texts are kept this way.
class TextKeyedStringsStore {
public:
    /// As BasicStringsStore::load.
    void load(const std::string& main, const std::string& fallback);
    /// As BasicStringsStore::loadFile.
    void loadFile(const std::string& path);
    /// Copies every entry of `other` over this dictionary.
    void overlay(const TextKeyedStringsStore& other);

    /// The text of `id`, or "__NO_STRING_DEFINED__".
    std::string getText(const std::string& id) const;
    /// Every entry, in id order.
    const std::map<std::string, std::string>& entries() const { return texts_; }

    static constexpr int maxIncludeDepth = BasicStringsStore<std::string>::maxIncludeDepth;

private:
    std::map<std::string, std::string> texts_;
};

extern template class BasicStringsStore<std::wstring>;
extern template class BasicStringsStore<std::string>;
