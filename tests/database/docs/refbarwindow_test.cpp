// The reference side bar against test views (the owner, whose current tab
// is itself, and the side bar's own), a test window and application object,
// and test boxes in place of the list, the heading, the panel and the
// details, which log what they are sent.
#include "database/docs/docs_least.h"
#include "zov/db.h"
#include "database/docs/refbarwindow.h"

#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Symbols are interned, so comparing the pointers compares the names. The tests rely on this when
// they match class names and titles, and when they bind objects by name through s_thing.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Boxes and views write to the same list, so a comparison of the whole list also checks the order
// of calls between them. Tests clear it just before the step they look at.
strings g_log;

// Turns each atom into text on its own and joins them with spaces. A symbol that contains a space
// comes back in quotes, hence "comment set \"operator list\"" but "comment set metro".
// atom_gettext allocates the text, so it is freed on each pass.
std::string words(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        char *text = nullptr;
        long size = 0;
        atom_gettext(1, av + i, &size, &text, 0);
        out += (i ? " " : "") + std::string(text ? text : "");
        sysmem_freeptr(text);
    }
    return out;
}

// One box class under the four names the side bar makes.
struct test_box {
    // Must stay the first member: the kernel and the jbox functions use a pointer to the whole
    // struct as a pointer to the box.
    t_jbox box;
    // This field and the ones down to listenermessage are filled through offset attributes, so
    // they must keep the types that register_classes declares for them.
    t_symbol *objectname;
    t_symbol *classnamespace;
    t_object *listener;
    t_symbol *listenermessage;
    t_symbol *helpname; // what the box's description names
};
// Filled by register_classes and searched by box_new, which has only the class name to go on.
t_class *s_boxes[4];

// All four classes share their methods, so the class name is what tells the log lines apart.
std::string kind(test_box *x)
{
    return object_classname(x)->s_name;
}

// Serves all four classes, so it finds the class to allocate from the name that the object is
// created under. The line is logged at the end, once the attributes are known.
void *box_new(t_symbol *s, long ac, t_atom *av)
{
    t_class *c = nullptr;
    for (t_class *k : s_boxes)
        if (k && k->c_sym == s)
            c = k;
    auto *x = static_cast<test_box *>(object_alloc(c));
    if (jbox_new(&x->box, 0, ac, av) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // These defaults must come before attr_dictionary_process, which writes the values from the
    // creation dictionary into the same fields. Set afterwards they would wipe them.
    x->objectname = x->classnamespace = x->listenermessage = nullptr;
    x->listener = nullptr;
    x->helpname = nullptr;
    attr_dictionary_process(x, object_dictionaryarg(ac, av));
    jbox_ready(&x->box);
    std::string made = "new " + kind(x);
    // Only a box given an objectname gets the longer line, and classnamespace must then be set
    // too. "metro" in "box" gives "new refbar metro in box". An empty name is still a symbol, so
    // it gives "new refbar  in dsp.tarn" with two spaces.
    if (x->objectname)
        made += std::string(" ") + x->objectname->s_name + " in " + x->classnamespace->s_name;
    g_log.push_back(made);
    return x;
}

void box_free(test_box *x)
{
    jbox_free(&x->box);
}

// Stands for both "set" and "define_element"; s says which one was sent. Without arguments no
// space is added, so an emptied details box logs just "markup set".
void box_words(test_box *x, t_symbol *s, long ac, t_atom *av)
{
    g_log.push_back(kind(x) + " " + s->s_name + (ac ? " " + words(ac, av) : ""));
}

// The caller's buffer must hold 256 bytes. A longer name is cut, and a box without a name gives an
// empty string.
void box_helpname(test_box *x, char *out)
{
    std::snprintf(out, 256, "%s", x->helpname ? x->helpname->s_name : "");
}

// The quotes make an empty text visible in the log, as ''.
void box_prepend2(test_box *x, const char *text)
{
    g_log.push_back(kind(x) + " prepend2 '" + text + "'");
}

// Logs only the number of categories, or -1 for a null dictionary. The fixture's dictionary holds
// the single category "math", so the tests expect 1.
void box_categories(test_box *x, t_dictionary *d)
{
    g_log.push_back(kind(x) + " categories " + std::to_string(d ? dictionary_getentrycount(d) : -1));
}

void box_filter(test_box *x, t_symbol *s)
{
    g_log.push_back(kind(x) + " filter '" + s->s_name + "'");
}

// Views: the owner (its own current tab) and those the window makes.
struct test_view {
    // Must stay first, since the struct is passed around as a t_object.
    t_object ob;
    t_object *patcher;
    t_object *owner;
    t_object *holder;
    char visible;
    // x, y, width and height. view_new sets 0 0 300 500, the size that the layout test counts
    // with.
    double rect[4];
    // Room for two boxes, enough to tell one selected box from several.
    t_object *selected[2];
    long nselected;
};
t_class *s_view = nullptr;

// Logs whether it was given more than the patcher. The owner is made through here as well, which
// is why SetUp clears the log after creating it.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    x->owner = x->holder = nullptr;
    x->visible = 1;
    x->rect[0] = x->rect[1] = 0;
    x->rect[2] = 300;
    x->rect[3] = 500;
    x->nselected = 0;
    g_log.push_back(ac > 1 ? "view (patcher, symbol)" : "view (patcher)");
    return x;
}

