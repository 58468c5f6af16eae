#include "zov/parameter.h"

#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "parameters/attributes/attr_param.h"
#include "parameters/record/param_object.h"
#include "parameters/parameter_hub.h"
#include "support/kernel_fixture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct valued_box {
    t_object ob;
    void *obex;
    double value;
};

t_class *s_valued = nullptr;
t_class *s_annotated = nullptr;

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

t_class *valued_class(const char *name, bool annotation)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(valued_box), nullptr, 0);
    class_obexoffset_set(c, offsetof(valued_box, obex));
    class_addmethod(c, fn_cast<method>(valued_get), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(valued_set), "setvalueof", ATOM_PRIVATE, 0);
    if (annotation)
        class_addattr(c, attribute_new("annotation", _sym_symbol, 0, nullptr, nullptr));
    class_parameter_init(c);
    class_register(_sym_box, c);
    return c;
}

std::string text(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += std::string(i ? "|" : "") +
               (atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name : std::to_string(atom_getlong(av + i)));
    return out;
}

std::string class_meta(t_class *c, const char *attr, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (class_attr_attr_getvalueof(c, sym(attr), sym(key), &ac, &av) != ERR_NONE || ac == 0)
        return "<none>";
    std::string out = text(ac, av);
    sysmem_freeptr(av);
    return out;
}

std::string object_meta(t_object *o, const char *attr, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(o, sym(attr), sym(key), &ac, &av) != ERR_NONE || ac == 0)
        return "<none>";
    std::string out = text(ac, av);
    sysmem_freeptr(av);
    return out;
}

std::vector<std::string> mirrors_of(t_object *o, bool shown_only)
{
    long n = 0;
    t_symbol **names = nullptr;
    std::vector<std::string> out;
    object_attr_getnames(o, &n, &names);
    for (long i = 0; i < n; ++i)
        if (!std::strncmp(names[i]->s_name, "_parameter_", 11) &&
            (!shown_only || !object_attr_attr_getlong(o, names[i], sym("invisible"))))
            out.push_back(names[i]->s_name);
    if (names)
        sysmem_freeptr(names);
    std::sort(out.begin(), out.end());
    return out;
}

struct MirrorsTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        kernel_init();
        s_valued = valued_class("mirrorvaluedbox", false);
        s_annotated = valued_class("mirrorannotatedbox", true);
    }

    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
    }

    t_object *make(long type = PARAM_TYPE_FLOAT)
    {
        auto *o = static_cast<t_object *>(object_alloc(s_valued));
        made.push_back(o);
        object_parameter_init(o, type);
        object_attr_setlong(o, sym("parameter_enable"), 1);
        return o;
    }

    std::vector<t_object *> made;
};

TEST_F(MirrorsTest, a_class_gets_exactly_the_twenty_two_mirrors)
{
    auto *o = static_cast<t_object *>(object_alloc(s_valued));
    made.push_back(o);
    const std::vector<std::string> expected = {
        "_parameter_button_mode", "_parameter_defer",         "_parameter_enum_icons", "_parameter_exponent",
        "_parameter_initial",     "_parameter_initial_enable", "_parameter_invisible",  "_parameter_linknames",
        "_parameter_longname",    "_parameter_modmode",       "_parameter_modrange",   "_parameter_order",
        "_parameter_osc_enabled", "_parameter_osc_name",      "_parameter_osc_valuemode", "_parameter_range",
        "_parameter_shortname",   "_parameter_speedlim",      "_parameter_steps",      "_parameter_type",
        "_parameter_units",       "_parameter_unitstyle"};
    EXPECT_EQ(mirrors_of(o, false), expected);
    EXPECT_TRUE(mirrors_of(o, true).empty()); // hidden until parameter mode
}

