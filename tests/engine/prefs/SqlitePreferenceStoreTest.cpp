// The SQLite file store beyond the common contract: writes that survive a killed process,
// damaged and foreign files moved aside, unusable locations, and writes that fail at run time.
#include "engine/prefs/SqlitePreferenceStore.h"

#include "engine/core/Log.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The tests of a killed process and a full disk fork a child, and Windows has no fork (nor
// signals, nor file size limits); they run on POSIX systems only.
#if !defined(_WIN32)
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::SqlitePreferenceStore;

// Keeps the order of capture.lines(), so element 0 is the first line captured at that level.
std::vector<std::string> linesAt(const LogCapture& capture, LogLevel level) {
    std::vector<std::string> out;
    for (const auto& line : capture.lines()) {
        if (line.level == level) out.push_back(line.text);
    }
    return out;
}

// SqlitePreferenceStore::open also returns a store when it has to keep to memory, so the dynamic
// type is what tells the two outcomes apart. A null pointer gives false.
bool isFileStore(const engine::PreferenceStore* store) {
    return dynamic_cast<const SqlitePreferenceStore*>(store) != nullptr;
}

#if !defined(_WIN32)
struct ChildEnd {
    std::string report; // what the child wrote back; empty when all went as expected
    int status = 0;     // as from waitpid
};

// Runs BODY in a forked child, which may end itself (SIGKILL) inside BODY. BODY fills REPORT
// when something went wrong; the child sends it back through a pipe.
ChildEnd runInChild(const std::function<void(std::string& report)>& body) {
    int fds[2];
    // The filled report makes the callers' check for an empty report fail, so a test cannot pass
    // without its child having run.
    if (pipe(fds) != 0) return {"pipe failed", 0};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        body(report);
        // _exit ends the child without running destructors or exit handlers, and keeps it from
        // returning into the test runner it inherited from the parent. Status 3 marks a report
        // that could not be sent.
        if (!report.empty() && write(fds[1], report.data(), report.size()) < 0) _exit(3);
        _exit(0);
    }
    // Needed before reading: read reports the end of the data only once every write end is closed,
    // so with this one open the loop would wait forever.
    close(fds[1]);
    ChildEnd end;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) end.report.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    // Waiting comes after the pipe is drained. A child blocked on a full pipe could not exit, and
    // waiting for it first would leave both processes stuck.
    waitpid(pid, &end.status, 0);
    return end;
}

#endif

class SqliteStoreTest : public ::testing::Test {
protected:
    std::string path() const { return folder_.file("prefs.db"); }
    // GoogleTest builds a new fixture object for each test, so each test gets its own TempFolder.
    gdtest::TempFolder folder_;
};

TEST_F(SqliteStoreTest, CreatesMissingFolders) {
    const std::string nested = (folder_.path() / "a" / "b" / "c" / "prefs.db").string();
    // The store is a temporary that is destroyed at the end of this statement, so the file is
    // closed before it is opened again below.
    SqlitePreferenceStore::open(nested)->setInt("DB_BestScore", 4200);
    EXPECT_TRUE(fs::is_regular_file(nested));
    auto reopened = SqlitePreferenceStore::open(nested);
    EXPECT_TRUE(isFileStore(reopened.get()));
    EXPECT_EQ(reopened->getInt("DB_BestScore"), 4200);
}

#if !defined(_WIN32)
TEST_F(SqliteStoreTest, WritesSurviveTheProcessBeingKilled) {
    // The child is killed the moment its last write returns: nothing runs after it (no
    // destructor, no close), so the values can only come from what each write committed.
    const ChildEnd end = runInChild([&](std::string& report) {
        auto store = SqlitePreferenceStore::open(path());
        if (!isFileStore(store.get())) report = "the child got no file store";
        // The count is inherited through fork and may already include errors from earlier tests,
        // so only the difference counts.
        const int errorsBefore = engine::Log::errorCount();
        store->setInt("DB_BestScore", 31337);
        store->setFloat("BGVolume", 0.25f);
        store->setString("name", "gob");
        // Written and then deleted, so the parent can check that a deletion is committed as firmly
        // as a write.
        store->setInt("doomed", 1);
        store->deleteKey("doomed");
        if (engine::Log::errorCount() != errorsBefore) report += "a write logged an error";
        // SIGKILL cannot be caught, so nothing of the child runs afterwards. With a problem to
        // report the child returns normally instead, because the kill would lose the text before
        // it reaches the pipe.
        if (report.empty()) raise(SIGKILL);
    });
    // Checked before the status, so a failure shows the child's own explanation first.
    ASSERT_EQ(end.report, "");
    ASSERT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL) << "status " << end.status;

    auto store = SqlitePreferenceStore::open(path());
    EXPECT_EQ(store->getInt("DB_BestScore"), 31337);
    EXPECT_EQ(store->getFloat("BGVolume"), 0.25f);
    EXPECT_EQ(store->getString("name"), "gob");
    EXPECT_FALSE(store->hasKey("doomed"));
}
#endif

