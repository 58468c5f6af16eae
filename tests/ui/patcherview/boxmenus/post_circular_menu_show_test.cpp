// The circle menu of a box: plain commands and the items the view
// enumerates (separators, disabled and checked items, submenus that only
// appear with items), numbered by definition item and index, and the chosen
// item's message with its index, text, box and the enumeration's data.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/boxmenus/post_circular_menu.h"

#include "app/interface/jmenu_records.h"
#include "graphics/draw/draw_records.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/menu/jpopupmenu_records.h"
#include "zov/dictionary_text.h"
#include "zov/jgraphics.h"
#include "zov/jmenu.h"
#include "zov/obex.h"
#include "ui/patcherview/patcherview_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// What enum_items hands out. SetUp does not clear it, so a test that lists items sets it before
// opening a menu.
std::vector<const char *> s_items;
std::vector<std::string> s_shown, s_heard;
// The item id that chooser returns; 0 means a menu closed without a choice.
int s_choose = 0;

// Images and shortcuts for the first entries, when a test gives them.
std::vector<t_jsurface *> s_images;
std::vector<const char *> s_shortcuts;

// Gives null when the test set nothing, so the menu gets no array at all. Otherwise the block is
// cleared first and slots past the given entries stay null: three entries in four slots leave the
// last empty. Names become symbols; other values are copied as they are.
template <typename T, typename From> T *filled_array(const std::vector<From> &from, size_t size)
{
    if (from.empty())
        return nullptr;
    auto *a = static_cast<T *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(T) * size)));
    for (size_t i = 0; i < from.size() && i < size; ++i)
        if constexpr (std::is_same_v<From, const char *>)
            a[i] = from[i] ? gensym(from[i]) : nullptr;
        else
            a[i] = from[i];
    return a;
}

void enum_items(t_object *, t_symbol *, t_object *, long *count, t_symbol ***items, void ***images,
                t_symbol ***shortcuts, void **data, long *keep)
{
    // A caller that wants no images or shortcuts may pass null for them. The arrays have one slot
    // more than there are items, so an empty list still allocates.
    if (images)
        *images = filled_array<void *>(s_images, s_items.size() + 1);
    if (shortcuts)
        *shortcuts = filled_array<t_symbol *>(s_shortcuts, s_items.size() + 1);
    *count = static_cast<long>(s_items.size());
    *items = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * (s_items.size() + 1))));
    // The data holds one title for each item index. The menu takes a submenu's title from it,
    // which is why "Sub" shows up in the expected lines.
    auto **titles = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * (s_items.size() + 1))));
    for (size_t i = 0; i < s_items.size(); ++i) {
        (*items)[i] = gensym(s_items[i]);
        titles[i] = gensym("Sub");
    }
    *data = titles;
    *keep = 0;
}

void chosen_message(t_object *, t_symbol *s, long ac, t_atom *av)
{
    std::string text = s->s_name;
    // The four atoms are the index, the text, one left unread and the data. With another count
    // just the message name is logged, so a wrong argument list fails the comparison.
    if (ac == 4)
        text += " " + std::to_string(atom_getlong(av)) + " " + atom_getsym(av + 1)->s_name +
                (atom_getobj(av + 3) ? " data" : " nodata");
    s_heard.push_back(text);
}

void list(const juce::PopupMenu &menu, const std::string &indent)
{
    // The iterator stays on one level; submenus are listed by the recursive call below, so that
    // the indent can grow by two spaces a level.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto &item = it.getItem();
        // Bits 16 to 29 of an id hold the definition's number and the low 16 bits the item's
        // index; bit 30 is masked off. So 500 << 16 | 2 | 0x40000000 prints as "500:2". A
        // submenu's own entry prints no id.
        std::string line = indent;
        if (item.isSeparator)
            line += "-";
        else if (item.isSectionHeader)
            line += "[" + item.text.toStdString() + "]";
        else
            line += item.text.toStdString() + (item.isEnabled ? "" : " off") + (item.isTicked ? " on" : "") +
                    (item.subMenu ? "" : " " + std::to_string(item.itemID >> 16 & 0x3fff) + ":" +
                                             std::to_string(item.itemID & 0xffff));
        if (item.image)
            line += " image";
        if (item.shortcutKeyDescription.isNotEmpty())
            line += " keys";
        s_shown.push_back(line);
        if (item.subMenu)
            list(*item.subMenu, indent + "  ");
    }
}

t_object *s_menu_entry = nullptr;

// Used in place of a popup on screen: it records the menu as text and returns the id set
// beforehand, without checking that the menu has it.
int chooser(t_jpopupmenu *menu, juce::Point<double>)
{
    list(*menu, "");
    return s_choose;
}

