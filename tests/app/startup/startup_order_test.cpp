// The engine's start-up and shut-down as the zov program runs them headless:
// the timed steps appear in their fixed order, each closed by its time in
// milliseconds, and the steps of other forms or flags stay out.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The result of one program run. The status starts at -1, a value ends_normally rejects, so a
// program that never started can't pass for one that ended with 0.
struct headless_run {
    std::vector<std::string> texts; // trace rows, in order
    int status = -1;
};

// Runs the program once with a home and a log folder of its own, waits for its end, then reads the
// trace rows back from the log. The home, the folder and the changed environment are local
// objects, so they stay in place until the log has been read.
headless_run run_headless(const std::vector<std::string> &extra)
{
    zov_test::temp_home home;
    zov_test::temp_folder logs;
    // Both variables are set before start_program so that the child starts with them. The folder
    // is handed over with a closing slash.
    zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
    zov_test::scoped_env display("DISPLAY", nullptr);
    // The run must end without help and must log at trace level: the step rows have the level
    // "trace", and the loop below keeps no others.
    std::vector<std::string> args{"--quit-after", "0", "--log", "trace"};
    args.insert(args.end(), extra.begin(), extra.end());
    headless_run run;
    const pid_t pid = zov_test::start_program(args);
    // Returns the untouched defaults, status -1 and no texts, when no process was started. There
    // is then nothing to wait for and no log to read.
    if (pid <= 0)
        return run;
    // The log is read only after this wait, because the closing rows, that of zov_startup among
    // them, are written while the program still runs.
    run.status = zov_test::finish_program(pid, 60s);
    // Takes the log's name from the folder instead of assuming it. The emptiness check must come
    // first, since front() on an empty list is undefined; "zov.log" then serves as the name to
    // try.
    const std::string name = zov_test::folder_entries(logs.path()).empty()
                                 ? std::string("zov.log")
                                 : zov_test::folder_entries(logs.path()).front();
    for (const zov_test::log_line &line : zov_test::read_log(logs / name))
        if (line.level == "trace")
            run.texts.push_back(line.text);
    return run;
}

// The "->" rows that name a step, as "name(arg)".
std::vector<std::string> opened_steps(const std::vector<std::string> &texts)
{
    // Searching backwards from position 0 can match only at the very start of a row. "->
    // obfile_init()" gives "obfile_init()", while "translation_getpreferredlanguage-> code: ..."
    // has its arrow further in and is passed over.
    std::vector<std::string> steps;
    for (const std::string &text : texts)
        if (text.rfind("-> ", 0) == 0)
            steps.push_back(text.substr(3));
    return steps;
}

// True when every entry of wanted appears in have, in the same order.
bool in_order(const std::vector<std::string> &have, const std::vector<std::string> &wanted, std::string *missing)
{
    // The search moves forward only, and other entries may lie between the wanted ones. With have
    // a, b, c the list a, c succeeds, while c, a fails and reports a, because a lies before the
    // place already reached. An empty wanted list succeeds.
    auto at = have.begin();
    for (const std::string &w : wanted) {
        at = std::find(at, have.end(), w);
        // The name reported may still be somewhere in have, only too early. The pointer is written
        // on failure alone and must not be null.
        if (at == have.end()) {
            *missing = w;
            return false;
        }
        // Steps past the match, so that a name wanted twice needs two separate rows.
        ++at;
    }
    return true;
}

