// The view's transform menu: the table a listed menu leaves, a box with no
// transforms, and "transform_object" on one and on several selected boxes.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview_internal.h"
#include "ui/patcherview/transforms/box_transform_menu.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace patcherview_detail;

namespace {

// Registers a small box class with two transforms, lists a box's transforms through the view's
// "listboxtransform" message, then picks one by its label and checks the boxes that result.
// Listing fills a table from label to transform name, and a pick by label depends on what the last
// listing left there, so a test lists before it transforms. The classes are registered once for
// the suite, while each test gets its own patcher and view.
t_symbol *s(const char *text)
{
    return gensym(text);
}

struct grower {
    t_object ob;
};

void *grower_new(t_symbol *, long, t_atom *)
{
    return object_alloc(class_findbyname(_sym_box, s("tfgrower")));
}

// Answers with a new dictionary that describes the replacement box, passed out through `d` and not
// freed here. The new text still starts with the class name, so old and new boxes differ by their
// text alone.
void grower_grow(t_object *, t_symbol *, t_dictionary **d)
{
    *d = dictionary_new();
    dictionary_appendsym(*d, s("zovclass"), s("newobj"));
    dictionary_appendstring(*d, s("text"), "tfgrower grown");
}

// Clears the enable flag, which keeps "Hidden" out of the listed labels.
void grower_never(t_object *, t_symbol *, long *enable)
{
    *enable = 0;
}

void grower_class()
{
    t_class *c = class_new("tfgrower", fn_cast<method>(grower_new), nullptr, sizeof(grower), nullptr, ATOM_VARARGS, 0);
    class_addtransform(c, fn_cast<method>(grower_grow), "tf_grow", nullptr, "Grow", nullptr);
    // Shares its function with "Grow" and differs in naming tf_never as its enabler, so a missing
    // "Hidden" can only come from that check.
    class_addtransform(c, fn_cast<method>(grower_grow), "tf_hidden", "tf_never", "Hidden", nullptr);
    class_addmethod(c, fn_cast<method>(grower_never), "tf_never", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// Gives sorted "label=name" strings, because a hash table's key order can't be compared directly.
// A null table gives an empty list, and a key whose lookup leaves no symbol shows as "?".
std::vector<std::string> table_entries(hashtab *t)
{
    std::vector<std::string> out;
    long count = 0;
    t_symbol **keys = nullptr;
    if (!t || hashtab_getkeys(t, &count, &keys) != ERR_NONE)
        return out;
    for (long i = 0; i < count; ++i) {
        t_symbol *name = nullptr;
        hashtab_lookupsym(t, keys[i], &name);
        out.push_back(std::string(keys[i]->s_name) + "=" + (name ? name->s_name : "?"));
    }
    // The key array belongs to the caller; the symbols in it do not.
    sysmem_freeptr(keys);
    std::sort(out.begin(), out.end());
    return out;
}

// A box without a text field, or a field without text, gives "", since a std::string can't be
// built from null.
std::string text_of(t_object *box)
{
    t_object *field = jbox_get_textfield(box);
    const char *t = field ? static_cast<const char *>(object_method(field, s("getptr"))) : nullptr;
    return t ? t : "";
}

class box_transform_menu_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        grower_class();
        zov_test::test_box_class("tfplainbox", 0);
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, s(""));
        v = static_cast<view *>(object_new_typed(_sym_nobox, s("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        // The view was made on the patcher, so it goes first.
        object_free(v);
        object_free(patcher);
    }

    void list(t_object *box)
    {
        object_method(&v->ob, s("listboxtransform"), box, nullptr, s("transform_object"));
    }
    void select(std::vector<t_object *> boxes)
    {
        std::vector<t_atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&av[i], boxes[i]);
        v->patchercomponent->setSelectedBoxes(static_cast<long>(av.size()), av.data());
    }
    // Takes the label as shown in the menu, not the transform's name; the listed table links the
    // two.
    long transform(const char *label)
    {
        t_atom a;
        atom_setsym(&a, s(label));
        return zov_view::transform_selected(&v->ob, s("transform_object"), 1, &a);
    }
    // Walks the patcher anew, so that checks after a transform or an undo don't rely on box
    // pointers taken before it.
    std::vector<t_object *> boxes() const
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            out.push_back(b);
        return out;
    }

    t_object *patcher = nullptr;
    view *v = nullptr;
};

TEST_F(box_transform_menu_test, listing_keeps_the_offered_labels_and_a_box_without_transforms_clears_the_table)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text tfgrower @patching_rect 10 10 80 20");
    ASSERT_NE(b, nullptr);
    list(b);
    EXPECT_EQ(table_entries(zov_view::transform_table()),
              (std::vector<std::string>{"Changed Attributes to Arguments=transform_changedattrs", "Grow=tf_grow"}));