TEST_F(MirrorsTest, a_mirror_keeps_the_settings_look_but_is_never_saved)
{
    struct row {
        const char *key;
        const char *value;
    };
    for (const row &r : {row{"label", "Unit Style"}, row{"order", "90"}, row{"style", "enumindex"},
                         row{"invisible", "1"}, row{"category", "Parameter"}, row{"hidefromquickref", "1"},
                         row{"nofreeze", "1"}, row{"dragdisabled", "1"}, row{"basic", "1"}, row{"save", "<none>"},
                         row{"default", "<none>"}})
        EXPECT_EQ(class_meta(s_valued, "_parameter_unitstyle", r.key), r.value) << r.key;
    EXPECT_EQ(class_meta(s_valued, "_parameter_enum_icons", "disabled"), "1");
    EXPECT_EQ(class_meta(s_valued, "_parameter_range", "inspector"), "1");
}

TEST_F(MirrorsTest, every_class_gets_mirrors_of_its_own_that_read_as_the_settings)
{
    // Each class's mirrors are its own attributes (read from the settings
    // once, not shared): the same look in every class, and a change to one
    // class's mirror stays in that class.
    t_class *settings = attr_param_class();
    const char *const copied[] = {"label",       "order",       "style",          "enumvals", "disabled",
                                  "basic",       "inspector",   "showforblob",    "showforfile",
                                  "showonlyinDova9"};
    const char *const added[] = {"invisible", "category", "hidefromquickref", "nofreeze", "dragdisabled", "save",
                                 "default"};
    auto *o = static_cast<t_object *>(object_alloc(s_valued));
    made.push_back(o);
    const std::vector<std::string> names = mirrors_of(o, false);
    ASSERT_FALSE(names.empty());
    for (const std::string &mirror : names) {
        const char *setting = mirror.c_str() + 1;
        t_object *mine = class_attr_get(s_valued, sym(mirror.c_str()));
        t_object *theirs = class_attr_get(s_annotated, sym(mirror.c_str()));
        ASSERT_TRUE(mine && theirs) << mirror;
        EXPECT_NE(mine, theirs) << mirror;
        EXPECT_EQ(reinterpret_cast<t_attr *>(mine)->type,
                  reinterpret_cast<t_attr *>(class_attr_get(settings, sym(setting)))->type)
            << mirror;
        for (const char *key : copied) {
            EXPECT_EQ(class_meta(s_valued, mirror.c_str(), key), class_meta(settings, setting, key))
                << mirror << " " << key;
            EXPECT_EQ(class_meta(s_annotated, mirror.c_str(), key), class_meta(settings, setting, key))
                << mirror << " " << key;
        }
        for (const char *key : added)
            EXPECT_EQ(class_meta(s_valued, mirror.c_str(), key), class_meta(s_annotated, mirror.c_str(), key))
                << mirror << " " << key;
    }

    t_class *later = valued_class("mirrorlaterbox", false);
    t_atom order;
    atom_setlong(&order, 7);
    ASSERT_EQ(class_attr_attr_setvalueof(later, sym("_parameter_longname"), sym("order"), 1, &order), ERR_NONE);
    EXPECT_EQ(class_meta(later, "_parameter_longname", "order"), "7");
    EXPECT_EQ(class_meta(s_valued, "_parameter_longname", "order"), class_meta(settings, "parameter_longname", "order"));
    EXPECT_EQ(class_meta(valued_class("mirrornextbox", false), "_parameter_longname", "order"),
              class_meta(settings, "parameter_longname", "order"));
}