// The user-interface classes, each a step of its own, in this order.
const std::vector<std::string> k_ui_steps = {
    "jboxview_init", "jpatcher_syms_init", "mgraphics_initclass", "jgraphics_init", "patcherview_initjuce",
    "patcherview_initclass", "jwind_initclass", "jpatchline_initclass", "jpatchercontroller_initclass",
    "undomanager_initclass", "jsoundfile_initclass", "localize_init", "jnewobj_initclass", "fakeobject_init",
    "textfield_initclass", "jinlet_initclass", "joutlet_initclass", "clipboard_initclass", "zovwindow_initclass",
    "jglbox_initclass", "qd_initclass", "jbpatcher_initclass", "jclue_initclass", "jpopupholder_initclass",
    "jgraphics_tester_initclass", "jdatatest_initclass", "indexmap_initclass", "jdataview_initclass",
    "jdatatree_initclass", "jinspector_initclass", "jdrag_initclass", "wiretap_initclass", "unibrowser_initclass",
    "unibrowser_search_initclass", "unibrowser_communicator_initclass", "refbarwindow_initclass",
    "snapshotwindow_initclass", "ced_web_editor_initclass", "cedproxy_initclass", "jed_initclass",
    "drawercontroller_initclass", "jpreset_initclass", "boxlayer_initclass", "dovawind_initclass",
    "dependencylist_initclass", "dependency_initclass", "objdata_init", "querykind_initclass",
    "querylist_initclass", "refbar_initclass", "obc_initclass", "projectview_initclass",
    "jpluginwrapper_initclass", "jaudiowrapper_initclass", "jipcwrapper_initclass", "colorpanel_initclass",
    "markup_initclass", "dictionaryview_initclass", "helpover_initclass", "draglist_initclass",
    "toolbarmeterslider_initclass", "toolbarpexostatus_initclass", "toolbarsearchbar_initclass",
    "toolbartitle_initclass", "viewzoommenu_initclass", "patcherbrowser_initclass", "toolbartransport_initclass",
    "toolbarcpumeter_initclass", "toolbarquickrecord_initclass", "toolbarcalendar_initclass",
    "browsermodel_initclass", "results_initclass", "browserbarholder_initclass", "browsercategories_initclass",
    "playcircle_initclass", "photogrid2_initclass", "colorwell_initclass", "favoritesave_initclass",
    "projectsave_initclass", "svgcolor_initclass", "palettepopup_initclass", "collection_initclass",
    "lesson_initclass", "lessonwindow_initclass", "lessonbrowser_initclass", "closebutton_initclass",
    "calendargrid_initclass", "calendar_init", "calendarstream_initclass", "coloreditor_initclass",
    "colorpopup_initclass", "objectsearch_initclass", "objectcollection_initclass", "caption_initclass",
    "rectbar_initclass", "toolbarautosavesnapshot_initclass", "toolbarsnapshotmenu_initclass",
    "toolbaraudiopower_initclass", "toolbardebug_initclass", "jpatcher_registerfileformats", "jboxgroup_initclass",
    "tourguide_initclass", "jmidifile_initclass", "chooser_initclass", "toolbarpatcherviewmode_initclass",
    "valuepopup_initclass", "topbarextension_initclass", "sidebarextension_initclass"};

// Shares one program run among the tests of the suite, so the program is started once and not for
// each test. The tests only read the run; one that changed it would affect those after it.
class HeadlessStartup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run_ = new headless_run(run_headless({})); }
    static void TearDownTestSuite()
    {
        delete run_;
        run_ = nullptr;
    }
    // Null outside the suite's set-up and tear-down, so it may be used only from within the tests.
    static headless_run *run_;
};

headless_run *HeadlessStartup::run_ = nullptr;

TEST_F(HeadlessStartup, ends_normally)
{
    EXPECT_EQ(run_->status, 0);
}

TEST_F(HeadlessStartup, runs_the_steps_in_their_fixed_order)
{
    // Entries are compared with their brackets and argument, which keeps startup_load(init) apart
    // from startup_load(extensions). zov_startup stands without brackets because its rows are
    // logged that way. Steps not listed here may come in between, as the interface class steps do
    // after jpatcher_api_init().
    const std::vector<std::string> order = {
        // Early start-up.
        "eventcontext_begin()", "obfile_init()", "sketch_image_init()", "object_refpage_init()", "xmltree_init()",
        "param_hub_window_initclass()", "param_banks_window_initclass()", "parameter_map_window_initclass()",
        "project_init()", "filepreferences_initclass()", "remotezovpathsync_initclass()", "get_zovversion()",
        "translation_init()", "m_obj_init()", "preferences_defaults()", "global_eventnotifier_init()",
        "preferences_preload()", "path_initprefs()", "translation_initpaths()", "simpleprefs_init()",
        // Main start-up.
        "zov_startup", "path_copyexamples()", "path_tempfolder()", "xpcoll_init()", "fontinfo_init()",
        "fontmap_init()", "zovpcre_init()", "sched_ui_init()", "fileutils_init()", "boxcolor_init()",
        "zovdb_listener_init()", "jpatcher_kernel_syms_init()", "zov_patcher_init()", "jpatcher_api_init()",
        "filldemo_initclass()", "preferences_startup()",
        "onecopy_init()", "bitwrap_init()", "internals_initclass()", "startup_load(init)",
        "startup_load_from_packages(init)", "sysmidi_ui_initclass()", "sysmidi_createinstance()",
        "sysmidi_initdrivers()", "path_buildcache()", "packages_startup()", "cweb_initclass()",
        "startup_load(extensions)", "zovdb_startup()", "sysmenu_init()", "interface_init()",
        "startup_load_from_packages(extensions)", "snippet_init()", "defaults_startup()", "prototype_init5()",
        "zovdb_new()", "zovupdatechecker_init()", "avauthchecker_init()", "translation_getpreferredlanguage()",
        "eventcontext_end()", "path_setdefault()"};
    std::string missing;
    EXPECT_TRUE(in_order(opened_steps(run_->texts), order, &missing)) << "missing or out of order: " << missing;
}

