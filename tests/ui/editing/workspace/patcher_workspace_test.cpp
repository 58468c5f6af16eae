// A patcher's workspace entry: nothing without a view, no name for a clean
// untitled patcher, no logs while quitting, subpatchers by box path, and
// the clean-up that deletes only plain-named logs of the recovery folder.
#include "ui/editing/workspace/patcher_workspace.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Returns the key names in the order the dictionary keeps them, which lets tests check which key
// was written first. The names are copied into strings, so the result outlives the dictionary. An
// empty dictionary gives an empty vector.
std::vector<std::string> keys_of(t_dictionary *d)
{
    std::vector<std::string> out;
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (long i = 0; i < n; ++i)
        out.push_back(keys[i]->s_name);
    // The key array is allocated by the call above and has to be given back with its count.
    dictionary_freekeys(d, n, keys);
    return out;
}

// The application object's "quitting", for the length of a scope.
struct app_object {
    // Must stay first, so that the struct can be handled as an object.
    t_object ob;
    // Read through the class attribute by its offset, so setting the field is enough to change
    // what a query for "quitting" returns.
    t_atom_long quitting;
};

// Binds an application object to the symbol "zov" for as long as the instance lives and then puts
// back whatever was bound before, so a nested use or a failed assertion leaves the symbol as it
// was.
class quitting_app {
public:
    explicit quitting_app(long on)
    {
        // Registered once and shared by later instances.
        static t_class *c = [] {
            t_class *k = class_new("wstest_app", nullptr, nullptr, sizeof(app_object), nullptr, 0);
            class_addattr(k, attr_offset_new("quitting", _sym_long, 0, nullptr, nullptr, offsetof(app_object, quitting)));
            class_register(_sym_nobox, k);
            return k;
        }();
        app_ = static_cast<app_object *>(object_alloc(c));
        app_->quitting = on;
        saved_ = s("zov")->s_thing;
        s("zov")->s_thing = app_;
    }
    ~quitting_app()
    {
        // Rebinds the symbol before the object is freed, so that "zov" doesn't point at a freed
        // object.
        s("zov")->s_thing = saved_;
        object_free(app_);
    }

private:
    app_object *app_;
    // Borrowed: it is put back but not freed here.
    void *saved_;
};

class patcher_workspace_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(0x20);
        // The box class is needed by the subpatcher test, which makes a newobj box.
        jnewobj_initclass();
    }
    // Collects the workspace data into a fresh dictionary and returns just its keys. An empty
    // result means that the patcher wrote nothing.
    std::vector<std::string> entry(t_object *patcher)
    {
        t_dictionary *d = dictionary_new();
        jpatcher_getzovworkspacedata(patcher, d);
        std::vector<std::string> out = keys_of(d);
        object_free(d);
        return out;
    }
    patcher_fixture p;
};

TEST_F(patcher_workspace_test, what_an_untitled_patcher_writes)
{
    // Without a view: nothing.
    EXPECT_EQ(entry(p.patcher()), std::vector<std::string>{});
    p.add_view();
    // Clean and untitled: no name, nothing further.
    EXPECT_EQ(entry(p.patcher()), std::vector<std::string>{});
    // An unsaved change is what makes an untitled patcher worth an entry; the same patcher with
    // the same view wrote nothing a moment ago.
    jpatcher_set_dirty(p.patcher(), 1);
    object_attr_setsym(p.patcher(), s("title"), s("Sketch"));
    std::vector<std::string> keys = entry(p.patcher());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "name");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "savedserialnumber"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "title"), keys.end());
    {
        // The inner scope ends the quitting state before the fixture takes the patcher down.
        quitting_app quit(1);
        // While quitting an untitled patcher writes nothing at all.
        EXPECT_EQ(entry(p.patcher()), std::vector<std::string>{});
    }
}