// Files that are not a usable preference store, each made by a function of the path.
struct UnusableFile {
    const char* name;
    std::function<void(const std::string& path)> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const UnusableFile& file, std::ostream* out) { *out << file.name; }

// Repeatable bytes that depend on the seed: seed 1 starts 24, 155, 30 and seed 2 starts 41, 172,
// 47. Two seeds that differ by one give different bytes at every position, and neither start
// matches the text "SQLite format 3" that opens a database file.
std::string garbage(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 17 + 7) & 0xff);
    return bytes;
}

// A real store with enough keys to span many pages, closed, then cut to a fraction.
void truncatedStore(const std::string& path, double keep) {
    {
        // The inner scope closes the store before the file is measured and cut. The values alone
        // come to 300 * 300 = 90000 bytes, and the first key is "k0", which the test later looks
        // for.
        auto store = SqlitePreferenceStore::open(path);
        for (int i = 0; i < 300; ++i) store->setString("k" + std::to_string(i), std::string(300, 'v'));
    }
    const auto size = fs::file_size(path);
    // The product is rounded down. For a file of 100000 bytes, 0.5 keeps 50000, with the header
    // whole but pages missing, and 0.0005 keeps 50, which ends inside SQLite's 100-byte header.
    fs::resize_file(path, static_cast<std::uintmax_t>(static_cast<double>(size) * keep));
}

// Both values are stored in the database header. Setting them lets a handmade file pass for one of
// this store's own, so that a row can differ in its version or table alone.
std::string markedAsOurs(int version) {
    return "PRAGMA application_id = " + std::to_string(SqlitePreferenceStore::kApplicationId) +
           "; PRAGMA user_version = " + std::to_string(version) + ";";
}

const std::vector<UnusableFile>& unusableFiles() {
    // Built on the first call, so the list is ready whenever the suite's registration asks for it.
    // The database rows all contain "k0", so a store that wrongly accepted their content could be
    // noticed.
    static const std::vector<UnusableFile> files = {
        {"Garbage", [](const std::string& p) { gdtest::writeBytes(p, garbage(4096, 1)); }},
        {"Text", [](const std::string& p) { gdtest::writeBytes(p, "DB_BestScore=100\nfirstOpen=1\n"); }},
        {"TruncatedToHalf", [](const std::string& p) { truncatedStore(p, 0.5); }},
        {"TruncatedInsideHeader", [](const std::string& p) { truncatedStore(p, 0.0005); }},
        {"AnotherProgramsDatabase",
         [](const std::string& p) {
             gdtest::runSql(p, "CREATE TABLE scores(player TEXT, points INTEGER);"
                               "INSERT INTO scores VALUES('k0', 10);");
         }},
        {"NewerFormat",
         [](const std::string& p) {
             // The table has the expected shape and only the version is too high, by one, so the
             // version has to be the reason for refusing the file.
             gdtest::runSql(p, markedAsOurs(SqlitePreferenceStore::kFormatVersion + 1) +
                                   "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value BLOB);"
                                   "INSERT INTO prefs VALUES('k0', 'int', 1);");
         }},
        {"WrongColumns",
         [](const std::string& p) {
             // Application id and version are right here; the table has the wrong column names and
             // lacks the third column.
             gdtest::runSql(p, markedAsOurs(SqlitePreferenceStore::kFormatVersion) +
                                   "CREATE TABLE prefs(name TEXT, v);"
                                   "INSERT INTO prefs VALUES('k0', 1);");
         }},
        {"KeyNotPrimary",
         [](const std::string& p) {
             // The column names are right this time, but the PRIMARY KEY and NOT NULL constraints
             // of the table in the NewerFormat row are absent.
             gdtest::runSql(p, markedAsOurs(SqlitePreferenceStore::kFormatVersion) +
                                   "CREATE TABLE prefs(key TEXT, kind TEXT, value BLOB);"
                                   "INSERT INTO prefs VALUES('k0', 'int', 1);");
         }},
    };
    return files;
}

class UnusableFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(UnusableFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
    GetParam().make(path());
    // Read before the store opens the file, so the later comparison shows that the file was moved
    // byte for byte and not repaired or rewritten first.
    const std::string original = gdtest::readBytes(path());
    const std::string aside = path() + ".corrupt-1";

    LogCapture capture;
    auto store = SqlitePreferenceStore::open(path());
    ASSERT_TRUE(isFileStore(store.get()));
    EXPECT_FALSE(store->hasKey("k0"));
    EXPECT_EQ(gdtest::readBytes(aside), original);

    const auto warnings = linesAt(capture, LogLevel::Warning);
    // Stops the test on any other count, because warnings[0] is read next.
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(capture.texts());
    // The trailing space matters: the moved-aside name begins with the same path, so without the
    // space this search would succeed on that name alone.
    EXPECT_NE(warnings[0].find(path() + " "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(aside), std::string::npos) << warnings[0];
    EXPECT_TRUE(linesAt(capture, LogLevel::Error).empty()) << ::testing::PrintToString(capture.texts());

    // The new file is a working store: what is written now is there after reopening, and
    // reopening moves nothing else aside.
    store->setInt("DB_BestScore", 12);
    // Closes the first store before the second is opened. Assigning directly would open the file
    // while the old store still held it.
    store.reset();
    store = SqlitePreferenceStore::open(path());
    EXPECT_EQ(store->getInt("DB_BestScore"), 12);
    EXPECT_FALSE(fs::exists(path() + ".corrupt-2"));
}

// The row's name becomes the end of the test name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Files, UnusableFileTest, ::testing::ValuesIn(unusableFiles()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SqliteStoreTest, LaterUnusableFilesNeverReplaceEarlierMovedAsideOnes) {
    // Different seeds, so the contents show which of the two files ended up under which name.
    const std::string first = garbage(2048, 1);
    const std::string second = garbage(2048, 2);
    gdtest::writeBytes(path(), first);
    // The returned store is dropped at once, which closes the new file before the next line
    // overwrites it with garbage.
    SqlitePreferenceStore::open(path());
    gdtest::writeBytes(path(), second);

    // Starts after the first open, so the line naming ".corrupt-2" can only come from the second
    // one.
    LogCapture capture;
    SqlitePreferenceStore::open(path());
    EXPECT_EQ(gdtest::readBytes(path() + ".corrupt-1"), first);
    EXPECT_EQ(gdtest::readBytes(path() + ".corrupt-2"), second);
    EXPECT_TRUE(capture.containsPart(path() + ".corrupt-2")) << ::testing::PrintToString(capture.texts());
}

