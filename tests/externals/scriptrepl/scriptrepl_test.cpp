// The console's "js" target over a stand-in engine class "v8" that keeps the
// texts it is given and answers "=" and the text: commands typed at the
// command line reach one engine per patcher (or the global one) and their
// results go to the receiver, the result object or the console.
#include "scriptrepl.h"

#include "core/sched/timing/sched_testing.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/port_recorder.h"
#include "ui/console/genericrepl.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The object header must stay the first member, because the engine is handled through both engine
// and t_object pointers.
struct engine {
    t_object ob;
    t_object *zovpatcher;
};

// The engine's methods are plain functions called by the kernel, with no test object at hand, so
// what they record is global.
std::vector<std::string> g_evaluated;
// SetUp does not clear this list, because engines live on from one test to the next. Tests
// therefore compare its size with the size at their start.
std::vector<engine *> g_engines;
std::string g_answer_prefix = "=";

// Casts a function of any signature to the kernel's method type, going through void (*)() as a
// neutral step. The real signature is lost, so the caller must pass exactly the arguments f takes.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The result is handed back through a pointer in memory from sysmem_newptr, which from then on
// belongs to the caller; this function keeps no hold on it.
void engine_execstring(engine *x, const char *code, char **result)
{
    g_evaluated.push_back(code);
    const std::string answer = g_answer_prefix + code;
    *result = static_cast<char *>(sysmem_newptr(static_cast<long>(answer.size() + 1)));
    // The extra byte copies the terminating zero along with the text.
    std::memcpy(*result, answer.c_str(), answer.size() + 1);
    (void)x;
}

void *engine_new(t_symbol *, long, t_atom *)
{
    // Looked up at the first construction, by which time the class has been registered, and kept
    // for later ones.
    static t_class *c = class_findbyname(gensym("box"), gensym("v8"));
    auto *x = static_cast<engine *>(object_alloc(c));
    // Null marks an engine without a patcher; the tests read this field to see which patcher an
    // engine was given.
    x->zovpatcher = nullptr;
    g_engines.push_back(x);
    return x;
}

void register_engine_class()
{
    t_class *c = class_new("v8", as_method(engine_new), nullptr, sizeof(engine), nullptr, ATOM_VARARGS, 0);
    // ATOM_PRIVATE passes the arguments through untyped, which the char ** for the result needs.
    class_addmethod(c, as_method(engine_execstring), "execstring", ATOM_PRIVATE, 0);
    // Makes the field settable by name, so the code under test needs no knowledge of this struct.
    class_addattr(c, attr_offset_new("zovpatcher", gensym("object"), 0, nullptr, nullptr, offsetof(engine, zovpatcher)));
    class_register(gensym("box"), c);
}

// The result object of a command: "replresult" with the text.
std::vector<std::string> g_results;
void result_replresult(t_object *, const char *text)
{
    g_results.push_back(text);
}

t_object *new_result_object()
{
    // The lambda runs once, at the first call, so the class is registered a single time however
    // many objects are made.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_replresult", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, as_method(result_replresult), "replresult", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

class ScriptReplTest : public ::testing::Test {
protected:
    // The kernel comes first, since the classes are registered with it. The engine class is
    // registered before the target, so "v8" exists whenever the target looks for it.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_testing_begin();
        genericrepl_initclass();
        register_engine_class();
        scriptrepl_initclass();
    }
    static void TearDownTestSuite() { sched_testing_end(); }
    void SetUp() override
    {
        // Only the records of a single test are reset; the engines and the target's table carry
        // over.
        g_evaluated.clear();
        g_results.clear();
        g_answer_prefix = "=";
    }
    // A line typed at the command line, as the console hands it over.
    static void type(const char *line, t_object *patcher = nullptr, t_object *receiver = nullptr,
                     t_object *reply = nullptr)
    {
        // The console's object is found through the symbol it is bound to, so
        // genericrepl_initclass must have run.
        genericrepl_exec(static_cast<t_object *>(gensym("##genericrepl##")->s_thing), patcher, nullptr, line,
                         receiver, nullptr, reply);
    }
};

TEST_F(ScriptReplTest, it_is_the_js_target_of_the_console)
{
    auto *targets = static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing);
    ASSERT_NE(targets, nullptr);
    void *found = nullptr;
    // hashtab_lookup returns 0 when the key is found.
    ASSERT_EQ(hashtab_lookup(targets, gensym("js"), &found), 0);
    EXPECT_EQ(found, scriptrepl_instance());

    t_symbol *name = nullptr, *icon = nullptr, *label = nullptr;
    // Starts at a value other than 0, so the check below proves that the method wrote it.
    long fixed = 5;
    object_method(scriptrepl_instance(), gensym("getshortcutinfo"), gensym("js"), &name, &icon, &label, &fixed);
    EXPECT_EQ(name, gensym("js"));
    EXPECT_EQ(icon, gensym(""));
    EXPECT_EQ(label, gensym("Evaluate Javascript"));
    EXPECT_EQ(fixed, 0);
}

