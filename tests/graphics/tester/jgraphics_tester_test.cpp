// The drawing tester painted headless into image surfaces through a small
// view that hands out the context, and its messages.
#include "graphics/tester/jgraphics_tester.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/patcherview.h"
#include "zov/jpatcher_api.h"
#include "support/console_capture.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zov_test::canvas;

// What a patcher view gives a box's paint: its drawing context.
struct paint_view {
    // The object header comes first, so that the memory from object_alloc can be used as a
    // t_object.
    t_object ob;
    t_jgraphics *g;
};
t_class *s_view_class = nullptr;

// Answers the jgraphics message, by which the box's paint gets its context from the view it is
// handed.
void *view_jgraphics(paint_view *v)
{
    return v->g;
}

// An atom list from numbers and words: a word starting with a letter is a
// symbol, a number with a point a float, else an integer.
std::vector<t_atom> atoms(std::initializer_list<std::string> items)
{
    std::vector<t_atom> out(items.size());
    size_t i = 0;
    for (const std::string &s : items) {
        // The cast is needed because isalpha is undefined for negative values. A word must not be
        // empty, or stoll would throw. The point decides the number type, so 1. is a float and 1
        // an integer, a difference that setpattern acts on.
        if (std::isalpha(static_cast<unsigned char>(s[0])))
            atom_setsym(&out[i], gensym(s.c_str()));
        else if (s.find('.') != std::string::npos)
            atom_setfloat(&out[i], std::stod(s));
        else
            atom_setlong(&out[i], std::stoll(s));
        ++i;
    }
    return out;
}

class jgraphics_tester_test : public zov_test::draw_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::draw_init();
        jgraphics_tester_initclass();
        // The class is registered once and kept for the process, as this function can run again
        // when tests are repeated.
        if (!s_view_class) {
            s_view_class = class_new("tester_paint_view", nullptr, nullptr, sizeof(paint_view), nullptr, 0, 0);
            class_addmethod(s_view_class, fn_cast<method>(view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
        }
    }
    void SetUp() override
    {
        zov_patcher_init();
        // The first folder holds prototypes1.png for the image drawings; the second is created by
        // the test that reads files.
        zov_test::search_path_set({zov_test::source_folder("tests/fixtures/images").string(), folder.string()});
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    }
    void TearDown() override
    {
        // Queued work runs first, while the boxes it may refer to still exist. The boxes go before
        // the patcher, because each was built with a reference to it.
        serve();
        for (t_object *b : boxes)
            object_free(b);
        object_free(patcher);
        zov_test::search_path_set({});
    }
    // A tester box; without a size it takes the class's 128 by 128.
    t_jgraphics_tester *make(double w = 0, double h = 0)
    {
        // The box is made from a dictionary holding its patcher and, if w is above 0, a rectangle.
        // The patcher goes in as a mere reference: the dictionary is freed below, while the
        // patcher lives on until TearDown.
        t_dictionary *d = dictionary_new();
        if (w > 0) {
            t_atom rect[4];
            const double r[] = {0, 0, w, h};
            for (int i = 0; i < 4; ++i)
                atom_setfloat(rect + i, r[i]);
            dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
        }
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, gensym("jgraphics_tester"), 1, &a));
        object_free(d);
        // TearDown frees the boxes in this list, so a test must not free one itself. A failed
        // creation is not listed and returns null.
        if (b)
            boxes.push_back(b);
        return reinterpret_cast<t_jgraphics_tester *>(b);
    }
    static void send(t_jgraphics_tester *x, const char *msg, std::initializer_list<std::string> items = {})
    {
        std::vector<t_atom> av = atoms(items);
        object_method_typed(x, gensym(msg), static_cast<long>(av.size()), av.data(), nullptr);
    }
    static void paint(t_jgraphics_tester *x, canvas &c)
    {
        // A new view for each paint carries the canvas's context to the box. It borrows that
        // context, so the canvas must outlive the call.
        paint_view *v = static_cast<paint_view *>(object_alloc(s_view_class));
        v->g = c.g;
        object_method(x, gensym("paint"), v);
        object_free(v);
    }
    static void serve()
    {
        // Work from one queue can put more into the other, so both are served in turn, for a fixed
        // number of rounds that ends even if an item keeps queueing itself.
        for (int i = 0; i < 4; ++i) {
            sched_dequeue();
            sysqelem_dequeue();
        }
    }
    // Looks at alpha alone, so a black pixel counts as painted and an untouched transparent one
    // does not.
    static bool painted(const canvas &c)
    {
        const int w = c.surface->image.getWidth(), h = c.surface->image.getHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (c.alpha(x, y) > 0)
                    return true;
        return false;
    }
    static void expect_near(const juce::Colour &got, int r, int g, int b, int a = 255, int tolerance = 3)
    {
        EXPECT_NEAR(got.getRed(), r, tolerance);
        EXPECT_NEAR(got.getGreen(), g, tolerance);
        EXPECT_NEAR(got.getBlue(), b, tolerance);
        EXPECT_NEAR(got.getAlpha(), a, tolerance);
    }

    // The process id keeps test runs side by side out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("zov_tester_" + std::to_string(getpid()));
    t_object *patcher = nullptr;
    std::vector<t_object *> boxes;
};

