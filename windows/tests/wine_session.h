#pragma once
// One Wine session for the whole test program: a private X server, a private Wine prefix made ready
// before the first test, and the launcher that starts a Windows program in them. At the end the
// prefix's Wine server is ended and the prefix removed.

// gtest comes before the X headers, whose macros None and Bool would break it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_process.h"
#include "x_server.h"

// The session, made ready by the test environment before the first test and ended after the last.
class WineSession : public ::testing::Environment {
public:
    // Makes the X server, the prefix and its Wine desktop ready, printing how long each took.
    void SetUp() override;
    // Ends the prefix's Wine processes and server, removes the prefix and stops the X server.
    void TearDown() override;

    // The private X server the programs show their windows on.
    PrivateX &x() { return *x_; }
    // Starts a Windows program in the prefix, quietly, through windows/run_under_wine.sh.
    Launcher launcher() const;
    // The file of a program of the cross build, from its game folder and program name.
    std::string program_file(const std::string &game, const std::string &program) const;
    // The cross build's above_4gb.exe, which starts a program with its memory above 4 GB.
    std::string above_4gb_file() const;
    // True once SetUp made everything ready.
    bool ready() const { return ready_; }

private:
    // Runs a Windows program with its arguments in the prefix and waits for it to end; false (with a
    // failure that names what) when it could not run or did not end well in time.
    bool run_to_end(const std::string &what, const std::vector<std::string> &command, int timeout_ms);
    // Starts the process that removes the prefix once the test program ends, however it ends.
    void start_janitor();
    // Runs `wineserver` with the argument for the prefix and waits for it.
    void wineserver(const char *argument);
    // Starts the process that keeps the prefix's Wine server and desktop alive between programs.
    bool start_keeper();

    std::unique_ptr<PrivateX> x_;
    std::string folder_; // the temporary folder that holds the prefix
    std::string prefix_;
    std::string programs_;
    std::unique_ptr<GameProcess> desktop_; // the Wine desktop, when the test had to start it
    pid_t keeper_ = -1;
    int keeper_input_ = -1; // the keeper reads its commands from here; closing it ends the keeper
    int janitor_input_ = -1; // closing it, or the test's end, has the janitor remove the prefix
    bool ready_ = false;
};

// The session of the running test program.
WineSession &wine_session();
