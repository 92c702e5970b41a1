#pragma once
// Rates read off timed readings of a window: how many ticks, steps or pixels a second a program
// runs at. Each test picks its estimator: a least-squares line, or the upper edge of readings that
// a busy machine can only make late, never early.

#include <cstddef>
#include <vector>

// The slope of the least-squares line of y against x; both hold at least two readings, and the x
// are not all equal.
double least_squares_slope(const std::vector<double> &x, const std::vector<double> &y);

// Two readings, by their index, that the upper edge runs through.
struct EdgeReadings {
    size_t early, late;
};

// The reading of the first third, and the one of the last third, that stand highest above a line
// of the given slope (the first of equals): the readings least late when a reading's y can only
// fall behind its x.
EdgeReadings upper_edge(const std::vector<double> &x, const std::vector<double> &y, double slope);

// The slope of the line through the two upper-edge readings for a line of the given slope.
double upper_edge_slope(const std::vector<double> &x, const std::vector<double> &y, double slope);
