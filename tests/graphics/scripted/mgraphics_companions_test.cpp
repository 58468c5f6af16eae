// Patterns, paths and SVG drawings of the drawing object, image arguments,
// and pictures drawn by messages against the images kept in golden/
// (ZOV_UPDATE_GOLDENS=1 writes them anew: look at each before keeping it).
#include "tests/graphics/scripted/mgraphics_fixture.h"

#include "zov/zstring.h"

#include <cmath>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace zov_test;
using bgra = std::array<int, 4>;

// The tests lean on the size and colour of this drawing: at its natural size it covers pixels (0,
// 0) to (9, 7), and they read as {0, 0, 255, 255} in blue, green, red, alpha order.
const char *const kRedSquare = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"8\">"
                               "<rect width=\"10\" height=\"8\" fill=\"#ff0000\"/></svg>";

class companions_test : public scripted_test {
protected:
    // Frees in reverse order of creation, so a pattern or drawing goes before the image it was
    // made from.
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
    }
    // Takes ownership until TearDown and returns the same pointer, so a call to make() can be
    // wrapped in place. An object kept here must not be freed by the test as well.
    t_object *keep(t_object *o)
    {
        made.push_back(o);
        return o;
    }
    t_mgraphics *drawing(int width, int height)
    {
        return reinterpret_cast<t_mgraphics *>(keep(make("mgraphics", {L(width), L(height)})));
    }
    // A new object handed back in a result, freed with the test.
    t_object *result(const answer &a)
    {
        // These are EXPECT checks because the ASSERT forms work only in functions that return
        // void. If the answer holds no object, nothing is kept and the caller gets null.
        EXPECT_EQ(a.code, 0);
        EXPECT_EQ(a.value.a_type, ATOM_OBJECT);
        return a.value.a_type == ATOM_OBJECT ? keep(static_cast<t_object *>(a.value.a_w.w_obj)) : nullptr;
    }
    // A 10 x 10 sketch image in one colour.
    t_object *red_image()
    {
        t_object *img = keep(make("sketch_image", {L(10), L(10)}));
        send(img, "clear", {L(1), L(0), L(0), L(1)});
        return img;
    }
    // The surface belongs to the drawing and must not be destroyed by the test.
    static t_jsurface *target(t_mgraphics *x) { return jgraphics_get_target(x->g); }
    std::vector<t_object *> made;
};

TEST_F(companions_test, pattern_messages_make_patterns_with_their_defaults)
{
    t_mgraphics *x = drawing(10, 10);
    // Only red is given; the painted pixel then shows what the three missing numbers became.
    t_object *red = result(ask(x, "pattern_create_rgba", {L(1)}));
    send(x, "set_source", {O(red)});
    send(x, "paint");
    EXPECT_EQ(bytes_at(target(x), 5, 5), (bgra{0, 0, 255, 255})) << "green, blue 0 and alpha 1 by default";
    EXPECT_EQ(ask(red, "get_type").value.a_w.w_sym, gensym("solid"));

    for (const char *m : {"pattern_create_rgba", "pattern_create_linear", "pattern_create_radial",
                          "pattern_create_for_surface"}) {
        // Without arguments a creation message still succeeds, but its result atom holds no
        // object, so callers must check the type and not just the code.
        answer empty = ask(x, m);
        EXPECT_EQ(empty.code, 0) << m;
        EXPECT_EQ(empty.value.a_type, ATOM_NONE) << m;
    }
    t_object *linear = result(ask(x, "pattern_create_linear", {L(0), L(0), L(10)}));
    EXPECT_EQ(ask(linear, "get_type").value.a_w.w_sym, gensym("linear"));
    t_object *radial = result(ask(x, "pattern_create_radial", {L(5), L(5), L(0), L(5), L(5), L(5)}));
    EXPECT_EQ(ask(radial, "get_type").value.a_w.w_sym, gensym("radial"));
    t_object *img = red_image();
    t_object *surface = result(ask(x, "pattern_create_for_surface", {O(img)}));
    EXPECT_EQ(ask(surface, "get_type").value.a_w.w_sym, gensym("surface"));
    // The pattern hands out the very surface of the image, not a copy. A gradient has no surface
    // and answers null.
    EXPECT_EQ(object_method(surface, gensym("get_surface_private")), surface_of(img));
    EXPECT_EQ(object_method(linear, gensym("get_surface_private")), nullptr);
}

