#include "foundation/JsonStore.h"
#include "foundation/TextUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using boost::property_tree::ptree;
using cuevora::test::readFile;
using cuevora::test::TempDir;

namespace {

std::wstring widePath(const fs::path& path) { return utf8ToWide(path.string()); }

const char* typedDocument = R"({
    "int": 42, "neg": "-7", "abc": "abc", "hex": "ff", "prefix": "12abc", "real": 1.5,
    "true": true, "false": false, "null": null, "zero": "0", "False": "False",
    "zeroReal": "0.0", "empty": "", "big": "4000000000", "obj": {"x": {"y": "deep"}}
})";

JsonStore loaded(const std::string& text) {
    JsonStore store;
    EXPECT_TRUE(store.loadFromText(text, L"memory"));
    return store;
}

std::size_t filesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(JsonStore, EmptyStoreReadsNothingAndHasNowhereToSave) {
    TempDir dir;
    cuevora::test::WorkFolderScope scope(dir.path());
    JsonStore store;
    EXPECT_EQ(store.getString("any.path"), "");
    EXPECT_EQ(store.getFilePath(), L"");
    EXPECT_FALSE(store.save());
    EXPECT_EQ(filesIn(dir.path()), 0u);
}

TEST(JsonStore, ConstructorLoadsOrRaisesTheParsingError) {
    TempDir dir;
    const fs::path good = dir.write("ajustes \xC3\xB1.json", R"({"a": "1"})");
    JsonStore store(widePath(good));
    EXPECT_EQ(store.getString("a"), "1");
    EXPECT_EQ(store.getFilePath(), widePath(good));

    const fs::path missing = dir.path() / "no \xC3\xA9st\xC3\xA1.json";
    try {
        JsonStore failing(widePath(missing));
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Error parsing file " + missing.string());
    }
    EXPECT_THROW(JsonStore(widePath(dir.write("broken.json", "{\"a\": "))), std::runtime_error);
}

TEST(JsonStore, TypedReadsWithDefaults) {
    const JsonStore store = loaded(typedDocument);
    EXPECT_EQ(store.getString("int"), "42");
    EXPECT_EQ(store.getString("real"), "1.5");
    EXPECT_EQ(store.getString("null"), "null");
    EXPECT_EQ(store.getString("obj.x.y"), "deep");
    EXPECT_EQ(store.getString("obj.missing"), "");

    EXPECT_EQ(store.getInt("int", false, 9), 42);
    EXPECT_EQ(store.getInt("neg", false, 9), -7);
    EXPECT_EQ(store.getInt("abc", false, 9), 9);        // nothing reads: the default
    EXPECT_EQ(store.getInt("prefix", false, 9), 12);
    EXPECT_EQ(store.getInt("hex", true, 9), 255);
    EXPECT_EQ(store.getInt("empty", false, 9), 9);
    EXPECT_EQ(store.getInt("missing", false, 9), 9);

    EXPECT_EQ(store.getUInt("big"), 4000000000u);
    EXPECT_EQ(store.getUInt("abc"), 0u);
    EXPECT_EQ(store.getUInt("missing"), 0u);

    EXPECT_FLOAT_EQ(store.getFloat("real", 7.0f), 1.5f);
    EXPECT_FLOAT_EQ(store.getFloat("abc", 7.0f), 0.0f);  // a text is read, not defaulted
    EXPECT_FLOAT_EQ(store.getFloat("empty", 7.0f), 7.0f);
    EXPECT_DOUBLE_EQ(store.getDouble("prefix", 7.0), 12.0);
    EXPECT_DOUBLE_EQ(store.getDouble("missing", 7.0), 7.0);

    struct BoolCase { const char* path; bool defaultValue, expected; };
    const BoolCase bools[] = {
        {"true", false, true},   {"false", true, false}, {"zero", true, false},
        {"null", false, true},   {"False", false, true}, {"zeroReal", false, true},
        {"empty", true, true},   {"missing", true, true}, {"missing", false, false},
        {"obj", true, true},     // a node with children has an empty value
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(store.getBool(c.path, c.defaultValue), c.expected) << c.path;
}

TEST(JsonStore, TypedWritesUseTheirNumberFormats) {
    JsonStore store;
    store.putDouble("d1", 1.0);
    store.putDouble("d2", 0.1234567);
    store.putDouble("d3", 1234567);
    store.putInt("i", -12);
    store.putInt("h", 255, true);
    store.putInt("hn", -1, true);
    store.putUInt("u", 4000000000u);
    store.putBool("t", true);
    store.putBool("f", false);
    store.putString("a.b.c", "text");

    const std::pair<const char*, const char*> expected[] = {
        {"d1", "1"}, {"d2", "0.123457"}, {"d3", "1.23457e+06"}, {"i", "-12"}, {"h", "ff"},
        {"hn", "ffffffff"}, {"u", "4000000000"}, {"t", "1"}, {"f", "0"}, {"a.b.c", "text"},
    };
    for (const auto& [path, text] : expected) EXPECT_EQ(store.getString(path), text) << path;
    EXPECT_EQ(store.getInt("h", true, 0), 255);
    EXPECT_EQ(store.getChild("a").size(), 1u);
}

TEST(JsonStore, ChildrenAndTopLevelEntries) {
    JsonStore store = loaded(R"({"k": "1", "obj": {"x": "2"}, "k": "3", "list": [1, 2], "k": "4"})");
    EXPECT_TRUE(store.getChild("nowhere.at.all").empty());

    ptree copy = store.getChild("obj");
    copy.put("x", "changed");
    EXPECT_EQ(store.getString("obj.x"), "2");  // a copy, not a view

    std::vector<std::pair<std::string, std::string>> entries{{"kept", "first"}};
    store.getTopLevelEntries(entries);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"kept", "first"}, {"k", "1"}, {"obj", ""}, {"k", "3"}, {"list", ""}, {"k", "4"}};
    EXPECT_EQ(entries, expected);

    store.erase("k");
    entries.clear();
    store.getTopLevelEntries(entries);
    EXPECT_EQ(entries.size(), 2u);

    ptree lights;
    lights.put("on", "1");
    store.putChild("obj", lights);
    EXPECT_EQ(store.getString("obj.on"), "1");
    EXPECT_EQ(store.getString("obj.x"), "");
}

