/*
 * Exercises image surfaces end to end: creating them, locking and editing pixels, encoding and
 * decoding PNG, JPEG and base64, cached loads, scrolling and drawing. A typical test makes a
 * surface, often with filled, acts on it through the C calls, then reads the result from the JUCE
 * image inside it or from the bytes written to disk. Tests that need files own a scratch, which
 * turns a new temporary folder into the short path id the file calls take and deletes the folder
 * on leaving the test. Surfaces and returned buffers are released by hand, so a failed ASSERT
 * leaves early and skips those releases, while the scratch is still cleaned up.
 */
#include "graphics/draw/jgraphics_juce.h"
#include "tests/graphics/draw/draw_fixture.h"

#include "platform/bundle/bundle.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/path_helpers.h"
#include "zov/atom.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using zov_test::canvas;

// A folder of its own for each test, with its path id.
struct scratch {
    fs::path folder;
    // The id stands for the folder in calls that take a file name and a path; it is of use only
    // while the folder exists.
    short path;

    scratch()
    {
        // mkdtemp writes the unique suffix over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/zov-surface-XXXXXX";
        folder = mkdtemp(name);
        path = zov_test::folder_id(folder.string());
    }
    ~scratch() { fs::remove_all(folder); }

    // Reads the file in one go, in binary mode so that no byte is translated. A file that cannot
    // be opened gives an empty string, not an error.
    std::string read(const char *name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// Gives a surface whose pixels all hold the colour, alpha included, since clear replaces pixels
// and does not blend. The caller must destroy it.
t_jsurface *filled(t_jgraphics_format format, int w, int h, juce::Colour c)
{
    t_jsurface *s = jgraphics_image_surface_create(format, w, h);
    s->image.clear(s->image.getBounds(), c);
    return s;
}

class surface_test : public zov_test::draw_test {};

TEST_F(surface_test, plain_surfaces_have_at_least_one_pixel)
{
    struct format_case {
        int format;
        juce::Image::PixelFormat expected;
    };
    for (auto k : {format_case{0, juce::Image::ARGB}, format_case{1, juce::Image::RGB},
                   format_case{7, juce::Image::SingleChannel}}) {
        SCOPED_TRACE(k.format);
        // Zero and negative sizes are both raised to 1, so 0 by -4 becomes a 1 by 1 image and not
        // a failure.
        t_jsurface *s = jgraphics_image_surface_create(static_cast<t_jgraphics_format>(k.format), 0, -4);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->image.getFormat(), k.expected);
        EXPECT_EQ(jgraphics_image_surface_get_width(s), 1);
        EXPECT_EQ(jgraphics_image_surface_get_height(s), 1);
        jgraphics_surface_destroy(s);
    }
    // 70000 x 70000 is 4.9 billion pixels, or 19.6 billion bytes at four each, beyond any 32-bit
    // size. The call must answer null here and not a surface with a wrapped size.
    EXPECT_EQ(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 70000, 70000), nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
}

TEST_F(surface_test, pixels_read_back_straight)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    // 0.5 is stored as 128. Premultiplying gives 128 x 128 / 255 = 64, and undoing it gives 64 x
    // 255 / 128 = 127.5, cut to 127. Alpha itself is not scaled and stays at 128.
    jgraphics_image_surface_set_pixel(s, 1, 1, t_jrgba{0.5, 0.5, 0.5, 0.5});
    t_jrgba c;
    jgraphics_image_surface_get_pixel(s, 1, 1, &c);
    // Stored premultiplied: grey 128 at alpha 128 comes back as 127.
    EXPECT_EQ(c.red, 127 / 255.0);
    EXPECT_EQ(c.alpha, 128 / 255.0);
    // Components outside 0 to 1 are clamped, not wrapped: 2 reads back as 1 and -1 as 0.
    jgraphics_image_surface_set_pixel(s, 2, 2, t_jrgba{2, 0, -1, 1});
    jgraphics_image_surface_get_pixel(s, 2, 2, &c);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.blue, 0);
    // The rectangle is x, y, width and height, so it covers columns and rows 0 and 1. Pixel (1, 1)
    // is its last one, and clearing leaves it fully transparent.
    jgraphics_image_surface_clear(s, 0, 0, 2, 2);
    jgraphics_image_surface_get_pixel(s, 1, 1, &c);
    EXPECT_EQ(c.alpha, 0);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, locks_are_clipped_to_the_image_and_one_at_a_time)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 10);
    int line = 0, pixel = 0;
    unsigned char *p = jgraphics_image_surface_lockpixels(s, 2, 3, 4, 4, &line, &pixel);
    ASSERT_NE(p, nullptr);
    // The line step belongs to the whole image, 10 pixels x 4 bytes = 40, not to the locked width
    // of 4. Code that walks the rows must add this step and not width x pixel size.
    EXPECT_EQ(line, 40);
    EXPECT_EQ(pixel, 4);
    // The pointer is already at pixel (2, 3), the corner of the locked area. Bytes run blue,
    // green, red, alpha and are premultiplied; at full alpha the two forms are equal.
    p[0] = 255; // blue
    p[3] = 255; // alpha
    jgraphics_image_surface_unlockpixels(s, p);
    EXPECT_EQ(s->image.getPixelAt(2, 3), juce::Colour(0xff0000ff));

    // From -5 to 5 on both axes, only 0 to 5 lies in the image, so the lock starts at pixel (0, 0)
    // and is 5 wide. The two step outputs may be null.
    unsigned char *partly = jgraphics_image_surface_lockpixels_readonly(s, -5, -5, 10, 10, nullptr, nullptr);
    EXPECT_EQ(partly, s->locked->data);
    EXPECT_EQ(s->locked->width, 5);
    // Taken while the previous lock is still held: the surface keeps one lock, so the new one
    // replaces it and partly must not be used from here on. The first byte is the blue value
    // written to (2, 3) above.
    unsigned char *second = jgraphics_image_surface_lockpixels_readonly(s, 2, 3, 1, 1, nullptr, nullptr);
    EXPECT_EQ(second[0], 255);
    EXPECT_EQ(s->locked->width, 1); // the first lock was let go
    jgraphics_image_surface_unlockpixels_readonly(s, second);
    EXPECT_EQ(s->locked, nullptr);

    // A rectangle with no pixel in common with the image gives null, as does a null surface, so
    // callers must check the pointer before writing.
    EXPECT_EQ(jgraphics_image_surface_lockpixels(s, 20, 20, 5, 5, nullptr, nullptr), nullptr);
    EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 5, 5, nullptr, nullptr), nullptr);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, caller_memory_is_used_in_place_and_released)
{
    // These are static so that the callback can reach released without a capture; a lambda with
    // captures would not convert to a plain function pointer.
    static int released = 0;
    static int seven = 7;
    // A static keeps its value if the test is repeated in the same process, so it is reset on
    // entry.
    released = 0;
    // Two pixels wide, three high and four bytes each: 24 bytes, with a line step of 8. The
    // surface draws straight into this vector, which must therefore outlive every image that
    // refers to it.
    std::vector<unsigned char> memory(4 * 2 * 3, 0);
    t_jsurface *s = jgraphics_image_surface_create_for_data(
        memory.data(), JGRAPHICS_FORMAT_ARGB32, 2, 3, 8, [](void *arg) { released = *static_cast<int *>(arg); },
        &seven);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image.getWidth(), 2);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_paint(g);
    jgraphics_destroy(g);
    EXPECT_EQ(memory[2], 255); // red, in BGRA order
    EXPECT_EQ(memory[3], 255);
    juce::Image copy = s->image.createCopy();
    EXPECT_EQ(copy.getPixelAt(1, 2), juce::Colour(0xffff0000));
    // Assigning a juce::Image adds a reference to the same pixels and copies none of them.
    juce::Image shared = s->image;
    // A copy has memory of its own; the shared image keeps the caller's alive.
    jgraphics_surface_destroy(s);
    EXPECT_EQ(released, 0);
    // This drops the last reference to the caller's pixels, and only then does the callback run.
    // It receives the pointer given at creation, which is how 7 arrives in released.
    shared = juce::Image();
    EXPECT_EQ(released, 7);
}

