/*
 * Tests kernel start-up and shutdown, the binding of the matrix engine's entries and the freeing
 * of the reference page loader. Start-up needs a new process, so run_child runs this same binary
 * with the flags in an environment variable; there child_entry finds them, starts the kernel and
 * exits with a bit mask before the rest of the test runs. The parent reads the mask from the exit
 * status, and the steps from the child's log file. The other tests share one kernel started in the
 * parent process.
 */
#include "core/object/interfaces/zov_core_init.h"

#include "core/object/classes/external_load.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using zov_test::log_line;

namespace {

// Start-up can only be watched in a process of its own: the child starts
// the kernel with the flags it is given and answers through its exit code.
constexpr const char *kChildFlags = "ZOV_CORE_INIT_TEST_FLAGS";

// Bits, so that one exit status can carry several answers: a target that is both editor and ZFD
// gives 1 | 2 = 3, and a binding mismatch on top would make it 11.
enum child_answer {
    ANSWER_EDITOR = 1,
    ANSWER_ZFD = 2,
    ANSWER_FLAGS_DIFFER = 4,
    ANSWER_BINDINGS_DIFFER = 8,
};

int start_in_this_process(long flags)
{
    zov_core_init(flags);
    int answer = 0;
    long editor = zov_core_is_zov_target_editor();
    long zfd = zov_core_is_zov_target_zfd();
    if (editor)
        answer |= ANSWER_EDITOR;
    if (zfd)
        answer |= ANSWER_ZFD;
    if (zov_target_flags_get() != static_cast<unsigned int>(flags))
        answer |= ANSWER_FLAGS_DIFFER;
    // The symbol's s_thing holds a function pointer, so this call is valid only after
    // zov_core_init has bound the name.
    auto bound = [](const char *name) { return reinterpret_cast<long (*)()>(gensym(name)->s_thing)(); };
    if (bound("##is_zov_target_editor##") != editor || bound("##is_zov_target_zfd##") != zfd)
        answer |= ANSWER_BINDINGS_DIFFER;
    obex_shutdown();
    zov_core_deinit();
    return answer;
}

// Returns the child's exit status, 0 to 255, or -1 if it could not be spawned or did not exit
// normally.
int run_child(long flags, bool log, const std::string &log_folder)
{
    // Linux resolves this link to the running binary, so parent and child are the same build.
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=ZovCoreInitFreshProcess.*";
    std::string logflag = "--log";
    std::vector<char *> argv = {exe.data(), filter.data()};
    if (log)
        argv.push_back(logflag.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = {std::string(kChildFlags) + "=" + std::to_string(flags),
                                         "ZOV_LOG_FOLDER=" + log_folder};
    // An inherited folder is left out so that the child sees a single ZOV_LOG_FOLDER; 15 is the
    // length of that prefix with its equals sign.
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "ZOV_LOG_FOLDER=", 15) != 0)
            env_text.emplace_back(*e);
    // Pointers are taken only once env_text is complete, because growing the vector moves its
    // strings and can leave earlier data() pointers dangling.
    std::vector<char *> env;
    for (std::string &s : env_text)
        env.push_back(s.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs as the child when the flags are set in the environment.
void child_entry()
{
    // In the parent the variable is unset and the test carries on. In the child this does not
    // return, so only the first test the filter selects ever begins.
    if (const char *flags = std::getenv(kChildFlags))
        std::exit(start_in_this_process(std::strtol(flags, nullptr, 10)));
}

TEST(ZovCoreInitFreshProcess, logs_every_step_before_and_after_in_order)
{
    child_entry();
    zov_test::temp_folder logs;
    ASSERT_EQ(run_child(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME, true, logs.path()), 0);

    std::vector<log_line> lines = zov_test::read_log(logs / (zov_test::executable_name() + ".log"));
    // These match pairs such as "-> path_init()" and "<- path_init(): 0.125"; group 1 is the
    // step's name.
    const std::regex enter(R"(-> ([a-z_]+)\(\))"), leave(R"(<- ([a-z_]+)\(\): [0-9]+\.[0-9]{3})");
    std::vector<std::string> steps;
    // Name of the step now running, empty between steps. A step that starts and never ends is
    // caught by the check after the loop.
    std::string open;
    bool started = false, quit = false;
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
        } else if (l.text.rfind("Zov is starting: Version ", 0) == 0) {
            EXPECT_EQ(l.level, "info");
            EXPECT_TRUE(steps.empty()) << "announced before the steps";
            started = true;
        } else if (l.text == "Zov is quitting") {
            EXPECT_EQ(l.level, "trace");
            quit = true;
        }
    }
    EXPECT_EQ(open, "");
    EXPECT_TRUE(started);
    EXPECT_TRUE(quit);
    // The whole sequence is compared, so adding, removing or moving a logged start-up step means
    // changing this list too.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "path_getappfileref", "utils_init", "defer_init", "obex_init", "weakptr_initclass",
                         "qnew_init", "globalsymbol_initclass", "charset_init", "jsonreader_initclass",
                         "jsonwriter_initclass", "inletoutlet_init", "msg_stack_init", "fileformat_init", "path_init",
                         "eventcontext_startup", "sched_init", "syscrypto_init", "itm_initclass", "sysmidi_initclass",
                         "jmidifile_initclass", "proxy_initclass", "sched_start", "eventreporter_init",
                         "jpatcher_kernel_syms_init"}));
}

