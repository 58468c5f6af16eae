// Object creation from box text: the resolution order, abstractions, the
// one-shot location and the reports for a name that resolves to nothing.
#include "zov/loader.h"

#include "core/object/classes/external_load.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/loader_globals.h"
#include "support/builtin_tables.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kJSON = 0x4a534f4e; // 'JSON'

const char *kPatcherText = "{ \"patcher\" : { \"fileversion\" : 1 } }";

class objcreate_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        zov_patcher_init();
        zov_test::pass_classes_init();
        zov_test::search_path_set({folder_.path()});
    }
    void TearDown() override
    {
        zovpatcher_set_interface(nullptr);
        zov_test::search_path_set({});
    }

    void write(const std::string &name, const std::string &bytes) const
    {
        zov_test::write_file(folder_ / name, bytes);
    }

    short folder_id() const
    {
        short id = 0;
        char leaf[512];
        path_frompathname(folder_.path().c_str(), &id, leaf);
        return id;
    }

    zov_test::temp_folder folder_;
};

void *create(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    void *o = typedmess(g_zov_qnewobj, atom_getsym(av), static_cast<short>(ac - 1), av + 1);
    sysmem_freeptr(av);
    return o;
}

TEST_F(objcreate_test, a_registered_class_is_found_also_without_regard_to_case)
{
    for (const char *text : {"passobj a", "PassObj b", "PASSOBJ c"}) {
        void *o = create(text);
        ASSERT_NE(o, nullptr) << text;
        EXPECT_EQ(object_classname(o), gensym("passobj")) << text;
        object_free(o);
    }
}

TEST_F(objcreate_test, a_patcher_file_on_the_search_path_becomes_an_abstraction_with_its_arguments)
{
    write("abst.zovpat", kPatcherText);
    void *p = create("abst 5 foo");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(p, gensym("arguments"), &ac, &av);
    // "#0" is a fresh instance number, then the box's arguments.
    ASSERT_GE(ac, 3);
    EXPECT_EQ(atom_getlong(av + 1), 5);
    EXPECT_EQ(atom_getsym(av + 2), gensym("foo"));
    sysmem_freeptr(av);
    EXPECT_EQ(static_cast<t_jpatcher *>(p)->p_filename, gensym("abst.zovpat"));
    object_free(p);
}

TEST_F(objcreate_test, a_patcher_file_the_class_load_finds_first_becomes_an_abstraction_in_either_priority)
{
    write("either.zovpat", kPatcherText);
    const long saved = g_zov_externalpriority;
    for (long priority : {1L, 0L}) {
        g_zov_externalpriority = priority;
        void *p = create("either 1");
        ASSERT_NE(p, nullptr) << priority;
        EXPECT_EQ(object_classname(p), gensym("jpatcher")) << priority;
        EXPECT_EQ(static_cast<t_jpatcher *>(p)->p_filename, gensym("either.zovpat")) << priority;
        object_free(p);
    }
    g_zov_externalpriority = saved;
}

TEST_F(objcreate_test, a_text_file_that_is_no_patcher_is_not_an_abstraction)
{
    write("notes.txt", "just some words;\n");
    zov_test::console_capture console;
    EXPECT_EQ(create("notes"), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"notes: No such object"});
}

// The package service's list of installed or known packages.
class server_packages final : public zov_test::zovpatcher_table {
public:
    void *packages_getserverpackages() override { return packages; }
    t_dictionary *packages = nullptr;
};

TEST_F(objcreate_test, an_unknown_name_is_reported_with_package_and_deprecation_hints)
{
    write("zovdeprecated.json", "{ \"deprecated\" : { \"oldthing\" : { \"version\" : \"8.1\" }, \"bare\" : { } } }");
    t_dictionary *packages = nullptr;
    std::string pk = "{ \"Shapes\" : { \"filelist\" : { \"externals\" : [ \"zork.zvo\", \"oldthing.zvo\" ] } } }";
    write("packages.json", pk);
    ASSERT_EQ(dictionary_read("packages.json", folder_id(), &packages), 0);
    struct row {
        const char *name;
        bool packages;
        std::vector<std::string> texts;
    };
    const std::vector<row> rows = {
        {"nothing", false, {"nothing: No such object"}},
        {"oldthing", false,
         {"oldthing: No such object", "oldthing is no longer supported",
          "the last version containing oldthing is 8.1"}},
        {"bare", false, {"bare: No such object", "bare is no longer supported"}},
        // A package that lists it wins: the deprecated table is not consulted.
        {"oldthing", true, {"oldthing: No such object", "oldthing: object is available in the Shapes package"}},
        {"zork", true, {"zork: No such object", "zork: object is available in the Shapes package"}},
    };
    server_packages service;
    zovpatcher_set_interface(&service);
    for (const row &r : rows) {
        service.packages = r.packages ? packages : nullptr;
        zov_test::console_capture console;
        EXPECT_EQ(create(r.name), nullptr);
        EXPECT_EQ(console.texts(), r.texts) << r.name;
    }
    zovpatcher_set_interface(nullptr);
    object_free(packages);
}

TEST_F(objcreate_test, the_one_shot_location_serves_one_creation_and_the_bindings_come_back)
{
    zov_test::temp_folder elsewhere;
    zov_test::write_file(elsewhere / "hidden.zovpat", kPatcherText);
    short id = 0;
    char leaf[512];
    ASSERT_EQ(path_frompathname(elsewhere.path().c_str(), &id, leaf), 0);
    t_symbol *poundp = gensym("#P");
    t_object marker{};
    poundp->s_thing = &marker;
    // The caller found the file itself: the box text names it.
    loader_setpath(kJSON, id);
    void *p = create("hidden.zovpat");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(poundp->s_thing, &marker);
    object_free(p);
    zov_test::console_capture console;
    EXPECT_EQ(create("hidden.zovpat"), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"hidden.zovpat: No such object"});
    EXPECT_EQ(poundp->s_thing, &marker);
    poundp->s_thing = nullptr;
}

}
