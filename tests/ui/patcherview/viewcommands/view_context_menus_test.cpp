// The view's context menus: the parent patchers, a box's own context items
// (or its class name when it has none) and the choice of one from the view's
// popup, its general help, saving it as a prototype (named through the text
// dialog, which the test answers) and listing the prototypes of its class.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/interface/jmenu_records.h"
#include "app/prefs/preferences.h"
#include "audio/midi/midicommon_ui.h"
#include "objects/control/common/internals.h"
#include "objects/control/routing/send_receive_ui.h"
#include "support/patcher_boxes.h"
#include "support/zovloopmidi.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/binarydata.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace patcherview_detail;

namespace {

// The prototype name dialog: what it proposed, and the answer given.
struct name_dialog {
    // Written by jdialog_showtext on each call, so a test reads it after the command has run.
    // Tests reset the whole struct first, which keeps an earlier proposal from passing for a new
    // one.
    std::string proposed;
    std::string answer;
    // What the dialog returns: 0 is taken as cancelled, and 1 as accepted with the answer as the
    // name.
    long result = 0;
} s_name_dialog;

}

// Defined outside the unnamed namespaces because it needs external linkage: the save command's
// call must reach this function in place of a real dialog, which would wait for a user.
extern "C" long jdialog_showtext(const char *, const char *deftext, long, char **text)
{
    // The caller gets a bare pointer to the text, so the buffer has to outlive the call. It holds
    // good until the next call assigns a new answer.
    static std::string kept;
    // A std::string can't be built from a null pointer, so a missing default is recorded as empty.
    s_name_dialog.proposed = deftext ? deftext : "";
    kept = s_name_dialog.answer;
    if (text)
        *text = kept.data();
    return s_name_dialog.result;
}

namespace {

using strings = std::vector<std::string>;

// Two items from the box's own "contextmenu".
void context_items(t_object *, long *count, t_symbol **items)
{
    // The array belongs to the caller. This fills its first three slots and sets the count to
    // match, and the dash in the middle comes out as a separator rather than as an item with text.
    items[0] = gensym("Open");
    items[1] = gensym("-");
    items[2] = gensym("Reset");
    *count = 3;
}

// Holds what each test needs: an unlocked patcher, an empty menu and the views made on the
// patcher. Tests send a listing message to a view through list(), which fills the menu, and then
// compare items() with the expected strings.
class view_context_menus_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        // Only this class answers "contextmenu". vcm_plain has no such method, so the two cover
        // both ways a box can fill its context items.
        t_class *c = zov_test::test_box_class("vcm_context", JBOX_CLASSBIT16, 1, 1);
        class_addmethod(c, fn_cast<method>(context_items), "contextmenu", ATOM_PRIVATE, 0);
        zov_test::test_box_class("vcm_plain", JBOX_CLASSBIT16, 1, 1);
        // Prototypes are kept in a folder named after the box's class, so the saving test has a
        // class, and with it a folder, to itself.
        zov_test::test_box_class("vcm_proto", JBOX_CLASSBIT16, 1, 1);
        command = jcommand_new(gensym("vcm_command"), gensym("Items"), gensym("owner"), nullptr, gensym(""), nullptr,
                               nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               0, nullptr);
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        // Counts up across all tests in the process, so each SetUp registers its menu under a name
        // not used before: vcm_menu1, then vcm_menu2 and so on.
        static int n = 0;
        const std::string id = "vcm_menu" + std::to_string(++n);
        menu = jmenu_new(gensym(id.c_str()), gensym("M"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                         0, nullptr);
    }
    void TearDown() override
    {
        // The views go before the patcher they were made on, as they still refer to it.
        for (view *v : views)
            object_free(&v->ob);
        // TearDown can run several times on one fixture, since the table test further down calls
        // it for each row. Without the clear, the next run would free the same views again.
        views.clear();
        object_free(patcher);
        patcher = nullptr;
    }