TEST_F(jgraphics_tester_test, a_new_box_is_128_square_and_shows_nothing)
{
    t_jgraphics_tester *x = make();
    ASSERT_NE(x, nullptr);
    t_rect r{};
    jbox_get_patching_rect(&x->box.b_ob, &r);
    EXPECT_EQ(r.width, 128);
    EXPECT_EQ(r.height, 128);
    EXPECT_EQ(x->cursor, -1);
    EXPECT_EQ(x->paintmethod, nullptr);
    EXPECT_STREQ(x->text->s_name, "testing the textlayout stuff");
    // Neither a drawing nor a pattern is set yet, so paint must leave the canvas transparent.
    canvas c(128, 128);
    paint(x, c);
    EXPECT_FALSE(painted(c));
    // Without a box dictionary there is no box.
    EXPECT_EQ(object_new_typed(_sym_box, gensym("jgraphics_tester"), 0, nullptr), nullptr);
}

TEST_F(jgraphics_tester_test, every_drawing_paints_something_inside_the_box)
{
    t_jgraphics_tester *x = make(128, 128);
    zov_test::console_capture console;
    // The number must select the table's entry, and that entry must mark at least one pixel. The
    // console capture spans the whole loop, so a message posted by one drawing fails the last
    // check.
    for (int i = 0; i < zov_tester::drawing_count; ++i) {
        SCOPED_TRACE(i);
        send(x, "int", {std::to_string(i)});
        ASSERT_EQ(x->paintmethod, zov_tester::drawing_at(i));
        canvas c(128, 128);
        paint(x, c);
        EXPECT_TRUE(painted(c));
    }
    // The image was on the search path.
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(jgraphics_tester_test, drawings_put_their_pixels_where_they_say)
{
    struct {
        int drawing;
        int x, y;
        int r, g, b, a;
    } const rows[] = {
        {31, 30, 30, 0, 0, 0, 255},     {31, 100, 100, 0, 0, 0, 255},   // the four quarters
        {31, 30, 100, 0, 0, 0, 255},    {31, 100, 30, 0, 0, 0, 255},
        {20, 10, 10, 51, 204, 0, 255},  {20, 120, 120, 51, 204, 0, 255}, // even-odd: the overlap stays empty
        {20, 64, 64, 0, 0, 0, 0},
        {23, 64, 64, 26, 26, 255, 255}, // the pixels set one by one, stretched
        {30, 64, 0, 255, 255, 255, 255}, {30, 64, 127, 0, 0, 0, 255},
        {18, 2, 2, 255, 0, 0, 255},     // (a group on an image surface is one pixel: the square is lost)
        {19, 2, 2, 255, 0, 0, 255},     {19, 64, 64, 128, 128, 0, 255}, // the same through a surface
        {17, 2, 2, 255, 255, 255, 255}, // the clock's white face
        {27, 64, 64, 0, 0, 0, 0},       {27, 50, 64, 0, 0, 0, 255},      // a 50-wide stroke around the middle
    };
    // One box serves all rows; a new canvas for each row keeps the earlier drawing out of the
    // sample. Transparent points get tolerance 0, so they must be exactly empty.
    t_jgraphics_tester *x = make(128, 128);
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "drawing " << row.drawing << " at " << row.x << "," << row.y);
        send(x, "int", {std::to_string(row.drawing)});
        canvas c(128, 128);
        paint(x, c);
        expect_near(c.at(row.x, row.y), row.r, row.g, row.b, row.a, row.a ? 3 : 0);
    }
}

