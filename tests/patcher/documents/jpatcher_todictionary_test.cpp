// Writing the patcher dictionary: the settings rows in order and condition,
// the box and cord arrays, selections and the version records.
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/styles/style.h"
#include "support/builtin_tables.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Copies the names into strings before the key array is released, so the result can be compared
// after d changes or goes. The order is the dictionary's own, which the row-order tests depend on.
// A failed lookup leaves n at 0 and gives an empty vector.
std::vector<std::string> keys_of(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<std::string> out;
    if (dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    return out;
}

// The settings sit one level down, under "patcher". The tests free only top, so the result must
// not be used after that.
t_dictionary *settings_of(t_dictionary *top)
{
    return jpatcher_subdictionary(top, s("patcher"));
}

// n starts at -1 so that a lookup which leaves it alone shows up as -1, apart from an array that
// is present but empty, which counts 0.
long count_of(t_dictionary *d, const char *key)
{
    long n = -1;
    t_atom *av = nullptr;
    dictionary_getatoms(d, s(key), &n, &av);
    return n;
}

// A view that is its own root view and says whether it is visible.
struct root_view {
    // The header comes first, so the view and its t_object share one address and &view->ob can be
    // passed wherever an object is wanted.
    t_object ob;
    t_atom_long visible;
};

// The function-local static builds and registers the class on the first call; later calls return
// the same class, so it is not registered twice.
t_class *root_view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("rootview", nullptr, nullptr, sizeof(root_view), nullptr, 0);
        // Answering with the receiver itself makes this object the one whose "visible" is read
        // when a patcher's root view is asked for. The unary plus turns the lambda into a plain
        // function pointer for fn_cast.
        class_addmethod(k, fn_cast<method>(+[](root_view *v) -> void * { return v; }), "rootpatcherview",
                        ATOM_PRIVATE, 0);
        // The attribute is bound to the field by its offset, so a test sets view->visible directly
        // and attribute reads see the new value.
        class_addattr(k, attr_offset_new("visible", _sym_long, 0, nullptr, nullptr, offsetof(root_view, visible)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class jpatcher_todictionary_test : public ::testing::Test {
protected:
    // The box classes have to be registered before make() builds a box from a "zovclass" name.
    void SetUp() override { content_box_classes(); }

    // The dictionary only describes the box and is freed as soon as the box has been built from
    // it. The tests do not free the returned box themselves.
    t_object *make(std::vector<std::pair<std::string, std::string>> keys)
    {
        t_dictionary *d = box_dictionary(keys);
        t_object *box = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return box;
    }

    patcher_fixture p;
};

TEST_F(jpatcher_todictionary_test, an_empty_patcher_writes_its_identity_and_empty_lists)
{
    // A patcher without a dictionary to write into is refused with an error code.
    EXPECT_EQ(jpatcher_appendtodictionary(p.patcher(), nullptr), ERR_FAILED);
    t_dictionary *top = patcher_to_dictionary(p.patcher());
    t_dictionary *settings = settings_of(top);
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> keys = keys_of(settings);
    // Fatal on purpose: the next check indexes the first three keys and would read past the end of
    // a shorter list.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{keys[0], keys[1], keys[2]}),
              (std::vector<std::string>{"fileversion", "appversion", "classnamespace"}));
    // The expected count is 0, not the -1 of count_of's starting value: both arrays are written
    // even when they have no entries.
    EXPECT_EQ(count_of(settings, "boxes"), 0);
    EXPECT_EQ(count_of(settings, "lines"), 0);
    t_dictionary *appversion = jpatcher_subdictionary(settings, s("appversion"));
    EXPECT_EQ(keys_of(appversion),
              (std::vector<std::string>{"major", "minor", "revision", "architecture", "modernui"}));
    t_atom_long major = 0;
    dictionary_getlong(appversion, s("major"), &major);
    // The major number is held in bits 8 to 11 of zovversion(): 0x512 shifted right by 8 is 5, and
    // the mask drops anything above those four bits.
    EXPECT_EQ(major, (zovversion() >> 8) & 0xF);
    object_free(top);
}

// The values are set in a different order from the one expected, for example the grid before
// bglocked and the title before globalpatchername. The written order therefore has to come from
// the rows and not from the order of setting.
TEST_F(jpatcher_todictionary_test, set_attributes_are_written_in_row_order)
{
    t_jpatcher *x = p.record();
    x->p_openrect = {5, 6, 300, 200};
    x->p_gridonopen = 1;
    x->p_gridsnaponopen = 1;
    x->p_bglocked = 1;
    // Set to 0 and still expected among the keys below, so this row cannot depend on a nonzero
    // value.
    x->p_toolbarvisible = 0;
    x->p_tallnewobj = 1;
    x->p_helpsidebarclosed = 1;
    x->p_integercoordinates = 1;
    object_attr_setsym(p.patcher(), s("title"), s("Rows"));
    object_attr_setsym(p.patcher(), s("globalpatchername"), s("rowsglobal"));
    // Fonts are style attributes: written only once set on the patcher itself.
    object_attr_setfloat(p.patcher(), s("fontsize"), 14.);
    object_attr_setlong(p.patcher(), s("fontface"), 1);
    object_attr_setsym(p.patcher(), s("fontname"), s("Courier"));
    make({{"zovclass", "tplain"}});
    t_dictionary *top = patcher_to_dictionary(p.patcher());
    std::vector<std::string> keys = keys_of(settings_of(top));
    // The fonts come out under other names than their attributes: fontsize is written as
    // default_fontsize, and likewise the face and name. Rows such as gridsize, description,
    // digest, tags and autosave are expected although this test sets none of them.
    std::vector<std::string> expected{"fileversion",      "appversion",       "classnamespace",
                                      "openrect",         "bglocked",         "default_fontsize",
                                      "default_fontface", "default_fontname", "gridonopen",
                                      "gridsize",         "gridsnaponopen",   "toolbarvisible",
                                      "tallnewobj",       "description",      "digest",
                                      "tags",             "subpatcher_template", "helpsidebarclosed",
                                      "integercoordinates", "globalpatchername", "title",
                                      "boxes",            "lines",            "autosave"};
    EXPECT_EQ(keys, expected);
    t_atom_long grid = 0;
    dictionary_getlong(settings_of(top), s("gridonopen"), &grid);
    // The record held 1 and the dictionary holds 2, so the field is converted on the way out and
    // not copied.
    EXPECT_EQ(grid, 2);
    object_free(top);
}

// A project that serialises to {"name": "kept"}, and a file browser that
// records the snippet notices it hears.
std::vector<std::string> s_told;

// Instances are a bare t_object with no room for state, which is why the browser's callback
// records into s_told. The type describes the method's arguments: ATOM_PRIVATE for serialize,
// ATOM_VARARGS for the callback that takes a symbol, a count and atoms.
t_class *stand_in(const char *name, method m, const char *selector, long type)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, m, selector, type, 0);
    class_register(_sym_nobox, c);
    return c;
}

