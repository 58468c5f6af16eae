// Reading the patcher dictionary: the settings a patcher takes from it, the
// contents pasted in array order, and the round trip through the writer.
#include "patcher/documents/jpatcher_dictionary.h"
#include "core/object/interfaces/jfont_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"

#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/patcher_boxes.h"
#include "support/ratio_fonts.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/symbol.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Symbols are unique by text, so the tests can compare ids and names by pointer.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// Gives null for a null dictionary as well as for a missing entry, so calls can be nested, as in
// sub(sub(d, "patcher"), "appversion"), without a check at each step. The result still belongs to
// the dictionary it was found in and must not be freed.
t_dictionary *sub(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, s(key), &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

t_atom_long dict_long(t_dictionary *d, const char *key)
{
    // Starts at -1 so that a failed read does not look like a stored 0 or 1.
    t_atom_long v = -1;
    dictionary_getlong(d, s(key), &v);
    return v;
}

t_symbol *dict_symbol(t_dictionary *d, const char *key)
{
    t_symbol *v = nullptr;
    dictionary_getsym(d, s(key), &v);
    return v;
}

// The pointers are borrowed from the array inside the settings and are good just as long as those
// live. A missing entry gives an empty vector, which is why the tests check the size before they
// index it.
std::vector<t_dictionary *> elements(t_dictionary *settings, const char *key)
{
    long n = 0;
    t_atom *av = nullptr;
    std::vector<t_dictionary *> out;
    if (dictionary_getatoms(settings, s(key), &n, &av) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out.push_back(static_cast<t_dictionary *>(atom_getobj(av + i)));
    return out;
}

// Dn+1 = write(read(Dn)); the patcher read is freed at once.
t_dictionary *round_once(t_dictionary *d)
{
    // The source stays the caller's and the written dictionary becomes the caller's too, so a
    // chain of rounds must free each step. The written one has to stand on its own, as its patcher
    // is gone on return.
    t_object *p = patcher_from_dictionary(d);
    EXPECT_NE(p, nullptr);
    t_dictionary *out = p ? patcher_to_dictionary(p) : nullptr;
    if (p)
        object_free(p);
    return out;
}

class jpatcher_fromdictionary_test : public ::testing::Test {
protected:
    void SetUp() override { content_box_classes(); }
};

// The three tests that loop over this list cover a fixture as soon as its name is added here.
const char *const kFixtures[] = {"noappversion.json", "grid2.json",      "halfrect.json",    "zerorect.json",
                                 "cords.json",        "subpatcher.json", "missingclass.json", "duplicateid.json"};

TEST_F(jpatcher_fromdictionary_test, round_trip_settles_after_the_first_write)
{
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        console_capture console;
        t_dictionary *d0 = patcher_fixture_dictionary(name);
        ASSERT_NE(d0, nullptr);
        t_dictionary *d1 = round_once(d0);
        t_dictionary *d2 = round_once(d1);
        t_dictionary *d3 = round_once(d2);
        // This comparison has to come before reverse_lines, which changes d1 in place. Between d1
        // and d3 the cords are reversed twice and so stand in their first order again, while d2 is
        // one reversal away. d0 is not compared, since the first write may add or drop entries.
        EXPECT_EQ(dictionary_json(d3), dictionary_json(d1));
        // Written newest first, read in array order each at the head: one
        // round reverses every cord list.
        reverse_lines(sub(d1, "patcher"));
        EXPECT_EQ(dictionary_json(d2), dictionary_json(d1));
        for (t_dictionary *d : {d0, d1, d2, d3})
            object_free(d);
    }
}

// A file's loader frees the document's boxes and cords as it makes them;
// the patcher is the one a kept document makes, written the same.
TEST_F(jpatcher_fromdictionary_test, a_loaded_file_writes_what_its_kept_document_makes)
{
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        console_capture console;
        t_object *kept = patcher_from_fixture(name);
        t_object *loaded = patcher_loaded_from_fixture(name);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(loaded, nullptr) << console.texts().size();
        // Both patchers are written by the same writer, so a difference in the text can come just
        // from how they were read.
        t_dictionary *a = patcher_to_dictionary(kept);
        t_dictionary *b = patcher_to_dictionary(loaded);
        EXPECT_EQ(dictionary_json(b), dictionary_json(a));
        for (t_object *o : {reinterpret_cast<t_object *>(a), reinterpret_cast<t_object *>(b), kept, loaded})
            object_free(o);
    }
}