// Gives the answer both through out, which may be null, and as the return value. Each view is its
// own current tab, so the owner's patcher is also the current tab's patcher.
void *view_currenttab(test_view *x, void **out)
{
    if (out)
        *out = x;
    return x;
}

// Null for the views the side bar makes; only the owner gets a holder, in SetUp.
void *view_getholder(test_view *x)
{
    return x->holder;
}

void view_closesidebar(test_view *)
{
    g_log.push_back("view closesidebar");
}

void view_setdoc(test_view *, t_object *)
{
    g_log.push_back("view setdocwindowview");
}

// Getter for "selectedboxes". It makes a new array on each call and keeps no pointer to it, so
// freeing it falls to the caller. An empty selection gives a count of 0 and a null array.
t_zov_err selected_get(test_view *x, t_object *, long *ac, t_atom **av)
{
    *ac = x->nselected;
    *av = x->nselected ? static_cast<t_atom *>(sysmem_newptr(static_cast<long>(sizeof(t_atom)) * x->nselected))
                       : nullptr;
    for (long i = 0; i < x->nselected; ++i)
        atom_setobj(*av + i, x->selected[i]);
    return ERR_NONE;
}

// The window holding the owner, and the application object.
struct test_window {
    t_object ob;
    // One struct plays two parts. The window has assoc set to the owner view, the application has
    // activewindow set to the window. From the symbol "zov" the path runs to the application, its
    // active window and then the owner.
    t_object *assoc;
    t_object *activewindow;
};
t_class *s_window = nullptr;

void *window_getassoc(test_window *x)
{
    return x->assoc;
}

