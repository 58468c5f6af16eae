// pcontrol: its messages reach, later on the main thread, only the patchers
// behind its outlet.
#include "objects/control/system/patcher_control.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The tests compare symbols by pointer, which works because gensym gives the same symbol for the
// same text.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// What reached the patchers and the other object: "<who> <selector> <atoms>".
std::vector<std::string> g_calls;

// The class name tells the two kinds of target apart: "jpatcher" for a patcher, "notapatcher" for
// the other object.
std::string who(t_object *x)
{
    return object_classname(x)->s_name;
}

// The recorders below all come through here, so g_calls keeps their calls in order of arrival. A
// setrock with the atoms 1 and 1 on a patcher becomes "jpatcher setrock 1 1"; with argc 0 the loop
// adds nothing and argv may be null.
void record(t_object *x, t_symbol *sel, long argc, t_atom *argv)
{
    std::string line = who(x) + " " + sel->s_name;
    for (long i = 0; i < argc; ++i)
        line += std::string(" ") + atom_string(argv + i);
    g_calls.push_back(line);
}

void record_setrock(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    record(x, s("setrock"), argc, argv);
}

void record_dblclick(t_object *x)
{
    record(x, s("dblclick"), 0, nullptr);
}

void record_wclose(t_object *x)
{
    record(x, s("wclose"), 0, nullptr);
}