TEST_F(jpatcher_fromdictionary_test, sorted_round_trip_is_stable_from_the_second_round)
{
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        console_capture console;
        t_dictionary *e = patcher_fixture_dictionary(name);
        ASSERT_NE(e, nullptr);
        // Element 0 is the fixture as read and elements 1 to 3 are sorted writes. Each round
        // starts from the sorted result of the one before.
        std::vector<t_dictionary *> rounds{e};
        for (int i = 0; i < 3; ++i) {
            t_dictionary *next = round_once(rounds.back());
            ASSERT_EQ(jpatcher_sortdictionary(next), ERR_NONE);
            rounds.push_back(next);
        }
        // The first sorted write is left out of the comparison because it was made from the
        // unsorted fixture; from the second on, another round must change nothing.
        EXPECT_EQ(dictionary_json(rounds[3]), dictionary_json(rounds[2]));
        for (t_dictionary *d : rounds)
            object_free(d);
    }
}

}

namespace {

// A fixture read into a patcher, and that patcher written once.
struct read_fixture {
    // Reads and writes at once, so a test sees the source in d0, the live patcher in x and the
    // written form in d1. If the read fails, patcher, x, d1 and settings are all null, and the
    // tests assert x before going on.
    explicit read_fixture(const char *name)
    {
        d0 = patcher_fixture_dictionary(name);
        patcher = patcher_from_dictionary(d0);
        x = reinterpret_cast<t_jpatcher *>(patcher);
        d1 = patcher ? patcher_to_dictionary(patcher) : nullptr;
        // Points into d1, so the destructor does not free it separately.
        settings = sub(d1, "patcher");
    }
    ~read_fixture()
    {
        if (patcher)
            object_free(patcher);
        for (t_dictionary *d : {d0, d1})
            if (d)
                object_free(d);
    }
    // The destructor frees three objects through plain pointers, so a copy would free them a
    // second time.
    read_fixture(const read_fixture &) = delete;
    read_fixture &operator=(const read_fixture &) = delete;

    bool written(const char *key) const { return dictionary_hasentry(settings, s(key)) != 0; }

