// The framework's tests: the kernel running, the search list holding the
// folder of the framework's test bundles, which are loaded by class name.
#pragma once

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zov_test {

inline std::string min_fixtures()
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(build ? build : ".") + "/tests/fixtures/externals/framework";
}

class min_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    void SetUp() override { search_path_set({min_fixtures()}); }
    void TearDown() override { search_path_set({}); }

    // A box of the class, made from the atoms.
    static t_object *make(const char *classname, std::vector<t_atom> args = {})
    {
        return static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname),
                                                        static_cast<long>(args.size()), args.data()));
    }
};

inline t_atom long_atom(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
inline t_atom float_atom(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
inline t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// An attribute's value read through the engine, each atom as a number;
// empty when the read fails.
inline std::vector<double> attr_numbers(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0)
        return out;
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// The text of a meta-attribute of a class attribute, "(none)" when unset.
inline std::string class_meta(t_object *x, const char *attr, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (class_attr_attr_getvalueof(object_class(x), gensym(attr), gensym(name), &ac, &av) != 0 || !ac)
        return "(none)";
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, 2);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    sysmem_freeptr(av);
    return out;
}

}
