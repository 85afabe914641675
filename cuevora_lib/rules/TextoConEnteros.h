// Status texts of the rule sets: a dictionary text with "%d" places for numbers ("Hit the %d
// ball first. Money ball: %d"). Texts come from language files that users and translators
// edit, so they are never handed to printf as a format: only "%d" (filled in order) and "%%"
// are read, everything else is copied as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

/// `plantilla` with each "%d" replaced by the next of `numeros` in decimal and each "%%" by
/// "%". A "%d" beyond the numbers given, and any other "%" sequence, stays as written.
std::string textoConEnteros(const std::string& plantilla, std::initializer_list<std::int64_t> numeros);

/// `texto` cut to at most `maxBytes` bytes, never inside a UTF-8 character.
std::string recortarUtf8(const std::string& texto, std::size_t maxBytes);
