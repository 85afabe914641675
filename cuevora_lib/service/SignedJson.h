// Reading the JSON record inside a signed token: the members the service needs, each a text (a
// JSON number counts as its text). Errors carry member names only, never a value, so that a
// ticket's password cannot reach a log line through them.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <stdexcept>
#include <string>

/// A member that the record lacks (or that is an object or array where a value belongs).
class MissingSignedMember : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The record of `plaintext`; throws boost's JSON parser error when it is not JSON.
boost::property_tree::ptree parseSignedJson(const std::string& plaintext);

/// The text at `path` ("server.ip" reaches into an object); throws MissingSignedMember.
std::string signedJsonText(const boost::property_tree::ptree& document, const char* path);