TEST_F(companions_test, colour_stops_default_to_opaque_black)
{
    // The drawing is 11 wide for a ramp from 0 to 10. Pixel 5 has its centre at 5.5, just past the
    // black stop at 5, so it must be dark. Pixel 0 has its centre at 0.5, a tenth of the way from
    // white to black, so about 229, above the limit of 220.
    t_mgraphics *x = drawing(11, 2);
    t_object *ramp = result(ask(x, "pattern_create_linear", {L(0), L(0), L(10), L(0)}));
    send(ramp, "add_color_stop_rgba", {L(0), L(1), L(1), L(1), L(1)});
    // A stop with only its offset takes the default colour; the message after it has no numbers at
    // all and must leave both pixel checks valid.
    send(ramp, "add_color_stop_rgba", {F(0.5)});
    send(ramp, "add_color_stop_rgba");
    send(x, "set_source", {O(ramp)});
    send(x, "paint");
    bgra mid = bytes_at(target(x), 5, 0);
    EXPECT_LE(mid[2], 30);
    EXPECT_EQ(mid[3], 255);
    EXPECT_GE(bytes_at(target(x), 0, 0)[2], 220);
}

TEST_F(companions_test, extends_and_matrices_of_patterns)
{
    t_mgraphics *x = drawing(4, 4);
    t_object *p = result(ask(x, "pattern_create_linear", {L(0), L(0), L(1), L(1)}));
    // Each word is paired with the one read back. The last, "wrap", is not a known extend and
    // reads as "none".
    const struct {
        const char *word;
        const char *read;
    } extends[] = {{"repeat", "repeat"}, {"reflect", "reflect"}, {"pad", "pad"}, {"none", "none"}, {"wrap", "none"}};
    for (const auto &e : extends) {
        send(p, "set_extend", {S(e.word)});
        EXPECT_EQ(ask(p, "get_extend").value.a_w.w_sym, gensym(e.read)) << e.word;
    }
    send(p, "set_matrix", {L(2), L(0), L(0), L(3), L(4), L(5)});
    EXPECT_EQ(numbers(ask(p, "get_matrix")), (std::vector<double>{2, 0, 0, 3, 4, 5}));
    // Resets the matrix so that the expected values of the next message do not build on the
    // previous ones.
    send(p, "identity_matrix");
    EXPECT_EQ(numbers(ask(p, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    send(p, "scale", {L(2)});
    EXPECT_EQ(numbers(ask(p, "get_matrix")), (std::vector<double>{2, 0, 0, 1, 0, 0})) << "a missing scale is 1";
    send(p, "identity_matrix");
    send(p, "translate", {L(3)});
    EXPECT_EQ(numbers(ask(p, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 3, 0}));
    // The third number is not finite and the last two are missing; all three read back as 0.
    send(p, "set_matrix", {L(1), L(0), F(std::nan("")), L(1)});
    EXPECT_EQ(numbers(ask(p, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 0, 0})) << "not finite: 0";

    // A pattern made by name holds nothing and answers its defaults.
    t_object *empty = keep(make("mgraphics_pattern"));
    EXPECT_EQ(ask(empty, "get_type").value.a_w.w_sym, gensym("solid"));
    EXPECT_EQ(ask(empty, "get_extend").value.a_w.w_sym, gensym("none"));
    // Type and extend have defaults, but the matrix of an empty pattern is an error. The two
    // messages that follow have no check of their own: the test only has to get past them.
    EXPECT_EQ(ask(empty, "get_matrix").code, -1);
    send(empty, "translate", {L(1), L(1)});
    send(x, "set_source", {O(empty)});
    EXPECT_EQ(ask(p, "get_type", {}).code, 0);
    // Called directly because ask() supplies a result atom, and this case needs a null one.
    EXPECT_EQ(object_method_typed(p, gensym("get_type"), 0, nullptr, nullptr), -1) << "no result atom";
}

TEST_F(companions_test, image_surface_draw_reads_source_and_destination_rectangles)
{
    t_object *img = red_image();
    // Each case names one pixel that must be red and one that must stay transparent. The numbers
    // are the source rectangle and then the destination, each as x, y, width, height. The ninth
    // atom counts the image as the first, so the 99 is the tenth. Scaling 5 x 5 to 10 x 10 at (10,
    // 10) covers pixels 10 to 19, so 15 is inside and 9 is not.
    const struct {
        const char *what;
        atoms numbers;
        int inside_x, inside_y, outside_x, outside_y;
    } cases[] = {
        {"the whole image at its place", {}, 9, 9, 10, 10},
        {"the top-left corner", {L(0), L(0), L(5), L(5)}, 4, 4, 5, 5},
        {"the corner scaled into a destination", {L(0), L(0), L(5), L(5), L(10), L(10), L(10), L(10)}, 15, 15, 9, 9},
        {"atoms past the ninth ignored", {L(0), L(0), L(5), L(5), L(10), L(10), L(4), L(4), L(99)}, 12, 12, 15, 15},
        {"non-finite numbers are 0", {L(0), L(0), L(5), L(5), F(NAN), L(0), L(5), L(5)}, 0, 0, 6, 0},
    };
    for (const auto &c : cases) {
        // A fresh drawing for each case, since red left over from an earlier one would spoil the
        // check outside.
        t_mgraphics *x = drawing(20, 20);
        atoms args = {O(img)};
        // The image has to be the first atom; the rectangles follow it.
        args.insert(args.end(), c.numbers.begin(), c.numbers.end());
        send(x, "image_surface_draw", args);
        EXPECT_EQ(bytes_at(target(x), c.inside_x, c.inside_y), (bgra{0, 0, 255, 255})) << c.what;
        EXPECT_EQ(bytes_at(target(x), c.outside_x, c.outside_y)[3], 0) << c.what;
    }
    // With 5, 5 ignored, the whole image lands at the origin and covers pixels 0 to 9, so (0, 0)
    // is red and (10, 10) is empty.
    t_mgraphics *fast = drawing(20, 20);
    send(fast, "image_surface_draw_fast", {O(img), L(5), L(5)});
    EXPECT_EQ(bytes_at(target(fast), 0, 0), (bgra{0, 0, 255, 255})) << "its numbers are ignored";
    EXPECT_EQ(bytes_at(target(fast), 10, 10)[3], 0);
}

TEST_F(companions_test, relative_image_destinations_are_mapped_and_sources_are_not)
{
    t_object *img = red_image();
    t_mgraphics *x = drawing(200, 100);
    send(x, "relative_coords", {L(1)});
    // Relative coordinates put 0, 0 in the middle with y upwards, and one unit is half the height,
    // here 50 pixels. The destination 0, 1, 1, 1 thus starts at pixel (100, 0) and is 50 x 50,
    // which puts x = 98 and x = 152 outside. The source stays in image pixels: 0, 0, 10, 10 is the
    // whole image.
    send(x, "image_surface_draw", {O(img), L(0), L(0), L(10), L(10), L(0), L(1), L(1), L(1)});
    EXPECT_EQ(bytes_at(target(x), 110, 10), (bgra{0, 0, 255, 255}));
    EXPECT_EQ(bytes_at(target(x), 140, 40), (bgra{0, 0, 255, 255}));
    EXPECT_EQ(bytes_at(target(x), 98, 20)[3], 0);
    EXPECT_EQ(bytes_at(target(x), 152, 20)[3], 0);
}

TEST_F(companions_test, set_source_surface_places_the_image)
{
    // The image's first pixel is marked, so its place shows.
    t_object *img = red_image();
    // The atoms are x, y, red, green, blue, so this marks the corner in blue.
    send(img, "setpixel", {L(0), L(0), L(0), L(0), L(1)});
    const bgra blue{255, 0, 0, 255};
    t_mgraphics *x = drawing(20, 20);
    // Only x is given and y becomes 0. The mark lands at (5, 0), and the image's last pixel (9, 9)
    // at (14, 9).
    send(x, "set_source_surface", {O(img), L(5)});
    send(x, "paint");
    EXPECT_EQ(bytes_at(target(x), 5, 0), blue);
    EXPECT_NE(bytes_at(target(x), 4, 0), blue);
    EXPECT_NE(bytes_at(target(x), 6, 0), blue);
    EXPECT_EQ(bytes_at(target(x), 14, 9), (bgra{0, 0, 255, 255}));
    t_mgraphics *y = drawing(20, 20);
    send(y, "set_source_surface", {O(img), L(5), L(6)});
    send(y, "paint");
    EXPECT_EQ(bytes_at(target(y), 5, 6), blue);
    EXPECT_NE(bytes_at(target(y), 5, 5), blue);
}

TEST_F(companions_test, image_files_are_read_through_a_passing_sketch_image)
{
    scratch_folder dir;
    t_jsurface *png = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 3, 3);
    jgraphics_image_surface_set_pixel(png, 2, 2, {0, 0, 1, 1});
    ASSERT_EQ(jgraphics_image_surface_writepng(png, "blue.png", dir.path, 72), 0);
    // Released before the drawing reads the file, so the blue pixel checked below can only come
    // from the PNG.
    jgraphics_surface_destroy(png);
    t_mgraphics *x = drawing(5, 5);
    send(x, "image_surface_draw", {S("blue.png")});
    EXPECT_EQ(bytes_at(target(x), 2, 2), (bgra{255, 0, 0, 255}));

    // Capture starts after the good file has been drawn, so the list holds only what the two bad
    // arguments print.
    console_capture console;
    t_mgraphics *y = drawing(5, 5);
    send(y, "image_surface_draw", {S("nope.png")});
    // Passing the drawing to itself prints nothing and leaves the pixel transparent; the one
    // expected message belongs to the missing file.
    send(y, "image_surface_draw", {O(y)});
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"sketch_image: can't find file nope.png"}));
    EXPECT_EQ(bytes_at(target(y), 2, 2)[3], 0);
}

