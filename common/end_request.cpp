#include "end_request.h"

#include <atomic>

namespace {

// The status of the first termination request, or 0. Lock-free, so a signal handler may store it.
std::atomic<int> requested_status{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

} // namespace

// Keeps the first request's status; touches nothing else.
void note_end_request(int status)
{
    int none = 0;
    requested_status.compare_exchange_strong(none, status);
}

// True once a termination request has come.
bool end_requested()
{
    return requested_status.load() != 0;
}

// The first request's status, or 0.
int end_request_status()
{
    return requested_status.load();
}