TEST_F(surface_test, straight_alpha_is_premultiplied_first)
{
    // Three pixels in blue, green, red, alpha order. At alpha 128, 200 becomes 200 x 128 / 255 =
    // 100, 100 becomes 50 and 50 becomes 25. Alpha 0 wipes the colour, and alpha 255 leaves it
    // alone.
    unsigned char memory[12] = {200, 100, 50, 128, 200, 100, 50, 0, 200, 100, 50, 255};
    t_jsurface *s = jgraphics_image_surface_create_for_data_premult(memory, JGRAPHICS_FORMAT_ARGB32, 3, 1, 12,
                                                                    nullptr, nullptr);
    // The conversion is done in the caller's own array, so passing the same bytes through it again
    // would darken them a second time.
    EXPECT_EQ((std::vector<int>(memory, memory + 12)),
              (std::vector<int>{100, 50, 25, 128, 0, 0, 0, 0, 200, 100, 50, 255}));
    jgraphics_surface_destroy(s);
    // With no alpha byte there is nothing to multiply, so the bytes stay as they are. Blue 200,
    // green 100 and red 50 make 0xff3264c8.
    unsigned char rgb[3] = {200, 100, 50};
    s = jgraphics_image_surface_create_for_data_premult(rgb, JGRAPHICS_FORMAT_RGB24, 1, 1, 3, nullptr, nullptr);
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(s->image.getPixelAt(0, 0), juce::Colour(0xff3264c8));
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, png_round_trip_through_a_file_with_its_resolution)
{
    scratch dir;
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 3, 2, juce::Colour(0x80ff0000));
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "red.png", dir.path, 72), 0);
    std::string bytes = dir.read("red.png");
    ASSERT_GT(bytes.size(), 33u);
    // The PNG signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so the next chunk
    // starts at 33. Its length fills four bytes, which puts the type at 37 and the data at 41.
    EXPECT_EQ(bytes.substr(37, 4), "pHYs");
    // 72 dpi is 2835 per metre: 0x00000B13, both ways, unit 1.
    EXPECT_EQ(bytes.substr(41, 9), std::string("\0\0\x0b\x13\0\0\x0b\x13\x01", 9));
    t_jsurface *back = jgraphics_image_surface_create_from_file("red.png", dir.path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(back->image.getWidth(), 3);
    EXPECT_EQ(back->image.getPixelAt(2, 1).getAlpha(), 128);
    jgraphics_surface_destroy(back);

    // A resolution of 0 leaves the pHYs chunk out altogether instead of writing a zero density.
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "plain.png", dir.path, 0), 0);
    EXPECT_EQ(dir.read("plain.png").find("pHYs"), std::string::npos);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, a_damaged_png_gives_no_surface)
{
    scratch dir;
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 16, 16, juce::Colour(0xff20a040));
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "good.png", dir.path, 0), 0);
    jgraphics_surface_destroy(s);
    const std::string good = dir.read("good.png");
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The four bytes before the chunk type are the data length, highest byte first: 0, 0, 1, 2
    // would mean 258. The uint8_t casts stop bytes above 127 from being widened as negative
    // numbers.
    const size_t length = (size_t(uint8_t(good[idat - 4])) << 24) | (size_t(uint8_t(good[idat - 3])) << 16) |
                          (size_t(uint8_t(good[idat - 2])) << 8) | size_t(uint8_t(good[idat - 1]));
    // The checksum follows the 4-byte type and the data, and is itself 4 bytes long.
    const size_t crc = idat + 4 + length;
    ASSERT_LE(crc + 4, good.size());
    // The rows break one thing each. The first replaces the image data's checksum. The second
    // keeps the first two data bytes and overwrites the rest, leaving the old checksum. The third
    // replaces bytes 29 to 32, the header's checksum, as 8 + 4 + 4 + 13 = 29. The last ends the
    // file four bytes into the image data.
    const struct {
        const char *name;
        std::string bytes;
    } rows[] = {
        {"checksum", good.substr(0, crc) + std::string(4, '\x55') + good.substr(crc + 4)},
        {"data", good.substr(0, idat + 6) + std::string(length - 2, '\x7f') + good.substr(crc)},
        {"header checksum", good.substr(0, 29) + "\x01\x02\x03\x04" + good.substr(33)},
        {"cut short", good.substr(0, idat + 8)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded. Opening it also empties the file left by the previous row.
        std::ofstream(dir.folder / "bad.png", std::ios::binary) << r.bytes;
        EXPECT_EQ(jgraphics_image_surface_create_from_file("bad.png", dir.path), nullptr);
        EXPECT_EQ(jgraphics_image_surface_create_from_filedata(r.bytes.data(), r.bytes.size()), nullptr);
    }
}

