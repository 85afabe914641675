// Reading an element file: the JSON document of a table, cloth, ball set, cue part, brand,
// surface type, venue or player profile, given as its plain file or as its enciphered twin
// (the plain name with "x" appended). And the JSON text in which an element keeps its
// per-language "description" and "specs".
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

class JsonStore;

/// Fills `document` from the element file at `path`. A path ending in "x" is an enciphered
/// twin: refused with ExceptionElemNoCryptedExists when the plain file exists beside it, else
/// deciphered in memory ("Error parsing file " + path when the result is not JSON). Any other
/// path is read plain (EntityLoadError when it cannot be opened or parsed).
void readElementFile(const std::wstring& path, JsonStore& document);

/// The JSON text of a node: a leaf as its value quoted, an object as "{" + each child as
/// "\"key\": " + its text, joined by ",\n", + "}". Keys and values are escaped as JSON strings
/// (quote, backslash, control characters), so the text always parses back to the same texts.
std::string propertyTreeToText(const boost::property_tree::ptree& node);

/// The text with every double quote preceded by a backslash; nothing else is escaped.
std::string escapeJsonQuotes(const std::string& text);
