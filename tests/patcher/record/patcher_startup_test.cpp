// The patcher model's start-up steps: their order as the trace shows them,
// and the safe-mode line.
#include "patcher/record/jpatcher.h"

#include "core/object/interfaces/logging_support.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What one start-up run logged, sorted into two lists; lines that fit neither are dropped.
struct startup_trace {
    std::vector<std::string> steps; // "-> name()" lines, in order
    std::vector<std::string> info;  // info lines
};

// The kernel's own log stays the default one while it runs: end it, so the
// trace lines reach this session's.
startup_trace run_startup(long safemode)
{
    zov_test::kernel_init();
    logging_shutdown();
    // Trace level is needed, since the "-> " step lines are trace output.
    zov_test::log_session log({"--log", "trace"});
    // The flag is global and must be set before the init calls that read it. It goes back to 0
    // after them, so later tests in this process start in normal mode.
    g_zov_safemode = safemode;
    zov_patcher_early_init();
    zov_patcher_init();
    zov_patcher_internals_init();
    g_zov_safemode = 0;
    startup_trace out;
    for (const zov_test::log_line &line : log.finish()) {
        // The prefix is tested before the level, so a step line counts as a step whatever its
        // level. Cutting 3 characters turns "-> style_initclass()" into "style_initclass()".
        if (line.text.starts_with("-> "))
            out.steps.push_back(line.text.substr(3));
        else if (line.level == "info")
            out.info.push_back(line.text);
    }
    return out;
}

// Matches part of a line, so text around the wanted words does not matter.
bool has(const std::vector<std::string> &lines, const std::string &text)
{
    for (const std::string &l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(patcher_startup, runs_its_steps_in_order_and_tells_of_safe_mode_only_in_it)
{
    startup_trace normal = run_startup(0);
    const std::vector<std::string> expected = {
        "parameter_init()",   "style_initclass()",          "jpatcher_initclass()",
        "parameter_map_init()", "jbogus_initclass()",       "jnewobj_initclass()",    "jmessage_initclass()",
        "jinlet_initclass()",   "joutlet_initclass()",      "jcolor_initclass()",
        "jcolorlistener_initclass()", "loadbang_initclass()", "pvar_initclass()", "textfile_initclass()",
        "themecolor_initclass()", "thispatcher_initclass()",
    };
    // Steps outside the expected list are dropped and the rest compared as a whole. A missing,
    // repeated or moved step fails, while additional other steps do not.
    std::vector<std::string> ours;
    for (const std::string &s : normal.steps)
        if (std::find(expected.begin(), expected.end(), s) != expected.end())
            ours.push_back(s);
    EXPECT_EQ(ours, expected);
    EXPECT_FALSE(has(normal.info, "safemode"));

    // Runs every step a second time in the same process, so start-up has to cope with being
    // repeated.
    startup_trace safe = run_startup(1);
    EXPECT_TRUE(has(safe.info, "Zov: safemode enabled"));
}

TEST(patcher_startup, the_patcher_class_answers_the_old_box_records_and_the_receiver_the_old_records)
{
    zov_test::kernel_init();
    zov_patcher_init();
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    // zgetfn only looks the method up and does not call it, so no box is made here.
    for (const char *name : {"button", "toggle", "slider", "message", "newobj", "newex", "comment", "number",
                             "flonum", "inlet", "outlet", "user", "bpatcher", "vpicture", "preset"})
        EXPECT_NE(zgetfn(p, gensym(name)), nullptr) << name;
    for (const char *name : {"vpatcher", "vpreset", "picture", "comlet", "vtable"})
        EXPECT_NE(zgetfn(g_zov_qnewobj, gensym(name)), nullptr) << name;
    // Messages addressed to the symbol "#N" go to whatever its s_thing points at, which must be
    // this receiver.
    EXPECT_EQ(gensym("#N")->s_thing, g_zov_qnewobj);
    object_free(p);
}

}
