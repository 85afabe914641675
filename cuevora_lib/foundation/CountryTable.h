// The countries a player can choose: ISO 3166-1 alpha-2 codes (upper case) with an English
// name in plain ASCII, in code order.
#pragma once

#include <array>

struct CountryEntry {
    const char* code;
    const char* name;
};

extern const std::array<CountryEntry, 248> countryTable;
