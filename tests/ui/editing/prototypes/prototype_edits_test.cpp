// Prototype files written from a box and applied to boxes through the
// controller: the box replaced, or only its attributes set, each one undo
// step; names that would leave the folder are refused.
#include "ui/editing/prototypes/object_prototypes.h"

#include "core/path/files/fileformat.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "tests/ui/editing/editing_fixture.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/path.h"

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The symbol may be null when no hint is set, and a std::string can't be built from a null
// pointer, so that case is handled apart.
std::string hint_of(t_object *box)
{
    t_symbol *s = object_attr_getsym(box, S("hint"));
    return s ? s->s_name : "";
}

class prototype_edits_test : public editing_test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init(3);
        fileformat_add(S(".zovproto"), S("JSON"), 0, S("Object prototype"), S("prototype"));
        // Static, because the prototype files are read when a test applies them, long after this
        // function has returned.
        static temp_folder root;
        s_root = new std::string(root.path());
        fs::create_directories(root / "edbox");
        // The prototype has its own hint and a rectangle at 300, 300 of 80 by 40. The tests put
        // their boxes at 10, 20, so a copied rectangle would show at once.
        write_file(root / "edbox/bright.zovproto",
                   R"({"boxes": [{"box": {"zovclass": "edbox", "hint": "bright", "patching_rect": [300, 300, 80, 40]}}]})");
        // This file is a valid dictionary but has no box in it, which gives the tests a prototype
        // that is found and still can't be applied.
        write_file(root / "edbox/empty.zovproto", R"({"boxes": []})");
        linklist *folders = linklist_new();
        // Folder ids are stored as pointers here; marked as data, they are not taken for objects
        // when the list is freed.
        linklist_flags(folders, CONTAINER_FLAG_DATA);
        linklist_append(folders, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder_id(root.path()))));
        prototype_init_folders(folders);
        object_free(folders);
    }
    static std::string *s_root;
};

std::string *prototype_edits_test::s_root = nullptr;

TEST_F(prototype_edits_test, applying_changes_sets_the_prototypes_attributes_but_not_its_place)
{
    t_object *box = box_at(10, 20);
    const t_rect before = rect_of(box);
    ASSERT_EQ(jpatchercontroller_applychangesfromboxprototype(controller(), box, S("bright")), 0);
    EXPECT_EQ(hint_of(box), "bright");
    // The prototype's patching_rect is left out when its attributes are set, so both the position
    // and the size of the box stay as they were.
    EXPECT_EQ(rect_of(box), before);
    // One undo brings back the old hint, so all the attributes set from the prototype make up a
    // single step.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(hint_of(box), "");
    // A prototype without boxes, or none of the name: nothing is done.
    EXPECT_EQ(jpatchercontroller_applychangesfromboxprototype(controller(), box, S("empty")), -1);
    EXPECT_EQ(jpatchercontroller_applychangesfromboxprototype(controller(), box, S("nothing")), -1);
}

TEST_F(prototype_edits_test, applying_a_prototype_replaces_the_box_as_one_step)
{
    t_object *box = box_at(10, 20);
    // A name that isn't found returns -1 before the box is touched, so the same pointer is still
    // good for the next call.
    ASSERT_EQ(jpatchercontroller_applyboxprototype(controller(), box, S("nothing"), 0x10), -1);
    jpatchercontroller_applyboxprototype(controller(), box, S("bright"), 0x10);
    // Applying the prototype puts another box in place of this one, so the old pointer is not used
    // again and the patcher is asked for its first box. That it has no next box shows that the new
    // one replaced the old instead of joining it.
    t_object *now = jpatcher_get_firstobject(patcher());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(jbox_get_nextobject(now), nullptr);
    EXPECT_EQ(hint_of(now), "bright");
    jpatchercontroller_undo(controller());
    // The box is fetched once more, because undoing the replacement changes again which object
    // stands in the patcher.
    now = jpatcher_get_firstobject(patcher());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(hint_of(now), "");
    EXPECT_EQ(jbox_get_nextobject(now), nullptr);
}

TEST_F(prototype_edits_test, a_written_prototype_is_read_back_as_the_box_with_its_document_keys)
{
    t_object *box = box_at(10, 20);
    object_attr_setsym(box, S("hint"), S("saved"));
    temp_folder dir;
    const short path = folder_id(dir.path());
    // The name is given without an extension and the writer adds ".zovproto", as the read below
    // shows. The null is the missing picture.
    ASSERT_EQ(jpatcher_writeprototype(patcher(), box, nullptr, S("mine"), path), 0);
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("mine.zovproto", path, &d), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, S("boxes"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    t_object *written = nullptr;
    // The written file has the same shape as the prototypes made in the suite setup: "boxes" holds
    // an array of dictionaries, each with the box's attributes under "box".
    ASSERT_EQ(dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(av)), S("box"), &written), ERR_NONE);
    t_symbol *hint = nullptr;
    dictionary_getsym(reinterpret_cast<t_dictionary *>(written), S("hint"), &hint);
    EXPECT_EQ(hint, S("saved"));
    EXPECT_TRUE(dictionary_hasentry(d, S("appversion")));
    EXPECT_TRUE(dictionary_hasentry(d, S("classnamespace")));
    // Without a picture no preview is written.
    EXPECT_FALSE(dictionary_hasentry(d, S("preview_image")));
    // The atoms and the box dictionary read above belong to d, so they go with it and must not be
    // used after this.
    object_free(d);

    // Registered as a class folder, the file is a prototype of the class.
    prototype_update(S("edbox"), path);
    EXPECT_NE(prototype_getnamed(S("edbox"), S("mine")), nullptr);
}

TEST_F(prototype_edits_test, a_name_that_would_leave_the_folder_is_refused)
{
    t_object *box = box_at(10, 20);
    temp_folder dir;
    fs::create_directories(dir / "inner");
    // The target is a folder inside the temporary one, so a file that "../up" put outside it would
    // land in dir, where the test can look for it.
    const short inner = folder_id(dir / "inner");
    for (const char *name : {"../up", "a/b", "..", "."}) {
        SCOPED_TRACE(name);
        EXPECT_NE(jpatcher_writeprototype(patcher(), box, nullptr, S(name), inner), 0);
    }
    // An error result alone would not prove that nothing was written, so the disk is checked as
    // well, both above the folder and in it.
    EXPECT_FALSE(fs::exists(dir / "up.zovproto"));
    EXPECT_TRUE(fs::is_empty(dir / "inner"));
}

}
