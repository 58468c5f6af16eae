// Opening project items as documents, and the folders a project hands to
// the file database.
#include "tests/projects/project/project_fixture.h"

#include "support/patcher_fixture.h"

#include "projects/project/project_record.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "zov/eventcontext.h"

#include <set>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The smallest document the tests open: a window rectangle and no boxes, so opening it triggers no
// lookups for box classes.
const char *const k_patcher = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 300.0, 200.0], "boxes": [],
    "lines": []}})";

// A file database that records the folders handed to it and the project
// each came with.
class folder_db final : public interface_zovdb {
public:
    // Installs itself as the file database for as long as it lives, and the destructor leaves none
    // installed. Two of these must not overlap: the end of the first would also uninstall the
    // second.
    folder_db() { set_zovdb_interface(this); }
    ~folder_db() { set_zovdb_interface(nullptr); }
    // The object's own address is what gets registered, so a copy would register nothing and yet
    // uninstall the database when destroyed.
    folder_db(const folder_db &) = delete;
    folder_db &operator=(const folder_db &) = delete;

    std::set<short> folders;
    std::vector<t_object *> owners;
    long removed = 0;

    void *zovdb_addfolder(short path) override
    {
        folders.insert(path);
        // Asks for the current project during the call itself. The caller therefore has to hold
        // the project's event context open while it hands over folders, or null is recorded here.
        owners.push_back(event_getproject(nullptr));
        return nullptr;
    }
    void zovdb_removefolder(short path) override
    {
        // Counts a removal only if the folder was recorded before, so removing an unknown folder
        // or the same one twice does not raise the total.
        removed += folders.erase(path) ? 1 : 0;
    }
    long zovdb_addfile(const char *p, t_atom_long *id) override { return b()->zovdb_addfile(p, id); }
    void zovdb_enablenotifications(long on) override { b()->zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *p, char *out) override { return b()->zovdb_pathname_conform(p, out); }
    long zovdb_removefile(const char *p) override { return b()->zovdb_removefile(p); }
    void zovdb_transaction_start() override {}
    void zovdb_transaction_end() override {}
    void zovdb_update_setready(long ready) override { b()->zovdb_update_setready(ready); }
    long zovdb_user_singleton_import(atomarray *paths) override { return b()->zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *) override {}
    void zovdb_user_singleton_remove(const char *) override {}
    bool zovdb_user_singleton_exists(const char *) override { return false; }
    atomarray *zovdb_user_singleton_getall() override { return nullptr; }
    t_object *zovdb_getlistener() override { return nullptr; }
    long zovdb_search(dictionary *q, dictionary *r) override { return b()->zovdb_search(q, r); }

private:
    // Calls the tests do not need to observe go on to the built-in database; the transaction and
    // single-file ones are empty or give a fixed answer.
    static interface_zovdb *b() { return zovdb_builtin_interface(); }
};

class ProjectOpen : public project_test {
protected:
    static void SetUpTestSuite()
    {
        // The patcher classes are set up once for the suite, after the base fixture, because the
        // tests below open real patcher documents.
        project_test::SetUpTestSuite();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
    }
};

TEST_F(ProjectOpen, an_item_opens_once_as_a_document_of_the_project)
{
    file("Song Project/main.zovpat", k_patcher);
    t_project *x = make("Song", folder("Song Project"));
    t_dataspec *d = project_create_dataspec(x, gensym("main.zovpat"), nullptr, 1, 1, 1, 0);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    ASSERT_TRUE(project_open_dataspec_vis(x, d, 0));
    t_object *doc = project_dataspec_openobject(d);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(object_attr_getobj(doc, gensym("project")), reinterpret_cast<t_object *>(x));
    EXPECT_EQ(x->openitemcount, 1);
    // Opening again still reports success, but it must give neither a second document nor a higher
    // count.
    EXPECT_TRUE(project_open_dataspec_vis(x, d, 0));
    EXPECT_EQ(project_dataspec_openobject(d), doc) << "an open item is only brought to the front";
    EXPECT_EQ(x->openitemcount, 1);
    // The name matches in spite of its case and returns the document that is already open. A name
    // without an item gives null.
    EXPECT_EQ(project_open_patcher(x, gensym("MAIN.zovpat"), 0), doc);
    EXPECT_EQ(project_open_patcher(x, gensym("none.zovpat"), 0), nullptr);
    // The document's files are found through its project.
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, doc);
    EXPECT_EQ(event_getproject(nullptr), reinterpret_cast<t_object *>(x));
    eventcontext_end();
}

TEST_F(ProjectOpen, a_project_goes_with_its_last_document)
{
    file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
    file("Song Project/main.zovpat", k_patcher);
    // Loaded directly and not passed to the fixture, because this project frees itself and must
    // not be freed a second time.
    t_project *x = project_load("Song.zovproj", folder("Song Project"));
    ASSERT_NE(x, nullptr);
    t_dataspec *d = project_create_dataspec(x, gensym("main.zovpat"), nullptr, 1, 1, 1, 0);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    ASSERT_TRUE(project_open_dataspec_vis(x, d, 0));
    t_object *doc = project_dataspec_openobject(d);
    ASSERT_NE(doc, nullptr);
    object_free(doc);
    // The project is still alive at this point: closing its last document only queues its end.
    // Once the low-priority queue has run, x is gone, so the last check reads the open-projects
    // symbol instead.
    EXPECT_EQ(x->openitemcount, 0) << "the closed document is forgotten";
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(gensym("##currently_open_projects##")->s_thing, nullptr) << "the project freed itself";
}

