/*
 * Checks how methods registered as parameter-aware run with the parameter mode on and off: an
 * optional step before, the real method, an optional step after, and the value passed on to
 * setvalueof. The methods of method_box do nothing but append a line to the object's log, so the
 * order and arguments of the calls can be compared as text. Further tests ask for the chosen
 * methods directly and check how a colour attribute gets its default.
 */
#include "zov/parameter.h"

#include "core/object/messages/dispatch.h"
#include "zov/param_global.h"
#include "parameters/record/param_object.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Floats are printed with six decimals and cut to four characters, so 0.5 reads "0.50". That suits
// the small values used here; a larger number would keep fewer decimals.
std::string text_of(long ac, const t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += ' ';
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            out += atom_getsym(av + i)->s_name;
        else if (atom_gettype(av + i) == ATOM_LONG)
            out += std::to_string(atom_getlong(av + i));
        else
            out += std::to_string(atom_getfloat(av + i)).substr(0, 4);
    }
    return out;
}

// Logs every method it runs, as "name value".
struct method_box {
    t_object ob;
    void *obex;
    // Held by pointer because object_alloc runs no C++ constructors: box_new creates the vector
    // and box_free deletes it.
    std::vector<std::string> *log;
};

t_class *s_class = nullptr;

void add(method_box *x, const std::string &line)
{
    x->log->push_back(line);
}

void *box_new(t_symbol *, long, t_atom *)
{
    // Allocates from s_class whatever class was asked for, so an object of another class has to be
    // allocated directly, as a later test does.
    auto *x = static_cast<method_box *>(object_alloc(s_class));
    x->log = new std::vector<std::string>;
    object_parameter_init(&x->ob, PARAM_TYPE_BLOB);
    return x;
}

void box_free(method_box *x)
{
    delete x->log;
}

// Gives a fixed 0 and logs nothing, so reading the value never disturbs the expected log.
t_zov_err box_getvalueof(method_box *, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, 0);
    return ERR_NONE;
}

t_zov_err box_setvalueof(method_box *x, long ac, t_atom *av)
{
    add(x, "valueof " + text_of(ac, av));
    return ERR_NONE;
}

void real_int(method_box *x, t_atom_long v)
{
    add(x, "int " + std::to_string(v));
}

// The returned number replaces the argument for the calls that follow: for 5 the log shows "pre
// 5", then "int 10" and "post 10".
t_atom_long double_it(method_box *x, t_atom_long v)
{
    add(x, "pre " + std::to_string(v));
    return 2 * v;
}

void post_int(method_box *x, t_atom_long v)
{
    add(x, "post " + std::to_string(v));
}

void real_float(method_box *x, double v)
{
    add(x, "float " + std::to_string(v).substr(0, 4));
}

void real_bang(method_box *x)
{
    add(x, "bang");
}

void real_anything(method_box *x, t_symbol *s, long ac, t_atom *av)
{
    add(x, std::string("anything ") + s->s_name + (ac ? " " + text_of(ac, av) : ""));
}

// Returns nothing, so unlike double_it it leaves the arguments as they are.
void pre_anything(method_box *x, t_symbol *s, long ac, t_atom *av)
{
    add(x, std::string("pre ") + s->s_name + (ac ? " " + text_of(ac, av) : ""));
}

void post_anything(method_box *x, t_symbol *s, long, t_atom *)
{
    add(x, std::string("post ") + s->s_name);
}

void direct(method_box *x)
{
    add(x, "direct");
}

