#pragma once
// How a loop's waiting and spinning meet the platform. A web page must not spin: it gets the time
// of a frame's busy wait to sleep through, and a loop that shows pictures as fast as it can is held
// to the display's pace there. Elsewhere both return at once and the loops run as they always have.

#include <chrono>

// Spends what the platform must of a busy wait that has `left` still to go: on a page, sleeps until
// just before it ends.
void spend_waiting_time(std::chrono::nanoseconds left);

// Called by a loop that never sleeps after each picture it shows: on a page, waits for the
// display's next refresh, where that picture goes up.
void pace_to_display();
