// The web code editor against test owner, client, window, patcher view and
// "veza" classes that log what they are sent (the web view is not part of
// this program): the host's messages to the page in order, the text
// through its dictionary, the relay's reports, saving and closing.
#include "ui/text/ced_web_editor.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// One log is shared by the page, owner, client, window and view doubles, so a single vector
// comparison checks both what was sent and the order across receivers. Tests clear it just before
// the step they measure.
std::vector<std::string> g_log;

// Each atom gets a leading space, so a message without arguments logs with no trailing blank
// ("page eddidsave") and one symbol gives "page readfile ceditor.html". An atom that is not a
// symbol shows as "?", which makes an unexpected argument type fail the comparison.
std::string args_text(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += " " + std::string(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name : "?");
    return out;
}

// The web view box.
struct test_veza {
    t_jbox box;
    void *out;
};
t_class *s_veza = nullptr;
// The box made last. It is set by veza_new, so from_page() and the patcher lookup work only after
// make() has built an editor.
test_veza *g_veza = nullptr;

void *veza_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_veza *>(object_alloc(s_veza));
    if (jbox_new(&x->box, 0, ac, av) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The box is its own first inlet, so messages arriving there reach the box itself.
    x->box.b_firstin = &x->box.b_ob;
    x->out = outlet_new(x, nullptr);
    jbox_ready(&x->box);
    g_veza = x;
    return x;
}

void veza_free(test_veza *x)
{
    jbox_free(&x->box);
}

// One handler stands behind six messages. It is registered with variable arguments, so the
// selector arrives in s and tells them apart in the log.
void veza_heard(test_veza *, t_symbol *s, long ac, t_atom *av)
{
    g_log.push_back("page " + std::string(s->s_name) + args_text(ac, av));
}

// Owner, client and window: one record with the attributes they share.
struct test_party {
    t_object ob;
    // Prefix for the log lines: the three parties share one class, and this is what separates
    // "owner close" from a close sent to the window.
    t_symbol *role;
    t_symbol *title;
    t_symbol *syntax;
    double rect[4];
    char dirty;
    long windsave; // the client's answer
};
t_class *s_party = nullptr;

// Allocated straight from the class pointer with a clean dirty flag and a client answer of 1,
// meaning the save may go on. The fixture frees the three it makes.
test_party *party(const char *role)
{
    auto *x = static_cast<test_party *>(object_alloc(s_party));
    x->role = S(role);
    x->title = S("notes.txt");
    x->syntax = S("");
    x->rect[0] = x->rect[1] = 0;
    x->rect[2] = 300;
    x->rect[3] = 200;
    x->dirty = 0;
    x->windsave = 1;
    return x;
}

// These handlers receive just the object, not the selector, so the message name is baked in as a
// template argument, with one instantiation for each message.
template <const char *Name>
void party_heard(test_party *x)
{
    g_log.push_back(std::string(x->role->s_name) + " " + Name);
}
// Named arrays with static storage, because a string literal cannot be a template argument. The
// same constants serve as the registered message names, so log and registration cannot drift
// apart.
constexpr char k_close[] = "close";
constexpr char k_save[] = "save";
constexpr char k_saveas[] = "saveas";

// Methods answer through a pointer-sized return value, so the number is carried in the pointer: 1
// comes back non-null, 0 as null.
void *party_windsave(test_party *x, t_object *)
{
    g_log.push_back("client windsave");
    return reinterpret_cast<void *>(static_cast<intptr_t>(x->windsave));
}

// The text comes with an explicit size, and the logged string is built from that size instead of a
// terminator. A wrong size from the editor would therefore show up in the log.
void party_edclose(test_party *, char **text, long size, t_object *)
{
    g_log.push_back("client edclose " + std::string(*text, static_cast<size_t>(size)));
}

// The patcher view of the private window.
struct test_view {
    t_object ob;
    t_object *patcher;
    t_object *owner;
    double rect[4];
};
t_class *s_view = nullptr;
test_party *g_window = nullptr;

// Typed arguments, as the real view class takes them.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    // Creation fails unless the first argument is an atom holding an object, so the editor must
    // hand over its patcher as a typed atom. The owner stays null until its attribute is set.
    if (ac < 1 || atom_gettype(av) != ATOM_OBJECT)
        return nullptr;
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->patcher = static_cast<t_object *>(atom_getobj(av));
    x->owner = nullptr;
    x->rect[0] = x->rect[1] = 0;
    x->rect[2] = 300;
    x->rect[3] = 200;
    return x;
}

// Answers through the out parameter. There is one window for whichever view asks, and null once
// the fixture has dropped it.
void view_getwind(test_view *, t_object **out)
{
    *out = g_window ? &g_window->ob : nullptr;
}

void view_wclose(test_view *)
{
    g_log.push_back("view wclose");
}