// Every class must exist before a test makes a side bar, because it creates its boxes and view by
// class name.
void register_classes()
{
    // The classes last for the whole process. s_view is set after the box classes, so if it is set
    // the boxes are there too.
    if (s_view)
        return;
    const char *names[] = {"refbar", "comment", "panel", "markup"};
    for (int i = 0; i < 4; ++i) {
        t_class *c = class_new(names[i], fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(test_box),
                               nullptr, ATOM_VARARGS, 0);
        // Lets the constructor receive a dictionary, which box_new needs to read the attributes a
        // box is created with.
        c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
        jbox_initclass(c, 0);
        class_addmethod(c, fn_cast<method>(box_words), "set", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(box_words), "define_element", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(box_prepend2), "prepend2", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(box_helpname), "helpname", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(box_categories), "dictionary_categories", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(box_filter), "perform_filter_contains", ATOM_SYMBOL, 0);
        // Offset attributes without accessors: a value given at creation or set later lands
        // straight in the struct field.
        class_addattr(c, attr_offset_new("objectname", _sym_symbol, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_box, objectname))));
        class_addattr(c, attr_offset_new("classnamespace", _sym_symbol, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_box, classnamespace))));
        class_addattr(c, attr_offset_new("listener", _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_box, listener))));
        class_addattr(c, attr_offset_new("listenermessage", _sym_symbol, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_box, listenermessage))));
        // The boxes go into the box name space and the view into nobox. This is why box_named has
        // to switch the owner's patcher to "box" before it can make one.
        class_register(_sym_box, c);
        s_boxes[i] = c;
    }
    s_view = class_new("patcherview", fn_cast<method>(view_new), nullptr, sizeof(test_view), nullptr, ATOM_VARARGS,
                       0);
    class_addmethod(s_view, fn_cast<method>(view_currenttab), "currenttabpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_getholder), "getholder", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_closesidebar), "closesidebar", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_setdoc), "setdocwindowview", ATOM_PRIVATE, 0);
    class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, patcher))));
    class_addattr(s_view, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, owner))));
    class_addattr(s_view, attr_offset_new("visible", _sym_char, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, visible))));
    class_addattr(s_view, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                static_cast<long>(offsetof(test_view, rect))));
    // Has a getter but no setter: the test changes the selection in the struct itself and then
    // notifies, as select() does.
    class_addattr(s_view,
                  attribute_new("selectedboxes", _sym_atom, 0, fn_cast<method>(selected_get), nullptr));
    class_register(_sym_nobox, s_view);
    // Not registered under a name, because SetUp allocates both of its objects straight from the
    // class pointer.
    s_window = class_new("refbartest_window", nullptr, nullptr, sizeof(test_window), nullptr, 0, 0);
    class_addmethod(s_window, fn_cast<method>(window_getassoc), "getassoc", ATOM_PRIVATE, 0);
    class_addattr(s_window, attr_offset_new("activewindow", _sym_object, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(test_window, activewindow))));
}

class refbarwindow_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        register_classes();
        refbarwindow_initclass();
    }
    // Links the owner, window and application to each other and binds the operator dictionary, but
    // makes no side bar. Each test does that through make(), so that it can choose the name space
    // first.
    void SetUp() override
    {
        ownerpatcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        t_atom p;
        atom_setobj(&p, ownerpatcher);
        owner = static_cast<test_view *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &p));
        window = static_cast<test_window *>(object_alloc(s_window));
        window->assoc = &owner->ob;
        owner->holder = &window->ob;
        app = static_cast<test_window *>(object_alloc(s_window));
        app->activewindow = &window->ob;
        app->assoc = nullptr;
        S("zov")->s_thing = &app->ob;
        operators = dictionary_new();
        t_dictionary *math = dictionary_new();
        dictionary_appendsym(math, S("abs"), S("absolute value"));
        dictionary_appenddictionary(operators, S("math"), reinterpret_cast<t_object *>(math));
        // Being bound to a dictionary is what makes "dsp.tarn" an operator name space in these
        // tests; "box" has no such binding here.
        S("dsp.tarn")->s_thing = reinterpret_cast<t_object *>(operators);
        // Drops the line that creating the owner view has just logged.
        g_log.clear();
    }
    void TearDown() override
    {
        // The side bar goes first, while the owner and window it was made for still exist, and it
        // goes by way of its patcher. The symbols are then unbound before the objects they point
        // at are freed.
        if (sidebar)
            object_free(sidebar_patcher());
        S("dsp.tarn")->s_thing = nullptr;
        object_free(operators);
        S("zov")->s_thing = nullptr;
        object_free(app);
        object_free(window);
        object_free(owner);
        object_free(ownerpatcher);
    }
    // The name space has to be set before the side bar is created, since it decides what the bar
    // shows from the start. The ASSERT ends only this function, not the test that called it.
    void make(const char *name_space, const char *name = "")
    {
        object_attr_setsym(ownerpatcher, S("classnamespace"), S(name_space));
        sidebar = static_cast<t_object *>(
            object_new(_sym_nobox, S("refbarwindow"), S(name), nullptr, nullptr, &owner->ob));
        ASSERT_NE(sidebar, nullptr);
    }
    // Looked up afresh on each call through the side bar's view, so it follows the bar that make()
    // created last. Null if there is no view.
    t_object *sidebar_patcher()
    {
        auto *v = reinterpret_cast<test_view *>(object_attr_getobj(sidebar, S("view")));
        return v ? v->patcher : nullptr;
    }
    // A box in the owner's patcher whose description names it.
    t_object *box_named(const char *name)
    {
        // Made as an ordinary box: the test classes are not in the tab's name space.
        t_symbol *ns = object_attr_getsym(ownerpatcher, S("classnamespace"));
        object_attr_setsym(ownerpatcher, S("classnamespace"), _sym_box);
        // Making the box logs a "new comment" line of its own. Cutting the log back to its earlier
        // length keeps that line out of what the side bar is expected to do.
        const size_t logged = g_log.size();
        t_object *b = newobject_sprintf(ownerpatcher, "@zovclass comment @patching_rect 0 0 20 20");
        g_log.resize(logged);
        object_attr_setsym(ownerpatcher, S("classnamespace"), ns);
        if (b)
            reinterpret_cast<test_box *>(b)->helpname = S(name);
        return b;
    }
    // Stores the selection, then sends the notification that makes the side bar look at it. Pass
    // at most two boxes: nselected takes the full count and the getter reads that many entries,
    // but only two pointers are stored.
    void select(std::vector<t_object *> selected)
    {
        owner->nselected = static_cast<long>(selected.size());
        for (size_t i = 0; i < selected.size() && i < 2; ++i)
            owner->selected[i] = selected[i];
        object_notify(owner, _sym_attr_modified, object_attr_get(owner, S("selectedboxes")));
    }
    bool enabled(const char *command) { return object_commandenabled(sidebar, S(command)) != 0; }
    void command(const char *name) { object_handlecommand(sidebar, S(name), 0, nullptr, nullptr); }
    // Searches the side bar's patcher by class name. A rectangle of -1 in every field means that
    // no such box was found.
    t_rect rect_of(const char *classname)
    {
        t_rect r{-1, -1, -1, -1};
        for (t_object *b = jpatcher_get_firstobject(sidebar_patcher()); b; b = jbox_get_nextobject(b))
            if (jbox_get_zovclass(b) == S(classname))
                jbox_get_patching_rect(b, &r);
        return r;
    }
    char hidden(const char *classname)
    {
        for (t_object *b = jpatcher_get_firstobject(sidebar_patcher()); b; b = jbox_get_nextobject(b))
            if (jbox_get_zovclass(b) == S(classname))
                return jbox_get_hidden(b);
        return -1;
    }

    t_object *ownerpatcher = nullptr;
    test_view *owner = nullptr;
    test_window *window = nullptr;
    test_window *app = nullptr;
    t_dictionary *operators = nullptr;
    t_object *sidebar = nullptr;
};