TEST_F(patcher_workspace_test, a_saved_patcher_writes_its_file_and_no_logs_while_quitting)
{
    temp_folder folder;
    const std::string file = folder / "saved.zovpat";
    std::ofstream(file) << "{}";
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    path_frompathname(file.c_str(), &path, name);
    // File name and folder are put straight into the record, so the patcher counts as saved
    // without going through a save. Its entry then starts with "filepath" where an untitled one
    // starts with "name".
    p.record()->p_filename = gensym(name);
    p.record()->p_path = path;
    p.add_view();
    std::vector<std::string> keys = entry(p.patcher());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "filepath");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "savedserialnumber"), keys.end());
    // Lasts to the end of the test. Patcher and view are unchanged, so the keys missing below are
    // missing because of quitting alone.
    quitting_app quit(1);
    keys = entry(p.patcher());
    EXPECT_EQ(keys.front(), "filepath");
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "savedserialnumber"), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "logfilename"), keys.end());
}

// A device file is named in full from its plug-in's folder, as a string; a
// patcher of the host program says so.
TEST_F(patcher_workspace_test, a_device_file_names_its_full_path_and_a_host_patcher_its_owner)
{
    // The class name is what counts: a device of class "dovaowner" marks the entry, while the
    // otherwise equal class below does not.
    static t_class *owner_class = [] {
        t_class *k = class_new("dovaowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    static t_class *other_class = [] {
        t_class *k = class_new("wstest_device", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    temp_folder folder;
    std::filesystem::create_directories(folder / "plugin");
    // Both folders get a file of the same name, so the two possible results differ in their folder
    // alone.
    const std::string plugged = (folder / "plugin") + "/saved.zdev";
    std::ofstream(plugged) << "{}";
    const std::string file = folder / "saved.zdev";
    std::ofstream(file) << "{}";
    short path = 0, plugin = 0;
    char name[MAX_PATH_CHARS] = "", none[MAX_PATH_CHARS] = "";
    path_frompathname(file.c_str(), &path, name);
    // Just the folder number is wanted here; the leaf goes into a spare buffer and name keeps the
    // value from the call above.
    ASSERT_EQ(path_frompathname(plugged.c_str(), &plugin, none), 0);
    char expected[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(plugin, name, expected), 0);
    p.record()->p_filename = gensym(name);
    p.record()->p_path = path;
    p.add_view();
    // Stands for a project merely by its address being non-null in the record.
    t_object project{};
    // One row for each combination. The full path from the plug-in's folder needs both a device
    // file and a folder: the second row lacks the folder, the fourth has one but is no device
    // file, and both keep the patcher's own path. The file name and folder must already be in the
    // record, as the rows read that path when they are built.
    const struct {
        bool device;     // a device file
        long folder;     // its plug-in's folder, 0 for none
        t_class *holder; // the class of the patcher's device, or none
        const char *filepath;
        // stringed tells whether "filepath" is stored as a string, and dova whether "dovaowner" is
        // present with the value 1.
        bool stringed, dova;
    } rows[] = {
        {false, 0, nullptr, jpatcher_get_filepath(p.patcher())->s_name, false, false},
        {true, 0, nullptr, jpatcher_get_filepath(p.patcher())->s_name, false, false},
        {true, plugin, nullptr, expected, true, false},
        {false, plugin, owner_class, jpatcher_get_filepath(p.patcher())->s_name, false, true},
        {false, 0, other_class, jpatcher_get_filepath(p.patcher())->s_name, false, false},
    };
    for (const auto &r : rows) {
        // Every setting is either stored or removed in each row, so nothing carries over from the
        // row before.
        p.record()->p_project = r.device ? &project : nullptr;
        if (r.device)
            object_obex_storelong(p.patcher(), s("##zdev##"), 1);
        else
            object_obex_chuck(p.patcher(), s("##zdev##"));
        if (r.folder)
            object_obex_storelong(p.patcher(), s("hashpluginvol"), r.folder);
        else
            object_obex_chuck(p.patcher(), s("hashpluginvol"));
        t_object *device = r.holder ? static_cast<t_object *>(object_alloc(r.holder)) : nullptr;
        if (device)
            object_obex_store(p.patcher(), s("##plugdevice##"), device);

        t_dictionary *d = dictionary_new();
        jpatcher_getzovworkspacedata(p.patcher(), d);
        // Points into the dictionary, so it is compared before d is freed.
        const char *text = nullptr;
        EXPECT_EQ(dictionary_getstring(d, s("filepath"), &text), ERR_NONE);
        EXPECT_STREQ(text, r.filepath);
        EXPECT_EQ(dictionary_entryisstring(d, s("filepath")) != 0, r.stringed) << r.filepath;
        // Starts at 0 so that a missing "dovaowner" counts as false.
        t_atom_long dova = 0;
        EXPECT_EQ(dictionary_getlong(d, s("dovaowner"), &dova) == ERR_NONE && dova == 1, r.dova);
        object_free(d);

        if (device) {
            // Taken off the patcher before it is freed, so the patcher keeps no pointer to a dead
            // device.
            object_obex_chuck(p.patcher(), s("##plugdevice##"));
            object_free(device);
        }
    }
    // project is a local of this test, while the patcher lives until the fixture goes, so the
    // record has to let go of it first.
    p.record()->p_project = nullptr;
}

TEST_F(patcher_workspace_test, subpatchers_are_kept_by_their_box_path)
{
    t_object *box = newobject_sprintf(p.patcher(), "@zovclass newobj @text \"p inner\" @patching_rect 10 10 60 20");
    ASSERT_NE(box, nullptr);
    // The text "p inner" makes the box hold a patcher, which is the box's object.
    t_object *inner = jbox_get_object(box);
    ASSERT_NE(inner, nullptr);
    // A top-level patcher has the empty symbol as its path; a subpatcher has the path of the box
    // that holds it.
    EXPECT_EQ(jpatcher_get_boxpath(p.patcher()), s(""));
    EXPECT_EQ(jpatcher_get_boxpath(inner), jbox_get_boxpath(reinterpret_cast<t_jbox *>(box)));
    p.add_view();
    jpatcher_set_dirty(p.patcher(), 1);
    t_dictionary *d = dictionary_new();
    jpatcher_getzovworkspacedata(p.patcher(), d);
    // Belongs to d and goes with it, so it is not freed separately.
    t_object *subs = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, s("subpatchers"), &subs), ERR_NONE);
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(subs), jpatcher_get_boxpath(inner)));
    object_free(d);
}

