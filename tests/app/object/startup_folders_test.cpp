// The packages' start-up folders: each package's files run with that package
// as the owner of what they define; the user's own folder owns nothing.
#include "app/object/startup_folders.h"
#include "app/object/zov_object.h"

#include "database/packages/packages.h"
#include "patcher/record/jpatcher.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "ui/newobj/substitute.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class startup_folders_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The user's packages folder is found from the home the kernel starts in.
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        m_obj_init();
        zov_patcher_init();
        // Start-up message files are text by their suffix.
        t_atom format[2];
        atom_setsym(format, gensym(".txt"));
        atom_setsym(format + 1, gensym("TEXT"));
        object_method_typed(gensym("zov")->s_thing, gensym("fileformat"), 2, format, nullptr);
    }
    static void TearDownTestSuite()
    {
        packages_reset();
        delete home;
    }
    static fs::path user_folder() { return fs::path(home->path()) / "Documents/Zov 9"; }

    static std::string package_of(const char *name)
    {
        const char *package = nullptr;
        const char *tags = nullptr;
        if (!fakeobject_lookup(gensym(name), &package, &tags))
            return "(never defined)";
        return package ? package : "";
    }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(startup_folders_test, a_packages_definitions_belong_to_it_and_the_users_own_to_none)
{
    zov_test::write_file(user_folder() / "packages/Alpha/init/defs.txt", "zov define alphathing print;\n");
    zov_test::write_file(user_folder() / "packages/Beta/init/defs.txt", "zov define betathing print;\n");
    // Subfolders of a package's start-up folder do not run.
    zov_test::write_file(user_folder() / "packages/Beta/init/deeper/defs.txt", "zov define deepthing print;\n");
    zov_test::write_file(user_folder() / "init/defs.txt", "zov define userthing print;\n");
    packages_path_build();

    startup_load_from_packages("init");

    const struct {
        const char *name;
        const char *package;
    } rows[] = {
        {"alphathing", "Alpha"},
        {"betathing", "Beta"},
        {"userthing", ""},
        {"deepthing", "(never defined)"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(package_of(r.name), r.package) << r.name;

    // Afterwards no package owns what is defined.
    t_atom def[2];
    atom_setsym(def, gensym("laterthing"));
    atom_setsym(def + 1, gensym("print"));
    object_method_typed(gensym("zov")->s_thing, gensym("define"), 2, def, nullptr);
    EXPECT_EQ(package_of("laterthing"), "");
}

}