// The box and the view are registered so that they can be found by name, "veza" among the boxes
// and "patcherview" outside them. Must run once per process, which the suite setup sees to.
void register_classes()
{
    s_veza = class_new("veza", fn_cast<method>(veza_new), fn_cast<method>(veza_free), sizeof(test_veza), nullptr,
                       ATOM_VARARGS, 0);
    s_veza->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_veza, 0);
    for (const char *m : {"readfile", "seteditordictname", "forceupdatetext", "updatesyntaxpreset", "theme",
                          "eddidsave"})
        class_addmethod(s_veza, fn_cast<method>(veza_heard), m, ATOM_VARARGS, 0);
    class_register(_sym_box, s_veza);

    // Not put in a registry: party() allocates from s_party directly, so nothing has to look this
    // class up by name.
    s_party = class_new("cwtest_party", nullptr, nullptr, sizeof(test_party), nullptr, 0, 0);
    class_addattr(s_party, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(test_party, title))));
    class_addattr(s_party, attr_offset_new("syntax", _sym_symbol, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(test_party, syntax))));
    class_addattr(s_party, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                 static_cast<long>(offsetof(test_party, rect))));
    // The attribute is bound to the field's offset, so what the editor sets through the attribute
    // can be read by a test as p->dirty. Field type and attribute type have to stay in step (char
    // here).
    class_addattr(s_party, attr_offset_new("dirty", _sym_char, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(test_party, dirty))));
    class_addmethod(s_party, fn_cast<method>(party_heard<k_close>), k_close, ATOM_PRIVATE, 0);
    class_addmethod(s_party, fn_cast<method>(party_heard<k_save>), k_save, ATOM_PRIVATE, 0);
    class_addmethod(s_party, fn_cast<method>(party_heard<k_saveas>), k_saveas, ATOM_PRIVATE, 0);
    // The handler takes raw C arguments, not atoms, so its parameter list must match what the
    // editor passes. The same holds for edclose and getwind.
    class_addmethod(s_party, fn_cast<method>(party_windsave), "windsave", ATOM_PRIVATE, 0);
    class_addmethod(s_party, fn_cast<method>(party_edclose), "edclose", ATOM_PRIVATE, 0);

    s_view = class_new("patcherview", fn_cast<method>(view_new), nullptr, sizeof(test_view), nullptr, ATOM_VARARGS, 0);
    class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, patcher))));
    class_addattr(s_view, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, owner))));
    class_addattr(s_view, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                static_cast<long>(offsetof(test_view, rect))));
    class_addmethod(s_view, fn_cast<method>(view_getwind), "getwind", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_wclose), "wclose", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_view);
}

class ced_web_editor_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        jnewobj_initclass();
        // s_party doubles as the "already registered" mark, so a repeated run of the suite in one
        // process does not register the classes again.
        if (!s_party)
            register_classes();
        ced_web_editor_initclass();
    }
    void SetUp() override
    {
        owner = party("owner");
        client = party("client");
        // The window has to exist before make(), since the view hands it out when asked for its
        // window.
        g_window = party("window");
        // Freeing the previous test's editor logs its "edclose"; this drops such leftovers.
        g_log.clear();
    }
    void TearDown() override
    {
        // The editor goes first: while being freed it still sends its text to the client, so the
        // client must be alive. A test that frees the editor itself has to null the member.
        if (editor)
            object_free(editor);
        for (test_party *p : {owner, client, g_window})
            object_free(p);
        g_window = nullptr;
    }
    t_object *make()
    {
        editor = ced_web_editor_new(&owner->ob, &client->ob);
        return editor;
    }
    std::string text()
    {
        auto *t = static_cast<char *>(object_method(editor, S("gettext")));
        // A null answer becomes "(null)", so a comparison with "" also proves that an empty text
        // comes back as a real allocation. The caller owns the returned block and frees it below.
        std::string out = t ? t : "(null)";
        sysmem_freeptr(t);
        return out;
    }
    void from_page(const char *message)
    {
        // Speaks out of the box's outlet, the path the real page's reports take to the editor.
        outlet_anything(g_veza->out, S(message), 0, nullptr);
    }
    std::string dictname() { return object_attr_getsym(editor, S("editordictname"))->s_name; }
    test_party *owner = nullptr, *client = nullptr;
    t_object *editor = nullptr;
};

TEST_F(ced_web_editor_test, tells_the_page_its_dictionary_page_and_theme_in_order)
{
    make();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "page seteditordictname " + dictname());
    EXPECT_EQ(g_log[1], "page readfile ceditor.html");
    // rfind with start 0 is a "begins with" check; the theme argument itself is left open.
    EXPECT_EQ(g_log[2].rfind("page theme ", 0), 0u);
    EXPECT_EQ(object_attr_getobj(editor, S("wind")), &g_window->ob);
}

