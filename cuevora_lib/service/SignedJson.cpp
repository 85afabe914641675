/*
 * Turns a record's plaintext into a property tree, from which single texts are then fetched by
 * dotted path.
 */
#include "service/SignedJson.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace pt = boost::property_tree;

pt::ptree parseSignedJson(const std::string& plaintext) {
    pt::ptree document;
    std::istringstream in(plaintext);
    pt::read_json(in, document);
    return document;
}

std::string signedJsonText(const pt::ptree& document, const char* path) {
    const auto node = document.get_child_optional(pt::ptree::path_type(path, '.'));
    // A node with children is refused; an empty string value is returned as it is.
    if (!node || !node->empty()) throw MissingSignedMember(std::string("signed record: no value \"") + path + "\"");
    return node->data();
}