// Renames its item through the view's "getname" while the menu is made.
long rename_enabler(t_object *view, t_symbol *)
{
    object_obex_storesym(view, gensym("getname"), gensym("Renamed"));
    object_obex_lookup(view, gensym("menu"), &s_menu_entry);
    // Zero disables the item, hence the " off" after its new name.
    return 0;
}
void rename_command(t_object *, t_symbol *, long, t_atom *) {}

class post_circular_menu_show_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        t_class *c = class_findbyname(_sym_nobox, gensym("patcherview"));
        class_addmethod(c, fn_cast<method>(enum_items), "pvcm_enum", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(chosen_message), "pvcm_list", ATOM_VARARGS, 0);
        patcherview_detail::patcherview_addcommand_dynamic(fn_cast<method>(rename_command), fn_cast<method>(rename_enabler),
                                       gensym("pvcm_rename"));
        // The separator puts pvcm_list second in modifymenu, as list_number expects. The locked
        // menu holds just the renamed command, so a test picks its menu by locking the patcher or
        // leaving it unlocked.
        t_dictionary *d = dictionary_fromjson(
            "{ \"commands\" : [ { \"message\" : \"pvcm_list\", \"label\" : \"List\", \"target\" : \"owner\", \"enummsg\" : \"pvcm_enum\" },"
            " { \"message\" : \"pvcm_rename\", \"label\" : \"Plain\", \"target\" : \"owner\" } ],"
            " \"menus\" : [ { \"id\" : \"modifymenu\", \"label\" : \"M\", \"commands\" : [ \"-\", \"pvcm_list\" ] },"
            " { \"id\" : \"modifymenu_locked\", \"label\" : \"L\", \"commands\" : [ \"pvcm_rename\" ] },"
            " { \"id\" : \"boxinletmenu\", \"label\" : \"I\", \"commands\" : [ \"pvcm_list\" ] } ] }");
        ASSERT_NE(d, nullptr);
        jmenu_interface_fromdictionary(d);
        object_free(d);
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        s_shown.clear();
        s_heard.clear();
        s_images.clear();
        s_shortcuts.clear();
        s_choose = 0;
    }
    void TearDown() override { object_free(patcher); }
    t_object *make()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
    }
    // The command number is given out at run time, so it is read from the menu's records. The
    // answer is -1 when the menu is missing or does not have exactly two entries, which the test's
    // check for n > 0 catches.
    t_atom_long list_number() const
    {
        t_jmenu *m = jmenu_lookup(gensym("modifymenu"));
        return m && m->items && m->items->size() == 2 ? (*m->items)[1]->cmdid : -1;
    }

    t_object *patcher = nullptr;
};

TEST_F(post_circular_menu_show_test, enumerated_items_with_prefixes_and_a_submenu_only_when_it_has_items)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 10 50 20");
    t_object *v = make();
    // "(" disables an item and "!" ticks it, and neither character is shown. Markers and
    // separators use up indexes, so "four" is entry 7. The push followed at once by a pop makes no
    // submenu; the second pair makes one titled "Sub".
    s_items = {"one", "(two", "!three", "##pushsubmenu##", "##popsubmenu##", "-", "##pushsubmenu##", "four",
               "##popsubmenu##"};
    PostCircularMenu::show(b, v, {100, 100}, chooser);
    const long n = list_number();
    ASSERT_GT(n, 0);
    const std::string id = std::to_string(n) + ":";
    EXPECT_EQ(s_shown, (std::vector<std::string>{"[message]", "-", "one " + id + "0", "two off " + id + "1",
                                                 "three on " + id + "2", "-", "Sub", "  [Sub]", "  four " + id + "7"}));
    // Choosing the checked item sends its index and text, with the data.
    s_choose = static_cast<int>((n << 16) | 2 | 0x40000000);
    s_shown.clear();
    EXPECT_EQ(PostCircularMenu::show(b, v, {100, 100}, chooser), s_choose);
    // The text goes out without its prefix: "!three" arrives as "three".
    EXPECT_EQ(s_heard, (std::vector<std::string>{"pvcm_list 2 three data"}));
    // The box was selected for the menu.
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(v, gensym("selectedboxes"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getobj(av), b);
    sysmem_freeptr(av);
    object_free(v);
}