TEST_F(refbarwindow_test, a_name_space_bound_to_a_dictionary_shows_its_operator_list)
{
    make("dsp.tarn");
    // The heading, the list, the panel and the details box are all made before the view. The log
    // shows the list being given its categories right after it is created, and the details box
    // getting its three link elements before it is emptied.
    EXPECT_EQ(g_log, (strings{
                         "new comment",
                         "comment set \"operator list\"",
                         "new refbar  in dsp.tarn",
                         "refbar categories 1",
                         "new panel",
                         "new markup",
                         "markup define_element o \"object %s\" 1 0 0 1",
                         "markup define_element m \"message %s\" 0 0 1 0",
                         "markup define_element at \"attribute %s\" 0 0 1 0",
                         "markup set",
                         "markup prepend2 ''",
                         "view (patcher)",
                         "view setdocwindowview",
                     }));
    t_object *p = sidebar_patcher();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_attr_getsym(p, S("title")), S("Operators"));
    EXPECT_EQ(object_attr_getsym(p, S("toolbarid")), S("refbar"));
    EXPECT_EQ(object_attr_getlong(p, S("locked")), 1);
    t_object *details = nullptr;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (jbox_get_zovclass(b) == S("markup"))
            details = b;
    ASSERT_NE(details, nullptr);
    // Links in the details box are sent to the side bar as "linkaction", the message that the test
    // of searches and links sends by hand.
    EXPECT_EQ(object_attr_getobj(details, S("listener")), sidebar);
    EXPECT_EQ(object_attr_getsym(details, S("listenermessage")), S("linkaction"));
}