    // A member is built before the constructor body runs, so the lines posted while the fixture is
    // read are caught here. The missing class test looks for one of them.
    console_capture console;
    t_dictionary *d0 = nullptr;
    t_object *patcher = nullptr;
    t_jpatcher *x = nullptr;
    t_dictionary *d1 = nullptr;
    t_dictionary *settings = nullptr;
};

// A missing entry gives an empty vector, so a comparison with the expected numbers fails cleanly
// without touching a null array.
std::vector<double> doubles(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (dictionary_getatoms(d, s(key), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    return out;
}

// Follows the patcher's own list, which is newest first: of n boxes in a file, the first one read
// is at index n - 1.
std::vector<t_object *> boxes_of(t_jpatcher *x)
{
    std::vector<t_object *> out;
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b))
        out.push_back(b);
    return out;
}

TEST_F(jpatcher_fromdictionary_test, an_old_dictionary_takes_the_fallback_version_and_drops_what_is_never_written)
{
    read_fixture f("noappversion.json");
    ASSERT_NE(f.x, nullptr);
    // Looked up in d0, the dictionary that was read, and not in the written one: version 5 on x86
    // is what the reader works with, whereas the writer puts x64 in its output below.
    t_dictionary *appversion = sub(sub(f.d0, "patcher"), "appversion");
    ASSERT_NE(appversion, nullptr);
    EXPECT_EQ(dict_long(appversion, "major"), 5);
    EXPECT_EQ(dict_symbol(appversion, "architecture"), s("x86"));
    EXPECT_EQ(jpatcher_dictionary_modernui(sub(f.d0, "patcher")), 0);
    EXPECT_EQ(f.x->p_classnamespace, _sym_box);
    EXPECT_EQ(f.x->p_gridonopen, 0);
    EXPECT_EQ(f.x->p_gridsnaponopen, 0);
    EXPECT_EQ(f.x->p_name, s("legacy"));
    // No font interface is set in this test, so the old size is taken as it is; the next test has
    // one and gets a scaled size.
    EXPECT_EQ(f.x->p_fontsize, 10);
    EXPECT_EQ(f.x->p_fileversion, 1);
    // Only openrect's size was given: the default origin stays.
    EXPECT_EQ(f.x->p_defrect.x, 0);
    EXPECT_EQ(f.x->p_defrect.width, 400);
    EXPECT_EQ(f.x->p_defrect.height, 300);
    EXPECT_EQ(dict_long(f.settings, "fileversion"), 1);
    EXPECT_EQ(dict_symbol(sub(f.settings, "appversion"), "architecture"), s("x64"));
    // These entries are either used up while reading or at their defaults, so the writer leaves
    // them out.
    for (const char *key : {"name", "imprint", "visible", "gridonopen", "gridsnaponopen"})
        EXPECT_FALSE(f.written(key)) << key;
    EXPECT_TRUE(f.written("rect"));
}

TEST_F(jpatcher_fromdictionary_test, an_old_font_size_is_scaled_by_the_font_made_for_it)
{
    zov_test::ratio_fonts fonts;
    set_jfont_interface(&fonts);
    read_fixture f("noappversion.json");
    // Cleared right after the read and before the first assertion that can leave the test, because
    // fonts is a local object and the interface pointer would outlive it.
    set_jfont_interface(nullptr);
    ASSERT_NE(f.x, nullptr);
    // Size 10 becomes 10 * 1.333333333333 / 1.25, about 10.67. The checks below show that the font
    // was made at the old size 10 and released again.
    EXPECT_DOUBLE_EQ(f.x->p_fontsize, 10 * 1.333333333333 / 1.25);
    ASSERT_FALSE(fonts.made.empty());
    EXPECT_EQ(fonts.made.front(), std::string(f.x->p_fontname->s_name) + " 10");
    EXPECT_EQ(fonts.live, 0);
}

TEST_F(jpatcher_fromdictionary_test, a_snippet_file_without_its_information_gets_one_named_after_it)
{
    // The extension has to be known as a snippet type before the read; the pad.json row shows that
    // another type gets no information.
    fileformat_add(s(".zovsnip"), s("zSnp"), 0, s("Zov snippet"), s("snippetfile"));
    temp_folder folder;
    write_file(folder / "pad.zovsnip", "{}");
    write_file(folder / "pad.json", "{}");
    short vol = 0;
    char leaf[512];
    // Turns the folder into the id that the settings carry as "vol", next to the file name.
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &vol, leaf), 0);
    struct row {
        const char *file;
        bool saved_info;
        const char *expected; // the name in the information; null for none
    } rows[] = {
        {"pad.zovsnip", false, "pad"},
        {"pad.zovsnip", true, "saved"},
        {"pad.json", false, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.file);
        t_dictionary *top = dictionary_new();
        t_dictionary *settings = dictionary_new();
        dictionary_appendlong(settings, s("fileversion"), 1);
        // The settings name the file and its folder themselves, as the test builds the dictionary
        // by hand and no file loader runs.
        dictionary_appendsym(settings, s("filename"), s(r.file));
        dictionary_appendlong(settings, s("vol"), vol);
        dictionary_appendsym(settings, s("name"), s(r.file));
        // Saved information wins over the file: this row expects "saved", where the same file
        // without it gives "pad", the file name without its extension.
        if (r.saved_info) {
            t_dictionary *info = dictionary_new();
            dictionary_appendsym(info, s("name"), s("saved"));
            dictionary_appenddictionary(settings, s("snippetinfo"), reinterpret_cast<t_object *>(info));
        }
        dictionary_appenddictionary(top, s("patcher"), reinterpret_cast<t_object *>(settings));
        t_object *p = patcher_from_dictionary(top);
        ASSERT_NE(p, nullptr);
        // The information belongs to the patcher and is checked before the patcher is freed.
        t_dictionary *info = reinterpret_cast<t_jpatcher *>(p)->p_snippetinfo;
        if (r.expected) {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(dict_symbol(info, "name"), s(r.expected));
        } else {
            EXPECT_EQ(info, nullptr);
        }
        object_free(p);
        object_free(top);
    }
}