    // Makes a view from two arguments, the patcher and a symbol. The progress test passes the
    // patcher alone instead and gets a view with a frame.
    view *make(t_object *p)
    {
        t_atom av[2];
        atom_setobj(av, p);
        atom_setsym(av + 1, gensym(""));
        // The fixture owns the view and frees it in TearDown; callers only borrow the pointer
        // returned.
        views.push_back(static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av)));
        return views.back();
    }
    // Messages about a box take it as an extra first argument, so the two calls differ: box, menu,
    // command with a box, and menu, command without one.
    void list(view *v, const char *message, t_object *box = nullptr)
    {
        auto *cmd = reinterpret_cast<t_symbol *>(command);
        if (box)
            object_method(&v->ob, gensym(message), box, menu, cmd);
        else
            object_method(&v->ob, gensym(message), menu, cmd);
    }
    // Each item as "text", with " off" when disabled and its tag after "#".
    strings items() const
    {
        strings out;
        // An item's text and separator state come from the native menu, found through nativeindex,
        // while its enabled state and tag are read from the item record itself.
        for (t_jmenuitem *item : *menu->items) {
            jm_itemstate st;
            jm_getitemstate(menu->native, item->nativeindex, &st);
            out.push_back(st.separator ? "-" : st.text + (item->enabled ? "" : " off") + " #" +
                                                    std::to_string(item->data));
        }
        return out;
    }
    // A subpatcher box "p name" in the patcher: its patcher.
    static t_object *subpatcher(t_object *p, const char *name)
    {
        t_object *b = newobject_sprintf(p, "@zovclass newobj @text \"p %s\" @patching_rect 10 10 60 20", name);
        long index = 0;
        // Index 0 asks the box's object for its first subpatcher. A box that couldn't be made
        // gives null, which the tests assert against before using the result.
        return b ? static_cast<t_object *>(object_subpatcher(jbox_get_object(b), &index, nullptr)) : nullptr;
    }

    static inline t_jcommand *command = nullptr;
    t_object *patcher = nullptr;
    t_jmenu *menu = nullptr;
    std::vector<view *> views;
};

TEST_F(view_context_menus_test, a_top_level_patcher_lists_only_a_disabled_parent)
{
    list(make(patcher), "listparents");
    EXPECT_EQ(items(), (strings{"Parent off #0"}));
}

// Three patchers deep: the view is on inner, so its direct parent middle is tagged 0 and the top
// patcher, one level further up, is tagged 1.
TEST_F(view_context_menus_test, parents_are_listed_outermost_first_tagged_by_levels_up)
{
    object_attr_setsym(patcher, gensym("title"), gensym("[top"));
    t_object *middle = subpatcher(patcher, "middle");
    ASSERT_NE(middle, nullptr);
    t_object *inner = subpatcher(middle, "inner");
    ASSERT_NE(inner, nullptr);
    list(make(inner), "listparents");
    const strings shown = items();
    ASSERT_EQ(shown.size(), 2u);
    // The top patcher has no name: its title without the bracket.
    EXPECT_EQ(shown[0].substr(0, 3), "top");
    // Only the start of the title and the two-character tag at the end are compared, so whatever
    // else the item's text holds is left open.
    EXPECT_EQ(shown[0].substr(shown[0].size() - 2), "#1");
    EXPECT_EQ(shown[1].substr(shown[1].size() - 2), "#0");
}

TEST_F(view_context_menus_test, a_box_lists_its_own_context_items_or_else_its_class_name)
{
    t_object *own = newobject_sprintf(patcher, "@zovclass vcm_context @patching_rect 10 10 40 20");
    t_object *plain = newobject_sprintf(patcher, "@zovclass vcm_plain @patching_rect 10 50 40 20");
    view *v = make(patcher);
    list(v, "boxcontextitems", own);
    EXPECT_EQ(items(), (strings{"Open #0", "-", "Reset #0"}));
    // Listing also records which box the items belong to, since the choice arrives later in a
    // message that doesn't name the box.
    EXPECT_EQ(patcherview_contexttarget(), own);
    // The separator counts too: "Open", "-" and "Reset" make 3.
    EXPECT_EQ(patcherview_contextcount(), 3);
    // Listing again replaces the enumerated items.
    list(v, "boxcontextitems", plain);
    EXPECT_EQ(items(), (strings{"vcm_plain #0"}));
    // The class name is only a placeholder in the menu, not an item the box supplied, so the count
    // drops from 3 to 0.
    EXPECT_EQ(patcherview_contextcount(), 0);
}