// The file database knows "pad.zovsnip" in folder 3 as 42; every other slot
// as the kernel answers.
class snippet_ids final : public zovpatcher_table {
public:
    // The id travels as a pointer-sized value, not as an address to follow. Name and folder must
    // both match; otherwise the answer is null.
    void *snippet_file_to_dbid(const char *n, short p) override
    {
        return std::string(n) == "pad.zovsnip" && p == 3 ? reinterpret_cast<void *>(42) : nullptr;
    }
};

// One patcher is written three times with the conditions changed in between: a project it does not
// own, then an owned project with snippet info but no file name, then the same with a file the
// database knows.
TEST_F(jpatcher_todictionary_test, an_owned_project_is_written_and_a_snippet_edit_is_told_to_the_file_browser)
{
    // Each call builds a new dictionary and returns it without freeing it; its "name" entry is
    // what the test later finds under "project" in the settings.
    static t_class *project = stand_in("savedproject", fn_cast<method>(+[](t_object *) -> void * {
                                           t_dictionary *d = dictionary_new();
                                           dictionary_appendsym(d, s("name"), s("kept"));
                                           return d;
                                       }),
                                       "serialize", ATOM_PRIVATE);
    static t_class *browser = stand_in("savedbrowser", fn_cast<method>(+[](t_object *, t_symbol *, long ac, t_atom *av) {
                                           const char *tags = nullptr;
                                           t_atom_long id = 0;
                                           // The dictionary is read only when a second atom came
                                           // with the notice. A missing dictionary or key leaves
                                           // "-" and 0 in the recorded text, so the comparison
                                           // shows what was absent.
                                           if (ac == 2) {
                                               auto *d = static_cast<t_dictionary *>(atom_getobj(av + 1));
                                               dictionary_getstring(d, s("tags"), &tags);
                                               dictionary_getlong(d, s("id"), &id);
                                           }
                                           s_told.push_back(std::string(atom_getsym(av)->s_name) + " " +
                                                            (tags ? tags : "-") + " " + std::to_string(id));
                                       }),
                                       "snippet_callback", ATOM_VARARGS);
    auto *proj = static_cast<t_object *>(object_alloc(project));
    auto *files = static_cast<t_object *>(object_alloc(browser));
    t_jpatcher *x = p.record();

    // Not owned: the project is the application's to save.
    x->p_project = proj;
    t_dictionary *top = patcher_to_dictionary(p.patcher());
    EXPECT_EQ(jpatcher_subdictionary(settings_of(top), s("project")), nullptr);
    object_free(top);

    // Setting this flag is what lets the project row through; the project itself is the one left
    // out of the write above.
    x->p_ownsproject = 1;
    x->p_snippetinfo = dictionary_new();
    dictionary_appendstring(x->p_snippetinfo, s("tags"), "drum");
    // The browser is reached through this symbol's binding, so it is set before the write and
    // cleared again before the browser is freed.
    s("##nesvara_file##")->s_thing = files;
    top = patcher_to_dictionary(p.patcher());
    object_free(top);
    // Saved as a file the database knows: the browser is told its id.
    snippet_ids ids;
    // Installed for a single write and taken out straight after it, because ids is a local and the
    // kernel must not keep a pointer to it beyond this test.
    zovpatcher_set_interface(&ids);
    x->p_filename = s("pad.zovsnip");
    x->p_path = 3;
    top = patcher_to_dictionary(p.patcher());
    zovpatcher_set_interface(nullptr);
    x->p_path = 0;
    s("##nesvara_file##")->s_thing = nullptr;
    t_dictionary *saved = jpatcher_subdictionary(settings_of(top), s("project"));
    ASSERT_NE(saved, nullptr);
    t_symbol *name = nullptr;
    dictionary_getsym(saved, s("name"), &name);
    EXPECT_EQ(name, s("kept"));
    std::vector<std::string> keys = keys_of(settings_of(top));
    // Gives the position in the key list, or keys.size() for a key that is not there.
    auto at = [&](const char *k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_LT(at("lines"), at("project"));
    EXPECT_LT(at("project"), at("snippetinfo"));
    // Two notices for three writes: the first write had neither snippet info nor a bound browser.
    // The second had no file name and so carries id 0, and the third carries 42 from snippet_ids.
    EXPECT_EQ(s_told, (std::vector<std::string>{"snippet_edited drum 0", "snippet_edited drum 42"}));
    object_free(top);

    // The test made the project and frees it, so the record gives up both the pointer and the
    // ownership first. Otherwise the patcher would still count a freed object as its own.
    x->p_project = nullptr;
    x->p_ownsproject = 0;
    object_free(proj);
    object_free(files);
}

TEST_F(jpatcher_todictionary_test, a_subpatcher_in_a_visible_window_writes_visible_except_as_the_root)
{
    t_dictionary *d = patcher_fixture_dictionary("subpatcher.json");
    t_object *outer = patcher_from_dictionary(d);
    ASSERT_NE(outer, nullptr);
    // Takes the second box of the walk, so the cast to content_box holds only while
    // subpatcher.json keeps its box with the subpatcher in that place.
    auto *host = reinterpret_cast<content_box *>(jbox_get_nextobject(jpatcher_get_firstobject(outer)));
    ASSERT_NE(host->subpatcher, nullptr);
    auto *view = static_cast<root_view *>(object_alloc(root_view_class()));
    view->visible = 1;
    // The view is linked to the inner patcher, not to outer, so only the inner one has a visible
    // window.
    jpatcher_linkview(host->subpatcher, &view->ob);

    t_dictionary *whole = patcher_to_dictionary(outer);
    long n = 0;
    t_atom *boxes = nullptr;
    dictionary_getatoms(settings_of(whole), s("boxes"), &n, &boxes);
    ASSERT_EQ(n, 2);
    // Each array element wraps its box under "box". The host is element 0 here although it came
    // second in the walk above, since the walk runs from the newest box and the array from the
    // oldest.
    t_dictionary *hostbox = jpatcher_subdictionary(static_cast<t_dictionary *>(atom_getobj(boxes)), _sym_box);
    t_dictionary *nested = jpatcher_subdictionary(hostbox, s("patcher"));
    ASSERT_NE(nested, nullptr);
    t_atom_long visible = 0;
    EXPECT_EQ(dictionary_getlong(nested, s("visible"), &visible), ERR_NONE);
    EXPECT_EQ(visible, 1);

    // The same subpatcher with the same view still linked, but now it is the one being saved, so
    // the row is left out.
    t_dictionary *alone = patcher_to_dictionary(host->subpatcher);
    EXPECT_FALSE(dictionary_hasentry(settings_of(alone), s("visible")));

    // The view is unlinked while the subpatcher still exists and before the view is freed. The
    // outer patcher goes last, because the subpatcher is reached through it.
    jpatcher_unlinkview(host->subpatcher, &view->ob);
    object_free(view);
    for (t_dictionary *t : {whole, alone, d})
        object_free(t);
    object_free(outer);
}

// Three boxes in a chain, obj-1 to obj-2 to obj-3, with the middle one left out of the selection
// although both cords touch it.
TEST_F(jpatcher_todictionary_test, selections_write_only_the_given_boxes_and_cords_and_nest)
{
    t_object *a = make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"numoutlets", "1"}});
    t_object *b = make({{"zovclass", "tplain"}, {"id", "obj-2"}, {"numinlets", "1"}, {"numoutlets", "1"}});
    t_object *c = make({{"zovclass", "tplain"}, {"id", "obj-3"}, {"numinlets", "1"}});
    jpatcher_connectobj(p.patcher(), a, 0, b, 0, 0, 0, 0);
    jpatcher_connectobj(p.patcher(), b, 0, c, 0, 0, 0, 0);
    t_jpatcher *x = p.record();
    // A nonzero mark stands for a selection already being written. The call has to hand the same
    // value back, so that one selection can be written during another.
    x->p_tempmark = 4;
    t_atom set[2];
    // A selection may mix kinds: one atom holds the box itself, the other a box's id as a symbol.
    atom_setobj(set, c);
    atom_setsym(set + 1, s("obj-1"));
    t_dictionary *d = dictionary_new();
    // The boxes go straight into the given dictionary, without the "patcher" level that a whole
    // patcher is written under.
    EXPECT_EQ(jpatcher_appendboxestodictionary(p.patcher(), d, 2, set), ERR_NONE);
    EXPECT_EQ(x->p_tempmark, 4);
    long n = 0;
    t_atom *boxes = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, s("boxes"), &n, &boxes), ERR_NONE);
    ASSERT_EQ(n, 2);
    // Oldest first, whatever the order given.
    t_symbol *first = nullptr;
    dictionary_getsym(jpatcher_subdictionary(static_cast<t_dictionary *>(atom_getobj(boxes)), _sym_box), s("id"),
                      &first);
    EXPECT_EQ(first, s("obj-1"));
    t_atom cord;
    atom_setobj(&cord, linklist_getindex(x->p_lines, 0));
    EXPECT_EQ(jpatcher_appendlinestodictionary(p.patcher(), d, 1, &cord), ERR_NONE);
    // The patcher has two cords and only the one passed in is written.
    EXPECT_EQ(count_of(d, "lines"), 1);
    // The mark was set by hand above, so it is put back before the fixture takes the patcher down.
    x->p_tempmark = 0;
    object_free(d);
}

