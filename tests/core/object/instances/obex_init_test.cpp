/*
 * Checks what object system start-up leaves behind, that running it again changes nothing, and
 * that its steps run in a fixed order. The first tests inspect the globals after kernel_init has
 * done its work in this process. The state before start-up can't be seen there, so the last test
 * runs this same executable again as a child with an environment variable set. The child probes
 * the early state and reports through its exit status, and the parent then reads the log the child
 * wrote.
 */
#include "core/object/instances/obex_init.h"

#include "core/object/classes/class.h"
#include "core/object/instances/obex.h"
#include "core/sched/timing/scheduler.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char **environ;

using zov_test::log_line;

namespace {

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The header comes first so that a pointer to the instance is also a pointer to its t_object.
struct old_box {
    t_object ob;
    t_atom_long n;
};

// Read by old_box_new at call time, so it must be set before an "oldbox" message is sent.
t_class *s_old_box_class = nullptr;

void *old_box_new(t_atom_long n)
{
    auto *x = static_cast<old_box *>(object_alloc(s_old_box_class));
    x->n = n;
    return x;
}

// The application lists the older box constructors under "#N" during
// static initialisation, as this does.
void add_old_constructors(t_class *c)
{
    class_addmethod(c, as_method(old_box_new), "oldbox", ATOM_LONG, 0);
}
// The comma expression makes the registration an initialiser, which runs before main and thus
// before kernel_init builds the receiver's class.
const bool s_hook_listed = (register_class_registration_hook("#N", add_old_constructors), true);

// The array of names is handed to the caller and freed here; the symbols in it are not.
long count_of(t_symbol *name_space)
{
    long n = 0;
    t_symbol **names = nullptr;
    class_namespace_getclassnames(name_space, &n, &names);
    sysmem_freeptr(names);
    return n;
}

class ObexInit : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(ObexInit, containers_come_first_and_are_registered)
{
    t_symbol *nobox = gensym("nobox");
    for (const char *name : {"linklist", "hashtab", "hashtab_entry", "obex_container", "method_object"}) {
        SCOPED_TRACE(name);
        t_class *c = class_findbyname(nobox, gensym(name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(class_namespace(c), nobox);
    }
    // The name-space tables were made after the table class existed.
    EXPECT_EQ(object_classname(_class_namespace), gensym("hashtab"));
    EXPECT_EQ(object_classname(class_namespace_fromsym(nobox)), gensym("hashtab"));
    // The dll class exists but is kept out of the name space, so it is reached through dll_class()
    // alone.
    EXPECT_EQ(class_findbyname(nobox, gensym("dll")), nullptr);
    EXPECT_NE(dll_class(), nullptr);
    EXPECT_NE(g_global_scheduler, nullptr);
    EXPECT_EQ(_obex_init, 1);
    EXPECT_EQ(_obex_init_complete, 1);
}

TEST_F(ObexInit, a_second_start_makes_nothing_twice)
{
    t_symbol *nobox = gensym("nobox");
    hashtab *name_spaces = _class_namespace;
    t_class *hashtab_class = class_findbyname(nobox, gensym("hashtab"));
    t_class *container = obex_container_class();
    t_class *dll = dll_class();
    t_object *scheduler = g_global_scheduler;
    t_object *receiver = g_zov_qnewobj;
    // A second run of the hooks would add "oldbox" again and raise this count.
    long classes = count_of(nobox);
    long receiver_methods = object_class(receiver)->c_messcount;

    EXPECT_EQ(obex_init(), 0);
    qnew_init();

    EXPECT_EQ(_class_namespace, name_spaces);
    EXPECT_EQ(class_findbyname(nobox, gensym("hashtab")), hashtab_class);
    EXPECT_EQ(obex_container_class(), container);
    EXPECT_EQ(dll_class(), dll);
    EXPECT_EQ(g_global_scheduler, scheduler);
    EXPECT_EQ(g_zov_qnewobj, receiver);
    EXPECT_EQ(count_of(nobox), classes);
    EXPECT_EQ(object_class(receiver)->c_messcount, receiver_methods) << "the hooks ran once";
}

TEST_F(ObexInit, the_new_object_receiver_makes_objects_by_its_hooked_constructors)
{
    s_old_box_class = class_new("old_box_for_receiver", nullptr, nullptr, sizeof(old_box), nullptr, 0);
    t_class *c = object_class(g_zov_qnewobj);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_sym, gensym("#N"));
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("#N")), c);
    // The class has no constructor function of its own; the receiver's messages do the making.
    EXPECT_EQ(c->c_newmess->m_fun, nullptr);
    EXPECT_EQ(c->c_newmess->m_type[0], ATOM_PRIVATE);

    t_atom five;
    atom_setlong(&five, 5);
    // Cleared first, so that the check below shows this message set it.
    g_zov_newest = nullptr;
    auto *x = static_cast<old_box *>(typedmess(g_zov_qnewobj, gensym("oldbox"), 1, &five));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->n, 5);
    EXPECT_EQ(g_zov_newest, &x->ob);
    object_free(x);
    class_free(s_old_box_class);
}

