#include "foundation/JsonStore.h"
#include "foundation/PropertyTreeHelpers.h"

#include <boost/property_tree/json_parser.hpp>
#include <gtest/gtest.h>

#include <sstream>

using boost::property_tree::ptree;
using boost::property_tree::ptree_bad_data;

namespace {

ptree parse(const std::string& json) {
    std::istringstream in(json);
    ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

JsonStore store(const std::string& json) {
    JsonStore s;
    EXPECT_TRUE(s.loadFromText(json, L""));
    return s;
}

// A condition written as the venue files write it, e.g. R"([">=", "maxLights", "4"])".
ptree condition(const std::string& json) { return parse(R"({"c": )" + json + "}").get_child("c"); }

TypedVariable variable(const std::string& name, std::int32_t type, std::int32_t intValue,
                       float realValue = 0.0f, const std::string& text = "") {
    TypedVariable v;
    v.name = name;
    v.type = type;
    v.intValue = intValue;
    v.realValue = realValue;
    v.text = text;
    return v;
}

}  // namespace

TEST(PropertyTreeHelpers, ArrayReadersConvertOrFallBackToTheDefault) {
    const JsonStore s = store(R"({"f": [1, "2.5", " 3 "], "bad": [1, "x"], "u": [7, 65535],
                                  "obj": {"a": "x", "b": "y"}, "plain": "5", "none": [], "d": [0.1]})");
    EXPECT_EQ(readJsonArrayToVector(s, "f", std::vector<float>{9}), (std::vector<float>{1, 2.5f, 3}));
    EXPECT_EQ(readJsonArrayToVector(s, "u", std::vector<std::uint16_t>{}), (std::vector<std::uint16_t>{7, 65535}));
    EXPECT_EQ(readJsonArrayToVector(s, "obj", std::vector<std::string>{}), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(readJsonStringList(s, "obj", {}), (std::list<std::string>{"x", "y"}));
    EXPECT_EQ(readJsonDoubleArray(s, "d", {}), std::vector<double>{0.1});
    EXPECT_THROW(readJsonArrayToVector(s, "bad", std::vector<float>{}), ptree_bad_data);
    EXPECT_THROW(readJsonArrayToVector(s, "f", std::vector<std::uint16_t>{}), ptree_bad_data);

    // Missing path, plain value, empty array: the default itself, not an empty container.
    for (const char* path : {"missing", "plain", "none"}) {
        EXPECT_EQ(readJsonArrayToVector(s, path, std::vector<float>{4, 5}), (std::vector<float>{4, 5})) << path;
        EXPECT_EQ(readJsonStringList(s, path, {"z"}), std::list<std::string>{"z"}) << path;
        EXPECT_EQ(readJsonDoubleArray(s, path, {8}), std::vector<double>{8}) << path;
    }

    const ptree tree = parse(R"({"a": {"b": ["1", "x"], "c": [0.5, 2]}})");
    EXPECT_EQ(readTreeArrayToVector(tree, "a.b", std::vector<std::string>{}), (std::vector<std::string>{"1", "x"}));
    EXPECT_EQ(readTreeArrayToVector(tree, "a.c", std::vector<float>{}), (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(readTreeArrayToVector(tree, "a.zz", std::vector<float>{3}), std::vector<float>{3});
    EXPECT_THROW(readTreeArrayToVector(tree, "a.b", std::vector<float>{}), ptree_bad_data);
}

TEST(PropertyTreeHelpers, MergeReplacesArraysWholeAndMergesObjects) {
    const ptree source = parse(R"({"a": {"b": "1"}, "lights": [{"n": "s1"}, {"n": "s2"}],
                                   "new": {"deep": {"x": "7"}}, "top": "v"})");
    ptree destination = parse(R"({"a": {"b": "0", "c": "2"},
                                  "lights": [{"n": "1"}, {"n": "2"}, {"n": "3"}, {"n": "4"}, {"n": "5"}],
                                  "keep": ["k"], "top": "old"})");
    mergePropertyTree(source, "", source, false, destination);

    EXPECT_EQ(destination.get<std::string>("a.b"), "1");
    EXPECT_EQ(destination.get<std::string>("a.c"), "2");
    const ptree& lights = destination.get_child("lights");
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights.front().second.get<std::string>("n"), "s1");
    EXPECT_EQ(lights.back().second.get<std::string>("n"), "s2");
    EXPECT_EQ(destination.get<std::string>("new.deep.x"), "7");
    EXPECT_EQ(destination.get<std::string>("top"), "v");
    EXPECT_EQ(destination.get_child("keep").size(), 1u);
}

