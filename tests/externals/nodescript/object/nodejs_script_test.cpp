#include "object/nodejs_script.h"
#include "object/nodejs_script_output.h"
#include "object/nodejs_script_record.h"
#include "child/node_child_process_interface.h"
#include "manager/node_manager_paths.h"
#include "manager/node_process_manager.h"
#include "protocol/zovnode_frame.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::wait_until;

// The callback object: each call recorded as "outlet count atoms", a
// dictionary as its JSON text.
struct recorder {
    // The kernel's object header stays first, because the allocated recorder is handled as a plain
    // t_object pointer.
    t_object ob;
};

// Held while rows are appended, searched, counted, copied or cleared.
std::mutex g_lock;
// Rows in order of arrival. They are searched by content alone, so a row left from an earlier case
// would satisfy a later wait.
std::vector<std::string> g_calls;

// Turns one atom into text that a test can write as a literal. Floats come out with six decimals,
// so 1.5 reads "1.500000"; an object that is not a dictionary is just "o", and other atom types
// are "?".
std::string atom_text(const t_atom &a)
{
    switch (atom_gettype(&a)) {
    case ATOM_LONG:
        return std::to_string(atom_getlong(&a));
    case ATOM_FLOAT:
        return std::to_string(atom_getfloat(&a));
    case ATOM_SYMBOL:
        return atom_getsym(&a)->s_name;
    case ATOM_OBJECT: {
        auto *o = static_cast<t_object *>(atom_getobj(&a));
        if (o && object_classname(o) == gensym("dictionary")) {
            std::string f;
            // The frame encoder doubles as a JSON printer: its first four bytes are the length
            // prefix, so cutting them off leaves the text. The size check keeps an encoding
            // without a body from reaching substr.
            zovnode_frame_encode(reinterpret_cast<t_dictionary *>(o), f);
            return f.size() > 4 ? f.substr(4) : "";
        }
        return "o";
    }
    default:
        return "?";
    }
}

// Joins the atoms with single spaces and none in front, so a row starts with the outlet number and
// the count: "0 3 pair 1 2" is outlet 0 with three atoms.
void *recorder_got(recorder *, t_symbol *, long argc, t_atom *argv)
{
    std::string row;
    for (long i = 0; i < argc; ++i)
        row += (i ? " " : "") + atom_text(argv[i]);
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(row);
    return nullptr;
}

// A box's outlet target: each message recorded as "selector atoms", a
// dictionary named after "dictionary" as its JSON text while it is still
// registered; the names seen are kept.
std::vector<t_symbol *> g_names;

// Builds "selector atoms" first and replaces that row for a dictionary message. The name has to be
// resolved here, during delivery, because the box releases it once the output is done.
void *recorder_anything(recorder *, t_symbol *s, long argc, t_atom *argv)
{
    std::string row = s->s_name;
    for (long i = 0; i < argc; ++i)
        row += " " + atom_text(argv[i]);
    if (s == gensym("dictionary") && argc == 1) {
        // The lookup adds a reference, given back below. An unregistered name yields null and the
        // row "dictionary missing", so a name released too early shows up as text rather than as a
        // crash.
        t_dictionary *d = dictobj_findregistered_retain(atom_getsym(argv));
        t_atom a;
        atom_setobj(&a, d);
        row = "dictionary " + (d ? atom_text(a) : std::string("missing"));
        g_names.push_back(atom_getsym(argv));
        if (d)
            dictobj_release(d);
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(row);
    return nullptr;
}

// The cast goes through void (*)(), which compilers treat as a wildcard function type, so handlers
// of different signatures can be registered without a cast warning.
template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Polls until a row equal to the given one exists, wherever it stands in the list. It serves the
// queues on each round, since output deferred to the main thread is delivered only when the test
// does that.
bool called(const std::string &row)
{
    return wait_until([&] {
        nodescript_test::serve_main_queues();
        // Taken only after the queues were served: serving can run the recorder, which locks this
        // same non-recursive mutex.
        std::lock_guard<std::mutex> hold(g_lock);
        return std::find(g_calls.begin(), g_calls.end(), row) != g_calls.end();
    });
}

// For rows whose tail is not fixed, such as a reply ending in a dictionary. Searching backwards
// from position 0 matches at the start of the row only, so the text further inside a row does not
// count.
bool called_prefix(const std::string &prefix)
{
    return wait_until([&] {
        nodescript_test::serve_main_queues();
        std::lock_guard<std::mutex> hold(g_lock);
        return std::any_of(g_calls.begin(), g_calls.end(),
                           [&](const std::string &r) { return r.rfind(prefix, 0) == 0; });
    });
}

// Counts what has arrived so far and serves no queues, so a caller that expects more rows must
// serve them itself.
long count_prefix(const std::string &prefix)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return std::count_if(g_calls.begin(), g_calls.end(), [&](const std::string &r) { return r.rfind(prefix, 0) == 0; });
}

