// The page objects end to end: a web-view box in a patcher, over the real
// engine and the real web-process extension, shows fixture pages that call
// every function of window.ZovAPI and window.zov and report what came back;
// the box's outlet feeds a recording box, its owner records the
// page's answers and "send" messages, and the open dialog and colour theme
// are answered by this program.
#include "web/box/cweb.h"
#include "web/cweb.h"

#include "app/platform/file_panels.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/http_test_server.h"
#include "support/message_loop_wait.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "ui/patcherview/patcherview.h"
#include "web/view/cef_component.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jdialog.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the open dialogs answer, one answer a call: the chosen paths (a path
// ending in "/" is a folder); no answer left is a cancel.
std::deque<std::vector<std::string>> s_dialog_answers;

}

extern "C" long jdialog_choosefilesandfolders(t_object **list, short)
{
    *list = nullptr;
    if (s_dialog_answers.empty())
        return 1;
    const std::vector<std::string> chosen = s_dialog_answers.front();
    s_dialog_answers.pop_front();
    linklist *items = linklist_new();
    linklist_flags(items, CONTAINER_FLAG_MEMORY);
    for (const std::string &path : chosen) {
        auto *item = static_cast<t_panel_item *>(sysmem_newptrclear(sizeof(t_panel_item)));
        const bool folder = path.back() == '/';
        const std::filesystem::path p(folder ? path.substr(0, path.size() - 1) : path);
        char ignored[MAX_PATH_CHARS];
        path_frompathname((folder ? p : p.parent_path()).c_str(), &item->path, ignored);
        std::snprintf(item->name, sizeof item->name, "%s", folder ? "" : p.filename().c_str());
        item->type = folder ? 0x666f6c64 : 0;
        linklist_append(items, item);
    }
    *list = reinterpret_cast<t_object *>(items);
    return 0;
}

extern "C" t_dictionary *jcolor_create_current_theme_dictionary(long)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym("dusk"));
    return d;
}

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The box's owner: the page functions' results ("retval") and the page's
// "send" messages; bound to "zov" it also names the attribute a theme
// notice is about.
struct page_owner {
    t_object ob;
    std::vector<std::string> *heard;
};

void owner_retval(page_owner *x, long id, long ac, t_atom *av)
{
    x->heard->push_back("retval " + std::to_string(id) + " " + atoms_text_of(ac, av));
}
void owner_send(page_owner *x, long ac, t_atom *av)
{
    x->heard->push_back("send " + atoms_text_of(ac, av));
}
void *owner_getname(page_owner *)
{
    return S("colortheme");
}

t_class *owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("cwebpageowner", nullptr, nullptr, sizeof(page_owner), nullptr, 0);
        class_addmethod(made, fn_cast<method>(owner_retval), "retval", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_send), "send", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_getname), "getname", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, made);
        return made;
    }();
    return c;
}

// The recording box takes any message, bang included.
void recorder_anything(test_box *x, t_symbol *s, long ac, t_atom *av)
{
    x->received->push_back(std::string(s->s_name) + (ac ? " " + atoms_text_of(ac, av) : ""));
}

const char *recorder_classname()
{
    static const char *name = [] {
        t_class *c = test_box_class("cwebpagerecorder", 0);
        class_addmethod(c, fn_cast<method>(recorder_anything), "anything", ATOM_VARARGS, 0);
        return "cwebpagerecorder";
    }();
    return name;
}

