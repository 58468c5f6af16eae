// The "sketch_image" class through its messages, as scripts use it.
#include "tests/graphics/scripted/mgraphics_fixture.h"

#include <cmath>

namespace {

using namespace zov_test;
using bgra = std::array<int, 4>;

// Frees the images a test makes through image(). Objects made in other ways (drawings, lists, fake
// sketches) are not tracked here, so the tests free those themselves.
class sketch_image_test : public scripted_test {
protected:
    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
    }
    // Creates the object with the given creation arguments and records it for TearDown. A null
    // result is handed back but not recorded, so tests that expect success check it themselves.
    t_object *image(atoms args = {})
    {
        t_object *o = make("sketch_image", std::move(args));
        if (o)
            made.push_back(o);
        return o;
    }
    // Asks the "size" attribute, not the surface, so it also answers for an image that holds no
    // surface. Tests compare both, since the attribute and the real surface have to agree.
    static std::vector<t_atom_long> size_of(t_object *x)
    {
        t_atom_long v[2] = {0, 0};
        object_attr_getlong_array(x, gensym("size"), 2, v);
        return {v[0], v[1]};
    }
    std::vector<t_object *> made;
};

TEST_F(sketch_image_test, a_new_image_is_32_by_32_opaque_black)
{
    t_object *x = image();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{32, 32}));
    t_jsurface *s = surface_of(x);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 32);
    // bytes_at gives blue, green, red, alpha, while messages take and answer red, green, blue,
    // alpha. (31, 31) is the last pixel, so the fill is seen to reach the far corner.
    EXPECT_EQ(bytes_at(s, 31, 31), (bgra{0, 0, 0, 255}));
    EXPECT_EQ(numbers(ask(x, "getpixel", {L(0), L(0)})), (std::vector<double>{0, 0, 0, 1}));
}

TEST_F(sketch_image_test, creation_sizes_come_from_the_numbers)
{
    // One number serves for both sides, values below 1 become 1, and a fraction is cut, so 3.7
    // gives 3. A null object counts as no argument at all and leaves the default 32 by 32.
    const struct {
        atoms args;
        t_atom_long width, height;
    } cases[] = {
        {{L(10), L(20)}, 10, 20},
        {{L(7)}, 7, 7},
        {{L(0), L(-5)}, 1, 1},
        {{F(3.7), L(1)}, 3, 1},
        {{O(nullptr)}, 32, 32},
    };
    for (const auto &c : cases) {
        t_object *x = image(c.args);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{c.width, c.height}));
        ASSERT_NE(surface_of(x), nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_height(surface_of(x)), c.height);
    }
}

TEST_F(sketch_image_test, pixels_are_written_straight_and_read_as_stored)
{
    t_object *x = image();
    EXPECT_EQ(call(x, "setpixel", {L(1), L(1), L(1), L(0), L(0), F(0.5)}), 0);
    // Alpha 0.5 * 255 = 127.5 is cut to 127, and red stays 255 instead of being multiplied by the
    // alpha.
    EXPECT_EQ(bytes_at(surface_of(x), 1, 1), (bgra{0, 0, 255, 127}));
    std::vector<double> p = numbers(ask(x, "getpixel", {L(1), L(1)}));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 0);
    // The answer comes from the stored byte, so 0.5 comes back as 127/255, about 0.498.
    EXPECT_FLOAT_EQ(p[3], 127.0f / 255.0f);
    // Outside: nothing written, and the read answers opaque black.
    for (atoms at : {atoms{L(-1), L(0)}, atoms{L(32), L(0)}, atoms{L(0), L(32)}}) {
        EXPECT_EQ(call(x, "setpixel", {at[0], at[1], L(1), L(1), L(1)}), -1);
        EXPECT_EQ(numbers(ask(x, "getpixel", at)), (std::vector<double>{0, 0, 0, 1}));
    }
    // A number given as a symbol is read as one.
    send(x, "setpixel", {S("2"), L(0), L(0), S("1")});
    // The symbol "2" picks column 2 and "1" gives full green. With no alpha argument the pixel is
    // opaque.
    EXPECT_EQ(bytes_at(surface_of(x), 2, 0), (bgra{0, 255, 0, 255}));
}