TEST_F(surface_test, a_failed_write_keeps_the_old_file)
{
    scratch dir;
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 2, 2, juce::Colours::red);
    EXPECT_EQ(jgraphics_image_surface_writepng(nullptr, "x.png", dir.path, 72), -1);
    std::ofstream(dir.folder / "old.png") << "old";
    // A folder that cannot be written.
    fs::create_directory(dir.folder / "locked");
    std::ofstream(dir.folder / "locked" / "old.png") << "old";
    // Mode 0500 allows listing and entering the folder but not adding, renaming or removing
    // entries. It does not by itself stop a write into an existing file, so the expected -1 relies
    // on the writer needing a new entry in the folder.
    chmod((dir.folder / "locked").c_str(), 0500);
    // Root is not held back by permission bits, so the write would succeed and the check would
    // mean nothing.
    if (geteuid() != 0) {
        short locked = zov_test::folder_id((dir.folder / "locked").string());
        EXPECT_EQ(jgraphics_image_surface_writepng(s, "old.png", locked, 72), -1);
        std::ifstream in(dir.folder / "locked" / "old.png");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    // Write permission must return before the scratch goes out of scope: remove_all could not
    // empty the folder otherwise, and its exception would leave a destructor and end the program.
    chmod((dir.folder / "locked").c_str(), 0700);
    // A name whose folder is missing cannot be written either.
    EXPECT_EQ(jgraphics_image_surface_writejpeg(s, "missing/x.jpg", dir.path), -1);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, jpeg_files_load_as_argb_and_file_data_keeps_its_format)
{
    scratch dir;
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 8, 8, juce::Colours::green);
    ASSERT_EQ(jgraphics_image_surface_writejpeg(s, "green.jpg", dir.path), 0);
    t_jsurface *file = jgraphics_image_surface_create_from_file("green.jpg", dir.path);
    ASSERT_NE(file, nullptr);
    // The same JPEG has two formats by route: loading from a file converts to ARGB, while decoding
    // from memory keeps the RGB of a picture without alpha. Code that touches raw pixels must ask
    // for the format.
    EXPECT_EQ(file->image.getFormat(), juce::Image::ARGB);
    std::string bytes = dir.read("green.jpg");
    t_jsurface *data = jgraphics_image_surface_create_from_filedata(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->image.getFormat(), juce::Image::RGB);
    // JUCE's named green is 0x008000, so its green is 128. JPEG is lossy, hence the margin of 2.
    EXPECT_NEAR(data->image.getPixelAt(4, 4).getGreen(), 128, 2);
    jgraphics_surface_destroy(data);
    jgraphics_surface_destroy(file);
    jgraphics_surface_destroy(s);
    // No bytes, and bytes of no known image format, both give null.
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bytes.data(), 0), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata("nothing", 7), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_file("green.jpg", 0), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_file("none.png", dir.path), nullptr);
}