std::string fixture_page(const char *name)
{
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/fixtures/web/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's reports by name: "list s:r s:NAME s:TEXT" from window.ZovAPI's
// outlet, "zovmessage s:z iSEQ s:NAME VALUE" from a link; the value without
// its atom type.
std::map<std::string, std::string> reports(const std::vector<std::string> &received)
{
    static const std::regex outlet_report("^list s:r s:(\\S+) s:(.*)$");
    static const std::regex link_report("^zovmessage s:z i\\d+ s:(\\S+) (?:s:|i|d)(.*)$");
    std::map<std::string, std::string> out;
    std::smatch m;
    for (const std::string &r : received)
        if (std::regex_match(r, m, outlet_report) || std::regex_match(r, m, link_report))
            out[m[1]] = m[2];
    return out;
}

std::string dictionary_keys(t_symbol *name)
{
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return "none";
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::string text;
    for (long i = 0; i < n; ++i)
        text += (i ? " " : "") + std::string(keys[i]->s_name);
    if (keys)
        dictionary_freekeys(d, n, keys);
    dictobj_release(d);
    return text;
}

temp_home *s_home = nullptr;

class CwebPageObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        // The home's data folders hide the system's GSettings schemas and
        // MIME data, which the engine's processes read.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        setenv("XDG_DATA_DIRS", (std::string(std::getenv("XDG_DATA_DIRS")) + ":/usr/share").c_str(), 1);
        ui_services_init();
        ignore_x_errors();
        patcherview_initclass();
        cweb_initclass();
        // No extensions folder of the test's: the engine loads the real one.
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        for (const char *name : {"page_zovapi.html", "page_zov.html", "page_frames.html", "page_inner.html", "page_internal.html"})
            server.set(std::string("/") + name, {200, fixture_page(name), {{"Content-Type", "text/html"}}});
        for (const std::string name : {"e2e_known", "e2e_target", "e2e_target2"}) {
            t_dictionary *d = dictionary_new();
            if (name == "e2e_known") {
                dictionary_appendsym(d, S("name"), S("known"));
                dictionary_appendlong(d, S("n"), 3);
                t_atom list[3];
                atom_setlong(list, 1);
                atom_setfloat(list + 1, 2.5);
                atom_setsym(list + 2, S("a"));
                dictionary_appendatoms(d, S("l"), 3, list);
            } else {
                dictionary_appendlong(d, S("old"), 1);
            }
            t_symbol *registered = S(name.c_str());
            dictobj_register(d, &registered);
            made[name] = d;
        }
        owner = static_cast<page_owner *>(object_alloc(owner_class()));
        owner->heard = &heard;
    }
    void TearDown() override
    {
        if (view)
            object_free(view);
        view = nullptr;
        patcher.reset();
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        object_free(owner);
        for (auto &[name, d] : made) {
            (void)name;
            dictobj_unregister(d);
            object_free(d);
        }
        made.clear();
        s_dialog_answers.clear();
    }

    // A shown box loading the page, its outlet connected to the recorder.
    t_cweb *show(const char *page, const char *attrs = "")
    {
        t_object *p = patcher->patcher();
        auto *box = reinterpret_cast<t_cweb *>(
            newobject_sprintf(p, "@zovclass veza @patching_rect 10 10 320 240 %s", attrs));
        if (!box)
            return nullptr;
        recorder = reinterpret_cast<test_box *>(patcher->make_at(recorder_classname(), 10, 300));
        // Connected at the outlet: this program makes no cords' views.
        outlet_add(box->s_outlet, recorder);
        object_attr_setobj(box, S("owner"), &owner->ob);
        t_atom v[2];
        atom_setobj(v, p);
        atom_setsym(v + 1, S(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, v));
        patcherview_set_visible(view, 1);
        t_atom url;
        atom_setsym(&url, S(server.url(std::string("/") + page).c_str()));
        object_method_typed(box, S("read"), 1, &url, nullptr);
        return box;
    }

    // Waits until the page has reported every name.
    ::testing::AssertionResult wait_for_reports(const std::vector<std::string> &names)
    {
        std::string missing;
        const bool all = pump_until([&] {
            pump_low_priority_queue();
            const auto got = reports(*recorder->received);
            missing.clear();
            for (const std::string &n : names)
                if (!got.count(n))
                    missing += " " + n;
            return missing.empty();
        }, 60000);
        if (all)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failed = ::testing::AssertionFailure() << "missing" << missing << "; received:";
        for (const std::string &r : *recorder->received)
            failed << "\n  " << r;
        return failed;
    }
    ::testing::AssertionResult wait_for_heard(const std::string &text)
    {
        if (pump_until([&] { pump_low_priority_queue(); return std::find(heard.begin(), heard.end(), text) != heard.end(); }, 60000))
            return ::testing::AssertionSuccess();
        std::string all;
        for (const std::string &h : heard)
            all += "\n  " + h;
        return ::testing::AssertionFailure() << "no \"" << text << "\" among:" << all;
    }

    std::vector<std::string> answers_to(long id) const
    {
        std::vector<std::string> out;
        const std::string prefix = "retval " + std::to_string(id) + " ";
        for (const std::string &h : heard)
            if (h.rfind(prefix, 0) == 0)
                out.push_back(h);
        return out;
    }

    // The message to the box, as the patch sends it.
    static void message(t_cweb *x, const char *selector, const std::vector<std::string> &words)
    {
        std::vector<t_atom> av(words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            char *end = nullptr;
            const long v = std::strtol(words[i].c_str(), &end, 10);
            if (!words[i].empty() && *end == '\0')
                atom_setlong(&av[i], v);
            else
                atom_setsym(&av[i], S(words[i].c_str()));
        }
        object_method_typed(x, S(selector), static_cast<long>(av.size()), av.data(), nullptr);
    }
    // The patch calls the page's global function; its result reaches the owner.
    static void call_page(t_cweb *x, long id, const char *function, long ac = 0, t_atom *av = nullptr)
    {
        object_method(x, S("send_message"), reinterpret_cast<void *>(static_cast<t_ptr_int>(id)), S(function),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(ac)), av);
    }

    http_test_server server;
    std::unique_ptr<patcher_fixture> patcher = std::make_unique<patcher_fixture>();
    std::map<std::string, t_dictionary *> made;
    t_object *view = nullptr;
    test_box *recorder = nullptr;
    page_owner *owner = nullptr;
    std::vector<std::string> heard;
};