TEST_F(refbarwindow_test, an_ordinary_patcher_shows_the_selected_box_and_records_no_history)
{
    make("box");
    // With nothing selected an ordinary patcher gets only a view, with no boxes in it. The boxes
    // are made on the first selection.
    EXPECT_EQ(g_log, (strings{"view (patcher)", "view setdocwindowview"}));
    EXPECT_EQ(object_attr_getsym(sidebar_patcher(), S("title")), S("Documentation"));
    EXPECT_FALSE(enabled("refbar_help"));
    EXPECT_FALSE(enabled("refbar_ref"));
    // A selected box heads the bar with its name over its reference list
    // and the details area; with a list, help and reference are enabled.
    g_log.clear();
    select({box_named("metro")});
    EXPECT_EQ(g_log, (strings{"new comment", "comment set metro", "new refbar metro in box", "new panel", "new markup",
                              "markup define_element o \"object %s\" 1 0 0 1",
                              "markup define_element m \"message %s\" 0 0 1 0",
                              "markup define_element at \"attribute %s\" 0 0 1 0", "markup set", "markup prepend2 ''"}));
    // Still disabled after a selection: in the "box" name space the step isn't recorded. The same
    // selection in "dsp.tarn" enables it.
    EXPECT_FALSE(enabled("refbar_back"));
    EXPECT_TRUE(enabled("refbar_help"));
    EXPECT_TRUE(enabled("refbar_ref"));
    EXPECT_TRUE(enabled("closesidebar"));
    command("closesidebar");
    EXPECT_EQ(g_log.back(), "view closesidebar");
}

TEST_F(refbarwindow_test, the_layout_follows_the_view_and_the_details_switch)
{
    make("dsp.tarn");
    // The view is 300 by 500.
    object_notify(object_attr_getobj(sidebar, S("view")), _sym_attr_modified,
                  object_attr_get(object_attr_getobj(sidebar, S("view")), S("rect")));
    // The heading takes 33 of the 500 and the details 120 at the bottom, starting at 380. That
    // leaves the list 380 - 33 = 347, or 500 - 33 = 467 when the details are off. The markup
    // starts one below the panel and is one shorter, so both end at 500.
    const struct {
        const char *box;
        t_rect with, without;
    } cases[] = {
        {"comment", {5, 0, 300, 33}, {5, 0, 300, 33}},
        {"refbar", {0, 33, 300, 347}, {0, 33, 300, 467}},
        {"panel", {0, 380, 302, 120}, {0, 380, 302, 120}},
        {"markup", {0, 381, 301, 119}, {0, 381, 301, 119}},
    };
    // On first, then off, so the second pass also checks that the list grows when the details go
    // away.
    for (int details : {1, 0}) {
        object_attr_setchar(sidebar, S("showdetails"), static_cast<char>(details));
        for (const auto &c : cases) {
            const t_rect want = details ? c.with : c.without;
            const t_rect r = rect_of(c.box);
            EXPECT_EQ(r.x, want.x) << c.box << details;
            EXPECT_EQ(r.y, want.y) << c.box << details;
            EXPECT_EQ(r.width, want.width) << c.box << details;
            EXPECT_EQ(r.height, want.height) << c.box << details;
        }
        // Switching the details off changes only the hidden flag. The panel and markup keep their
        // rectangles, which is why both columns of the table agree for them.
        EXPECT_EQ(hidden("panel"), details ? 0 : 1);
        EXPECT_EQ(hidden("markup"), details ? 0 : 1);
        EXPECT_EQ(hidden("comment"), 0);
    }
}