// Answers the same three messages as the watched patcher class, so a message that pcontrol wrongly
// sent to a non-patcher would show up in g_calls instead of vanishing. The static initializer
// builds and registers the class on the first call only.
t_class *other_class()
{
    static t_class *c = [] {
        t_class *k = class_new("notapatcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(record_setrock), "setrock", ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(record_dblclick), "dblclick", 0);
        class_addmethod(k, fn_cast<method>(record_wclose), "wclose", 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Holds a pcontrol, x, made inside p, with its one outlet wired both to the patcher of sub and to
// an object that is not a patcher. Only sub's patcher should ever be heard from.
class pcontrol_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        pcontrol_initclass();
        // The patcher class outlives each test, so its methods are replaced once per process and
        // stay replaced for the tests that follow.
        static bool replaced = false;
        if (!replaced) {
            // This program watches what the patchers are called with.
            t_class *c = object_class(sub.patcher());
            class_addmethod(c, fn_cast<method>(record_setrock), "setrock", ATOM_VARARGS, 0);
            class_addmethod(c, fn_cast<method>(record_dblclick), "dblclick", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(record_wclose), "wclose", 0);
            replaced = true;
        }
        // The patcher an object is created in is handed over through "#P", so it is bound just
        // around the creation and cleared again before anything else is made.
        s("#P")->s_thing = p.patcher();
        x = static_cast<t_object *>(object_new_typed(_sym_box, s("pcontrol"), 0, nullptr));
        s("#P")->s_thing = nullptr;
        other = static_cast<t_object *>(object_alloc(other_class()));
        for (t_object *target : {sub.patcher(), other}) {
            void *in = inlet_new(target, nullptr);
            outlet_add(outlet_nth(x, 0), in);
        }
        // Drops whatever was recorded before the test body starts, so an empty g_calls there means
        // nothing has been called yet.
        g_calls.clear();
    }
    void TearDown() override
    {
        object_free(x);
        object_free(other);
        // Work still waiting in the queue runs here, after both objects are gone, and not in the
        // middle of the next test.
        pump_low_priority_queue();
    }

    // Sends the numbers as integer atoms. Without numbers the vector is empty, so the message goes
    // out with an argument count of 0.
    void send(const char *selector, std::vector<long> numbers = {})
    {
        std::vector<t_atom> av(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i)
            atom_setlong(&av[i], numbers[i]);
        typedmess(x, s(selector), static_cast<short>(av.size()), av.data());
    }

    patcher_fixture p, sub;
    t_object *x = nullptr;
    t_object *other = nullptr;
};

TEST_F(pcontrol_test, messages_reach_only_the_connected_patchers_on_a_later_pass)
{
    // A single number leaves the second setrock argument at 0: "enable 0" arrives as "setrock 0
    // 0", while "enable 1 1" passes both on. "open" and "close" reach the patcher under other
    // names, dblclick and wclose.
    struct row {
        const char *selector;
        std::vector<long> numbers;
        const char *call;
    } rows[] = {
        {"enable", {0}, "jpatcher setrock 0 0"},
        {"enable", {1, 1}, "jpatcher setrock 1 1"},
        {"open", {}, "jpatcher dblclick"},
        {"close", {}, "jpatcher wclose"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.call);
        g_calls.clear();
        send(r.selector, r.numbers);
        EXPECT_TRUE(g_calls.empty()) << "nothing inside the caller's stack";
        pump_low_priority_queue();
        // Comparing the whole list also shows that the non-patcher on the same outlet got nothing
        // and that the patcher was called once.
        EXPECT_EQ(g_calls, (std::vector<std::string>{r.call}));
    }
}

TEST_F(pcontrol_test, load_without_a_file_name_and_help_call_nothing)
{
    t_atom n;
    atom_setlong(&n, 3);
    // Each load selector is tried with no argument and with the number 3 where a file name
    // belongs; neither may lead to a call on the connected patcher.
    for (const char *sel : {"load", "shroud", "loadunique", "shroudunique"}) {
        typedmess(x, s(sel), 0, nullptr);
        typedmess(x, s(sel), 1, &n);
    }
    t_atom name;
    atom_setsym(&name, s("metro"));
    typedmess(x, s("help"), 1, &name);
    pump_low_priority_queue();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(pcontrol_test, assist_names_its_inlet_and_outlet)
{
    char text[512] = "";
    // The first number picks the side, 1 for the inlet and 2 for the outlet, the second is the
    // index on that side. The method writes its answer into text.
    object_method(x, s("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Control Message to Send to Patcher Window");
    object_method(x, s("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Connect to Inlet of Patcher to be Controlled");
}


// The class of the loaded file's one box: it tells which patcher was built,
// then refuses, so the patcher holds a placeholder it frees itself.
std::vector<t_object *> g_loaded;
// Stays null until the class is registered, so repeating the test in one process does not register
// it twice.
t_class *s_loadprobe = nullptr;

// Runs while the file's boxes are being built, when "#P" is bound to the new patcher. That is the
// only handle the test gets on it.
void *loadprobe_new(t_symbol *, long, t_atom *)
{
    g_loaded.push_back(static_cast<t_object *>(s("#P")->s_thing));
    return nullptr;
}

void record_vis(t_object *x)
{
    record(x, s("vis"), 0, nullptr);
}

// Sends all four load selectors with the same file and arguments. They differ in whether the new
// patcher is shown: the two "load" forms call vis on it, the two "shroud" forms do not.
TEST_F(pcontrol_test, loads_pass_the_file_its_arguments_and_the_visible_flag_later)
{
    if (!s_loadprobe) {
        t_class *c = class_new("loadprobe", fn_cast<method>(loadprobe_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_VARARGS, 0);
        class_register(_sym_box, c);
        class_addmethod(object_class(sub.patcher()), fn_cast<method>(record_vis), "vis", 0);
        s_loadprobe = c;
    }
    temp_folder folder;
    write_file(folder / "child.zovpat",
               "{ \"patcher\" : { \"fileversion\" : 1, \"boxes\" : [ { \"box\" : { \"zovclass\" : \"loadprobe\", "
               "\"patching_rect\" : [ 0, 0, 20, 20 ] } } ] } }");
    // The message names the file just "child", so the folder has to be on the search path for
    // child.zovpat to be found.
    search_path_set({folder.path()});
    struct row {
        const char *selector;
        bool shown;
    } rows[] = {{"load", true}, {"shroud", false}, {"loadunique", true}, {"shroudunique", false}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.selector);
        g_calls.clear();
        g_loaded.clear();
        t_atom av[3];
        atom_setsym(av, s("child"));
        atom_setlong(av + 1, 7);
        atom_setsym(av + 2, s("two"));
        typedmess(x, s(r.selector), 3, av);
        EXPECT_TRUE(g_loaded.empty()) << "nothing inside the caller's stack";
        pump_low_priority_queue();
        // Exactly one probe box was built, so one patcher was loaded; the check also guards the
        // index on the next line.
        ASSERT_EQ(g_loaded.size(), 1u);
        t_object *loaded = g_loaded[0];
        ASSERT_NE(loaded, nullptr);
        // Counts only the vis calls, so other recorded calls do not matter here.
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "jpatcher vis"), r.shown ? 1 : 0);
        // Starting from a zero count and a null pointer makes the getter allocate the atoms, which
        // is why they are released with sysmem_freeptr below.
        long ac = 0;
        t_atom *args = nullptr;
        object_attr_getvalueof(loaded, s("arguments"), &ac, &args);
        // After the patcher's own number, padded with zeros to ten.
        ASSERT_EQ(ac, 10);
        // Index 0 holds the patcher's own number, so the 7 and "two" of the message sit at 1 and
        // 2, and index 3 is the first of the padding.
        EXPECT_EQ(atom_getlong(args + 1), 7);
        EXPECT_EQ(atom_getsym(args + 2), s("two"));
        EXPECT_EQ(atom_gettype(args + 3), ATOM_LONG);
        sysmem_freeptr(args);
        // The loaded patcher belongs to no fixture, so each row frees its own before the next
        // load.
        object_free(loaded);
    }
    search_path_set({});
}

}
