/*
 * Checks how an update manifest's text becomes the lists a version step works from: its version
 * pair, downloads, programs to run and files to delete. Most tests wrap a fragment of XML in a
 * one-step manifest and hand the first element of a kind to a reader, which goes on through the
 * siblings by itself. The file rules also need a real folder tree, because regex rules are matched
 * against the installation's listing. Failures are compared by their exact text, except where the
 * text comes from a library or would be very long.
 */
#include "core/UpdateManifest.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <stdexcept>

namespace {

using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

// The text of the error `work` raises, empty when it raises none.
template <typename Work>
std::string failureOf(Work work) {
    // Catching std::exception takes in errors raised by libraries as well as the reader's own;
    // anything else escapes and fails the test.
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    // An empty result stands for success, so an error without a text could not be told apart from
    // it.
    return {};
}

// The first step of a manifest whose only step holds `body`.
struct Step {
    // The body goes in verbatim, so it must be well-formed XML; the wrapping ensures that
    // firstStep has a step to return.
    explicit Step(const std::string& body, const std::string& attributes = R"(from="1.0" to="1.1")")
        : manifest(parseManifest("<softwareUpdate><versionUpdate " + attributes + ">" + body +
                                 "</versionUpdate></softwareUpdate>")),
          element(*manifest.firstStep()) {}
    // Gives null when the step has no such child.
    const tinyxml2::XMLElement* first(const char* name) const { return element.FirstChildElement(name); }

    // Must stay declared before `element`: members are initialised in this order, and `element` is
    // taken from the parsed manifest.
    ParsedManifest manifest;
    // Refers into `manifest`, so elements taken from a Step may be used only while that Step
    // lives.
    const tinyxml2::XMLElement& element;
};

TEST(UpdateManifestTest, ParseAcceptsAByteOrderMarkAndRefusesBadDocuments) {
    EXPECT_NE(parseManifest("\xEF\xBB\xBF\n\n  <softwareUpdate/>").root, nullptr);
    // The refused text is repeated whole after the message's line feed, even when it is blank or
    // not valid UTF-8. A well-formed document with another root gets a message of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Bad xml format:\n"},
        {" \n\t", "Bad xml format:\n \n\t"},
        {"<softwareUpdate>", "Bad xml format:\n<softwareUpdate>"},
        {"<update/>", "softwareUpdate node not found"},
        {"\xff\xfe<x", "Bad xml format:\n\xff\xfe<x"},
    };
    for (const auto& [text, failure] : cases)
        EXPECT_EQ(failureOf([&] { parseManifest(text); }), failure);
    // Nesting beyond the parser's depth limit is refused, not followed.
    std::string deep = "<softwareUpdate>";
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    // rfind with position 0 tests for a prefix; the rest of the message would be the thousands of
    // nested tags.
    EXPECT_EQ(failureOf([&] { parseManifest(deep); }).rfind("Bad xml format:\n", 0), 0u);
}

TEST(UpdateManifestTest, VersionPair) {
    // Only the presence of both attributes counts here: empty values pass, while "From" with a
    // capital is a different name and so counts as missing.
    const std::pair<std::string, std::string> cases[] = {
        {R"(from="1.9.0" to="1.10.0")", ""},
        {R"(from="" to="")", ""},
        {R"(from="1.9.0")", "No correct versions found."},
        {R"(to="1.10.0")", "No correct versions found."},
        {R"(From="1.9.0" to="1.10.0")", "No correct versions found."},
    };
    for (const auto& [attributes, failure] : cases) {
        Step step("", attributes);
        EXPECT_EQ(failureOf([&] { readVersionPair(step.element); }), failure) << attributes;
    }
    // The parser has already turned &amp;amp; into a plain ampersand when the pair is read.
    const VersionPair pair = readVersionPair(Step("", R"(from="1.9&amp;0" to="1.10.0")").element);
    EXPECT_EQ(pair.from, "1.9&0");
    EXPECT_EQ(pair.to, "1.10.0");
}