TEST_F(jpatcher_fromdictionary_test, a_device_patcher_takes_the_project_toolbar)
{
    // Loads the same minimal patcher with and without a device context around it, so the toolbar
    // can differ just because of the context. The context is open for the read alone and is closed
    // before its information is freed.
    auto load = [](bool device) {
        t_dictionary *top = dictionary_new();
        t_dictionary *settings = dictionary_new();
        dictionary_appendlong(settings, s("fileversion"), 1);
        dictionary_appenddictionary(top, s("patcher"), reinterpret_cast<t_object *>(settings));
        t_dictionary *info = dictionary_new();
        if (device)
            eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ZDEV, 0,
                               reinterpret_cast<t_object *>(info));
        t_object *p = patcher_from_dictionary(top);
        if (device)
            eventcontext_end();
        // The symbol is taken out before the patcher is freed; it is not owned by the patcher and
        // can be returned.
        t_symbol *toolbar = p ? reinterpret_cast<t_jpatcher *>(p)->p_toolbarid : nullptr;
        if (p)
            object_free(p);
        object_free(info);
        object_free(top);
        return toolbar;
    };
    EXPECT_EQ(load(true), s("projectpatcher"));
    EXPECT_NE(load(false), s("projectpatcher"));
}

TEST_F(jpatcher_fromdictionary_test, only_two_turns_a_grid_flag_on_and_snapshots_keep_their_rows)
{
    read_fixture f("grid2.json");
    ASSERT_NE(f.x, nullptr);
    // The hub writes its entry from its records: a patcher without any has none.
    EXPECT_EQ(sub(f.settings, "parameters"), nullptr);
    EXPECT_NE(sub(f.settings, "snapshot"), nullptr);
    // On is 2 in the file but 1 in the patcher, and the writer turns it back into 2. A flag that
    // is off is not written at all, as the old fixture shows.
    EXPECT_EQ(f.x->p_gridonopen, 1);
    EXPECT_EQ(f.x->p_gridsnaponopen, 1);
    EXPECT_EQ(dict_long(f.settings, "gridonopen"), 2);
    EXPECT_EQ(dict_long(f.settings, "gridsnaponopen"), 2);
    EXPECT_EQ(f.x->p_title, s("grid on"));
}

// The origin and the size of openrect count separately, each taking effect only when it is set.
TEST_F(jpatcher_fromdictionary_test, openrect_gives_defrect_its_set_halves_and_chooses_the_rectangles_written)
{
    struct row {
        const char *fixture;
        std::vector<double> defrect;
        // Which rectangles are written follows from that: with both halves set, openrect alone;
        // with one half, both entries; with none, rect alone.
        bool rect, openrect;
    } rows[] = {
        {"grid2.json", {10, 20, 300, 200}, false, true},
        {"halfrect.json", {10, 20, 500, 400}, true, true},
        {"zerorect.json", {50, 60, 500, 400}, true, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.fixture);
        read_fixture f(r.fixture);
        ASSERT_NE(f.x, nullptr);
        const t_rect &d = f.x->p_defrect;
        EXPECT_EQ((std::vector<double>{d.x, d.y, d.width, d.height}), r.defrect);
        EXPECT_EQ(f.written("rect"), r.rect);
        EXPECT_EQ(f.written("openrect"), r.openrect);
    }
}

TEST_F(jpatcher_fromdictionary_test, boxes_and_cords_come_in_array_order_each_at_the_head)
{
    read_fixture f("cords.json");
    ASSERT_NE(f.x, nullptr);
    std::vector<t_symbol *> ids;
    for (t_object *b : boxes_of(f.x))
        ids.push_back(reinterpret_cast<t_jbox *>(b)->b_id);
    // The file lists obj-1 first. Each box read goes in front of the ones before it, so the list
    // runs backwards.
    EXPECT_EQ(ids, (std::vector<t_symbol *>{s("obj-4"), s("obj-3"), s("obj-2"), s("obj-1")}));
    std::vector<t_dictionary *> lines = elements(f.settings, "lines");
    ASSERT_EQ(lines.size(), 5u);
    // The last cord read is written first.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(sub(lines[0], "patchline"), s("source"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atom_getsym(av), s("obj-2"));
    // Element 4 of 5 is the first cord of the file, the one that carries the optional entries.
    t_dictionary *last = sub(lines[4], "patchline");
    for (const char *key : {"hidden", "color", "midpoints", "disabled"})
        EXPECT_TRUE(dictionary_hasentry(last, s(key))) << key;
    // Compared exactly: the colour must come through reading and writing without being rounded.
    EXPECT_EQ(doubles(last, "color"), (std::vector<double>{0.2, 0.4, 0.6, 1.0}));
    EXPECT_EQ(doubles(last, "midpoints"), (std::vector<double>{109.5, 40, 19.5, 40}));
}