TEST(JsonStore, PushBackAppendsArrayElementsAndClearKeepsThePath) {
    JsonStore store = loaded(R"({"cues": [{"cue": "a"}], "name": "x"})");
    ptree cue;
    cue.put("cue", "b");
    store.pushBackChild("cues", cue);
    store.pushBackChild("new.list", cue);

    const ptree cues = store.getChild("cues");
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues.back().first, "");
    EXPECT_EQ(cues.back().second.get<std::string>("cue"), "b");
    EXPECT_EQ(store.getChild("new.list").front().first, "");

    store.clear();
    EXPECT_EQ(store.getString("name"), "");
    EXPECT_TRUE(store.getChild("cues").empty());
    EXPECT_EQ(store.getFilePath(), L"memory");
}

TEST(JsonStore, SaveWritesTheIndentedDocumentAndKeepsTheNewPath) {
    TempDir dir;
    JsonStore store;
    store.putInt("a.b", 1);
    ptree element;
    element.put_value("x/y");
    store.pushBackChild("list", element);
    store.pushBackChild("list", element);

    const fs::path first = dir.path() / "first.json";
    ASSERT_TRUE(store.save(widePath(first)));
    EXPECT_EQ(readFile(first),
              "{\n"
              "    \"a\": {\n"
              "        \"b\": \"1\"\n"
              "    },\n"
              "    \"list\": [\n"
              "        \"x\\/y\",\n"
              "        \"x\\/y\"\n"
              "    ]\n"
              "}\n");
    EXPECT_EQ(store.getFilePath(), widePath(first));

    store.putString("a.b", "2");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(JsonStore(widePath(first)).getString("a.b"), "2");
    EXPECT_EQ(filesIn(dir.path()), 1u);  // no temporary file left behind
}