TEST_F(ced_web_editor_test, text_lives_in_the_named_dictionary)
{
    make();
    EXPECT_EQ(text(), ""); // a copy even when empty
    g_log.clear();
    object_method(editor, S("inserttext"), "first");
    EXPECT_EQ(text(), "first");
    object_method(editor, S("inserttext"), " second");
    EXPECT_EQ(text(), "first second");
    object_method(editor, S("settext"), "replaced", S("utf-8"));
    EXPECT_EQ(text(), "replaced");
    // Two inserts and one settext give three updates. The calls to text() in between add nothing,
    // so reading the text sends the page no message.
    EXPECT_EQ(g_log, std::vector<std::string>(3, "page forceupdatetext"));
    // The page writes the dictionary itself; the host reads it from there.
    t_dictionary *d = dictobj_findregistered_retain(S(dictname().c_str()));
    ASSERT_NE(d, nullptr);
    // Replaces the value under the same key without telling the editor, so the next text() is
    // right only if it reads the dictionary afresh.
    dictionary_appendstring(d, S("text"), "typed in the page");
    // Balances the retain of the lookup above.
    dictobj_release(d);
    EXPECT_EQ(text(), "typed in the page");
}

// After each load the first change report is the page filling the text in.
TEST_F(ced_web_editor_test, the_first_change_after_a_load_is_the_save_point)
{
    owner->syntax = S("js");
    make();
    g_log.clear();
    from_page("onloadend");
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "page seteditordictname " + dictname());
    EXPECT_EQ(g_log[1], "page updatesyntaxpreset js");
    EXPECT_EQ(g_log[2].rfind("page theme ", 0), 0u);
    // The rows depend on their order, since one editor runs through them all. The first change
    // report after the load becomes the save point, the identical second one is silent,
    // "editormodeldirty" raises the flag and "editormodelclean" must lower it again.
    struct {
        const char *report;
        std::vector<std::string> heard;
        char dirty;
    } cases[] = {
        {"editormodeldidchange", {"page eddidsave"}, 0},
        {"editormodeldidchange", {}, 0},
        {"editormodeldirty", {}, 1},
        {"editormodelclean", {}, 0},
        {"somethingelse", {}, 0},
    };
    for (const auto &k : cases) {
        g_log.clear();
        from_page(k.report);
        EXPECT_EQ(g_log, k.heard) << k.report;
        // The dirty state is passed on to all three parties, not just the client.
        for (test_party *p : {client, owner, g_window})
            EXPECT_EQ(p->dirty, k.dirty) << k.report << " " << p->role->s_name;
    }
    // A second load arms the save point again: the report that was silent in row two now produces
    // "eddidsave" once more.
    from_page("onloadend");
    g_log.clear();
    from_page("editormodeldidchange");
    EXPECT_EQ(g_log, std::vector<std::string>{"page eddidsave"});
}

TEST_F(ced_web_editor_test, saving_asks_the_client_first)
{
    make();
    struct {
        long answer;
        std::vector<std::string> heard;
    } cases[] = {{1, {"client windsave", "window save"}}, {0, {"client windsave"}}};
    for (const auto &k : cases) {
        client->windsave = k.answer;
        g_log.clear();
        object_method(editor, S("windsave"));
        EXPECT_EQ(g_log, k.heard) << k.answer;
    }
    g_log.clear();
    // The client's answer is still 0 from the last row, yet "saveas" reaches the window: this path
    // does not ask the client.
    object_method(editor, S("windsaveas"));
    object_method(editor, S("wclose"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"window saveas", "view wclose"}));
    for (const char *e : {"undo_enable", "redo_enable", "copy_enable", "paste_enable", "selectall_enable"})
        EXPECT_EQ(object_method(editor, S(e), S("x")), nullptr) << e;
}

TEST_F(ced_web_editor_test, the_client_gets_the_text_when_the_editor_goes)
{
    make();
    object_method(editor, S("settext"), "kept text", S("utf-8"));
    // Drops the "forceupdatetext" that settext caused, leaving what freeing the editor sends.
    g_log.clear();
    object_free(editor);
    // Keeps TearDown from freeing it a second time.
    editor = nullptr;
    EXPECT_EQ(g_log, std::vector<std::string>{"client edclose kept text"});
}

TEST_F(ced_web_editor_test, the_window_closing_asks_the_owner_to_close)
{
    make();
    // The private patcher is the one holding the web view box.
    t_object *patcher = jbox_get_patcher(&g_veza->box.b_ob);
    ASSERT_NE(patcher, nullptr);
    g_log.clear();
    // Takes the patcher away from under the editor, which itself stays allocated: the owner is
    // asked to close, and this test owner merely logs it. TearDown frees the editor afterwards.
    object_free(patcher);
    EXPECT_EQ(g_log, std::vector<std::string>{"owner close"});
    object_method(editor, S("vis")); // nothing left to show
}

}