TEST_F(jpatcher_fromdictionary_test, a_subpatcher_is_read_from_its_box_and_written_inside_it)
{
    read_fixture f("subpatcher.json");
    ASSERT_NE(f.x, nullptr);
    std::vector<t_object *> boxes = boxes_of(f.x);
    ASSERT_EQ(boxes.size(), 2u);
    // Index 1 of 2 is the first box of the file, as the list is newest first.
    auto *host = reinterpret_cast<content_box *>(boxes[1]);
    ASSERT_NE(host->subpatcher, nullptr);
    auto *inner = reinterpret_cast<t_jpatcher *>(host->subpatcher);
    EXPECT_EQ(boxes_of(inner).size(), 2u);
    EXPECT_EQ(linklist_getsize(inner->p_lines), 2);
    long index = 0;
    // Starting from index 0, the box must hand out the same patcher that it holds.
    EXPECT_EQ(object_subpatcher(boxes[1], &index, nullptr), host->subpatcher);
    // Boxes are written in file order, so the host found at index 1 of the live list is element 0
    // here.
    t_dictionary *nested = sub(sub(elements(f.settings, "boxes")[0], "box"), "patcher");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(elements(nested, "boxes").size(), 2u);
    EXPECT_EQ(doubles(nested, "openrect"), (std::vector<double>{40, 50, 320, 240}));
    // Not shown in a window of its own: no "visible" inside the box.
    EXPECT_FALSE(dictionary_hasentry(nested, s("visible")));
}

TEST_F(jpatcher_fromdictionary_test, a_missing_class_is_kept_as_a_placeholder_with_its_cords)
{
    read_fixture f("missingclass.json");
    ASSERT_NE(f.x, nullptr);
    std::vector<t_dictionary *> boxes = elements(f.settings, "boxes");
    ASSERT_EQ(boxes.size(), 2u);
    // The placeholder must give back what it was read from, including "kept", an entry that no
    // class here knows, so that saving loses nothing of a box whose class is absent.
    t_dictionary *placeholder = sub(boxes[0], "box");
    EXPECT_EQ(dict_symbol(placeholder, "zovclass"), s("nosuchclass"));
    EXPECT_EQ(dict_symbol(placeholder, "kept"), s("saved value"));
    EXPECT_EQ(doubles(placeholder, "patching_rect"), (std::vector<double>{40, 50, 100, 20}));
    // The cord survives because the placeholder still has something for it to connect to.
    EXPECT_EQ(elements(f.settings, "lines").size(), 1u);
    std::vector<std::string> texts = f.console.texts();
    // Searched for anywhere in the output, as other lines may come before or after it.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "nosuchclass: no such object"), texts.end());
}

TEST_F(jpatcher_fromdictionary_test, a_duplicate_id_is_renamed_and_its_cords_follow_the_second_box)
{
    read_fixture f("duplicateid.json");
    ASSERT_NE(f.x, nullptr);
    std::vector<t_object *> boxes = boxes_of(f.x);
    ASSERT_EQ(boxes.size(), 3u);
    // Index 1 of 3 is the second box of the file, the one that has to give up the id obj-1.
    t_symbol *second = reinterpret_cast<t_jbox *>(boxes[1])->b_id;
    EXPECT_NE(second, s("obj-1"));
    t_dictionary *cord = sub(elements(f.settings, "lines")[0], "patchline");
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(cord, s("source"), &ac, &av), ERR_NONE);
    // The cord was saved with the repeated id. It must be written with the new one, which shows
    // that cords are looked up through the renames.
    EXPECT_EQ(atom_getsym(av), second);
    // The renames matter for one read only. If they stayed, a later paste could send its cords to
    // the wrong boxes.
    EXPECT_EQ(f.x->p_namechanges, nullptr);
}