TEST_F(jgraphics_tester_test, the_scroll_drawing_moves_its_mark_right_and_down_each_paint)
{
    t_jgraphics_tester *x = make(128, 128);
    send(x, "int", {"25"});
    // Finds the topmost dark pixel of a column, taking red below 100 as the mark, or gives -1. The
    // background has red near 230.
    auto mark_row = [](const canvas &c, int column) {
        for (int y = 0; y < 128; ++y)
            if (c.at(column, y).getRed() < 100)
                return y;
        return -1;
    };
    canvas first(128, 128), second(128, 128);
    // The box keeps its scroll state between paints, so the second canvas depends on the first
    // call.
    paint(x, first);
    paint(x, second);
    const int row = mark_row(first, 0);
    ASSERT_GE(row, 0);
    // What was in column 0 is now in column 1 at the same height, and the new mark in column 0 is
    // one row lower. The modulo covers the wrap from row 127 to row 0.
    EXPECT_EQ(mark_row(second, 1), row);
    EXPECT_EQ(mark_row(second, 0), (row + 1) % 128);
    expect_near(second.at(0, (row + 64) % 128), 230, 230, 230);
}

TEST_F(jgraphics_tester_test, choices_outside_the_table_keep_the_drawing)
{
    t_jgraphics_tester *x = make();
    // Numbers and names differ on bad input: a number outside the table keeps the current drawing,
    // while the unknown name below clears it.
    send(x, "int", {"6"});
    // 2^32 + 5 is not drawing 5.
    for (const char *outside : {"32", "-1", "1000", "4294967301"}) {
        send(x, "int", {outside});
        EXPECT_EQ(x->paintmethod, zov_tester::drawing_at(6)) << outside;
    }
    send(x, "paintmeth", {"rectangle"});
    EXPECT_EQ(x->paintmethod, zov_tester::drawing_at(0));
    send(x, "paintmeth", {"circle"});
    EXPECT_EQ(x->paintmethod, nullptr);
}

TEST_F(jgraphics_tester_test, float_colours_make_a_solid_pattern_and_integers_none)
{
    t_jgraphics_tester *x = make(40, 30);
    send(x, "setpattern", {"1.", "0.", "0."});
    canvas red(40, 30);
    paint(x, red);
    // Opposite corners, to show that the pattern reaches across the whole box.
    EXPECT_EQ(red.at(0, 0), juce::Colour(255, 0, 0));
    EXPECT_EQ(red.at(39, 29), juce::Colour(255, 0, 0));

    // A valid pattern is set before each bad one, so the null afterwards comes from the bad
    // message itself and not from an earlier round.
    for (auto args : {std::initializer_list<std::string>{"1", "0", "0"}, {"image"}, {"anything", "1."}}) {
        send(x, "setpattern", {"0.", "0.", "1.", "0.5"});
        ASSERT_NE(x->pattern, nullptr);
        send(x, "setpattern", args);
        EXPECT_EQ(x->pattern, nullptr);
    }
    canvas none(40, 30);
    paint(x, none);
    EXPECT_FALSE(painted(none));
    // No arguments: nothing changes.
    send(x, "setpattern", {"0.", "1.", "0."});
    t_jpattern *kept = x->pattern;
    send(x, "setpattern");
    EXPECT_EQ(x->pattern, kept);
}