    t_object *plain = newobject_sprintf(patcher, "@zovclass tfplainbox @patching_rect 10 50 20 20");
    ASSERT_NE(plain, nullptr);
    hashtab *table = nullptr;
    EXPECT_EQ(jbox_transform_enumerate(plain, nullptr, nullptr, &table), -1);
    EXPECT_EQ(table, nullptr);
    // The table follows the last listing, so this drops the labels listed for `b`. "Grow" then
    // finds nothing, although `b` is selected and has that transform.
    list(plain);
    EXPECT_EQ(zov_view::transform_table(), nullptr);
    // A label that was never listed does nothing.
    select({b});
    EXPECT_EQ(transform("Grow"), 0);
    EXPECT_EQ(text_of(b), "tfgrower");
}

TEST_F(box_transform_menu_test, the_label_producer_stops_past_the_last_label)
{
    t_symbol *labels[] = {s("One"), s("Two")};
    transform_labels l{2, labels};
    char text[513] = "";
    void *data = nullptr;
    // With two labels, index 2 is the first one past the end and -1 lies before the start; both
    // copy nothing.
    const struct {
        long index, copied;
        const char *text;
    } rows[] = {{0, 1, "One"}, {1, 1, "Two"}, {2, 0, ""}, {-1, 0, ""}};
    for (const auto &r : rows) {
        // Without this, "Two" from the row before would still be in the buffer when index 2 writes
        // nothing.
        text[0] = 0;
        EXPECT_EQ(jbox_transform_copylabel(r.index, &l, text, &data), r.copied) << r.index;
        EXPECT_STREQ(text, r.text) << r.index;
    }
}

TEST_F(box_transform_menu_test, several_boxes_transform_as_one_step_and_stay_selected)
{
    std::vector<t_object *> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(newobject_sprintf(patcher, "@zovclass newobj @text tfgrower @patching_rect 10 %d 80 20",
                                         10 + 30 * i));
    select(made);
    // Listing one of the selected boxes is enough: the pick then applies to all three.
    list(made.front());
    transform("Grow");
    std::vector<t_object *> now = boxes();
    ASSERT_EQ(now.size(), 3u);
    for (t_object *b : now)
        EXPECT_EQ(text_of(b), "tfgrower grown");
    EXPECT_EQ(v->patchercomponent->getSelectedBoxObjects().size(), 3u);
    t_object *controller = jpatcher_get_controller(patcher);
    // One step: a single undo brings all three back.
    jpatchercontroller_undo(controller);
    for (t_object *b : boxes())
        EXPECT_EQ(text_of(b), "tfgrower");
    // Nothing is left to undo, so the three transforms made no steps of their own, nor did
    // creating the boxes.
    EXPECT_EQ(jpatchercontroller_canundo(controller), 0);
}

TEST_F(box_transform_menu_test, one_box_is_transformed_by_the_controller_alone)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text tfgrower @patching_rect 10 10 80 20");
    select({b});
    list(b);
    transform("Grow");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(text_of(boxes().front()), "tfgrower grown");
    // The name of the top undo step shows that a single box's transform is also recorded for undo.
    EXPECT_STREQ(jpatchercontroller_topundoname(jpatcher_get_controller(patcher)), "Transform");
}

}
