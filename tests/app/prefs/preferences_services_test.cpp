// Preferences that reach services: the graphics engine asks to restart once
// the video engine runs and the GL engine follows it, the plug-in scan
// button starts a full scan only from rest, syntax colouring disables the
// boxes' own text colour, and path preferences keep only what exists as
// the right kind.
#include "app/dialogs/alerts.h"
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"

#include "core/object/classes/attr_args.h"
#include "ui/newobj/jnewobj.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/notify_listener.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by cancel_alert and emptied in SetUp, so a test sees just the requests it caused itself.
std::vector<alert_request> s_alerts;

// Takes the place of the alert window: it records the request and answers at once. The result is
// an index into the request's labels, where 0 is "OK" and 1 is "Cancel".
int cancel_alert(const alert_request &r)
{
    s_alerts.push_back(r);
    return 1; // "Cancel"
}

std::vector<std::string> s_scans;

// Records one entry for each call. The count is tested before the atom is read, so a call without
// arguments gives "?" and does not touch av.
void fullscan(long ac, t_atom *av)
{
    s_scans.push_back(ac == 1 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name : "?");
}

std::vector<std::string> s_pexo_settings;

// A null text is recorded as an empty one, because a std::string may not be built from a null
// pointer.
void pexo_setpreferences(const char *json)
{
    s_pexo_settings.push_back(json ? json : "");
}

class preferences_services_test : public ::testing::Test {
protected:
    // Runs once for the whole suite. The application object and its attributes then live on from
    // test to test, which is why TearDown has to put the defaults back.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        jnewobj_initclass();
        m_obj_init();
        preferences_defaults();
    }
    void SetUp() override
    {
        s_alerts.clear();
        s_scans.clear();
        s_pexo_settings.clear();
        alerts_setpresenters(cancel_alert, nullptr);
    }
    void TearDown() override
    {
        // The presenters and both bindings are taken away before the defaults are set again, so
        // that this reset does not call the functions above.
        alerts_setpresenters(nullptr, nullptr);
        gensym("##setplugpath_fullscan##")->s_thing = nullptr;
        gensym("##pexo_setpreferences##")->s_thing = nullptr;
        preferences_defaults();
    }
    static t_object *app() { return zov_instance(); }
    // A missing symbol reads as "(null)" and an empty one as "", so an expectation of "" cannot be
    // met by an attribute that holds no symbol.
    static std::string sym_of(const char *key)
    {
        t_symbol *s = object_attr_getsym(app(), gensym(key));
        return s ? s->s_name : "(null)";
    }
    // The atoms are taken by value because the call needs a pointer to atoms it may change. An
    // empty list passes a count of 0, which the tests use for "no value given".
    static void set(const char *key, std::vector<t_atom> atoms)
    {
        object_attr_setvalueof(app(), gensym(key), static_cast<long>(atoms.size()), atoms.data());
    }
    static t_atom S(const std::string &s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s.c_str()));
        return a;
    }
    static t_atom L(t_atom_long v)
    {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    }

    zov_test::temp_home home;
};

TEST_F(preferences_services_test, the_gl_engine_follows_the_graphics_engine_and_ignores_its_own_values)
{
    // With the default preferences a box that needs the core engine finds it.
    EXPECT_EQ(sym_of("gfxengine"), "glcore");
    EXPECT_EQ(sym_of("glengine"), "gl3");
    EXPECT_EQ(preferences_getsym("glengine"), gensym("gl3"));

    // The rows build on each other. The first moves both engines to gl2; the second then asks for
    // gl3 through glengine and must still read gl2, since that value follows gfxengine alone. The
    // last two repeat this the other way round, with glcore giving gl3. Changing the order changes
    // what the glengine rows prove.
    const struct {
        const char *key;
        const char *value;
        const char *gfxengine;
        const char *glengine;
    } rows[] = {
        {"gfxengine", "gl2", "gl2", "gl2"},
        {"glengine", "gl3", "gl2", "gl2"},
        {"gfxengine", "glcore", "glcore", "gl3"},
        {"glengine", "gl2", "glcore", "gl3"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + r.value);
        set(r.key, {S(r.value)});
        EXPECT_EQ(sym_of("gfxengine"), r.gfxengine);
        EXPECT_EQ(sym_of("glengine"), r.glengine);
    }
    // Nothing asks to restart while the video engine is not loaded.
    EXPECT_TRUE(s_alerts.empty());
}

