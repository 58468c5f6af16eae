// The rectangle and point tests against the same question put to JUCE's
// own types: each pair runs in the same binary, so their ratio is the figure.
#include "zov/jgraphics.h"

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace {

// A handful of rectangles and points that hit and miss, walked in turn.
constexpr int case_count = 8;
// Tests on pairs take entry i and the next one, with the last paired with the first. Entries 0 and
// 1 overlap, as do 3 and 4; entries 1 and 2 only touch along y = 5; the other five pairs miss.
// Entry 5 is empty.
const t_rect rects[case_count] = {{0, 0, 10, 10},    {5, 5, 10, 10}, {10, 0, 5, 5}, {-3, 2, 7, 1},
                                  {2.5, 2.5, 1, 1}, {0, 0, 0, 0},   {9, 9, 30, 2}, {-20, -20, 5, 5}};
// Against the first rectangle, (1, 1), (9.5, 0.5) and (3, 3) lie inside, (10, 5) and (0, 0) on the
// border, and the other three outside.
const t_pt points[case_count] = {{1, 1}, {9.5, 0.5}, {10, 5}, {-1, 2.5}, {3, 3}, {0, 0}, {12, 10}, {-18, -16}};

// Called inside the timed loops, so the JUCE figures include this copy of four doubles.
juce::Rectangle<double> to_juce(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// The walk over the cases is the same in each pair of benchmarks, so both sides get the same mix
// of hits and misses and pay the same for the index.
void BM_rectintersectsrect(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jgraphics_rectintersectsrect(&rects[i], &rects[(i + 1) % case_count]));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_rectintersectsrect);

void BM_juce_rect_intersects(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_juce(rects[i]).intersects(to_juce(rects[(i + 1) % case_count])));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_rect_intersects);

void BM_intersectrects(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jgraphics_intersectrects(&rects[i], &rects[(i + 1) % case_count]));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_intersectrects);

// JUCE hands back the common area as a rectangle by value, an empty one where the pair does not
// meet.
void BM_juce_rect_intersection(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_juce(rects[i]).getIntersection(to_juce(rects[(i + 1) % case_count])));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_rect_intersection);

// No entry contains its neighbour, whichever of the two is taken as the outer one, so the figure
// is that of a failing test. The same holds for the JUCE counterpart.
void BM_rectcontainsrect(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jgraphics_rectcontainsrect(&rects[i], &rects[(i + 1) % case_count]));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_rectcontainsrect);

void BM_juce_rect_contains_rect(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_juce(rects[i]).contains(to_juce(rects[(i + 1) % case_count])));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_rect_contains_rect);

void BM_ptinrect(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jgraphics_ptinrect(points[i], rects[0]));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_ptinrect);

// JUCE counts the left and top edges as inside and the right and bottom ones as outside, so (0, 0)
// is a hit and (10, 5) a miss.
void BM_juce_rect_contains_point(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_juce(rects[0]).contains(points[i].x, points[i].y));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_rect_contains_point);

void BM_rectangle_round(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        // Rounding works in place, so each pass needs a new copy; the table is const and keeps its
        // fractional entries.
        t_rect r = rects[i];
        jgraphics_rectangle_round(&r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_rectangle_round);

void BM_pt_round(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        t_pt p = points[i];
        jgraphics_pt_round(&p);
        benchmark::DoNotOptimize(p);
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_pt_round);

// toNearestInt returns a new rectangle of ints, so no working copy is needed here.
void BM_juce_rect_rounded(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_juce(rects[i]).toNearestInt());
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_rect_rounded);

// Each point is tested with the one three places on, against the line from (0, 0) to (10, 3).
void BM_points_on_same_side_of_line(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            jgraphics_points_on_same_side_of_line(points[i], points[(i + 3) % case_count], {0, 0}, {10, 3}));
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_points_on_same_side_of_line);

// The same sign test written over JUCE's points.
void BM_juce_points_same_side(benchmark::State &state)
{
    const juce::Point<double> a{0, 0}, b{10, 3};
    int i = 0;
    for (auto _ : state) {
        const juce::Point<double> p{points[i].x, points[i].y}, q{points[(i + 3) % case_count].x,
                                                                 points[(i + 3) % case_count].y};
        const auto d = b - a;
        // Each factor is a cross product whose sign tells the side of the line, so a positive
        // product means the same side. For (1, 1) and (-1, 2.5) the factors are 7 and 28, which
        // gives true. A point on the line, such as (0, 0), makes the product 0 and the answer
        // false.
        benchmark::DoNotOptimize((d.x * (p.y - a.y) - d.y * (p.x - a.x)) * (d.x * (q.y - a.y) - d.y * (q.x - a.x)) >
                                 0);
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_points_same_side);

// A point in a corner, where the path is built.
void BM_ptinroundedrect_corner(benchmark::State &state)
{
    const t_rect r{0, 0, 20, 20};
    for (auto _ : state)
        benchmark::DoNotOptimize(jgraphics_ptinroundedrect({2, 2}, 6, 6, r));
}
BENCHMARK(BM_ptinroundedrect_corner);

// The path is built in every pass, so its construction is part of the figure. The point (2, 2) is
// about 5.66 from the corner's centre at (6, 6), just within the radius of 6.
void BM_juce_path_contains(benchmark::State &state)
{
    for (auto _ : state) {
        juce::Path outline;
        outline.addRoundedRectangle(0.0f, 0.0f, 20.0f, 20.0f, 6.0f, 6.0f);
        benchmark::DoNotOptimize(outline.contains(2.0f, 2.0f, 1.0f));
    }
}
BENCHMARK(BM_juce_path_contains);

// The segment runs from each point to the one five places on, which mixes segments that cross the
// border with others that do not.
void BM_line_intersects_rect(benchmark::State &state)
{
    double x = 0, y = 0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            jgraphics_line_intersects_rect(points[i], points[(i + 5) % case_count], rects[0], &x, &y));
        benchmark::DoNotOptimize(x);
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_line_intersects_rect);

void BM_juce_four_line_intersects(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        const juce::Line<float> segment((float)points[i].x, (float)points[i].y, (float)points[(i + 5) % case_count].x,
                                        (float)points[(i + 5) % case_count].y);
        juce::Point<float> p;
        // The edges are tried in the order top, left, right, bottom, and || stops at the first
        // hit, so the cost depends on the segment. One lying wholly inside, such as (3, 3) to
        // (9.5, 0.5), crosses no edge: all four tests run and hit is false.
        bool hit = segment.intersects({0.0f, 0.0f, 10.0f, 0.0f}, p) || segment.intersects({0.0f, 0.0f, 0.0f, 10.0f}, p) ||
                   segment.intersects({10.0f, 0.0f, 10.0f, 10.0f}, p) ||
                   segment.intersects({0.0f, 10.0f, 10.0f, 10.0f}, p);
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(p);
        i = (i + 1) % case_count;
    }
}
BENCHMARK(BM_juce_four_line_intersects);

}