// A file inside a collective is read from a temporary copy, a drawing
// through the path system; a name the collective lacks gives nothing.
TEST_F(surface_test, images_and_drawings_inside_a_collective)
{
    scratch dir;
    t_jsurface *red = filled(JGRAPHICS_FORMAT_ARGB32, 3, 2, juce::Colour(0xffff0000));
    ASSERT_EQ(jgraphics_image_surface_writepng(red, "red.png", dir.path, 0), 0);
    jgraphics_surface_destroy(red);
    const char *svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="2" y="3" width="4" )"
                      R"(height="5" fill="#00ff00"/></svg>)";
    zov_test::write_collective("pictures.zvf", dir.path,
                               {{"red.png", "PNG ", 0, dir.read("red.png")}, {"shape.svg", "svg ", 0, svg}});
    t_xpcoll *x = xpcoll_open("pictures.zvf", dir.path, zov_test::four_cc("zv@c"), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    // Held as a patcher loaded from it would hold it: the files read from
    // it hold it only while open.
    xpcoll_reference(x);
    // The open collective has a path id of its own, which the file calls below accept in place of
    // a folder's.
    const short inside = xpcoll_getvol(x);
    ASSERT_GT(inside, 0);

    t_jsurface *image = jgraphics_image_surface_create_from_file("red.png", inside);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image.getWidth(), 3);
    EXPECT_EQ(image->image.getPixelAt(1, 1), juce::Colour(0xffff0000));
    jgraphics_surface_destroy(image);
    t_jsvg *drawing = jsvg_create_from_file("shape.svg", inside);
    ASSERT_NE(drawing, nullptr);
    double w = 0, h = 0;
    jsvg_get_size(drawing, &w, &h);
    // The size runs from the origin to the far edge of the shape: 2 + 4 = 6 across and 3 + 5 = 8
    // down.
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 8);
    jsvg_destroy(drawing);

    // Capture starts after the successful loads, so the exact comparison below covers just the
    // missing image's message.
    zov_test::console_capture console;
    EXPECT_EQ(jgraphics_image_surface_create_from_file("none.png", inside), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"jgraphics_image_surface_create_from_file: unable to write temp file"});
    EXPECT_EQ(jsvg_create_from_file("none.svg", inside), nullptr);
    // Gives back the hold taken by xpcoll_reference above; it comes last because inside is used up
    // to this point.
    xpcoll_dereference(x);
}

