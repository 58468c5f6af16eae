// The file browser window against a test owner that lists its own rows (no
// database): the query road, saved tabs, row answers, details and the layout
// read from the boxes' rectangles.
#include "browsers/window/patcherbrowser.h"
#include "browsers/window/patcherbrowser_private.h"
#include "browsers/window/photogrid.h"
#include "browsers/window/results.h"
#include "tests/browsers/window/browser_classes_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/prefs/simple_prefs.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/categoryowner.h"
#include "browsers/categories/grid_categoryowner.h"
#include "graphics/colortools/clickscreen.h"
#include "graphics/markup/markup.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "support/sched_driver.h"
#include "support/temp_home.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/attr.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace patcherview_detail;
using namespace zov_browsers;

namespace {

// register_owner publishes these fields as attributes by their offset, so each field's type has to
// match the attribute type given there: long for t_atom_long, char for char, symbol for t_symbol
// pointers. The object header stays first because the struct is cast to and from t_object.
struct test_owner {
    t_object ob;
    t_symbol *label;
    t_symbol *results_classname;
    t_atom_long rowheight;
    t_atom_long detailsheight;
    char hasviewcontrol;
    char canpreview;
    char multiselect;
};

// A null kind is passed on by owner_filter as no kind at all.
struct row {
    const char *file, *display, *kind;
};
// The owner's methods ignore their instance and work from these globals, which lets a test change
// rows or tabs without touching the object. SetUp resets them all, so no test sees what another
// left.
std::vector<row> s_rows;
std::vector<std::string> s_tabs;
// Counts the results messages, which is how the tests tell that a query really ran.
long s_queries = 0;
bool s_filters = true; // ouc_dictionary answers a dictionary
// Logs calls in order, such as "ouc 3 0" for tab 3 without a subcategory. Tests clear it before
// the step they look at, then read the first entry or the whole list.
std::vector<std::string> s_calls;

// Builds one dictionary per label and puts them in an array under tabs. The result is not freed
// here: it goes to the caller through out.
void owner_filtertab(test_owner *, t_dictionary **out)
{
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> tabs;
    for (const std::string &label : s_tabs) {
        t_dictionary *tab = dictionary_new();
        dictionary_appendsym(tab, gensym("label"), gensym(label.c_str()));
        // The one tab with subcategories. Their order matters: index 1 is Snares, as the label
        // test and owner_ouc both expect.
        if (label == "Drums") {
            t_atom subs[2];
            atom_setsym(subs, gensym("Kicks"));
            atom_setsym(subs + 1, gensym("Snares"));
            dictionary_appendatoms(tab, gensym("subcategories"), 2, subs);
        }
        t_atom a;
        atom_setobj(&a, tab);
        tabs.push_back(a);
    }
    dictionary_appendatoms(d, gensym("tabs"), static_cast<long>(tabs.size()), tabs.data());
    // Names Drums as the default on purpose, so that a first query for tab 0 shows the value was
    // not followed.
    dictionary_appendlong(d, gensym("defaultvalue"), 2);
    *out = d;
}

void owner_ouc(test_owner *, long tab, long sub, t_dictionary **out)
{
    // Logged before the s_filters check, so a request that gets no dictionary is still recorded.
    s_calls.push_back("ouc " + std::to_string(tab) + " " + std::to_string(sub));
    if (!s_filters)
        return;
    t_dictionary *d = dictionary_new();
    // The first two tabs are answered by number and the later ones by name: tab 1 gives label 1,
    // tab 2 gives category Drums. A tab past the end of s_tabs also falls to the number, which
    // keeps the index in range.
    if (tab >= 2 && tab < static_cast<long>(s_tabs.size()))
        dictionary_appendsym(d, gensym("category"), gensym(s_tabs[static_cast<size_t>(tab)].c_str()));
    else
        dictionary_appendlong(d, gensym("label"), tab);
    // Zero means no subcategory and adds no entry.
    if (sub)
        dictionary_appendsym(d, gensym("subcategory"), gensym(sub == 1 ? "Snares" : "Kicks"));
    *out = d;
}

void owner_results(test_owner *, long *rows, long *fields)
{
    // One field per row is announced, which is why owner_nthresult fills just fields[0].
    ++s_queries;
    *rows = static_cast<long>(s_rows.size());
    *fields = 1;
}

void owner_nthresult(test_owner *, long i, char **fields)
{
    // Hands out the row's own string without copying, so the caller must not write to it or free
    // it. The index has to lie below the row count given by owner_results.
    fields[0] = const_cast<char *>(s_rows[static_cast<size_t>(i)].file);
}

void owner_filter(test_owner *, long i, long, char **, t_dictionary *, char *display, char *skip, t_dictionary **,
                  t_symbol **kind)
{
    // The display name is cut to the size limit of the caller's buffer. A skip of 0 keeps the row,
    // so all three rows of SetUp are counted.
    const row &r = s_rows[static_cast<size_t>(i)];
    std::snprintf(display, k_categoryowner_displayname_max, "%s", r.display);
    *skip = 0;
    *kind = r.kind ? gensym(r.kind) : nullptr;
}

void owner_makedetails(test_owner *, t_dictionary *result, char **text, char *mustfree)
{
    // Static so that the text is still there after the return; mustfree is 0 to match. The next
    // call overwrites it.
    static char buffer[128];
    t_symbol *file = nullptr;
    // Without a result, or without a filename in it, the text becomes "none" in bold.
    if (result)
        dictionary_getsym(result, gensym("filename"), &file);
    std::snprintf(buffer, sizeof buffer, "<b>%s</b>", file ? file->s_name : "none");
    *text = buffer;
    *mustfree = 0;
}

void owner_resume(test_owner *, t_symbol *file, t_object *, long row)
{
    // Logs file and row together, so row 0 reads "resume kick.wav 0".
    s_calls.push_back(std::string("resume ") + file->s_name + " " + std::to_string(row));
}

void owner_pause(test_owner *)
{
    s_calls.push_back("pause");
}

long owner_finalize(test_owner *, long done)
{
    // Passes the caller's value through unchanged.
    return done;
}

t_class *s_owner_class = nullptr;

t_object *make_owner(t_symbol *, t_symbol *)
{
    // The class has no new method, so the fields are filled here. register_owner must have run
    // first to set s_owner_class. The view control is off by default, and a test that needs it
    // turns it on before open.
    auto *o = static_cast<test_owner *>(object_alloc(s_owner_class));
    o->label = gensym("Test");
    o->results_classname = gensym("results");
    o->rowheight = 22;
    o->detailsheight = 60;
    o->hasviewcontrol = 0;
    o->canpreview = 1;
    o->multiselect = 1;
    return &o->ob;
}

// Sets up the owner's class in two parts: the messages it answers, then the attributes through
// which its fields are read.
void register_owner()
{
    t_class *c = class_new("wtest_categoryowner", nullptr, nullptr, sizeof(test_owner), nullptr, 0);
    const struct {
        const char *name;
        method fn;
    } methods[] = {{"filtertab", fn_cast<method>(owner_filtertab)},     {"ouc_dictionary", fn_cast<method>(owner_ouc)},
                   {"results", fn_cast<method>(owner_results)},         {"nthresult", fn_cast<method>(owner_nthresult)},
                   {"filter", fn_cast<method>(owner_filter)},           {"makedetails", fn_cast<method>(owner_makedetails)},
                   {"resume", fn_cast<method>(owner_resume)},           {"pause", fn_cast<method>(owner_pause)},
                   {"finalize", fn_cast<method>(owner_finalize)}};
    // ATOM_PRIVATE methods receive raw C arguments without type checks, so each function's
    // parameters must match what the sender passes.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    // The attributes are added in groups by type, since one loop uses one type symbol for each of
    // its offsets.
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"label", offsetof(test_owner, label)},
                                       {"results_classname", offsetof(test_owner, results_classname)}})
        class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"rowheight", offsetof(test_owner, rowheight)},
                                       {"detailsheight", offsetof(test_owner, detailsheight)}})
        class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(offset)));
    for (const auto &[name, offset] :
         {std::pair<const char *, size_t>{"hasviewcontrol", offsetof(test_owner, hasviewcontrol)},
          {"canpreview", offsetof(test_owner, canpreview)},
          {"multiselect", offsetof(test_owner, multiselect)}})
        class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
    class_register(_sym_nobox, c);
    // Kept for make_owner, which allocates directly from the class.
    s_owner_class = c;
}

