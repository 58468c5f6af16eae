// The first theme update of a run brings the script environment up when no
// theme manager is bound yet: a script object is made and freed, and the
// manager it binds frames that update. A program of its own, so that its
// update is the run's first.
#include "zov/param_global.h"

#include "core/object/messages/dispatch.h"
#include "support/param_fakes.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::vector<std::string> s_log;

struct theme_manager {
    t_object ob;
};
t_class *s_manager = nullptr;

// A script object as the script environment's first one: it binds the
// environment's theme manager.
struct script {
    t_object ob;
};
t_class *s_script = nullptr;

void *script_new()
{
    s_log.push_back("script made");
    if (!sym("thememanager")->s_thing)
        sym("thememanager")->s_thing = static_cast<t_object *>(object_alloc(s_manager));
    return object_alloc(s_script);
}

void script_free(script *)
{
    s_log.push_back("script freed");
}

t_dictionary *one_colour()
{
    t_dictionary *d = dictionary_new();
    t_atom av[4];
    const t_jrgba c{0, 1, 0, 1};
    jrgba_to_atoms(&c, av);
    dictionary_appendatoms(d, sym("surface_bg"), 4, av);
    return d;
}

TEST(ParamGlobalScript, the_first_update_brings_the_script_environment_up_once)
{
    zov_test::param_test_box_init();
    s_manager = class_new("testthememanager", nullptr, nullptr, sizeof(theme_manager), nullptr, 0);
    class_addmethod(s_manager, fn_cast<method>(+[](theme_manager *) { s_log.push_back("begin"); }),
                    "dovathemeupdatebegin", 0);
    class_addmethod(s_manager, fn_cast<method>(+[](theme_manager *) { s_log.push_back("end"); }),
                    "dovathemeupdateend", 0);
    class_register(_sym_nobox, s_manager);
    s_script = class_new("js", fn_cast<method>(script_new), fn_cast<method>(script_free), sizeof(script), nullptr, 0);
    class_register(_sym_box, s_script);
    ASSERT_EQ(sym("thememanager")->s_thing, nullptr);

    t_dictionary *first = one_colour();
    param_global_colors_changed(param_global_getinstance(), first);
    EXPECT_EQ(s_log, (std::vector<std::string>{"script made", "script freed", "begin", "end"}));

    // Later updates use the manager bound; no further script is made.
    s_log.clear();
    t_dictionary *second = one_colour();
    param_global_colors_changed(param_global_getinstance(), second);
    EXPECT_EQ(s_log, (std::vector<std::string>{"begin", "end"}));

    object_free(first);
    object_free(second);
}

}