TEST_F(sketch_image_test, clear_and_clearchannel_fill_every_pixel)
{
    t_object *x = image({L(3), L(2)});
    EXPECT_EQ(call(x, "clear", {L(2), L(-1), F(0.5), L(1)}), 0);
    // Values are clamped to 0..1 before they become bytes: 2 gives red 255, -1 gives green 0, and
    // 0.5 gives blue 127.
    EXPECT_EQ(bytes_at(surface_of(x), 2, 1), (bgra{127, 0, 255, 255}));
    EXPECT_EQ(call(x, "clearchannel", {S("green"), F(0.5)}), 0);
    // Only the green byte has changed; blue 127, red 255 and alpha 255 are left from the clear.
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{127, 127, 255, 255}));
    EXPECT_EQ(call(x, "clearchannel", {S("alpha"), L(0)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 1, 1)[3], 0);
    EXPECT_EQ(call(x, "clearchannel", {S("purple")}), -1);
    EXPECT_EQ(call(x, "clearchannel"), 0) << "red at 1 by default";
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0)[2], 255);
}

TEST_F(sketch_image_test, size_rebuilds_black_and_small_sizes_give_one)
{
    t_object *x = image();
    send(x, "clear", {L(1), L(1), L(1)});
    // Each row is the width and height to set, then the height expected back. The expected width
    // is worked out below by the same rule: anything under 1 becomes 1.
    const t_atom_long sizes[][3] = {{5, 6, 6}, {0, 1, 1}, {-3, 1, 1}};
    t_atom_long one_value = 9;
    object_attr_setlong_array(x, gensym("size"), 1, &one_value);
    EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{9, 9})) << "one value sets both";
    // (8, 8) was white in the old 32 by 32 image, so black here shows that a new size starts
    // afresh and keeps no pixels.
    EXPECT_EQ(bytes_at(surface_of(x), 8, 8), (bgra{0, 0, 0, 255}));
    for (const auto &s : sizes) {
        t_atom_long v[2] = {s[0], s[1]};
        object_attr_setlong_array(x, gensym("size"), 2, v);
        EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{s[0] < 1 ? 1 : s[0], s[2]}));
        EXPECT_EQ(jgraphics_image_surface_get_width(surface_of(x)), s[0] < 1 ? 1 : s[0]);
    }
}

TEST_F(sketch_image_test, an_image_too_large_is_reported_and_holds_no_surface)
{
    // Capturing has to start before the image is made, because the error is posted during
    // creation.
    console_capture console;
    // At four bytes a pixel this would need 40 GB. The object itself is still created, only
    // without a surface.
    t_object *x = image({L(100000), L(100000)});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(surface_of(x), nullptr);
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0].text, "sketch_image: could not create image");
    EXPECT_EQ(console.rows()[0].object, nullptr);
    // Sent without arguments. clearchannel and flip answer 0 that way on an image with a surface,
    // so for them -1 can only come from the lack of one.
    for (const char *m : {"setpixel", "clear", "clearchannel", "premultiply", "unpremultiply", "flip", "swapxy"})
        EXPECT_EQ(call(x, m), -1) << m;
    // Reading without a surface answers the same opaque black as reading outside the image.
    EXPECT_EQ(numbers(ask(x, "getpixel")), (std::vector<double>{0, 0, 0, 1}));
    t_atom_long v[2] = {4, 4};
    object_attr_setlong_array(x, gensym("size"), 2, v);
    EXPECT_NE(surface_of(x), nullptr) << "a later size makes one";
}