TEST_F(jpatcher_fromdictionary_test, a_paste_restores_the_loading_binding_and_adds_boxes_beside_the_old_ones)
{
    read_fixture f("grid2.json");
    ASSERT_NE(f.x, nullptr);
    // Just a recognisable value that is compared and never followed.
    auto *outer = reinterpret_cast<void *>(0x77);
    s("#PD")->s_thing = outer;
    t_dictionary *again = patcher_fixture_dictionary("cords.json");
    EXPECT_EQ(jpatcher_pastefromdictionary(f.patcher, again), ERR_NONE);
    EXPECT_EQ(s("#PD")->s_thing, outer);
    // Must be cleared by hand: the symbol outlives the test, and a later read would find a pointer
    // to nothing.
    s("#PD")->s_thing = nullptr;
    // cords.json brings 4 boxes to the 3 that were there, and 5 cords to the 2 below.
    EXPECT_EQ(boxes_of(f.x).size(), 7u);
    EXPECT_EQ(linklist_getsize(f.x->p_lines), 2 + 5);
    object_free(again);
}


// Many more boxes and cords than a paste brings in ahead of the one it makes,
// with text, string and unowned values among them: each made once, in order,
// each cord joining the boxes it names.
TEST_F(jpatcher_fromdictionary_test, a_large_document_pastes_every_box_and_cord_in_order)
{
    constexpr int kBoxes = 300;
    std::string json = R"({"patcher": {"fileversion": 1, "classnamespace": "box", "boxes": [)";
    for (int i = 1; i <= kBoxes; ++i) {
        std::string id = "obj-" + std::to_string(i);
        json += std::string(i > 1 ? "," : "") + R"({"box": {"zovclass": "tplain", "id": ")" + id +
                R"(", "numinlets": 1, "numoutlets": 1, "text": "t )" + std::to_string(i) +
                R"(", "patching_rect": [10.0, 20.0, 50.0, 22.0]}})";
    }
    json += R"(], "lines": [)";
    // Starts at 2 so that no box is joined to itself. Box i is fed by box (i + 2) / 3 in whole
    // numbers: 2, 3 and 4 give 1, 1 and 2, and 300 gives 100. The cords thus reach far back over
    // the document, and there are 299 of them.
    for (int i = 2; i <= kBoxes; ++i)
        json += std::string(i > 2 ? "," : "") + R"({"patchline": {"destination": ["obj-)" + std::to_string(i) +
                R"(", 0], "source": ["obj-)" + std::to_string((i + 2) / 3) + R"(", 0]}})";
    json += "]}}";
    t_dictionary *d = dictionary_fromjson(json.c_str());
    ASSERT_NE(d, nullptr);
    // Values the paste must never enter: a plain value in a pointer and a
    // referred object.
    std::vector<t_dictionary *> boxes = elements(sub(d, "patcher"), "boxes");
    ASSERT_EQ(boxes.size(), static_cast<size_t>(kBoxes));
    // Every seventh box from index 0 to 294 gets the two extra values, 43 boxes in all.
    for (size_t i = 0; i < boxes.size(); i += 7) {
        t_dictionary *box = sub(boxes[i], "box");
        // The address 0x10 holds no object, so following it as one would crash. The flag marks it
        // as plain data.
        dictionary_appendobject_flags(box, s("data"), reinterpret_cast<t_object *>(uintptr_t{0x10}),
                                      CONTAINER_FLAG_DATA);
        // Refers back to the whole document. A paste that went into it would go round in a circle,
        // and freeing it with the box would free the document twice.
        dictionary_appendobject_flags(box, s("ref"), reinterpret_cast<t_object *>(d), CONTAINER_FLAG_REF);
    }
    console_capture console;
    t_object *patcher = patcher_from_dictionary(d);
    ASSERT_NE(patcher, nullptr);
    auto *x = reinterpret_cast<t_jpatcher *>(patcher);
    std::vector<t_object *> made = boxes_of(x);
    ASSERT_EQ(made.size(), static_cast<size_t>(kBoxes));
    // Each at the head: the last read comes first.
    for (int i = 0; i < kBoxes; ++i)
        EXPECT_EQ(reinterpret_cast<t_jbox *>(made[static_cast<size_t>(i)])->b_id,
                  s(("obj-" + std::to_string(kBoxes - i)).c_str()));
    // One cord less than boxes, because box 1 has nothing feeding it.
    ASSERT_EQ(linklist_getsize(x->p_lines), kBoxes - 1);
    for (long i = 0; i < kBoxes - 1; ++i) {
        auto *cord = static_cast<t_object *>(linklist_getindex(x->p_lines, i));
        // The list starts with the last cord read: index 0 leads to box 300 and index 298 to box
        // 2. The source follows from the same formula that built the text.
        int to = kBoxes - static_cast<int>(i);
        EXPECT_EQ(jpatchline_get_box2(cord), jpatcher_getboxfromid(patcher, s(("obj-" + std::to_string(to)).c_str())));
        EXPECT_EQ(jpatchline_get_box1(cord),
                  jpatcher_getboxfromid(patcher, s(("obj-" + std::to_string((to + 2) / 3)).c_str())));
    }
    object_free(patcher);
    object_free(d);
}

}

