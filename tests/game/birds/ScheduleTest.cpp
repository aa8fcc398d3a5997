// The spawn schedule: levels advance with the running time, hand their pause range to the
// launcher, stop at the last row, and from level 5 on stop for good under the score cap.
#include "tests/game/GameBuilders.h"
#include "tests/support/Fields.h"

namespace gdtest {
namespace {

// Tests call makeSession first, then table, then startGame, so that the short rows are in place
// before the first frame of play.
class ScheduleTest : public GameTest {
protected:
    // `rows` levels of 10 s each; level i pauses between i + 1 and i + 1.5 s.
    void table(int rows) {
        // Rows already present would shift the indexes, and expectRange relies on row i holding i
        // + 1.
        schedule->_aiGenerationLevels.clear();
        for (int i = 0; i < rows; ++i)
            schedule->_aiGenerationLevels.push_back(
                {"level " + std::to_string(i), float(i + 1), float(i) + 1.5f, 10.0f, false, 0.0f});
    }
    void expectRange(int row) {
        // Exact comparison works because whole numbers and halves have exact float values. Row 2,
        // for example, must give 3 and 3.5.
        EXPECT_EQ(float(row + 1), launcher->_minimumDelay) << "row " << row;
        EXPECT_EQ(float(row) + 1.5f, launcher->_maximumDelay) << "row " << row;
    }
    // Seconds of running time, in frames of 1/64 s.
    void play(float seconds) { ctx.step(static_cast<int>(seconds * 64.0f + 0.5f)); }
};

TEST_F(ScheduleTest, SixLevelsOfTenSecondsReachTheLastRowAfterFiftySeconds) {
    makeSession();
    table(6);
    startGame();
    expectRange(0);
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // One frame short of ten seconds, then a single step, makes 640 frames per level, so the
        // changes fall at 10, 20, 30, 40 and 50 s.
        play(10.0f - kDt);
        EXPECT_EQ(level - 1, schedule->_currentDifficulty) << "one frame early";
        ctx.step(1);
        EXPECT_EQ(level, schedule->_currentDifficulty);
        expectRange(level);
        // The next level is timed from this moment, so it must be the very frame of the change.
        EXPECT_EQ(status->runningTime(), schedule->_mfLastUpdateTime);
    }
    EXPECT_FLOAT_EQ(50.0f, status->runningTime());
    // Time for twelve more levels, yet the index must stay at 5, the last of six rows.
    play(120);
    EXPECT_EQ(5, schedule->_currentDifficulty);
    expectRange(5);
}

struct CapCase {
    const char* name;
    float scoreAt; // running time at which the score passes 49 999; negative: never
    int finalLevel;
};

class ScoreCapTest : public ScheduleTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(ScoreCapTest, TheCapHoldsFromLevelFiveOn) {
    const CapCase& c = GetParam();
    makeSession();
    table(10);
    startGame();
    if (c.scoreAt >= 0) {
        // With scoreAt 0 this plays no frames, so the cap is in force before the first one.
        play(c.scoreAt);
        gdtest::field<std::int32_t>(*score, "_currentScore") = 50000;
    }
    // Ten rows need 90 s to reach the last, so a schedule that is not held back would end at row
    // 9.
    play(200);
    EXPECT_EQ(c.finalLevel, schedule->_currentDifficulty);
    expectRange(c.finalLevel);
}

// At 10 s a level, 55 s lies in level 5, 25 s in level 2 and 75 s in level 7. A cap reached early
// lets the levels run on to 5, while one reached at 7 holds them there.
INSTANTIATE_TEST_SUITE_P(Cases, ScoreCapTest,
                         ::testing::Values(CapCase{"capWhileLevel5", 55.0f, 5},
                                           CapCase{"capWhileLevel2_levels3to5StillCome", 25.0f, 5},
                                           CapCase{"capFromTheStart", 0.0f, 5}, CapCase{"capOnlyAtLevel7", 75.0f, 7},
                                           CapCase{"noCap_lastRow", -1.0f, 9}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScheduleTest, AScoreOfExactly49999IsNoCap) {
    makeSession();
    table(8);
    startGame();
    gdtest::field<std::int32_t>(*score, "_currentScore") = 49999;
    // Row 7 is reached after 70 s, so stopping at 5 would show that the limit itself counted as a
    // cap.
    play(200);
    EXPECT_EQ(7, schedule->_currentDifficulty);
}

TEST_F(ScheduleTest, PausingInTheMiddleOfALevelDoesNotShortenIt) {
    makeSession();
    table(6);
    startGame();
    play(4);
    status->OnGamePause();
    // Counted as running time, these 60 s would bring six level changes.
    play(60);
    EXPECT_EQ(0, schedule->_currentDifficulty);
    status->OnGameResume();
    // The 4 s before the pause and these 6 s less a frame leave the level one frame short of its
    // ten seconds.
    play(6.0f - kDt);
    EXPECT_EQ(0, schedule->_currentDifficulty);
    ctx.step(1);
    EXPECT_EQ(1, schedule->_currentDifficulty);
}

TEST_F(ScheduleTest, ALevelChangeTakesEffectWithThePauseDrawnAtTheNextThrow) {
    makeSession();
    table(6);
    egg("EggRed", {0, 0, 0});
    launchPoint({0, 0, 40});
    for (int i = 0; i < 16; ++i) bird("Bird" + std::to_string(i), {float(i), -30, -40}, gd::FAST);
    launcher->_straightTime = 1000;
    startGame(false);
    play(9.5f);
    int thrown = gd::PlayStats::current().birdsThrown;
    // Without a throw, the delay read next need not have been drawn from row 0.
    ASSERT_GT(thrown, 0);
    EXPECT_GE(launcher->_delay, 1.0f);
    EXPECT_LE(launcher->_delay, 1.5f);
    play(0.5f);
    ASSERT_EQ(1, schedule->_currentDifficulty);
    // The pause already drawn stands until the next throw; then it comes from row 1.
    for (int i = 0; i < 64 * 3 && gd::PlayStats::current().birdsThrown == thrown; ++i) ctx.step(1);
    // The loop also ends after 192 frames without a throw, and the old delay would then be checked
    // against the new row.
    ASSERT_GT(gd::PlayStats::current().birdsThrown, thrown);
    EXPECT_GE(launcher->_delay, 2.0f);
    EXPECT_LE(launcher->_delay, 2.5f);
}

class ShortTableTest : public ScheduleTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShortTableTest, StopsAtItsLastRowWithoutReadingPastIt) {
    const int rows = GetParam();
    makeSession();
    table(rows);
    // Both values lie below row 0's range of 1 to 1.5 s, so a launcher left untouched by an empty
    // table can be told from one that was given a row.
    launcher->_minimumDelay = 0.25f;
    launcher->_maximumDelay = 0.75f;
    startGame();
    play(100);
    // The index may equal the row count, one past the last row; what matters is that the launcher
    // keeps the last row's range.
    EXPECT_LE(schedule->_currentDifficulty, rows);
    if (rows > 0) {
        expectRange(rows - 1);
    } else {
        EXPECT_EQ(0.25f, launcher->_minimumDelay);
        EXPECT_EQ(0.75f, launcher->_maximumDelay);
    }
}

// The longest table ends at row 3, so the score cap that starts at level 5 plays no part here.
INSTANTIATE_TEST_SUITE_P(Rows, ShortTableTest, ::testing::Values(0, 1, 3, 4));

} // namespace
} // namespace gdtest
