#pragma once
// What each program of a game must show in every way it is started (a Windows program under Wine,
// a page in a browser): its first picture, set against the pictures the game's own drawing code
// makes without a window, and the effect of one input. Each check waits for what it needs and
// fails (fatally) naming the state that never came. Every game's test programs are built with its
// own <game>/tests/<game>_checks.cpp, which lists the game's programs.

#include <string>
#include <vector>

#include "program_start.h"

// The longest wait for the first picture, and for an input's effect.
const int FIRST_PICTURE_MS = 20000;
const int INPUT_MS = 20000;

// A program of the game and what it must show.
struct CheckedProgram {
    const char *game;                      // its game's folder in the build
    const char *program;                   // its name
    void (*prepare)();                     // works out its reference pictures, before its first start
    void (*first_picture)(ProgramStart &); // waits for and checks its first picture
    const char *input;                     // the input, as failure messages name it
    void (*one_input)(ProgramStart &);     // makes the input and waits for its effect
    // Where a start can do so (a page hides itself), the program stands still at its first picture
    // until the input: for a game whose picture changes too soon after it to be read in time.
    bool still_at_first_picture = false;
};

// The programs of the game this test program is built for.
extern const std::vector<CheckedProgram> CHECKED_PROGRAMS;

// A control of a program as a player presses it and the effect it must have in the game, written
// here rather than read from the list of keys: a page whose control presses another key fails it.
struct ControlCheck {
    const char *program;
    const char *label;  // the on-screen control's label on a phone's page
    const char *pad;    // the pad's part that presses it: up, down, left, right (d-pad or left stick), a, back
    KeySym key;         // the key its check holds for it on a keyboard
    const char *effect; // its effect, in words
    // Makes the program's state the control needs (from its first picture), holds it (with the
    // other controls it needs) and waits for its effect, failing (fatally) when it never came.
    void (*check)(ProgramStart &);
};

// Every control of the game's programs, each with its effect.
extern const std::vector<ControlCheck> CONTROL_CHECKS;

// The names of the checked programs, in their order, joined by spaces: a test program expects
// them to be the programs its game builds.
inline std::string checked_program_names()
{
    std::string names;
    for (const CheckedProgram &p : CHECKED_PROGRAMS)
        names += (names.empty() ? "" : " ") + std::string(p.program);
    return names;
}