TEST_F(MirrorsTest, the_annotation_name_is_the_info_view_title)
{
    for (t_class *c : {s_valued, s_annotated}) {
        EXPECT_EQ(class_meta(c, "annotation_name", "label"), "Info View Title");
        EXPECT_EQ(class_meta(c, "annotation_name", "order"), "4");
        EXPECT_EQ(class_meta(c, "annotation_name", "basic"), "1");
        EXPECT_EQ(class_meta(c, "annotation_name", "category"), "Description");
    }
    EXPECT_EQ(class_meta(s_annotated, "annotation", "label"), "Info View Text");
    EXPECT_EQ(class_meta(s_valued, "annotation", "label"), "<none>");

    t_object *o = make();
    t_atom words[2];
    atom_setsym(words, sym("Gain"));
    atom_setlong(words + 1, 2);
    object_attr_setvalueof(o, sym("annotation_name"), 2, words);
    EXPECT_EQ(reinterpret_cast<t_param_object *>(object_parameter_getparameter(o))->parameter_annotation_name,
              sym("Gain 2"));
    EXPECT_EQ(object_attr_getsym(o, sym("annotation_name")), sym("Gain 2"));
    object_attr_setvalueof(o, sym("annotation_name"), 0, nullptr);
    EXPECT_EQ(object_attr_getsym(o, sym("annotation_name")), sym(""));

    // Without a record: empty, and a write changes nothing.
    auto *plain = static_cast<t_object *>(object_alloc(s_valued));
    made.push_back(plain);
    object_attr_setvalueof(plain, sym("annotation_name"), 2, words);
    EXPECT_EQ(object_attr_getsym(plain, sym("annotation_name")), sym(""));
}

TEST_F(MirrorsTest, mirrors_shown_follow_the_parameter_type)
{
    struct row {
        long type;
        long type_enable;
        std::vector<std::string> shown;
    };
    const std::vector<std::string> all_but_own = {
        "_parameter_button_mode", "_parameter_defer",         "_parameter_enum_icons", "_parameter_exponent",
        "_parameter_initial_enable", "_parameter_invisible",  "_parameter_linknames",  "_parameter_longname",
        "_parameter_modmode",     "_parameter_modrange",      "_parameter_order",      "_parameter_osc_enabled",
        "_parameter_osc_name",    "_parameter_osc_valuemode", "_parameter_range",      "_parameter_shortname",
        "_parameter_speedlim",    "_parameter_steps",         "_parameter_units",      "_parameter_unitstyle"};
    const row rows[] = {
        {PARAM_TYPE_FLOAT, 1, all_but_own},
        {PARAM_TYPE_BLOB, 0,
         {"_parameter_initial_enable", "_parameter_invisible", "_parameter_longname", "_parameter_order",
          "_parameter_shortname"}},
        {PARAM_TYPE_BLOB, 2, all_but_own},
        {PARAM_TYPE_FILE, 0, {"_parameter_initial_enable", "_parameter_longname", "_parameter_order"}},
    };
    for (const row &r : rows) {
        t_object *o = make();
        auto *rec = reinterpret_cast<t_param_object *>(object_parameter_getparameter(o));
        object_parameter_disable_dummy_attrs(o);
        rec->parameter_type = static_cast<int32_t>(r.type);
        rec->parameter_type_enable = static_cast<char>(r.type_enable);
        object_parameter_enable_dummy_attrs(o);
        std::vector<std::string> shown = mirrors_of(o, true);
        std::erase(shown, "_parameter_type");
        std::erase(shown, "_parameter_initial");
        EXPECT_EQ(shown, r.shown) << r.type << " " << r.type_enable;
        EXPECT_EQ(object_attr_attr_getlong(o, sym("annotation_name"), sym("invisible")), 0);
    }
}

TEST_F(MirrorsTest, mode_off_hides_every_mirror_and_the_annotation_name)
{
    t_object *o = make();
    ASSERT_FALSE(mirrors_of(o, true).empty());
    object_attr_setlong(o, sym("parameter_enable"), 0);
    EXPECT_TRUE(mirrors_of(o, true).empty());
    EXPECT_EQ(object_attr_attr_getlong(o, sym("annotation_name"), sym("invisible")), 1);
}