t_rect rect_of(t_object *box)
{
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
}

class patcherbrowser_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary home is made before the classes start, because browser_classes_init also
        // starts the preferences.
        home = new zov_test::temp_home;
        zov_test::editor_views_init();
        zov_test::browser_classes_init();
        browsercategories_initclass();
        register_owner();
    }
    static void TearDownTestSuite() { delete home; }
    void SetUp() override
    {
        // Two rows with a kind and one without, so both answers to a drag can be tested on the
        // same list.
        s_rows = {{"kick.wav", "kick", "audiofile"}, {"snare.wav", "snare", "audiofile"}, {"odd.txt", "odd", nullptr}};
        s_tabs = {"All", "Recent", "Drums", "Pads"};
        s_queries = 0;
        s_filters = true;
        s_calls.clear();
        // The patcher comes first because the view takes it as its first argument.
        target_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_atom av[2];
        atom_setobj(av, target_patcher);
        atom_setsym(av + 1, gensym(""));
        target = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        target->patchercomponent->setBounds(0, 0, 600, 500);
        owner = make_owner(nullptr, nullptr);
    }
    void TearDown() override
    {
        // The browser is freed before the view and owner it refers to, and the view before its
        // patcher. A test that closes the browser itself sets x to null so that it is not freed
        // twice.
        if (x)
            object_free(x);
        object_free(target);
        object_free(target_patcher);
        object_free(owner);
    }
    // Fills in the command, namespace, owner and target before the window is created, because
    // creating it already queries the owner and looks up the tab saved for the command. A failed
    // ASSERT here leaves open but not the test that called it.
    void open(const char *command = "browser_wtest")
    {
        x = patcherbrowser_new();
        ASSERT_NE(x, nullptr);
        x->command = gensym(command);
        x->classnamespace = gensym("box");
        x->categoryowner = owner;
        patcherbrowser_updatetargetview(x, &target->ob);
        patcherbrowser_createwindow(x);
        ASSERT_NE(x->windowpatcher, nullptr);
        ASSERT_NE(x->resultsbox, nullptr);
    }
    // Runs the layout for a given size directly, so widths can be tested without resizing a real
    // window.
    void layout(double width, double height = 400)
    {
        const t_rect r{0, 0, width, height};
        patcherbrowser_layout(x, &r);
    }
    std::string item_text(const char *prefix, long i, long selected = 0)
    {
        char *text = nullptr, *file = nullptr;
        char mustfree = 0;
        // The message name is put together from the prefix: "results" sends results_getitem,
        // "filtertab" sends filtertab_getitem.
        object_method(x, gensym((std::string(prefix) + "_getitem").c_str()), reinterpret_cast<void *>(i),
                      reinterpret_cast<void *>(selected), &text, &file, nullptr, &mustfree);
        // Copied before the text is freed; a null text becomes an empty string.
        std::string out = text ? text : "";
        if (mustfree)
            sysmem_freeptr(text);
        return out;
    }

    static inline zov_test::temp_home *home = nullptr;
    t_object *target_patcher = nullptr;
    view *target = nullptr;
    t_object *owner = nullptr;
    t_patcherbrowser *x = nullptr;
};

