// The gathered dependency list: declared files found on the search path,
// written as "dependency_cache" by name with their paths and the implicit
// mark, nothing for a subpatcher, the full dump, and clearing.
#include "ui/editing/dependencies/dependency_cache.h"
#include "ui/editing/dependencies/patcher_dependencies.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Checks how the file names declared on a patcher become a gathered list and a "dependency_cache"
// array, using two small files on the search path. The first request for the list gathers it from
// the declared names, and later requests return that same list, so a name added in between does
// not show until the list is dropped by a clear or a save. The declared names are kept apart from
// the list and survive its clearing, which is why TearDown clears both.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Each cache element as "name key=value ..." in the written order.
std::vector<std::string> cache_of(t_dictionary *d)
{
    std::vector<std::string> out;
    long n = 0;
    t_atom *av = nullptr;
    // A missing key gives the one text "(none)", while an array with no elements gives an empty
    // vector; the subpatcher test depends on telling these apart.
    if (dictionary_getatoms(d, S("dependency_cache"), &n, &av) != ERR_NONE)
        return {"(none)"};
    for (long i = 0; i < n; ++i) {
        auto *e = static_cast<t_dictionary *>(atom_getobj(av + i));
        long nkeys = 0;
        t_symbol **keys = nullptr;
        // The ordered form of the key list is used so that the text shows the order in which the
        // keys were written.
        dictionary_getkeys_ordered(e, &nkeys, &keys);
        std::string line;
        for (long k = 0; k < nkeys; ++k) {
            const char *text = nullptr;
            t_atom_long v = 0;
            // Text is tried first and a number only when the text came out empty, so a key holding
            // an empty string that is no number prints as "key=".
            std::string value = dictionary_getstring(e, keys[k], &text) == ERR_NONE && text ? text : "";
            if (value.empty() && dictionary_getlong(e, keys[k], &v) == ERR_NONE)
                value = std::to_string(v);
            // The value of "bootpath" is left out because the files lie in a temporary folder,
            // whose path the expected texts cannot hold.
            line += (k ? " " : "") + std::string(keys[k]->s_name) + (keys[k] == S("bootpath") ? "" : "=" + value);
        }
        dictionary_freekeys(e, nkeys, keys);
        out.push_back(line);
    }
    return out;
}

class dependency_cache_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(0x20);
        // The subpatcher test makes a "newobj" box, so its class has to be set up first.
        jnewobj_initclass();
        // The lengths matter: the two bytes of b.txt come back as its size in the full dump.
        write_file(dir / "b.txt", "bb");
        write_file(dir / "a.txt", "a");
        search_path_set({dir.path()});
    }
    void TearDown() override
    {
        jpatcher_cleardependencylist(p.patcher());
        jpatcher_cleardependencies(p.patcher());
    }
    temp_folder dir;
    patcher_fixture p;
};

TEST_F(dependency_cache_test, declared_files_found_are_written_by_name_and_unknown_ones_left_out)
{
    // The names are added with b before a, so the expected result also shows that the cache is
    // sorted and does not follow the order of declaring.
    jpatcher_adddependency(p.patcher(), S("b.txt"), 0);
    jpatcher_adddependency(p.patcher(), S("a.txt"), 0);
    jpatcher_adddependency(p.patcher(), S("missing.txt"), 0);
    t_dictionary *d = dictionary_new();
    jpatcher_doappenddependencycachetodictionary(p.patcher(), d, 1);
    // Declared entries carry no "implicit"; the byte order puts a first.
    EXPECT_EQ(cache_of(d), (std::vector<std::string>{"name=a.txt bootpath type=TEXT", "name=b.txt bootpath type=TEXT"}));
    object_free(d);
}