TEST_F(surface_test, referenced_surfaces_share_one_load_while_held)
{
    scratch dir;
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 2, 2, juce::Colours::blue);
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "blue.png", dir.path, 0), 0);
    jgraphics_surface_destroy(s);
    t_jsurface *a = jgraphics_image_surface_create_referenced("blue.png", dir.path);
    t_jsurface *b = jgraphics_image_surface_create_referenced("blue.png", dir.path);
    ASSERT_NE(a, nullptr);
    // The second request finds the first surface and raises its count, so each successful call
    // needs a destroy of its own.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refcount, 2);
    // The key joins the file name and the path id, so id 12 would give "blue.png_12" and equal
    // names in two folders stay apart.
    EXPECT_EQ(std::string(a->cache_key->s_name), "blue.png_" + std::to_string(dir.path));
    jgraphics_surface_destroy(a);
    jgraphics_surface_destroy(b);
    // Both holds are gone, so this is a fresh load with a count of 1. A cache entry that outlived
    // its surface would show up here as a bad pointer or a wrong count.
    t_jsurface *c = jgraphics_image_surface_create_referenced("blue.png", dir.path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->refcount, 1);
    jgraphics_surface_destroy(c);
    EXPECT_EQ(jgraphics_image_surface_create_referenced("none.png", dir.path), nullptr);
}

TEST_F(surface_test, memory_and_base64_encodings)
{
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 4, 4, juce::Colours::yellow);
    void *data = nullptr;
    long size = 0;
    // The second argument picks the encoding: 0 is PNG and 1 is JPEG, told apart below by their
    // first bytes. The caller owns the buffer and frees it with sysmem_freeptr.
    jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char *>(data), 4), "\x89PNG");
    sysmem_freeptr(data);
    jgraphics_write_image_surface_to_filedata(s, 1, &data, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<unsigned char *>(data)[0], 0xff);
    sysmem_freeptr(data);
    // For an encoding that does not exist, the outputs are reset. That matters because data still
    // holds the pointer just freed, which a caller could otherwise take for a result.
    jgraphics_write_image_surface_to_filedata(s, 5, &data, &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    char *text = nullptr;
    long length = -1;
    jgraphics_write_image_surface_to_base64(s, 0, &text, &length);
    ASSERT_NE(text, nullptr);
    // Base64 turns three bytes into four characters, and the PNG signature's 0x89, P, N always
    // become "iVBO".
    EXPECT_EQ(std::string(text, 4), "iVBO");
    t_jsurface *back = jgraphics_image_surface_create_from_base64(text, length);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->image.getPixelAt(3, 3), juce::Colours::yellow);
    jgraphics_surface_destroy(back);
    sysmem_freeptr(text);
    // With nowhere to put the text, the call must simply return.
    jgraphics_write_image_surface_to_base64(s, 0, nullptr, &length);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, base64_that_is_no_image_gives_the_fallback)
{
    const char not_an_image[] = "aGVsbG8gdGhlcmU="; // "hello there"
    // The 1 taken off is the terminating zero, which is not part of the encoded text.
    t_jsurface *s = jgraphics_image_surface_create_from_base64(not_an_image, sizeof not_an_image - 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image.getWidth(), 512);
    EXPECT_EQ(s->image.getHeight(), 512);
    EXPECT_TRUE(s->image.hasAlphaChannel());
    jgraphics_surface_destroy(s);
    // These characters are outside the base64 alphabet, so decoding itself fails and gives null.
    // The 512 by 512 fallback is for text that decodes but holds no picture.
    EXPECT_EQ(jgraphics_image_surface_create_from_base64("!!!!", 4), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_base64("", 0), nullptr);
}

