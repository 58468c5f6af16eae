// The file dialogs' front end: suppression, start folders, remembered
// folders per key and their file, the save dialog's type forms.
#include "app/dialogs/file_dialogs.h"
#include "app/object/zov_object.h"

#include "support/atom_builders.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/dispatch.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using zov_test::L;
using zov_test::S;

namespace {

// The user behind the panels: what the next dialog answers and what it saw.
struct user {
    // Zero means the user picked something and any other value means a cancel, so a test that sets
    // nothing gets cancelled dialogs.
    short result = 1;
    short folder = 0;        // chosen folder
    const char *name = "";   // chosen name
    t_filetype chosen = {};  // reported type (save)
    short start = -1;        // start folder the dialog got
    // Stays -1 when no list was passed, which sets that apart from an empty list.
    long count = -1;         // entries of the list it got
    uint32_t selected = 0;   // type it was asked to select
    int calls = 0;
};
user s_user;

}

extern "C" {

// Defined here with C linkage so that the front end's call lands in the test instead of opening a
// panel. It notes what it was given before it answers, so cancelled calls are recorded too.
short jdialog_getfile_filetypelist(char *name, short *path, t_filetype *, t_filetypelist *list, short start,
                                   const char *, const char *)
{
    ++s_user.calls;
    s_user.start = start;
    s_user.count = list ? static_cast<long>(list->ftl_count) : -1;
    // On a cancel the caller's name and path are left as they were.
    if (s_user.result == 0) {
        std::strcpy(name, s_user.name);
        *path = s_user.folder;
    }
    return s_user.result;
}

short jdialog_savefile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list, short start,
                                    const char *, const char *, const char *, char)
{
    ++s_user.calls;
    s_user.start = start;
    s_user.count = list ? static_cast<long>(list->ftl_count) : -1;
    // Read before the choice below overwrites *type. ft_type is taken only when ft_kind is 0;
    // another kind is noted as 0.
    s_user.selected = type->ft_kind == 0 ? type->ft_u.ft_type : 0;
    if (s_user.result == 0) {
        std::strcpy(name, s_user.name);
        *path = s_user.folder;
        *type = s_user.chosen;
    }
    // A cancel comes back as -1 whatever nonzero value the test set, unlike the open dialog above,
    // which passes the value through.
    return s_user.result ? -1 : 0;
}

short jdialog_choosefolder(short *path, short start)
{
    ++s_user.calls;
    s_user.start = start;
    if (s_user.result == 0)
        *path = s_user.folder;
    return s_user.result;
}

}

