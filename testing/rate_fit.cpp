// Rates from timed readings: the least-squares slope and the slope of the readings' upper edge.
#include "rate_fit.h"

// The centred sums of the least-squares line.
double least_squares_slope(const std::vector<double> &x, const std::vector<double> &y)
{
    const double n = static_cast<double>(x.size());
    double mean_x = 0, mean_y = 0;
    for (size_t i = 0; i < x.size(); i++) {
        mean_x += x[i];
        mean_y += y[i];
    }
    mean_x /= n;
    mean_y /= n;
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); i++) {
        sxx += (x[i] - mean_x) * (x[i] - mean_x);
        sxy += (x[i] - mean_x) * (y[i] - mean_y);
    }
    return sxy / sxx;
}

// Picks, in the first and in the last third, the reading highest above the sloped line.
EdgeReadings upper_edge(const std::vector<double> &x, const std::vector<double> &y, double slope)
{
    const size_t third = x.size() / 3;
    auto highest = [&](size_t from, size_t to) {
        size_t best = from;
        for (size_t i = from; i < to; i++)
            if (y[i] - slope * x[i] > y[best] - slope * x[best])
                best = i;
        return best;
    };
    return EdgeReadings{highest(0, third), highest(x.size() - third, x.size())};
}

// The slope between the two upper-edge readings.
double upper_edge_slope(const std::vector<double> &x, const std::vector<double> &y, double slope)
{
    const EdgeReadings edge = upper_edge(x, y, slope);
    return (y[edge.late] - y[edge.early]) / (x[edge.late] - x[edge.early]);
}