TEST_F(patcherbrowser_test, the_first_tab_is_queried_at_once_whatever_the_default_value)
{
    open();
    // The owner's default value is 2, yet the first request is for tab 0 with no subcategory.
    EXPECT_EQ(s_calls.front(), "ouc 0 0");
    EXPECT_GT(s_queries, 0);
    long count = 0;
    object_method(x, gensym("results_count"), &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(item_text("results", 1), "snare");
    // Row 7 of three has no text, and row 9 below has no result: an index past the end gives an
    // empty answer.
    EXPECT_EQ(item_text("results", 7), "");
    EXPECT_EQ(item_text("filtertab", 2), "Drums");
    EXPECT_EQ(object_method(x, gensym("getnthresult"), reinterpret_cast<void *>(9L)), nullptr);
    // A row without a kind neither drags nor inserts.
    t_object *drag = &x->ob;
    object_method(x, gensym("results_getdrag"), reinterpret_cast<void *>(2L), &drag);
    EXPECT_EQ(drag, nullptr);
    object_method(x, gensym("results_getdrag"), reinterpret_cast<void *>(0L), &drag);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(object_attr_getsym(drag, gensym("dragrole")), gensym("audiofile"));
    t_symbol *name = nullptr;
    object_method(drag, gensym("getname"), &name);
    EXPECT_EQ(name, gensym("kick.wav"));
    // Here drag still holds row 0's object, so null again proves that a row out of range clears
    // it.
    object_method(x, gensym("results_getdrag"), reinterpret_cast<void *>(9L), &drag);
    EXPECT_EQ(drag, nullptr);
}

TEST_F(patcherbrowser_test, rows_alternate_light_and_dark_and_selected_tabs_show_their_subcategory)
{
    open();
    t_jrgba bg{}, sel{}, text{}, light{}, dark{};
    jcolor_getcolor(gensym("patcherbrowser_results_lightrowbg"), &light, nullptr);
    jcolor_getcolor(gensym("patcherbrowser_results_darkrowbg"), &dark, nullptr);
    // The two numbers are the row and whether it is selected. Row 0 unselected gives the light
    // colour and a clear selection; row 1 selected gives the dark one and a visible selection.
    object_method(x, gensym("results_itemcolors"), reinterpret_cast<void *>(0L), reinterpret_cast<void *>(0L), &bg,
                  &sel, &text);
    EXPECT_EQ(bg.red, light.red);
    EXPECT_EQ(sel.alpha, 0);
    object_method(x, gensym("results_itemcolors"), reinterpret_cast<void *>(1L), reinterpret_cast<void *>(1L), &bg,
                  &sel, &text);
    EXPECT_EQ(bg.red, dark.red);
    EXPECT_GT(sel.alpha, 0);
    object_method(x, gensym("filtertab_itemselected"), reinterpret_cast<void *>(2L));
    EXPECT_EQ(item_text("filtertab", 2, 1), "Drums");
    // Set directly on the browser: 1 is Snares in the tab's list. The name is added to the
    // selected label, while the same tab drawn unselected stays "Drums".
    x->subcategory = 1;
    EXPECT_EQ(item_text("filtertab", 2, 1), "Drums Snares");
    EXPECT_EQ(item_text("filtertab", 2, 0), "Drums");
}

TEST_F(patcherbrowser_test, the_selected_tab_and_search_are_kept_per_command)
{
    open();
    // Tab 3 is Pads. It is saved by name, as the category read below shows.
    object_method(x, gensym("filtertab_itemselected"), reinterpret_cast<void *>(3L));
    // Sent as the search field itself would send it, with the typed text as the message.
    object_notify(x->search, gensym("searchtext"), gensym("kick"));
    t_dictionary *tabs = browser_selectedtabs();
    t_object *saved = nullptr;
    // The key is made of the namespace "box" and the command "browser_wtest", so each command
    // finds its own entry.
    ASSERT_EQ(dictionary_getdictionary(tabs, gensym("patcherbrowser_box_browser_wtest_selectedtab"), &saved),
              ERR_NONE);
    t_symbol *category = nullptr, *filter = nullptr;
    dictionary_getsym(reinterpret_cast<t_dictionary *>(saved), gensym("category"), &category);
    dictionary_getsym(reinterpret_cast<t_dictionary *>(saved), gensym("filter"), &filter);
    EXPECT_EQ(category, gensym("Pads"));
    EXPECT_EQ(filter, gensym("kick"));
    // The preferences keep a copy.
    t_object *prefs = nullptr;
    EXPECT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym("patcherbrowser_selectedtabs"), &prefs),
              ERR_NONE);
    object_free(x);
    // Cleared because open makes a new browser; were it left and open failed early, TearDown would
    // work on a freed one.
    x = nullptr;

    // A new window of the command finds the tab and the text again.
    s_calls.clear();
    open();
    EXPECT_EQ(x->searchtext, gensym("kick"));
    // The very first request is already for tab 3: the saved tab is found before a query is sent,
    // not after one for tab 0.
    EXPECT_EQ(s_calls.front(), "ouc 3 0");
    object_free(x);
    x = nullptr;

    // A saved category that no longer names a tab: the first.
    s_tabs = {"All", "Recent"};
    // Cleared again so that front is the new window's first request and not that of the window
    // before.
    s_calls.clear();
    open();
    // Pads was saved, but only All and Recent remain, so the window starts at tab 0.
    EXPECT_EQ(s_calls.front(), "ouc 0 0");
    object_free(x);
    x = nullptr;
    // Another command has nothing saved.
    s_tabs = {"All", "Recent", "Drums", "Pads"};
    s_calls.clear();
    open("browser_other");
    EXPECT_EQ(s_calls.front(), "ouc 0 0");
    // Neither the tab nor the text leaks over from browser_wtest.
    EXPECT_EQ(x->searchtext, gensym(""));
}