namespace {

// The array reference of five takes four characters and their terminator, so a literal of another
// length does not compile. The first character lands in the top byte: "TEXT" gives 0x54455854. The
// casts to unsigned char keep a character above 127 from spreading sign bits over the others.
constexpr uint32_t code(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

class file_dialogs_test : public ::testing::Test {
protected:
    // Runs once for all the tests here, so whatever the kernel and the globals hold carries over
    // from one test to the next unless SetUp resets it.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    void SetUp() override
    {
        // Brings back the defaults: a cancelling user, and a start of -1, which tells "no dialog
        // came" from a start folder of 0.
        s_user = {};
        g_zov_testing_dialogsuppress = 0;
        fs::create_directories(home / "a");
        fs::create_directories(home / "b");
        fileutils_init();
    }
    // Turns a folder of the test's home into the id that the dialogs trade in. The split-off name
    // is dropped, and the folder has to exist already, as SetUp sees to for a and b.
    short folder(const char *child) const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(zov_test::disk(home / child).c_str(), &id, name);
        return id;
    }
    // Writes the remembered folders out first, so the text shows the state at this moment. It is
    // empty when the file cannot be opened.
    std::string saved() const
    {
        fileutils_saveprefs();
        std::ifstream in(home.settings() + "/zovdialogpaths.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A new fixture object is built for each test, so each has its own home, made before SetUp
    // runs.
    zov_test::temp_home home;
};

TEST_F(file_dialogs_test, suppressed_dialogs_answer_1_and_remember_nothing)
{
    // Goes through the message to the zov object rather than the global, so the message's handling
    // is tested as well. The temporary vector lives until the call returns, which keeps its data
    // pointer valid.
    object_method_typed(gensym("zov")->s_thing, gensym("testing_dialogsuppress"), 1, std::vector<t_atom>{L(1)}.data(),
                        nullptr);
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    const uint32_t text = code("TEXT");
    dialog_setkey(code("abcd"));
    EXPECT_EQ(open_dialog(name, &path, &type, &text, 1), 1);
    EXPECT_EQ(getfolder(&path), 1);
    EXPECT_EQ(saveas_dialog(name, &path, nullptr), 1);
    EXPECT_EQ(s_user.calls, 0);
    EXPECT_EQ(fileutils_dialogpath(code("abcd"), nullptr), 0);
    // The flag and the key are global, so both are cleared before the next test.
    g_zov_testing_dialogsuppress = 0;
    dialog_setkey(0);
}

TEST_F(file_dialogs_test, a_cancelled_keyed_dialog_is_not_written_until_a_later_one_succeeds)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    const uint32_t text = code("TEXT");
    dialog_setkey(code("abcd"));
    EXPECT_EQ(open_dialog(name, &path, &type, &text, 1), 1);
    char cancelled = 0;
    // The cancel leaves a mark under the key, read through the second argument, though no folder
    // is saved for it.
    fileutils_dialogpath(code("abcd"), &cancelled);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(saved().find("abcd"), std::string::npos);

    s_user.result = 0;
    s_user.folder = folder("a");
    s_user.name = "x.txt";
    dialog_setkey(code("abcd"));
    EXPECT_EQ(open_dialog(name, &path, &type, &text, 1), 0);
    EXPECT_STREQ(name, "x.txt");
    EXPECT_EQ(path, folder("a"));
    EXPECT_NE(saved().find("setdialogpath abcd"), std::string::npos);

    // The next dialog under that key starts there.
    dialog_setkey(code("abcd"));
    // The answer is ignored, as only the start folder handed to the dialog matters here.
    open_dialog(name, &path, &type, &text, 1);
    EXPECT_EQ(s_user.start, folder("a"));
}

TEST_F(file_dialogs_test, key_texts_are_cut_or_padded_to_four_characters)
{
    const std::string b = zov_test::disk(home / "b");
    fileutils_setdialogpath("toolong", b.c_str());
    fileutils_setdialogpath("ab", b.c_str());
    // "toolong" is found again as "tool", and "ab" as "ab" with two spaces after it.
    EXPECT_EQ(fileutils_dialogpath(code("tool"), nullptr), folder("b"));
    EXPECT_EQ(fileutils_dialogpath(code("ab  "), nullptr), folder("b"));
    const std::string text = saved();
    EXPECT_NE(text.find("setdialogpath tool"), std::string::npos) << text;
    EXPECT_NE(text.find("setdialogpath ab "), std::string::npos) << text;
    // A folder that does not resolve changes nothing.
    fileutils_setdialogpath("gone", (home / "missing").c_str());
    EXPECT_EQ(fileutils_dialogpath(code("gone"), nullptr), 0);
}

TEST_F(file_dialogs_test, save_start_folder_needs_force_or_the_option)
{
    char name[MAX_PATH_CHARS] = "doc.txt";
    short path = 0;
    saveasdialog_pathset(folder("a"), 0);
    saveas_dialog(name, &path, nullptr);
    // A start of 0 rather than -1 shows that the dialog did open, but without the unforced folder.
    EXPECT_EQ(s_user.start, 0);
    saveasdialog_pathset(folder("a"), 1);
    // The user still cancels here, so even a cancelled dialog uses up the forced folder.
    saveas_dialog(name, &path, nullptr);
    EXPECT_EQ(s_user.start, folder("a"));
    // Consumed by that dialog.
    saveas_dialog(name, &path, nullptr);
    EXPECT_EQ(s_user.start, 0);
}

TEST_F(file_dialogs_test, save_dialog_forms_and_the_binary_switch)
{
    char name[MAX_PATH_CHARS] = "doc";
    short path = 0;
    s_user.result = 0;
    s_user.folder = folder("b");
    s_user.name = "doc.zovpat";
    s_user.chosen.ft_kind = 0;
    s_user.chosen.ft_u.ft_type = code("zovb");
    short binflag = 1;
    EXPECT_EQ(saveas_dialog(name, &path, &binflag), 0);
    EXPECT_EQ(s_user.count, 2);
    EXPECT_EQ(s_user.selected, code("zovb"));
    // The flag went in as 1 and comes out as 2 for the binary type; choosing text below gives 0.
    EXPECT_EQ(binflag, 2);
    s_user.chosen.ft_u.ft_type = code("TEXT");
    EXPECT_EQ(saveas_dialog(name, &path, &binflag), 0);
    EXPECT_EQ(binflag, 0);

    // No types: a text-only dialog.
    uint32_t type = code("JSON");
    EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(s_user.count, 1);
    s_user.result = 1;
    // The -1 of the cancelled panel reaches the caller as 1.
    EXPECT_EQ(saveasdialog_extended(name, &path, &type, nullptr, 0), 1);
}

TEST_F(file_dialogs_test, folder_chooser_remembers_under_fold_and_keeps_the_key)
{
    short path = 0;
    s_user.result = 0;
    s_user.folder = folder("b");
    EXPECT_EQ(getfolder(&path), 0);
    EXPECT_EQ(path, folder("b"));
    // No key was set, so the choice is filed under "fold".
    EXPECT_EQ(fileutils_dialogpath(code("fold"), nullptr), folder("b"));
    s_user.result = 1;
    // The panel records its start folder before it cancels, so this call still shows what was
    // remembered.
    getfolder(&path);
    EXPECT_EQ(s_user.start, folder("b"));
}

}
