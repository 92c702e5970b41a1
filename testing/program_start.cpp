// The step times of a start, the difference between two pictures, and what the tests that start
// programs share.
#include "program_start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "test_clock.h"

// The moment the program was started.
void ProgramStart::launched()
{
    launched_ = now_s();
}

// The time from the launch to the window.
void ProgramStart::window_seen()
{
    window_at_ = now_s();
    times_.window = window_at_ - launched_;
}

// The time from the window to its first picture.
void ProgramStart::first_picture_seen()
{
    first_picture_at_ = now_s();
    times_.first_picture = first_picture_at_ - window_at_;
}

// The time from the first picture to the input's effect.
void ProgramStart::input_seen()
{
    times_.input = now_s() - first_picture_at_;
}

// Counts the differing pixels and describes the first.
std::string difference(const WindowShot &shot, const WindowShot &reference)
{
    if (shot.w != reference.w || shot.h != reference.h)
        return "the picture is " + std::to_string(shot.w) + "x" + std::to_string(shot.h);
    int n = 0;
    std::ostringstream first;
    for (int y = 0; y < shot.h; y++)
        for (int x = 0; x < shot.w; x++)
            if (shot.at(x, y) != reference.at(x, y) && n++ == 0)
                first << ", first at (" << x << ", " << y << "): " << shot.at(x, y) << " where " << reference.at(x, y)
                      << " was expected";
    return n ? std::to_string(n) + " pixels differ" + first.str() : "";
}

// The environment's number, when it is a positive one.
int starts_asked(const char *variable, int otherwise)
{
    const char *asked = std::getenv(variable);
    int n = asked ? std::atoi(asked) : 0;
    return n > 0 ? n : otherwise;
}

// The mean and the most of the seconds.
std::string spread(const std::vector<double> &seconds)
{
    if (seconds.empty())
        return "-";
    double sum = 0;
    for (double s : seconds)
        sum += s;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (most %.2f)", sum / seconds.size(),
                  *std::max_element(seconds.begin(), seconds.end()));
    return text;
}

// The running test's failed parts.
int failures_so_far()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}
