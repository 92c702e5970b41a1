#include "headless.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// A run that windows/above_4gb.cpp started with the space below 4 GB reserved says so in this
// variable; its memory must then lie above 4 GB, or the run would not test what it is for.
const char *const ABOVE_4GB_VARIABLE = "ARCADE_ABOVE_4GB";
const std::uint64_t FOUR_GB = std::uint64_t(1) << 32;
const int PROBE_W = 640, PROBE_H = 480; // as large as a game's screen

// Before the first test of such a run, checks that a screen-sized bitmap's pixels lie above 4 GB.
class MemoryAbove4GB : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv(ABOVE_4GB_VARIABLE))
            return;
        TestBitmap probe(PROBE_W, PROBE_H);
        ASSERT_NE(probe.bmp, nullptr);
        const auto at = reinterpret_cast<std::uintptr_t>(probe.bmp->line[0]);
        EXPECT_GE(at, FOUR_GB) << "this run should have its memory above 4 GB, but a bitmap's pixels are at 0x"
                               << std::hex << at;
    }
};

::testing::Environment *const above_4gb_check = ::testing::AddGlobalTestEnvironment(new MemoryAbove4GB);

} // namespace

// Starts Allegro with no system driver, the first time only.
static void start_allegro_once()
{
    static bool started = false;
    if (!started) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            ADD_FAILURE() << "Allegro could not start without a system driver";
            std::abort();
        }
        started = true;
    }
}

// Starts Allegro with no system driver, once, and sets the colour depth.
void headless_allegro(int depth)
{
    start_allegro_once();
    set_color_depth(depth);
    release_all_keys();
}

// Releases every key in Allegro's key array.
void release_all_keys()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
}

// Makes a memory bitmap of the given size and depth.
TestBitmap::TestBitmap(int w, int h, int depth)
{
    start_allegro_once(); // a fixture's bitmap is made before its SetUp starts Allegro
    bmp = create_bitmap_ex(depth, w, h);
    if (bmp)
        clear_bitmap(bmp);
}

// Destroys the bitmap.
TestBitmap::~TestBitmap()
{
    if (bmp)
        destroy_bitmap(bmp);
}

// Reads one pixel as red, green and blue in the bitmap's own depth.
Rgb pixel_rgb(BITMAP *bmp, int x, int y)
{
    int depth = bitmap_color_depth(bmp);
    int c = getpixel(bmp, x, y);
    return Rgb{getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)};
}

// Counts the pixels of one colour.
int count_rgb(BITMAP *bmp, Rgb colour)
{
    int n = 0;
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (pixel_rgb(bmp, x, y) == colour)
                n++;
    return n;
}