TEST_F(CwebPageObjects, the_api_object_answers_queries_and_calls_handlers)
{
    console_capture console;
    t_cweb *x = show("page_zovapi.html");
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(wait_for_reports({"constants", "throws", "done", "getdict", "getdict_unknown", "getdict_bad",
                                  "setdict", "setdict_bad", "setdict_unknown", "outlet_none", "outlet", "bang", "outlet_cyclic",
                                  "post", "warn", "error", "update", "unknown_request"}));
    const auto got = reports(*recorder->received);
    const struct {
        const char *name;
        const char *text;
    } rows[] = {
        {"constants", R"(["object","all","bang","dict","number","list","error","info","warn"])"},
        {"throws", R"(["sendQuery: unexpected argument","sendQuery: unexpected argument",)"
                   R"("bad arguments for addHandler call","bad arguments for addHandler call",)"
                   R"("bad argument for addHandlers call","bad arguments for removeHandler call",)"
                   R"("bad argument for removeHandlers call","no throw"])"},
        {"getdict", R"(resolved {"l":[1,2.5,"a"],"n":3,"name":"known"})"},
        {"getdict_unknown", R"(rejected "unknown dictionary e2e_none")"},
        {"getdict_bad", R"(rejected "getDict: bad argument")"},
        {"setdict", R"(resolved {"a":1,"b":"x","c":[1,2.5,"y"],"d":{"e":-2}})"},
        {"setdict_bad", R"(rejected "setDict: bad arguments, needs name and dictionary value")"},
        {"setdict_unknown", R"(rejected "unknown dictionary e2e_none")"},
        {"outlet_none", "rejected null"},
        {"outlet", "resolved null"},
        {"bang", "resolved null"},
        {"outlet_cyclic", "resolved null"},
        {"post", "resolved null"},
        {"warn", "resolved null"},
        {"error", "resolved null"},
        {"update", R"(rejected "updateDict not supported yet!")"},
        {"unknown_request", "failure null"},
    };
    for (const auto &row : rows) {
        auto it = got.find(row.name);
        ASSERT_NE(it, got.end()) << row.name;
        EXPECT_EQ(it->second, row.text) << row.name;
    }
    // The replaced dictionary holds exactly the page's keys; no new name made one.
    EXPECT_EQ(dictionary_keys(S("e2e_target")), "a b c d");
    EXPECT_EQ(dictionary_keys(S("e2e_none")), "none");
    // What the page sent left the box: the int stays an int; bang is the message bang.
    const std::vector<std::string> &out = *recorder->received;
    EXPECT_NE(std::find(out.begin(), out.end(), "list i1 s:x"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "bang"), out.end());
    // The page's values are posted in their text form, never read as a format.
    const std::vector<std::string> posted = console.texts();
    for (const char *text : {R"("page says %d literally")", R"(["a warning", 2])", R"("an error")"})
        EXPECT_NE(std::find(posted.begin(), posted.end(), text), posted.end())
            << text << " among " << ::testing::PrintToString(posted);

    // The box's messages reach the handlers in registration order;
    // a registered dictionary reaches them as its content.
    recorder->received->clear();
    message(x, "foo", {"1", "2"});
    message(x, "dictin", {"dictionary", "e2e_known", "7"});
    message(x, "dictout", {"dictionary", "e2e_none"});
    ASSERT_TRUE(wait_for_reports({"h1", "h2", "dictin", "dictout"}));
    {
        const auto h = reports(*recorder->received);
        EXPECT_EQ(h.at("h1"), "[1,2]");
        EXPECT_EQ(h.at("h2"), "[1,2]");
        // A name no dictionary is registered under stays two symbols.
        EXPECT_EQ(h.at("dictout"), R"(["dictionary","e2e_none"])");
        EXPECT_EQ(h.at("dictin"), R"([{"l":[1,2.5,"a"],"n":3,"name":"known"},7])");
        std::vector<std::string> order;
        for (const std::string &r : *recorder->received)
            if (r.rfind("list s:r s:h", 0) == 0)
                order.push_back(r.substr(11, 2));
        EXPECT_EQ(order, (std::vector<std::string>{"h1", "h2"}));
    }

    // The patch calls page functions and gets their results: once the first
    // handler is removed only the second is called, after all are removed none.
    recorder->received->clear();
    call_page(x, 7, "dropFirst");
    ASSERT_TRUE(wait_for_heard("retval 7 s:dropped"));
    message(x, "foo", {"3"});
    ASSERT_TRUE(wait_for_reports({"h2"}));
    EXPECT_EQ(reports(*recorder->received).at("h2"), "[3]");
    EXPECT_EQ(reports(*recorder->received).count("h1"), 0u);
    recorder->received->clear();
    call_page(x, 8, "dropAll");
    ASSERT_TRUE(wait_for_heard("retval 8 i0"));
    message(x, "foo", {"4"});
    // A function returning nothing or throwing gives no answer, nor does a
    // missing function or a value that is none; "" and values do.
    call_page(x, 9, "nothing");
    call_page(x, 12, "thrower");
    call_page(x, 13, "nosuchfunction");
    call_page(x, 14, "notfunction");
    call_page(x, 10, "empty");
    t_atom av[2];
    atom_setlong(av, 5);
    atom_setsym(av + 1, S("b"));
    call_page(x, 11, "answer", 2, av);
    ASSERT_TRUE(wait_for_heard("retval 11 s:number 5 b"));
    EXPECT_TRUE(wait_for_heard("retval 10 s:"));
    for (long id : {9L, 12L, 13L, 14L})
        EXPECT_TRUE(answers_to(id).empty()) << id;
    EXPECT_TRUE(reports(*recorder->received).empty());
    object_attr_setobj(x, S("owner"), nullptr);
}