TEST_F(companions_test, drawings_hand_their_image_to_sketch_images)
{
    t_mgraphics *x = drawing(6, 4);
    send(x, "set_source_rgb", {L(0), L(0), L(1)});
    send(x, "paint");
    // A sketch image can be made from a drawing, and further down from a surface pattern. The blue
    // passes through both steps, and pixel (5, 3) is the far corner of the 6 x 4 drawing.
    t_object *copy = keep(make("sketch_image", {O(&x->ob)}));
    EXPECT_EQ(jgraphics_image_surface_get_width(surface_of(copy)), 6);
    EXPECT_EQ(bytes_at(surface_of(copy), 5, 3), (bgra{255, 0, 0, 255}));
    t_object *pattern = result(ask(x, "pattern_create_for_surface", {O(copy)}));
    t_object *again = keep(make("sketch_image", {O(pattern)}));
    EXPECT_EQ(bytes_at(surface_of(again), 0, 0), (bgra{255, 0, 0, 255}));
}

TEST_F(companions_test, svg_text_and_files_load_or_say_why_not)
{
    scratch_folder dir;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before setsvg opens it.
    std::ofstream(dir.folder / "square.svg") << kRedSquare;
    std::ofstream(dir.folder / "bad.svg") << "not a drawing";
    t_object *svg = keep(make("mgraphics_svg"));
    EXPECT_EQ(object_attr_getlong(svg, gensym("loaded")), 0);
    console_capture console;
    // The order matters: the first failure follows two good loads, so its loaded value of 0 shows
    // that a failed load also drops the previous drawing. "oops </" is reported as bad XML text,
    // while "missing.svg" is reported as a file.
    const struct {
        t_atom text;
        long loaded;
        const char *error;
    } cases[] = {
        {S(kRedSquare), 1, nullptr},
        {S("square.svg"), 1, nullptr},
        {S("oops </"), 0, "could not create svg object from XML string"},
        {S("missing.svg"), 0, "could not locate svg file: missing.svg"},
        {S("bad.svg"), 0, "could not create svg object for file: bad.svg"},
    };
    for (const auto &c : cases) {
        // Keeps the messages of earlier cases out of the comparison, which demands exactly one
        // line or none.
        console.clear();
        answer a = ask(svg, "setsvg", {c.text});
        EXPECT_EQ(a.code, c.loaded ? 0 : -1) << c.text.a_w.w_sym->s_name;
        // The result atom carries the loaded flag even when the call itself answers -1.
        EXPECT_EQ(a.value.a_w.w_long, c.loaded);
        EXPECT_EQ(object_attr_getlong(svg, gensym("loaded")), c.loaded);
        std::vector<std::string> expected;
        if (c.error)
            expected.push_back(c.error);
        EXPECT_EQ(console.texts(), expected);
    }
    // String objects carry SVG text too; the size is the drawing's.
    t_string *text = string_new(kRedSquare);
    EXPECT_EQ(ask(svg, "setsvg", {O(text)}).code, 0);
    // The string is freed before the size is read, so the loaded drawing must not depend on it.
    object_free(text);
    double size[2] = {0, 0};
    object_attr_getdouble_array(svg, gensym("size"), 2, size);
    EXPECT_EQ(size[0], 10);
    EXPECT_EQ(size[1], 8);
    t_object *made_with_text = keep(make("mgraphics_svg", {S("square.svg")}));
    EXPECT_EQ(object_attr_getlong(made_with_text, gensym("loaded")), 1);
}