TEST_F(sketch_image_test, files_are_found_on_the_search_path)
{
    scratch_folder dir;
    t_jsurface *png = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 6, 4);
    // An off-centre pixel with different x and y, so a swapped or flipped read would show up.
    jgraphics_image_surface_set_pixel(png, 1, 2, {1, 0, 0, 1});
    ASSERT_EQ(jgraphics_image_surface_writepng(png, "dot.png", dir.path, 72), 0);
    ASSERT_EQ(jgraphics_image_surface_writejpeg(png, "dot.jpg", dir.path), 0);
    jgraphics_surface_destroy(png);

    // A symbol as first argument names a file, and the image takes its size from that file.
    t_object *x = image({S("dot.png")});
    EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{6, 4}));
    EXPECT_EQ(bytes_at(surface_of(x), 1, 2), (bgra{0, 0, 255, 255}));

    // A JPEG has no alpha: it is read into four bytes a pixel all the same.
    t_object *y = image({L(2)});
    EXPECT_EQ(call(y, "read", {S("dot.jpg")}), 0);
    EXPECT_EQ(size_of(y), (std::vector<t_atom_long>{6, 4}));
    // Writes to the last pixel of the 6 by 4 image, where a wrong row length or pixel size would
    // show.
    EXPECT_EQ(call(y, "setpixel", {L(5), L(3), L(0), L(1), L(0)}), 0);
    EXPECT_EQ(bytes_at(surface_of(y), 5, 3), (bgra{0, 255, 0, 255}));

    console_capture console;
    EXPECT_EQ(call(y, "read", {S("missing.png")}), -1);
    EXPECT_EQ(size_of(y), (std::vector<t_atom_long>{6, 4})) << "the image stays as it was";
    EXPECT_EQ(call(y, "read"), -1);
    // The numbers after a file name are no fallback: when the file can't be found, no blank 5 by 6
    // image is made.
    t_object *z = image({S("missing.png"), L(5), L(6)});
    EXPECT_EQ(surface_of(z), nullptr);
    // One row from y's read and one from z's creation. The read without a name fails silently.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"sketch_image: can't find file missing.png",
                                                         "sketch_image: can't find file missing.png"}));
    EXPECT_EQ(call(z, "read", {S("dot.png")}), 0);
    EXPECT_NE(surface_of(z), nullptr) << "a later read gives it one";
}

TEST_F(sketch_image_test, new_images_copy_other_images_and_drawings)
{
    t_object *src = image({L(4), L(3)});
    send(src, "setpixel", {L(3), L(2), L(0), L(0), L(1)});
    // An object as first argument is the source to copy, and its size becomes the new image's
    // size.
    t_object *copy = image({O(src)});
    EXPECT_EQ(size_of(copy), (std::vector<t_atom_long>{4, 3}));
    EXPECT_EQ(bytes_at(surface_of(copy), 3, 2), (bgra{255, 0, 0, 255}));

    // Made with make(), not image(), so TearDown does not know it and the test frees it below.
    t_object *drawing = make("mgraphics", {L(5), L(5)});
    send(drawing, "set_source_rgba", {L(0), L(1), L(0), L(1)});
    send(drawing, "paint");
    t_object *from_drawing = image({O(drawing), L(99)});
    EXPECT_EQ(size_of(from_drawing), (std::vector<t_atom_long>{5, 5})) << "the drawing's size wins";
    EXPECT_EQ(bytes_at(surface_of(from_drawing), 4, 4), (bgra{0, 255, 0, 255}));
    object_free(drawing);

    // Anything else copies nothing: the image is made at its size instead.
    t_atomarray *list = atomarray_new(0, nullptr);
    // The unusable object is skipped and the next argument is read as the size, so 2 gives 2 by 2.
    t_object *other = image({O(list), L(2)});
    EXPECT_EQ(size_of(other), (std::vector<t_atom_long>{2, 2}));
    EXPECT_NE(surface_of(other), nullptr);
    object_free(list);
}

