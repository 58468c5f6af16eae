// Snippet pictures: the boxes given drawn by the view as the info's
// "image", the placeholder where nothing can be drawn, and the picture read
// back from a snippet file.
#include "ui/editing/gui/snippet_picture.h"

#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/editing/snippets/patcher_snippets.h"

#include "graphics/draw/jgraphics_juce.h"
#include "support/log_files.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/path.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

using zov_test::view_drawing_test;

// A missing key, a value that isn't a string and a null pointer all come back as "", so callers
// can compare or decode the result without a null check.
std::string text(t_dictionary *d, const char *key)
{
    const char *t = nullptr;
    return dictionary_getstring(d, gensym(key), &t) == ERR_NONE && t ? t : "";
}

// Gives an invalid image when no surface can be made from the text, which the tests catch with
// isValid().
juce::Image decoded(const std::string &base64)
{
    t_jsurface *s = jgraphics_image_surface_create_from_base64(base64.c_str(), static_cast<long>(base64.size()));
    if (!s)
        return {};
    // The deep copy owns its pixels, so the returned image stays usable after the surface is
    // destroyed on the next line.
    juce::Image image = jgraphics_image_from_surface(s)->createCopy();
    jgraphics_surface_destroy(s);
    return image;
}

std::filesystem::path snippet_goldens()
{
    return zov_test::source_folder("tests/ui/editing/gui/golden");
}

class snippet_picture_test : public view_drawing_test {
protected:
    void SetUp() override
    {
        view_drawing_test::SetUp();
        info = dictionary_new();
    }
    void TearDown() override
    {
        // Released before the base teardown, the reverse of the order in SetUp.
        object_free(info);
        view_drawing_test::TearDown();
    }
    t_dictionary *info = nullptr;
};

TEST_F(snippet_picture_test, the_image_shows_the_boxes_given_as_the_view_draws_them)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "100 60 30 30");
    // Not among the boxes given, so it must not count: with it the span would run from 20 to 320,
    // 300 wide instead of 110.
    box("vdt_box", "300 300 20 20");
    t_object *v = view(false, 400, 400);
    t_atom given[2];
    atom_setobj(given, a);
    atom_setobj(given + 1, b);
    ASSERT_EQ(jpatcher_getsnippetinfo(patcher.patcher(), v, info, 2, given), 0);
    // The boxes cover x 20 to 130 (100 + 30) and y 20 to 90 (60 + 30), hence 110 x 70.
    EXPECT_EQ(text(info, "description"), "110 x 70, containing 2 objects");
    const juce::Image image = decoded(text(info, "image"));
    ASSERT_TRUE(image.isValid());
    // The boxes' span grown by 10 on each side.
    EXPECT_EQ(image.getWidth(), 130);
    EXPECT_EQ(image.getHeight(), 90);
    zov_test::expect_matches_golden(image, snippet_goldens(), "snippet_two_boxes");
}

TEST_F(snippet_picture_test, without_a_view_the_image_is_the_grey_placeholder)
{
    box("vdt_box", "20 20 40 20");
    // Guards the premise: with a view present, this test would no longer show the case without
    // one.
    ASSERT_EQ(jpatcher_get_firstview(patcher.patcher()), nullptr);
    jpatcher_getsnippetinfo(patcher.patcher(), nullptr, info, 0, nullptr);
    const juce::Image image = decoded(text(info, "image"));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 256);
    EXPECT_EQ(image.getHeight(), 256);
    zov_test::expect_matches_golden(image, snippet_goldens(), "snippet_placeholder");
}

TEST_F(snippet_picture_test, a_snippet_files_picture_is_read_back_and_a_file_without_one_gives_none)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *v = view(false, 200, 120);
    t_atom given;
    atom_setobj(&given, a);
    jpatcher_getsnippetinfo(patcher.patcher(), v, info, 1, &given);
    zov_test::temp_folder dir;
    // The stream is a temporary, closed at the end of the statement, so the file is fully written
    // before it is read below. Base64 has no quotes or backslashes, so the text needs no JSON
    // escaping.
    std::ofstream(dir / "with.zovsnip") << "{\"patcher\": {\"snippetinfo\": {\"image\": \"" << text(info, "image")
                                        << "\"}}}";
    std::ofstream(dir / "without.zovsnip") << R"({"patcher": {"snippetinfo": {"name": "x"}}})";
    // Cut off after the key, so it does not parse as JSON.
    std::ofstream(dir / "broken.zovsnip") << R"({"patcher": )";
    short path = 0;
    char rest[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(dir.path().c_str(), &path, rest), 0);
    t_jsurface *s = snippet_getimage("with.zovsnip", path);
    ASSERT_NE(s, nullptr);
    // One box 40 wide plus 10 on each side.
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 60);
    jgraphics_surface_destroy(s);
    // In turn: valid JSON with no image entry, JSON that does not parse, and a file that was never
    // written.
    for (const char *name : {"without.zovsnip", "broken.zovsnip", "missing.zovsnip"})
        EXPECT_EQ(snippet_getimage(name, path), nullptr) << name;
}

}
