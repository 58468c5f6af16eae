// A patcher's declared dependencies: read from and written to its
// dictionary, duplicates skipped, a project patcher handing them on, and
// the refused edits.
#include "ui/editing/dependencies/patcher_dependencies.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

t_dictionary *parsed(const std::string &json)
{
    return dictionary_fromjson(json.c_str());
}

std::vector<std::string> entries(t_object *patcher)
{
    std::vector<std::string> out;
    for (long i = 0, n = jpatcher_getnumdependencies(patcher); i < n; ++i) {
        t_symbol *name = nullptr;
        uint32_t type = 0;
        EXPECT_EQ(jpatcher_getdependencyat(patcher, i, &name, &type), 0);
        // The type holds four characters with the first in the highest byte, so 0x54585420 unpacks
        // to "TXT " with its trailing space. A type of 0 would give an empty text and is shown as
        // "0".
        char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        out.push_back(std::string(name ? name->s_name : "?") + ":" + (type ? code : "0"));
    }
    return out;
}

// The "dependencies" array as "name/type" texts.
std::vector<std::string> saved(t_object *patcher)
{
    t_dictionary *d = dictionary_new();
    jpatcher_savedependencies(patcher, d);
    std::vector<std::string> out;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, s("dependencies"), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i) {
            auto *one = static_cast<t_dictionary *>(atom_getobj(av + i));
            t_symbol *name = nullptr, *type = nullptr;
            dictionary_getsym(one, s("name"), &name);
            dictionary_getsym(one, s("type"), &type);
            out.push_back(std::string(name->s_name) + "/" + type->s_name);
        }
    else
        out.push_back("(none)");
    // The names and types were copied into strings above, so the result does not depend on the
    // dictionary.
    object_free(d);
    return out;
}

// A project that logs what it is handed.
struct project {
    // The object header has to come first, so that a pointer to the project and a pointer to its
    // header are the same address.
    t_object ob;
    std::vector<std::string> *log;
};

void project_add(project *x, t_symbol *name, t_ptr_int)
{
    x->log->push_back(std::string("add ") + name->s_name);
}

void project_addfolder(project *x, t_ptr_int)
{
    x->log->push_back("addfolder");
}

void project_update(project *x)
{
    x->log->push_back("update");
}