TEST_F(MirrorsTest, the_type_menu_shows_greys_and_fills_the_type_mirror)
{
    t_object *o = make();
    t_object *valueof = object_attr_get(o, sym("valueof"));
    struct row {
        long enable;
        const char *invisible;
        const char *disabled;
        const char *items;
    };
    const row rows[] = {{1, "0", "0", "Float|Int|Enum"}, {2, "0", "0", "Float|Int|Enum|Blob"},
                        {0, "1", "1", "Float|Int|Enum"}, {3, "1", "1", "Float|Int|Enum|Blob"},
                        {1, "0", "0", "Float|Int|Enum"}};
    for (const row &r : rows) {
        object_attr_setlong(valueof, sym("parameter_type_enable"), r.enable);
        EXPECT_EQ(object_meta(o, "_parameter_type", "invisible"), r.invisible) << r.enable;
        EXPECT_EQ(object_meta(o, "_parameter_type", "disabled"), r.disabled) << r.enable;
        EXPECT_EQ(object_meta(o, "_parameter_type", "enumvals"), r.items) << r.enable;
    }
    // Another object keeps the class's items.
    EXPECT_EQ(class_meta(s_valued, "_parameter_type", "enumvals"), "Float|Int|Enum");
}

TEST_F(MirrorsTest, the_initial_value_mirror_follows_its_editable_flag)
{
    t_object *o = make();
    t_object *valueof = object_attr_get(o, sym("valueof"));
    EXPECT_EQ(object_attr_getlong(valueof, sym("parameter_initial_editable")), 1);
    EXPECT_EQ(object_meta(o, "_parameter_initial", "invisible"), "0");
    object_attr_setlong(valueof, sym("parameter_initial_editable"), 0);
    EXPECT_EQ(object_attr_getlong(valueof, sym("parameter_initial_editable")), 0);
    EXPECT_EQ(object_meta(o, "_parameter_initial", "invisible"), "1");
    object_attr_setlong(valueof, sym("parameter_initial_editable"), 1);
    EXPECT_EQ(object_meta(o, "_parameter_initial", "invisible"), "0");
}

TEST_F(MirrorsTest, a_mirror_reads_and_writes_its_setting_only_with_a_value_attribute)
{
    t_object *o = make();
    object_attr_setsym(o, sym("_parameter_longname"), sym("cutoff"));
    auto *rec = reinterpret_cast<t_param_object *>(object_parameter_getparameter(o));
    EXPECT_EQ(rec->parameter_longname, sym("cutoff"));
    EXPECT_EQ(object_attr_getsym(o, sym("_parameter_longname")), sym("cutoff"));

    t_object *mirror = object_attr_get(o, sym("_parameter_longname"));
    t_object *other = object_attr_get(o, sym("annotation_name"));
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_parameter_dummy_attr_get(o, other, &ac, &av), ERR_FAILED);
    auto *plain = static_cast<t_object *>(object_alloc(s_valued));
    made.push_back(plain);
    EXPECT_EQ(object_parameter_dummy_attr_get(plain, mirror, &ac, &av), ERR_FAILED);
    t_atom a;
    atom_setsym(&a, sym("x"));
    EXPECT_EQ(object_parameter_dummy_attr_set(plain, mirror, 1, &a), ERR_FAILED);
}

TEST_F(MirrorsTest, an_edit_through_a_mirror_marks_a_host_devices_parameter)
{
    param_test_box_init();
    auto q = std::make_unique<patcher_fixture>();
    param_host host = param_host_new(q->patcher());
    param_test_box *x = param_owner(q->patcher());
    object_attr_setsym(param_record(x), sym("parameter_longname"), sym("gain"));
    t_param_object *r = param_record(x);
    t_object *mirror = class_attr_get(s_valued, sym("_parameter_shortname"));
    t_atom a;
    atom_setsym(&a, sym("g"));

    // Without a host index it stays clean.
    r->parameter_dirty = 0;
    r->parameter_index = -1;
    ASSERT_EQ(object_parameter_dummy_attr_set(&x->ob, mirror, 1, &a), ERR_NONE);
    EXPECT_EQ(r->parameter_dirty, 0);
    r->parameter_index = 0;
    ASSERT_EQ(object_parameter_dummy_attr_set(&x->ob, mirror, 1, &a), ERR_NONE);
    EXPECT_EQ(r->parameter_dirty, 1);
    EXPECT_EQ(r->parameter_shortname, sym("g"));
    q.reset();
    param_host_free(host);
}

}