TEST_F(jgraphics_tester_test, two_stops_and_a_linear_pattern_fill_the_box_until_cleared)
{
    t_jgraphics_tester *x = make(40, 100);
    // The arguments are the position, then red, green and blue, then an alpha that may be left
    // out. White lies at 0, blue at 1.
    send(x, "addcolorstop", {"0.", "1.", "1.", "1."});
    EXPECT_EQ(x->pattern, nullptr); // one stop is no gradient yet
    send(x, "addcolorstop", {"1.", "0.", "0.", "1.", "1."});
    // The line runs from 0, 0 to 0, 100, straight down the box. So the top is near white, the
    // bottom near blue, and the two ends of row 50 must match.
    send(x, "setpattern", {"linear", "0", "0", "0", "100"});
    ASSERT_NE(x->pattern, nullptr);
    EXPECT_EQ(jgraphics_pattern_get_type(x->pattern), JGRAPHICS_PATTERN_TYPE_LINEAR);
    canvas c(40, 100);
    paint(x, c);
    expect_near(c.at(20, 0), 254, 254, 255, 255, 4);
    expect_near(c.at(20, 99), 0, 0, 255, 255, 4);
    expect_near(c.at(0, 50), c.at(39, 50).getRed(), c.at(39, 50).getGreen(), 255);

    // The stops stay from before; the message changes the shape they are spread over.
    send(x, "setpattern", {"radial", "20", "50"});
    ASSERT_NE(x->pattern, nullptr);
    EXPECT_EQ(jgraphics_pattern_get_type(x->pattern), JGRAPHICS_PATTERN_TYPE_RADIAL);
    EXPECT_EQ(x->gradient[2], 1); // missing radii are 1
    EXPECT_EQ(x->gradient[5], 1);

    send(x, "clearcolorstops");
    EXPECT_EQ(x->pattern, nullptr);
    // A solid pattern is not a gradient: clearing the stops leaves it.
    send(x, "setpattern", {"0.", "1.", "0."});
    send(x, "clearcolorstops");
    EXPECT_NE(x->pattern, nullptr);
}

TEST_F(jgraphics_tester_test, transforms_compose_in_message_order)
{
    t_jgraphics_tester *x = make();
    send(x, "rotate");
    EXPECT_EQ(x->matrix.xx, 1);
    // Ninety degrees about 64, 64 carries the top middle to the right middle, clockwise because y
    // points down.
    send(x, "rotate", {"90", "64", "64"});
    double px = 64, py = 0;
    jgraphics_matrix_transform_point(&x->matrix, &px, &py);
    EXPECT_NEAR(px, 128, 1e-4);
    EXPECT_NEAR(py, 64, 1e-4);
    send(x, "identity");
    // Each message applies after those before it: (1 + 10) * 2 = 22. The other order would give 1
    // * 2 + 10 = 12.
    send(x, "translate", {"10", "0"});
    send(x, "scale", {"2", "1"});
    px = 1, py = 1;
    jgraphics_matrix_transform_point(&x->matrix, &px, &py);
    EXPECT_NEAR(px, 22, 1e-4);
    EXPECT_NEAR(py, 1, 1e-4);
    // The pattern has a matrix of its own. Turned by 180 degrees about the origin, 1, 0 becomes
    // -1, 0, and the shift brings it to 4, 5.
    send(x, "patternrotate", {"180"});
    send(x, "patterntranslate", {"5", "5"});
    px = 1, py = 0;
    jgraphics_matrix_transform_point(&x->patternmatrix, &px, &py);
    EXPECT_NEAR(px, 4, 1e-4);
    EXPECT_NEAR(py, 5, 1e-4);
    send(x, "patternidentity");
    send(x, "patternscale", {"3", "3"});
    EXPECT_EQ(x->patternmatrix.xx, 3);

    // The user transform moves the drawing: the quarters start ten pixels in.
    send(x, "identity");
    send(x, "translate", {"10", "0"});
    send(x, "int", {"31"});
    canvas c(128, 128);
    paint(x, c);
    EXPECT_EQ(c.alpha(5, 64), 0);
    EXPECT_EQ(c.alpha(15, 64), 255);
}

TEST_F(jgraphics_tester_test, autoscale_fits_the_unit_drawings_to_any_size)
{
    t_jgraphics_tester *x = make();
    send(x, "size", {"60", "90"});
    t_rect r{};
    jbox_get_patching_rect(&x->box.b_ob, &r);
    ASSERT_EQ(r.width, 60);
    ASSERT_EQ(r.height, 90);
    send(x, "autoscale", {"1"});
    send(x, "int", {"31"});
    canvas c(60, 90);
    paint(x, c);
    // One pixel in from each corner, so the quarters must reach all four edges of a box that is
    // not square.
    for (auto [px, py] : {std::pair{1, 1}, {58, 1}, {1, 88}, {58, 88}})
        EXPECT_EQ(c.alpha(px, py), 255) << px << "," << py;
    // The rectangle of drawing 0 has its corner in the middle.
    send(x, "int", {"0"});
    canvas d(60, 90);
    paint(x, d);
    // The rectangle's right and lower sides meet at 30, 45. The first two points lie on those
    // sides, the last two on the same lines beyond the corner, where nothing may be drawn.
    EXPECT_GT(d.alpha(30, 20), 200);
    EXPECT_GT(d.alpha(15, 45), 200);
    EXPECT_EQ(d.alpha(30, 70), 0);
    EXPECT_EQ(d.alpha(45, 45), 0);
}