TEST_F(HeadlessStartup, registers_every_interface_class_step_once_inside_its_own_step)
{
    // Each step opens and closes before the next opens, toolkit steps too
    // (headless they do nothing), all between the opening and the closing
    // of jpatcher_api_init.
    const std::regex closing(R"(<- (\w+)\(\): \d+\.\d{3}\s*)");
    std::vector<std::string> seen;
    // Stays false until the opening row of jpatcher_api_init, so rows before it are ignored. If
    // that row never came, seen would stay empty and the last comparison would fail.
    bool inside = false;
    // The name of the step now open, or empty between steps.
    std::string open;
    for (const std::string &text : run_->texts) {
        if (text == "-> jpatcher_api_init()") {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        std::smatch m;
        // The outer step's closing row has to be caught before the general case below, which would
        // otherwise compare it with the open step and add it to seen.
        if (std::regex_match(text, m, closing) && m[1] == "jpatcher_api_init")
            break;
        if (text.rfind("-> ", 0) == 0) {
            EXPECT_EQ(open, "") << "opened inside " << open << ": " << text;
            // The 5 characters are the leading "-> " and the trailing "()". "-> qd_initclass()"
            // has 17, so 12 are kept from position 3: "qd_initclass", the form in which the
            // closing pattern captures a name.
            open = text.substr(3, text.size() - 5);
        } else if (std::regex_match(text, m, closing)) {
            EXPECT_EQ(m[1].str(), open) << text;
            // A step counts only once its closing row has come.
            seen.push_back(open);
            open.clear();
        }
    }
    // Comparing the whole lists catches a step that is missing, extra, repeated or out of place.
    EXPECT_EQ(seen, k_ui_steps);
}

TEST_F(HeadlessStartup, registers_the_legacy_drawing_state_and_the_drawing_tester_at_their_places)
{
    // These are neighbours only in part: jbpatcher_initclass and jclue_initclass, for example, run
    // between qd_initclass and jpopupholder_initclass, and in_order passes over them.
    const std::vector<std::string> order = {"jglbox_initclass()", "qd_initclass()", "jpopupholder_initclass()",
                                            "jgraphics_tester_initclass()", "indexmap_initclass()"};
    std::string missing;
    EXPECT_TRUE(in_order(opened_steps(run_->texts), order, &missing)) << "missing or out of order: " << missing;
}

TEST_F(HeadlessStartup, leaves_out_the_steps_of_other_forms_and_flags)
{
    // Whole entries are compared below, so the startup_load steps that do run, with init and
    // extensions, don't count as startup_load(zov-startup).
    const std::vector<std::string> steps = opened_steps(run_->texts);
    // Flags 6: no console window, no second-phase folders; not a
    // stand-alone. (The toolkit steps log and do nothing.)
    for (const char *absent : {"zovwindow_mayshow()", "startup_load(zov-startup)", "single_open()", "jclue_show()"})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), absent), 0) << absent;
}

TEST_F(HeadlessStartup, closes_every_step_with_its_time_in_milliseconds)
{
    // The argument may be a file name ("sysmidi_trydriver(coremidi.zvo)").
    const std::regex closing(R"(<- (\w+)\(([^)]*)\): \d+\.\d{3})");
    // Closed steps are put together again as name(arg), the form opened_steps returns, so the two
    // lists can be compared. "<- path_tempfolder(): 0.120" becomes "path_tempfolder()".
    std::vector<std::string> closed;
    for (const std::string &text : run_->texts) {
        std::smatch m;
        if (std::regex_search(text, m, closing) && m.position(0) == 0)
            closed.push_back(m[1].str() + "(" + m[2].str() + ")");
    }
    for (const std::string &step : opened_steps(run_->texts)) {
        // Its closing row has no brackets and can't match the pattern above; it is looked for
        // separately below.
        if (step == "zov_startup")
            continue;
        EXPECT_NE(std::find(closed.begin(), closed.end(), step), closed.end()) << step;
    }
    const bool whole = std::any_of(run_->texts.begin(), run_->texts.end(), [](const std::string &t) {
        return std::regex_match(t, std::regex(R"(<- zov_startup: \d+\.\d{3}\s*)"));
    });
    EXPECT_TRUE(whole);
    // This row reports a value and isn't a step. It is found by its prefix because the rest
    // depends on the machine's language.
    const auto language = std::find_if(run_->texts.begin(), run_->texts.end(), [](const std::string &t) {
        return t.rfind("translation_getpreferredlanguage-> ", 0) == 0;
    });
    // Stops the test here when the row is absent, since the next check dereferences the iterator.
    ASSERT_NE(language, run_->texts.end());
    // The desktop's language: a language tag and its display name.
    EXPECT_TRUE(std::regex_match(
        *language, std::regex(R"(translation_getpreferredlanguage-> code: [a-z]{2,3}(-[A-Za-z0-9]+)*, name \S.*\s*)")))
        << *language;
}

} // namespace