TEST_F(surface_test, bundle_resources_by_extension)
{
    scratch dir;
    fs::create_directories(dir.folder / "icons.zvo" / "Contents" / "Resources");
    t_jsurface *s = filled(JGRAPHICS_FORMAT_ARGB32, 5, 3, juce::Colours::red);
    short resources = zov_test::folder_id((dir.folder / "icons.zvo" / "Contents" / "Resources").string());
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "dot.png", resources, 0), 0);
    // Written without a suffix, so the lookup below must also try the bare name; "dot" is found
    // only once ".png" is added.
    ASSERT_EQ(jgraphics_image_surface_writejpeg(s, "plain", resources), 0);
    jgraphics_surface_destroy(s);
    platform_bundle bundle;
    bundle.folder = (dir.folder / "icons.zvo").string();
    struct resource_case {
        const char *name;
        int width; // 0: none
    };
    for (auto k : {resource_case{"dot", 5}, resource_case{"plain", 5}, resource_case{"none", 0}}) {
        SCOPED_TRACE(k.name);
        t_jsurface *r = jgraphics_image_surface_create_from_resource(&bundle, k.name);
        // For "none" r is null: its width reads as 0, and the destroy that follows must accept
        // null too.
        EXPECT_EQ(jgraphics_image_surface_get_width(r), k.width);
        jgraphics_surface_destroy(r);
    }
    EXPECT_EQ(jgraphics_image_surface_create_from_resource(nullptr, "dot"), nullptr);
    void *data = nullptr;
    unsigned long size = 0;
    t_atom type;
    // The atom list names the suffixes to try, here just one, so "dot" leads to dot.png.
    atom_setsym(&type, gensym("png"));
    EXPECT_EQ(jgraphics_get_resource_data(&bundle, "dot", 1, &type, &data, &size), 0);
    ASSERT_NE(data, nullptr);
    // The data is the whole file, still encoded, not decoded pixels.
    EXPECT_EQ(size, fs::file_size(dir.folder / "icons.zvo" / "Contents" / "Resources" / "dot.png"));
    sysmem_freeptr(data);
}

TEST_F(surface_test, the_file_types_table)
{
    long count = 0;
    uint32_t *types = nullptr;
    // Starts at 1 so that the 0 expected below proves the call wrote it; 0 says the table was not
    // allocated for the caller, who must not free it.
    char alloc = 1;
    jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
    ASSERT_EQ(count, 34);
    EXPECT_EQ(alloc, 0);
    EXPECT_EQ(types[0], zov_test::type_code("MooV"));
    // The same code stands at 7 and again at 30, so the table holds duplicates, and its order and
    // count are part of what is checked.
    EXPECT_EQ(types[7], zov_test::type_code("FLI "));
    EXPECT_EQ(types[30], zov_test::type_code("FLI "));
    EXPECT_EQ(types[33], zov_test::type_code("svg "));
}