TEST_F(jgraphics_tester_test, the_text_layout_drawings_show_the_text_in_every_cell)
{
    t_jgraphics_tester *x = make(300, 150);
    send(x, "settext", {"mm"});
    EXPECT_STREQ(x->text->s_name, "mm");
    send(x, "int", {"24"});
    canvas c(300, 150);
    paint(x, c);
    // Each of the nine cells holds dark text pixels away from its outline.
    for (int cell = 0; cell < 9; ++cell) {
        // Cells are 100 by 50 and counted down the columns: cell 5 is column 1, row 2, and starts
        // at 100, 100.
        const int x0 = (cell / 3) * 100, y0 = (cell % 3) * 50;
        int inked = 0;
        for (int py = y0 + 3; py < y0 + 47; ++py)
            for (int px = x0 + 3; px < x0 + 97; ++px)
                inked += c.alpha(px, py) > 128;
        EXPECT_GT(inked, 10) << cell;
    }
}

TEST_F(jgraphics_tester_test, the_image_drawings_post_when_the_image_is_missing)
{
    // Replaces the path from SetUp, so the drawings cannot find their file.
    zov_test::search_path_set({});
    t_jgraphics_tester *x = make(64, 64);
    zov_test::console_capture console;
    for (const char *n : {"8", "9"}) {
        send(x, "int", {n});
        canvas c(64, 64);
        paint(x, c);
        EXPECT_FALSE(painted(c));
    }
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"can't find prototypes1.png", "can't find prototypes1.png"}));
}

TEST_F(jgraphics_tester_test, read_takes_images_and_svg_drawings_from_the_search_path)
{
    fs::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read. The capital extension checks that an SVG is recognised whatever the case of its
    // name.
    std::ofstream(folder / "dots.SVG")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" height="20" fill="#ff0000"/></svg>)";
    std::ofstream(folder / "broken.png") << "not an image";
    zov_test::search_path_set({zov_test::source_folder("tests/fixtures/images").string(), folder.string()});

    t_jgraphics_tester *x = make(100, 40);
    send(x, "read", {"prototypes1.png"});
    EXPECT_EQ(x->image, nullptr); // later, from the low-priority queue
    serve();
    ASSERT_NE(x->image, nullptr);
    EXPECT_EQ(x->paintmethod, zov_tester::draw_image);
    canvas c(100, 40);
    paint(x, c);
    EXPECT_EQ(c.alpha(50, 20), 255);
    EXPECT_EQ(c.alpha(96, 36), 255);

    // A file that is missing and one that cannot be decoded both leave the earlier image and
    // drawing in place, so the good read has to come first.
    for (const char *missing : {"nothing_here.png", "broken.png"}) {
        send(x, "read", {missing});
        serve();
        EXPECT_NE(x->image, nullptr) << missing;
        EXPECT_EQ(x->paintmethod, zov_tester::draw_image) << missing;
    }

    // An SVG replaces the image: one pointer is cleared as the other is set, and the drawing
    // changes with them.
    send(x, "read", {"dots.SVG"});
    serve();
    EXPECT_EQ(x->image, nullptr);
    ASSERT_NE(x->svg, nullptr);
    EXPECT_EQ(x->paintmethod, zov_tester::draw_svg);
    canvas s(100, 40);
    paint(x, s);
    // Copies of the height's size, five pixels apart: 100 / 45 + 1 = 3.
    EXPECT_EQ(s.at(20, 20), juce::Colour(255, 0, 0));
    // With a height of 40 the copies start at 0, 45 and 90. Column 42 falls in the first gap, 60
    // in the second copy and 96 in the third, which the box's edge cuts off at 100.
    EXPECT_EQ(s.alpha(42, 20), 0);
    EXPECT_EQ(s.at(60, 20), juce::Colour(255, 0, 0));
    EXPECT_EQ(s.at(96, 20), juce::Colour(255, 0, 0));
    fs::remove_all(folder);
}

