/*
 * Exercises the registry of default attribute values, from class registration to the boxes that
 * show those defaults. A small box class registers its colour, and a listener attached to the
 * registry plays the patcher, passing announced changes on to its boxes. The registry is shared by
 * the tests, so the fixture puts the colour back to red before it attaches the listener. Further
 * tests build classes of their own to cover icons, list values held in atom arrays, and named
 * defaults, which are separate objects that take precedence over the registry when stored on a
 * box.
 */
#include "patcher/styles/objectdefaults.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_prototypes.h"
#include "support/atom_builders.h"
#include "support/attr_values.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using zov_test::F;

// The obex slot and the colour array are reached by offset from the class, so box_class must name
// these same fields with offsetof.
struct box {
    t_object ob;
    void *obex;
    double color[4];
};

// Built once on first use, because the class name is registered for the whole process. The colour
// attribute must exist, with its default and label, before defaults_register is given it. The
// registry then exposes it under class name, underscore, attribute name:
// objectdefaultstestbox_color.
t_class *box_class()
{
    static t_class *c = [] {
        t_class *k = class_new("objectdefaultstestbox", fn_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, sizeof(box), nullptr, 0, 0);
        class_obexoffset_set(k, offsetof(box, obex));
        class_addattr(k, attr_offset_array_new("color", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(box, color)));
        class_attr_addattr_parse(k, gensym("color"), "default", _sym_float64, 0, "1. 0. 0. 1.");
        class_attr_addattr_parse(k, gensym("color"), "defaultname", _sym_symbol, 0, "color");
        class_attr_addattr_parse(k, gensym("color"), "label", _sym_symbol, 0, "Color");
        class_register(_sym_nobox, k);
        defaults_register(k, class_attr_get(k, gensym("color")));
        return k;
    }();
    return c;
}

// Stands for a patcher: applies announced changes to its boxes.
struct client {
    t_object ob;
    std::vector<box *> *boxes;
    t_object *from;
    long records;
};

// A single change arrives with its update record in data, which is handed to each box. A finished
// transaction is instead applied from the registry in x->from. Both paths add one to records, so
// the tests can tell one announcement from two. Whether a box really changes is decided inside the
// defaults calls, not here.
void *client_notify(client *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("defaultvaluechanged")) {
        ++x->records;
        for (box *b : *x->boxes)
            defaults_setdefaultvalue(&b->ob, static_cast<t_defaults_update *>(data));
    } else if (msg == gensym("defaultupdatetransaction")) {
        ++x->records;
        for (box *b : *x->boxes)
            defaults_update_transaction_object_apply(x->from, &b->ob);
    }
    return nullptr;
}