TEST_F(sketch_image_test, renderings_at_twice_the_size_are_averaged_into_half)
{
    // The surface is 4 by 2 and marked as drawn at twice the size, so each block of 2 by 2 pixels
    // becomes one pixel and the image is 2 by 1.
    fake_sketch *render = fake_sketch_new(4, 2, true);
    put_bytes(render->surface, 0, 0, {40, 0, 200, 255});
    put_bytes(render->surface, 1, 0, {0, 0, 200, 255});
    put_bytes(render->surface, 0, 1, {0, 0, 200, 0});
    put_bytes(render->surface, 1, 1, {0, 0, 203, 0});
    t_object *x = image({O(render)});
    EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{2, 1}));
    // Each channel is the block's sum over four, cut down: blue 40 / 4 = 10, red 803 / 4 = 200.75
    // gives 200, alpha 510 / 4 = 127.5 gives 127.
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{10, 0, 200, 127}));

    // Copied later, the colour is averaged and the alpha is the argument's.
    t_object *y = image({L(3), L(3)});
    EXPECT_EQ(call(y, "copypixels", {O(render), L(1), L(1)}), 0);
    // No alpha argument is sent, so the pixel is opaque, where the creation copy above averaged to
    // 127.
    EXPECT_EQ(bytes_at(surface_of(y), 1, 1), (bgra{10, 0, 200, 255}));
    EXPECT_EQ(bytes_at(surface_of(y), 0, 0), (bgra{0, 0, 0, 255}));
    object_free(render);

    fake_sketch *plain = fake_sketch_new(2, 2, false);
    // Four different bytes, so a swapped channel or a multiplied alpha would be noticed.
    put_bytes(plain->surface, 1, 1, {1, 2, 3, 4});
    t_object *z = image({O(plain)});
    EXPECT_EQ(bytes_at(surface_of(z), 1, 1), (bgra{1, 2, 3, 4})) << "a normal rendering is copied word for word";
    object_free(plain);
}

