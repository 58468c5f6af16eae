// The export-target menu: its entries from the export patcher's remote list,
// what a choice sends (mapped through the list even where entries make no
// entry), following the view's owner, and refilling on the patcher's notices.
#include "tests/ui/toolbar/item_fixture.h"
#include "ui/toolbar/menus/pexotargetmenu.h"
#include "ui/toolbar/menus/viewzoommenu.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"

#include <string>
#include <vector>

namespace {

// A logging stand-in of the export compiler's patcher: hands over a copy of
// its remote list, tells its synchronised remote, records "pexoremote".
struct fake_pexo {
    // Must stay first, since the structure is passed around as a t_object.
    t_object ob;
    // An index into the list of remotes, not into the menu's entries; -1 means none is
    // synchronised.
    long synced;
    // Held as an attribute because setting it notifies whoever is attached, which is how the menu
    // learns of a change.
    t_symbol *remotetarget;
};
struct remote {
    const char *id, *label; // null: no such key
};
// What the next request for the list will return. Changing it does not tell the menu; that takes a
// paint of a new menu or a notice.
std::vector<remote> remotes;
std::vector<std::string> sent;

// Builds a new list on each call, in the order of the remotes, so positions in it are the indexes
// the menu must send back.
t_linklist *make_list()
{
    t_linklist *list = linklist_new();
    for (const remote &r : remotes) {
        t_dictionary *d = dictionary_new();
        if (r.id)
            dictionary_appendsym(d, gensym("id"), gensym(r.id));
        if (r.label)
            dictionary_appendsym(d, gensym("label"), gensym(r.label));
        linklist_append(list, d);
    }
    return list;
}
void fake_pexo_remotemenu(fake_pexo *, t_linklist **out) { *out = make_list(); }
void fake_pexo_synced(fake_pexo *x, t_atom *index) { atom_setlong(index, x->synced); }
void fake_pexo_pexoremote(fake_pexo *, t_symbol *, long ac, t_atom *av)
{
    // Recorded as the index and the id joined by a space, such as "1 b". Only a message with
    // exactly two arguments counts.
    if (ac == 2)
        sent.push_back(std::to_string(atom_getlong(av)) + " " + atom_getsym(av + 1)->s_name);
}

// Used for two classes that differ in nothing but their name, so the plain one can show that the
// menu goes by the class name and not by the methods on offer.
t_class *pexo_class(const char *name)
{
    t_class *k = class_new(name, nullptr, nullptr, sizeof(fake_pexo), nullptr, 0, 0);
    class_addmethod(k, fn_cast<method>(fake_pexo_remotemenu), "remotemenu", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(fake_pexo_synced), "synced_remote_index", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(fake_pexo_pexoremote), "pexoremote", ATOM_VARARGS, 0);
    class_addattr(k, attr_offset_new("remotetarget", _sym_symbol, 0, nullptr, nullptr,
                                     offsetof(fake_pexo, remotetarget)));
    class_register(_sym_nobox, k);
    return k;
}

std::vector<std::string> names(const ToolbarPexoTargetMenuComponent &menu)
{
    std::vector<std::string> out;
    // A separator is written as dashes, whatever name its item carries.
    for (const MenuItem &item : menu.items)
        out.push_back(item.separator ? "---" : item.name);
    return out;
}

class pexotargetmenu_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        viewzoommenu_initclass();
        s_pexo = pexo_class("pexopatcher");
        s_plain = pexo_class("toolbartestplainpatcher");
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        remotes.clear();
        sent.clear();
        pexo = static_cast<fake_pexo *>(object_alloc(s_pexo));
        pexo->synced = -1;
    }
    void TearDown() override
    {
        // The menu and the view refer to the export patcher, so the fixture lets go of them before
        // it is freed.
        toolbar_item_fixture::TearDown();
        object_free(pexo);
    }
    ToolbarPexoTargetMenuComponent *menu()
    {
        // The component belongs to its holder, so the returned pointer is good only until the
        // holders are cleared.
        auto &holder = hold("toolbartesttarget", "pexotargetmenu");
        return component_of<ToolbarPexoTargetMenuComponent>(holder);
    }
    // The list is fetched while painting, so a test calls this to have the entries filled in; the
    // picture itself is dropped.
    static void paint(ToolbarPexoTargetMenuComponent *menu)
    {
        juce::Image image(juce::Image::ARGB, 120, 34, true);
        juce::Graphics g(image);
        menu->paint(g);
    }

    static inline t_class *s_pexo = nullptr, *s_plain = nullptr;
    fake_pexo *pexo = nullptr;
};

}