TEST_F(SqliteStoreTest, MovedAsideFileTakesItsWriteAheadLogAlong) {
    // Another program's database, still open elsewhere, whose last commit is only in its -wal
    // file: the moved-aside copy needs that log to be whole, and the new file must not get it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=WAL; CREATE TABLE scores(points INTEGER);"
                           "INSERT INTO scores VALUES(42);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    // The log lasts because other stays open: SQLite normally folds the log into the database and
    // deletes it when the last connection closes.
    ASSERT_TRUE(fs::exists(path() + "-wal"));

#if defined(_WIN32)
    // Windows moves no file that another program holds open: the store keeps to memory and the
    // other program's files stay as they are.
    auto held = SqlitePreferenceStore::open(path());
    EXPECT_FALSE(isFileStore(held.get()));
    EXPECT_TRUE(fs::exists(path() + "-wal"));
    EXPECT_FALSE(fs::exists(path() + ".corrupt-1"));
    held.reset();
    sqlite3_close(other);
#else
    auto store = SqlitePreferenceStore::open(path());
    ASSERT_TRUE(isFileStore(store.get()));
    const std::string aside = path() + ".corrupt-1";
    EXPECT_TRUE(fs::exists(aside + "-wal"));
    // Written while the other connection is still open, so both databases are in use side by side
    // before either is closed.
    store->setInt("DB_BestScore", 1);
    store.reset();
    sqlite3_close(other);

    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file is an error here and not a new, empty
    // database.
    ASSERT_EQ(sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // The table was created and filled after the switch to WAL mode. Had the log been left behind,
    // scores would be unknown here and preparing the query would fail.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT points FROM scores", -1, &query, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 42);
    // The statement goes first, since sqlite3_close refuses to close a connection with unfinalized
    // statements.
    sqlite3_finalize(query);
    sqlite3_close(db);
    // The new file still holds its own value after the foreign connection has closed, so the two
    // did not get mixed up.
    EXPECT_EQ(SqlitePreferenceStore::open(path())->getInt("DB_BestScore"), 1);
#endif
}

TEST_F(SqliteStoreTest, RowsThisProgramWouldNotWriteAreSkippedWithAWarning) {
    // Creates the file, its table and one valid row. The bad rows are then added with plain SQL,
    // past the store's own checks.
    SqlitePreferenceStore::open(path())->setInt("good", 1);
    struct BadRow {
        const char* key;
        const char* sqlValues;
    };
    // Each row breaks one rule. 10000000000 is above 2147483647, the largest 32-bit int, and 1e300
    // is above the largest float, about 3.4e38. The text '12' is refused although it reads as a
    // number.
    const std::vector<BadRow> rows = {
        {"unknown kind", "'bool', 1"},
        {"int as text", "'int', '12'"},
        {"int out of range", "'int', 10000000000"},
        {"float out of range", "'float', 1e300"},
        {"string as blob", "'string', x'00ff'"},
    };
    for (const BadRow& row : rows) {
        // The second row, for example, becomes INSERT INTO prefs VALUES('int as text', 'int',
        // '12');
        gdtest::runSql(path(), std::string("INSERT INTO prefs VALUES('") + row.key + "', " + row.sqlValues + ");");
    }

    LogCapture capture;
    auto store = SqlitePreferenceStore::open(path());
    ASSERT_TRUE(isFileStore(store.get()));
    EXPECT_EQ(store->getInt("good"), 1);
    const auto warnings = linesAt(capture, LogLevel::Warning);
    // One warning for each bad row, five here, and none for the good one.
    EXPECT_EQ(warnings.size(), rows.size()) << ::testing::PrintToString(capture.texts());
    for (const BadRow& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_FALSE(store->hasKey(row.key));
        EXPECT_TRUE(capture.containsPart(path() + ": ignored entry \"" + row.key + "\""));
    }
    // Bad rows cost only themselves: the file stays in place and its other values remain readable.
    EXPECT_FALSE(fs::exists(path() + ".corrupt-1"));
}

struct UnusableLocation {
    const char* name;
    // Prepares the folder and gives the path to open.
    std::function<std::string(const fs::path& folder)> make;
};

void PrintTo(const UnusableLocation& location, std::ostream* out) { *out << location.name; }

class UnusableLocationTest : public SqliteStoreTest, public ::testing::WithParamInterface<UnusableLocation> {};

TEST_P(UnusableLocationTest, FallsBackToMemoryWithOneError) {
    const std::string target = GetParam().make(folder_.path());
    // Taken after make has prepared the folder and before open runs, so the comparison at the end
    // shows whether open replaced or removed what was there.
    const auto before = fs::directory_entry(folder_.path() / "entry").status().type();

    LogCapture capture;
    auto store = SqlitePreferenceStore::open(target);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(isFileStore(store.get()));
    store->setInt("DB_BestScore", 5);
    EXPECT_EQ(store->getInt("DB_BestScore"), 5);

    const auto errors = linesAt(capture, LogLevel::Error);
    // Exactly one, although a value was also set after opening: the fallback is announced once and
    // the write to memory adds no further error.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(capture.texts());
    EXPECT_NE(errors[0].find("changes will not persist"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(target), std::string::npos) << errors[0];
    EXPECT_TRUE(linesAt(capture, LogLevel::Warning).empty()) << ::testing::PrintToString(capture.texts());
    // Whatever stood in the way is left as it was.
    EXPECT_EQ(fs::directory_entry(folder_.path() / "entry").status().type(), before);
    EXPECT_FALSE(fs::exists(target + ".corrupt-1"));
}

INSTANTIATE_TEST_SUITE_P(Locations, UnusableLocationTest,
                         ::testing::Values(UnusableLocation{"FolderIsAFile",
                                                            [](const fs::path& folder) {
                                                                // A plain file stands where the parent folder should
                                                                // be, so the folder can be neither used nor created.
                                                                gdtest::writeBytes((folder / "entry").string(),
                                                                                   "a file");
                                                                return (folder / "entry" / "prefs.db").string();
                                                            }},
                                           UnusableLocation{"PathIsAFolder",
                                                            [](const fs::path& folder) {
                                                                // Here the folder has the very name that the
                                                                // database file would need.
                                                                fs::create_directory(folder / "entry");
                                                                return (folder / "entry").string();
                                                            }},
                                           UnusableLocation{"NoPath", [](const fs::path&) { return std::string(); }}),
                         [](const auto& test) { return std::string(test.param.name); });

// POSIX only as well: Windows does not remove a file that is open, as the store's is.
#if !defined(_WIN32)
TEST_F(SqliteStoreTest, WriteToARemovedFileIsLoggedAndKeptForTheSession) {
    auto store = SqlitePreferenceStore::open(path());
    store->setInt("DB_BestScore", 1);
    // On POSIX this removes only the name; the store's open handle goes on working. A write
    // through it could succeed and still be gone after closing, which is why the store has to
    // notice and log it.
    fs::remove(path());

    LogCapture capture;
    store->setInt("DB_BestScore", 2);
    // The failed write still counts for this session: the new value 2 is returned, not the 1 that
    // was stored before.
    EXPECT_EQ(store->getInt("DB_BestScore"), 2);
    const auto errors = linesAt(capture, LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(capture.texts());
    EXPECT_NE(errors[0].find("\"DB_BestScore\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(path()), std::string::npos) << errors[0];
}

TEST_F(SqliteStoreTest, WritesOnAFullDiskAreLoggedWithoutFloodingAndRecover) {
    // The file size limit stands in for a full disk: every write that would grow a file fails.
    // It applies to the whole process, so the test runs in a child.
    const ChildEnd end = runInChild([&](std::string& report) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        auto store = SqlitePreferenceStore::open(path());
        // Committed while there is still room, to check later that the failed writes did no harm
        // to it.
        store->setInt("before", 1);

        rlimit normal{};
        getrlimit(RLIMIT_FSIZE, &normal);
        rlimit full = normal;
        // The limit applies to each file by itself, so it is set to the larger of the two. With
        // 8192 and 12392 bytes it would be 12392, and the log could not grow. Only the soft limit
        // is lowered, so the process may raise it again afterwards.
        full.rlim_cur = std::max(fs::file_size(path()), fs::file_size(path() + "-wal"));
        LogCapture capture;
        setrlimit(RLIMIT_FSIZE, &full);
        constexpr int attempts = 40;
        for (int i = 0; i < attempts; ++i) store->setInt("during", i);
        setrlimit(RLIMIT_FSIZE, &normal);

        const auto errors = linesAt(capture, LogLevel::Error);
        // Forty failed writes must give between 1 and 39 error lines: silence would hide the
        // problem, and a line for each write would flood the log.
        if (errors.empty() || errors.size() >= attempts) {
            report += "expected a few error lines for " + std::to_string(attempts) + " failed writes, got " +
                      std::to_string(errors.size()) + "; ";
        } else if (errors[0].find("\"during\"") == std::string::npos) {
            report += "first error does not name the key: " + errors[0] + "; ";
        }
        // The loop ends with i = 39, so the session must return 39. The fallback of -1 shows up if
        // the key was lost.
        if (store->getInt("during", -1) != attempts - 1) report += "the session lost the failed write; ";

        // Emptied so that the "works again" line must come from the write that follows.
        capture.clear();
        store->setInt("after", 3);
        if (!capture.containsPart("works again")) report += "no line saying writing works again; ";
        // Closing and reopening drops what was held in memory, so the checks below see only what
        // reached the file.
        store.reset();
        store = SqlitePreferenceStore::open(path());
        if (store->getInt("before") != 1 || store->getInt("after") != 3) report += "committed writes lost; ";
        // A later successful write must not bring the failed ones along: "during" was known to the
        // old session only.
        if (store->hasKey("during")) report += "a failed write reached the file; ";
    });
    EXPECT_EQ(end.report, "");
    // An empty report is not enough, because a child killed by a signal, or one that exits with 3,
    // may leave no text either.
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
}
#endif

TEST_F(SqliteStoreTest, ReadOnlyFileIsUsedFromMemory) {
    SqlitePreferenceStore::open(path())->setInt("DB_BestScore", 77);
    // Replaces the whole mode, so no write permission is left for anyone. The probe below opens in
    // append mode, which leaves the content as it is where opening succeeds.
    fs::permissions(path(), fs::perms::owner_read);
    // Root (and Wine run by root) may write it all the same.
    if (std::ofstream(path(), std::ios::app)) GTEST_SKIP() << "file permissions do not bind this user";

    LogCapture capture;
    auto store = SqlitePreferenceStore::open(path());
    EXPECT_FALSE(isFileStore(store.get()));
    // The fallback is not an empty store here: a file that can be read but not written still
    // supplies its values.
    EXPECT_EQ(store->getInt("DB_BestScore"), 77);
    store->setInt("DB_BestScore", 78);
    EXPECT_EQ(store->getInt("DB_BestScore"), 78);
    EXPECT_TRUE(capture.containsPart("changes will not persist"));
    // A file that is merely read-only is not treated as damaged and stays where it is.
    EXPECT_FALSE(fs::exists(path() + ".corrupt-1"));
}

} // namespace