t_class *client_class()
{
    static t_class *c = [] {
        t_class *k = class_new("objectdefaultstestclient", nullptr, nullptr, sizeof(client), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Allocates the object directly, as the class constructor only returns null. The colour is written
// straight into the struct, so no attribute setter runs, and alpha is fixed at 1 to match the
// alpha of the defaults used in the tests.
box *make_box(double r, double g, double b)
{
    auto *x = static_cast<box *>(object_alloc(box_class()));
    object_obex_enforce(x);
    x->color[0] = r;
    x->color[1] = g;
    x->color[2] = b;
    x->color[3] = 1;
    return x;
}

// The vector is taken by value so that its data can be passed as a mutable atom pointer. The
// target may be the registry or a named defaults object, since both answer to the same attribute
// name.
void set_default(t_object *d, std::vector<t_atom> v)
{
    object_attr_setvalueof(d, gensym("objectdefaultstestbox_color"), static_cast<long>(v.size()), v.data());
}

class objectdefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor: defaults are filed under class icons there.
        zov_test::kernel_init_editor();
        box_class();
        reg = defaults_getinstance();
        // Undoes what an earlier test may have left in the shared registry. It runs before the
        // listener is attached, so this reset does not count in records.
        set_default(reg, {F(1), F(0), F(0), F(1)});
        listener = static_cast<client *>(object_alloc(client_class()));
        // The listener keeps a pointer to the fixture's vector, so boxes a test adds later are
        // seen without telling it.
        listener->boxes = &boxes;
        listener->from = reg;
        object_attach_byptr(listener, reg);
    }
    void TearDown() override
    {
        // The registry outlives the test, so the listener must be detached before it is freed;
        // otherwise a later change would be sent to a dead object.
        object_detach_byptr(listener, reg);
        object_free(listener);
        for (box *b : boxes)
            object_free(b);
    }
    t_object *reg = nullptr;
    client *listener = nullptr;
    std::vector<box *> boxes;
};

TEST_F(objectdefaults, registered_with_the_class_value_and_looked_up_per_object)
{
    box *x = make_box(1, 0, 0);
    boxes.push_back(x);
    t_object *a = defaults_class_attr_get(reg, gensym("objectdefaultstestbox"), gensym("color"));
    ASSERT_TRUE(a);
    EXPECT_EQ(object_attr_getsym(a, gensym("category")), gensym("objectdefaultstestbox"));
    // The comparison gives 1 while the box shows the default 1, 0, 0, 1, and 0 once green has
    // moved to 0.5.
    EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("color")), 1);
    x->color[1] = 0.5;
    EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("color")), 0);
    long ac = 0;
    t_atom *av = nullptr;
    char mustfree = 0;
    EXPECT_EQ(defaults_attr_getvalueof(&x->ob, gensym("nosuch"), &ac, &av, &mustfree), -1);
    // Registering again keeps the value the user set.
    set_default(reg, {F(0), F(1), F(0), F(1)});
    defaults_register(box_class(), class_attr_get(box_class(), gensym("color")));
    ASSERT_EQ(defaults_attr_getvalueof(&x->ob, gensym("color"), &ac, &av, &mustfree), 0);
    ASSERT_EQ(ac, 4);
    // Green is 1 in the user's colour and 0 in the class's own, so this element shows which of the
    // two survived the second registration.
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 1);
    // The atoms may or may not belong to the caller, and mustfree says which; the atom array test
    // below shows the case where they must be left alone.
    if (mustfree)
        sysmem_freeptr(av);
    EXPECT_EQ(defaults_modified(), 1);
}

// Both boxes hear the change from red to blue. The red box equals the old default and follows,
// while the green one differs from it, counts as the user's own choice and keeps its colour.
TEST_F(objectdefaults, a_change_reaches_only_boxes_showing_the_old_default)
{
    box *red = make_box(1, 0, 0);
    box *green = make_box(0, 1, 0);
    boxes = {red, green};
    set_default(reg, {F(0), F(0), F(1), F(1)});
    EXPECT_EQ(listener->records, 1);
    EXPECT_DOUBLE_EQ(red->color[2], 1);
    EXPECT_DOUBLE_EQ(red->color[0], 0);
    EXPECT_DOUBLE_EQ(green->color[1], 1);
    EXPECT_DOUBLE_EQ(green->color[2], 0);
}

TEST_F(objectdefaults, two_changes_in_one_transaction_make_one_record_with_the_first_old_value)
{
    box *red = make_box(1, 0, 0);
    // With alpha 1 this box equals the value set halfway through the transaction. If that step
    // were announced on its own, the box would be taken for one showing the default and would turn
    // blue.
    box *grey = make_box(0.5, 0.5, 0.5);
    boxes = {red, grey};
    defaults_update_transaction_begin(reg);
    set_default(reg, {F(0.5), F(0.5), F(0.5), F(1)});
    set_default(reg, {F(0), F(0), F(1), F(1)});
    // Nothing is announced until the transaction ends. The single record then spans red to blue,
    // the first old value to the last new one.
    EXPECT_EQ(listener->records, 0);
    defaults_update_transaction_end(reg);
    EXPECT_EQ(listener->records, 1);
    EXPECT_DOUBLE_EQ(red->color[2], 1);
    EXPECT_DOUBLE_EQ(grey->color[0], 0.5); // never showed the first old value
    EXPECT_DOUBLE_EQ(grey->color[2], 0.5);
}

