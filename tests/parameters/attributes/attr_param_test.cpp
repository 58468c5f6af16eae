#include "parameters/attributes/attr_param.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_object.h"
#include "patcher/styles/style_hooks.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::string words(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += "|";
        switch (atom_gettype(av + i)) {
        case ATOM_SYMBOL:
            out += atom_getsym(av + i)->s_name;
            break;
        case ATOM_FLOAT:
            out += std::to_string(atom_getfloat(av + i));
            break;
        default:
            out += std::to_string(atom_getlong(av + i));
        }
    }
    return out;
}

// A setting's attribute of the catalogue as text ("<none>" when absent).
std::string meta(const char *setting, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (class_attr_attr_getvalueof(attr_param_class(), sym(setting), sym(key), &ac, &av) != ERR_NONE || ac == 0)
        return "<none>";
    std::string out = words(ac, av);
    sysmem_freeptr(av);
    return out;
}

struct valued_box {
    t_object ob;
    void *obex;
    double value;
};

t_class *s_valued = nullptr;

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

struct AttrParamTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        kernel_init();
        s_valued = class_new("attrparamvaluedbox", nullptr, nullptr, sizeof(valued_box), nullptr, 0);
        class_obexoffset_set(s_valued, offsetof(valued_box, obex));
        class_addmethod(s_valued, fn_cast<method>(valued_get), "getvalueof", ATOM_PRIVATE, 0);
        class_addmethod(s_valued, fn_cast<method>(valued_set), "setvalueof", ATOM_PRIVATE, 0);
        class_parameter_init(s_valued);
        class_register(_sym_box, s_valued);
    }

    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
    }

    t_object *make(bool enabled = true)
    {
        auto *o = static_cast<t_object *>(object_alloc(s_valued));
        made.push_back(o);
        if (enabled) {
            // A float box, as a slider is.
            object_parameter_init(o, PARAM_TYPE_FLOAT);
            object_attr_setlong(o, sym("parameter_enable"), 1);
            object_attr_setsym(object_parameter_getparameter(o), sym("parameter_longname"), sym("gain"));
        }
        return o;
    }

    // The object's saved valueof settings: "key=value" in stored order.
    static std::vector<std::string> saved(t_object *o)
    {
        std::vector<std::string> out;
        t_dictionary *d = dictionary_new();
        object_append_saved_attr_attributes(o, d);
        t_object *all = nullptr, *valueof = nullptr;
        if (dictionary_getdictionary(d, sym("saved_attribute_attributes"), &all) == ERR_NONE && all &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(all), sym("valueof"), &valueof) == ERR_NONE) {
            auto *v = reinterpret_cast<t_dictionary *>(valueof);
            long n = 0;
            t_symbol **keys = nullptr;
            dictionary_getkeys_ordered(v, &n, &keys);
            for (long i = 0; i < n; ++i) {
                long ac = 0;
                t_atom *av = nullptr;
                dictionary_getatoms(v, keys[i], &ac, &av);
                out.push_back(std::string(keys[i]->s_name) + (dictionary_entryisatomarray(v, keys[i]) ? "=[" : "=") +
                              words(ac, av) + (dictionary_entryisatomarray(v, keys[i]) ? "]" : ""));
            }
            if (keys)
                dictionary_freekeys(v, n, keys);
        }
        object_free(d);
        return out;
    }

    std::vector<t_object *> made;
};

