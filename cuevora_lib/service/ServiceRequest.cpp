/*
 * Looks up headers and query variables by name, ignoring case; the first entry wins when a name is
 * repeated.
 */
#include "service/ServiceRequest.h"

#include <algorithm>
#include <cctype>

namespace {

bool sameNameAnyCase(std::string_view a, std::string_view b) {
    // Equal sizes are required first because std::equal reads as many characters from b as a has.
    // The casts keep negative char values out of std::tolower, where they are undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> firstNamed(const std::vector<std::pair<std::string, std::string>>& entries,
                                      std::string_view name) {
    for (const auto& [key, value] : entries)
        if (sameNameAnyCase(key, name)) return value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ServiceRequest::header(std::string_view name) const { return firstNamed(headers, name); }

std::optional<std::string> ServiceRequest::queryVariable(std::string_view name) const {
    return firstNamed(queryVariables, name);
}

std::optional<std::string> ServiceRequest::queryVariable(std::string_view name, std::size_t maxLength) const {
    auto value = queryVariable(name);
    // An overlong value reads as absent rather than being cut short.
    if (value && value->size() > maxLength) return std::nullopt;
    return value;
}