TEST(ZovCoreInitFreshProcess, answers_the_target_flag_queries)
{
    child_entry();
    struct row {
        long flags;
        int expected;
    };
    const row rows[] = {
        {ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME, 0},
        {ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME | ZOV_TARGET_SERVER, 0},
        {ZOV_TARGET_EDITOR_NODB, ANSWER_EDITOR},
        {ZOV_TARGET_EDITOR, ANSWER_EDITOR},
        {ZOV_TARGET_ZFD | ZOV_TARGET_RUNTIME, ANSWER_ZFD},
        {ZOV_TARGET_ZFD | ZOV_TARGET_EDITOR, ANSWER_EDITOR | ANSWER_ZFD},
        {ZOV_TARGET_PLUGIN, 0},
    };
    zov_test::temp_folder logs;
    for (const row &r : rows)
        EXPECT_EQ(run_child(r.flags, false, logs.path()), r.expected) << "flags " << r.flags;
}

class ZovCoreInit : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(ZovCoreInit, start_up_registers_the_midi_driver_class)
{
    // The test creates no such class itself, so finding it shows that start-up registered it.
    t_class *c = class_findbyname(gensym("nobox"), gensym("sysmidi"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_namespace(c), gensym("nobox"));
}

struct engine {
    t_object ob;
};

// Serves only as an address to compare; nothing here calls it.
void *engine_entry(engine *)
{
    return nullptr;
}

// Builds a class whose methods are the first names in the list, as many as entries says. That must
// not exceed the length of the list, which the loop does not check.
t_class *engine_class(const char *name, int entries)
{
    static const char *const names[] = {
        "exp_vdr_object_getmethod",           "exp_vdr_object_findregistered",   "exp_zov_vdr_obex_vdrob_get",
        "exp_zov_vdr_method_is_attr",         "exp_zov_vdr_method_is_undocumented",
        "exp_zov_vdr_method_is_groupreference", "exp_zov_vdr_obex_attrlist_get", "exp_vdr_mop_ioproc_tosym",
        "exp_zov_vdr_classex_get",            "exp_zov_defer_method",            "exp_zov_vdr_usurp_method",
    };
    t_class *c = class_new(name, nullptr, nullptr, sizeof(engine), nullptr, 0);
    // The last entries are the ones left out.
    for (int i = 0; i < entries; ++i)
        class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(engine_entry)), names[i],
                        ATOM_PRIVATE, 0);
    return c;
}

TEST_F(ZovCoreInit, binds_the_matrix_engine_only_when_every_entry_is_found)
{
    t_symbol *vidra = gensym("vidra");
    EXPECT_EQ(obex_vdr_init(), 0) << "no engine";
    EXPECT_EQ(obex_vdr_entry(VDR_USURP_METHOD), nullptr);

    // Only the last name is absent, yet VDR_OBJECT_GETMETHOD, whose method is present, must stay
    // null too: binding is all or nothing.
    t_class *partial = engine_class("zovtest_partial_engine", VDR_ENTRY_COUNT - 1);
    auto *missing_one = static_cast<t_object *>(object_alloc(partial));
    vidra->s_thing = missing_one;
    EXPECT_EQ(obex_vdr_init(), 0) << "an entry is missing";
    EXPECT_EQ(obex_vdr_entry(VDR_OBJECT_GETMETHOD), nullptr);

    t_class *full = engine_class("zovtest_full_engine", VDR_ENTRY_COUNT);
    auto *complete = static_cast<t_object *>(object_alloc(full));
    vidra->s_thing = complete;
    EXPECT_EQ(obex_vdr_init(), 1) << "asked again later";
    const method entry = reinterpret_cast<method>(reinterpret_cast<void (*)()>(engine_entry));
    for (int i = 0; i < VDR_ENTRY_COUNT; ++i)
        EXPECT_EQ(obex_vdr_entry(static_cast<obex_vdr_entry_index>(i)), entry) << i;

    // The binding outlasts the symbol's link to the engine, so the checks that expect no engine
    // have to come first in this test.
    vidra->s_thing = nullptr;
    EXPECT_EQ(obex_vdr_init(), 1) << "once bound it stays bound";
    object_free(missing_one);
    object_free(complete);
    class_free(partial);
    class_free(full);
}

TEST_F(ZovCoreInit, shut_down_frees_the_reference_page_loader)
{
    t_class *c = class_new("zovtest_shutdown_box", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Queueing a class gives obex_shutdown a loader to free; the 0 from the direct loader shutdown
    // that follows then says nothing was left.
    class_ref_loader_enqueue(c);
    EXPECT_EQ(obex_shutdown(), 0);
    EXPECT_EQ(class_ref_loader_shutdown(), 0) << "already freed";
    EXPECT_EQ(obex_shutdown(), 0) << "the parameter state's result";
    // Freed last, since the loader was handed this class.
    class_free(c);
}

}
