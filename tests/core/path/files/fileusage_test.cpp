/*
 * Checks what is written to a collector when objects report the files they use, and which objects
 * get asked. The collector is a binbuf, and each helper appends one message to it that the tests
 * compare as text. For the asking, small test classes count their "fileusage" calls, so a test can
 * tell whether an object, or the painter held by its box, was reached. The last test follows the
 * claim that a patcher makes on a device load, which depends on the event context being open and
 * on the order of the calls.
 */
#include "zov/fileusage.h"

#include "support/binbuf_helpers.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include "core/object/messages/dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zov_test::temp_folder;

class FileUsage : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // The temporary folder becomes the whole search path, so "found.txt" can be resolved by name
    // and "nowhere.txt" cannot.
    void SetUp() override
    {
        zov_test::write_file(folder / "found.txt", "x");
        zov_test::search_path_set({folder.path()});
    }
    // The search path is shared by the whole program, so it is emptied before the temporary folder
    // goes away.
    void TearDown() override { zov_test::search_path_set({}); }

    temp_folder folder;
};

TEST_F(FileUsage, entries_appended_to_the_collector)
{
    short path = zov_test::folder_id(folder.path());
    std::string full = zov_test::disk(folder / "deep/name.txt");
    zov_test::binbuf_ptr b = zov_test::new_binbuf();
    struct row {
        std::function<void(void *)> add;
        std::string expected;
    };
    // A path of 0 asks addfile to look the name up: the entry then holds the id of the folder
    // where it was found, or stays 0. The row with a full path name keeps only "name.txt", and its
    // given path of -7 is passed on unchanged.
    const row rows[] = {
        {[&](void *c) { fileusage_addfile(c, 3, gensym("found.txt"), 0); },
         "s:#CX s:addfile i3 s:found.txt i" + std::to_string(path) + " ;"},
        {[&](void *c) { fileusage_addfile(c, 0, gensym("nowhere.txt"), 0); }, "s:#CX s:addfile i0 s:nowhere.txt i0 ;"},
        {[&](void *c) { fileusage_addfile(c, 1, gensym(full.c_str()), -7); }, "s:#CX s:addfile i1 s:name.txt i-7 ;"},
        {[&](void *c) { fileusage_addfilename(c, 2, gensym("a.txt")); }, "s:#CX s:addfilename i2 s:a.txt ;"},
        {[&](void *c) { fileusage_addpathname(c, 2, gensym("b.txt")); }, "s:#CX s:addpathname i2 s:b.txt ;"},
        {[&](void *c) { fileusage_copyfolder(c, gensym("media"), 4); }, "s:#CX s:copyfolder s:media i4 ;"},
        {[&](void *c) { fileusage_makefolder(c, gensym("made")); }, "s:#CX s:makefolder s:made ;"},
        {[&](void *c) { fileusage_addfolder(c, -3, 5); }, "s:#CX s:addfolder i-3 i5 ;"},
    };
    for (const row &r : rows) {
        // The helpers append, so the collector is emptied before each row. Otherwise a row would
        // also see the messages of the ones before it.
        binbuf_clear(b.get());
        r.add(b.get());
        EXPECT_EQ(zov_test::contents(b.get()), r.expected);
    }
}

struct asked {
    // The object header has to stay the first member, because pointers from object_alloc are cast
    // to this type and back.
    t_object ob;
    long calls;
};

// Makes a class whose objects count each question and leave one entry in the collector. The flags
// are added to those class_new has set, not put in their place.
t_class *asked_class(const char *name, long flags)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(asked), nullptr, 0);
    class_addmethod(
        c, fn_cast<method>(+[](asked *x, void *collector) {
            ++x->calls;
            fileusage_addfilename(collector, 0, gensym("asked.txt"));
        }),
        "fileusage", ATOM_PRIVATE, 0);
    c->c_flags |= flags;
    return c;
}