// Entries with an image or a shortcut show them, in both menus; the menu
// destroys the images it was handed (the test keeps one reference of each).
TEST_F(post_circular_menu_show_test, enumerated_items_show_their_images_and_shortcuts_and_the_images_are_released)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 10 50 20");
    t_object *v = make();
    s_items = {"one", "two", "three"};
    for (bool inlet : {false, true}) {
        // Created with one reference and raised to two on the next line. The menu gives up one, so
        // a count of 1 is expected afterwards and the test drops the last itself. This is why each
        // menu gets a new surface.
        t_jsurface *image = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
        jgraphics_surface_reference(image);
        s_images = {image, nullptr, nullptr};
        s_shortcuts = {nullptr, "k", nullptr};
        s_shown.clear();
        if (inlet)
            PostCircularMenu::showInletMenu(b, v, 0, 0, chooser);
        else
            PostCircularMenu::show(b, v, {100, 100}, chooser);
        std::vector<std::string> marks;
        // Only command items print a number, so the colon sorts out the header and separators. The
        // name is cut at its first space and the marks are put back after it.
        for (const std::string &line : s_shown)
            if (line.find(':') != std::string::npos)
                marks.push_back(line.substr(0, line.find(' ')) + (line.find(" image") != std::string::npos ? " image" : "") +
                                (line.find(" keys") != std::string::npos ? " keys" : ""));
        EXPECT_EQ(marks, (std::vector<std::string>{"one image", "two keys", "three"})) << (inlet ? "inlet" : "circle");
        EXPECT_EQ(image->refcount, 1) << (inlet ? "inlet" : "circle");
        jgraphics_surface_destroy(image);
    }
    object_free(v);
}

// Without a menu class name of its own, the header names the box as typed
// and, when that differs, its class: here the stand-in of a missing class.
TEST_F(post_circular_menu_show_test, the_header_names_the_box_as_typed_and_its_class)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text \"nosuchclass 1\" @patching_rect 10 10 50 20");
    ASSERT_NE(b, nullptr);
    t_object *v = make();
    s_items = {"one"};
    PostCircularMenu::show(b, v, {100, 100}, chooser);
    ASSERT_FALSE(s_shown.empty());
    // The argument 1 is left out of the name. The outer brackets are added by list for a section
    // header; the inner ones are the menu's own.
    EXPECT_EQ(s_shown[0], "[nosuchclass [jbogus]]");
    object_free(v);
}

TEST_F(post_circular_menu_show_test, a_menu_whose_enumeration_gives_nothing_is_not_shown)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 10 50 20");
    t_object *v = make();
    s_items = {};
    // If the chooser ran, show would not return 0, so the checks below prove that it was not
    // called. The separator in modifymenu is not enough to open the menu.
    s_choose = 1;
    EXPECT_EQ(PostCircularMenu::show(b, v, {100, 100}, chooser), 0);
    EXPECT_TRUE(s_shown.empty());
    EXPECT_TRUE(s_heard.empty());
    object_free(v);
}

TEST_F(post_circular_menu_show_test, the_inlet_menu_numbers_its_items_from_500)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 10 50 20");
    t_object *v = make();
    s_items = {"a", "-", "b"};
    // The inlet menu counts from 500 and does not use the command's own number. Index 2 includes
    // the separator.
    const int b_id = (500 << 16) | 2 | 0x40000000;
    s_choose = b_id;
    EXPECT_EQ(PostCircularMenu::showInletMenu(b, v, 0, 0, chooser), b_id);
    EXPECT_EQ(s_shown, (std::vector<std::string>{"[List]", "a 500:0", "-", "b 500:2"}));
    EXPECT_EQ(s_heard, (std::vector<std::string>{"pvcm_list 2 b data"}));
    object_free(v);
}

}

namespace {

TEST_F(post_circular_menu_show_test, a_plain_item_takes_the_name_its_enabler_gives_while_the_box_is_the_menu_entry)
{
    object_attr_setlong(patcher, _sym_locked, 1);
    t_object *b = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 10 50 20");
    t_object *v = make();
    t_object *earlier = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 50 50 20");
    // Stored by reference, so the view does not own this box. It is the entry that was there
    // before the menu, which show has to put back.
    object_obex_storeflags(v, gensym("menu"), earlier, CONTAINER_FLAG_REF);
    s_menu_entry = nullptr;
    PostCircularMenu::show(b, v, {100, 100}, chooser);
    ASSERT_EQ(s_shown.size(), 2u);
    // Cut to 11 characters, the length of "Renamed off", because the number that follows is given
    // out at run time.
    EXPECT_EQ(s_shown[1].substr(0, 11), "Renamed off");
    EXPECT_EQ(s_menu_entry, b);
    // The entry the view had before comes back.
    t_object *after = nullptr;
    EXPECT_EQ(object_obex_lookup(v, gensym("menu"), &after), ERR_NONE);
    EXPECT_EQ(after, earlier);
    object_free(v);
}

}
