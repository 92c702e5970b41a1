#pragma once
// The program under test in its own process: started on a display, watched, signalled, ended;
// with what it wrote on stderr, the shared memory it left, and the requests it must end on.

#include <sys/types.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// How a program that was asked to stop came to its end.
enum class StopOutcome {
    already_ended,    // it had ended before
    ended_on_request, // a termination request ended it
    killed,           // it ignored the request for the time allowed, and was killed
};

// How a program is started: through a launcher (such as Wine) whose command and arguments come
// before the program's path, with variables added to its environment. The default, an empty
// command, runs the program itself.
struct Launcher {
    std::vector<std::string> command;                             // run with the program's path last
    std::vector<std::pair<std::string, std::string>> environment; // names and values set for it
};

// A program under test, started in its own process. If it still runs when the object goes, it is
// stopped as stop() does; a test that must know how should call stop() itself first.
class GameProcess {
public:
    // Starts the program on the given display; an empty display name starts it with no DISPLAY.
    // Throws std::runtime_error when it cannot be started.
    GameProcess(const std::string &path, const std::string &display);
    // The same, started through the launcher: the launcher's process is the one watched, so it must
    // end when the program ends and pass on its exit status (as `wine` does).
    GameProcess(const std::string &path, const std::string &display, const Launcher &launcher);
    // Stops the program if it still runs.
    ~GameProcess();
    GameProcess(const GameProcess &) = delete;
    GameProcess &operator=(const GameProcess &) = delete;

    // Waits up to timeout_ms for the program to end; true when it has ended.
    bool wait_exit(int timeout_ms);
    // True while the program has not ended.
    bool running();
    // Ends the program if it still runs: a termination request (SIGTERM), and a kill when it has
    // not ended a few seconds later.
    StopOutcome stop();
    // After the program ended: true when it exited normally, and its exit code (0 to 255).
    bool exited_normally() const;
    int exit_code() const;
    // After the program ended: true when a signal ended it, and which.
    bool signalled() const;
    int term_signal() const;
    // Sends the program a signal.
    void send_signal(int signal_number);
    // The program's process id.
    pid_t pid() const { return pid_; }
    // The program's file, as it was started.
    const std::string &path() const { return path_; }
    // Everything the program wrote on stderr so far.
    std::string error_output() const;

    // The milliseconds a program is given to end after a termination request before it is killed.
    static constexpr int TERMINATION_MS = 5000;

private:
    std::string path_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    int err_fd_ = -1; // an unlinked file that holds the program's stderr
};

// The program's own name: its file's name without the folders.
std::string program_name(const std::string &path);

// The number of System V shared-memory segments that still exist and were made by the process.
int shared_memory_segments_of(pid_t pid);

// A termination request every program must end on cleanly, and the status it then ends with.
struct TerminationSignal {
    int number;       // the signal's number
    const char *name; // its usual name, such as "SIGTERM"
    int status;       // the exit status of a clean end on it: 128 plus its number
};

// The three termination requests: interrupt, terminate and hang-up.
extern const TerminationSignal TERMINATION_SIGNALS[3];

// Prints a termination request by its name, as a test's parameter.
std::ostream &operator<<(std::ostream &os, const TerminationSignal &s);
