// The embedded patcher box without the toolkit: loading its file, failing
// to, installing patchers, embedding and saving, typed text, old-format
// arguments and what freeing it leaves behind.
#include "ui/bpatcher/jbpatcher.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// A patcher file of one inlet and one outlet, with an open size.
const char *const k_ports =
    R"({"patcher":{"fileversion":1,"openrect":[0.0,0.0,300.0,200.0],"boxes":[)"
    R"({"box":{"id":"obj-1","zovclass":"inlet","patching_rect":[10.0,10.0,30.0,30.0]}},)"
    R"({"box":{"id":"obj-2","zovclass":"outlet","patching_rect":[10.0,200.0,30.0,30.0]}}],)"
    R"("lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})";

// A file whose one object notes, when it is made, whether subpatchers may
// show their windows.
const char *const k_probe =
    R"({"patcher":{"fileversion":1,"boxes":[)"
    R"({"box":{"id":"obj-1","zovclass":"newobj","text":"jbtestprobe","patching_rect":[10.0,10.0,60.0,20.0]}}],)"
    R"("lines":[]}})";

// Gets one entry per probe made, in order of creation. The vector outlives a single test, so it
// has to be emptied before a load whose values are to be compared.
std::vector<long> s_dontshow_seen;

// Reads the switch during construction, because after the load the earlier value is back and a
// later look would tell nothing. The class lookup can be kept in a static since probe_initclass
// has registered the class before an object of it can be made.
void *probe_new(t_symbol *, long, t_atom *)
{
    static t_class *c = class_findbyname(_sym_box, gensym("jbtestprobe"));
    s_dontshow_seen.push_back(jpatcher_get_dontshowsubpatcher());
    return object_alloc(c);
}

// Registration lasts for the whole process, so a second call finds the class and returns instead
// of registering the same name twice.
void probe_initclass()
{
    if (class_findbyname(_sym_box, gensym("jbtestprobe")))
        return;
    t_class *c = class_new("jbtestprobe", fn_cast<method>(probe_new), nullptr, sizeof(t_object), nullptr,
                           ATOM_VARARGS, 0);
    class_register(_sym_box, c);
}

// Gives the tests an outer patcher whose path is a temporary folder holding both files, so that a
// box can name them without a folder.
class jbpatcher_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        content_box_classes();
        jbpatcher_initclass();
        write_file(folder / "ports.zovpat", k_ports);
        write_file(folder / "probe.zovpat", k_probe);
        p.record()->p_path = folder_id(folder.path());
    }

    // Makes a box as opening a saved patcher would: the given entries join a fixed class and id in
    // one dictionary, and newobject_fromdictionary builds the box in the outer patcher from it.
    // The dictionary is freed before returning, so the box must not rely on it afterwards.
    t_jbpatcher *make(const std::vector<std::pair<std::string, std::string>> &entries, const char *boxtext = nullptr)
    {
        std::vector<std::pair<std::string, std::string>> all = {{"zovclass", "bpatcher"}, {"id", "obj-9"}};
        all.insert(all.end(), entries.begin(), entries.end());
        t_dictionary *d = box_dictionary(all);
        if (boxtext)
            dictionary_appendstring(d, gensym("boxtext"), boxtext);
        t_object *box = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return reinterpret_cast<t_jbpatcher *>(box);
    }

    // Both signs must agree: the box's object pointer leads back to the box itself, and hasPatcher
    // is clear. A box that was cleared halfway fails this check.
    static bool own_object(t_jbpatcher *x) { return jbox_getobject(&x->box.b_ob) == &x->box.b_ob && !x->hasPatcher; }

    // Walks the line list of the outer patcher, so the cord inside a loaded ports file does not
    // add to the count.
    long cords() const
    {
        long n = 0;
        for (t_object *c = jpatcher_get_firstline(p.patcher()); c; c = jpatchline_get_nextline(c))
            ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the patcher goes first while the folder with its
    // files still exists. Swapping the two declarations would turn that around.
    temp_folder folder;
    patcher_fixture p;
};