TEST_F(dependency_cache_test, a_subpatcher_writes_no_cache_and_an_empty_list_an_empty_one)
{
    t_dictionary *d = dictionary_new();
    jpatcher_doappenddependencycachetodictionary(p.patcher(), d, 1);
    // A top-level patcher with nothing declared still writes the key, with an empty array.
    EXPECT_EQ(cache_of(d), std::vector<std::string>{});
    object_free(d);
    t_object *b = newobject_sprintf(p.patcher(), "@zovclass newobj @text \"p inner\" @patching_rect 10 10 60 20");
    ASSERT_NE(b, nullptr);
    long index = 0;
    // The "p inner" box holds an object that owns a patcher; that inner patcher is what is asked
    // to write the cache.
    auto *sub = static_cast<t_object *>(object_subpatcher(jbox_get_object(b), &index, nullptr));
    ASSERT_NE(sub, nullptr);
    t_dictionary *s = dictionary_new();
    jpatcher_doappenddependencycachetodictionary(sub, s, 1);
    EXPECT_EQ(cache_of(s), std::vector<std::string>{"(none)"});
    object_free(s);
}

TEST_F(dependency_cache_test, the_full_dump_lists_each_entry_and_clearing_gathers_anew)
{
    jpatcher_adddependency(p.patcher(), S("b.txt"), 0);
    t_dependencylist *first = jpatcher_getdependencylist(p.patcher());
    ASSERT_EQ(dependencylist_getsize(first), 1);
    EXPECT_EQ(dependencylist_getindex(first, 0)->size, 2);
    // The same pointer comes back, so the second request did not gather again.
    EXPECT_EQ(jpatcher_getdependencylist(p.patcher()), first);
    console_capture console;
    t_atom a;
    atom_setsym(&a, S("dumpall"));
    jpatcher_dependency(p.patcher(), S("dependency"), 1, &a);
    const std::vector<std::string> rows = console.texts();
    // One entry gives seven rows, a header and six lines. The count is asserted first because the
    // checks after it index into the vector; rows 2 and 4 are not compared.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "dependencies: 1 total\n");
    EXPECT_EQ(rows[1], "  name=b.txt\n");
    EXPECT_EQ(rows[3], "    flags=DEPENDENCY_FLAG_EXPLICIT\n");
    EXPECT_EQ(rows[5], "    diskfilesize=2\n");
    EXPECT_EQ(rows[6], "    sources=[" + std::string(jpatcher_get_name(p.patcher())->s_name) + "]\n");

    jpatcher_adddependency(p.patcher(), S("a.txt"), 0);
    atom_setsym(&a, S("cleardependencylist"));
    jpatcher_dependency(p.patcher(), S("dependency"), 1, &a);
    // Clearing dropped only the gathered list. Both declared names are still there, so gathering
    // anew finds b.txt and a.txt.
    EXPECT_EQ(dependencylist_getsize(jpatcher_getdependencylist(p.patcher())), 2);
}

TEST_F(dependency_cache_test, saving_drops_the_list_so_that_it_is_gathered_anew)
{
    // The interface is shared beyond this test, so it is set for the save and put back to null at
    // the end.
    set_jpatcher_interface(zovapp_jpatcher_table());
    jpatcher_adddependency(p.patcher(), S("a.txt"), 0);
    ASSERT_EQ(dependencylist_getsize(jpatcher_getdependencylist(p.patcher())), 1);
    // A clean tree keeps the list as it was.
    jpatcher_adddependency(p.patcher(), S("b.txt"), 0);
    // Two names are declared by now, but the list gathered before the second one is still in use.
    EXPECT_EQ(dependencylist_getsize(jpatcher_getdependencylist(p.patcher())), 1);
    temp_folder out;
    EXPECT_EQ(jpatcher_saveto(p.patcher(), nullptr, S("saved.zovpat"), folder_id(out.path()), 0), ERR_NONE);
    // The save dropped the list, so this request gathers both names.
    EXPECT_EQ(dependencylist_getsize(jpatcher_getdependencylist(p.patcher())), 2);
    set_jpatcher_interface(nullptr);
}

}