struct MethodsTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        kernel_init();
        host_box_init();
        s_class = class_new("parammethodbox", fn_cast<method>(box_new), fn_cast<method>(box_free),
                            sizeof(method_box), nullptr, ATOM_VARARGS, 0);
        class_obexoffset_set(s_class, offsetof(method_box, obex));
        class_addmethod(s_class, fn_cast<method>(box_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(box_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
        // The flags say which extra methods precede the argument types: 0x1 a step before, 0x2 a
        // step after, 0x3 both in that order, and 0 neither. Flags and list must agree, since
        // nothing checks a variadic call.
        class_parameter_addmethod(s_class, fn_cast<method>(real_int), "int", 0x3, fn_cast<method>(double_it),
                                  fn_cast<method>(post_int), ATOM_LONG, 0);
        class_parameter_addmethod(s_class, fn_cast<method>(real_float), "float", 0, ATOM_FLOAT, 0);
        class_parameter_addmethod(s_class, fn_cast<method>(real_bang), "bang", 0, 0);
        class_parameter_addmethod(s_class, fn_cast<method>(real_anything), "anything", 0x1,
                                  fn_cast<method>(pre_anything), ATOM_VARARGS, 0);
        class_parameter_addmethod(s_class, fn_cast<method>(real_anything), "list", 0, ATOM_VARARGS, 0);
        class_parameter_addmethod(s_class, fn_cast<method>(real_anything), "go", 0x2,
                                  fn_cast<method>(post_anything), ATOM_VARARGS, 0);
        class_parameter_addmethod(s_class, fn_cast<method>(direct), "reset", 0x8000, 0);
        class_register(_sym_box, s_class);
    }

    // A box of the class in a patcher, so that its record loads.
    method_box *make(bool enabled)
    {
        t_jbox *b = host_box(p.patcher(), "parammethodbox");
        x = reinterpret_cast<method_box *>(host_box_object(b));
        // Stored before the parameter is enabled, so the object can already find its box when its
        // record loads.
        object_obex_store(x, sym("#B"), &b->b_ob);
        if (enabled)
            object_attr_setlong(&x->ob, sym("parameter_enable"), 1);
        // Drops whatever making and enabling the object logged, leaving just the message under
        // test.
        x->log->clear();
        return x;
    }

    patcher_fixture p;
    method_box *x = nullptr;
};

TEST_F(MethodsTest, messages_run_the_methods_around_the_value)
{
    struct row {
        bool enabled;
        std::string message;
        std::vector<std::string> log;
    };
    // With the mode off only the real method runs. With it on, the extra steps join in, and some
    // messages also end in setvalueof: "set 1 2" passes its selector along as part of the value,
    // while "list 1 2" passes just the numbers.
    const row rows[] = {
        {false, "int 5", {"int 5"}},
        {true, "int 5", {"pre 5", "int 10", "post 10"}},
        {false, "float 0.5", {"float 0.50"}},
        {true, "float 0.5", {"float 0.50", "valueof 0.50"}},
        {true, "bang", {"bang"}},
        {false, "bang", {"bang"}},
        {true, "set 1 2", {"pre set 1 2", "anything set 1 2", "valueof set 1 2"}},
        {false, "set 1 2", {"anything set 1 2"}},
        {true, "list 1 2", {"anything list 1 2", "valueof 1 2"}},
        {true, "go 3", {"anything go 3", "post go"}},
        {true, "reset", {"direct"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message + (r.enabled ? " (mode on)" : " (mode off)"));
        make(r.enabled);
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, r.message.c_str());
        t_symbol *s = atom_getsym(av);
        // The parsed array starts with the selector, so the arguments begin one atom later: "set 1
        // 2" parses to three atoms and sends two.
        object_method_typed(x, s, ac - 1, av + 1, nullptr);
        EXPECT_EQ(*x->log, r.log);
        sysmem_freeptr(av);
    }
}

TEST_F(MethodsTest, an_anything_method_gets_the_message_whole)
{
    // A class whose only parameter-aware method is "anything".
    t_class *c = class_new("paramanythingbox", fn_cast<method>(box_new), fn_cast<method>(box_free),
                           sizeof(method_box), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(method_box, obex));
    class_parameter_addmethod(c, fn_cast<method>(real_anything), "anything", 0x1, fn_cast<method>(pre_anything),
                              ATOM_VARARGS, 0);
    class_parameter_addmethod(c, fn_cast<method>(real_anything), "int", 0, ATOM_LONG, 0);
    class_parameter_addmethod(c, fn_cast<method>(real_anything), "bang", 0, 0);
    method real = nullptr, pre = nullptr, post = nullptr;
    // There is no "float" method, so the lookup falls back to "anything". The third argument is
    // the mode: with 1 the step before is returned, with 0 it comes back null.
    EXPECT_EQ(parameter_get_methods(c, sym("float"), 1, &real, &pre, &post), 2);
    EXPECT_EQ(real, fn_cast<method>(real_anything));
    EXPECT_EQ(pre, fn_cast<method>(pre_anything));
    EXPECT_EQ(parameter_get_methods(c, sym("float"), 0, &real, &pre, &post), 2);
    EXPECT_EQ(pre, nullptr);
    EXPECT_EQ(parameter_get_methods(s_class, sym("reset"), 1, &real, &pre, &post), 2);
    EXPECT_EQ(class_parameter_addmethod(nullptr, nullptr, "int", 0, 0), -2);

    // A float reaching the "anything" method gets ("float", value).
    auto *o = static_cast<method_box *>(object_alloc(c));
    // Created by hand because object_alloc does not call box_new. object_free still runs box_free,
    // which deletes it.
    o->log = new std::vector<std::string>;
    // This object never had its parameter enabled, so the step before "anything" is left out and
    // no value is set.
    parameter_default_float(&o->ob, 0.5);
    EXPECT_EQ(*o->log, (std::vector<std::string>{"anything float 0.50"}));
    object_free(o);
}

}

namespace {

TEST(DefaultColorTest, a_colour_attribute_takes_its_default_from_the_host_theme)
{
    // Called here because a plain TEST has no fixture to start the kernel.
    zov_test::kernel_init();
    EXPECT_STREQ(dova_default_generate_dynamic_color_string("surface_bg"), "dova_surface_bg");
    t_class *c = class_new("paramcolourbox", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // The attribute has to exist first, since the default is stored on it as dynamiccolor_default,
    // with "dova_" put before the given name.
    class_addattr(c, attribute_new("bgcolor", gensym("float32"), 0, nullptr, nullptr));
    EXPECT_EQ(class_parameter_register_default_color(c, gensym("bgcolor"), gensym("surface_bg")), ERR_NONE);
    EXPECT_EQ(object_attr_getsym(class_attr_get(c, gensym("bgcolor")), gensym("dynamiccolor_default")),
              gensym("dova_surface_bg"));
    EXPECT_EQ(class_parameter_register_default_color(nullptr, gensym("bgcolor"), gensym("x")), ERR_FAILED);
}

}