TEST_F(patcherbrowser_test, no_filter_dictionary_sends_no_query_and_updates_with_data_are_ignored)
{
    // Has to be off before open, which would otherwise send its first query.
    s_filters = false;
    open();
    EXPECT_EQ(s_queries, 0);
    s_filters = true;
    // With a dictionary available again, choosing a tab sends exactly one query.
    object_method(x, gensym("filtertab_itemselected"), reinterpret_cast<void *>(1L));
    EXPECT_EQ(s_queries, 1);
    // The indexing thread's progress (with data) changes nothing; the final update queries again.
    t_object *listener = zov_test::sched_test_object_new();
    // The listener is stored first so that the notices below come from the object the browser
    // knows as its database listener.
    x->dblistener = listener;
    object_method(x, gensym("notify"), gensym("db"), gensym("update"), listener, gensym("40"));
    EXPECT_EQ(s_queries, 1);
    object_method(x, gensym("notify"), gensym("db"), gensym("update"), listener, nullptr);
    // Tests that the number has grown, not by how much, so the update may query more than once.
    EXPECT_GT(s_queries, 1);
    // Taken off before it is freed, so that TearDown's free of the browser does not reach a dead
    // listener.
    x->dblistener = nullptr;
    object_free(listener);
}

// A stand-in application object: its "activewindow" tells the attached.
struct app_stand_in {
    t_object ob;
    t_object *activewindow;
};

