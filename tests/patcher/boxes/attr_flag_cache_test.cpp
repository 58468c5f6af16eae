// Remembered method lookups: the answer of zgetfn for every class and name,
// however many pairs share the remembered slots, and a method added later.
#include "patcher/boxes/attr_flag_cache.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void answer_a(t_object *) {}
void answer_b(t_object *) {}
void answer_late(t_object *) {}

// A class with "a" or "b" under some of the names "m0" .. "m19".
t_class *make_class(const std::string &name, int which)
{
    t_class *c = class_new(name.c_str(), fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(t_object), nullptr, 0);
    for (int i = which; i < 20; i += 3)
        class_addmethod(c, fn_cast<method>(i % 2 ? answer_a : answer_b), ("m" + std::to_string(i)).c_str(), 0);
    class_register(gensym("nobox"), c);
    return c;
}

class zgetfn_remembered_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(zgetfn_remembered_test, answers_as_zgetfn_for_many_classes_and_names_asked_in_turn)
{
    std::vector<t_object *> objects;
    for (int k = 0; k < 12; ++k)
        objects.push_back(static_cast<t_object *>(object_alloc(make_class("remembered" + std::to_string(k), k % 3))));
    // More pairs than slots, asked three times round: any pair that took
    // another's slot, or a slot read without its key, shows as a wrong answer.
    for (int round = 0; round < 3; ++round)
        for (t_object *o : objects)
            for (int i = 0; i < 20; ++i) {
                t_symbol *name = gensym(("m" + std::to_string(i)).c_str());
                EXPECT_EQ(zgetfn_remembered(o, name), zgetfn(o, name)) << object_classname(o)->s_name << " m" << i;
            }
    for (t_object *o : objects)
        object_free(o);
}

TEST_F(zgetfn_remembered_test, a_method_added_after_a_miss_is_found)
{
    t_class *c = make_class("rememberedlate", 0);
    auto *o = static_cast<t_object *>(object_alloc(c));
    t_symbol *late = gensym("latecomer");
    EXPECT_EQ(zgetfn_remembered(o, late), nullptr);
    class_addmethod(c, fn_cast<method>(answer_late), "latecomer", 0);
    EXPECT_EQ(zgetfn_remembered(o, late), fn_cast<method>(answer_late));
    object_free(o);
}

}
