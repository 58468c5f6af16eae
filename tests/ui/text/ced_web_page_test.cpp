// The web code editor's own page over the real browser engine: the editor
// window shows the page shipped with the program, the page shows the text
// the host set, keeps its dictionary current as it is edited and reports
// the save point and changes, which reach the client's "dirty".
#include "ui/text/ced_web_editor.h"

#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/patcherview.h"
#include "web/box/cweb.h"
#include "web/cweb.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Owner and client: the attributes the editor reads and writes.
struct party {
    t_object ob;
    t_symbol *title;
    t_symbol *syntax;
    double rect[4];
    char dirty;
};

t_class *party_class()
{
    static t_class *c = [] {
        t_class *made = class_new("cedpage_party", nullptr, nullptr, sizeof(party), nullptr, 0, 0);
        class_addattr(made, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(party, title))));
        class_addattr(made, attr_offset_new("syntax", _sym_symbol, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(party, syntax))));
        class_addattr(made, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                  static_cast<long>(offsetof(party, rect))));
        class_addattr(made, attr_offset_new("dirty", _sym_char, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(party, dirty))));
        class_register(_sym_nobox, made);
        return made;
    }();
    return c;
}

party *make_party()
{
    auto *x = static_cast<party *>(object_alloc(party_class()));
    x->title = S("notes.txt");
    x->syntax = S("");
    x->rect[0] = x->rect[1] = 0;
    x->rect[2] = 400;
    x->rect[3] = 300;
    x->dirty = 0;
    return x;
}

temp_home *s_home = nullptr;

class ced_web_page_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        // The home's data folders hide the system's GSettings schemas and
        // MIME data, which the engine's processes read.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        const char *data = std::getenv("XDG_DATA_DIRS");
        setenv("XDG_DATA_DIRS", (std::string(data ? data : "") + ":/usr/share").c_str(), 1);
        ui_services_init();
        ignore_x_errors();
        zov_patcher_init();
        jnewobj_initclass();
        patcherview_initclass();
        jwind_initclass();
        cweb_initclass();
        ced_web_editor_initclass();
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
        // The page is found in the search path, as the program finds it
        // among its interface files.
        const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
        search_path_set({std::string(source ? source : ".") + "/app/data/interfaces"});
        owner = make_party();
        client = make_party();
    }
    void TearDown() override
    {
        if (editor)
            object_free(editor);
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        object_free(owner);
        object_free(client);
    }

    std::string text() const
    {
        auto *t = static_cast<char *>(object_method(editor, S("gettext")));
        std::string out = t ? t : "";
        sysmem_freeptr(t);
        return out;
    }
    // The web view of the editor's window.
    t_object *page() const
    {
        auto *wind = static_cast<t_object *>(object_attr_getobj(editor, S("wind")));
        auto *view = wind ? static_cast<t_object *>(object_method(wind, S("getassoc"))) : nullptr;
        t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
        for (t_object *box = patcher ? jpatcher_get_firstobject(patcher) : nullptr; box; box = jbox_get_nextobject(box))
            if (object_classname(jbox_get_object(box)) == S("veza"))
                return jbox_get_object(box);
        return nullptr;
    }
    // What a user's typing does: text inserted at the end through the page's
    // editing, which fires its input event.
    void type(const char *words) const
    {
        const std::string script = "var a = document.getElementById('text'); a.focus();"
                                   "a.setSelectionRange(a.value.length, a.value.length);"
                                   "document.execCommand('insertText', false, '" +
                                   std::string(words) + "');";
        object_method(page(), S("executejavascript"), S(script.c_str()));
    }
    ::testing::AssertionResult wait_for(const char *what, const std::function<bool()> &done) const
    {
        if (pump_until([&] { pump_low_priority_queue(); return done(); }, 60000))
            return ::testing::AssertionSuccess();
        auto *web = reinterpret_cast<t_cweb *>(page());
        return ::testing::AssertionFailure() << what << "; text \"" << text() << "\", client dirty "
                                             << int(client->dirty) << ", page \""
                                             << (web && web->s_title ? web->s_title->s_name : "") << "\" at \""
                                             << (web && web->s_address ? web->s_address->s_name : "") << "\", browsers " << zov_cef_browsercount()
                                             << " url " << (web ? object_attr_getsym(web, S("url"))->s_name : "");
    }

    party *owner = nullptr, *client = nullptr;
    t_object *editor = nullptr;
};

TEST_F(ced_web_page_test, the_page_edits_the_hosts_text_and_reports_its_save_point_and_changes)
{
    editor = ced_web_editor_new(&owner->ob, &client->ob);
    ASSERT_NE(editor, nullptr);
    object_method(editor, S("settext"), "first line\nsecond", S("utf-8"));
    // Marked as changed: the page's first filling is the save point, which
    // clears the editor's mark.
    object_attr_setchar(editor, S("dirty"), 1);
    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(wait_for("the page never filled in the text",
                         [&] { return object_attr_getlong(editor, S("dirty")) == 0; }));

    // Typed text joins what the page shows, in the dictionary the host reads,
    // and marks the client changed.
    type("!");
    ASSERT_TRUE(wait_for("the typed text did not reach the dictionary",
                         [&] { return text() == "first line\nsecond!" && client->dirty == 1; }));

    // Saved: the page takes its text as the save point and says so.
    object_method(editor, S("setsavepoint"));
    ASSERT_TRUE(wait_for("the save point was not taken", [&] { return client->dirty == 0; }));
    type("?");
    ASSERT_TRUE(wait_for("a change after the save was not reported",
                         [&] { return text() == "first line\nsecond!?" && client->dirty == 1; }));

    // Text the host inserts is shown and is a change: the next key lands after it.
    object_method(editor, S("setsavepoint"));
    ASSERT_TRUE(wait_for("the second save point was not taken", [&] { return client->dirty == 0; }));
    object_method(editor, S("inserttext"), "\nthird");
    ASSERT_TRUE(wait_for("the inserted text was not reported as a change", [&] { return client->dirty == 1; }));
    type("3");
    ASSERT_TRUE(wait_for("the inserted text was not shown", [&] { return text() == "first line\nsecond!?\nthird3"; }));
}

}
