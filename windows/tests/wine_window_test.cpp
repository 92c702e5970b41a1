// A game's Windows programs of a cross build under Wine, each started ten times in a row, then three
// times more with its memory above 4 GB as 64-bit Windows 10 and 11 give it: every start shows its
// first picture as the game draws it, takes one input, and ends on Escape with status 0. Each start
// is a process of its own; all share one X server and one Wine prefix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_checks.h"
#include "test_clock.h"
#include "wine_session.h"
#include "wine_start.h"

// Prints a program by its name, as the test's parameter.
void PrintTo(const CheckedProgram &p, std::ostream *os)
{
    *os << p.program;
}

namespace {

// The starts of each program; ARCADE_WINE_STARTS in the environment may ask for another number.
// The starts with the memory above 4 GB are fewer (no more than asked for).
const int STARTS = 10;
const int ABOVE_4GB_STARTS = 3;

// The number of starts asked for.
int starts()
{
    return starts_asked("ARCADE_WINE_STARTS", STARTS);
}

class WineProgramTest : public ::testing::TestWithParam<CheckedProgram> {};

// One start: the window, its first picture, the input, Escape; its times are kept when it passed,
// and a start that stalled is counted. Escape is pressed even after a failed step, so that the
// failure also tells whether the program still takes keys and ends.
void start_once(const CheckedProgram &p, Memory memory, std::vector<StartTimes> *times, int *stalls)
{
    const int failures_before = failures_so_far();
    WineStart s(wine_session(), p.game, p.program, memory);
    s.launch();
    *stalls += s.stalled() ? 1 : 0;
    if (s.window() == 0)
        return;
    p.first_picture(s);
    if (failures_so_far() == failures_before)
        p.one_input(s);
    if (s.process().running())
        s.end_with_escape();
    if (failures_so_far() == failures_before)
        times->push_back(s.times());
}

// Starts the program n times in a row with its memory where it is to lie, and prints how the starts went.
void start_in_a_row(const CheckedProgram &p, int n, Memory memory)
{
    ASSERT_TRUE(wine_session().ready()) << "the Wine session could not be made ready";
    p.prepare();
    const std::string where = memory == Memory::above_4gb ? " with its memory above 4 GB" : "";
    std::vector<StartTimes> times; // of the starts that passed
    int stalls = 0;
    const double began = now_s();
    for (int i = 1; i <= n; i++) {
        SCOPED_TRACE(std::string(p.program) + ".exe" + where + ", start " + std::to_string(i) + " of " +
                     std::to_string(n) + " (input: " + p.input + ")");
        start_once(p, memory, &times, &stalls);
    }
    std::vector<double> window, first, input, end;
    for (const StartTimes &t : times) {
        window.push_back(t.window);
        first.push_back(t.first_picture);
        input.push_back(t.input);
        end.push_back(t.end);
    }
    std::printf("[%s%s] %zu of %d starts passed (%d stalled in start-up) in %.1f s; seconds: launch to window %s, "
                "to first picture +%s, to the input's effect +%s, Escape to end %s\n",
                p.program, where.c_str(), times.size(), n, stalls, seconds_since(began), spread(window).c_str(),
                spread(first).c_str(), spread(input).c_str(), spread(end).c_str());
    EXPECT_EQ(static_cast<int>(times.size()), n) << "not every start of " << p.program << ".exe" << where << " passed";
}

TEST_P(WineProgramTest, StartsShowTheFirstPictureTakeAnInputAndEndOnEscape)
{
    start_in_a_row(GetParam(), starts(), Memory::as_wine_gives);
}

// The same with the memory above 4 GB, where Allegro once cut the addresses of its bitmaps to 32 bits.
TEST_P(WineProgramTest, StartsWithTheMemoryAbove4GBDoTheSame)
{
    start_in_a_row(GetParam(), std::min(starts(), ABOVE_4GB_STARTS), Memory::above_4gb);
}

// Every program the game builds, as the build's list names them, has its checks here.
TEST(WinePrograms, EveryProgramOfTheGameIsChecked)
{
    EXPECT_EQ(checked_program_names(), ARCADE_GAME_PROGRAMS);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WineProgramTest, ::testing::ValuesIn(CHECKED_PROGRAMS),
                         [](const ::testing::TestParamInfo<CheckedProgram> &info) { return std::string(info.param.program); });

} // namespace
