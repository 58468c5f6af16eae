#include "zov/parameter.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_object.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A box with a real value: made with (type flags) it sets its own
// parameter type; without, the parameter system decides.
struct valued_box {
    t_object ob;
    void *obex;
    double value;
};

t_class *s_valued = nullptr;

void *valued_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<valued_box *>(object_alloc(s_valued));
    if (ac >= 2)
        object_parameter_init_flags(&x->ob, static_cast<long>(atom_getlong(av)), static_cast<long>(atom_getlong(av + 1)));
    return x;
}

t_zov_err valued_get(valued_box *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

t_zov_err valued_set(valued_box *x, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

t_class *plain_class(const char *name, long flags)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(valued_box), nullptr, 0);
    class_obexoffset_set(c, offsetof(valued_box, obex));
    c->c_flags |= flags;
    return c;
}

std::string attr_attr(t_class *c, const char *attr, const char *name)
{
    t_object *a = class_attr_get(c, sym(attr));
    if (!a)
        return "<none>";
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(a, sym(name), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += " ";
        out += atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                   : std::to_string(atom_getlong(av + i));
    }
    sysmem_freeptr(av);
    return out;
}

struct ClassParameterTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        kernel_init();
        s_valued = class_new("paramvaluedbox", fn_cast<method>(valued_new), nullptr, sizeof(valued_box), nullptr,
                             ATOM_VARARGS, 0);
        class_obexoffset_set(s_valued, offsetof(valued_box, obex));
        class_addmethod(s_valued, fn_cast<method>(valued_get), "getvalueof", ATOM_PRIVATE, 0);
        class_addmethod(s_valued, fn_cast<method>(valued_set), "setvalueof", ATOM_PRIVATE, 0);
        class_register(_sym_box, s_valued);
    }

    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
    }

    // A new box, made with the given arguments (none, or type and flags).
    t_object *make(std::initializer_list<t_atom_long> args = {})
    {
        std::vector<t_atom> av(args.size());
        size_t i = 0;
        for (t_atom_long a : args)
            atom_setlong(&av[i++], a);
        auto *o = static_cast<t_object *>(object_new_typed(_sym_box, sym("paramvaluedbox"), static_cast<long>(av.size()),
                                                           av.data()));
        made.push_back(o);
        return o;
    }

    // Stores saved parameter settings for o, as a loaded box has them.
    static void save(t_object *o, const std::vector<std::pair<const char *, double>> &settings)
    {
        t_dictionary *saved = dictionary_new();
        t_dictionary *valueof = dictionary_new();
        for (auto &[key, v] : settings)
            dictionary_appendfloat(valueof, sym(key), v);
        dictionary_appenddictionary(saved, sym("valueof"), reinterpret_cast<t_object *>(valueof));
        object_obex_store(o, sym("saved_attribute_attributes"), reinterpret_cast<t_object *>(saved));
    }

    static t_param_object *enable(t_object *o)
    {
        object_attr_setlong(o, sym("parameter_enable"), 1);
        return reinterpret_cast<t_param_object *>(object_parameter_getparameter(o));
    }

    std::vector<t_object *> made;
};

TEST_F(ClassParameterTest, a_class_with_a_real_value_gets_the_parameter_attributes)
{
    EXPECT_TRUE(s_valued->c_flags & CLASS_FLAG_PARAMETER);
    EXPECT_EQ(attr_attr(s_valued, "parameter_enable", "order"), "5");
    EXPECT_EQ(attr_attr(s_valued, "parameter_enable", "category"), "Parameter");
    EXPECT_EQ(attr_attr(s_valued, "parameter_mappable", "order"), "10");
    EXPECT_EQ(attr_attr(s_valued, "parameter_mappable", "default"), "1");
    EXPECT_EQ(attr_attr(s_valued, "parameter_mappable", "category"), "Parameter");
    EXPECT_EQ(attr_attr(s_valued, "_parameter_longname", "invisible"), "1");
    EXPECT_EQ(attr_attr(s_valued, "_parameter_mapping_index", "invisible"), "<none>");
    EXPECT_EQ(attr_attr(s_valued, "param_connect", "order"), "<none>");
}

TEST_F(ClassParameterTest, param_connect_is_for_user_interface_classes_that_allow_it)
{
    struct row {
        const char *name;
        long flags;
        bool connect;
    };
    const row rows[] = {
        {"paramplainclass", 0, false},
        {"paramuiclass", CLASS_FLAG_UIOBJECT, true},
        {"paramuinoconnect", CLASS_FLAG_UIOBJECT | 0x40000000L, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_class *c = plain_class(r.name, r.flags);
        EXPECT_EQ(class_parameter_init(c), 0);
        EXPECT_EQ(class_attr_get(c, sym("param_connect")) != nullptr, r.connect);
        if (r.connect) {
            EXPECT_EQ(attr_attr(c, "param_connect", "category"), "Behavior");
            EXPECT_EQ(attr_attr(c, "param_connect", "order"), "2");
        }
    }
}

TEST_F(ClassParameterTest, a_saved_value_is_taken_through_the_inverse_curve)
{
    t_object *o = make();
    save(o, {{"parameter_type", 0}, {"parameter_mmin", 0}, {"parameter_mmax", 127}, {"parameter_exponent", 2},
             {"parameter_zovval", 64}});
    t_param_object *r = enable(o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parameter_type, PARAM_TYPE_FLOAT);
    EXPECT_NEAR(r->parameter_dovaval, 127 * std::sqrt(64.0 / 127), 1e-9);
    EXPECT_NEAR(r->parameter_dovaval, 90.16, 0.01);
    EXPECT_EQ(r->parameter_automation_value, r->parameter_dovaval);
}

TEST_F(ClassParameterTest, the_type_comes_from_saved_settings_then_the_init_info)
{
    struct row {
        const char *what;
        std::vector<t_atom_long> args; // type and flags given at construction
        bool saved_int;                // saved settings say Int
        int32_t type;
    };
    const row rows[] = {
        {"nothing given: Blob without a range link", {}, false, PARAM_TYPE_BLOB},
        {"the class's own type", {PARAM_TYPE_FLOAT, 0}, false, PARAM_TYPE_FLOAT},
        {"saved over the class's own", {PARAM_TYPE_FLOAT, 0}, true, PARAM_TYPE_INT},
        {"a fixed type over saved", {PARAM_TYPE_ENUM, 1}, true, PARAM_TYPE_ENUM},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_object *o = r.args.empty() ? make() : make({r.args[0], r.args[1]});
        if (r.saved_int)
            save(o, {{"parameter_type", PARAM_TYPE_INT}});
        t_param_object *x = enable(o);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->parameter_type, r.type);
    }
}

