// libyaml is opened by the YAML object's first call, not when the kernel
// starts: a program of its own, so that no other test has read YAML before.
#include "platform/yaml/yaml_class.h"
#include "platform/yaml/yaml_library.h"


#include "core/object/instances/registration.h"
#include "support/kernel_fixture.h"
#include "support/library_loaded.h"
#include "support/log_files.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using zov_test::library_loaded;

// The name includes the library's ABI version, so the loaded check looks for this exact file.
constexpr const char *k_soname = "libyaml-0.so.2";

short folder_id(const zov_test::temp_folder &folder)
{
    short id = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname(folder.path().c_str(), &id, name);
    return id;
}

// The order of steps is the test: the library must be absent after set-up and still absent once a
// dictionary has been built from JSON, then present after the first write. A YAML call placed any
// earlier would load it and fail those checks.
TEST(yaml_library, is_opened_by_the_first_yaml_call)
{
    zov_test::kernel_init();
    reg_object_init();
    yaml_initclass();
    EXPECT_FALSE(library_loaded(k_soname)) << "after the class set-up";

    zov_test::temp_folder folder;
    t_dictionary *d = dictionary_fromjson("{ \"n\" : 3, \"s\" : \"x\", \"l\" : [ 1, 2.5 ], \"d\" : { \"e\" : 1 } }");
    ASSERT_NE(d, nullptr);
    // Building the dictionary goes through the JSON reader, which must not pull in the YAML
    // library.
    EXPECT_FALSE(library_loaded(k_soname)) << "before the first write";
    ASSERT_EQ(dictionary_write_yaml(d, "out.yaml", folder_id(folder)), ERR_NONE);
    EXPECT_TRUE(library_loaded(k_soname)) << "after the first write";
    EXPECT_TRUE(yaml_library_open());

    // What the forwarded calls wrote reads back through them.
    t_dictionary *back = nullptr;
    ASSERT_EQ(dictionary_read_yaml("out.yaml", folder_id(folder), &back), ERR_NONE);
    ASSERT_NE(back, nullptr);
    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getlong(back, gensym("n"), &n), ERR_NONE);
    EXPECT_EQ(n, 3);
    const char *text = nullptr;
    EXPECT_EQ(dictionary_getstring(back, gensym("s"), &text), ERR_NONE);
    EXPECT_STREQ(text, "x");
    // The string and the list are looked at while the dictionary they came from is alive; only the
    // two dictionaries are freed.
    t_object *list = nullptr;
    EXPECT_EQ(dictionary_getatomarray(back, gensym("l"), &list), ERR_NONE);
    EXPECT_NE(list, nullptr) << "the list";
    EXPECT_TRUE(dictionary_entryisdictionary(back, gensym("d"))) << "the dictionary";
    object_free(back);
    object_free(d);
}

} // namespace