TEST_F(ScriptReplTest, the_text_after_js_goes_to_the_global_engine_and_its_result_is_posted)
{
    zov_test::console_capture console;
    const size_t before = g_engines.size();
    type("js 1+1");
    type("js 2*3");
    // Only the word "js" is taken off; the space after it stays in the text the engine gets.
    EXPECT_EQ(g_evaluated, (std::vector<std::string>{" 1+1", " 2*3"}));
    // An earlier test may already have made the global engine, so one more is expected only when
    // the list was empty.
    EXPECT_EQ(g_engines.size(), before + (before == 0 ? 1u : 0u)) << "one global engine, made on first use";
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"= 1+1", "= 2*3"}));
    EXPECT_EQ(g_engines.front()->zovpatcher, nullptr);
}

TEST_F(ScriptReplTest, a_result_with_percent_signs_is_posted_unchanged)
{
    zov_test::console_capture console;
    // Used as a format string, this text would make the console read arguments that do not exist.
    // The two spaces in the expected line are the prefix's last one and the one before "x".
    g_answer_prefix = "100%d %s ";
    type("js x");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"100%d %s  x"}));
}

TEST_F(ScriptReplTest, a_result_goes_to_the_result_object_or_the_receiver_first)
{
    zov_test::console_capture console;
    t_object *reply = new_result_object();
    type("js a", nullptr, nullptr, reply);
    EXPECT_EQ(g_results, (std::vector<std::string>{"= a"}));

    // The receiver takes the result text as a message.
    zov_test::port_ob *receiver = zov_test::port_new("receiver", zov_test::PORT_ALL);
    zov_test::g_port_log.clear();
    // Makes the result read as a message: "hello " and " 5" join to the name hello with the
    // argument 5. The log shows them with one space, so the text was split into atoms on the way.
    g_answer_prefix = "hello ";
    type("js 5", nullptr, &receiver->ob, reply);
    EXPECT_EQ(zov_test::g_port_log, (std::vector<std::string>{"receiver hello 5"}));
    // The one entry is still that of "js a"; the second command added none although it had a
    // result object too.
    EXPECT_EQ(g_results.size(), 1u) << "the receiver wins over the result object";
    EXPECT_TRUE(console.texts().empty());
    object_free(receiver);
    object_free(reply);
}

TEST_F(ScriptReplTest, each_patcher_has_its_own_engine_until_it_is_forgotten)
{
    t_object *patcher = new_result_object(); // any object stands for a patcher here
    t_object *other = new_result_object();
    const size_t before = g_engines.size();
    type("js one", patcher);
    type("js two", patcher);
    // Two commands but one new engine: the second found the first one's by its patcher.
    ASSERT_EQ(g_engines.size(), before + 1);
    engine *first = g_engines.back();
    EXPECT_EQ(first->zovpatcher, patcher);
    type("js three", other);
    ASSERT_EQ(g_engines.size(), before + 2);
    EXPECT_EQ(g_engines.back()->zovpatcher, other);

    // Forgets the patcher's engine without freeing it, so the next command for the same patcher
    // makes a new one.
    object_method(scriptrepl_instance(), gensym("freerepl"), patcher);
    type("js four", patcher);
    ASSERT_EQ(g_engines.size(), before + 3);
    EXPECT_EQ(g_engines.back()->zovpatcher, patcher);
    EXPECT_EQ(g_evaluated, (std::vector<std::string>{" one", " two", " three", " four"}));
    // The table never freed the forgotten engine.
    EXPECT_TRUE(object_valid(first));
    // Once forgotten, the engine has no other owner here, so the test frees it.
    object_free(first);
    object_free(patcher);
    object_free(other);
}

TEST_F(ScriptReplTest, a_command_from_another_thread_runs_on_the_main_thread)
{
    zov_test::console_capture console;
    // The join makes sure the call has returned before the checks, so the empty list below means
    // the command was deferred and not merely slow.
    std::thread([] { type("js later"); }).join();
    EXPECT_TRUE(g_evaluated.empty());
    // Runs what was queued for the main thread; only then does the engine see the text, which must
    // have been kept beyond the end of the calling thread.
    EXPECT_TRUE(sched_testing_pump());
    EXPECT_EQ(g_evaluated, (std::vector<std::string>{" later"}));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"= later"}));
}

}