TEST(UpdateManifestTest, DownloadsAreRead) {
    // The three downloads cover different things: a repeated digest, an unknown child with a
    // second file, and a size and a digest without usable values. The exec between them must not
    // end the walk through the siblings.
    Step step(R"(<download><file action="EXTRACT" size="1234">pack_1.7z</file><check alg="md5">aa</check>
                   <check alg="sha1">bb</check><check alg="md5">cc</check></download>
                 <exec>x.exe</exec>
                 <download><note/><file action="copy" size="12abc">b.bin</file><file action="extract">ignored</file>
                   <check alg="MD5">dd</check></download>
                 <download><file action="copy" size="abc">c.bin</file><check alg="md5"/></download>)");
    const std::vector<DownloadEntry> entries = readDownloads("..", step.first("download"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "pack_1.7z");
    EXPECT_EQ(entries[0].localPath, "..\\updates\\pack_1.7z");
    // The action is brought to lower case, so "EXTRACT" in the manifest compares equal to
    // "extract".
    EXPECT_EQ(entries[0].action, "extract");
    EXPECT_EQ(entries[0].size, 1234);
    // Of two checks with the same algorithm the later one stays: "cc" replaces "aa".
    EXPECT_EQ(entries[0].checks, (std::map<std::string, std::string>{{"md5", "cc"}, {"sha1", "bb"}}));
    // The first file element of a download wins, and the note before it is skipped.
    EXPECT_EQ(entries[1].name, "b.bin");
    // The size is read from the leading digits: "12abc" gives 12, and "abc" further down gives 0
    // instead of an error.
    EXPECT_EQ(entries[1].size, 12);
    // Unlike the action, the algorithm's name keeps its case, so "MD5" and "md5" are different
    // keys.
    EXPECT_EQ(entries[1].checks, (std::map<std::string, std::string>{{"MD5", "dd"}}));
    EXPECT_EQ(entries[2].size, 0);
    EXPECT_EQ(entries[2].checks, (std::map<std::string, std::string>{{"md5", ""}}));
    // A step without downloads passes null here and gets an empty list.
    EXPECT_TRUE(readDownloads("..", nullptr).empty());
}

TEST(UpdateManifestTest, DownloadFailures) {
    // A name becomes part of a path below updates, so it may hold neither kind of slash, nor be
    // ".." or empty. The refused name ends the message unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<download><check alg="md5">a</check></download>)", "No file especified for download."},
        {R"(<download><file>a.7z</file><check alg="md5">a</check></download>)", "No action especified for file download."},
        {R"(<download><file action="copy">a.7z</file><check>a</check></download>)",
         "No check algorithm especified for file download."},
        {R"(<download><file action="copy">a.7z</file></download>)", "No check especified for download."},
        {R"(<download><file action="copy">../a.7z</file><check alg="md5">a</check></download>)",
         "Invalid file name for download: ../a.7z"},
        {R"(<download><file action="copy">sub/a.7z</file><check alg="md5">a</check></download>)",
         "Invalid file name for download: sub/a.7z"},
        {R"(<download><file action="copy">sub\a.7z</file><check alg="md5">a</check></download>)",
         "Invalid file name for download: sub\\a.7z"},
        {R"(<download><file action="copy">..</file><check alg="md5">a</check></download>)",
         "Invalid file name for download: .."},
        {R"(<download><file action="copy"/><check alg="md5">a</check></download>)", "Invalid file name for download: "},
        // A good package before a bad one: the whole step fails.
        {R"(<download><file action="copy">a.7z</file><check alg="md5">a</check></download><download/>)",
         "No file especified for download."},
    };
    for (const auto& [body, failure] : cases) {
        Step step(body);
        EXPECT_EQ(failureOf([&] { readDownloads("..", step.first("download")); }), failure) << body;
    }
}

