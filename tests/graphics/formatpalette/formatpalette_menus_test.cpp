/*
 * Drives the format palette's style, size and font menus without showing them. A test selects
 * boxes, opens the palette, builds a menu, copies its items into a map by id and then passes an id
 * to the matching handler, as a user's choice would. The effect is read from the box's attributes
 * and from the style tables. Styles put in the library, factory and greenroom tables outlive a
 * single test, so the fixture records each name and object and takes them out again at the end.
 */
#include "graphics/formatpalette/formatpalette_internal.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include "patcher/styles/style_define.h"
#include "patcher/styles/style_inheritab.h"
#include "support/style_boxes.h"
#include "ui/menu/jpopupmenu_records.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"

#include "ui/editing/fontpanel_least.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using zov_test::palette_box_class;
using zov_test::set_floats;

struct item {
    std::string text;
    bool enabled;
    bool ticked;
};

// The menu's items by id (submenus' too); separators left out.
std::map<int, item> items_of(const juce::PopupMenu &menu)
{
    std::map<int, item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();) {
        const auto &i = it.getItem();
        if (i.itemID != 0)
            out[i.itemID] = {i.text.toStdString(), i.isEnabled, i.isTicked};
    }
    return out;
}

// Keeps the latest menu's deletable items beside the returned map, because those rows hold their
// style and tick in their own objects.
class formatpalette_menus_test : public zov_test::palette_test {
protected:
    // Names leave the tables first and the objects are freed afterwards, so no table is left
    // pointing at a freed style. The base class closes down last.
    void TearDown() override
    {
        for (t_symbol *n : library)
            style_remove(nullptr, n, 0);
        for (t_symbol *n : factory)
            hashtab_chuckkey(style_factorytable(), n);
        for (t_symbol *n : greenroom)
            hashtab_chuckkey(style_greenroomtable(), n);
        for (t_object *s : loose)
            object_free(s);
        palette_test::TearDown();
    }
    // Builds the style menu and returns a copy of its items, so the result stays usable once the
    // menu is destroyed. It is a snapshot: after a change to a box or style it has to be called
    // again.
    std::map<int, item> menu(t_formatpalette *x, long option = 0)
    {
        t_jpopupmenu *m = formatpalette_makestylemenu(x, option);
        if (!m)
            return {};
        auto out = items_of(*m);
        jpopupmenu_destroy(m);
        // Deletable items draw their own tick.
        deletable.clear();
        for (t_atom_long i = 0; i < linklist_getsize(x->menuitems); ++i) {
            auto *d = static_cast<t_deleteableitem *>(linklist_getindex(x->menuitems, i));
            deletable[static_cast<long>(d->id)] = {d->data, d->ticked != 0};
        }
        object_free(x->menuitems);
        // Cleared after the free, so that the palette does not hold on to a list that is gone.
        x->menuitems = nullptr;
        return out;
    }
    t_object *styled_box(const char *style = nullptr)
    {
        palette_box_class(2);
        t_object *b = box("fmtbox2");
        if (style) {
            t_object *o = b;
            // style_define takes an array of targets; the address of this local serves as an array
            // of one.
            style_define(1, &o, gensym(style));
        }
        return b;
    }
    void add_table(hashtab *t, std::vector<t_symbol *> &names, const char *name)
    {
        t_object *s = style_new(gensym(name));
        // The tables only refer to the style. The fixture frees it through this list, whichever
        // table it was put in.
        loose.push_back(s);
        hashtab_store(t, gensym(name), s);
        names.push_back(gensym(name));
    }
    void add_library(const char *name, const char *parent = nullptr)
    {
        t_object *s = style_new(gensym(name));
        loose.push_back(s);
        if (parent)
            style_setparentname(s, gensym(parent));
        // A null patcher stands for the library here, as in the lookups and removals further down;
        // the parent name is set before the style is stored.
        style_store(nullptr, gensym(name), s);
        library.push_back(gensym(name));
    }
    // The entry of the open renamer.
    static t_object *renamer_entry(t_formatpalette *x)
    {
        // Looks for the view owned by the palette's renamer and then walks the boxes of its
        // patcher up to the first search entry. Null means that no renamer is open or that it has
        // no entry.
        for (zov_test::palette_view *v : zov_test::palette_views_alive())
            if (v->owner == x->renamer)
                for (t_object *b = jpatcher_get_firstobject(v->patcher); b; b = jbox_get_nextobject(b))
                    if (object_classname(b) == gensym("searchentry"))
                        return b;
        return nullptr;
    }
    std::vector<t_symbol *> library, factory, greenroom;
    std::vector<t_object *> loose;
    std::map<long, std::pair<t_symbol *, bool>> deletable; // item id: style, ticked
};

