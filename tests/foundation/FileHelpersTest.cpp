#include "foundation/ByteCursor.h"
#include "foundation/FileHelpers.h"
#include "foundation/LogFile.h"
#include "foundation/TextUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using cuevora::test::readFile;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

namespace {

std::wstring wide(const fs::path& path) { return utf8ToWide(path.string()); }

// A temporary file holding `bytes`, opened for reading.
struct ReadableFile {
    explicit ReadableFile(const std::string& bytes) {
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~ReadableFile() { std::fclose(file); }
    std::FILE* file;
};

std::string lengthPrefix(std::int32_t n) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &n, 4);  // little-endian host
    return bytes;
}

std::string readStringError(const std::string& bytes, std::uint32_t limit) {
    ReadableFile in(bytes);
    std::string text = "unchanged";
    try {
        readStringBinary(text, in.file, limit);
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(text, "unchanged");
        return error.what();
    }
    return "no error, read: " + text;
}

// The same read from bytes in memory: the same answers, and the cursor stays where it was on
// error.
std::string readStringErrorFromBytes(const std::string& bytes, std::uint32_t limit) {
    ByteCursor cursor(bytes.data(), bytes.size());
    try {
        const std::string text = readStringBinary(cursor, limit);
        EXPECT_EQ(cursor.position(), 4 + text.size());
        return "no error, read: " + text;
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

}  // namespace

TEST(FileHelpers, ReadWholeFiles) {
    TempDir dir;
    std::string big(5000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    dir.write("Big.bin", big);
    dir.write("empty.bin", "");

    ByteVector bytes{1, 2, 3};
    EXPECT_EQ(readFileToBytes(wide(dir.path() / "big.BIN"), bytes), 5000u);  // other case
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
    EXPECT_EQ(readFileToBytes(wide(dir.path() / "empty.bin"), bytes), 0u);
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    EXPECT_EQ(readFileToBytes(wide(dir.path() / "missing.bin"), bytes), 0u);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(readFileToBytes(wide(dir.path()), bytes), 0u);  // a folder is no file

    std::ostringstream out;
    out << "kept:";
    EXPECT_EQ(readFileToStream([] { return nullptr; }, out), 0u);
    EXPECT_EQ(readFileToStream([&] { return std::fopen((dir.path() / "Big.bin").c_str(), "rb"); }, out), 5000u);
    EXPECT_EQ(out.str(), "kept:" + big);
}

TEST(FileHelpers, LengthPrefixedStringsRoundTrip) {
    std::FILE* file = std::tmpfile();
    writeStringBinary("abc", file);
    writeStringBinary("", file);
    writeStringBinary(std::string("n\0l", 3), file);
    std::rewind(file);
    char raw[11];
    ASSERT_EQ(std::fread(raw, 1, sizeof raw, file), sizeof raw);
    EXPECT_EQ(std::string(raw, 11), std::string("\x03\0\0\0abc\0\0\0\0", 11));

    std::rewind(file);
    std::string a = "x", b = "x", c;
    readStringBinary(a, file, 255);
    readStringBinary(b, file, 255);
    readStringBinary(c, file, 0);
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "");
    EXPECT_EQ(c, std::string("n\0l", 3));
    std::fclose(file);

    // A long text is read whole across the reader's blocks.
    const std::string longText(200000, 'q');
    std::FILE* longFile = std::tmpfile();
    writeStringBinary(longText, longFile);
    std::rewind(longFile);
    std::string back;
    readStringBinary(back, longFile, 0);
    EXPECT_EQ(back, longText);
    std::fclose(longFile);

    // In memory: the same bytes as in a file.
    ByteVector bytes;
    writeStringBinary("abc", bytes);
    writeStringBinary("", bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\x03\0\0\0abc\0\0\0\0", 11));
    ByteCursor cursor(bytes);
    EXPECT_EQ(readStringBinary(cursor, 3), "abc");
    EXPECT_EQ(readStringBinary(cursor, 0), "");
    EXPECT_TRUE(cursor.atEnd());
}

TEST(FileHelpers, ReplacingAFileLeavesTheOldOneWholeOnFailure) {
    TempDir dir;
    const fs::path target = dir.write("file.bin", "old contents");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(replaceFileContents(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(readFile(target), std::string("new\0bytes", 9));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A folder that does not exist: nothing is written and nothing is left behind.
    EXPECT_FALSE(replaceFileContents(dir.path() / "missing" / "file.bin", "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileHelpers, LengthPrefixedStringErrors) {
    const std::string limitError = "String to be read is longer than the limit established.";
    const std::string negativeError = "Negative length in read string.";
    const std::string shortFileError = "String to be read is longer than the rest of the file.";
    struct Case { std::string bytes; std::uint32_t limit; std::string error; };
    const Case cases[] = {
        {lengthPrefix(300) + std::string(300, 'x'), 255, limitError},
        {lengthPrefix(-1), 0, negativeError},
        {lengthPrefix(-1), 255, limitError},  // the limit test compares unsigned
        {lengthPrefix(0x7FFFFFFF) + "abc", 0, shortFileError},  // no 2 GB buffer is made
        {lengthPrefix(10) + "abc", 0, shortFileError},
        {"\x01\x00", 0, "Unexpected end of file in read string."},
        {"", 0, "Unexpected end of file in read string."},
        {lengthPrefix(255) + std::string(255, 'x'), 255, "no error, read: " + std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readStringError(c.bytes, c.limit), c.error) << c.error;
        EXPECT_EQ(readStringErrorFromBytes(c.bytes, c.limit), c.error) << c.error;
    }
}

TEST(FileHelpers, FileExistsAndFindFileInFolders) {
    TempDir dir;
    dir.write("one/sub/deep/target.txt", "1");
    dir.write("two/a/b/target.txt", "2");
    dir.write("two/target.cfg", "3");
    dir.write("three/x/target.txt", "4");
    dir.write("three/target.txt", "5");
    fs::create_directories(dir.path() / "empty");
    WorkFolderScope scope(dir.path());

    EXPECT_TRUE(fileExists("one\\sub\\deep\\target.txt"));
    EXPECT_TRUE(fileExists("ONE/Sub/DEEP/Target.TXT"));
    EXPECT_FALSE(fileExists("one\\sub"));
    EXPECT_FALSE(fileExists("one\\missing.txt"));

    EXPECT_EQ(findFileInFolders(L"target.cfg", {}), L"");
    EXPECT_EQ(findFileInFolders(L"target.cfg", {L"one", L"two"}), L"two/target.cfg");
    EXPECT_EQ(findFileInFolders(L"target.txt", {L"one", L"two"}), L"");

    EXPECT_EQ(findFileInFolderTree(L"target.txt", {}), L"");
    EXPECT_EQ(findFileInFolderTree(L"", {L"one"}), L"");
    EXPECT_EQ(findFileInFolderTree(L"target.txt", {L"empty", L"two"}), L"two/a/b/target.txt");
    EXPECT_EQ(findFileInFolderTree(L"target.txt", {L"one", L"two"}), L"one/sub/deep/target.txt");
    // A folder comes before its own subfolders.
    EXPECT_EQ(findFileInFolderTree(L"target.txt", {L"three"}), L"three/target.txt");
}

TEST(FileHelpers, FileNamesAndFolders) {
    struct Case { std::string path; bool keep; std::string name; };
    const Case cases[] = {
        {"C:\\a\\b.tar.gz", false, "b.tar"}, {"C:\\a\\b.tar.gz", true, "b.tar.gz"},
        {"dir.old\\file", false, "file"},    {"dir.old\\file", true, "file"},
        {"name", false, "name"},             {"a/b\\c.txt", false, "c"},
        {"a\\b/c.d.e", true, "c.d.e"},       {"a\\.cfg", false, ""},
        {"folder/", false, ""},              {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileName(c.path, c.keep), c.name) << c.path;
        EXPECT_EQ(getFileNameW(utf8ToWide(c.path), c.keep), utf8ToWide(c.name)) << c.path;
    }

    const fs::path root = cuevora::test::sourceDir();
    WorkFolderScope scope(root / "bin");
    EXPECT_EQ(getFolderOfPath("..\\data\\tables\\pool.json"), (root / "data/tables").string());
    EXPECT_EQ(getFolderOfPath("general.ini"), (root / "bin").string());
    EXPECT_EQ(getFolderOfPath("..\\data\\tables\\"), (root / "data/tables/").string());
    EXPECT_EQ(getFolderOfPath("..\\data\\tables\\.."), root.string());
    EXPECT_EQ(getFolderOfPath("/x.txt"), "");  // the separator before the file part is dropped
    EXPECT_EQ(getFolderOfPath(""), "");
    EXPECT_EQ(getFolderOfPathW(L"..\\\u00e1rbol\\x"), utf8ToWide((root / "\xC3\xA1rbol").string()));
}

TEST(FileHelpers, FileNameComponentsStayInTheirFolder) {
    const std::pair<std::string, std::string> casos[] = {
        {"Pike.png", "Pike.png"},        {"../../etc/passwd", ".__.__etc_passwd"}, {"..", "._"},
        {".", "_"},                      {"a\\b", "a_b"},                         {std::string("x\0y\n", 4), "x_y_"},
        {"Ni\xc3\xb1o...ply", "Ni\xc3\xb1o._.ply"}, {"", ""}};
    for (const auto& [nombre, seguro] : casos) EXPECT_EQ(componenteNombreArchivo(nombre), seguro) << nombre;
}

TEST(FileHelpers, ListFolderInWindowsOrder) {
    TempDir dir;
    for (const char* name : {"x.JSON", "x.jsonx", ".hidden.json", "json", "b.json", "A.json",
                             "sub1/y.json", "sub1/deeper/z.Json", "_dev/w.json", ".git/v.json",
                             "Sub0/readme.txt"})
        dir.write(name, "{}");
    WorkFolderScope scope(dir.path());

    std::vector<std::string> files{"kept"};
    EXPECT_EQ(listFolder("json", false, true, {"_dev"}, files, "."), 0);
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "./A.json", "./b.json", "./sub1/deeper/z.Json",
                                               "./sub1/y.json", "./x.JSON"}));

    std::vector<std::string> withDev;
    listFolder("JSON", false, true, {}, withDev, ".");
    EXPECT_EQ(withDev.back(), "./_dev/w.json");  // "_" sorts after the letters

    std::vector<std::string> flat;
    listFolder("json", false, false, {}, flat, ".");
    EXPECT_EQ(flat, (std::vector<std::string>{"./A.json", "./b.json", "./x.JSON"}));

    std::vector<std::string> folders;
    listFolder("", true, true, {"_d", "Sub0"}, folders, dir.path().string());
    const std::string d = dir.path().string();
    EXPECT_EQ(folders, (std::vector<std::string>{d + "/sub1", d + "/sub1/deeper"}));

    std::vector<std::string> none;
    EXPECT_EQ(listFolder("json", false, true, {}, none, "missing"), 0);
    EXPECT_EQ(listFolder("json", false, true, {}, none, "A.json"), 0);
    EXPECT_TRUE(none.empty());
}

TEST(FileHelpers, ListFolderWideNamesAndLinkLoops) {
    TempDir dir;
    dir.write("Espa\xC3\xB1" "a/mesa.json", "{}");
    dir.write("Espa\xC3\xB1" "a/\xE4\xB8\xAD.json", "{}");
    fs::create_directory_symlink(dir.path(), dir.path() / "Espa\xC3\xB1" "a/loop");
    WorkFolderScope scope(dir.path());

    std::vector<std::wstring> files;
    EXPECT_EQ(listFolderW(L"json", false, true, {}, files, L"."), 0);
    EXPECT_EQ(files, (std::vector<std::wstring>{L"./Espa\u00f1a/mesa.json", L"./Espa\u00f1a/\u4e2d.json"}));

    std::vector<std::wstring> folders;
    EXPECT_EQ(listFolderW(L"", true, true, {}, folders, L"."), 0);
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"./Espa\u00f1a", L"./Espa\u00f1a/loop"}));
}

TEST(FileHelpers, LogFileWritesOnlyWhileOpen) {
    TempDir dir;
    LogFile log;
    log.write("nowhere %d\n", 1);
    EXPECT_FALSE(log.isOpen());

    const fs::path path = dir.path() / "escena.log";
    ASSERT_TRUE(log.open(wide(path)));
    log.write("====== Cargando escena %s ======\n", "billar");
    log.write("%f seconds\n", 0.5);
    log.write("%s", std::string(5000, 'x').c_str());
    log.close();
    log.close();
    log.write("after close\n");
    EXPECT_EQ(readFile(path), "====== Cargando escena billar ======\n0.500000 seconds\n" + std::string(1023, 'x'));
    EXPECT_FALSE(log.open(wide(dir.path() / "missing" / "x.log")));
}