TEST_F(preferences_services_test, changing_the_graphics_engine_asks_to_restart_once_the_video_engine_runs)
{
    // The first half needs the class to be absent. The class registered further down is not
    // removed again in this test, so the silent change has to come before it.
    ASSERT_EQ(class_getifloaded(gensym("vidra"), gensym("vdr_window")), nullptr);
    zov_test::console_capture quiet;
    set("gfxengine", {S("gl2")});
    EXPECT_TRUE(s_alerts.empty());
    EXPECT_TRUE(quiet.texts().empty());

    // Stands in for the video engine's window class.
    t_class *c = class_new("vdr_window", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_EQ(class_register(gensym("vidra"), c), ERR_NONE);
    // A second capture, started once the class is registered, holds just the line printed for the
    // change to glcore.
    zov_test::console_capture console;
    set("gfxengine", {S("glcore")});
    // Asserted and not merely expected, because the lines below index the first request.
    ASSERT_EQ(s_alerts.size(), 1u);
    EXPECT_STREQ(s_alerts[0].message, "Restart Zov?");
    EXPECT_STREQ(s_alerts[0].explanation, "Restart Zov to change graphics engine");
    EXPECT_STREQ(s_alerts[0].labels[0], "OK");
    EXPECT_STREQ(s_alerts[0].labels[1], "Cancel");
    // The null after the second label shows that the alert offers two buttons and no third.
    EXPECT_EQ(s_alerts[0].labels[2], nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Restart Zov to change graphics engine."});
    // Cancelled: the value is kept for the next start.
    EXPECT_EQ(sym_of("gfxengine"), "glcore");
}

TEST_F(preferences_services_test, the_scan_button_starts_a_full_scan_only_from_rest)
{
    // What is stored here is a function's address and not an object, so nothing may treat this
    // s_thing as an object while it is bound. TearDown clears it, also when the test fails.
    gensym("##setplugpath_fullscan##")->s_thing = reinterpret_cast<t_object *>(fullscan);
    // Each row starts from the text the row before it stored. "Full Scan" in the third row
    // replaces "scanning...", so nothing starts; the fourth row empties the text; the fifth sends
    // the same "Full Scan" again, now over an empty text, and the scanner is called once with
    // "full".
    const struct {
        t_atom value;
        const char *text;
        std::vector<std::string> scans;
    } rows[] = {
        {S("inscan"), "scanning...", {}}, // while a scan runs
        {S("inscan"), "scanning...", {}},
        {S("Full Scan"), "Full Scan", {}}, // the text was not empty
        {S(""), "", {}},                   // an empty value starts nothing
        {S("Full Scan"), "Full Scan", {"full"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(atom_getsym(&r.value)->s_name);
        // Cleared for each row, so the comparison below covers this row's calls alone.
        s_scans.clear();
        t_atom v = r.value;
        set("vstscan", {v});
        EXPECT_EQ(sym_of("vstscan"), r.text);
        EXPECT_EQ(s_scans, r.scans);
    }
    // Without a scanner bound, the text is still kept.
    gensym("##setplugpath_fullscan##")->s_thing = nullptr;
    set("vstscan", {S("")});
    set("vstscan", {S("again")});
    // Emptying the text and then setting it is the same step that started a scan in the last row,
    // this time with no function to call.
    EXPECT_EQ(sym_of("vstscan"), "again");
}

TEST_F(preferences_services_test, syntax_colouring_disables_the_boxes_text_colour_only_when_on)
{
    // The class can be found because SetUpTestSuite ran jnewobj_initclass; the attribute is
    // disabled on the class and so concerns its boxes together.
    t_class *newobj = class_findbyname(_sym_box, gensym("newobj"));
    ASSERT_NE(newobj, nullptr);
    zov_test::notify_listener *listener = zov_test::notify_listener_new();
    object_attach_byptr(listener, app());
    // Mode 1 alone disables the text colour; 0 and 2 both leave it enabled. Ending on 1 also
    // covers the way back from 2.
    for (t_atom_long mode : {1, 0, 2, 1}) {
        SCOPED_TRACE(mode);
        listener->heard->clear();
        set("syntaxcoloring", {L(mode)});
        EXPECT_EQ(object_attr_getlong(app(), gensym("syntaxcoloring")), mode);
        EXPECT_EQ(class_attr_getdisabled(newobj, gensym("textcolor")), mode == 1 ? 1 : 0);
        // One notification is due for each change of mode, even from 0 to 2, where the disabled
        // state stays 0. The list was cleared at the top of the round, so earlier ones are not
        // counted.
        ASSERT_EQ(zov_test::notify_count(listener, "class_attr_disabled"), 1);
        for (const auto &h : *listener->heard)
            if (h.first == "class_attr_disabled") {
                // The data sent along is an array of two symbols, first the class name and then
                // the attribute name.
                auto **words = static_cast<t_symbol **>(h.second);
                EXPECT_EQ(words[0], gensym("newobj"));
                EXPECT_EQ(words[1], gensym("textcolor"));
            }
    }
    // The listener is detached before it is freed, so that the application object does not go on
    // notifying freed memory.
    object_detach_byptr(listener, app());
    object_free(listener);
    // The windows are redrawn from the queue.
    zov_test::pump_low_priority_queue();
}

TEST_F(preferences_services_test, path_preferences_keep_only_what_exists_as_the_right_kind)
{
    const std::string folder = (home / "logs");
    const std::string file = (home / "bin/node");
    // Nothing creates this path, while the two files written below bring the folder and the file
    // into being.
    const std::string missing = (home / "nowhere");
    zov_test::write_file(home / "bin/node", "#!/bin/sh\n");
    zov_test::write_file(home / "logs/.keep", "");
    // A folder preference has to refuse a file and a file preference has to refuse a folder, so
    // existence alone is not enough. A refused path is stored as an empty symbol and not left at
    // its former value.
    const struct {
        const char *key;
        std::string value;
        std::string stored;
    } rows[] = {
        {"n4z_debug_log_folder", folder, folder},
        {"n4z_debug_log_folder", file, ""},
        {"n4z_debug_log_folder", missing, ""},
        {"n4z_external_node_binary", file, file},
        {"n4z_external_node_binary", folder, ""},
        {"n4z_external_node_binary", missing, ""},
        {"n4z_process_manager_path", file, file},
        {"n4z_process_manager_path", folder, ""},
        {"pexo_log_folder", folder, folder},
        {"pexo_log_folder", file, ""},
        {"pexo_log_folder", missing, ""},
    };
    // The placeholder goes in first, so that an accepted path is known to have been stored by this
    // row and not left over from an earlier one.
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + r.value);
        set(r.key, {S("placeholder")});
        set(r.key, {S(r.value)});
        EXPECT_EQ(sym_of(r.key), r.stored);
    }
}

TEST_F(preferences_services_test, a_stored_path_that_is_gone_is_emptied_and_the_file_loads_on)
{
    // The file has to be in place before preferences_startup reads it. Both path keys name
    // something that does not exist, and wiggletime stands after them, so reading 777 shows that a
    // refused path does not end the load.
    zov_test::write_file(home.settings() + "/zovpreferences.zovpref",
                         R"({"preferences": {"n4z_debug_log_folder": ")" + (home / "gone") +
                             R"(", "n4z_external_node_binary": ")" + (home / "gone") +
                             R"(", "wiggletime": 777}})");
    preferences_startup();
    EXPECT_EQ(sym_of("n4z_debug_log_folder"), "");
    EXPECT_EQ(sym_of("n4z_external_node_binary"), "");
    EXPECT_EQ(object_attr_getlong(app(), gensym("wiggletime")), 777);
    // Puts back the default, as 777 would otherwise stay on the shared application object.
    object_attr_setlong(app(), gensym("wiggletime"), 350);
    preferences_shutdown();
}