TEST_F(formatpalette_menus_test, without_a_style_only_defining_is_offered)
{
    t_object *b = styled_box();
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    auto m = menu(x);
    struct {
        int id;
        const char *text;
        bool enabled;
    } cases[] = {{1, "Define New Style", true}, {2, "Redefine", false},        {3, "Revert", false},
                 {4, "Rename", false},          {5, "Clear Style", false},     {6, "Copy to Library", false},
                 {7, "Library", false}};
    for (const auto &c : cases) {
        // Checked first because operator[] would quietly add an empty item for a missing id.
        ASSERT_TRUE(m.count(c.id)) << c.id;
        EXPECT_EQ(m[c.id].text, c.text) << c.id;
        EXPECT_EQ(m[c.id].enabled, c.enabled) << c.id;
    }
}

TEST_F(formatpalette_menus_test, a_followed_style_can_be_renamed_and_copied_and_local_changes_can_be_reverted)
{
    t_object *b = styled_box("look");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // The same four commands are checked twice, first while the box follows its style unchanged
    // and then after a local change. Redefine and revert become available just when copying to the
    // library stops being so.
    struct {
        const char *what;
        int id;
        const char *text;
        bool enabled;
    } followed[] = {{"redefine", 2, "Redefine", false},
                    {"revert", 3, "Revert", false},
                    {"rename", 4, "Rename", true},
                    {"copy", 6, "Copy look to Library", true}},
      changed[] = {{"redefine", 2, "Redefine look", true},
                   {"revert", 3, "Revert to look", true},
                   {"rename", 4, "Rename", true},
                   {"copy", 6, "Copy to Library", false}};
    auto m = menu(x);
    for (const auto &c : followed) {
        EXPECT_EQ(m[c.id].text, c.text) << c.what;
        EXPECT_EQ(m[c.id].enabled, c.enabled) << c.what;
    }
    // A font size set on the box itself makes it differ from "look", which is what enables
    // redefine and revert.
    set_floats(b, "fontsize", {31});
    m = menu(x);
    for (const auto &c : changed) {
        EXPECT_EQ(m[c.id].text, c.text) << c.what;
        EXPECT_EQ(m[c.id].enabled, c.enabled) << c.what;
    }
    // The patcher's own styles follow, the current one ticked.
    ASSERT_TRUE(m.count(8));
    EXPECT_EQ(m[8].text, "Remove Unused Styles");
    ASSERT_TRUE(m.count(9));
    EXPECT_EQ(m[9].text, "look");
    ASSERT_TRUE(deletable.count(8)) << "its own number is one less than the menu's";
    EXPECT_EQ(deletable[8].first, gensym("look"));
    EXPECT_TRUE(deletable[8].second);
    // Reverting drops the local setting.
    formatpalette_handlestylemenu(x, 3);
    // Inherited means that the box has no value of its own any more and takes the size from the
    // style again.
    EXPECT_TRUE(object_attr_getinherited(b, gensym("fontsize")));
    // Clearing leaves no style.
    formatpalette_handlestylemenu(x, 5);
    EXPECT_EQ(object_attr_getsym(b, _sym_style), _sym_nothing);
    // Choosing the patcher's style applies it again.
    formatpalette_handlestylemenu(x, 9);
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("look"));
}