TEST_F(CwebPageObjects, the_extension_object_serves_requests_and_calls_back)
{
    // The first dialog chooses a file and a folder, the second is cancelled.
    const std::string file = *s_home / "chosen.txt";
    const std::string folder = *s_home / "chosen";
    std::ofstream(file) << "x";
    std::filesystem::create_directories(folder);
    s_dialog_answers.push_back({file, folder + "/"});
    t_cweb *x = show("page_zov.html");
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(wait_for_reports({"keys", "codechange", "silent", "getdict", "getdict_unknown", "setdict",
                                  "version", "filedialog", "folderdialog", "theme", "done"}));
    const auto got = reports(*recorder->received);
    const struct {
        const char *name;
        std::string text;
    } rows[] = {
        {"keys", R"(["bindInlet","getDict","getDraggedFiles","getDroppedFiles","getTheme","getZovVersion",)"
                 R"("onThemeChange","openFileDialog","openFolderDialog","outlet","send","setDict"])"},
        {"codechange", R"("undefined")"},
        {"silent", R"(["undefined","undefined","undefined","undefined","undefined","undefined","undefined",)"
                   R"("undefined","undefined","undefined","undefined"])"},
        {"getdict", R"([{"l":[1,2.5,"a"],"n":3,"name":"known"},7])"},
        {"getdict_unknown", "{}"},
        {"setdict", R"({"k":2,"s":"t"})"},
        {"version", std::string("\"Version ") + zov_core_version_text()},
        {"folderdialog", R"("[  ]")"},
        {"theme", R"({"name":"dusk"})"},
    };
    for (const auto &row : rows) {
        auto it = got.find(row.name);
        ASSERT_NE(it, got.end()) << row.name;
        if (std::string(row.name) == "version")
            EXPECT_EQ(it->second.rfind(row.text, 0), 0u) << it->second;
        else
            EXPECT_EQ(it->second, row.text) << row.name;
    }
    EXPECT_EQ(got.count("wrong"), 0u);
    EXPECT_TRUE(std::regex_match(got.at("version"), std::regex(R"re("Version \d+\.\d+\.\d+ \(\S+\) \(x64 linux\)")re")))
        << got.at("version");
    // One file, then one folder, and the extra value behind the text.
    const std::string dialog = got.at("filedialog");
    EXPECT_EQ(dialog.rfind(R"(["[ {)", 0), 0u) << dialog;
    EXPECT_NE(dialog.find(R"(\"kind\" : \"file\")"), std::string::npos) << dialog;
    EXPECT_NE(dialog.find(R"(\"kind\" : \"folder\")"), std::string::npos) << dialog;
    EXPECT_LT(dialog.find("chosen.txt"), dialog.find(R"(\"kind\" : \"folder\")")) << dialog;
    EXPECT_EQ(dialog.substr(dialog.size() - 9), R"(} ]","e"])") << dialog;
    // Only registered dictionaries change.
    EXPECT_EQ(dictionary_keys(S("e2e_target2")), "k s");
    EXPECT_EQ(dictionary_keys(S("e2e_none")), "none");
    // The page's outlet and send.
    const std::vector<std::string> &out = *recorder->received;
    EXPECT_NE(std::find(out.begin(), out.end(), "list i1 s:y"), out.end());
    EXPECT_TRUE(wait_for_heard("send s:hello i1 s:two"));

    // A bound name: the second binding takes the box's messages, with the
    // atoms as they came and the extra value behind them.
    recorder->received->clear();
    message(x, "bar", {"5", "dictionary", "e2e_known"});
    ASSERT_TRUE(wait_for_reports({"bar2"}));
    EXPECT_EQ(reports(*recorder->received).at("bar2"), R"([5,"dictionary","e2e_known","extra"])");

    // Files dragged onto the view: kept for the dragged-files requests,
    // cleared by the first dropped-files request.
    auto *target = dynamic_cast<juce::FileDragAndDropTarget *>(x->s_parts->components.front().second->getCefComponent());
    ASSERT_NE(target, nullptr);
    target->fileDragEnter(juce::StringArray(file.c_str()), 10, 10);
    call_page(x, 3, "askFiles");
    ASSERT_TRUE(wait_for_heard("retval 3 s:asked"));
    ASSERT_TRUE(wait_for_reports({"dragged1", "dragged2", "dropped1", "dropped2"}));
    {
        const auto f = reports(*recorder->received);
        EXPECT_NE(f.at("dragged1").find("chosen.txt"), std::string::npos) << f.at("dragged1");
        EXPECT_EQ(f.at("dragged2"), f.at("dragged1"));
        EXPECT_EQ(f.at("dropped1"), f.at("dragged1"));
        EXPECT_EQ(f.at("dropped2"), R"("")");
    }

    // A theme change reaches only the latest theme callback.
    recorder->received->clear();
    void *kept = S("zov")->s_thing;
    S("zov")->s_thing = &owner->ob;
    object_method(x, S("notify"), S("zov"), S("attr_modified"), &owner->ob, &owner->ob);
    ASSERT_TRUE(wait_for_reports({"themechange2"}));
    S("zov")->s_thing = kept;
    EXPECT_EQ(reports(*recorder->received).at("themechange2"), R"([{"name":"dusk"},9])");
    EXPECT_EQ(reports(*recorder->received).count("themechange1"), 0u);
    object_attr_setobj(x, S("owner"), nullptr);
}

TEST_F(CwebPageObjects, an_inner_frame_is_answered_and_the_patch_calls_the_main_frame_once_per_frame)
{
    console_capture console;
    t_cweb *x = show("page_frames.html");
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(wait_for_reports({"post_single", "getdict_single", "inner_loaded", "inner_getdict", "inner_version"}));
    const auto got = reports(*recorder->received);
    const struct {
        const char *name;
        const char *text;
    } rows[] = {
        // Arguments that are not an array: "post" posts the one value, "getDict" fails.
        {"post_single", "success null"},
        {"getdict_single", R"(failure "getDict: bad argument")"},
        {"inner_getdict", R"({"l":[1,2.5,"a"],"n":3,"name":"known"})"},
        {"inner_version", "inner"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(got.at(row.name), row.text) << row.name;
    const std::vector<std::string> posted = console.texts();
    EXPECT_NE(std::find(posted.begin(), posted.end(), R"("single value")"), posted.end())
        << ::testing::PrintToString(posted);

    // Each frame's handler calls the main frame's function and answers.
    call_page(x, 4, "count");
    ASSERT_TRUE(wait_for_heard("retval 4 i2"));
    // The next call's answers come behind any more of the first's.
    call_page(x, 5, "count");
    ASSERT_TRUE(wait_for_heard("retval 5 i4"));
    EXPECT_EQ(answers_to(4), (std::vector<std::string>{"retval 4 i1", "retval 4 i2"}));
    object_attr_setobj(x, S("owner"), nullptr);
}

TEST_F(CwebPageObjects, an_application_view_s_page_sends_its_code_changes_to_the_owner)
{
    t_cweb *x = show("page_internal.html", "@orvinternalcontext 1");
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(wait_for_reports({"codechange"}));
    EXPECT_EQ(reports(*recorder->received).at("codechange"), "function");
    ASSERT_TRUE(wait_for_heard("send s:code s:text i1"));
    // The call without a text first, made before, sent nothing.
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string &h) { return h.rfind("send", 0) == 0; }), 1);
    object_attr_setobj(x, S("owner"), nullptr);
}

}