TEST_F(sketch_image_test, copypixels_places_and_cuts_the_source)
{
    t_object *src = image({L(4), L(4)});
    // The red bytes along the top row become 0, 63, 127 and 191, so each value tells which source
    // column it came from.
    for (int i = 0; i < 4; ++i)
        send(src, "setpixel", {L(i), L(0), F(0.25 * i), L(0), L(0)});
    t_object *x = image({L(6), L(6)});
    // Source column 0 lands in column 4 and column 1 in column 5; columns 2 and 3 fall past the
    // right edge and are cut.
    EXPECT_EQ(call(x, "copypixels", {O(src), L(4), L(0)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 4, 0)[2], 0);
    EXPECT_EQ(bytes_at(surface_of(x), 5, 0)[2], 63);
    t_object *y = image({L(6), L(6)});
    EXPECT_EQ(call(y, "copypixels", {O(src), L(-2), L(0)}), 0);
    EXPECT_EQ(bytes_at(surface_of(y), 0, 0)[2], 127) << "from the third column on";
    EXPECT_EQ(bytes_at(surface_of(y), 1, 0)[2], 191);
    // With the offset of -2 the four source columns end at column 1, so column 2 keeps its black.
    EXPECT_EQ(bytes_at(surface_of(y), 2, 0)[2], 0);
    // A source of the wrong kind copies nothing and is no failure.
    EXPECT_EQ(call(y, "copypixels", {L(3)}), 0);
    EXPECT_EQ(call(y, "copypixels"), 0);
}

TEST_F(sketch_image_test, a_copy_onto_itself_reads_the_image_as_it_was)
{
    t_object *x = image({L(4), L(1)});
    send(x, "setpixel", {L(0), L(0), L(1), L(0), L(0)});
    // Column 0 goes to column 1 while source and destination are the same memory. Copying left to
    // right in place would read the red just written and carry it on to columns 2 and 3.
    EXPECT_EQ(call(x, "copypixels", {O(x), L(1), L(0)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 1, 0)[2], 255);
    EXPECT_EQ(bytes_at(surface_of(x), 2, 0)[2], 0) << "no smearing along the row";
    // The last argument inverts the value: red 255 in column 0 gives blue 0, and red 0 in column 3
    // gives blue 255.
    EXPECT_EQ(call(x, "copychannel", {O(x), S("red"), S("blue"), L(1)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{0, 0, 255, 255}));
    EXPECT_EQ(bytes_at(surface_of(x), 3, 0), (bgra{255, 0, 0, 255}));
}

TEST_F(sketch_image_test, blendpixels_weighs_the_source_alpha)
{
    t_object *src = image({L(2), L(2)});
    send(src, "clear", {L(1), L(0), L(0), L(1)});
    t_object *x = image({L(2), L(2)});
    send(x, "clear", {L(0), L(0), L(1), L(1)});
    EXPECT_EQ(call(x, "blendpixels", {O(src), F(0.5)}), 0);
    // q 127: (127 * source + 129 * destination) >> 8.
    EXPECT_EQ(bytes_at(surface_of(x), 1, 1), (bgra{128, 0, 126, 255}));
}

TEST_F(sketch_image_test, channel_messages_need_a_source_and_channel_names)
{
    t_object *src = image({L(2), L(2)});
    // Alpha 0.2 is stored as 51; the other three pixels keep alpha 255.
    send(src, "setpixel", {L(0), L(0), L(0), L(0), L(0), F(0.2)});
    t_object *x = image({L(3), L(3)});
    EXPECT_EQ(call(x, "copychannel", {O(src), S("alpha"), S("red"), L(1)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0)[2], 255 - 51);
    // The source alpha here is 255, so its inverse is 0.
    EXPECT_EQ(bytes_at(surface_of(x), 1, 1)[2], 0);
    EXPECT_EQ(bytes_at(surface_of(x), 2, 2)[2], 0) << "outside the overlap";
    EXPECT_EQ(call(x, "blendchannel", {O(src), F(0.5), S("alpha"), S("green")}), 0);
    // Source alpha 255 at 0.5 over green 0 gives 127. The blendpixels sum with q 127 would give
    // 126, so the two messages do not round alike.
    EXPECT_EQ(bytes_at(surface_of(x), 1, 0)[1], 127);
    EXPECT_EQ(call(x, "copychannel", {O(src), S("alpha"), S("pink")}), -1);
    // A number in place of the source fails here, whereas copypixels answers 0 for it.
    EXPECT_EQ(call(x, "copychannel", {L(1)}), -1);
    EXPECT_EQ(call(x, "blendchannel"), -1);
}

TEST_F(sketch_image_test, alphachroma_and_adjustchannel_edit_bytes)
{
    t_object *x = image({L(2), L(1)});
    send(x, "setpixel", {L(0), L(0), L(0), L(1), L(0)});
    send(x, "setpixel", {L(1), L(0), L(1), L(0), L(0)});
    // The first three numbers are the colour to key out, here green. The green pixel turns fully
    // transparent, while red is too far from it and keeps its alpha.
    EXPECT_EQ(call(x, "alphachroma", {L(0), L(1), L(0), F(0.1), F(0.2)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0)[3], 0);
    EXPECT_EQ(bytes_at(surface_of(x), 1, 0)[3], 255);
    // The extra 0.001 keeps the product just above 100, so cutting it to a byte can't give 99.
    send(x, "clear", {L(0), F(100.0 / 255 + 0.001), L(0)});
    EXPECT_EQ(call(x, "adjustchannel", {S("green"), L(2), F(-0.5)}), 0);
    // 100 * 2 = 200, and the offset -0.5 * 255 = -127.5 is cut to -127 first, which gives 73.
    // Cutting only the final 72.5 would give 72.
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0)[1], 73);
    EXPECT_EQ(call(x, "adjustchannel", {S("grey")}), -1);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0)[1], 73) << "unchanged";
}

TEST_F(sketch_image_test, premultiply_then_unpremultiply_gives_the_colour_back)
{
    t_object *x = image({L(1), L(1)});
    send(x, "setpixel", {L(0), L(0), F(200.0 / 255 + 0.001), L(0), L(0), F(128.0 / 255 + 0.001)});
    EXPECT_EQ(call(x, "premultiply"), 0);
    // 200 * 128 / 255 = 100.4 is stored as 100; the alpha is left alone.
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{0, 0, 100, 128}));
    EXPECT_EQ(call(x, "unpremultiply"), 0);
    // 100 * 255 / 128 = 199.2, so cutting or rounding to the nearest would give 199. The way back
    // has to make up for what premultiply lost.
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{0, 0, 200, 128}));
}