TEST_F(ClassParameterTest, a_blob_only_object_is_not_mappable)
{
    t_class *c = plain_class("paramblobonly", 0);
    class_register(_sym_nobox, c);
    auto *o = static_cast<t_object *>(object_alloc(c));
    EXPECT_EQ(object_parameter_init(o, PARAM_TYPE_BLOB), ERR_NONE);
    t_atom_long mappable = 1;
    object_obex_lookuplong(o, sym("parameter_mappable"), &mappable);
    EXPECT_EQ(mappable, 0);
    object_free(o);
}

TEST_F(ClassParameterTest, the_mapping_switch_is_kept_in_the_extension)
{
    t_object *o = make();
    EXPECT_EQ(object_attr_getlong(o, sym("parameter_mappable")), 1);
    object_attr_setlong(o, sym("parameter_mappable"), 0);
    EXPECT_EQ(object_attr_getlong(o, sym("parameter_mappable")), 0);
    object_parameter_mappable_set(o, nullptr, 0, nullptr);
    EXPECT_EQ(object_attr_getlong(o, sym("parameter_mappable")), 1);
}

TEST_F(ClassParameterTest, queries_answer_by_info_code_only_in_parameter_mode)
{
    t_object *o = make({PARAM_TYPE_INT, 0});
    save(o, {{"parameter_mmin", 0}, {"parameter_mmax", 10}, {"parameter_zovval", 5}});
    t_param_object *r = enable(o);
    ASSERT_NE(r, nullptr);
    struct row {
        long code;
        double value;
    };
    for (const row &q : {row{41, 0.5}, row{42, 5}, row{40, 5}, row{7, 10}}) {
        SCOPED_TRACE(q.code);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_parameter_getinfo(o, q.code, &ac, &av), ERR_NONE);
        ASSERT_EQ(ac, 1);
        EXPECT_DOUBLE_EQ(atom_getfloat(av), q.value);
        sysmem_freeptr(av);
    }

    // The focus cannot be set from here: accepted, nothing changes.
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(object_parameter_setinfo(o, 22, 1, &one), ERR_NONE);
    EXPECT_EQ(r->parameter_focus, 0);
    EXPECT_EQ(object_parameter_setinfo(o, 35, 1, &one), ERR_FAILED);
    t_atom order;
    atom_setlong(&order, 7);
    EXPECT_EQ(object_parameter_setinfo(o, 3, 1, &order), ERR_NONE);
    EXPECT_EQ(object_parameter_get_order(o), 7);

    object_attr_setlong(o, sym("parameter_enable"), 0);
    long ac = 0;
    t_atom *av = nullptr;
    for (long code : {41L, 42L, 40L, 7L}) {
        EXPECT_EQ(object_parameter_getinfo(o, code, &ac, &av), ERR_FAILED);
    }
    EXPECT_EQ(object_parameter_setinfo(o, 3, 1, &order), ERR_FAILED);
    EXPECT_EQ(object_parameter_get_order(o), 0);
    EXPECT_EQ(object_parameter_is_automated(o), 0);
}

TEST_F(ClassParameterTest, mode_off_and_on_keeps_the_record_and_shows_the_mirrors)
{
    t_object *o = make({PARAM_TYPE_FLOAT, 0});
    t_param_object *r = enable(o);
    ASSERT_NE(r, nullptr);
    object_attr_setsym(r, sym("parameter_longname"), sym("cutoff"));
    EXPECT_STREQ(object_attr_getsym(o, sym("_parameter_longname"))->s_name, "cutoff");
    EXPECT_EQ(object_attr_attr_getlong(o, sym("_parameter_longname"), sym("invisible")), 0);

    object_attr_setlong(o, sym("parameter_enable"), 0);
    EXPECT_EQ(object_attr_attr_getlong(o, sym("_parameter_longname"), sym("invisible")), 1);
    EXPECT_EQ(object_attr_get(o, sym("valueof")), nullptr);
    EXPECT_EQ(enable(o), r);
    EXPECT_STREQ(r->parameter_longname->s_name, "cutoff");
}

TEST_F(ClassParameterTest, the_annotation_name_falls_back_to_the_long_name)
{
    t_object *o = make({PARAM_TYPE_FLOAT, 0});
    t_param_object *r = enable(o);
    object_attr_setsym(r, sym("parameter_longname"), sym("gain"));
    long shown = 0;
    EXPECT_STREQ(object_parameter_get_effective_annotation_name(o, &shown)->s_name, "gain");
    EXPECT_EQ(shown, 1);
    object_attr_setsym(o, sym("annotation_name"), sym("Gain knob"));
    EXPECT_STREQ(object_parameter_get_effective_annotation_name(o, &shown)->s_name, "Gain knob");
}

}
