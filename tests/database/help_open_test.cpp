// Help and reference requests: the help name reported (registered, else the
// loaded class's, else as given), the object form, reference pages that
// open only for export-compiler operators, and the search that asks for a
// documentation browser.
#include "database/help_open.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::console_row;

// Sends help, reference and search requests to the module and checks the return codes together
// with the rows captured from the console. The fixture registers a plain loaded class, a name
// table entry whose file name and help name differ, and a browser class that notes its arguments
// and makes no object. No help file is provided for these names, so the requests fail and the
// message reveals which name was looked up. The classes and the recorded arguments are static and
// outlive a single test.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Static because the browser's constructor is a lambda without captures, converted to a plain
// function, and has no other place to leave its arguments.
std::vector<std::string> s_browser_args;
t_class *s_loaded = nullptr;

class help_open_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        // The constructor reads s_loaded only when an object is made, by which time the assignment
        // has been done.
        s_loaded = class_new("hotest_loaded", fn_cast<method>(+[]() -> void * { return object_alloc(s_loaded); }),
                             nullptr, sizeof(t_object), nullptr, 0);
        class_register(S("box"), s_loaded);
        // A browser that records what it was made with and yields nothing.
        t_class *b = class_new("unibrowser", fn_cast<method>(+[](t_symbol *, long ac, t_atom *av) -> void * {
                                   for (long i = 0; i < ac; ++i)
                                       s_browser_args.push_back(atom_getsym(av + i)->s_name);
                                   return nullptr;
                               }),
                               nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
        class_register(S("nobox"), b);
        // The three names differ on purpose, so the message shows that the help name is reported
        // and not the file name or the registered name.
        nametab_add(S("hotest_registered"), S("hotest_file"), S("hotest_helpname"), nullptr);
    }
};

TEST_F(help_open_test, help_by_class_name_reports_the_name_the_user_knows)
{
    // In the pexo name space the request fails without a message, while the same name with no name
    // space is reported under its help name.
    const struct {
        t_symbol *name_space;
        const char *name;
        std::vector<std::string> posted;
    } cases[] = {
        {nullptr, "hotest_registered", {"no help file found for hotest_helpname"}},
        {nullptr, "hotest_loaded", {"no help file found for hotest_loaded"}},
        {nullptr, "Not Known at all", {"no help file found for Not Known at all"}},
        {S("pexo"), "hotest_registered", {}},
        {S("box"), "hotest_loaded", {"no help file found for hotest_loaded"}},
    };
    for (const auto &c : cases) {
        console_capture console;
        EXPECT_EQ(classname_openhelp_ex(c.name_space, c.name), -1) << c.name;
        EXPECT_EQ(console.texts(), c.posted) << c.name;
        for (const console_row &row : console.rows()) {
            EXPECT_EQ(row.kind, 1) << "an error";
            EXPECT_EQ(row.object, nullptr);
        }
    }
    // The short form acts like the extended one with a null name space: the registered name is
    // turned into its help name.
    console_capture console;
    EXPECT_EQ(classname_openhelp("hotest_registered"), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"no help file found for hotest_helpname"});
}

TEST_F(help_open_test, help_of_an_object_runs_the_class_steps_or_names_the_file)
{
    t_object *loaded = static_cast<t_object *>(object_alloc(s_loaded));
    {
        console_capture console;
        object_openhelp(loaded, "given.zovhelp");
        // The file name passed in plays no part for a class that is loaded; the message carries
        // the class name.
        EXPECT_EQ(console.texts(), std::vector<std::string>{"no help file found for hotest_loaded"});
    }
    object_free(loaded);
    // A placeholder box's object: the file name, attributed to it.
    static t_class *bogus = [] {
        t_class *c = class_new("jbogus", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(S("nobox"), c);
        return c;
    }();
    t_object *placeholder = static_cast<t_object *>(object_alloc(bogus));
    // A null file name must read as empty text, so the message then ends right after "for ".
    for (const char *file : {static_cast<const char *>(nullptr), "named.zovhelp"}) {
        console_capture console;
        object_openhelp(placeholder, file);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console.rows()[0].text, std::string("no help file for ") + (file ? file : ""));
        EXPECT_EQ(console.rows()[0].object, placeholder);
        EXPECT_EQ(console.rows()[0].kind, 1);
    }
    object_free(placeholder);
}

TEST_F(help_open_test, reference_pages_open_only_for_export_compiler_operators)
{
    // An operator opens its page in its own name space or with none given, but not in the box name
    // space. The name needs its full prefix: add alone fails even under pexo.
    const struct {
        t_symbol *name_space;
        const char *name;
        long answer;
    } cases[] = {{S("pexo"), "pexo_add", 0}, {nullptr, "pexo_add", 0},   {S("pexo"), "add", -1},
                 {S("box"), "pexo_add", -1}, {S("box"), "metro", -1},    {nullptr, "metro", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(classname_openrefpage_ex(c.name_space, c.name), c.answer) << c.name;
    // The same name succeeds above with a null name space, so the short form does not simply pass
    // null on.
    EXPECT_EQ(classname_openrefpage("pexo_add"), -1) << "the box name space";
    EXPECT_EQ(openrefpage("metro"), -1);
    EXPECT_EQ(openrefpage(""), -1);
    // This call returns nothing to check; it only has to come back.
    openrefbar(S("metro"));
}

TEST_F(help_open_test, a_search_asks_for_a_browser_with_the_encoded_text)
{
    // The list outlives single tests, so it is emptied before the request.
    s_browser_args.clear();
    console_capture console;
    classname_openquery("line of text");
    // The browser gets one argument, a #search/ address in which each blank has become %20.
    EXPECT_EQ(s_browser_args, std::vector<std::string>{"#search/line%20of%20text"});
    EXPECT_EQ(console.size(), 0u) << "no window, no message";
}

}