TEST_F(view_context_menus_test, saving_a_prototype_without_a_folder_says_so_on_the_box)
{
    // A file where the prototypes' folder would go: no folder can be made.
    zov_test::temp_home home;
    const std::filesystem::path support = std::filesystem::path(home.settings()).parent_path();
    // The parent folder must exist, or the blocking file itself couldn't be created.
    std::filesystem::create_directories(support);
    std::FILE *blocker = std::fopen((support / "object-prototypes").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    t_object *b = newobject_sprintf(patcher, "@zovclass vcm_plain @patching_rect 10 10 80 40");
    view *v = make(patcher);
    // Capturing starts after the box and view are made, so only messages from the save are
    // compared, and the save must print exactly this one.
    zov_test::console_capture console;
    object_method(&v->ob, gensym("saveboxprototype"), b);
    EXPECT_EQ(console.texts(), (strings{"cannot make directory for prototypes"}));
}


// The width and height a PNG's header gives.
std::pair<int, int> png_size(const char *bytes, long count)
{
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type. Width and height follow at bytes 16 and 20, so 24 bytes are needed; anything shorter
    // gives 0 by 0.
    if (count < 24)
        return {0, 0};
    // PNG numbers are big-endian: bytes 0, 0, 1, 64 make 256 + 64 = 320. The casts to unsigned
    // char keep a byte of 128 or more from being extended as a negative number.
    auto at = [&](int i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) | (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
    };
    return {at(16), at(20)};
}

TEST_F(view_context_menus_test, a_saved_prototype_gets_a_square_picture_the_boxs_name_and_a_place_in_the_list)
{
    zov_test::temp_home home;
    // The application's suffix row, which the scan of the folder needs.
    fileformat_add(gensym(".zovproto"), gensym("JSON"), 0, gensym("Object prototype"), gensym("prototype"));
    const std::filesystem::path folder =
        std::filesystem::path(home.settings()).parent_path() / "object-prototypes" / "vcm_proto";
    t_object *b = newobject_sprintf(patcher, "@zovclass vcm_proto @patching_rect 10 10 80 40");
    view *v = make(patcher);
    // Cancelled: nothing is written.
    s_name_dialog = {"", "never", 0};
    object_method(&v->ob, gensym("saveboxprototype"), b);
    // The name is proposed even though the dialog is then cancelled; a box not yet saved as a
    // prototype has no name of its own to offer.
    EXPECT_EQ(s_name_dialog.proposed, "untitled");
    EXPECT_FALSE(std::filesystem::exists(folder / "never.zovproto"));

    s_name_dialog = {"", "round", 1};
    object_method(&v->ob, gensym("saveboxprototype"), b);
    ASSERT_TRUE(std::filesystem::exists(folder / "round.zovproto"));
    // Saving also names the box after the prototype, which is what the second save below proposes.
    EXPECT_EQ(object_attr_getsym(b, gensym("prototypename")), gensym("round"));
    t_dictionary *d = nullptr;
    short path = 0;
    char rest[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &path, rest), 0);
    ASSERT_EQ(dictionary_read("round.zovproto", path, &d), ERR_NONE);
    t_atomarray *preview = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, gensym("preview_image"), reinterpret_cast<t_object **>(&preview)), ERR_NONE);
    char *bytes = nullptr;
    long count = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata(preview, &bytes, &count, &type), 0);
    EXPECT_EQ(type, gensym("png"));
    // The box's corner made square: 40 by 40 at the export resolution's scale.
    const int scale = std::max(1, static_cast<int>(preferences_getlong("export_dpi") / 72));
    EXPECT_EQ(png_size(bytes, count), (std::pair<int, int>{40 * scale, 40 * scale}));
    // The decoded bytes are a separate allocation to be freed here, while the preview array
    // belongs to the dictionary and goes with it.
    sysmem_freeptr(bytes);
    object_free(d);

    // Saved again, the box's own name is proposed.
    s_name_dialog = {"", "square", 1};
    object_method(&v->ob, gensym("saveboxprototype"), b);
    EXPECT_EQ(s_name_dialog.proposed, "round");
    list(v, "listboxprototype", b);
    const strings shown = items();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].substr(0, 6), "round ");
    EXPECT_EQ(shown[1].substr(0, 7), "square ");
}
}