namespace {

// Stands in for the editing controller: keeps the boxes "setdefaults" names.
struct defaults_probe {
    // Comes first so that a pointer to the probe is also a pointer to its object header, which is
    // what the patcher holds as its controller.
    t_object ob;
    // A C++ object in memory that object_alloc hands out raw, so the test has to construct and
    // destroy it by hand.
    std::vector<t_object *> boxes;
    int calls;
};

// Counts the calls apart from the boxes, so that one call with an empty list can be told from no
// call.
long probe_setdefaults(defaults_probe *x, long count, t_atom *refs, void *, void *, void *)
{
    ++x->calls;
    for (long i = 0; i < count; ++i)
        x->boxes.push_back(static_cast<t_object *>(atom_getobj(refs + i)));
    return 0;
}

t_class *probe_class()
{
    // The static makes the class once, however many rows ask for it; registering the same name
    // again is avoided. It has no constructor or destructor of its own, which is why the test
    // fills in the fields.
    static t_class *c = [] {
        t_class *k = class_new("imprint_defaults_probe", nullptr, nullptr, sizeof(defaults_probe), nullptr, 0);
        class_addmethod(k, fn_cast<method>(probe_setdefaults), "setdefaults", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

}

TEST_F(jpatcher_fromdictionary_test, imprint_puts_every_box_back_to_its_defaults_only_when_the_preference_is_on)
{
    struct row {
        long imprint;
        char preference;
        // Both the file's entry and the preference must be on; the other three rows check that
        // neither is enough alone.
        bool told;
    } rows[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {0, 0, false}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "imprint " << r.imprint << ", preference " << int(r.preference));
        console_capture console;
        t_dictionary *empty = dictionary_new();
        // The patcher starts without boxes, so the ones listed after the read are exactly those
        // from cords.json.
        dictionary_appenddictionary(empty, s("patcher"), reinterpret_cast<t_object *>(dictionary_new()));
        t_object *p = patcher_from_dictionary(empty);
        ASSERT_NE(p, nullptr);
        auto *x = reinterpret_cast<t_jpatcher *>(p);
        auto *probe = static_cast<defaults_probe *>(object_alloc(probe_class()));
        new (&probe->boxes) std::vector<t_object *>();
        probe->calls = 0;
        // Kept so that the patcher gets its own controller back before it is freed.
        t_object *controller = x->p_controller;
        x->p_controller = &probe->ob;

        t_dictionary *file = patcher_fixture_dictionary("cords.json");
        ASSERT_NE(file, nullptr);
        t_dictionary *settings = sub(file, "patcher");
        // The fixture is changed in memory before the read.
        dictionary_appendlong(settings, s("imprint"), r.imprint);
        g_jpatcher_imprint_setdefaults = r.preference;
        jpatcher_fromdictionary(p, settings);
        // The preference is global to the program, so it is put back at once, before an assertion
        // can leave the test.
        g_jpatcher_imprint_setdefaults = 0;

        std::vector<t_object *> listed;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            listed.push_back(b);
        ASSERT_FALSE(listed.empty());
        // One call for all the boxes together, not one for each.
        EXPECT_EQ(probe->calls, r.told ? 1 : 0);
        // The order counts too: the boxes must come as the patcher lists them, newest first.
        EXPECT_EQ(probe->boxes, r.told ? listed : std::vector<t_object *>{});

        // The order matters from here on: the patcher must let go of the probe before the probe is
        // freed, and the vector must be destroyed while its memory is still there.
        x->p_controller = controller;
        probe->boxes.~vector();
        object_free(probe);
        object_free(p);
        object_free(file);
        object_free(empty);
    }
}
