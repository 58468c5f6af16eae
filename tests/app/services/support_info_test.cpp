// The support information takes the engine's settings as they are now.
#include "app/services/support_info.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(SupportInfo, settings_are_filled_in_when_the_dictionary_exists)
{
    zov_test::kernel_init_editor();
    m_obj_init();
    zov_test::temp_home home;
    preferences_defaults();
    zov_makesupportinfo(); // no dictionary: nothing happens
    t_dictionary *d = dictionary_new();
    // The dictionary is found through this symbol's s_thing, so binding it is what turns the next
    // calls into real fills.
    gensym("#zov:supportinfo")->s_thing = reinterpret_cast<t_object *>(d);
    t_object *app = zov_instance();
    object_attr_setfloat(app, gensym("setslop"), 12.3);
    object_attr_setlong(app, gensym("setmixerparallel"), 1);
    zov_makesupportinfo();
    zov_makesupportinfo(); // a second fill replaces the values
    // Counted after two fills, so a fill that added its keys again would show up as a larger
    // number.
    EXPECT_EQ(dictionary_getentrycount(d), 15);
    double slop = 0;
    dictionary_getfloat(d, gensym("schedslop"), &slop);
    // The setting passes through a 32-bit float: 12.3 comes back as about 12.3000002, which is why
    // the expected value is narrowed in the same way and not written as plain 12.3.
    EXPECT_DOUBLE_EQ(slop, static_cast<double>(12.3f));
    t_symbol *parallel = nullptr, *overdrive = nullptr;
    dictionary_getsym(d, gensym("mixerparallel"), &parallel);
    dictionary_getsym(d, gensym("overdrive"), &overdrive);
    EXPECT_EQ(parallel, gensym("on"));
    EXPECT_EQ(overdrive, gensym("off"));
    t_atom_long interval = 0;
    dictionary_getlong(d, gensym("eventinterval"), &interval);
    EXPECT_EQ(interval, object_attr_getlong(app, gensym("eventinterval")));
    t_object *packages = nullptr;
    EXPECT_EQ(dictionary_getdictionary(d, gensym("packages"), &packages), ERR_NONE);
    EXPECT_NE(packages, nullptr);
    // Unbound before it is freed, so that no later fill can reach the dead dictionary.
    gensym("#zov:supportinfo")->s_thing = nullptr;
    object_free(d);
    // The application object outlives this test, so the two settings changed above are put back.
    preferences_defaults();
}

}