TEST_F(objectdefaults, named_defaults_win_and_factory_values_come_back)
{
    box *x = make_box(1, 0, 0);
    boxes.push_back(x);
    t_object *named = defaults_new();
    object_method(named, gensym("initnameddefault"), gensym("objectdefaultstestbox"), gensym("color"));
    // Storing the object under this obex key is what ties the named defaults to the box; lookups
    // for the box consult it before the registry.
    object_obex_store(x, _sym_defaults, named);
    set_default(named, {F(0), F(1), F(1), F(1)});
    set_default(reg, {F(0), F(0), F(1), F(1)});
    long ac = 0;
    t_atom *av = nullptr;
    char mustfree = 0;
    ASSERT_EQ(defaults_attr_getvalueof(&x->ob, gensym("color"), &ac, &av, &mustfree), 0);
    // Green is 1 in the named default and 0 in the registry's blue, so a 1 can only come from the
    // named one.
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 1);
    if (mustfree)
        sysmem_freeptr(av);

    t_atom rv;
    // Restores the values the classes registered. The registry held blue just before, so red at 1
    // and blue at 0 show that the class's red is back.
    object_method_typed(reg, gensym("defaultdefaults"), 0, nullptr, &rv);
    t_object *a = defaults_class_attr_get(reg, gensym("objectdefaultstestbox"), gensym("color"));
    long vac = 0;
    t_atom *vav = nullptr;
    ASSERT_EQ(object_attr_getvalueof(a, gensym("value"), &vac, &vav), 0);
    EXPECT_DOUBLE_EQ(atom_getfloat(vav), 1);
    EXPECT_DOUBLE_EQ(atom_getfloat(vav + 2), 0);
    sysmem_freeptr(vav);
}

}

namespace {

TEST_F(objectdefaults, the_inspector_gets_the_registry_window_settings)
{
    struct {
        const char *method;
        const char *answer;
    } symbols[] = {
        {"inspector_title", "Object Defaults"},
        {"inspector_clueclass", "defaults"},
        {"inspector_tabextras", "@scrollmode 1 @tabcolor 0.9 0.9 0.9 1."},
        {"inspector_toolbarid", "defaultswindow"},
        {"inspector_getcommontabname", "Patcher"},
    };
    for (const auto &row : symbols) {
        t_symbol *out = nullptr;
        object_method(reg, gensym(row.method), &out);
        EXPECT_EQ(out, gensym(row.answer)) << row.method;
    }
    double x = 7, y = 8, w = 0, h = 0;
    object_method(reg, gensym("inspector_rect"), &x, &y, &w, &h);
    // The position passed in is kept and only the size is filled, so 7, 8, 0, 0 becomes 7, 8, 500,
    // 400.
    EXPECT_EQ((std::vector<double>{x, y, w, h}), (std::vector<double>{7, 8, 500, 400}));
    method filter = nullptr;
    object_method(reg, gensym("inspector_getcommontabfiltermethod"), &filter);
    ASSERT_NE(filter, nullptr);
    t_object *patcherattr = attribute_new("a", _sym_symbol, 0, nullptr, nullptr);
    object_addattr_parse(patcherattr, "category", _sym_symbol, 0, "Patcher");
    t_object *otherattr = attribute_new("b", _sym_symbol, 0, nullptr, nullptr);
    object_addattr_parse(otherattr, "category", _sym_symbol, 0, "panel");
    // The registry hands the filter out as a generic method pointer, so it has to be cast to its
    // real signature before the call. It accepts by category: "Patcher" passes and "panel" does
    // not.
    auto accepts = fn_cast<long (*)(t_object *, t_object *)>(filter);
    EXPECT_TRUE(accepts(reg, patcherattr));
    EXPECT_FALSE(accepts(reg, otherattr));
    object_free(patcherattr);
    object_free(otherattr);
}

}