namespace {

// A view in a window of its own: its frame's bottom toolbar shows the progress.
TEST_F(view_context_menus_test, progress_is_clamped_and_its_colour_named)
{
    t_atom a;
    atom_setobj(&a, patcher);
    auto *v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    ASSERT_NE(v, nullptr);
    views.push_back(v);
    ASSERT_NE(v->patcherframe, nullptr);
    struct row {
        // 0.25 lies in range and passes unchanged, 1.7 is cut to 1 and -3 is raised to 0.
        double sent, shown;
    } rows[] = {{0.25, 0.25}, {1.7, 1}, {-3, 0}};
    for (const row &r : rows) {
        object_method_float(&v->ob, gensym("setprogress"), r.sent, nullptr);
        ToolbarProgressComponent *p = v->patcherframe->getToolbar(PatcherToolbarComponent::bottom)->getProgressBar();
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->getProgress(), r.shown) << r.sent;
    }
    object_method_sym(&v->ob, gensym("setprogresscolor"), gensym("patcher_circle_fill"), nullptr);
    EXPECT_EQ(v->patcherframe->getToolbar(PatcherToolbarComponent::bottom)->getProgressBar()->getColourName(),
              gensym("patcher_circle_fill"));
}

}

namespace {

TEST_F(view_context_menus_test, a_box_lists_the_general_help_of_its_class_category)
{
    // The help is found in two steps, from the class name to a category and from the category to a
    // help file with its title. vcm_context gets no category, so its list stays empty, without
    // even a disabled placeholder.
    nametab_defineclassnamehelpcategory(nullptr, gensym("vcm_plain"), gensym("vcm_category"));
    nametab_definehelpnameforcategory(nullptr, gensym("vcm_category"), gensym("vcm_file"), gensym("Tour of Things"));
    t_object *plain = newobject_sprintf(patcher, "@zovclass vcm_plain @patching_rect 10 10 40 20");
    t_object *other = newobject_sprintf(patcher, "@zovclass vcm_context @patching_rect 10 50 40 20");
    view *v = make(patcher);
    list(v, "listboxgeneralhelp", other);
    EXPECT_EQ(items(), strings{});
    list(v, "listboxgeneralhelp", plain);
    EXPECT_EQ(items(), (strings{"Tour of Things #0"}));
}

}

