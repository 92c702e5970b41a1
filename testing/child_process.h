#pragma once
// Starting and reaping the child processes of a real-window test: the private X server and the
// program under test. Neither outlives the test that started it.

#include <sys/types.h>

#include <functional>

// Forks a child whose stdin and stdout read and write /dev/null and whose stderr goes to err_fd
// (/dev/null when it is -1), then runs exec in the child; a child whose exec returns ends with 127.
// The child is sent a termination request when the test dies. Returns its pid, or -1.
pid_t start_child(int err_fd, const std::function<void()> &exec);

// Sends the child the signal and waits for it to end.
void end_child(pid_t pid, int signal_number);