TEST(UpdateManifestTest, ExecsSkipEmptyPrograms) {
    // Of four exec elements the two without a program are dropped, even the one that has
    // arguments, and the file between them is passed over.
    Step step(R"(<exec args="-q &quot;x&quot;">tools\setup.exe</exec><exec/><exec args="a"></exec><file>x</file>
                 <exec>run.sh</exec>)");
    const std::vector<ExecEntry> execs = readExecs(step.first("exec"));
    ASSERT_EQ(execs.size(), 2u);
    EXPECT_EQ(execs[0].program, "tools\\setup.exe");
    EXPECT_EQ(execs[0].args, "-q \"x\"");
    EXPECT_EQ(execs[1].program, "run.sh");
    EXPECT_EQ(execs[1].args, "");
}

class FileRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are chosen for the rules: x.BAK differs from .bak in case only, keep.bak.txt
        // has .bak in the middle, and two entries are hidden by a leading dot, one of them a
        // folder.
        for (const char* file : {"bin/Cuevora Updater", "bin/old.bak", "Data/old.pak", "Data/deep/x.BAK", "Data/keep.bak.txt",
                                 ".hidden.bak", ".cache/y.bak", "readme.txt"})
            install.write(file, "x");
    }
    TempDir install;
    // Makes bin the work folder, so ".." means the installation. It must follow `install`, whose
    // path it uses.
    WorkFolderScope work{install.path() / "bin"};
};

TEST_F(FileRulesTest, PlainAndRegexRules) {
    // inner.bak belongs to a download and must not be read as a rule, and the empty file element
    // adds nothing.
    Step step(R"(<download><file action="copy">inner.bak</file></download>
                 <file type="regex">\.bak$</file><file>Data\old.pak</file><file/><file type="Regex">\.txt$</file>
                 <file type="regex">^\.\.\\Data\\</file>)");
    const std::vector<std::string> deletions = readFileRules("..", step.first("file"));
    const std::vector<std::string> expected = {
        "..\\bin\\old.bak", "..\\Data\\deep\\x.BAK",  // the regex rule, in listing order
        "..\\Data\\old.pak",                           // a plain rule
        "..\\\\.txt$",                                 // "Regex" is not "regex": a plain path
        "..\\Data\\deep\\x.BAK", "..\\Data\\keep.bak.txt", "..\\Data\\old.pak",
    };
    // Comparing whole vectors also fixes the order and the repeats: results follow the rules'
    // order, and a file matched by two rules, such as Data\old.pak, appears twice.
    EXPECT_EQ(deletions, expected);
}

TEST_F(FileRulesTest, AnchorsHoldAtTheEndsOfTheWholePath) {
    // A file whose name holds a line feed: the part after it is no path of its own.
    install.write("notes\n..\\Data\\cache.pak", "x");
    // If the anchors held at each line, the first rule would match after the line feed and the
    // second one before it.
    Step step(R"(<file type="regex">^\.\.\\Data\\cache</file><file type="regex">notes$</file>)");
    EXPECT_EQ(readFileRules("..", step.first("file")), std::vector<std::string>{});
}

TEST_F(FileRulesTest, InstallationListingLeavesOutHiddenEntries) {
    // The order ignores case: bin comes before Data, where a plain byte order would put the
    // capital first.
    EXPECT_EQ(listInstallationFiles(".."),
              (std::vector<std::string>{"..\\bin\\Cuevora Updater", "..\\bin\\old.bak", "..\\Data\\deep\\x.BAK",
                                        "..\\Data\\keep.bak.txt", "..\\Data\\old.pak", "..\\readme.txt"}));
}

TEST_F(FileRulesTest, ABadExpressionRaisesTheLibrarysText) {
    Step step(R"(<file type="regex">([unclosed</file>)");
    const std::string failure = failureOf([&] { readFileRules("..", step.first("file")); });
    // The wording depends on the regex library, so the test asks only that there is some text.
    EXPECT_FALSE(failure.empty());
}

}  // namespace