// The steps that run before anything of the object system exists can only
// be seen in a process of their own, started with "--log" so that the log
// takes the trace lines of every step.
constexpr const char *kChildVariable = "ZOV_OBEX_INIT_TEST_CHILD";

t_class *s_early_class = nullptr;

// Runs in the child and returns a bit for each failed check, so that one exit status can carry
// several: 5 means that 1 and 4 failed. The order is the point: the class and its first object are
// made before zov_core_init.
int early_start_in_this_process()
{
    int failures = 0;
    t_object *x = nullptr;
    {
        zov_test::log_session log({"--log"});
        mess_init();
        s_early_class = class_new("early", nullptr, nullptr, sizeof(t_object) + sizeof(void *), nullptr, 0);
        // Puts the table pointer right behind the header, in the extra pointer's worth of space
        // asked for above.
        s_early_class->c_obexoffset = sizeof(t_object);
        x = static_cast<t_object *>(object_alloc(s_early_class));
        if (!x || x->o_magic != OB_MAGIC || object_obex_get(x))
            failures |= 1;
        if (log.finish() != std::vector<log_line>{{"info", "trying to do this too early"}})
            failures |= 2;
    }
    zov_core_init(ZOV_TARGET_RUNTIME);
    // The same class now gives its object a table, so the earlier lack was due to the timing and
    // not to the class.
    auto *y = static_cast<t_object *>(object_alloc(s_early_class));
    if (!object_obex_get(y))
        failures |= 4;
    object_free(y);
    object_free(x);
    zov_core_deinit();
    return failures;
}

// Gives the child's exit status, or -1 when it could not be started or did not exit normally. Real
// statuses are 0 to 255, so the two can't be confused.
int run_child(const std::string &log_folder)
{
    std::string exe = "/proc/self/exe";
    // Limits the child to the one suite that looks at the variable; the other tests would start
    // the kernel first.
    std::string filter = "--gtest_filter=ObexInitFreshProcess.*";
    std::string logflag = "--log";
    char *argv[] = {exe.data(), filter.data(), logflag.data(), nullptr};
    // The new log folder replaces an inherited one, which the loop leaves out; 15 is the length of
    // "ZOV_LOG_FOLDER=".
    std::vector<std::string> env_text = {std::string(kChildVariable) + "=1", "ZOV_LOG_FOLDER=" + log_folder};
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "ZOV_LOG_FOLDER=", 15) != 0)
            env_text.emplace_back(*e);
    // These pointers lead into the strings of env_text, so they are taken once that vector has
    // stopped growing; a later reallocation could move the characters.
    std::vector<char *> env;
    for (std::string &s : env_text)
        env.push_back(s.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(ObexInitFreshProcess, logs_every_step_and_gives_no_extension_before_the_object_system)
{
    // Must come before the spawn: without this exit the child would start a child of its own, and
    // so on.
    if (std::getenv(kChildVariable))
        std::exit(early_start_in_this_process());

    zov_test::temp_folder logs;
    ASSERT_EQ(run_child(logs.path()), 0) << "1: an early object got a table or no header, 2: no \"too early\" "
                                            "line, 4: no table after start-up";

    std::vector<log_line> lines = zov_test::read_log(logs / (zov_test::executable_name() + ".log"));
    // The group captures the step's name: "-> obex_init()" opens obex_init and "<- obex_init():
    // 0.123" closes it.
    const std::regex enter(R"(-> ([a-z_]+)\(\))"), leave(R"(<- ([a-z_]+)\(\): [0-9]+\.[0-9]{3})");
    std::vector<std::string> steps;
    std::string open;
    for (const log_line &l : lines) {
        std::smatch m;
        if (std::regex_match(l.text, m, enter)) {
            EXPECT_EQ(l.level, "trace");
            EXPECT_EQ(open, "") << "steps do not nest";
            open = m[1];
        } else if (std::regex_match(l.text, m, leave)) {
            EXPECT_EQ(l.level, "trace");
            EXPECT_EQ(m[1], open) << "each step ends before the next begins";
            steps.push_back(open);
            open.clear();
        }
    }
    EXPECT_EQ(open, "");
    // Later steps may be added between these; these keep their order.
    const std::vector<std::string> ordered = {"path_getappfileref", "utils_init", "obex_init", "qnew_init"};
    // Counts how far the expected names turn up in order, passing over others. For
    // path_getappfileref, extra, utils_init, obex_init, qnew_init it ends at 4; with obex_init
    // ahead of utils_init it would stop at 2.
    size_t next = 0;
    for (const std::string &s : steps)
        if (next < ordered.size() && s == ordered[next])
            ++next;
    EXPECT_EQ(next, ordered.size()) << "steps logged: " << testing::PrintToString(steps);
}

}
