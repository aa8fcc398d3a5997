// engine::Files: names outside any one code page reach the file system as they are, and a whole
// write leaves the old file or the new one, never a part.
#include "engine/core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::Files::fromUtf8;
using engine::Files::utf8;
using engine::Files::writeWhole;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Latin, Cyrillic, Chinese and a letter outside the Basic Multilingual Plane (a surrogate pair
// in UTF-16): no narrow Windows code page holds them all.
const std::string kName = "Zo\u00eb \u0416\u4e2d \U0001F95A.txt";

TEST(Files, AUtf8NameIsTheFileSystemsNameBothWays) {
    gdtest::TempFolder dir;
    const fs::path file = dir.path() / fromUtf8(kName);
    EXPECT_EQ(utf8(file.filename()), kName);
    std::ofstream(file) << "egg";
    ASSERT_TRUE(fs::exists(file));
    int entries = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
        ++entries;
        EXPECT_EQ(utf8(e.path().filename()), kName);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(read(fromUtf8(utf8(file))), "egg");
}

TEST(Files, WriteWholeCreatesAndReplacesLeavingNoPart) {
    gdtest::TempFolder dir;
    const fs::path file = dir.path() / fromUtf8(kName);
    ASSERT_EQ(writeWhole(file, "first"), "");
    EXPECT_EQ(read(file), "first");
    ASSERT_EQ(writeWhole(file, std::string(1 << 20, 'x')), "");
    EXPECT_EQ(read(file), std::string(1 << 20, 'x'));
    ASSERT_EQ(writeWhole(file, ""), "");
    EXPECT_EQ(read(file), "");
    fs::path part = file;
    part += ".part";
    EXPECT_FALSE(fs::exists(part));
}

TEST(Files, AFailedWriteNamesThePathAndLeavesTheOldFile) {
    gdtest::TempFolder dir;
    // The part cannot be made: its folder is missing.
    const fs::path nowhere = dir.path() / "missing" / "replay.gdr";
    const std::string why = writeWhole(nowhere, "bytes");
    EXPECT_NE(why.find(utf8(nowhere)), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    // The target is a folder: nothing replaces it, and the part is gone again.
    const fs::path folder = dir.path() / "a folder";
    fs::create_directory(folder);
    EXPECT_NE(writeWhole(folder, "bytes"), "");
    EXPECT_TRUE(fs::is_directory(folder));
    fs::path part = folder;
    part += ".part";
    EXPECT_FALSE(fs::exists(part));
}

TEST(Files, AReaderOfTheOldFileSeesItWholeWhateverTheReplaceDoes) {
    gdtest::TempFolder dir;
    const fs::path file = dir.path() / "prefs-export.json";
    ASSERT_EQ(writeWhole(file, "old"), "");
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);
    // POSIX replaces the name under the open file; Windows may refuse while it is open. Either
    // way the file holds one whole version, and the answer says which.
    const std::string why = writeWhole(file, "new");
    const std::string inFile = read(file);
    EXPECT_EQ(inFile, why.empty() ? "new" : "old") << why;
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "old");
}

} // namespace
