// Package reports of file usage: only packages with a folder, the source
// made of the name and the extras.
#include "database/packages/packages.h"

#include "support/binbuf_helpers.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/fileusage.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Registers one package, "Tools", whose folder is the temporary home itself. Any existing folder
// would do, since the reports depend on the package having one and not on what is in it.
class packages_fileusage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    static void TearDownTestSuite()
    {
        packages_reset();
        delete home;
    }
    void SetUp() override
    {
        packages_reset();
        t_dictionary *record = dictionary_new();
        dictionary_appendsym(record, gensym("name"), gensym("Tools"));
        short folder = 0;
        char file[MAX_PATH_CHARS];
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the record.
        ASSERT_EQ(path_frompathname(home->path().c_str(), &folder, file), 0);
        dictionary_appendlong(record, gensym("vol"), folder);
        packages_append_packageinfo(gensym("Tools"), record, 0);
    }
    static inline zov_test::temp_home *home = nullptr;
};

// Flattens the atoms to strings so a whole message compares at once. A semicolon atom becomes ";",
// and any other type that is not a symbol becomes "?", which makes a mismatch visible.
std::vector<std::string> texts(t_binbuf *b)
{
    std::vector<std::string> out;
    for (const t_atom &a : zov_test::atoms_of(b))
        out.push_back(a.a_type == ATOM_SYMBOL ? atom_getsym(&a)->s_name : a.a_type == ATOM_SEMICOLON ? ";" : "?");
    return out;
}

TEST_F(packages_fileusage, reports_a_package_with_its_source)
{
    // No array and an empty array differ: the first gives an empty source, the second the bare
    // name. Extras are joined on with underscores, so "a" and "b" give "Tools_a_b".
    const struct {
        std::vector<const char *> extras;
        bool with_array;
        std::string source;
    } cases[] = {{{}, false, ""}, {{"a", "b"}, true, "Tools_a_b"}, {{}, true, "Tools"}};
    for (const auto &c : cases) {
        zov_test::binbuf_ptr b(binbuf_new());
        t_atomarray *extras = nullptr;
        if (c.with_array) {
            std::vector<t_atom> atoms(c.extras.size());
            for (size_t i = 0; i < atoms.size(); ++i)
                atom_setsym(&atoms[i], gensym(c.extras[i]));
            extras = atomarray_new(static_cast<long>(atoms.size()), atoms.data());
        }
        fileusage_addpackage(b.get(), "Tools", reinterpret_cast<t_object *>(extras));
        EXPECT_EQ(texts(b.get()), (std::vector<std::string>{"#CX", "addpackage", "Tools", c.source, ";"})) << c.source;
        // The report does not take the array over; the test frees it.
        if (extras)
            object_free(extras);
    }
}

TEST_F(packages_fileusage, a_package_without_a_folder_is_not_reported)
{
    zov_test::binbuf_ptr b(binbuf_new());
    // No record bears this name, so the buffer stays empty instead of receiving a partial message.
    fileusage_addpackage(b.get(), "Unknown", nullptr);
    EXPECT_TRUE(zov_test::atoms_of(b.get()).empty());
}

}