TEST_F(surface_test, scrolling_reports_what_it_exposed)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
    s->image.setPixelAt(5, 0, juce::Colours::red);
    t_jpath *exposed = nullptr;
    // Everything moves down by 10: rows 0 to 89 land on 10 to 99, which leaves the top strip of
    // 100 by 10 without new content. The path describing it belongs to the caller.
    jgraphics_image_surface_scroll(s, 0, 0, 100, 100, 0, 10, &exposed);
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(jgraphics_juce_path_from_path(exposed)->getBounds(), juce::Rectangle<float>(0, 0, 100, 10));
    EXPECT_EQ(s->image.getPixelAt(5, 10), juce::Colour(0xffff0000));
    EXPECT_EQ(s->image.getPixelAt(5, 0), juce::Colour(0xffff0000)); // exposed pixels keep their content
    jgraphics_path_destroy(exposed);
    // A caller that does not need the exposed area may pass null.
    jgraphics_image_surface_scroll(s, 0, 0, 10, 10, 1, 1, nullptr);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, drawing_a_surface_maps_two_corners_at_the_source_opacity)
{
    t_jsurface *red = filled(JGRAPHICS_FORMAT_ARGB32, 4, 4, juce::Colours::red);
    canvas c(20, 20);
    // The calls combine as x' = 2 + 2x and y' = 2y, so the corners (0, 0) and (4, 4) land on (2,
    // 0) and (10, 8). Columns 2 to 9 are covered. Scaling first would start the image at column 4.
    jgraphics_translate(c.g, 2, 0);
    jgraphics_scale(c.g, 2, 2);
    // Only the alpha of this source shows in the checks: half of 255 is about 128, with 1 allowed
    // for rounding.
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 0.5);
    jgraphics_image_surface_draw(c.g, red, t_rect{0, 0, 4, 4}, t_rect{0, 0, 4, 4});
    EXPECT_NEAR(c.alpha(2, 0), 128, 1);
    EXPECT_NEAR(c.alpha(9, 7), 128, 1);
    EXPECT_EQ(c.alpha(10, 0), 0);
    EXPECT_EQ(c.alpha(1, 0), 0);

    canvas fast(20, 20);
    // The fast form places the image on whole pixels, 5.4 going to 5 and 3.6 to 4. The 4 by 4
    // image then fills columns 5 to 8 and rows 4 to 7 with no blended edges.
    jgraphics_translate(fast.g, 5.4, 3.6);
    jgraphics_image_surface_draw_fast(fast.g, red);
    EXPECT_EQ(fast.at(5, 4), juce::Colour(0xffff0000));
    EXPECT_EQ(fast.alpha(5, 3), 0);
    EXPECT_EQ(fast.at(8, 7), juce::Colour(0xffff0000));
    EXPECT_EQ(fast.alpha(9, 4), 0);
    jgraphics_surface_destroy(red);
}

TEST_F(surface_test, the_device_offset_moves_the_origin)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 10);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_surface_set_device_offset(s, 3, 2);
    // The second offset replaces the first: the origin is at 4, not at 3 + 4 = 7. The context was
    // made before either call, yet its drawing follows the new origin.
    jgraphics_surface_set_device_offset(s, 4, 2);
    double x = 0, y = 0;
    // Either output may be null when only one coordinate is wanted.
    jgraphics_surface_get_device_offset(s, &x, nullptr);
    EXPECT_EQ(x, 4);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_fill(g);
    EXPECT_EQ(s->image.getPixelAt(4, 2).getAlpha(), 255);
    EXPECT_EQ(s->image.getPixelAt(0, 0).getAlpha(), 0);
    jgraphics_surface_get_device_offset(s, nullptr, &y);
    EXPECT_EQ(y, 2);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST_F(surface_test, a_juce_image_is_shared)
{
    juce::Image image(juce::Image::ARGB, 3, 3, true);
    t_jsurface *s = jgraphics_image_surface_create_from_juce_image(image);
    // Changed after the surface was made, yet seen through it, as both refer to the same pixels. A
    // caller that wants them independent must copy the image first.
    image.setPixelAt(1, 1, juce::Colours::blue);
    EXPECT_EQ(jgraphics_image_from_surface(s)->getPixelAt(1, 1), juce::Colour(0xff0000ff));
    EXPECT_EQ(jgraphics_image_surface_create_from_vdr_movie("/tmp/movie.mov"), nullptr);
    jgraphics_surface_destroy(s);
}

}