TEST_F(companions_test, colour_mappings_recolour_renders_and_follow_new_drawings)
{
    t_object *svg = keep(make("mgraphics_svg", {S(kRedSquare)}));
    t_mgraphics *x = drawing(10, 8);
    // Clears the surface first, so the pixel shows this render alone and not the one before it.
    auto render = [&] {
        send(x, "clear_surface");
        send(x, "svg_render", {O(svg)});
        return bytes_at(target(x), 5, 4);
    };
    EXPECT_EQ(render(), (bgra{0, 0, 255, 255}));
    // A mapping takes eight numbers, the old colour and then the new one, each as red, green,
    // blue, alpha. Here the new alpha is missing and the red stays.
    send(svg, "mapcolor", {L(1), L(0), L(0), L(1), L(0), L(0), L(1)});
    EXPECT_EQ(render(), (bgra{0, 0, 255, 255})) << "seven numbers do nothing";
    send(svg, "mapcolor", {L(1), L(0), L(0), L(1), L(0), L(0), L(1), L(1)});
    EXPECT_EQ(render(), (bgra{255, 0, 0, 255}));
    // Loads the same text again; the pixel stays blue because the mapping belongs to the object
    // and not to the drawing it held. Only mapreset brings the red back.
    ask(svg, "setsvg", {S(kRedSquare)});
    EXPECT_EQ(render(), (bgra{255, 0, 0, 255})) << "the mapping applies to the drawing loaded later";
    send(svg, "mapreset");
    EXPECT_EQ(render(), (bgra{0, 0, 255, 255}));
}