namespace {

// Returns an empty vector when the key is absent, which lets the prototype test use {} to mean
// that no colour is held. The atoms are a copy and are freed here.
std::vector<double> floats_of(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> v;
    if (dictionary_copyatoms(d, gensym(key), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            v.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return v;
}

// The named defaults override the colour only in the prototype of the class they were set up for.
// Another class still gets a prototype, but without a colour entry, and a null class gets none at
// all.
TEST_F(objectdefaults, an_overridden_prototype_holds_the_named_defaults_values_for_its_class_only)
{
    t_object *named = defaults_new();
    object_method(named, gensym("initnameddefault"), gensym("objectdefaultstestbox"), gensym("color"));
    set_default(named, {F(0), F(1), F(1), F(1)});
    struct row {
        const char *what;
        t_class *c;
        bool made;
        std::vector<double> color;
    } rows[] = {
        {"its class", box_class(), true, {0, 1, 1, 1}},
        {"a class it holds nothing for: its own prototype", client_class(), true, {}},
        {"no class", nullptr, false, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        auto *proto =
            static_cast<t_dictionary *>(object_method(named, gensym("createoverriddenprototype"), r.c));
        EXPECT_EQ(proto != nullptr, r.made);
        if (!proto)
            continue;
        EXPECT_EQ(floats_of(proto, "color"), r.color);
        // The prototype returned belongs to the caller, so each row frees its own.
        object_free(proto);
    }
    object_free(named);
}

TEST_F(objectdefaults, a_named_default_takes_the_prototype_value_and_an_icon_class_files_under_its_icon)
{
    zov_test::temp_folder icons;
    zov_test::write_file(icons / "objectdefaultsiconbox.svg", "<svg/>");
    // The search path has to include the icon's folder before the class is built, because the
    // default is filed under the icon's file name rather than the class name.
    zov_test::search_path_set({icons.path()});
    t_class *k = class_new("objectdefaultsiconbox", nullptr, nullptr, sizeof(box), nullptr, 0, 0);
    class_obexoffset_set(k, offsetof(box, obex));
    class_addattr(k, attr_offset_array_new("tint", _sym_float64, 4, 0, nullptr, nullptr, 0, offsetof(box, color)));
    // No "default" is given, only a "defaultname" with a colour as its value. That is enough for
    // the prototype to hold 0, 0.5, 1, 1 and for the registry to take it from there.
    class_attr_addattr_parse(k, gensym("tint"), "defaultname", _sym_float64, 0, "0. 0.5 1. 1.");
    class_attr_addattr_parse(k, gensym("tint"), "label", _sym_symbol, 0, "Tint");
    class_buildprototype(k);
    t_object *a = defaults_class_attr_get(reg, gensym("objectdefaultsiconbox"), gensym("tint"));
    ASSERT_TRUE(a);
    EXPECT_EQ(zov_test::attr_values(reg, "objectdefaultsiconbox_tint"), (std::vector<double>{0, 0.5, 1, 1}));
    EXPECT_EQ(object_attr_getsym(a, gensym("category")), gensym("objectdefaultsiconbox.svg"));
    EXPECT_EQ(object_attr_getsym(a, gensym("label")), gensym("Tint"));
    // Clears the path so that tests run afterwards do not search this folder.
    zov_test::search_path_set({});
}

// A class's list value is an atom array in its prototype: the default
// holds an array of its own, read, set and compared through it.
TEST_F(objectdefaults, an_atom_array_default_keeps_an_array_of_its_own)
{
    struct listbox {
        t_object ob;
        void *obex;
        double levels[3];
    };
    t_class *k = class_new("objectdefaultslistbox", nullptr, nullptr, sizeof(listbox), nullptr, 0, 0);
    class_obexoffset_set(k, offsetof(listbox, obex));
    class_addattr(k, attr_offset_array_new("levels", _sym_float64, 3, 0, nullptr, nullptr, 0,
                                           offsetof(listbox, levels)));
    class_attr_addattr_parse(k, gensym("levels"), "defaultname", _sym_float64, 0, "0.25 0.5 0.75");
    class_buildprototype(k);
    t_object *a = defaults_class_attr_get(reg, gensym("objectdefaultslistbox"), gensym("levels"));
    ASSERT_TRUE(a);
    auto *held = static_cast<t_object *>(object_attr_getobj(a, gensym("value")));
    ASSERT_TRUE(held);
    EXPECT_EQ(object_classname(held), gensym("atomarray"));
    auto *proto = dictionary_prototypefromclass(k);
    t_atom in_proto;
    ASSERT_EQ(dictionary_getatom(proto, gensym("levels"), &in_proto), ERR_NONE);
    EXPECT_NE(atom_getobj(&in_proto), held) << "a clone, not the prototype's array";
    EXPECT_EQ(zov_test::attr_values(reg, "objectdefaultslistbox_levels"), (std::vector<double>{0.25, 0.5, 0.75}));

    // Set: announced with the old atoms, stored in the same array.
    object_attr_setvalueof(reg, gensym("objectdefaultslistbox_levels"), 3, std::vector<t_atom>{F(1), F(2), F(3)}.data());
    // The pointer must be the same as before the change: setting replaces the atoms inside the
    // array, not the array object, so a reference taken earlier remains valid.
    EXPECT_EQ(object_attr_getobj(a, gensym("value")), held);
    EXPECT_EQ(zov_test::attr_values(reg, "objectdefaultslistbox_levels"), (std::vector<double>{1, 2, 3}));
    auto *x = static_cast<listbox *>(object_alloc(k));
    object_obex_enforce(x);
    long ac = 0;
    t_atom *av = nullptr;
    // Starts at 1 so that the 0 expected below can only have been written by the call. The atoms
    // are the array's own, and freeing them here would damage the stored default.
    char mustfree = 1;
    ASSERT_EQ(defaults_attr_getvalueof(&x->ob, gensym("levels"), &ac, &av, &mustfree), 0);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(mustfree, 0) << "the array's own atoms";
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 3);

    // Registered again: same size keeps the value set, another size takes the class's.
    class_buildprototype(k);
    EXPECT_EQ(zov_test::attr_values(reg, "objectdefaultslistbox_levels"), (std::vector<double>{1, 2, 3}));
    t_atom five[5];
    for (int i = 0; i < 5; ++i)
        atom_setfloat(five + i, 0.1 * (i + 1));
    // Changes the prototype rather than the attribute, whose storage still has three elements. The
    // registry held three values and the class now offers five, so the user's 1, 2, 3 no longer
    // fits and is given up.
    dictionary_appendatoms(proto, gensym("levels"), 5, five);
    defaults_register(k, class_attr_get(k, gensym("levels")));
    EXPECT_EQ(zov_test::attr_values(reg, "objectdefaultslistbox_levels").size(), 5u);

    // Named defaults take a clone of their own.
    t_object *named = defaults_new();
    // The named default copies the registry's current array, already five long, into an array
    // object of its own, so freeing the named object leaves the registry's value in place.
    object_method(named, gensym("initnameddefault"), gensym("objectdefaultslistbox"), gensym("levels"));
    t_object *b = defaults_class_attr_get(named, gensym("objectdefaultslistbox"), gensym("levels"));
    ASSERT_TRUE(b);
    EXPECT_NE(object_attr_getobj(b, gensym("value")), object_attr_getobj(a, gensym("value")));
    EXPECT_EQ(zov_test::attr_values(named, "objectdefaultslistbox_levels").size(), 5u);
    object_free(named);
    object_free(x);

    const auto categories = defaults_categories();
    auto it = std::find_if(categories.begin(), categories.end(),
                           [](const auto &c) { return c.first == gensym("objectdefaultslistbox"); });
    ASSERT_NE(it, categories.end());
    // The class was registered more than once above, yet its entry still says 1, so repeating a
    // registration does not add to it.
    EXPECT_EQ(it->second, 1);
}

TEST_F(objectdefaults, the_registry_and_each_default_use_their_attribute_tables_unlocked)
{
    defaults_startup();
    // Starting up again must keep the existing registry, since the listener and earlier lookups
    // hold pointers to it.
    EXPECT_EQ(defaults_getinstance(), reg);
    hashtab *own = attr_instance_table(reg);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->h_readonly);
    hashtab *of_default = attr_instance_table(defaults_class_attr_get(reg, gensym("objectdefaultstestbox"),
                                                                      gensym("color")));
    ASSERT_TRUE(of_default);
    EXPECT_TRUE(of_default->h_readonly);
}

}
