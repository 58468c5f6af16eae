// Documentation topics: links collected from the named topics, opened with
// "showdoc", the "topicmenu" box filling a menu, and the extra assistance of
// inlets and outlets with its log lines.
#include "database/docs/topics.h"

#include "platform/files/files.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The folder lies beside the test program, not in the source tree, so the suite may create and
// delete it freely.
fs::path userguide()
{
    return fs::path(platform_files_executable()).parent_path() / "resources/docs/userguide";
}

// The second "timing" link has no title and the second "metro" inlet has an empty text. Both are
// deliberate: the tests use them to tell a position in the data from what is shown.
constexpr const char *k_topics = R"({
  "topics": {
    "timing": {"links": [{"title": "Timing", "pathname": "vignettes/timing"},
                         {"pathname": "vignettes/untitled"},
                         {"title": "Clocks", "pathname": "vignettes/clocks"}]},
    "lists": {"links": [{"title": "Lists", "pathname": "vignettes/lists"}]}
  },
  "objects": {
    "metro": {"assistance": {"inlets": ["start and stop", ""], "outlets": ["bangs", "ticks"]}}
  }
})";

class topics_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The support folder is found when the kernel starts.
        fs::create_directories(userguide());
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the kernel starts and the topics are read.
        std::ofstream(userguide() / "zovtopics.json") << k_topics;
        kernel_init_editor();
        topics_init();
        log_session().finish();
    }
    // Drops the loaded topics and then removes the whole "resources" folder, including the parents
    // that the set-up created.
    static void TearDownTestSuite()
    {
        topics_reset();
        fs::remove_all(fs::path(platform_files_executable()).parent_path() / "resources");
    }
    void SetUp() override
    {
        g_received.clear();
        g_port_log.clear();
        // The tests bind a receiver to this symbol; what was bound before is kept here and put
        // back in TearDown.
        previous = S("zov")->s_thing;
    }
    void TearDown() override { S("zov")->s_thing = previous; }

    // Builds an array of symbols in the order given. The caller frees it with object_free.
    static t_atomarray *names(std::initializer_list<const char *> list)
    {
        std::vector<t_atom> atoms(list.size());
        size_t i = 0;
        for (const char *n : list)
            atom_setsym(&atoms[i++], S(n));
        return atomarray_new(static_cast<long>(atoms.size()), atoms.data());
    }

    void *previous = nullptr;
};

// The request order decides the result: one link from "lists", none from "unknown", then three
// from "timing", four in all.
TEST_F(topics_test, links_of_the_named_topics_in_order_and_opened_by_index)
{
    t_atomarray *wanted = names({"lists", "unknown", "timing"});
    // Starts at a value no count can have, so a call that leaves it alone can be told from one
    // that reports zero.
    long count = -1;
    t_atom *atoms = nullptr;
    linklist *list = nullptr;
    ASSERT_EQ(topics_enumerate_foratomarray(wanted, &count, &atoms, &list), 0);
    ASSERT_EQ(count, 4);
    ASSERT_NE(list, nullptr);
    sysmem_freeptr(atoms);
    named_receiver zov("zov");
    // Index 0 is the link of "lists" and 1 to 3 are those of "timing", so 3 is "Clocks". Index 9
    // is past the end and sends nothing: four choices, three messages.
    for (long i : {0L, 3L, 1L, 9L})
        topics_itemchosen_forlist(list, i);
    EXPECT_EQ(g_received,
              (std::vector<std::string>{"zov showdoc s:vignettes/lists", "zov showdoc s:vignettes/clocks",
                                        "zov showdoc s:vignettes/timing"}));
    linklist_chuck(list);
    object_free(wanted);

    t_atomarray *none = names({"unknown"});
    count = -1;
    EXPECT_EQ(topics_enumerate_foratomarray(none, &count, &atoms, nullptr), 0);
    EXPECT_EQ(count, -1) << "untouched when no link is found";
    object_free(none);
}

TEST_F(topics_test, a_command_without_topics_offers_nothing_and_a_choice_does_nothing)
{
    long count = -1;
    t_atom *atoms = nullptr;
    topics_enumerate_forcommand(S("no such command"), &count, &atoms);
    EXPECT_EQ(count, -1);
    named_receiver zov("zov");
    topics_itemchosen_forcommand(S("no such command"), 0);
    // Chosen a second time to cover a command name that has already been looked up once.
    topics_itemchosen_forcommand(S("no such command"), 0);
    EXPECT_TRUE(g_received.empty());
}

TEST_F(topics_test, the_topicmenu_box_fills_a_menu_and_opens_the_chosen_link)
{
    t_atom args[3];
    // The attribute takes the rest of the arguments as its values. The unknown topic is kept too,
    // as the count of 2 read back below shows.
    atom_setsym(args, S("@topics"));
    atom_setsym(args + 1, S("timing"));
    atom_setsym(args + 2, S("missing"));
    auto *menu = static_cast<t_object *>(object_new_typed(S("box"), S("topicmenu"), 3, args));
    ASSERT_NE(menu, nullptr);
    port_ob *umenu = port_new("umenu", PORT_ANYTHING);
    outlet_add(outlet_nth(menu, 0), umenu);
    named_receiver zov("zov");
    object_method(menu, S("int"), 0L);
    EXPECT_TRUE(g_received.empty()) << "nothing offered before a bang";
    object_method(menu, S("bang"));
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"umenu clear", "umenu append Timing", "umenu append Clocks"}));
    // The number is an index into the links, not into the menu lines. "Clocks" is the second line
    // shown but the third link, so 2 opens it.
    object_method(menu, S("int"), 2L);
    EXPECT_EQ(g_received, std::vector<std::string>{"zov showdoc s:vignettes/clocks"})
        << "the untitled link still counts";
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(menu, S("topics"), &ac, &av), 0);
    EXPECT_EQ(ac, 2);
    sysmem_freeptr(av);
    // Topics none of which is known send nothing, not even "clear".
    t_atom unknown;
    atom_setsym(&unknown, S("missing"));
    object_attr_setvalueof(menu, S("topics"), 1, &unknown);
    g_port_log.clear();
    object_method(menu, S("bang"));
    EXPECT_TRUE(g_port_log.empty());
    object_free(menu);
    object_free(umenu);
}

TEST_F(topics_test, extra_assistance_and_its_log_lines)
{
    // Outlet 0 looks in the inlets' texts and 1 in the outlets'. The log says "yes" when the index
    // is below the count in brackets, even if the text there is empty and null is returned; index
    // 2 of 2 is the first to give "no". An unknown class logs nothing.
    const struct {
        const char *classname;
        long outlet, index;
        const char *text;
        const char *logged;
    } cases[] = {
        {"metro", 0, 0, "start and stop", "more index (metro) yes 0 (2)"},
        {"metro", 0, 1, nullptr, "more index (metro) yes 1 (2)"},
        {"metro", 1, 1, "ticks", "more index (metro) yes 1 (2)"},
        {"metro", 1, 2, nullptr, "more index (metro) no 2 (2)"},
        {"unknown", 0, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // A new session for each case, so the lines compared below come from that case alone.
        log_session log;
        const char *text = topics_getmoreassistance(nullptr, S(c.classname), c.outlet, c.index);
        // EXPECT_STREQ tells null from an empty string, so the empty inlet text must really come
        // back as null.
        EXPECT_STREQ(text, c.text) << c.classname << " " << c.index;
        const std::vector<log_line> lines = log.finish();
        if (c.logged)
            EXPECT_EQ(lines, (std::vector<log_line>{{"info", c.logged}}));
        else
            EXPECT_TRUE(lines.empty());
    }
}

}