TEST_F(preferences_services_test, names_and_levels_take_their_defaults_without_a_value)
{
    // The rows come in pairs: a name is stored first, then the same key is set with no atoms. The
    // second row would still read "node.log" if a missing value were simply ignored.
    const struct {
        const char *key;
        std::vector<t_atom> value;
        std::string stored;
    } rows[] = {
        {"n4z_debug_log_name", {S("node.log")}, "node.log"},
        {"n4z_debug_log_name", {}, ""},
        {"pexo_log_file", {S("pexo.log")}, "pexo.log"},
        {"pexo_log_file", {}, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + r.stored);
        set(r.key, r.value);
        EXPECT_EQ(sym_of(r.key), r.stored);
    }
    set("pexo_log_level", {L(3)});
    // The 3 is stored first so that the 1 read after an empty set is seen to be the default,
    // neither the former level nor 0.
    EXPECT_EQ(object_attr_getlong(app(), gensym("pexo_log_level")), 3);
    set("pexo_log_level", {});
    EXPECT_EQ(object_attr_getlong(app(), gensym("pexo_log_level")), 1);
}

TEST_F(preferences_services_test, the_export_compilers_log_settings_reach_its_server_on_each_change)
{
    // The folder has to exist, or pexo_log_folder would be stored empty and its path would be
    // absent from the settings checked at the end.
    zov_test::write_file(home / "logs/.keep", "");
    // Nothing is handed over while no server is bound.
    set("pexo_log_file", {S("a.log")});
    // The name a.log was set before the function was bound, so it is not among the three
    // hand-overs counted below.
    EXPECT_TRUE(s_pexo_settings.empty());

    gensym("##pexo_setpreferences##")->s_thing = reinterpret_cast<t_object *>(pexo_setpreferences);
    set("pexo_log_file", {S("b.log")});
    set("pexo_log_folder", {S((home / "logs"))});
    set("pexo_log_level", {L(2)});
    ASSERT_EQ(s_pexo_settings.size(), 3u);
    // Each hand-over carries the settings together and not just the changed one: the last was
    // caused by the level, yet it also holds the file name and the folder set before it.
    const std::string &last = s_pexo_settings.back();
    EXPECT_NE(last.find("\"pexo_log_file\" : \"b.log\""), std::string::npos) << last;
    EXPECT_NE(last.find((home / "logs")), std::string::npos) << last;
    EXPECT_NE(last.find("\"pexo_log_level\" : 2"), std::string::npos) << last;
}

} // namespace