TEST_F(jbpatcher_test, a_missing_file_leaves_the_box_its_own_object_and_names_the_file)
{
    console_capture console;
    t_jbpatcher *x = make({{"name", "nothere"}});
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(own_object(x));
    std::vector<std::string> texts = console.texts();
    // Searched for among the captured lines, so other console output does not matter. The message
    // quotes the name as it was given, without an extension.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "bpatcher: error loading patcher nothere"), texts.end());

    // A later good name loads; a bad one clears the box again.
    object_method(x, gensym("replace"), gensym("ports"));
    ASSERT_FALSE(own_object(x));
    EXPECT_EQ(object_classname(jbox_getobject(&x->box.b_ob)), gensym("jpatcher"));
    object_method(x, gensym("replace"), gensym("gone.zovpat"));
    EXPECT_TRUE(own_object(x));
}

// While the box loads its file, subpatchers saved open keep their windows
// shut; the switch is as it was afterwards.
TEST_F(jbpatcher_test, loading_the_file_keeps_subpatcher_windows_shut_and_restores_the_switch)
{
    probe_initclass();
    for (long before : {0L, 1L}) {
        // Starting from 0 shows that the load raises the switch to 1 and puts 0 back. Starting
        // from 1 shows that it does not simply reset the switch to 0 when it is done.
        jpatcher_set_dontshowsubpatcher(before);
        s_dontshow_seen.clear();
        t_jbpatcher *x = make({{"name", "probe"}});
        ASSERT_TRUE(x && x->hasPatcher) << before;
        EXPECT_EQ(s_dontshow_seen, std::vector<long>{1}) << before;
        EXPECT_EQ(jpatcher_get_dontshowsubpatcher(), before);
    }
    // The switch is shared by the whole program and the loop ends with it at 1, so it is put back
    // for the tests that follow.
    jpatcher_set_dontshowsubpatcher(0);
}

TEST_F(jbpatcher_test, installing_something_that_is_no_patcher_clears_the_box)
{
    t_jbpatcher *x = make({{"name", "ports"}});
    ASSERT_TRUE(x->hasPatcher);
    console_capture console;
    // A dictionary is a live object of another class, so the call has to look at the class and
    // cannot get by with a null check.
    t_object *other = reinterpret_cast<t_object *>(dictionary_new());
    jbpatcher_setpatcher(x, other);
    EXPECT_TRUE(own_object(x));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"what was loaded is not a patcher!"});
    // The refused object still belongs to the caller, so the test frees it. Had the box kept or
    // freed it, this would be a second release.
    object_free(other);
}

TEST_F(jbpatcher_test, cords_to_the_box_survive_loading_another_file)
{
    t_jbpatcher *x = make({{"name", "ports"}});
    t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"id", "obj-1"}, {"text", "t b"}});
    t_object *src = newobject_fromdictionary(p.patcher(), d);
    object_free(d);
    // Inlet 0 of the box exists because ports holds one inlet object. The cord ends at the box,
    // which stays while the patcher inside it is exchanged.
    ASSERT_NE(jpatcher_doconnectobj(p.patcher(), src, 0, &x->box.b_ob, 0), nullptr);
    ASSERT_EQ(cords(), 1);
    // The patcher loaded now has one inlet again, so the cord to inlet 0 still has a valid end.
    object_method(x, gensym("replace"), gensym("ports.zovpat"));
    ASSERT_TRUE(x->hasPatcher);
    EXPECT_EQ(cords(), 1);
}

TEST_F(jbpatcher_test, a_typed_file_name_loads_and_takes_the_open_size_but_an_attribute_is_no_name)
{
    // No name entry is given here: the file name is the second word of the typed text, and the box
    // stores it with the extension it was found under.
    t_jbpatcher *typed = make({}, "bpatcher ports");
    ASSERT_TRUE(typed->hasPatcher);
    EXPECT_EQ(typed->name, gensym("ports.zovpat"));
    std::vector<double> r = box_rect(&typed->box.b_ob);
    // Elements 2 and 3 are width and height, taken from the openrect of ports, which is 300 by
    // 200.
    EXPECT_EQ(r[2], 300.0);
    EXPECT_EQ(r[3], 200.0);

    t_jbpatcher *attr = make({}, "bpatcher @border 0");
    EXPECT_TRUE(own_object(attr));
    // A word starting with @ begins an attribute, so no file is looked for and the name stays at
    // its placeholder.
    EXPECT_EQ(attr->name, gensym("<none>"));
}