TEST_F(formatpalette_menus_test, library_factory_and_greenroom_sections_number_their_items)
{
    add_library("libplain");
    add_library("libchild", "libplain");
    add_table(style_factorytable(), factory, "factoryone");
    add_table(style_greenroomtable(), greenroom, "greenone");
    t_object *b = styled_box("factoryone");
    object_attr_setsym(b, _sym_style, gensym("factoryone"));
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    auto m = menu(x);
    // "libplain" was stored first, yet its child gets the lower id, so ids do not follow the order
    // of storing.
    EXPECT_EQ(m[3000].text, "libchild (based on libplain)");
    EXPECT_EQ(m[3001].text, "libplain");
    EXPECT_EQ(m[8000].text, "Factory Styles");
    EXPECT_FALSE(m[8000].enabled);
    // Each section counts from its own base: factory styles from 1000, greenroom styles from 2000
    // and library styles from 3000. The headings use 8000 and 9000.
    EXPECT_EQ(m[1000].text, "factoryone");
    EXPECT_TRUE(m[1000].ticked);
    EXPECT_FALSE(m[4].enabled) << "a factory style is not renamed";
    EXPECT_FALSE(m.count(9000)) << "greenroom styles only with the option key";
    // The second argument plays the part of the option key and adds the greenroom section.
    m = menu(x, 1);
    EXPECT_EQ(m[9000].text, "Factory Greenroom Styles");
    EXPECT_EQ(m[2000].text, "greenone");
    formatpalette_handlestylemenu(x, 2000);
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("greenone"));
    formatpalette_handlestylemenu(x, 1000);
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("factoryone"));
    // A library style is merged into the patcher first.
    formatpalette_handlestylemenu(x, 3001);
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("libplain"));
    // The patcher and the library must not share one object, or a change made in the patcher would
    // reach the library.
    EXPECT_NE(style_lookup(patcher, gensym("libplain")), style_lookup(nullptr, gensym("libplain")));
}

TEST_F(formatpalette_menus_test, a_cross_on_a_library_item_removes_the_library_style_only)
{
    add_library("shared");
    t_object *b = styled_box("shared");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // The patcher has a style of the same name as the library's. Its pointer is kept to show later
    // that the very same object survived.
    t_object *local = style_lookup(patcher, gensym("shared"));
    ASSERT_NE(local, nullptr);
    menu(x);
    // The name set here is what makes the next choice a removal; without it the same id would
    // apply the style.
    x->deletedstyle = gensym("shared");
    formatpalette_handlestylemenu(x, 3000);
    // The style has left the library already, so TearDown must not remove it by name again. The
    // object is still freed through loose.
    library.clear();
    EXPECT_EQ(style_lookup(nullptr, gensym("shared")), nullptr);
    EXPECT_EQ(style_lookup(patcher, gensym("shared")), local);
    EXPECT_EQ(object_attr_getsym(b, _sym_style), _sym_nothing) << "the first target used that name";
    // A cross on a patcher style removes it from the patcher.
    x->deletedstyle = gensym("shared");
    formatpalette_handlestylemenu(x, 9);
    EXPECT_EQ(style_lookup(patcher, gensym("shared")), nullptr);
}

TEST_F(formatpalette_menus_test, defining_needs_equal_style_values_within_each_class)
{
    t_object *a = styled_box("look");
    t_object *b = styled_box();
    select({a});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(formatpalette_definestyle_enable(x), 1) << "one target";
    select({a, b});
    set_floats(a, "fontsize", {20});
    set_floats(b, "fontsize", {30});
    EXPECT_EQ(formatpalette_definestyle_enable(x), 0) << "same class, different values";
    set_floats(b, "fontsize", {20});
    // With equal sizes the answer has to agree with object_style_identical, whatever that finds
    // for these two boxes. The temporary vector lives until the end of the statement, so its data
    // stays valid for the call.
    EXPECT_EQ(formatpalette_definestyle_enable(x), object_style_identical(2, std::vector<t_object *>{a, b}.data()));
    // An empty selection is not enough: the edit box is cleared too, so that only the patcher is
    // left as a target.
    select({});
    view->editbox = nullptr;
    object_attr_setobj(view, gensym("editbox"), nullptr);
    EXPECT_EQ(formatpalette_definestyle_enable(x), 1) << "the patcher alone";
}

TEST_F(formatpalette_menus_test, a_new_style_is_named_in_the_renamer_and_renamed_for_every_target)
{
    t_object *a = styled_box();
    t_object *b = styled_box();
    select({a, b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // Command 1 defines a style under a made-up name, gives it to the targets and opens the
    // renamer in one go.
    formatpalette_handlestylemenu(x, 1);
    // Remembered so that the end of the test can show that this first name is gone from the
    // patcher.
    t_symbol *made = object_attr_getsym(a, _sym_style);
    ASSERT_NE(made, _sym_nothing);
    ASSERT_NE(x->renamer, nullptr);
    // The entry tells what is typed, then return closes the popup.
    t_object *entry = renamer_entry(x);
    ASSERT_NE(entry, nullptr);
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(entry, &r);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.width, 150);
    // The first message only reports the text typed so far. The second ends the entry, after which
    // the renamer is closed and both boxes carry the new name.
    object_notify(entry, gensym("searchtext"), gensym("chosen"));
    object_notify(entry, gensym("searchentry_enter"), nullptr);
    EXPECT_EQ(x->renamer, nullptr);
    EXPECT_EQ(object_attr_getsym(a, _sym_style), gensym("chosen"));
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("chosen"));
    EXPECT_NE(style_lookup(patcher, gensym("chosen")), nullptr);
    // The style is moved to its new name and not copied, so the old name finds nothing.
    EXPECT_EQ(style_lookup(patcher, made), nullptr);
}

