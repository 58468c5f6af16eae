// Option-arrows in an unlocked view walk from a selected box to its cords
// and from a selected cord to its boxes and to the cords beside it; a
// letter runs the application's single-key command for patchers.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/object/zov_object.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/newobj/jmessage.h"
#include "ui/patcherview/boxes/box_component.h"
#include "zov/attr.h"

#include <algorithm>

#include <map>
#include <string>
#include <vector>

namespace {

using zov_test::view_drawing_test;
using names = std::vector<std::string>;

class patcher_component_keys_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        m_obj_init();
    }
    // t above s; s feeds a and b; c feeds b's second inlet; e feeds s's second inlet.
    void SetUp() override
    {
        view_drawing_test::SetUp();
        const std::pair<const char *, const char *> boxes[] = {{"t", "10 10 40 20"},  {"e", "150 10 40 20"},
                                                               {"s", "10 50 40 20"},  {"a", "10 100 40 20"},
                                                               {"b", "80 100 40 20"}, {"c", "150 60 40 20"}};
        for (const auto &[name, rect] : boxes)
            objects[name] = box("vdt_box", rect);
        objects["ts"] = connect(objects["t"], 0, objects["s"], 0);
        objects["es"] = connect(objects["e"], 0, objects["s"], 1);
        objects["sa"] = connect(objects["s"], 0, objects["a"], 0);
        objects["sb"] = connect(objects["s"], 1, objects["b"], 0);
        objects["cb"] = connect(objects["c"], 0, objects["b"], 1);
    }
    names names_of(const std::vector<t_object *> &chosen) const
    {
        names out;
        for (t_object *o : chosen)
            for (const auto &[name, object] : objects)
                if (object == o)
                    out.push_back(name);
        return out;
    }
    std::map<std::string, t_object *> objects;
};

TEST_F(patcher_component_keys_test, option_arrows_walk_between_boxes_and_cords)
{
    const int up = juce::KeyPress::upKey, down = juce::KeyPress::downKey, left = juce::KeyPress::leftKey,
              right = juce::KeyPress::rightKey;
    struct {
        const char *from; // a box or a cord, selected alone
        int key;
        names boxes, cords; // selected after the key
    } cases[] = {
        {"s", up, {}, {"ts"}},     // the first of its inlet cords
        {"s", down, {}, {"sa"}},   // the first of its outlet cords
        {"s", left, {"s"}, {}},    // sideways from a box: nothing
        {"c", up, {"c"}, {}},      // no cord in: the box stays
        {"sb", up, {"s"}, {}},     // the source box
        {"sb", down, {"b"}, {}},   // the destination box
        {"sb", left, {}, {"sa"}},  // the cord before it from the same source
        {"sb", right, {}, {"cb"}}, // the cord after it into the same destination
        {"sa", left, {}, {"sa"}},  // clamped at the first
        {"cb", right, {}, {"cb"}}, // clamped at the last
    };
    t_object *v = view(false);
    ASSERT_NE(v, nullptr);
    for (const auto &c : cases) {
        const bool isBox = std::string(c.from).size() == 1; // cords are named by their two boxes
        select_cords(v, {});
        select_boxes(v, {});
        if (isBox)
            select_boxes(v, {objects[c.from]});
        else
            select_cords(v, {objects[c.from]});
        EXPECT_TRUE(pc(v)->keyPressedFromContentComponent(juce::KeyPress(c.key, juce::ModifierKeys::altModifier, 0)))
            << c.from << " " << c.key;
        EXPECT_EQ(names_of(pc(v)->getSelectedBoxObjects()), c.boxes) << c.from << " " << c.key;
        EXPECT_EQ(names_of(pc(v)->getSelectedCordObjects()), c.cords) << c.from << " " << c.key;
    }
}

// With several boxes selected option-arrows move them, as plain arrows do.
TEST_F(patcher_component_keys_test, option_arrows_move_several_selected_boxes)
{
    t_object *v = view(false);
    ASSERT_NE(v, nullptr);
    select_boxes(v, {objects["a"], objects["b"]});
    pc(v)->keyPressedFromContentComponent(
        juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ(zov_test::attr_numbers(objects["a"], "patching_rect"), (std::vector<double>{11, 100, 40, 20}));
    EXPECT_EQ(zov_test::attr_numbers(objects["b"], "patching_rect"), (std::vector<double>{81, 100, 40, 20}));
}

// Typing into a selected box and a click's editing both make it the view's
// edit box and tell the view's observers that "editbox" changed.
TEST_F(patcher_component_keys_test, starting_to_type_in_a_box_makes_it_the_views_edit_box)
{
    jmessage_initclass();
    struct {
        const char *name;
        bool byKey; // Return on the selected box, else the click's editing
    } cases[] = {{"return key", true}, {"click", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "message"}, {"patching_rect", "20 140 100 20"}});
        t_object *m = newobject_fromdictionary(patcher.patcher(), d);
        object_free(d);
        ASSERT_NE(m, nullptr);
        t_object *v = view(false);
        zov_test::attr_listener *heard = zov_test::attr_listener_new(v);
        select_boxes(v, {m});
        if (c.byKey)
            EXPECT_TRUE(pc(v)->keyPressedFromContentComponent(juce::KeyPress(juce::KeyPress::returnKey)));
        else
            pc(v)->beginEditBox(m, nullptr);
        EXPECT_EQ(object_attr_getobj(v, gensym("editbox")), m);
        EXPECT_NE(std::find(heard->changed->begin(), heard->changed->end(), "editbox"), heard->changed->end());
        pc(v)->getBoxComponent(m)->endEdit();
        zov_test::attr_listener_free(heard);
    }
}

// A letter in an unlocked view runs its key command at the mouse, found in
// either letter case; in a locked view it does not run.
TEST_F(patcher_component_keys_test, a_letter_runs_its_key_command_in_either_case)
{
    // "q" zooms in.
    t_atom av[4], rv{};
    atom_setsym(av, gensym("q"));
    atom_setsym(av + 1, gensym("patcher"));
    atom_setsym(av + 2, gensym("zoomkey"));
    atom_setlong(av + 3, 1);
    object_method_typed(gensym("zov")->s_thing, gensym("definecommand"), 4, av, &rv);
    t_object *v = view(false);
    struct {
        const char *name;
        juce::juce_wchar letter;
        bool locked;
        double zoom;
    } cases[] = {{"as defined", 'q', false, 1.25}, {"the other case", 'Q', false, 1.5}, {"locked", 'q', true, 1.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        patcherview_set_locked(v, c.locked ? 1 : 0);
        const bool handled = pc(v)->keyPressedFromContentComponent(juce::KeyPress(c.letter, {}, c.letter));
        EXPECT_EQ(handled, !c.locked);
        EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v), c.zoom);
    }
}

}