TEST_F(patcherbrowser_test, a_popup_closes_when_another_window_becomes_active)
{
    // A static initialiser runs once, so a repeated test does not register the class again.
    static t_class *app_class = [] {
        t_class *c = class_new("wtest_app", nullptr, nullptr, sizeof(app_stand_in), nullptr, 0);
        class_addattr(c, attr_offset_new("activewindow", _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(app_stand_in, activewindow))));
        class_register(_sym_nobox, c);
        return c;
    }();
    auto *app = static_cast<app_stand_in *>(object_alloc(app_class));
    // Registered under a unique name, because attaching to an object and hearing its notices needs
    // a registered object.
    object_register(_sym_nobox, symbol_unique(), app);
    void *before = gensym("zov")->s_thing;
    gensym("zov")->s_thing = &app->ob;
    open();
    // Looks up the target view in the table of open browsers and compares addresses only. That is
    // why it can still be asked once the browser has been freed.
    auto shown = [&] {
        void *found = nullptr;
        return hashtab_lookup(patcherbrowser_instances(), reinterpret_cast<t_symbol *>(target), &found) ==
                   ERR_NONE &&
               found == x;
    };
    // Its own window taken again keeps it.
    t_object *own = nullptr;
    object_method(target, gensym("getwind"), &own);
    object_attr_setobj(&app->ob, gensym("activewindow"), own);
    EXPECT_TRUE(shown());
    // Another window: the popup is gone.
    auto *other = static_cast<t_object *>(zov_test::sched_test_object_new());
    object_attr_setobj(&app->ob, gensym("activewindow"), other);
    EXPECT_FALSE(shown());
    // The popup frees itself when it closes, so x must not be freed by TearDown. If the check
    // above failed, x stays set and is freed there as usual.
    if (!shown())
        x = nullptr;
    gensym("zov")->s_thing = static_cast<t_object *>(before);
    object_free(other);
    object_free(app);
}