TEST(PropertyTreeHelpers, MergeKeepsKeysThatHoldADotWhole) {
    const ptree source = parse(R"({"a.b": "1", "o": {"x.y": {"z": "2"}}, "arr.k": ["p"]})");
    ptree destination = parse(R"({"a": {"b": "0"}, "o": {"x.y": {"w": "3"}}})");
    mergePropertyTree(source, "", source, false, destination);

    const ptree::path_type dotted("a.b", '/');
    EXPECT_EQ(destination.get<std::string>(dotted), "1");
    EXPECT_EQ(destination.get<std::string>("a.b"), "0");  // the nested a/b is left alone
    const ptree& o = destination.get_child("o");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o.get<std::string>(ptree::path_type("x.y/z", '/')), "2");
    EXPECT_EQ(o.get<std::string>(ptree::path_type("x.y/w", '/')), "3");
    EXPECT_EQ(destination.get_child(ptree::path_type("arr.k", '/')).size(), 1u);
    EXPECT_EQ(destination.count("arr"), 0u);
}

TEST(PropertyTreeHelpers, CastsOfLeavesUseVariablesOrConvertTheText) {
    const std::vector<TypedVariable> vars = {
        variable("i", TypedVariable::Integer, 3),
        variable("r", TypedVariable::Real, 0, 1.5f),
        variable("t", TypedVariable::Text, 0, 0, "2.25"),
        variable("empty", TypedVariable::Text, 0, 0, ""),
        variable("b", TypedVariable::Boolean, 5),
        variable("odd", 7, 1),
        variable("i", TypedVariable::Integer, 99),  // a later duplicate never wins
    };
    EXPECT_FLOAT_EQ(castToFloat(condition(R"("i")"), vars), 3.0f);
    EXPECT_FLOAT_EQ(castToFloat(condition(R"("r")"), vars), 1.5f);
    EXPECT_FLOAT_EQ(castToFloat(condition(R"("t")"), vars), 2.25f);
    EXPECT_FLOAT_EQ(castToFloat(condition(R"("b")"), vars), 1.0f);
    EXPECT_FLOAT_EQ(castToFloat(condition(R"(" 4.5 ")"), vars), 4.5f);
    EXPECT_THROW(castToFloat(condition(R"("4.5x")"), vars), ptree_bad_data);

    EXPECT_EQ(castToStr(condition(R"("i")"), vars), "3");
    EXPECT_EQ(castToStr(condition(R"("r")"), vars), "1.500000");
    EXPECT_EQ(castToStr(condition(R"("t")"), vars), "2.25");
    EXPECT_EQ(castToStr(condition(R"("b")"), vars), "true");
    EXPECT_EQ(castToStr(condition(R"("plain")"), vars), "plain");

    EXPECT_TRUE(castToBool(condition(R"("i")"), vars));
    EXPECT_TRUE(castToBool(condition(R"("r")"), vars));
    EXPECT_FALSE(castToBool(condition(R"("empty")"), vars));
    EXPECT_TRUE(castToBool(condition(R"("1")"), vars));
    EXPECT_TRUE(castToBool(condition(R"("true")"), vars));
    EXPECT_FALSE(castToBool(condition(R"("0")"), vars));
    EXPECT_FALSE(castToBool(condition("false"), vars));
    EXPECT_THROW(castToBool(condition(R"("yes")"), vars), ptree_bad_data);

    try {
        castToBool(condition(R"("odd")"), vars);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "castToBool: Type not supported.");
    }
    try {
        castToFloat(condition(R"("odd")"), vars);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "castToFloat: Type not supported.");
    }
    try {
        castToStr(condition(R"("odd")"), vars);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "castToStr: Type not supported.");
    }
}

TEST(PropertyTreeHelpers, ConditionExpressions) {
    const std::vector<TypedVariable> vars = {
        variable("maxLights", TypedVariable::Real, 0, 4.0f),
        variable("quality", TypedVariable::Text, 0, 0, "high"),
        variable("odd", 9, 0),
    };
    struct Case { const char* json; bool expected; };
    const Case cases[] = {
        {R"([">=", "maxLights", "4"])", true},
        {R"([">", "maxLights", "4"])", false},
        {R"(["<", "maxLights", "4.5"])", true},
        {R"(["<=", "3", "maxLights"])", true},
        {R"(["=", "maxLights", 4])", true},
        {R"(["str_=", "quality", "high"])", true},
        {R"(["str_=", "quality", "High"])", false},
        {R"(["or"])", false},
        {R"(["or", "0", ["str_=", "quality", "high"]])", true},
        {R"(["or", "1", "odd"])", true},                 // stops at the first true operand
        {R"(["and", "1", "1"])", false},                  // no such operator
        {R"([">="])", false},                             // no operands
        {R"(["str_=", "quality"])", false},
    };
    for (const Case& c : cases) EXPECT_EQ(castToBool(condition(c.json), vars), c.expected) << c.json;

    EXPECT_THROW(castToBool(condition(R"([">=", "unknownName", "4"])"), vars), ptree_bad_data);
    EXPECT_THROW(castToBool(condition(R"(["or", "0", "odd"])"), vars), std::runtime_error);
    EXPECT_THROW(castToBool(condition(R"([">", ["or", "1"], "0"])"), vars), std::runtime_error);
    EXPECT_THROW(castToBool(condition(R"(["str_=", ["x"], "x"])"), vars), std::runtime_error);
}
