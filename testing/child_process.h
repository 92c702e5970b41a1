#pragma once
// Starting and reaping the child processes of a real-window test: the private X server and the
// program under test. Neither outlives the test that started it.

#include <sys/types.h>

#include <functional>

// The milliseconds a child is given to end on a signal before it is killed.
const int CHILD_END_MS = 5000;

// Forks a child whose stdin and stdout read and write /dev/null and whose stderr goes to err_fd
// (/dev/null when it is -1), then runs exec in the child; a child whose exec returns ends with 127.
// The child is sent a termination request when the test dies. Returns its pid, or -1.
pid_t start_child(int err_fd, const std::function<void()> &exec);

// Sends the child the signal (and a continue, should it be stopped) and waits up to grace_ms for it
// to end; a child still there then is killed and waited for as long again. True when the signal
// alone ended it; false when it had to be killed, or never ended (it is then left unreaped).
bool end_child(pid_t pid, int signal_number, int grace_ms = CHILD_END_MS);