TEST_F(formatpalette_menus_test, closing_the_renamer_without_a_new_name_changes_nothing)
{
    t_object *a = styled_box("kept");
    select({a});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    formatpalette_handlestylemenu(x, 4);
    ASSERT_NE(x->renamer, nullptr);
    for (zov_test::palette_view *v : zov_test::palette_views_alive())
        if (v->owner == x->renamer)
            object_attr_setlong(v, gensym("visible"), 0);
    EXPECT_EQ(x->renamer, nullptr);
    EXPECT_EQ(object_attr_getsym(a, _sym_style), gensym("kept"));
    // A rename onto the empty name is refused.
    object_method(x, gensym("stylerenamed"), _sym_nothing);
    EXPECT_EQ(object_attr_getsym(a, _sym_style), gensym("kept"));
}

TEST_F(formatpalette_menus_test, the_size_menu_lists_the_enumerated_sizes_and_applies_one)
{
    palette_box_class(2);
    t_object *b = box("fmtbox2", "@fontsize 10.5");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    t_jpopupmenu *m = formatpalette_makesizemenu(x);
    ASSERT_NE(m, nullptr);
    auto items = items_of(*m);
    jpopupmenu_destroy(m);
    // The five sizes have the ids 1 to 5; the third is the box's own 10.5 and so carries the tick.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3].text, "10.5");
    EXPECT_TRUE(items[3].ticked);
    EXPECT_EQ(items[4].text, "12");
    formatpalette_handlesizemenu(x, 5);
    EXPECT_EQ(object_attr_getfloat(b, gensym("fontsize")), 14);
    // Id 9 is past the last size, so the 14 set by id 5 stays.
    formatpalette_handlesizemenu(x, 9);
    EXPECT_EQ(object_attr_getfloat(b, gensym("fontsize")), 14);
}

TEST_F(formatpalette_menus_test, the_font_menu_lists_favourites_and_offers_to_add_the_current_font)
{
    fontpanel_addfavorite(gensym("Zeta Sans"));
    // Added last but listed first, under id 1000, so the menu does not keep the order of adding.
    fontpanel_addfavorite(gensym("Alpha Serif"));
    palette_box_class(2);
    // The inner quotes keep the two words together as one font name.
    t_object *b = box("fmtbox2", "@fontname \"Other Font\"");
    select({b});
    t_formatpalette *x = open();
    ASSERT_NE(x, nullptr);
    // Hides the fixture's menu(), which builds the style menu. Each call makes the font menu anew,
    // so it shows the box's font of that moment.
    auto menu = [x] {
        t_jpopupmenu *m = formatpalette_makefontmenu(x);
        auto items = items_of(*m);
        jpopupmenu_destroy(m);
        return items;
    };
    auto items = menu();
    EXPECT_EQ(items[1].text, "Show Fonts");
    EXPECT_EQ(items[1000].text, "Alpha Serif");
    EXPECT_EQ(items[1001].text, "Zeta Sans");
    EXPECT_EQ(items[2000].text, "Add Other Font to Favorites");

    formatpalette_handlefontmenu(x, 1001);
    EXPECT_EQ(object_attr_getsym(b, gensym("fontname")), gensym("Zeta Sans"));
    EXPECT_EQ(menu().count(2000), 0u) << "the current font is a favourite already";

    // Item 2000 adds whatever font the box has now, so the font has to be put back to one that is
    // not yet a favourite.
    object_attr_setsym(b, gensym("fontname"), gensym("Other Font"));
    formatpalette_handlefontmenu(x, 2000);
    EXPECT_TRUE(dictionary_hasentry(fontpanel_getfavorites(), gensym("Other Font")));
    // 1500 lies above the favourites' base of 1000 but far past the last one, and such an id must
    // leave the font alone.
    formatpalette_handlefontmenu(x, 1500);
    EXPECT_EQ(object_attr_getsym(b, gensym("fontname")), gensym("Other Font")) << "no such item";
}

}
