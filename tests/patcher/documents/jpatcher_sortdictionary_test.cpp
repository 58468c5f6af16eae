// Sorting the patcher dictionary for stable saved files.
#include "patcher/documents/jpatcher_dictionary.h"

#include "support/patcher_boxes.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// {"patcher": {"boxes": [...], "lines": [...]}} from JSON element texts.
t_dictionary *patcher_of(const std::string &boxes, const std::string &lines)
{
    // The arguments are pasted between the brackets as they are, so several elements need their
    // commas already in place, and an empty string gives an empty array. The caller frees the
    // dictionary.
    std::string text = "{\"patcher\": {\"boxes\": [" + boxes + "], \"lines\": [" + lines + "]}}";
    return dictionary_fromjson(text.c_str());
}

std::string cord(const char *src, int out, const char *dst, int in)
{
    // For example, cord("obj-1", 0, "obj-2", 1) gives a patchline with source ["obj-1", 0] and
    // destination ["obj-2", 1].
    return "{\"patchline\": {\"source\": [\"" + std::string(src) + "\", " + std::to_string(out) +
           "], \"destination\": [\"" + dst + "\", " + std::to_string(in) + "]}}";
}

// "src:out dst:in" for each cord, in array order.
std::vector<std::string> cords_in(t_dictionary *top)
{
    t_dictionary *settings = jpatcher_subdictionary(top, s("patcher"));
    long n = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    dictionary_getatoms(settings, s("lines"), &n, &av);
    for (long i = 0; i < n; ++i) {
        t_dictionary *l = jpatcher_subdictionary(static_cast<t_dictionary *>(atom_getobj(av + i)), s("patchline"));
        long ac = 0;
        t_atom *ends = nullptr;
        std::string text;
        // An end is used only if it has exactly two atoms, a box id and a port number. An end that
        // is missing adds nothing to the text.
        if (dictionary_getatoms(l, s("source"), &ac, &ends) == ERR_NONE && ac == 2)
            text = std::string(atom_getsym(ends)->s_name) + ":" + std::to_string(atom_getlong(ends + 1));
        if (dictionary_getatoms(l, s("destination"), &ac, &ends) == ERR_NONE && ac == 2)
            text += std::string(" ") + atom_getsym(ends)->s_name + ":" + std::to_string(atom_getlong(ends + 1));
        // A cord with neither end shows as "-", so it still holds its place in the list and its
        // position can be checked.
        out.push_back(text.empty() ? "-" : text);
    }
    return out;
}

class jpatcher_sortdictionary_test : public ::testing::Test {
protected:
    void SetUp() override { content_box_classes(); }
};

TEST_F(jpatcher_sortdictionary_test, cords_go_by_source_then_destination_then_larger_ports)
{
    // Each row gives the cords in the wrong order and so needs one rule to put them right. Ids are
    // compared as text and not as numbers: "obj-10" comes before "obj-9" because '1' is less than
    // '9' at the first character that differs. Ports run the other way, so outlet 1 comes before
    // outlet 0.
    struct row {
        const char *what;
        std::vector<std::string> cords;
        std::vector<std::string> expected;
    } rows[] = {
        {"ids by signed bytes", {cord("obj-9", 0, "obj-1", 0), cord("obj-10", 0, "obj-1", 0)},
         {"obj-10:0 obj-1:0", "obj-9:0 obj-1:0"}},
        {"destination second", {cord("obj-1", 0, "obj-3", 0), cord("obj-1", 0, "obj-2", 0)},
         {"obj-1:0 obj-2:0", "obj-1:0 obj-3:0"}},
        {"larger outlet first", {cord("obj-1", 0, "obj-2", 0), cord("obj-1", 1, "obj-2", 0)},
         {"obj-1:1 obj-2:0", "obj-1:0 obj-2:0"}},
        {"larger inlet first", {cord("obj-1", 0, "obj-2", 0), cord("obj-1", 0, "obj-2", 1)},
         {"obj-1:0 obj-2:1", "obj-1:0 obj-2:0"}},
        {"prefix first", {cord("obj-12", 0, "obj-2", 0), cord("obj-1", 0, "obj-2", 0)},
         {"obj-1:0 obj-2:0", "obj-12:0 obj-2:0"}},
        {"a cord without ends goes after", {"{\"patchline\": {\"hidden\": 1}}", cord("obj-1", 0, "obj-2", 0)},
         {"obj-1:0 obj-2:0", "-"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string lines;
        // Joins the cords with commas, putting none before the first, as the array text requires.
        for (const std::string &c : r.cords)
            lines += (lines.empty() ? "" : ",") + c;
        t_dictionary *d = patcher_of("", lines);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(jpatcher_sortdictionary(d), ERR_NONE);
        EXPECT_EQ(cords_in(d), r.expected);
        object_free(d);
    }
}

TEST_F(jpatcher_sortdictionary_test, keys_are_sorted_inside_boxes_and_nested_patchers_but_boxes_keep_their_order)
{
    // The first box has the later id and its keys out of order, and it holds a patcher whose two
    // cords are also out of order. Sorting the boxes, skipping the keys or skipping the nested
    // patcher would each break one of the checks.
    t_dictionary *d = patcher_of(
        "{\"box\": {\"zovclass\": \"b\", \"id\": \"obj-9\", \"patcher\": {\"boxes\": [], \"lines\": [" +
            cord("obj-2", 0, "obj-1", 0) + "," + cord("obj-1", 0, "obj-2", 0) +
            "]}}}, {\"box\": {\"zovclass\": \"a\", \"id\": \"obj-10\"}}",
        "");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jpatcher_sortdictionary(d), ERR_NONE);
    std::string text = dictionary_json(d);
    // obj-9 stays first; its keys run id, patcher, zovclass.
    EXPECT_LT(text.find("obj-9"), text.find("obj-10"));
    // The search for "patcher" starts at position 20 to pass over the outermost key of that name
    // at the beginning of the text and find the one inside the box.
    size_t id = text.find("\"id\""), patcher = text.find("\"patcher\"", 20), zovclass = text.find("\"zovclass\"");
    EXPECT_LT(id, patcher);
    EXPECT_LT(patcher, zovclass);
    // The nested patcher's cords were given with obj-2 first, so this holds only if sorting went
    // down into the box.
    EXPECT_LT(text.find("\"source\" : [ \"obj-1\""), text.find("\"source\" : [ \"obj-2\""));
    object_free(d);
}

TEST_F(jpatcher_sortdictionary_test, only_boxes_and_lines_can_be_sorted)
{
    t_dictionary *d = patcher_of("", cord("obj-2", 0, "obj-1", 0));
    // The same dictionary is used for both calls, so the failure comes from the name "styles" and
    // not from the data.
    EXPECT_EQ(jpatcher_sortnameddictionary(d, s("styles")), ERR_FAILED);
    EXPECT_EQ(jpatcher_sortnameddictionary(d, s("lines")), ERR_NONE);
    // An empty dictionary has no "patcher" entry to sort, and that is reported as a failure.
    t_dictionary *nopatcher = dictionary_new();
    EXPECT_EQ(jpatcher_sortdictionary(nopatcher), ERR_FAILED);
    object_free(nopatcher);
    object_free(d);
}

}