TEST_F(ProjectOpen, a_text_item_goes_to_the_text_editor_and_is_no_document)
{
    file("Song Project/notes.txt", "some text");
    t_project *x = make("Song", folder("Song Project"));
    t_dataspec *d = project_create_dataspec(x, gensym("notes.txt"), nullptr, 1, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    // The result is deliberately left out of the checks; what counts is that no document is
    // attached and the count of open items stays at 0.
    project_open_dataspec_vis(x, d, 0);
    EXPECT_EQ(project_dataspec_openobject(d), nullptr);
    EXPECT_EQ(x->openitemcount, 0);
}

TEST_F(ProjectOpen, a_missing_item_does_not_open)
{
    t_project *x = make("Song", folder("Song Project"));
    // The file is never created. Adding the item succeeds all the same, and the missing file shows
    // only on opening.
    t_dataspec *d = project_create_dataspec(x, gensym("gone.zovpat"), gensym("patcher"), 1, 1, 1, 0);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    EXPECT_FALSE(project_open_dataspec_vis(x, d, 0));
    EXPECT_EQ(project_dataspec_openobject(d), nullptr);
}

TEST_F(ProjectOpen, folders_go_to_the_file_database_with_their_project_unless_asked_not_to)
{
    folder("Song Project/media");
    folder("Song Project/.hidden");
    const short root = folder("Song Project");
    {
        // The inner block ends this recorder before the next one is made, so that its destructor
        // cannot uninstall the second.
        folder_db db;
        t_project *x = make("Song", root, PROJECT_FLAG_NOAUTOOPEN);
        ASSERT_NE(x, nullptr);
        // The set holds the project folder and "media" but not ".hidden", so hidden folders are
        // kept from the database.
        EXPECT_EQ(db.folders, (std::set<short>{root, folder("Song Project/media")}));
        for (t_object *owner : db.owners)
            EXPECT_EQ(owner, reinterpret_cast<t_object *>(x));
        object_free(x);
        // The project was freed by hand, so the fixture has to drop it before its own cleanup.
        forget(x);
        EXPECT_TRUE(db.folders.empty()) << "freeing removes them";
        EXPECT_EQ(db.removed, 2);
    }
    folder_db quiet;
    make("Song", root, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    EXPECT_TRUE(quiet.folders.empty());
}

// A patcher of boxes that all name the same missing class.
std::string missing_boxes(int n)
{
    std::string boxes;
    // Ids count from 1 and each box sits 30 lower than the last: for n = 2, "obj-1" is at 20.0 and
    // "obj-2" at 50.0. The comma goes in front of every box but the first, which keeps the list
    // valid.
    for (int i = 0; i < n; ++i)
        boxes += std::string(i ? "," : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i + 1) +
                 "\", \"zovclass\": \"newobj\", \"text\": \"nosuchabstraction\", \"patching_rect\": [20.0, " +
                 std::to_string(20 + 30 * i) + ".0, 80.0, 22.0]}}";
    return "{\"patcher\": {\"fileversion\": 1, \"rect\": [0.0, 0.0, 400.0, 400.0], \"boxes\": [" + boxes +
           "], \"lines\": []}}";
}

TEST_F(ProjectOpen, a_missing_name_is_searched_once_per_type_set_during_one_opening)
{
    file("Song Project/first.zovpat", missing_boxes(1));
    file("Song Project/one.zovpat", missing_boxes(1));
    file("Song Project/ten.zovpat", missing_boxes(10));
    t_project *x = make("Song", folder("Song Project"));
    // The kernel's file location asks the application for the current project.
    zovcore_set_interface(zovapp_zovcore_interface_table());
    set_project_interface(zovapp_project_table());
    auto searches = [&](const char *name) {
        t_dataspec *d = project_create_dataspec(x, gensym(name), nullptr, 1, 1, 1, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        long before = 0, after = 0, tests = 0;
        // The counters keep running between calls, so the searches of one opening are the
        // difference of two readings. The second value is filled in because the call returns both,
        // and is not compared.
        project_locate_counts(&before, &tests);
        EXPECT_TRUE(project_open_dataspec_vis(x, d, 0));
        project_locate_counts(&after, &tests);
        return after - before;
    };
    // Its count is dropped. Lookups that happen once would otherwise be added to "one" alone and
    // spoil the comparison with ten boxes.
    searches("first.zovpat"); // what the first opening of all looks up once
    const long one = searches("one.zovpat");
    // Without this the equality below could hold as 0 equals 0, with no search counted at all.
    EXPECT_GT(one, 0);
    EXPECT_EQ(searches("ten.zovpat"), one) << "the other nine boxes are answered by the misses";
    // Both tables are global and are removed again, so later tests do not ask them for a current
    // project.
    set_project_interface(nullptr);
    zovcore_set_interface(nullptr);
}

}
