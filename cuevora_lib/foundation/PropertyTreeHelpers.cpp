// GCC 12 wrongly reports the empty boost::optional of the property tree's stream translator as
// possibly uninitialised once it is inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "foundation/PropertyTreeHelpers.h"

#include "foundation/JsonStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace pt = boost::property_tree;

namespace {

// One element per child, keys ignored, each value converted; the defaults when there is none.
template <typename Value, typename Container>
Container readChildren(const pt::ptree& subtree, Container defaults) {
    if (subtree.empty()) return defaults;
    Container values;
    for (const auto& child : subtree) values.push_back(child.second.get_value<Value>());
    return values;
}

template <typename Value, typename Container>
Container readTreeChildren(const pt::ptree& tree, const std::string& path, Container defaults) {
    const pt::ptree empty;
    return readChildren<Value>(tree.get_child(pt::ptree::path_type(path, '.'), empty),
                               std::move(defaults));
}

const TypedVariable* findVariable(const std::string& name, const std::vector<TypedVariable>& variables) {
    for (const TypedVariable& variable : variables)
        if (variable.name == name) return &variable;
    return nullptr;
}

void requireLeaf(const pt::ptree& node, const char* operation) {
    if (!node.empty())
        throw std::runtime_error(std::string(operation) + ": Expression operands are not supported.");
}

bool isArrayNode(const pt::ptree& node) {
    return std::all_of(node.begin(), node.end(), [](const auto& child) { return child.first.empty(); });
}

// The condition [op, a, b] compared as numbers.
bool compareOperands(const std::string& op, float a, float b) {
    if (op == ">") return a > b;
    if (op == "<") return a < b;
    if (op == ">=") return a >= b;
    if (op == "<=") return a <= b;
    return a == b;
}

}  // namespace

std::vector<std::uint16_t> readJsonArrayToVector(const JsonStore& store, const std::string& path,
                                                 std::vector<std::uint16_t> defaults) {
    return readChildren<std::uint16_t>(store.getChild(path), std::move(defaults));
}

std::vector<float> readJsonArrayToVector(const JsonStore& store, const std::string& path,
                                         std::vector<float> defaults) {
    return readChildren<float>(store.getChild(path), std::move(defaults));
}

std::vector<std::string> readJsonArrayToVector(const JsonStore& store, const std::string& path,
                                               std::vector<std::string> defaults) {
    return readChildren<std::string>(store.getChild(path), std::move(defaults));
}

std::list<std::string> readJsonStringList(const JsonStore& store, const std::string& path,
                                          std::list<std::string> defaults) {
    return readChildren<std::string>(store.getChild(path), std::move(defaults));
}

std::vector<double> readJsonDoubleArray(const JsonStore& store, const std::string& path,
                                        std::vector<double> defaults) {
    return readChildren<double>(store.getChild(path), std::move(defaults));
}

std::vector<std::string> readTreeArrayToVector(const pt::ptree& tree, const std::string& path,
                                               std::vector<std::string> defaults) {
    return readTreeChildren<std::string>(tree, path, std::move(defaults));
}

std::vector<float> readTreeArrayToVector(const pt::ptree& tree, const std::string& path,
                                         std::vector<float> defaults) {
    return readTreeChildren<float>(tree, path, std::move(defaults));
}

namespace {

// Merges `node` into `target` node by node: keys are matched as they stand (a key may hold a
// dot), never re-read as paths.
void mergeNode(const pt::ptree& node, pt::ptree& target) {
    target.data() = node.data();
    for (const auto& [key, child] : node) {
        auto found = target.find(key);
        pt::ptree& into = found != target.not_found() ? target.to_iterator(found)->second
                                                      : target.push_back(pt::ptree::value_type(key, pt::ptree()))->second;
        if (!child.empty() && isArrayNode(child)) into = child;
        else mergeNode(child, into);
    }
}

}  // namespace

void mergePropertyTree(const pt::ptree& sourceRoot, const std::string& path, const pt::ptree& node,
                       bool isArray, pt::ptree& destination) {
    // Only the starting point is named by a dotted path; below it the merge goes by node.
    pt::ptree* target = &destination;
    if (!path.empty()) {
        const pt::ptree::path_type treePath(path, '.');
        auto existing = destination.get_child_optional(treePath);
        target = existing ? &*existing : &destination.put_child(treePath, pt::ptree());
    }
    // The node is the source's subtree at this path; an array replaces the destination's whole.
    if (isArray) *target = node;
    else mergeNode(node, *target);
}

float castToFloat(const pt::ptree& node, const std::vector<TypedVariable>& variables) {
    requireLeaf(node, "castToFloat");
    const TypedVariable* variable = findVariable(node.data(), variables);
    if (!variable) return node.get_value<float>();
    switch (variable->type) {
    case TypedVariable::Integer: return static_cast<float>(variable->intValue);
    case TypedVariable::Real: return variable->realValue;
    case TypedVariable::Text: return static_cast<float>(std::atof(variable->text.c_str()));
    case TypedVariable::Boolean: return variable->intValue != 0 ? 1.0f : 0.0f;
    default: throw std::runtime_error("castToFloat: Type not supported.");
    }
}

std::string castToStr(const pt::ptree& node, const std::vector<TypedVariable>& variables) {
    requireLeaf(node, "castToStr");
    const TypedVariable* variable = findVariable(node.data(), variables);
    if (!variable) return node.data();
    switch (variable->type) {
    case TypedVariable::Integer: return std::to_string(variable->intValue);
    case TypedVariable::Real: {
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(variable->realValue));
        return text;
    }
    case TypedVariable::Text: return variable->text;
    case TypedVariable::Boolean: return variable->intValue != 0 ? "true" : "false";
    default: throw std::runtime_error("castToStr: Type not supported.");
    }
}

bool castToBool(const pt::ptree& node, const std::vector<TypedVariable>& variables) {
    if (node.empty()) {
        const TypedVariable* variable = findVariable(node.data(), variables);
        if (!variable) return node.get_value<bool>();
        switch (variable->type) {
        case TypedVariable::Integer:
        case TypedVariable::Boolean: return variable->intValue != 0;
        case TypedVariable::Real: return variable->realValue != 0.0f;
        case TypedVariable::Text: return !variable->text.empty();
        default: throw std::runtime_error("castToBool: Type not supported.");
        }
    }

    // An expression: [operator, operands...].
    auto element = node.begin();
    const std::string op = element->second.data();
    ++element;
    if (op == "or") {
        for (; element != node.end(); ++element)
            if (castToBool(element->second, variables)) return true;
        return false;
    }
    const bool comparison = op == ">" || op == "<" || op == ">=" || op == "<=" || op == "=";
    if (op != "str_=" && !comparison) return false;
    if (node.size() < 3) return false;
    const pt::ptree& a = element->second;
    const pt::ptree& b = std::next(element)->second;
    if (op == "str_=") {
        const std::string left = castToStr(a, variables);
        return left == castToStr(b, variables);
    }
    const float left = castToFloat(a, variables);
    return compareOperands(op, left, castToFloat(b, variables));
}