project *new_project()
{
    // The class is made and registered on the first call and reused by later ones.
    static t_class *c = [] {
        t_class *k = class_new("deptest_project", nullptr, nullptr, sizeof(project), nullptr, 0);
        class_addmethod(k, fn_cast<method>(project_add), "add", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(project_addfolder), "addfolder", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(project_update), "update", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<project *>(object_alloc(c));
    // The log is a separate allocation, and the class has no free function, so whoever frees the
    // project must delete the log as well.
    x->log = new std::vector<std::string>;
    return x;
}

class patcher_dependencies_test : public ::testing::Test {
protected:
    void SetUp() override { kernel_init(0x20); }
    void TearDown() override { jpatcher_cleardependencies(p.patcher()); }
    void restore(const std::string &json)
    {
        t_dictionary *d = parsed(json);
        // A failed assertion here leaves only this helper; the calling test goes on with the list
        // unchanged.
        ASSERT_NE(d, nullptr) << json;
        jpatcher_restoredependencies(p.patcher(), d);
        // The dictionary is freed right after loading, so the checks that follow read what the
        // patcher kept for itself.
        object_free(d);
    }
    patcher_fixture p;
};

TEST_F(patcher_dependencies_test, restoring_skips_duplicates_and_other_elements_and_adds_to_the_list)
{
    restore(R"({"dependencies": [{"name": "a.txt", "type": "TEXT"}, {"name": "a.txt", "type": "TEXT"},
                                  {"name": "media", "type": "fold"}, 7, {"name": "any", "type": ""}]})");
    // Five elements give three entries: the second a.txt is a duplicate, 7 is not a dictionary,
    // and an empty type reads as 0.
    EXPECT_EQ(entries(p.patcher()), (std::vector<std::string>{"a.txt:TEXT", "media:fold", "any:0"}));
    // A second load adds; a name already there with type 0 matches any type.
    restore(R"({"dependencies": [{"name": "b.txt", "type": "TEXT"}, {"name": "media", "type": "fold"}]})");
    // The media entry is already there and keeps its place, while b.txt goes to the end.
    EXPECT_EQ(entries(p.patcher()), (std::vector<std::string>{"a.txt:TEXT", "media:fold", "any:0", "b.txt:TEXT"}));
    // Type 0 matches the a.txt entry whatever its type, so this add is refused.
    EXPECT_EQ(jpatcher_adddependency(p.patcher(), s("a.txt"), 0), -1);
    // A type other than 0 that differs from the one stored is no duplicate, so the same name goes
    // in a second time.
    EXPECT_EQ(jpatcher_adddependency(p.patcher(), s("a.txt"), 0x4a534f4e), 0);
    // Without the key the list goes.
    restore(R"({"other": 1})");
    EXPECT_EQ(jpatcher_getnumdependencies(p.patcher()), 0);

    // Both variables start with other values, so the checks show that a read past the end returns
    // -1 and also resets them to null and 0.
    t_symbol *name = s("x");
    uint32_t type = 9;
    EXPECT_EQ(jpatcher_getdependencyat(p.patcher(), 0, &name, &type), -1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(jpatcher_adddependency(nullptr, s("a"), 0), -1);
}

TEST_F(patcher_dependencies_test, saving_writes_names_and_trimmed_types_and_nothing_for_an_empty_list)
{
    EXPECT_EQ(saved(p.patcher()), (std::vector<std::string>{"(none)"}));
    jpatcher_adddependency(p.patcher(), s("a.txt"), 0x54585420); // "TXT "
    jpatcher_adddependency(p.patcher(), s("b"), 0);
    // The trailing space of "TXT " is dropped in the saved text, and type 0 is saved as an empty
    // text.
    EXPECT_EQ(saved(p.patcher()), (std::vector<std::string>{"a.txt/TXT", "b/"}));
}

TEST_F(patcher_dependencies_test, a_project_patcher_hands_its_entries_on_and_saves_none)
{
    temp_folder folder;
    const std::string file = folder / "here.txt";
    std::ofstream(file) << "x";
    project *proj = new_project();
    // Once this is set, loading passes the entries to the project and adds none to the patcher's
    // own list.
    p.record()->p_project = &proj->ob;
    restore(R"({"dependencies": [{"name": ")" + file + R"(", "type": "TEXT"},
                                  {"name": "/no/such/place.txt", "type": "TEXT"}]})");
    // The entry holds a full path but the project gets just the file name. The path that does not
    // exist causes no call, and "update" comes after the add.
    EXPECT_EQ(*proj->log, (std::vector<std::string>{"add here.txt", "update"}));
    EXPECT_EQ(jpatcher_getnumdependencies(p.patcher()), 0);
    jpatcher_adddependency(p.patcher(), s("a.txt"), 0);
    // With a project set, even a name added directly to the patcher is not written.
    EXPECT_EQ(saved(p.patcher()), (std::vector<std::string>{"(none)"}));
    // The link is cut before the project is freed, so the patcher is not left pointing at freed
    // memory during teardown.
    p.record()->p_project = nullptr;
    delete proj->log;
    object_free(proj);
}

TEST_F(patcher_dependencies_test, edits_through_the_controller_and_the_message_change_nothing)
{
    jpatcher_adddependency(p.patcher(), s("a.txt"), 0);
    EXPECT_EQ(jpatchercontroller_adddependency(nullptr, s("b"), 0), -1);
    EXPECT_EQ(jpatchercontroller_removedependencyat(nullptr, 0), -1);
    t_object *controller = jpatcher_get_controller(p.patcher());
    ASSERT_NE(controller, nullptr);
    for (const char *msg : {"adddependency", "setdependency", "removedependency", "restoredependencies"}) {
        t_atom a;
        atom_setsym(&a, s("b.txt"));
        // typedmess returns a pointer, so the result is cast to an integer to compare it with -1.
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(typedmess(controller, s(msg), 1, &a)), -1) << msg;
    }
    for (const char *text : {"add b.txt", "remove a.txt", "removeat 0", "addfolder media", "clear", "add"}) {
        long ac = 0;
        t_atom *av = nullptr;
        // With a null pointer going in, the parser allocates the atoms, so each pass has to free
        // them.
        atom_setparse(&ac, &av, text);
        jpatcher_dependency(p.patcher(), s("dependency"), ac, av);
        sysmem_freeptr(av);
        // The list is compared after each text, so "remove a.txt", "removeat 0" and "clear" are
        // each shown to leave the entry in place. The last text, "add" alone, covers a missing
        // argument.
        EXPECT_EQ(entries(p.patcher()), (std::vector<std::string>{"a.txt:0"})) << text;
    }
}

}