t_atom sym(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

t_atom num(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

// Holds the objects shared by the suite and one box per test. A test that frees its box itself
// must set x_ back to null, or TearDown would free it again.
class NodejsScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel comes first: the symbols and classes made below depend on it.
        zov_test::kernel_init();
        connection_classes_init();
        tmp_ = new temp_folder();
        // Set before a box or the manager exists, so that sockets land in the suite's own folder;
        // teardown looks for leftover children under the same path.
        setenv("TMPDIR", tmp_->path().c_str(), 1);
        app_ = nodescript_test::make_test_app();
        // The symbol only borrows the application. Teardown clears the binding before it frees the
        // object, so the symbol never points at freed memory.
        gensym("zov")->s_thing = app_;
        nodejs_script_initclass();
        t_class *c = class_new("n4z_test_recorder", nullptr, nullptr, sizeof(recorder), nullptr, 0, 0);
        // "got" is the method make() names in @callback_method; "anything" and "list" receive what
        // comes from a connected outlet.
        class_addmethod(c, as_method(recorder_got), "got", ATOM_VARARGS, 0);
        class_addmethod(c, as_method(recorder_anything), "anything", ATOM_VARARGS, 0);
        class_addmethod(c, as_method(recorder_anything), "list", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), c);
        recorder_ = static_cast<t_object *>(object_alloc(c));
        // Registered under the namespace and name that make() passes as attributes, which is how a
        // box finds its callback object.
        object_register(gensym("nobox"), gensym("n4z_test_cb"), recorder_);
    }
    static void TearDownTestSuite()
    {
        // Takes the suite down in dependency order: the recorder leaves the registry before it is
        // freed, the manager is released before its children are expected to end, and the temp
        // folder goes last because the check still needs its path.
        object_unregister(recorder_);
        object_free(recorder_);
        node_process_manager_release();
        EXPECT_TRUE(nodescript_test::script_children_ended(node_manager_socket_folder(tmp_->path().c_str())));
        gensym("zov")->s_thing = nullptr;
        object_free(app_);
        delete tmp_;
    }
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_calls.clear();
    }
    void TearDown() override
    {
        if (x_)
            object_free(x_);
    }
    // A box with the callback attributes and the given first arguments.
    void make(std::vector<t_atom> args)
    {
        // The attributes go after the caller's arguments, so a script name stays the first
        // argument. The vector is taken by value, so appending leaves the caller's atoms alone.
        for (const char *a : {"@callback_method", "got", "@callback_object_namespace", "nobox",
                              "@callback_object_name", "n4z_test_cb"})
            args.push_back(sym(a));
        x_ = static_cast<t_object *>(
            object_new_typed(gensym("box"), gensym("nodejs.script"), static_cast<long>(args.size()), args.data()));
    }
    // Brings a box to the state in which input reaches the script directly: manager running, start
    // answered, first output line seen, child process reported running. Tests that must act
    // earlier than that call make() and start the script themselves.
    void make_echo()
    {
        ASSERT_TRUE(wait_until([] { return node_process_manager_isrunning(node_process_manager_singleton()); }));
        const std::string script = std::string(ZOV_NODESCRIPT_FIXTURES) + "/echo.js";
        make({sym(script.c_str())});
        ASSERT_NE(x_, nullptr);
        t_atom start = sym("start");
        object_method_typed(x_, gensym("script"), 1, &start, nullptr);
        // Status rows come with outlet 1. The third atom of the reply is not spelled out, hence
        // the prefix match.
        ASSERT_TRUE(called_prefix("1 3 start success"));
        ASSERT_TRUE(called("1 2 stdout ready"));
        // The output line may come before the child's control connection.
        ASSERT_TRUE(wait_until([&] {
            nodescript_test::serve_main_queues();
            return node_child_process_interface_is_process_running(reinterpret_cast<t_nodejs_script *>(x_)->iface);
        }));
    }
    // The atoms are taken by value because the dispatch call wants a mutable array; an empty list
    // sends the bare selector with count 0.
    void send(const char *selector, std::vector<t_atom> atoms)
    {
        object_method_typed(x_, gensym(selector), static_cast<long>(atoms.size()), atoms.data(), nullptr);
    }

    static temp_folder *tmp_;
    static t_object *app_;
    static t_object *recorder_;
    t_object *x_ = nullptr;
};