namespace {

// The title-bar menu as shown: "id text" per item; nothing is chosen.
t_atom_long list_titlebar_menu(t_jm *menu, void *context)
{
    // The context is the pointer registered with the chooser, here the test's own list of strings.
    auto *shown = static_cast<strings *>(context);
    for (long i = 1; i <= jm_itemcount(menu); ++i) {
        jm_itemstate st;
        jm_getitemstate(menu, i, &st);
        shown->push_back(std::to_string(st.id) + " " + st.text);
    }
    return 0;
}

TEST_F(view_context_menus_test, the_title_bar_menu_lists_the_outermost_patcher_first_down_to_this_one)
{
    strings shown;
    jm_popup_settestchooser(list_titlebar_menu, &shown);
    object_attr_setsym(patcher, gensym("title"), gensym("top"));
    // The message's arguments travel as pointer-sized values, so the integers are cast to
    // pointers.
    object_method(&make(patcher)->ob, gensym("atbclick"), reinterpret_cast<void *>(40), reinterpret_cast<void *>(3));
    EXPECT_EQ(shown, strings{}); // a top-level patcher has no menu
    t_object *middle = subpatcher(patcher, "middle");
    ASSERT_NE(middle, nullptr);
    object_attr_setsym(middle, gensym("title"), gensym("[middle"));
    object_method(&make(middle)->ob, gensym("atbclick"), reinterpret_cast<void *>(40), reinterpret_cast<void *>(3));
    // The chooser is global and holds the address of the local list, so it is removed before that
    // list goes out of scope.
    jm_popup_settestchooser(nullptr, nullptr);
    EXPECT_EQ(shown, (strings{"1 top", "2 middle"}));
}

// A box's own items in the view's popup of the box context menu, as the
// editor's start-up and the interface definition set them up: an object
// box's object-specific items (a MIDI box's current port checked), or its
// class name, disabled; the item chosen goes back to the box.
class box_context_items_test : public view_context_menus_test {
protected:
    static void SetUpTestSuite()
    {
        // This static hides the base's, and the test framework calls only this one, so the base's
        // classes and command have to be set up explicitly.
        view_context_menus_test::SetUpTestSuite();
        zov_internals_init();
        send_ui_initclass();
        receive_ui_initclass();
        midicommon_ui_initclass("notein");
        zov_test::zovloopmidi_ensure();
        // The command ties the two directions together: "listboxcontextitems" is the message that
        // fills the menu, and the command's name, "clientcontext", is the message that brings a
        // choice back to the view.
        items = jcommand_new(gensym("clientcontext"), gensym("Object Items"), gensym("owner"), gensym("owner"),
                             gensym("listboxcontextitems"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }
    // The table test leaves its chooser installed, so it is taken out once the suite is done.
    static void TearDownTestSuite() { jm_popup_settestchooser(nullptr, nullptr); }
    void SetUp() override
    {
        view_context_menus_test::SetUp();
        // The ports outlive a single test, so they are rebuilt each time. Keys is listed plainly,
        // Pads is listed as "Pads (disabled)", and Hidden, being marked deleted, must not be
        // listed at all.
        zov_test::zovloopmidi_removeall(1);
        zov_test::zovloopmidi_port("Keys", 1);
        zov_test::zovloopmidi_port("Pads", 1)->enabled = 0;
        zov_test::zovloopmidi_port("Hidden", 1)->deleted = 1;
    }

    // The popup's items as shown: " checked" and " off" where they apply.
    static strings shown(t_jm *native)
    {
        strings out;
        jm_itemstate st;
        // Items count from 1, and the loop ends at the first index for which no state can be read.
        for (long i = 1; jm_getitemstate(native, i, &st); ++i)
            out.push_back(st.separator ? "-" : st.text + (st.ticked ? " checked" : "") + (st.enabled ? "" : " off"));
        return out;
    }
    // Remembers what the popup showed and chooses the item of that text.
    static t_atom_long choose(t_jm *native, void *)
    {
        s_shown = shown(native);
        jm_itemstate st;
        // Disabled items are passed over as a user's click would be. For "+ off" the choice "+"
        // therefore matches nothing, and 0 is returned for no choice.
        for (long i = 1; jm_getitemstate(native, i, &st); ++i)
            if (!st.separator && st.enabled && st.text == s_choice)
                return st.id;
        return 0;
    }
    // The patcher's boxes as saved: text and place, sorted.
    strings saved_boxes() const
    {
        t_dictionary *d = zov_test::patcher_to_dictionary(patcher);
        strings out;
        t_dictionary *p = zov_test::dictionary_under(d, "patcher");
        long n = 0;
        t_atom *boxes = nullptr;
        if (p && dictionary_getatoms(p, gensym("boxes"), &n, &boxes) == ERR_NONE)
            for (long i = 0; i < n; ++i) {
                // Each entry of "boxes" is a dictionary that wraps the box's own under "box". A
                // box without text or without a full position is left out of the result.
                t_dictionary *box = zov_test::dictionary_under(reinterpret_cast<t_dictionary *>(atom_getobj(boxes + i)), "box");
                const char *text = nullptr;
                long rc = 0;
                t_atom *rect = nullptr;
                if (box && dictionary_getstring(box, gensym("text"), &text) == ERR_NONE &&
                    dictionary_getatoms(box, gensym("patching_rect"), &rc, &rect) == ERR_NONE && rc >= 2)
                    out.push_back(std::string(text) + " @ " + std::to_string(static_cast<int>(atom_getfloat(rect))) +
                                  "," + std::to_string(static_cast<int>(atom_getfloat(rect + 1))));
            }
        // The strings were copied out above, so the dictionary they came from can go.
        object_free(d);
        std::sort(out.begin(), out.end());
        return out;
    }

    // This name hides the base fixture's items() function, so tests here read the popup through
    // shown() instead.
    static inline t_jcommand *items = nullptr;
    // Static because choose() is handed to the popup as a plain function and has no fixture to
    // reach.
    static inline strings s_shown;
    static inline std::string s_choice;
};

TEST_F(box_context_items_test, a_box_offers_its_object_specific_items_and_takes_the_one_chosen)
{
    // Choosing "Create receive foo" for the box at 40,60 adds its partner 25 to the right and 25
    // below, at 65,85. An "r" without a name has no partner to create, so it shows its class name,
    // disabled, and the patcher stays as it was.
    const struct {
        const char *text;
        strings shown;
        const char *choice;
        strings saved;        // the patcher's boxes after the choice
        const char *port;     // the MIDI box's port after it, when it is one
    } rows[] = {
        {"s foo", {"Create receive foo"}, "Create receive foo", {"receive foo @ 65,85", "s foo @ 40,60"}, nullptr},
        {"r foo", {"Create send foo"}, "Create send foo", {"r foo @ 40,60", "send foo @ 65,85"}, nullptr},
        {"r", {"receive off"}, "receive", {"r @ 40,60"}, nullptr},
        {"notein", {"-", "None", "-", "All Devices by Channel checked", "-", "Keys", "Pads (disabled)"}, "Keys",
         {"notein @ 40,60"}, "Keys"},
        {"+ 1", {"+ off"}, "+", {"+ 1 @ 40,60"}, nullptr},
    };
    jm_popup_settestchooser(choose, nullptr);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        // Each row needs an empty patcher, menu and port list, or boxes from the row before would
        // appear in saved_boxes(). The first pass discards the set the framework has just made.
        TearDown();
        SetUp();
        t_object *box = newobject_sprintf(patcher, "@zovclass newobj @text \"%s\" @patching_rect 40 60 60 22", r.text);
        ASSERT_NE(box, nullptr);
        view *v = make(patcher);
        s_shown.clear();
        s_choice = r.choice;
        // The items must be listed first: this fills the menu and records the box, and the popup
        // then shows that menu and sends the choice to the recorded box.
        object_method(&v->ob, gensym("boxcontextitems"), box, menu, items);
        object_method(&v->ob, gensym("popupmenu"), menu, nullptr, nullptr);
        EXPECT_EQ(s_shown, r.shown);
        EXPECT_EQ(saved_boxes(), r.saved);
        if (r.port) {
            t_symbol *port = object_attr_getsym(jbox_get_object(box), gensym("name"));
            EXPECT_STREQ(port ? port->s_name : "", r.port);
        }
    }
}

TEST_F(box_context_items_test, a_choice_for_a_box_that_went_away_is_dropped)
{
    t_object *box = newobject_sprintf(patcher, "@zovclass newobj @text \"s foo\" @patching_rect 40 60 60 22");
    ASSERT_NE(box, nullptr);
    view *v = make(patcher);
    object_method(&v->ob, gensym("boxcontextitems"), box, menu, items);
    jm_itemstate st;
    // The id is read while the item is fresh, because the choice is sent by hand below rather than
    // through the popup.
    ASSERT_TRUE(jm_getitemstate(menu->native, 1, &st));
    object_free(box);
    t_atom av[3];
    atom_setsym(av, gensym("Create receive foo"));
    atom_setlong(av + 1, st.id);
    atom_setlong(av + 2, 0);
    // Carries the item's text, its id and a 0, as a choice would after the box was freed. No
    // "receive foo" may appear, so the patcher must end up with no boxes at all.
    object_method_typed(&v->ob, gensym("clientcontext"), 3, av, nullptr);
    EXPECT_EQ(saved_boxes(), strings{});
}

}
