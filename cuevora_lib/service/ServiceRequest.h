// What the local service's routes read of one HTTP request: method, path, headers and query
// variables. The HTTP server fills it; header and variable names are matched without regard to
// case, and variable values arrive URL-decoded ("+" as a blank).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ServiceRequest {
    std::string method;
    /// The path without its query ("/play").
    std::string uri;
    /// Header names and values as received.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Query variables, names as received and values URL-decoded, in their order in the query.
    std::vector<std::pair<std::string, std::string>> queryVariables;

    /// The value of the first header named `name` (any case), if there is one.
    std::optional<std::string> header(std::string_view name) const;
    /// The value of the first query variable named `name` (any case), if there is one.
    std::optional<std::string> queryVariable(std::string_view name) const;
    /// The same, but nothing when the value is longer than `maxLength` characters (the routes
    /// read their variables into bounded fields).
    std::optional<std::string> queryVariable(std::string_view name, std::size_t maxLength) const;
};