TEST_F(companions_test, svg_render_takes_text_and_a_destination)
{
    t_mgraphics *x = drawing(20, 20);
    send(x, "svg_render", {S(kRedSquare)});
    EXPECT_EQ(bytes_at(target(x), 9, 7), (bgra{0, 0, 255, 255}));
    EXPECT_EQ(bytes_at(target(x), 12, 12)[3], 0);
    t_mgraphics *y = drawing(20, 20);
    // The numbers are x, y, width, height and opacity. The square covers x 10 to 19 and y 10 to
    // 17, so (15, 14) is well inside, and its alpha is about 0.5 * 255, within 2 of 128.
    send(y, "svg_render", {S(kRedSquare), L(10), L(10), L(10), L(8), F(0.5)});
    EXPECT_EQ(bytes_at(target(y), 5, 5)[3], 0);
    bgra half = bytes_at(target(y), 15, 14);
    EXPECT_NEAR(half[3], 128, 2);
    t_object *empty = keep(make("mgraphics_svg"));
    // Rendering an empty object or nothing at all has no check of its own; the test must simply
    // get past both before capture begins.
    send(y, "svg_render", {O(empty)});
    send(y, "svg_render");
    console_capture console;
    send(y, "svg_render", {S("missing.svg")});
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"could not locate svg file: missing.svg"}));
}