temp_folder *NodejsScriptTest::tmp_ = nullptr;
t_object *NodejsScriptTest::app_ = nullptr;
t_object *NodejsScriptTest::recorder_ = nullptr;

// A word selector comes back as the first atom, so "pair" with 1 2 makes three atoms. An int or a
// list comes back without its selector: 7 makes one atom, 4 x makes two.
TEST_F(NodejsScriptTest, carries_messages_to_the_script_and_its_output_to_the_callback)
{
    make_echo();
    EXPECT_EQ(object_attr_getlong(x_, gensym("running")), 1);
    send("bang", {});
    EXPECT_TRUE(called("0 1 bang"));
    send("pair", {num(1), num(2)});
    EXPECT_TRUE(called("0 3 pair 1 2"));
    send("int", {num(7)});
    EXPECT_TRUE(called("0 1 7"));
    send("list", {num(4), sym("x")});
    EXPECT_TRUE(called("0 2 4 x"));
}

// The box is sent only the registered name, and the row that comes back holds the contents. The
// test keeps its reference until the echo has arrived, so the name resolves for the whole trip.
TEST_F(NodejsScriptTest, a_named_dictionary_reaches_the_script_as_a_copy)
{
    make_echo();
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("k"), 5);
    t_symbol *name = gensym("n4z_box_dict");
    dictobj_register(d, &name);
    send("dictionary", {sym("n4z_box_dict")});
    EXPECT_TRUE(called("0 1 { \"k\" : 5 }")) << ::testing::PrintToString(g_calls);
    dictobj_release(d);
}

