// The framework's tests: the kernel running, the search list holding the
// folder of the framework's test bundles, which are loaded by class name.
#pragma once

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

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

}