TEST_F(patcherbrowser_test, details_come_from_the_owner_and_previews_go_to_it)
{
    open();
    object_method(x, gensym("results_itemselected"), reinterpret_cast<void *>(1L));
    // Row 1 goes to owner_makedetails as a result whose filename is snare.wav. The test searches
    // for the name, because the text also holds markup.
    EXPECT_NE(std::string(object_attr_getsym(x->details, gensym("text"))->s_name).find("snare.wav"),
              std::string::npos);
    // Row -1 means no row: the text is emptied, and the owner's "none" does not appear.
    object_method(x, gensym("results_displayinfo"), reinterpret_cast<void *>(-1L));
    EXPECT_EQ(object_attr_getsym(x->details, gensym("text")), gensym(""));
    char on = 0;
    object_method(x, gensym("results_canpreview"), x->resultsbox, &on);
    EXPECT_EQ(on, 1);
    // The answer depends on the asking box. The variable still holds 1 from the results box, so 0
    // has to be written for the tabs.
    object_method(x, gensym("results_canpreview"), x->filtertabs, &on);
    EXPECT_EQ(on, 0);
    s_calls.clear();
    // The last number is the state: 1 resumes row 0 through the owner and 0 pauses it, in that
    // order in the log.
    object_method(x, gensym("results_setpreviewstate"), x->resultsbox, reinterpret_cast<void *>(0L),
                  reinterpret_cast<void *>(1L));
    object_method(x, gensym("results_setpreviewstate"), x->resultsbox, reinterpret_cast<void *>(0L),
                  reinterpret_cast<void *>(0L));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"resume kick.wav 0", "pause"}));
}

TEST_F(patcherbrowser_test, the_search_field_goes_under_the_title_at_150_and_beside_it_at_151)
{
    open();
    // The field keeps 5 on each side, so its width is 150 - 2 * 5 = 140. Its extra line pushes the
    // tabs down to 58.
    layout(150);
    const t_rect under = rect_of(x->search);
    EXPECT_EQ(under.x, 5);
    EXPECT_EQ(under.y, 30);
    EXPECT_EQ(under.width, 140);
    EXPECT_EQ(rect_of(x->filtertabs).y, 58);
    // One unit wider and the field moves up beside the title. It ends at 97 + 51 = 148, three
    // short of the edge, and the tabs rise to 31.
    layout(151);
    const t_rect beside = rect_of(x->search);
    EXPECT_EQ(beside.x, 97);
    EXPECT_EQ(beside.y, 3);
    EXPECT_EQ(beside.width, 51);
    EXPECT_EQ(rect_of(x->filtertabs).y, 31);
    // Tabs on the left half, results on the right, details below the separator.
    layout(300, 400);
    // Half of 300 is 150; the tabs take 149 and leave one column free before the results at 150.
    EXPECT_EQ(rect_of(x->filtertabs).width, 149);
    const t_rect results = rect_of(x->resultsbox);
    EXPECT_EQ(results.x, 150);
    // That is 299, so the results end at 31 + 299 = 330, above the separator at 339 and the
    // details at 340.
    EXPECT_EQ(results.height, 400 - 70 - 31);
    EXPECT_EQ(rect_of(x->details).y, 340);
    EXPECT_EQ(rect_of(x->separator).y, 339);

    // The window as drawn: the title, the tabs, the rows and the details.
    auto *shown = reinterpret_cast<view *>(x->windowview);
    ASSERT_NE(shown, nullptr);
    // Given the same size as the layout, so that positions in the snapshot agree with the
    // rectangles above.
    shown->patchercomponent->setBounds(0, 0, 300, 400);
    object_method(x, gensym("filtertab_itemselected"), reinterpret_cast<void *>(0L));
    object_method(x, gensym("results_itemselected"), reinterpret_cast<void *>(0L));
    const juce::Image image =
        shown->patchercomponent->createComponentSnapshot(shown->patchercomponent->getLocalBounds(), true, 1.0f);
    t_jrgba light{};
    jcolor_getcolor(gensym("patcherbrowser_results_lightrowbg"), &light, nullptr);
    // Row 0 of the results lies at the right half, under the header.
    const juce::Colour row0 = image.getPixelAt(290, 31 + 3);
    // The pixel at 290, 34 lies in the right half, three below the top of the results. The
    // tolerance covers the rounding of a colour to 8 bits, a step of about 0.004.
    EXPECT_NEAR(row0.getFloatRed(), light.red, 0.01);
    juce::PNGImageFormat png;
    juce::File out = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("patcherbrowser.png");
    // An output stream on an existing file writes at its end, so the old picture is removed first.
    // The file is for looking at: no check reads it, and a stream that cannot be opened fails
    // nothing.
    out.deleteFile();
    if (auto stream = out.createOutputStream())
        png.writeImageToStream(image, *stream);
}