// Pictures.

struct scene {
    // Names the golden file without its extension, and also the failure output, so renaming a
    // scene means renaming its golden.
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture. A scene gets a drawing
    // of 200 x 80 owned by the test and must itself free any object it creates.
    void (*draw)(t_object *);
};

const scene scenes[] = {
    {"mgraphics_shapes",
     [](t_object *x) {
         // Painting the whole surface first gives the picture an opaque background.
         send(x, "set_source_rgb", {L(1), L(1), L(1)});
         send(x, "paint");
         send(x, "set_source_rgba", {F(0.8), F(0.2), F(0.1), L(1)});
         send(x, "set_line_width", {L(3)});
         send(x, "set_line_cap", {S("round")});
         // The angles are radians: 4.7 is just under three quarters of a turn, so the arc stays
         // open and its round caps show.
         send(x, "arc", {L(40), L(40), L(25), L(0), F(4.7)});
         send(x, "stroke");
         send(x, "set_source_rgb", {F(0.1), F(0.4), F(0.7)});
         send(x, "move_to", {L(80), L(70)});
         send(x, "curve_to", {L(90), L(10), L(120), L(10), L(130), L(70)});
         send(x, "rel_line_to", {L(-25), L(0)});
         send(x, "close_path");
         // The path survives this fill, so the dashed stroke below outlines the same shape.
         send(x, "fill_preserve_with_alpha", {F(0.5)});
         send(x, "set_dash", {L(4), L(2)});
         send(x, "set_line_width", {L(1)});
         send(x, "stroke");
         send(x, "set_dash", {L(0), L(0)});
         t_atom rv;
         // The vector of atoms is a temporary that lives until the call returns, which is as long
         // as its data() pointer is needed.
         object_method_typed(x, gensym("pattern_create_linear"), 4,
                             std::vector<t_atom>{L(140), L(0), L(195), L(0)}.data(), &rv);
         auto *ramp = static_cast<t_object *>(rv.a_w.w_obj);
         send(ramp, "add_color_stop_rgba", {L(0), L(1), F(0.8), L(0), L(1)});
         send(ramp, "add_color_stop_rgba", {L(1), F(0.3), L(0), F(0.5), L(1)});
         send(x, "set_source", {O(ramp)});
         send(x, "rectangle_rounded", {L(140), L(10), L(55), L(60), L(12), L(12)});
         send(x, "fill");
         // Nothing else keeps this pattern, so it is freed here, after the last message that
         // paints with it.
         object_free(ramp);
     }},
    {"mgraphics_relative",
     [](t_object *x) {
         send(x, "relative_coords", {L(1)});
         send(x, "set_source_rgb", {F(0.95), F(0.95), F(0.9)});
         send(x, "paint");
         send(x, "set_source_rgb", {F(0.2), F(0.5), F(0.2)});
         // With a height of 80 one unit is 40 pixels, so this ellipse is 64 x 64 with its top-left
         // corner at pixel (12, 8).
         send(x, "ellipse", {F(-2.2), F(0.8), F(1.6), F(1.6)});
         send(x, "fill");
         send(x, "save");
         // Moves the origin before turning, so the rectangle rotates about the point (1, 0). The
         // surrounding save and restore keep both changes away from the text.
         send(x, "translate", {L(1), L(0)});
         send(x, "rotate", {F(0.4)});
         send(x, "set_source_rgb", {F(0.6), F(0.1), F(0.4)});
         send(x, "rectangle", {F(-0.3), F(0.3), F(0.6), F(0.6)});
         send(x, "fill");
         send(x, "restore");
         send(x, "select_font_face", {S("Lato"), S("bold")});
         send(x, "set_font_size", {L(14)});
         send(x, "set_source_rgb", {F(0.1), F(0.1), F(0.1)});
         send(x, "move_to", {F(-0.3), F(-0.7)});
         send(x, "show_text", {S("relative")});
     }},
};

