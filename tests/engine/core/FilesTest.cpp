// engine::Files: names outside any one code page reach the file system as they are, and a
// replacing write leaves the old file or the new one, never a part.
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
using engine::Files::writeReplacing;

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

// Nothing but the file itself is left in its folder.
void expectAlone(const fs::path& file) {
    int entries = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path())) {
        ++entries;
        EXPECT_EQ(e.path().filename(), file.filename());
    }
    EXPECT_EQ(entries, 1);
}

TEST(Files, WriteReplacingCreatesAndReplacesLeavingNothingBeside) {
    gdtest::TempFolder dir;
    const fs::path file = dir.path() / fromUtf8(kName);
    ASSERT_EQ(writeReplacing(file, "first"), "");
    EXPECT_EQ(read(file), "first");
    ASSERT_EQ(writeReplacing(file, std::string(1 << 20, 'x')), "");
    EXPECT_EQ(read(file), std::string(1 << 20, 'x'));
    ASSERT_EQ(writeReplacing(file, ""), "");
    EXPECT_EQ(read(file), "");
    expectAlone(file);
}

TEST(Files, AFailedWriteSaysWhyAndLeavesWhatWasThere) {
    gdtest::TempFolder dir;
    // The temporary file cannot be made: its folder is missing.
    const fs::path nowhere = dir.path() / "missing" / "replay.gdr";
    EXPECT_NE(writeReplacing(nowhere, "bytes").find("cannot create a file beside it"), std::string::npos);
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    // A folder stands at the name: nothing replaces it, and nothing is left beside it.
    const fs::path folder = dir.path() / "a folder";
    fs::create_directory(folder);
    EXPECT_EQ(writeReplacing(folder, "bytes"), "exists and is not a regular file");
    EXPECT_TRUE(fs::is_directory(folder));
    expectAlone(folder);
}

TEST(Files, AReaderOfTheOldFileSeesItWholeWhateverTheReplaceDoes) {
    gdtest::TempFolder dir;
    const fs::path file = dir.path() / "prefs-export.json";
    ASSERT_EQ(writeReplacing(file, "old"), "");
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);
    // POSIX replaces the name under the open file; Windows may refuse while it is open. Either
    // way the file holds one whole version, and the answer says which.
    const std::string why = writeReplacing(file, "new");
    const std::string inFile = read(file);
    EXPECT_EQ(inFile, why.empty() ? "new" : "old") << why;
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "old");
}

} // namespace
