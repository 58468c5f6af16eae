// The weights of a triangle's corners that give a point of its plane.
#pragma once

#include "externals/geometry/pmp/types.h"

#include <cmath>

namespace pmp {

// Solved on the axis the triangle's normal points along most; a triangle
// too thin for that gives its barycentre (1/3, 1/3, 1/3).
inline Point barycentric_coordinates(const Point &p, const Point &u, const Point &v, const Point &w)
{
    Point result(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    const Point vu = v - u, wu = w - u, pu = p - u;
    const Scalar nx = vu[1] * wu[2] - vu[2] * wu[1];
    const Scalar ny = vu[2] * wu[0] - vu[0] * wu[2];
    const Scalar nz = vu[0] * wu[1] - vu[1] * wu[0];
    const Scalar ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);

    int axis;
    if (ax > ay)
        axis = ax > az ? 0 : 2;
    else
        axis = ay > az ? 1 : 2;

    Scalar q1, q2;
    switch (axis) {
    case 0:
        if (1.0 + double(ax) == 1.0)
            return result;
        q1 = (pu[1] * wu[2] - pu[2] * wu[1]) / nx;
        q2 = (vu[1] * pu[2] - vu[2] * pu[1]) / nx;
        break;
    case 1:
        if (1.0 + double(ay) == 1.0)
            return result;
        q1 = (pu[2] * wu[0] - pu[0] * wu[2]) / ny;
        q2 = (vu[2] * pu[0] - vu[0] * pu[2]) / ny;
        break;
    default:
        if (1.0 + double(az) == 1.0)
            return result;
        q1 = (pu[0] * wu[1] - pu[1] * wu[0]) / nz;
        q2 = (vu[0] * pu[1] - vu[1] * pu[0]) / nz;
        break;
    }
    result[1] = Scalar(1.0 + double(q1) - 1.0);
    result[2] = Scalar(1.0 + double(q2) - 1.0);
    result[0] = Scalar(1.0 - double(result[1]) - double(result[2]));
    return result;
}

} // namespace pmp