TEST_F(NodejsScriptTest, posts_at_each_level_and_answers_process_status_without_a_child)
{
    make_echo();
    console_capture console;
    send("post", {sym("warn"), sym("careful")});
    send("post", {sym("error"), sym("broken")});
    send("post", {sym("info"), num(12)});
    // Waits for three rows and then searches them, so the check does not depend on the order in
    // which the levels arrive.
    ASSERT_TRUE(wait_until([&] {
        const auto rows = console.rows();
        return rows.size() >= 3;
    }));
    const auto texts = console.texts();
    for (const char *t : {"careful", "broken", "12"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    t_atom stop = sym("stop");
    object_method_typed(x_, gensym("script"), 1, &stop, nullptr);
    // Stopping yields two rows, the reply and the notice that the child ended. Both are searched
    // in the whole list, so either may come first; "running" is read only after both.
    EXPECT_TRUE(called_prefix("1 3 stop success"));
    EXPECT_TRUE(called_prefix("1 3 terminated success"));
    EXPECT_EQ(object_attr_getlong(x_, gensym("running")), 0);
    // Not the user's to set.
    object_attr_setlong(x_, gensym("running"), 1);
    EXPECT_EQ(object_attr_getlong(x_, gensym("running")), 0);
}

// Checks that two starts sent back to back leave no start waiting, and that the number of replies
// fits the state of the connection when they were sent.
TEST_F(NodejsScriptTest, an_early_start_is_remembered_and_a_second_replaces_it)
{
    ASSERT_TRUE(wait_until([] { return node_process_manager_isrunning(node_process_manager_singleton()); }));
    const std::string script = std::string(ZOV_NODESCRIPT_FIXTURES) + "/echo.js";
    make({sym(script.c_str())});
    ASSERT_NE(x_, nullptr);
    // The manager connection comes up on its own thread: the two starts may
    // both wait for it (the usual case), or it may come up before or between
    // them. However they meet, the first start is never made after the second.
    auto *box = reinterpret_cast<t_nodejs_script *>(x_);
    // Read before the first start is sent, because it decides how many replies are expected below.
    const bool up_before = node_child_process_interface_is_connected(box->iface);
    t_atom first[] = {sym("start"), sym("one")};
    t_atom second[] = {sym("start"), sym("two")};
    object_method_typed(x_, gensym("script"), 2, first, nullptr);
    object_method_typed(x_, gensym("script"), 2, second, nullptr);
    ASSERT_TRUE(called_prefix("1 3 start success"));
    ASSERT_TRUE(called("1 2 stdout ready"));
    ASSERT_TRUE(wait_until([&] {
        nodescript_test::serve_main_queues();
        return !box->pending;
    }));
    // Both made at once: the second restarts the first's child.
    const long starts = up_before ? 2 : 1;
    // With the connection up beforehand two replies are expected, otherwise one, since the second
    // start took the place of the waiting first. The wait allows a late reply to arrive; the exact
    // count after it catches one too many.
    EXPECT_TRUE(wait_until([&] {
        nodescript_test::serve_main_queues();
        return count_prefix("1 3 start success") >= starts;
    }));
    EXPECT_EQ(count_prefix("1 3 start success"), starts);
}

// An unknown subcommand and a missing one both print the help text, so it is expected twice. The
// console is compared as a whole and without waiting: these messages must be posted within the
// call, and nothing besides them.
TEST_F(NodejsScriptTest, script_subcommand_errors_and_the_package_lookup)
{
    make({});
    ASSERT_NE(x_, nullptr);
    console_capture console;
    send("script", {sym("bogus")});
    send("script", {});
    send("api", {});
    const std::string help =
        "Messages with script as the first symbol are used to interact with the\n\t\tnode process manager. These "
        "messages let you start and stop the node process,\n\t\tas well as check on the status of a running "
        "process. The second symbol must be\n\t\tone of [npm, processStatus, reboot, running, status, start, "
        "stop]. See the nodejs.script\n\t\thelpfile for more.";
    const std::vector<std::string> expected = {
        help, help, "Node for Zov package is not installed. You should install the object from the package manager"};
    EXPECT_EQ(console.texts(), expected);
    // Without a child the request is still answered, with running 0.
    send("script", {sym("processStatus")});
    EXPECT_TRUE(called("1 3 processStatus success { \"running\" : 0 }"));
}

TEST_F(NodejsScriptTest, the_script_name_gets_its_suffix_and_the_editor_offers_js_files)
{
    struct row {
        const char *given;
        const char *kept;
    };
    // Only a name without a suffix gains ".js"; ".mjs" and ".js" are kept as given. The box is
    // made although it is given the name of a missing script.
    for (const row &r : {row{"n4z_missing", "n4z_missing.js"}, row{"n4z_missing.mjs", "n4z_missing.mjs"},
                         row{"n4z_missing.js", "n4z_missing.js"}}) {
        console_capture console;
        make({sym(r.given)});
        ASSERT_NE(x_, nullptr) << r.given;
        auto *tf = static_cast<t_object *>(object_attr_getobj(x_, gensym("textfile")));
        ASSERT_NE(tf, nullptr);
        EXPECT_STREQ(textfile_getfilename(tf)->s_name, r.kept);
        t_filetypelist types{};
        // The method answers through the zeroed struct, not through its return value.
        EXPECT_EQ(object_method(x_, gensym("getfiletypelist"), &types), nullptr);
        ASSERT_EQ(types.ftl_count, 1);
        EXPECT_EQ(types.ftl_entries[0].ft_u.ft_suffix, gensym(".js"));
        object_free(x_);
        x_ = nullptr;
    }
}

// The array [head, [1, 2], 9] must leave as three atoms. An array cannot sit inside a list of
// atoms, so the inner one travels as a dictionary with the single key "array".
TEST_F(NodejsScriptTest, script_values_become_atoms_with_inner_arrays_wrapped)
{
    make({});
    ASSERT_NE(x_, nullptr);
    auto *x = reinterpret_cast<t_nodejs_script *>(x_);
    t_atom inner_atoms[] = {num(1), num(2)};
    t_atomarray *inner = atomarray_new(2, inner_atoms);
    t_atom outer_atoms[3];
    outer_atoms[0] = sym("head");
    atom_setobj(outer_atoms + 1, inner);
    outer_atoms[2] = num(9);
    t_atomarray *outer = atomarray_new(3, outer_atoms);
    t_atom value;
    atom_setobj(&value, outer);
    nodejs_script_output_value(x, &value);
    EXPECT_TRUE(called("0 3 head { \"array\" : [ 1, 2 ] } 9")) << ::testing::PrintToString(g_calls);
    // Both arrays still belong to the test after the output, and the inner one is freed separately
    // from the outer one that refers to it.
    object_free(outer);
    object_free(inner);

    console_capture console;
    // A count of 0 with no atoms must end in the console message; the null pointer shows that the
    // atoms are not read in that case.
    nodejs_script_schedule_output(x, 0, 0, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Node script tried to outlet an empty value"});
}

} // namespace

namespace {

TEST_F(NodejsScriptTest, npm_runs_the_given_program_in_the_scripts_folder)
{
    make_echo();
    // pwd for npm: what it prints is the folder it ran in.
    t_atom path = sym("/bin/pwd");
    object_attr_setvalueof(x_, gensym("npm_bin_path"), 1, &path);
    send("script", {sym("npm"), sym("-L")});
    // The program's closing line break appears as a backslash and n inside the JSON text, hence
    // the doubled backslash. The prefix ends with the quote after it, leaving the rest of the
    // reply open.
    EXPECT_TRUE(called_prefix(std::string("1 3 npm success { \"code\" : 0, \"stdout\" : \"") +
                              ZOV_NODESCRIPT_FIXTURES + "\\n\""))
        << ::testing::PrintToString(g_calls);
}

// Tells a rebuilt interface by its missing child: right after a step, no running process means
// that the interface was replaced.
TEST_F(NodejsScriptTest, saving_in_the_editor_and_a_watch_change_rebuild_the_interface)
{
    make_echo();
    auto *x = reinterpret_cast<t_nodejs_script *>(x_);
    struct step {
        const char *what;
        std::function<void()> act;
        bool rebuilds;
    };
    // The steps share one box, so their order matters: setting watch to 0 changes nothing only
    // while it still has its initial value, and the last step then really changes it to 1.
    const std::vector<step> steps = {
        {"saved into its own folder, unchanged",
         [&] { object_method(x_, gensym("textfile_eddidsave"), reinterpret_cast<void *>(1), nullptr); }, false},
        {"saved without a folder", [&] { object_method(x_, gensym("textfile_eddidsave"), nullptr, nullptr); }, true},
        {"closed unchanged", [&] { object_method(x_, gensym("textfile_edclose"), nullptr, nullptr); }, false},
        {"closed after okclose",
         [&] {
             // The same close as in the step before, which rebuilds nothing; the okclose ahead of
             // it makes the difference.
             object_method(x_, gensym("textfile_okclose"), nullptr, nullptr, nullptr);
             object_method(x_, gensym("textfile_edclose"), nullptr, nullptr);
         },
         true},
        {"watch set to its value", [&] { object_attr_setlong(x_, gensym("watch"), 0); }, false},
        {"watch changed", [&] { object_attr_setlong(x_, gensym("watch"), 1); }, true},
    };
    // A new interface has no child yet; the old one's child was stopped.
    for (const step &s : steps) {
        s.act();
        // Checked at once, without serving queues, so a rebuild has to happen within the call. The
        // interface is read from the box each time, because a rebuild replaces it.
        EXPECT_EQ(!node_child_process_interface_is_process_running(x->iface), s.rebuilds) << s.what;
        // Starts a child on the new interface, so that the next step again begins with one
        // running.
        if (!node_child_process_interface_is_process_running(x->iface)) {
            t_atom start = sym("start");
            object_method_typed(x_, gensym("script"), 1, &start, nullptr);
            ASSERT_TRUE(wait_until([&] {
                nodescript_test::serve_main_queues();
                return node_child_process_interface_is_process_running(x->iface);
            })) << s.what;
        }
    }
}

} // namespace

namespace {

// Sends one unnamed and one registered dictionary out of the left outlet. Both must arrive under
// names made for the occasion, which are gone afterwards, while the registered original keeps its
// own.
TEST_F(NodejsScriptTest, dictionaries_leave_as_fresh_names_released_after_the_output)
{
    t_atom args[] = {sym("@defer"), num(1)};
    x_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("nodejs.script"), 2, args));
    ASSERT_NE(x_, nullptr);
    ASSERT_EQ(outlet_add(outlet_nth(x_, 0), recorder_), 0);
    auto *x = reinterpret_cast<t_nodejs_script *>(x_);
    // SetUp empties only the rows, so the names are cleared here.
    g_names.clear();

    t_dictionary *value = dictionary_new();
    dictionary_appendlong(value, gensym("k"), 5);
    t_atom a;
    atom_setobj(&a, value);
    nodejs_script_output_value(x, &a);
    object_free(value); // the output holds its own copy

    t_dictionary *named = dictionary_new();
    dictionary_appendlong(named, gensym("n"), 6);
    t_symbol *name = gensym("n4z_named_out");
    dictobj_register(named, &name);
    t_atom pair[] = {sym("dictionary"), sym("n4z_named_out")};
    nodejs_script_schedule_output(x, 0, 2, pair);

    EXPECT_TRUE(called("dictionary { \"k\" : 5 }")) << ::testing::PrintToString(g_calls);
    EXPECT_TRUE(called("dictionary { \"n\" : 6 }")) << ::testing::PrintToString(g_calls);
    // One more round lets releases queued behind the last output run before the names are looked
    // up.
    nodescript_test::serve_main_queues();
    ASSERT_EQ(g_names.size(), 2u);
    for (t_symbol *seen : g_names) {
        EXPECT_NE(seen, name);
        // Null means that nothing is registered under the name any more. The sent name must also
        // differ from the original's, or releasing it would take the original away.
        EXPECT_EQ(dictobj_findregistered_retain(seen), nullptr) << seen->s_name;
    }
    // The named one itself is untouched.
    t_dictionary *still = dictobj_findregistered_retain(name);
    EXPECT_EQ(still, named);
    // The first release gives back the lookup just made, the second the test's own hold.
    dictobj_release(still);
    dictobj_release(named);
}

} // namespace