TEST_F(AttrParamTest, the_catalogue_labels_orders_and_menus)
{
    struct row {
        const char *setting;
        const char *label;
        const char *order;
        const char *style;
    };
    const row rows[] = {
        {"parameter_order", "Order", "15", "<none>"},
        {"parameter_linknames", "Link to Scripting Name", "20", "onoff"},
        {"parameter_longname", "Long Name", "25", "<none>"},
        {"parameter_type", "Type", "35", "enumindex"},
        {"parameter_mmin", "Min", "40", "<none>"},
        {"parameter_mmax", "Max", "45", "<none>"},
        {"parameter_range", "Range/Enum", "50", "<none>"},
        {"parameter_modmax", "Modulation Max", "70", "<none>"},
        {"parameter_initial", "Initial Value", "85", "<none>"},
        {"parameter_unitstyle", "Unit Style", "90", "enumindex"},
        {"parameter_button_mode", "Control Surface Button Mode", "107", "enum"},
        {"parameter_speedlim", "Update Limit (ms)", "110", "<none>"},
        {"parameter_info", "Info View Text", "120", "<none>"},
        {"parameter_invisible", "Parameter Visibility", "125", "enumindex"},
        {"parameter_annotation_name", "Info View Title", "0", "<none>"},
        {"parameter_mapping_index", "Automapping Index", "130", "<none>"},
        {"parameter_osc_name", "OSC Name", "145", "<none>"},
        {"parameter_osc_enabled", "OSC Enabled", "150", "enumindex"},
        {"parameter_osc_valuemode", "OSC Value Mode", "150", "enumindex"},
        {"parameter_index", "<none>", "<none>", "<none>"},
        {"parameter_zovval", "<none>", "<none>", "<none>"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(meta(r.setting, "label"), r.label) << r.setting;
        EXPECT_EQ(meta(r.setting, "order"), r.order) << r.setting;
        EXPECT_EQ(meta(r.setting, "style"), r.style) << r.setting;
    }
    EXPECT_EQ(meta("parameter_type", "enumvals"), "Float|Int|Enum");
    EXPECT_EQ(meta("parameter_unitstyle", "enumvals"),
              "Int|Float|Time (ms)|Frequency (Hz)|Loudness (dB)|Percent (%)|Pan|Semitone|Midi Note|Custom|Native (Type)");
    EXPECT_EQ(meta("parameter_osc_valuemode", "enumvals"),
              "Default|Raw Only|Raw With Suffix|Normalized Only|Normalized With Suffix|Raw & Normalized");
}

TEST_F(AttrParamTest, the_catalogue_flags)
{
    struct row {
        const char *setting;
        const char *key;
        const char *value;
    };
    const row rows[] = {
        {"parameter_mmax", "save", "1"},          {"parameter_mmax", "invisible", "1"},
        {"parameter_mmax", "default", "127"},     {"parameter_range", "save", "0"},
        {"parameter_range", "inspector", "1"},    {"parameter_enum_icons", "disabled", "1"},
        {"parameter_modrange", "disabled", "1"},  {"parameter_type", "disabled", "0"},
        {"parameter_longname", "default", "<none>"}, {"parameter_osc_name", "default", "<default>"},
        {"parameter_unitstyle", "default", "10"}, {"parameter_button_mode", "default", "Toggle"},
        {"parameter_initial_editable", "inspector", "0"}, {"parameter_initial_editable", "label", "<none>"},
        {"parameter_mapping_index", "showonlyinDova9", "1"}, {"parameter_shortname", "showforblob", "1"},
        {"parameter_shortname", "showforfile", "<none>"}, {"parameter_order", "showforfile", "1"},
        {"parameter_longname", "basic", "1"},     {"parameter_index", "save", "<none>"},
    };
    for (const row &r : rows)
        EXPECT_EQ(meta(r.setting, r.key), r.value) << r.setting << " " << r.key;
}

TEST_F(AttrParamTest, the_value_attribute_is_hidden_unsaved_and_saves_its_settings)
{
    t_object *o = make();
    ASSERT_NE(object_attr_get(o, sym("valueof")), nullptr);
    struct row {
        const char *key;
        long value;
    };
    for (const row &r : {row{"invisible", 1}, row{"save", 0}, row{"attr_attr_save", 1}, row{"default", 0}})
        EXPECT_EQ(object_attr_attr_getlong(o, sym("valueof"), sym(r.key)), r.value) << r.key;
    EXPECT_EQ(object_attr_attr_getsym(o, sym("valueof"), sym("label")), sym("Parameter Value"));
    EXPECT_EQ(object_attr_attr_getsym(o, sym("valueof"), sym("category")), sym("Parameter"));
}

TEST_F(AttrParamTest, settings_at_their_defaults_are_not_saved)
{
    t_object *o = make();
    // No default: always written (the short name reads the empty symbol);
    // list types as arrays; keys sorted.
    EXPECT_EQ(saved(o), (std::vector<std::string>{"parameter_longname=gain", "parameter_modmode=3",
                                                  "parameter_shortname=", "parameter_type=0"}));
    t_object *valueof = object_attr_get(o, sym("valueof"));
    struct row {
        const char *setting;
        double value;
    };
    for (const row &r : {row{"parameter_mmax", 100}, row{"parameter_exponent", 2}, row{"parameter_speedlim", 5},
                         row{"parameter_unitstyle", 3}})
        object_attr_setfloat(valueof, sym(r.setting), r.value);
    object_attr_setsym(valueof, sym("parameter_osc_name"), sym("level"));
    t_atom one;
    atom_setfloat(&one, 0.5);
    object_attr_setvalueof(valueof, sym("parameter_initial"), 1, &one);
    EXPECT_EQ(saved(o), (std::vector<std::string>{
                            "parameter_exponent=2.000000", "parameter_initial=[0.500000]",
                            "parameter_initial_enable=1", "parameter_longname=gain", "parameter_mmax=100.000000",
                            "parameter_modmode=3", "parameter_osc_name=level", "parameter_shortname=", "parameter_speedlim=5.000000",
                            "parameter_type=0", "parameter_unitstyle=3"}));
}

TEST_F(AttrParamTest, an_object_out_of_parameter_mode_saves_no_settings)
{
    t_object *o = make(false);
    EXPECT_EQ(object_attr_get(o, sym("valueof")), nullptr);
    EXPECT_TRUE(saved(o).empty());
}

TEST_F(AttrParamTest, a_clone_keeps_the_attribute_and_its_owner)
{
    t_object *o = make();
    t_object *valueof = object_attr_get(o, sym("valueof"));
    t_object *copy = attr_param_clone(valueof);
    ASSERT_NE(copy, nullptr);
    auto *a = reinterpret_cast<t_attr_param *>(copy);
    EXPECT_EQ(a->owner, o);
    EXPECT_EQ(a->a.name, sym("valueof"));
    EXPECT_EQ(a->a.type, sym("float64"));
    EXPECT_EQ(object_attr_getsym(copy, sym("parameter_longname")), sym("gain"));
    object_free(copy);
    EXPECT_EQ(attr_param_clone(nullptr), nullptr);
}

}