fs::path golden_folder()
{
    // Falls back to the current directory when the variable is not set, so the test then has to
    // run from the source root.
    const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
    return fs::path(src ? src : ".") / "tests" / "graphics" / "scripted" / "golden";
}

void write_png(t_jsurface *s, const fs::path &file)
{
    juce::File f(file.string());
    // juce::FileOutputStream opens an existing file at its end, so without this the new picture
    // would be appended to the old one.
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(s->image, out);
}

TEST_F(companions_test, pictures_drawn_by_messages_match_their_goldens)
{
    // Only the exact value "1" turns updating on. The first getenv guards the second, since a
    // std::string cannot be built from null.
    const bool update = std::getenv("ZOV_UPDATE_GOLDENS") && std::string(std::getenv("ZOV_UPDATE_GOLDENS")) == "1";
    for (const auto &k : scenes) {
        SCOPED_TRACE(k.name);
        t_mgraphics *x = drawing(200, 80);
        k.draw(&x->ob);
        fs::path golden = golden_folder() / (std::string(k.name) + ".png");
        if (update) {
            fs::create_directories(golden_folder());
            write_png(target(x), golden);
            // In update mode nothing is compared; the scene's golden has just been replaced by the
            // current picture.
            continue;
        }
        juce::Image expected = juce::ImageFileFormat::loadFrom(juce::File(golden.string()));
        // A missing or unreadable golden ends the whole test here, so the scenes after it are not
        // drawn. A picture that merely differs is reported further down and the loop goes on.
        ASSERT_TRUE(expected.isValid()) << golden;
        const juce::Image &actual = target(x)->image;
        ASSERT_EQ(expected.getBounds(), actual.getBounds());
        int off = 0;
        for (int y = 0; y < 80; ++y)
            for (int px = 0; px < 200; ++px) {
                juce::Colour a = actual.getPixelAt(px, y), b = expected.getPixelAt(px, y);
                // The largest difference among the four channels decides: colours that differ by
                // 1, 0, 3 and 0 give 3, and the pixel counts as off.
                int most = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                     std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
                // Adds 1 for a pixel beyond the limit. Of the 16000 pixels 80 may be off, since 80
                // * 200 equals 16000 and does not exceed it; the 81st makes the test fail.
                off += most > 2;
            }
        // The drawing tests' tolerance: at most 0.5 % of the pixels off by more than 2.
        if (off * 200 > 200 * 80) {
            // The actual picture goes to a separate output folder, so a failing run leaves the
            // golden as it was and the two can be compared.
            const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
            fs::path out = fs::path(bin ? bin : ".") / "golden-output";
            fs::create_directories(out);
            write_png(target(x), out / (std::string(k.name) + "-actual.png"));
            ADD_FAILURE() << off << " pixels differ; see " << out;
        }
    }
}

}
