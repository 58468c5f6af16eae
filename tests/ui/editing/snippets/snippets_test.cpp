// Free snippet names: taken names are numbered from 1, a trailing number
// is replaced, a "/" cannot leave the folder, and long names fit one file
// name.
#include "ui/editing/snippets/snippets.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test has its own temporary home with a "snips" folder, whose path id is what
// snippet_verify_filename searches. A name counts as taken when take() has put a file of that name
// there, and free_name() returns the name chosen instead.
class snippets_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init_editor(); }
    void SetUp() override
    {
        // The folder is made first, since the next step looks up its path id; the file part that
        // comes back is not needed.
        std::filesystem::create_directories(home / "snips");
        char file[MAX_PATH_CHARS];
        ASSERT_EQ(path_frompathname((home / "snips").c_str(), &folder, file), 0);
    }
    void take(const std::string &name) { zov_test::write_file(home / ("snips/" + name + ".zovsnip"), "{}"); }
    std::string free_name(const std::string &wanted)
    {
        // The buffer is shorter than the longest name asked for below, so the function has to cut
        // the name itself.
        char name[512];
        snippet_verify_filename(wanted.c_str(), name, folder);
        return name;
    }

    zov_test::temp_home home;
    short folder = 0;
};

TEST_F(snippets_test, taken_names_get_the_next_free_number)
{
    // Numbering starts at 1 and does not count on from the old number: with "riff 7" taken, the "
    // 7" is dropped and "riff 1" is the first free name. A "/" becomes "-" even when nothing is
    // taken.
    const struct {
        std::vector<std::string> taken;
        const char *wanted;
        const char *expected;
    } rows[] = {
        {{}, "riff", "riff"},
        {{"riff"}, "riff", "riff 1"},
        {{"riff", "riff 1"}, "riff", "riff 2"},
        {{"riff 7"}, "riff 7", "riff 1"},   // a trailing number is replaced
        {{"riff 7b"}, "riff 7b", "riff 7b 1"}, // a mixed word stays
        {{"riff "}, "riff ", "riff 1"},     // an empty last word goes too
        {{}, "a/b/c", "a-b-c"},
    };
    for (const auto &r : rows) {
        // Names taken for one row must not count in the next. The folder comes back at the same
        // path, so the id from SetUp still serves.
        std::filesystem::remove_all(home / "snips");
        std::filesystem::create_directories(home / "snips");
        for (const auto &t : r.taken)
            take(t);
        EXPECT_EQ(free_name(r.wanted), r.expected) << r.wanted;
    }
}

TEST_F(snippets_test, long_names_fit_one_file_name_with_their_number)
{
    const std::string wanted(600, 'x');
    const std::string first = free_name(wanted);
    // 255 characters is the usual limit for one file name, and ".zovsnip" takes 8 of them, which
    // leaves 247.
    EXPECT_EQ(first.size(), 255u - 8u);
    take(first);
    const std::string second = free_name(wanted);
    // The number has to fit in the same 247, so the name is cut further: 245 letters and then "
    // 1".
    EXPECT_EQ(second.size(), 255u - 8u);
    EXPECT_EQ(second.substr(second.size() - 2), " 1");
}

TEST_F(snippets_test, a_saved_snippet_lands_in_the_snippets_folder_under_a_free_name)
{
    t_dictionary *snippet = dictionary_new();
    t_dictionary *info = dictionary_new();
    // The slash turns into "-", so the name becomes "..-up", an ordinary file name in the Snippets
    // folder and no longer a step to the parent.
    dictionary_appendsym(info, gensym("name"), gensym("../up"));
    snippet_savetouserfolder(snippet, info);
    // The second save finds "..-up" taken and uses "..-up 1". The chosen name is written back into
    // the info, which is why that is the name read below.
    snippet_savetouserfolder(snippet, info);
    t_symbol *stored = nullptr;
    dictionary_getsym(info, gensym("name"), &stored);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored->s_name), "..-up 1");
    char user[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_userzovfolder(), "", user), 0);
    ASSERT_NE(std::strchr(user, ':'), nullptr);
    // The folder's name in the system's form, after its volume.
    const std::string snippets = std::string(std::strchr(user, ':') + 1) + "/Snippets/";
    EXPECT_TRUE(std::filesystem::exists(snippets + "..-up.zovsnip"));
    EXPECT_TRUE(std::filesystem::exists(snippets + "..-up 1.zovsnip"));
    // Saving leaves both dictionaries with the caller, even after two calls, so each is freed here
    // once.
    object_free(snippet);
    object_free(info);
}

}