TEST_F(patcher_workspace_test, clean_up_deletes_plain_named_logs_of_the_recovery_folder_only)
{
    const std::string logs = jpatchercontroller_logfolder();
    // Writing a file doesn't create its folder. The log names below are appended to this path
    // directly, so it has to end with a separator.
    std::filesystem::create_directories(logs);
    temp_folder outside;
    const std::string kept = outside / "keep.log";
    std::ofstream(kept) << "x";
    std::ofstream(logs + "old-top.log") << "x";
    std::ofstream(logs + "old-sub.log") << "x";
    // Leads out of the log folder to a file that does exist, in a form like "../other/keep.log".
    // Simply joining folder and name would reach that file and delete it.
    const std::string relative = std::filesystem::relative(kept, logs).string();
    t_dictionary *sub = dictionary_new();
    dictionary_appendsym(sub, s("logfilename"), s("old-sub.log"));
    t_dictionary *sub2 = dictionary_new();
    dictionary_appendsym(sub2, s("logfilename"), gensym(relative.c_str()));
    // Nests the subpatcher entries two levels down, so the clean-up has to go through
    // "subpatchers" as well as the top entry.
    t_dictionary *subs = dictionary_new();
    dictionary_appenddictionary(subs, s("obj-1"), &sub->d_obj);
    dictionary_appenddictionary(subs, s("obj-2"), &sub2->d_obj);
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, s("logfilename"), s("old-top.log"));
    dictionary_appenddictionary(entry, s("subpatchers"), &subs->d_obj);
    jpatcher_cleanupoldworkspace(entry);
    EXPECT_FALSE(std::filesystem::exists(logs + "old-top.log"));
    EXPECT_FALSE(std::filesystem::exists(logs + "old-sub.log"));
    EXPECT_TRUE(std::filesystem::exists(kept)) << relative;
    // Frees the nested dictionaries too, as the entry holds them.
    object_free(entry);
}

}