TEST_F(refbarwindow_test, selecting_an_operator_keeps_the_list_and_steps_back_and_forward)
{
    make("dsp.tarn");
    EXPECT_FALSE(enabled("refbar_back"));
    g_log.clear();
    select({box_named("abs")});
    EXPECT_TRUE(enabled("refbar_ref"));
    EXPECT_FALSE(enabled("refbar_help")) << "help only in box and pexo";
    EXPECT_TRUE(enabled("refbar_back"));
    EXPECT_EQ(g_log, strings{}) << "the operator list stays";
    // Deselecting rebuilds the list with an empty filter.
    select({});
    // Only the heading text and the list are renewed. There is no "new panel" or "new markup", so
    // the details box is kept and just emptied.
    EXPECT_EQ(g_log, (strings{"comment set \"operator list\"", "new refbar  in dsp.tarn", "refbar categories 1",
                              "markup set", "markup prepend2 ''", "refbar filter ''"}));
    EXPECT_FALSE(enabled("refbar_ref"));
    // Two selected boxes change nothing.
    g_log.clear();
    // With two boxes there is no single name to show, so the bar stays as it was.
    select({box_named("abs"), box_named("sin")});
    EXPECT_EQ(g_log, strings{});
    // Back twice fills the forward list; a new step outside a forward step
    // empties it, a forward step keeps the rest.
    command("refbar_back");
    command("refbar_back");
    // The steps so far are the first list, "abs" and the list again. Two steps back leave two
    // entries ahead, so one step forward still leaves one and the command stays enabled.
    EXPECT_TRUE(enabled("refbar_fwd"));
    command("refbar_fwd");
    EXPECT_TRUE(enabled("refbar_fwd")) << "stepping keeps the forward list";
    // "cos" is not in the operator dictionary, yet selecting it counts as a new step and empties
    // what lay ahead.
    select({box_named("cos")});
    EXPECT_FALSE(enabled("refbar_fwd"));
}

TEST_F(refbarwindow_test, help_in_an_ordinary_tab_once_a_list_exists)
{
    make("dsp.tarn");
    object_attr_setsym(ownerpatcher, S("classnamespace"), S("box"));
    // Changing the name space alone tells the side bar nothing. This notification stands for a
    // change of tab and makes it look at the owner's patcher again.
    object_notify(owner, S("activetabviewchanged"), nullptr);
    select({box_named("metro")});
    EXPECT_TRUE(enabled("refbar_help"));
    // Started just before the command, so it holds only what the command posts.
    zov_test::console_capture console;
    command("refbar_help");
    const strings posted = console.texts();
    // Has to stop the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(posted.empty());
    EXPECT_NE(posted.back().find("no help file found for metro"), std::string::npos) << posted.back();
}

TEST_F(refbarwindow_test, searches_links_and_documents)
{
    make("box");
    g_log.clear();
    // No list yet: nothing.
    object_method(sidebar, S("performsearch"), "ab");
    // In an ordinary patcher with no selection there is no list box to filter, so the search is
    // dropped without an error.
    EXPECT_EQ(g_log, strings{});
    // make() overwrites the sidebar pointer and TearDown frees only the last one, so the first bar
    // has to be freed here.
    object_free(sidebar_patcher());
    make("dsp.tarn");
    g_log.clear();
    object_method(sidebar, S("performsearch"), "ab");
    EXPECT_EQ(g_log, strings{"refbar filter 'ab'"});
    // A link to an object sets the name its commands act on.
    t_atom link[2];
    atom_setsym(link, S("object"));
    atom_setsym(link + 1, S("abs"));
    // The number of atoms travels as a pointer-sized argument: 2 for the kind of link and its
    // name.
    object_method(sidebar, S("linkaction"), reinterpret_cast<void *>(2), link);
    EXPECT_TRUE(enabled("refbar_ref"));
    atom_setsym(link, S("operators"));
    // Only the first atom is passed this time. Going back to the operators clears the name, so
    // there is nothing left to open a reference for.
    object_method(sidebar, S("linkshowoperators"), reinterpret_cast<void *>(1), link);
    EXPECT_FALSE(enabled("refbar_ref"));
}

// Uses no fixture, so it starts the kernel itself.
TEST(docs_least, answers_without_a_database)
{
    zov_test::kernel_init();
    // Without a database the answer is the empty symbol, not null.
    EXPECT_EQ(zovdb_getpath(), S(""));
    struct {
        const char *name;
        long pexo;
        const char *shortname;
    } cases[] = {{"pexo_gate", 1, "gate"}, {"pexo_", 1, ""}, {"gate", 0, ""}, {"pex", 0, ""}};
    for (const auto &k : cases) {
        t_symbol *shortname = S("");
        EXPECT_EQ(object_classname_ispexo(nullptr, S(k.name), &shortname), k.pexo) << k.name;
        EXPECT_EQ(shortname, S(k.shortname)) << k.name;
    }
    // A null name is accepted and answers 0, and the short name's address may be null as well.
    EXPECT_EQ(object_classname_ispexo(nullptr, nullptr, nullptr), 0);
}

}