TEST(JsonStore, SavedDocumentReadsBackWithTheSameTexts) {
    TempDir dir;
    JsonStore store = loaded(R"({"n": 1.25, "b": true, "z": null, "s": "caf\u00e9 \"q\" \\ \t",
                                 "o": {"deep": {"er": [1, "two", {"x": "3"}]}}, "e": {}, "a": []})");
    const fs::path file = dir.path() / "round.json";
    ASSERT_TRUE(store.save(widePath(file)));

    JsonStore back;
    ASSERT_TRUE(back.loadFile(widePath(file)));
    EXPECT_EQ(back.getChild(""), store.getChild(""));
    EXPECT_EQ(back.getString("s"), "caf\xC3\xA9 \"q\" \\ \t");
    EXPECT_EQ(back.getString("b"), "true");
}

TEST(JsonStore, FailedSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir.write("general.ini", R"({"volume": "7"})");
    ::chmod(file.c_str(), 0640);
    JsonStore store(widePath(file));

    // A node with both a value and children cannot be written as JSON.
    store.putString("bad.child", "1");
    store.putString("bad", "value");
    EXPECT_THROW(store.toJsonText(), std::exception);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(readFile(file), R"({"volume": "7"})");

    // A target that cannot be replaced (a folder) fails without leaving a temporary file.
    store.erase("bad");
    fs::create_directory(dir.path() / "folder.json");
    EXPECT_FALSE(store.save(widePath(dir.path() / "folder.json")));
    EXPECT_EQ(filesIn(dir.path()), 2u);

    // A replaced file keeps its permissions.
    ASSERT_TRUE(store.save(widePath(file)));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(JsonStore, SaveThroughALinkWritesItsTargetAndKeepsTheLink) {
    TempDir dir;
    fs::create_directory(dir.path() / "kept");
    const fs::path real = dir.write("kept/general.ini", R"({"volume": "7"})");
    const fs::path link = dir.path() / "general.ini";
    fs::create_symlink(fs::path("kept") / "general.ini", link);

    JsonStore store(widePath(link));
    store.putString("volume", "3");
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(fs::is_symlink(link));
    JsonStore back(widePath(real));
    EXPECT_EQ(back.getString("volume"), "3");
    EXPECT_EQ(filesIn(dir.path() / "kept"), 1u);  // the temporary file went beside the target

    // A link that points nowhere yet: the save creates the file it names.
    const fs::path dangling = dir.path() / "profile.json";
    fs::create_symlink(dir.path() / "kept" / "profile.json", dangling);
    ASSERT_TRUE(store.save(widePath(dangling)));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "kept" / "profile.json"));

    // Links that loop fail the save.
    fs::create_symlink("loop_b", dir.path() / "loop_a");
    fs::create_symlink("loop_a", dir.path() / "loop_b");
    EXPECT_FALSE(store.save(widePath(dir.path() / "loop_a")));
}

TEST(JsonStore, SaveRemovesTheTemporaryFilesOfAKilledSaveOnly) {
    TempDir dir;
    const fs::path file = dir.write("general.ini", R"({"volume": "7"})");
    // The number of a process that has ended.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended);
    const std::string alive = std::to_string(::getppid());
    const std::string left = "general.ini.tmp" + dead + "-3";
    const std::vector<std::string> others = {
        "general.ini.tmp" + alive + "-0",  // a save in progress in another process
        "general.ini.tmp" + dead + "-x",   "general.ini.tmp" + dead,  "other.ini.tmp" + dead + "-0",
        "general.ini.tmpfile",             "general.ini.bak",
    };
    dir.write(left, "{");
    for (const std::string& name : others) dir.write(name, "keep");

    JsonStore store(widePath(file));
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(fs::exists(dir.path() / left));
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_EQ(filesIn(dir.path()), others.size() + 1);
}

