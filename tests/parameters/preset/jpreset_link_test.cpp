// The preset box linked to a storage object by "pattrstorage": the used
// slots shown, recalls, stores and clears forwarded, the storage object's
// notifications followed. The storage class is the tests' stand-in.
#include "tests/parameters/preset/preset_fixture.h"
#include "tests/parameters/preset/preset_peer_boxes.h"

#include "parameters/preset/jpreset_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Sets up a storage peer named "keeper", with slots 2 and 5 used and slot 2 called "Soft", beside
// a preset box that is not linked yet. Each test decides when to link.
class jpreset_link_test : public jpreset_test {
protected:
    void SetUp() override
    {
        jpreset_test::SetUp();
        // The peer classes have to exist before p.make is asked for a box of that name.
        peer_class("pattrstorage");
        peer_class("umenu");
        store = as_peer(p.make("pattrstorage", box_dictionary({{"varname", "keeper"}})));
        *store->used = {2, 5};
        (*store->names)[2] = "Soft";
        box = make_preset(dictionary_new());
        // The same box under its own type, which gives the tests access to the slot bank.
        x = reinterpret_cast<t_jpreset *>(box);
    }

    void link(const char *name)
    {
        t_atom a = s(name);
        object_attr_setvalueof(&box->b_ob, gensym("pattrstorage"), 1, &a);
        // Serves the low-priority queue, so that work put off by the attribute change is done
        // before a test looks at the slots.
        pump_low_priority_queue();
    }

    // Slots count from 1 and the vector from 0, so used slots 2 and 5 read false, true, false,
    // false, true.
    std::vector<bool> stored() const
    {
        std::vector<bool> out;
        for (long k = 1; k <= x->bank->count(); ++k)
            out.push_back(x->bank->at(k)->stored);
        return out;
    }

    peer_box *store = nullptr;
    t_jbox *box = nullptr;
    t_jpreset *x = nullptr;
};

TEST_F(jpreset_link_test, linking_marks_the_used_slots_and_unlinking_clears_them)
{
    link("keeper");
    EXPECT_EQ(store->asked_used, 1);
    EXPECT_EQ(object_attr_getsym(&box->b_ob, gensym("pattrstorage")), gensym("keeper"));
    EXPECT_EQ(stored(), (std::vector<bool>{false, true, false, false, true}));
    EXPECT_TRUE(x->bank->at(2)->content.empty()) << "the storage object keeps the data";

    link("");
    // Unlinking takes the marks away but keeps the five slots that linking had made room for.
    EXPECT_EQ(stored(), (std::vector<bool>(5, false)));
    EXPECT_EQ(object_attr_getsym(&box->b_ob, gensym("pattrstorage")), gensym(""));
}

TEST_F(jpreset_link_test, actions_go_to_the_storage_object)
{
    link("keeper");
    struct row {
        const char *selector;
        std::vector<t_atom> args;
        std::string sent;
    };
    const row rows[] = {
        {"int", {n(2)}, "int i2"},
        {"float", {f(2.25)}, "float d2.25"},
        {"recallmulti", {f(2.5), f(5.5)}, "recallmulti d2.5 d5.5"},
        {"store", {n(3)}, "store i3"},
        {"clear", {n(3)}, "delete i3"},
        {"clearall", {}, "delete"},
    };
    for (const row &r : rows) {
        // Emptied for each row, so the size and the front entry belong to this message alone. Both
        // "clear" and "clearall" arrive as "delete", with and without a slot number.
        store->got->clear();
        send(box, r.selector, r.args);
        ASSERT_EQ(store->got->size(), 1u) << r.selector;
        EXPECT_EQ(store->got->front(), r.sent);
    }
    // "clear" 0 deletes the current slot.
    send(box, "store", {n(4)});
    // The current slot is set by hand, and the "store" just forwarded is cleared, so that "delete
    // i4" is the one message left to find.
    x->bank->current = 4;
    store->got->clear();
    send(box, "clear", {n(0)});
    EXPECT_EQ(*store->got, (std::vector<std::string>{"delete i4"}));
}

TEST_F(jpreset_link_test, names_come_from_the_storage_object)
{
    link("keeper");
    peer_box *menu = as_peer(p.make("umenu"));
    p.cord(&menu->box, box, 0, 0);
    EXPECT_GT(store->asked_names, 0);
    // Row 0 is blank and rows 1 to 5 follow the slots. Used slots 2 and 5 are enabled with 1, the
    // others disabled with 0, and the name from the storage object follows "2:" as a separate
    // atom.
    EXPECT_EQ(*menu->got, (std::vector<std::string>{"clear", "append s:", "append i1", "enableitem i1 i0",
                                                    "append s:2: s:Soft", "enableitem i2 i1", "append i3",
                                                    "enableitem i3 i0", "append i4", "enableitem i4 i0",
                                                    "append i5", "enableitem i5 i1"}));
}

TEST_F(jpreset_link_test, the_storage_objects_notices_are_followed)
{
    link("keeper");
    *store->used = {1};
    object_notify(store, gensym("slot_modified"), nullptr);
    // The bank still has five slots although the highest used one is now 1.
    EXPECT_EQ(stored(), (std::vector<bool>{true, false, false, false, false}));

    *store->value = {n(3)};
    object_notify(store, _sym_modified, nullptr);
    EXPECT_EQ(x->bank->current, 3);
    EXPECT_EQ(x->bank->weights_shown, 0);

    *store->value = {n(1), n(2), f(0.25)};
    object_notify(store, _sym_modified, nullptr);
    EXPECT_EQ(x->bank->weights_shown, 1);
    // The value 1 2 0.25 means a quarter of the way from slot 1 to slot 2: slot 1 weighs 1 - 0.25
    // = 0.75 and slot 2 weighs 0.25.
    EXPECT_DOUBLE_EQ(x->bank->at(1)->weight, 0.75);
    EXPECT_DOUBLE_EQ(x->bank->at(2)->weight, 0.25);

    // Once the storage box is gone, the box works on its own slots.
    object_free(store);
    // The pointer is dropped along with the object, so nothing later in the test can reach freed
    // memory through it.
    store = nullptr;
    slider *a = as_slider(p.make("tslider"));
    a->value = 7;
    send(box, "store", {n(1)});
    send(box, "int", {n(1)});
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{7}));
}

TEST_F(jpreset_link_test, a_name_that_names_no_box_leaves_the_own_slots)
{
    slider *a = as_slider(p.make("tslider"));
    a->value = 4;
    // Stored before linking, so the recalls below show that the box's own data outlasts a link
    // that finds nothing.
    send(box, "store", {n(1)});
    link("nobody");
    send(box, "int", {n(1)});
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{4}));
    link("");
    send(box, "int", {n(1)});
    // One recall came while "nobody" was set and one after unlinking, which makes two.
    EXPECT_EQ(a->got->size(), 2u) << "unlinking a name that found nothing clears nothing";
}

}