TEST_F(jpatcher_todictionary_test, versions_come_from_the_dictionary_being_loaded)
{
    t_dictionary *fallback = jpatcher_fallback_version();
    // There is no modernui key here, unlike in the appversion of a saved patcher; the check for 0
    // further down rests on that.
    EXPECT_EQ(keys_of(fallback), (std::vector<std::string>{"major", "minor", "revision", "architecture"}));
    // With nothing bound to #PD the running application's own major number is the answer.
    EXPECT_EQ(jpatcher_dictionary_version(), (zovversion() >> 8) & 0xF);
    t_dictionary *loading = dictionary_new();
    // From here fallback belongs with loading, the only one of the two that is freed below.
    dictionary_appenddictionary(loading, s("appversion"), reinterpret_cast<t_object *>(fallback));
    s("#PD")->s_thing = loading;
    // The 5 is the fallback record's major, now found through the dictionary bound to #PD.
    EXPECT_EQ(jpatcher_dictionary_version(), 5);
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 0);
    // Unbound before loading is freed, so the symbol does not point at a dead dictionary. It also
    // restores the state in which nothing is being loaded, where modernui counts as 1 and not 0.
    s("#PD")->s_thing = nullptr;
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1);
    object_free(loading);
}

}

namespace {

TEST_F(jpatcher_todictionary_test, styles_are_written_by_name_with_the_parents_a_selection_uses)
{
    t_dictionary *none = dictionary_new();
    // A patcher without styles gets no "styles" entry at all, whereas "boxes" and "lines" are
    // written even when empty.
    jpatcher_boxstyles_appendtodictionary(p.patcher(), none);
    EXPECT_FALSE(dictionary_hasentry(none, s("styles")));
    object_free(none);

    t_object *parent = style_new(s("base"));
    t_object *child = style_new(s("accent"));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    // The parent is recorded by name, before either style is stored on the patcher, so it has to
    // be looked up there when the parents are gathered.
    style_setparentname(child, s("base"));
    style_store(p.patcher(), s("base"), parent);
    style_store(p.patcher(), s("accent"), child);
    t_object *unused = style_new(s("unused"));
    style_store(p.patcher(), s("unused"), unused);
    t_object *box = make({{"zovclass", "tstyled"}, {"id", "obj-1"}});
    ASSERT_NE(box, nullptr);
    object_attr_setsym(box, s("style"), s("accent"));

    // An entry without a name shows as "?" and a dictionary without "styles" gives an empty list,
    // so both cases fail the comparison readably.
    auto names = [](t_dictionary *d) {
        long n = 0;
        t_atom *av = nullptr;
        std::vector<std::string> out;
        dictionary_getatoms(d, s("styles"), &n, &av);
        for (long i = 0; i < n; ++i) {
            t_symbol *name = nullptr;
            dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av + i)), s("name"), &name);
            out.push_back(name ? name->s_name : "?");
        }
        return out;
    };
    t_dictionary *all = dictionary_new();
    jpatcher_boxstyles_appendtodictionary(p.patcher(), all);
    // The styles were stored as base, accent, unused; the expected order is not the order of
    // storing.
    EXPECT_EQ(names(all), (std::vector<std::string>{"accent", "base", "unused"}));
    t_dictionary *used = dictionary_new();
    t_atom a;
    atom_setobj(&a, box);
    // The box names only accent. base comes along because it is accent's parent, and unused is
    // left out because nothing in the selection leads to it.
    jpatcher_relevant_boxstyles_appendtodictionary(p.patcher(), 1, &a, used);
    EXPECT_EQ(names(used), (std::vector<std::string>{"accent", "base"}));
    object_free(all);
    object_free(used);
    // The patcher lets go of each style by name before the style objects are freed, so it is not
    // left holding freed ones.
    for (const char *name : {"accent", "base", "unused"})
        style_remove(p.patcher(), s(name), 0);
    for (t_object *style : {parent, child, unused})
        object_free(style);
}

}