TEST_F(sketch_image_test, geometry_messages_flip_transpose_and_resample)
{
    t_object *x = image({L(3), L(2)});
    send(x, "setpixel", {L(2), L(0), L(1), L(0), L(0)});
    // The first flag mirrors left to right: in a width of 3, the red pixel moves from column 2 to
    // column 0.
    EXPECT_EQ(call(x, "flip", {L(1), L(0)}), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0)[2], 255);
    // Without arguments both directions are flipped, so (0, 0) goes to (2, 1).
    EXPECT_EQ(call(x, "flip"), 0);
    EXPECT_EQ(bytes_at(surface_of(x), 2, 1)[2], 255);
    // Rows become columns: the image turns from 3 by 2 into 2 by 3, and (2, 1) moves to (1, 2).
    EXPECT_EQ(call(x, "swapxy"), 0);
    EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{2, 3}));
    EXPECT_EQ(bytes_at(surface_of(x), 1, 2)[2], 255);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{0, 0, 0, 255}));

    // The arguments are sizes in pixels, not factors, and neither side goes below 4: asking for 2
    // by 2 gives 4 by 4. The cases run in turn on the same image, each starting from the size
    // before it.
    const struct {
        atoms args;
        t_atom_long width, height;
    } scales[] = {{{L(2), L(2)}, 4, 4}, {{L(100)}, 100, 4}, {{L(8), L(12)}, 8, 12}};
    for (const auto &s : scales) {
        EXPECT_EQ(call(x, "scale", s.args), 0);
        EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{s.width, s.height}));
        EXPECT_EQ(jgraphics_image_surface_get_width(surface_of(x)), s.width);
    }
    EXPECT_EQ(call(x, "scale"), -1);
    // A plain colour stays itself when resampled.
    send(x, "clear", {L(0), L(0), L(1)});
    send(x, "scale", {L(20), L(20)});
    EXPECT_EQ(bytes_at(surface_of(x), 10, 10), (bgra{255, 0, 0, 255}));
}

TEST_F(sketch_image_test, matrix_messages_fail_without_a_matrix_engine)
{
    t_object *x = image();
    EXPECT_EQ(call(x, "fromnamedmatrix", {S("frames")}), -1);
    EXPECT_EQ(call(x, "tonamedmatrix", {S("frames")}), -1);
    EXPECT_EQ(call(x, "fromnamedmatrix"), -1);
    // The failed calls leave the image at its default size.
    EXPECT_EQ(size_of(x), (std::vector<t_atom_long>{32, 32}));
}

TEST_F(sketch_image_test, the_surface_is_handed_to_code_without_a_reference)
{
    t_object *x = image();
    // Both messages answer the very pointer the image holds, not a copy, so the test must not
    // destroy what it gets.
    EXPECT_EQ(object_method(x, gensym("getsurface")), surface_of(x));
    EXPECT_EQ(object_method(x, gensym("get_image_surface")), surface_of(x));
}

}