TEST_F(pexotargetmenu_test, entries_come_from_the_remote_list_at_the_first_paint)
{
    // A leading "Sync to Remote" appears only while nothing is synchronised. A remote without id
    // or label gets no entry, so in the last case list index 3, Delta, is shown as entry 2; a
    // separator does keep its place.
    const struct {
        const char *what;
        std::vector<remote> list;
        long synced;
        std::vector<std::string> names;
        long selected;
    } cases[] = {
        {"empty list", {}, -1, {"No Remotes to Sync"}, 0},
        {"not synced", {{"a", "Alpha"}, {"b", "Beta"}}, -1, {"Sync to Remote", "Alpha", "Beta"}, 0},
        {"synced to the second", {{"a", "Alpha"}, {"b", "Beta"}}, 1, {"Alpha", "Beta"}, 1},
        {"no ids", {{nullptr, "Alpha"}, {nullptr, "Beta"}}, -1, {"Sync to Remote"}, 0},
        {"separator and unlabelled", {{"a", "Alpha"}, {"###separator###", nullptr}, {"c", nullptr}, {"d", "Delta"}},
         3, {"Alpha", "---", "Delta"}, 2},
    };
    for (const auto &c : cases) {
        remotes = c.list;
        pexo->synced = c.synced;
        view->owner = &pexo->ob;
        auto *target = menu();
        ASSERT_NE(target, nullptr) << c.what;
        // Making the menu does not ask for the list yet, which is why the paint must come before
        // the checks.
        EXPECT_TRUE(target->items.empty()) << c.what;
        paint(target);
        EXPECT_EQ(names(*target), c.names) << c.what;
        EXPECT_EQ(target->selected, c.selected) << c.what;
        holders.clear();
    }
}

TEST_F(pexotargetmenu_test, a_choice_sends_the_list_index_and_id_of_its_remote)
{
    // The leading entry shifts the choice by one: with it, entry 1 is list index 0 and sends "0
    // a"; in a synchronised list, entry 1 is index 1 and sends "1 b". The leading entry and
    // separators send nothing.
    const struct {
        const char *what;
        std::vector<remote> list;
        long synced;
        long chosen;
        std::vector<std::string> sent;
    } cases[] = {
        {"sync to remote", {{"a", "Alpha"}}, -1, 0, {}},
        {"first remote", {{"a", "Alpha"}, {"b", "Beta"}}, -1, 1, {"0 a"}},
        {"synced list", {{"a", "Alpha"}, {"b", "Beta"}}, 0, 1, {"1 b"}},
        // The entry without an id makes no entry: Beta is still list index 2.
        {"after a skipped entry", {{"a", "Alpha"}, {nullptr, "Ghost"}, {"b", "Beta"}}, -1, 2, {"2 b"}},
        {"separator", {{"a", "Alpha"}, {"###separator###", nullptr}, {"b", "Beta"}}, 0, 1, {}},
        {"no remotes", {}, -1, 0, {}},
    };
    for (const auto &c : cases) {
        remotes = c.list;
        pexo->synced = c.synced;
        view->owner = &pexo->ob;
        sent.clear();
        auto *target = menu();
        ASSERT_NE(target, nullptr) << c.what;
        paint(target);
        // Stands in for a pick from the open menu: the selection is set first, because
        // itemSelected() takes no argument and works from it.
        target->selected = c.chosen;
        target->itemSelected();
        EXPECT_EQ(sent, c.sent) << c.what;
        holders.clear();
    }
}

TEST_F(pexotargetmenu_test, only_an_export_patcher_owning_the_view_gives_a_list)
{
    auto *plain = static_cast<fake_pexo *>(object_alloc(s_plain));
    remotes = {{"a", "Alpha"}};
    view->owner = &plain->ob;
    auto *target = menu();
    ASSERT_NE(target, nullptr);
    paint(target);
    EXPECT_TRUE(target->items.empty());
    // The view's owner becomes an export patcher: its list shows.
    object_attr_setobj(&view->ob, gensym("owner"), &pexo->ob);
    paint(target);
    EXPECT_EQ(names(*target), (std::vector<std::string>{"Sync to Remote", "Alpha"}));
    // The menu is dropped before the plain patcher, which was the view's owner when the menu was
    // made.
    holders.clear();
    object_free(plain);
}

TEST_F(pexotargetmenu_test, the_patchers_notices_refill_and_reselect)
{
    remotes = {{"a", "Alpha"}, {nullptr, "Ghost"}, {"b", "Beta"}};
    pexo->synced = 0;
    view->owner = &pexo->ob;
    auto *target = menu();
    ASSERT_NE(target, nullptr);
    paint(target);
    EXPECT_EQ(target->selected, 0);
    // Synchronised with list index 2, shown as the second entry.
    pexo->synced = 2;
    // The changed index alone goes unnoticed; setting this attribute sends the notice on which the
    // menu asks for the index again. Ghost has no entry, so index 2 becomes entry 1.
    object_attr_setsym(pexo, gensym("remotetarget"), gensym("b"));
    EXPECT_EQ(target->selected, 1);
    // A negative index leaves the selection.
    pexo->synced = -1;
    object_attr_setsym(pexo, gensym("remotetarget"), gensym(""));
    EXPECT_EQ(target->selected, 1);
    remotes = {{"c", "Gamma"}};
    // The list is fetched again on the notice itself, without a paint. Nothing is synchronised
    // now, so the leading entry returns and is the one selected.
    object_notify(pexo, gensym("remotelist"), nullptr);
    EXPECT_EQ(names(*target), (std::vector<std::string>{"Sync to Remote", "Gamma"}));
    EXPECT_EQ(target->selected, 0);
}