namespace {

// The calls recorded for the left outlet, in order.
std::vector<std::string> left_calls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<std::string> rows;
    // Status and standard output rows start with "1 " and are left out, so they cannot disturb the
    // comparison of order.
    for (const std::string &r : g_calls)
        if (r.rfind("0 ", 0) == 0)
            rows.push_back(r);
    return rows;
}

// More input than a socket's buffer holds at once reaches the script
// whole and in order, sent to a running script and queued at its start.
TEST_F(NodejsScriptTest, hundreds_of_messages_arrive_whole_and_in_order)
{
    constexpr long k_count = 3000;
    std::vector<std::string> expected;
    for (long i = 1; i <= k_count; ++i)
        expected.push_back("0 1 " + std::to_string(i));
    // The last message marks the end: with order kept, its arrival means that the 3000 numbers
    // before it have come or are lost.
    expected.push_back("0 1 done");
    // The first round floods a script that is fully up; the second begins as soon as the box
    // counts as running, so early messages may have to be queued.
    for (const bool at_start : {false, true}) {
        console_capture console;
        if (at_start) {
            ASSERT_TRUE(wait_until([] { return node_process_manager_isrunning(node_process_manager_singleton()); }));
            const std::string script = std::string(ZOV_NODESCRIPT_FIXTURES) + "/echo.js";
            make({sym(script.c_str())});
            ASSERT_NE(x_, nullptr);
            t_atom start = sym("start");
            object_method_typed(x_, gensym("script"), 1, &start, nullptr);
            // Running once the start reply came; its control connection may
            // still be coming up, and input waits for it.
            ASSERT_TRUE(wait_until([&] {
                nodescript_test::serve_main_queues();
                return object_attr_getlong(x_, gensym("running")) == 1;
            }));
        } else {
            make_echo();
        }
        {
            // SetUp runs once for both rounds. Without this, the "0 1 done" of the first round
            // would end the second round's wait at once.
            std::lock_guard<std::mutex> hold(g_lock);
            g_calls.clear();
        }
        for (long i = 1; i <= k_count; ++i)
            send("int", {num(i)});
        send("done", {});
        ASSERT_TRUE(called("0 1 done")) << "at start " << at_start;
        // Comparing the whole list catches a lost, doubled, split or reordered message alike.
        EXPECT_EQ(left_calls(), expected) << "at start " << at_start;
        EXPECT_EQ(console.texts(), std::vector<std::string>{}) << "at start " << at_start;
        object_free(x_);
        x_ = nullptr;
    }
}

} // namespace