TEST_F(patcherbrowser_test, the_view_labels_follow_the_width_and_the_grid_size_scales_the_items)
{
    // Set before open, because the labels are made together with the window.
    reinterpret_cast<test_owner *>(owner)->hasviewcontrol = 1;
    open();
    ASSERT_NE(x->previewlabel, nullptr);
    // 210 and 209 stand on either side of the change from long to short labels, and 119 is narrow
    // enough for none. The step is where the list button begins, which moves left as the preview
    // label shrinks.
    const struct {
        double width;
        const char *preview, *name;
        double step;
    } cases[] = {{210, "View by Preview", "View by Name", 120}, {209, "Preview", "Name", 72}, {119, "", "", 18}};
    for (const auto &c : cases) {
        layout(c.width);
        EXPECT_EQ(object_attr_getsym(x->previewlabel, gensym("text")), gensym(c.preview)) << c.width;
        EXPECT_EQ(object_attr_getsym(x->namelabel, gensym("text")), gensym(c.name)) << c.width;
        EXPECT_EQ(rect_of(x->listclick).x, c.step) << c.width;
    }
    // The list ignores the grid size; the grid takes 0 -> 10 and 1 -> 210.
    object_method_double(x, gensym("setgridsize"), 1.0, nullptr);
    EXPECT_EQ(object_classname(x->resultsbox), gensym("results"));
    // 0 chooses the grid and 1 the list. The results box is replaced, so it has to be read again
    // from x, and the tabs are gone in the grid.
    browser_setviewcontrol(x, 0);
    ASSERT_EQ(object_classname(x->resultsbox), gensym("photogrid"));
    EXPECT_EQ(x->filtertabs, nullptr);
    object_method_double(x, gensym("setgridsize"), 0.0, nullptr);
    // The size runs in a straight line from 10 to 210, so 0.5 gives 10 + 0.5 * 200 = 110, the
    // value the slider test expects.
    EXPECT_EQ(object_attr_getlong(x->resultsbox, gensym("itemsize")), 10);
    object_method_double(x, gensym("setgridsize"), 1.0, nullptr);
    EXPECT_EQ(object_attr_getlong(x->resultsbox, gensym("itemsize")), 210);
}

TEST_F(patcherbrowser_test, the_image_owners_size_slider_resizes_the_grid_and_rests_in_the_list)
{
    // Replaces the owner made in SetUp, which is freed first. TearDown then frees the new one.
    object_free(owner);
    owner = categoryowner_create(gensym("browser_images"), gensym("box"));
    ASSERT_NE(owner, nullptr);
    // Chosen before open, so the window starts with the grid and the slider works at once.
    object_attr_setsym(owner, gensym("results_classname"), gensym("photogrid"));
    open("browser_images");
    auto *g = reinterpret_cast<_grid_categoryowner *>(owner);
    ASSERT_NE(g->sizeslider, nullptr);
    ASSERT_NE(g->builtincheck, nullptr);
    EXPECT_EQ(object_attr_getlong(g->sizeslider, gensym("ignoreclick")), 0);
    t_atom a;
    atom_setfloat(&a, 0.5);
    // The set message moves the slider, and the notice after it plays the part of the user's
    // change, which the owner passes on to the grid.
    object_method_typed(g->sizeslider, gensym("set"), 1, &a, nullptr);
    object_notify(g->sizeslider, gensym("modified"), nullptr);
    EXPECT_EQ(object_attr_getlong(x->resultsbox, gensym("itemsize")), 110);
    // The list closes the owner, whose strip comes back with the slider at rest.
    browser_setviewcontrol(x, 1);
    // The strip was closed and built again, so the slider is read anew from the owner; a pointer
    // kept from before would be stale.
    ASSERT_NE(g->sizeslider, nullptr);
    // In the list the slider is shown but ignores clicks, as there are no grid items to size.
    // Going back to the grid turns clicks on again.
    EXPECT_EQ(object_attr_getlong(g->sizeslider, gensym("ignoreclick")), 1);
    browser_setviewcontrol(x, 0);
    EXPECT_EQ(object_attr_getlong(g->sizeslider, gensym("ignoreclick")), 0);
    *g->gridsize = 0;
    // Undoes the class chosen at the start while the owner still exists.
    object_attr_setsym(owner, gensym("results_classname"), gensym("results"));
}

} // namespace