TEST_F(jbpatcher_test, an_embedded_file_patcher_saves_its_contents_and_reopens_from_them)
{
    t_jbpatcher *x = make({{"name", "ports"}});
    ASSERT_TRUE(x->fromFile);
    // Switching embed on turns the loaded contents into the box's own. fromFile must drop to
    // false, or saving would write a reference to the file instead of the contents.
    object_attr_setlong(x, gensym("embed"), 1);
    EXPECT_FALSE(x->fromFile);

    t_dictionary *top = patcher_to_dictionary(p.patcher());
    // The file goes: the reopened box must not need it.
    std::remove((folder / "ports.zovpat").c_str());
    t_object *reopened = patcher_from_dictionary(top);
    ASSERT_NE(reopened, nullptr);
    // The reopened patcher is a separate object with new boxes, so the box is found through the id
    // that make gave it, which the dictionary carried over.
    auto *y = reinterpret_cast<t_jbpatcher *>(jpatcher_getboxfromid(reopened, gensym("obj-9")));
    ASSERT_NE(y, nullptr);
    ASSERT_TRUE(y->hasPatcher);
    EXPECT_TRUE(y->embed);
    // Contents that no longer come from a file go by the class name, not by ports.zovpat.
    EXPECT_EQ(object_attr_getsym(jbox_getobject(&y->box.b_ob), gensym("name")), gensym("bpatcher"));
    object_free(reopened);
    object_free(top);
}

TEST_F(jbpatcher_test, new_arguments_reload_a_file_patcher_but_only_warn_an_embedded_one)
{
    t_jbpatcher *file = make({{"name", "ports"}});
    t_object *was = jbox_getobject(&file->box.b_ob);
    t_atom seven;
    atom_setlong(&seven, 7);
    object_attr_setvalueof(file, gensym("args"), 1, &seven);
    // A different object pointer shows that the patcher was built anew with the arguments, not
    // changed in place.
    EXPECT_NE(jbox_getobject(&file->box.b_ob), was);
    EXPECT_TRUE(file->hasPatcher);

    // This box has no file to read again, so its patcher must stay the same object and the console
    // gets the one warning.
    t_jbpatcher *embedded = make({{"embed", "1"}});
    was = jbox_getobject(&embedded->box.b_ob);
    console_capture console;
    object_attr_setvalueof(embedded, gensym("args"), 1, &seven);
    EXPECT_EQ(jbox_getobject(&embedded->box.b_ob), was);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"args will be updated when patcher is reloaded"});
}

TEST_F(jbpatcher_test, old_format_arguments_become_entries)
{
    struct row {
        std::vector<std::string> atoms; // "s:" marks a symbol
        long result;
        std::vector<std::string> keys;  // "key=json value"
    };
    // Three numbers are too few, giving -1 and an untouched dictionary. Six give offset and
    // patching_rect. A symbol in seventh place is the file name, while a number there holds flags.
    // After a name, a number is again taken as flags and what follows becomes args: s:file, 1, 8
    // gives the name, three flag entries and args.
    const std::vector<row> rows = {
        {{"1", "2", "3"}, -1, {}},
        {{"1", "2", "30", "40", "5", "6"}, 0, {"offset", "patching_rect"}},
        {{"1", "2", "30", "40", "5", "6", "s:file"}, 0, {"name", "offset", "patching_rect"}},
        {{"1", "2", "30", "40", "5", "6", "6"}, 0, {"border", "embed", "noscroll", "offset", "patching_rect"}},
        {{"1", "2", "30", "40", "5", "6", "s:file", "s:a", "7"}, 0, {"args", "name", "offset", "patching_rect"}},
        {{"1", "2", "30", "40", "5", "6", "s:file", "1", "8"},
         0,
         {"args", "border", "embed", "name", "noscroll", "offset", "patching_rect"}},
    };
    for (const row &r : rows) {
        std::vector<t_atom> av(r.atoms.size());
        for (size_t i = 0; i < r.atoms.size(); ++i) {
            // rfind with position 0 matches just at the start, so s:file becomes the symbol file,
            // with the two marking characters skipped, and 30 becomes the number 30.
            if (r.atoms[i].rfind("s:", 0) == 0)
                atom_setsym(&av[i], gensym(r.atoms[i].c_str() + 2));
            else
                atom_setlong(&av[i], std::stol(r.atoms[i]));
        }
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(jbpatcher_stdargs(d, gensym("bpatcher"), static_cast<long>(av.size()), av.data()), r.result);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys(d, &n, &keys);
        std::vector<std::string> got;
        for (long i = 0; i < n; ++i)
            got.push_back(keys[i]->s_name);
        dictionary_freekeys(d, n, keys);
        // The expected names are listed alphabetically, so sorting makes the comparison
        // independent of the order in which the dictionary returns its keys.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, r.keys) << r.atoms.size() << " atoms";
        // Two rows have seven atoms, so the last one is tested too. Flags of 6 must give border 0,
        // embed 1 and noscroll 1.
        if (r.atoms.size() == 7 && r.atoms[6] == "6") {
            auto value = [d](const char *key) {
                // Starting at -1 keeps a missing entry apart from a stored 0, which matters for
                // border.
                t_atom_long v = -1;
                dictionary_getlong(d, gensym(key), &v);
                return v;
            };
            EXPECT_EQ(value("border"), 0);
            EXPECT_EQ(value("embed"), 1);
            EXPECT_EQ(value("noscroll"), 1);
        }
        object_free(d);
    }
}