TEST(JsonStore, BrokenInputKeepsTheOldDocument) {
    TempDir dir;
    const fs::path good = dir.write("good.json", R"({"keep": "me"})");
    JsonStore store(widePath(good));

    const std::string deep(100000, '[');
    const std::string broken[] = {
        "{\"a\": ",  "{\"a\": \"1\",}", "[1, 2", "{\"a\": \"\xC3\"}", "", "   ",
        "{} trailing", std::string("\0\1\2\3", 4), deep, "{\"a\": " + deep,
        "\"" + deep,  // brackets inside a string do not nest; still unterminated
    };
    for (const std::string& text : broken) {
        EXPECT_FALSE(store.loadFromText(text, L"other")) << text.substr(0, 20);
        const fs::path file = dir.write("broken.json", text);
        EXPECT_FALSE(store.loadFile(widePath(file))) << text.substr(0, 20);
    }
    EXPECT_FALSE(store.loadFile(widePath(dir.path() / "missing.json")));
    EXPECT_FALSE(store.loadFile(widePath(dir.path())));  // a folder
    EXPECT_EQ(store.getString("keep"), "me");
    EXPECT_EQ(store.getFilePath(), widePath(good));

    // Nesting that real documents use, and brackets inside strings, are fine.
    std::string nested;
    for (int i = 0; i < 500; ++i) nested += "{\"n\": ";
    nested += "\"[[[[{{{{\"";
    for (int i = 0; i < 500; ++i) nested += "}";
    EXPECT_TRUE(store.loadFromText(nested, L"nested"));

    // A text far larger than any document is refused before it is parsed.
    std::string huge = "[";
    huge.append(20u << 20, ' ');
    huge += "]";
    EXPECT_FALSE(store.loadFromText(huge, L"huge"));
}

TEST(JsonStore, BareValuesAndDocumentsOfTooManyValuesAreRefusedOnLoad) {
    TempDir dir;
    JsonStore store = loaded(R"({"keep": "me"})");
    for (const std::string text : {"11", "\"text\"", "true", "null", "  -1.5  ", "\"[{\""}) {
        EXPECT_FALSE(store.loadFromText(text, L"bare")) << text;
        EXPECT_THROW(JsonStore(widePath(dir.write("bare.json", text))), std::runtime_error) << text;
    }
    EXPECT_EQ(store.getString("keep"), "me");
    for (const std::string text : {"{}", " []", "\n[1, 2]"}) {
        EXPECT_TRUE(store.loadFromText(text, L"document")) << text;
        EXPECT_NO_THROW(store.toJsonText()) << text;
    }

    // Values are bounded whatever their size in text: an array of a million zeros is far
    // below the text cap, but refused before its tree is built.
    const auto zeros = [](std::size_t count) {
        std::string text = "[0";
        for (std::size_t i = 1; i < count; ++i) text += ",0";
        return text + "]";
    };
    EXPECT_FALSE(store.loadFromText(zeros(1 << 20), L"zeros"));
    EXPECT_FALSE(store.loadFromText("{\"a\": " + zeros(300000) + "}", L"zeros"));
    EXPECT_TRUE(store.loadFromText(zeros(20000), L"zeros"));
    EXPECT_EQ(store.getChild("").size(), 20000u);
    // Commas inside strings are no values.
    EXPECT_TRUE(store.loadFromText("[\"" + std::string(2000000, ',') + "\"]", L"commas"));
}

TEST(JsonStore, CopiesAreIndependent) {
    JsonStore source = loaded(R"({"a": "1"})");
    JsonStore copy(source);
    JsonStore assigned;
    assigned = source;
    source.putString("a", "2");
    EXPECT_EQ(copy.getString("a"), "1");
    EXPECT_EQ(assigned.getString("a"), "1");
    EXPECT_EQ(assigned.getFilePath(), L"memory");
    assigned = assigned;
    EXPECT_EQ(assigned.getString("a"), "1");
}

TEST(JsonStore, ConcurrentUseOfOneStore) {
    JsonStore store;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 500; ++i) {
                store.putInt("t" + std::to_string(t) + ".i", i);
                (void)store.getInt("t0.i", false, 0);
                JsonStore copy(store);
                (void)copy.toJsonText();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(store.getInt("t" + std::to_string(t) + ".i", false, -1), 499);
}

TEST(JsonStore, PathsResolveFromTheWorkFolderIgnoringCase) {
    TempDir dir;
    dir.write("data/Settings/Gfx.ini", R"({"language": "es"})");
    cuevora::test::WorkFolderScope scope(dir.path() / "bin");
    JsonStore store(L"..\\Data\\settings\\gfx.ini");
    EXPECT_EQ(store.getString("language"), "es");
    store.putString("language", "en");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(JsonStore(widePath(dir.path() / "data/Settings/Gfx.ini")).getString("language"), "en");
}