TEST_F(jgraphics_tester_test, messages_that_only_store_leave_the_picture)
{
    t_jgraphics_tester *x = make();
    // The message names count from 1, the array from 0.
    send(x, "param1", {"0.5"});
    send(x, "param4", {"-2."});
    EXPECT_EQ(x->params[0], 0.5);
    EXPECT_EQ(x->params[3], -2);
    send(x, "setmouse", {"-2"});
    EXPECT_EQ(x->cursor, -2);
    // Headless there is no cursor to set: entering changes nothing.
    t_pt p{1, 1};
    object_method(x, gensym("mouseenter"), nullptr, p, 0L);
    send(x, "setmouse", {"3"});
    object_method(x, gensym("mouseenter"), nullptr, p, 0L);
    EXPECT_EQ(x->cursor, 3);
}

// A few of the drawings against pictures kept beside this test.
TEST_F(jgraphics_tester_test, sample_drawings_match_their_goldens)
{
    t_jgraphics_tester *x = make(128, 128);
    // The number also names the kept picture, as in drawing1, so reordering the table of drawings
    // would compare them with the wrong pictures.
    for (int i : {1, 3, 5, 7, 9, 11, 12, 16}) {
        SCOPED_TRACE(i);
        send(x, "int", {std::to_string(i)});
        canvas c(128, 128);
        paint(x, c);
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/graphics/tester/golden"),
                                        "drawing" + std::to_string(i));
    }
}

// Shown by a patcher view, the box draws inside its own rectangle.
TEST_F(jgraphics_tester_test, a_patcher_view_shows_the_drawing_and_the_pattern_in_the_box)
{
    patcherview_initclass();
    t_atom rect[4];
    const double pr[] = {0, 0, 100, 60};
    for (int i = 0; i < 4; ++i)
        atom_setfloat(rect + i, pr[i]);
    object_attr_setvalueof(patcher, gensym("defrect"), 4, rect);
    t_jgraphics_tester *x = make(60, 40);
    // make places a box at 0, 0. Moved to 10, 10 it covers 10 to 70 across and 10 to 50 down,
    // which leaves a margin to sample on each side.
    t_rect at{10, 10, 60, 40};
    jbox_set_patching_rect(&x->box.b_ob, &at);
    // Drawn afresh at each picture: a buffered box would show its drawing
    // only after the view's redraw, which waits for the queue.
    object_attr_setlong(&x->box.b_ob, gensym("useimagebuffer"), 0);
    // No window: the test shows the view's component itself.
    t_atom a[2];
    atom_setobj(a, patcher);
    atom_setsym(a + 1, gensym(""));
    auto *view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, a));
    ASSERT_NE(view, nullptr);
    patcherview_set_visible(view, 1);
    void *found = nullptr;
    // The view hands back its component through the pointer, which stays null if there is none.
    object_method(view, gensym("patchercomponent"), &found);
    auto *component = static_cast<juce::Component *>(found);
    ASSERT_NE(component, nullptr);
    // Renders the component anew at each call, so an image shows the state left by the messages
    // sent before it.
    auto snapshot = [&] { return component->createComponentSnapshot(component->getLocalBounds(), false); };

    // Taken before a drawing is chosen, as the reference for the points outside the box.
    const juce::Image empty = snapshot();
    const juce::Colour background = empty.getPixelAt(40, 30);
    send(x, "int", {"31"});
    const juce::Image quarters = snapshot();
    // Two pixels inside opposite corners of the box; the next two points lie outside it and must
    // look as before.
    EXPECT_EQ(quarters.getPixelAt(12, 12), juce::Colour(0, 0, 0));
    EXPECT_EQ(quarters.getPixelAt(68, 48), juce::Colour(0, 0, 0));
    EXPECT_EQ(quarters.getPixelAt(5, 5), empty.getPixelAt(5, 5));
    EXPECT_EQ(quarters.getPixelAt(75, 55), empty.getPixelAt(75, 55));

    send(x, "paintmeth", {"none"});
    send(x, "setpattern", {"1.", "0.", "0."});
    const juce::Image red = snapshot();
    EXPECT_EQ(red.getPixelAt(40, 30), juce::Colour(255, 0, 0));
    EXPECT_EQ(red.getPixelAt(75, 55), empty.getPixelAt(75, 55));
    // If the background were red already, the check at 40, 30 would prove nothing.
    EXPECT_NE(background, juce::Colour(255, 0, 0));
    // The view goes before TearDown frees the boxes and the patcher it shows.
    object_free(view);
}

}