TEST_F(jbpatcher_test, a_freed_embedded_box_gives_back_the_binding_it_took)
{
    t_symbol *bp = gensym("#BP");
    // Its address merely marks an earlier binding: an embedded box takes #BP for itself and has to
    // put this pointer back when freed.
    int outer = 0;
    bp->s_thing = &outer;
    t_jbpatcher *x = make({{"embed", "1"}});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(bp->s_thing, x);
    object_free(x);
    EXPECT_EQ(bp->s_thing, &outer);
    // The symbol outlives this test and outer is a local variable, so the pointer must not stay
    // behind.
    bp->s_thing = nullptr;
}

// The wrapper is built around the contents of ports: substr(11, size - 12) drops the eleven
// characters that open the outer brace and the patcher key, and the last closing brace, leaving
// the inner object to sit under the embedded box's own patcher key.
TEST_F(jbpatcher_test, an_extracted_patcher_and_its_outer_file_both_go_with_the_box)
{
    // The file holds an embedded box whose contents are what the box shows.
    write_file(folder / "wrapper.zovpat",
               std::string(R"({"patcher":{"fileversion":1,"boxes":[{"box":{"id":"obj-1","zovclass":"bpatcher",)"
                           R"("patching_rect":[0.0,0.0,77.0,55.0],"embed":1,"patcher":)") +
                   std::string(k_ports).substr(11, std::string(k_ports).size() - 12) + "}}],\"lines\":[]}}");
    // Taken while the outer patcher already exists, so an equal count after freeing the box means
    // that both the file's patcher and the extracted one are gone.
    long before = jpatcher_instancecount();
    console_capture console;
    t_jbpatcher *x = make({{"name", "wrapper"}, {"extract", "1"}});
    ASSERT_TRUE(x->hasPatcher);
    ASSERT_NE(x->outerPatcher, nullptr);
    t_object *shown = jbox_getobject(&x->box.b_ob);
    EXPECT_NE(shown, x->outerPatcher);
    // The inner patcher is embedded by this box alone: its way up runs
    // through this box to the patcher holding it, not through the file.
    EXPECT_TRUE(console.texts().empty()) << console.texts().front();
    EXPECT_EQ(jpatcher_get_box(shown), &x->box.b_ob);
    EXPECT_EQ(jpatcher_get_parentpatcher(shown), p.patcher());
    std::vector<double> r = box_rect(&x->box.b_ob);
    // The size is that of the embedded box in the wrapper, 77 by 55, not the 300 by 200 openrect
    // of the patcher shown.
    EXPECT_EQ(r[2], 77.0);
    EXPECT_EQ(r[3], 55.0);
    object_free(x);
    EXPECT_EQ(jpatcher_instancecount(), before);
}

}
