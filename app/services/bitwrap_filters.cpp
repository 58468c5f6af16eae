// The built-in resampling filters, each 0 beyond its support.
#include "zov/bitwrap.h"

#include <cmath>
#include <numbers>

namespace {

double sinc(double t)
{
    // The limit at 0, where the division below would be 0 / 0.
    if (t == 0.0)
        return 1.0;
    t *= std::numbers::pi;
    return std::sin(t) / t;
}

}

extern "C" {

double bitwrap_box_filter(double x)
{
    // Only one end is included, so a point exactly midway between two pixels takes one of them,
    // not both: 0.5 gives 1 and -0.5 gives 0.
    return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
}

double bitwrap_triangle_filter(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double bitwrap_filter_filter(double x)
{
    x = std::fabs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}

double bitwrap_bell_filter(double x)
{
    x = std::fabs(x);
    // The two pieces meet at 0.5, where both give 0.5.
    if (x < 0.5)
        return 0.75 - x * x;
    if (x < 1.5) {
        const double t = x - 1.5;
        return 0.5 * t * t;
    }
    return 0.0;
}

double bitwrap_bspline_filter(double x)
{
    x = std::fabs(x);
    // The cubic pieces join at 1, where both give 1/6.
    if (x < 1.0)
        return (0.5 * x - 1.0) * x * x + 2.0 / 3.0;
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}

// Mitchell-Netravali with B = C = 1/3.
double bitwrap_mitchell_filter(double x)
{
    x = std::fabs(x);
    const double xx = x * x;
    // Both pieces give 1/18 at 1, and the second falls to 0 at 2.
    if (x < 1.0)
        return (7.0 * x * xx - 12.0 * xx + 16.0 / 3.0) / 6.0;
    if (x < 2.0)
        return (-7.0 / 3.0 * x * xx + 12.0 * xx - 20.0 * x + 32.0 / 3.0) / 6.0;
    return 0.0;
}

double bitwrap_lanczos3_filter(double x)
{
    // The wider sinc is the window: it reaches its first zero at 3, so the cut-off there leaves no
    // step.
    if (std::fabs(x) < 3.0)
        return sinc(x) * sinc(x / 3.0);
    return 0.0;
}

}