TEST_F(FileUsage, objects_and_the_painters_of_their_boxes_are_asked)
{
    // The classes are static so that they are made once, even if the test is repeated in the same
    // process.
    static t_class *plain = asked_class("fileusage_test_plain", 0);
    static t_class *ui = asked_class("fileusage_test_ui", CLASS_FLAG_UIOBJECT);
    static t_class *silent = class_new("fileusage_test_silent", nullptr, nullptr, sizeof(asked), nullptr, 0);
    auto *x = static_cast<asked *>(object_alloc(plain));
    auto *u = static_cast<asked *>(object_alloc(ui));
    auto *painter = static_cast<asked *>(object_alloc(plain));
    auto *box = static_cast<asked *>(object_alloc(silent));
    auto *quiet = static_cast<asked *>(object_alloc(silent));
    x->calls = u->calls = painter->calls = 0;
    // The painter is reached through its box: it is stored there under "jspainter", which is where
    // fileutils_fileusage finds it.
    object_obex_store(box, gensym("jspainter"), &painter->ob);
    zov_test::binbuf_ptr b = zov_test::new_binbuf();
    // Starting from 7 shows that the count is reset, not added to: an object with no "fileusage"
    // method must give 0.
    long found = 7;
    fileutils_fileusage(b.get(), &quiet->ob, nullptr, &found);
    EXPECT_EQ(found, 0);
    fileutils_fileusage(b.get(), &x->ob, &box->ob, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(painter->calls, 0) << "only a user-interface object's box painter is asked";
    fileutils_fileusage(b.get(), &u->ob, &box->ob, &found);
    EXPECT_EQ(u->calls, 1);
    EXPECT_EQ(painter->calls, 1);
    // From here on no box is passed. The object carries it under "#B", and the painter is asked a
    // second time by that route.
    object_obex_store(u, gensym("#B"), &box->ob);
    fileutils_fileusage(b.get(), &u->ob, nullptr, &found);
    EXPECT_EQ(painter->calls, 2) << "the box found through the object";
    // The painter goes with the box that holds it.
    for (asked *o : {x, u, box, quiet})
        object_free(&o->ob);
}

TEST_F(FileUsage, the_first_patcher_asking_during_a_device_load_is_the_device)
{
    // Dictionaries serve as the patchers here. The claim compares objects only, so any two
    // different ones will do.
    t_object *first = reinterpret_cast<t_object *>(dictionary_new());
    t_object *second = reinterpret_cast<t_object *>(dictionary_new());
    EXPECT_EQ(fileutils_is_lowload_zdev(first), 0) << "outside any device load";
    EXPECT_EQ(fileutils_get_zdev_info(), nullptr);
    t_dictionary *info = dictionary_new();
    // The device load exists only between eventcontext_begin and eventcontext_end, and the object
    // passed here is what fileutils_get_zdev_info returns in between.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ZDEV, 0, reinterpret_cast<t_object *>(info));
    EXPECT_EQ(fileutils_get_zdev_info(), reinterpret_cast<t_object *>(info));
    EXPECT_EQ(fileutils_is_lowload_zovtilde(first), 0) << "another kind of device load";
    // The first caller claims the load, so the second is refused while the first may ask again.
    // Passing null returns 1 and gives the claim up, after which the second can take it.
    EXPECT_EQ(fileutils_is_lowload_zdev(first), 1);
    EXPECT_EQ(fileutils_is_lowload_zdev(second), 0);
    EXPECT_EQ(fileutils_is_lowload_zdev(first), 1);
    EXPECT_EQ(fileutils_is_lowload_zdev(nullptr), 1);
    EXPECT_EQ(fileutils_is_lowload_zdev(second), 1) << "the claim was cleared";
    eventcontext_end();
    // The dictionary only refers to the patcher: freeing it leaves the patcher.
    object_free(info);
    // Asking for the class name shows that the second patcher, the last to hold the claim,
    // outlived the dictionary.
    EXPECT_EQ(object_classname(second), gensym("dictionary"));
    object_free(first);
    object_free(second);
}

} // namespace
