// File watchers with the event-stream bundle in the support folder (this
// program's folder holds extensions/zov/fseventwatcher.zvo): the bundle's
// class watches in place of the platform's folder subscriptions.
#include "support/file_tree.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "core/object/messages/dispatch.h"
#include "platform/folderwatch/folderwatch.h"
#include "zov/class.h"
#include "zov/filewatcher.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

struct watch_owner {
    // The header comes first because object_alloc's result is cast to this type.
    t_object ob;
    long calls;
    short path;
};

// Counts the updates and keeps the folder id; the name is not needed in these tests.
void owner_filechanged(watch_owner *x, const char *, short path)
{
    ++x->calls;
    x->path = path;
}

watch_owner *owner_new()
{
    // The class is made and registered on the first call only, and later owners share it.
    static t_class *c = [] {
        t_class *made = class_new("eventstreamowner", nullptr, nullptr, sizeof(watch_owner), nullptr, 0);
        class_addmethod(made, fn_cast<method>(owner_filechanged), "filechanged", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<watch_owner *>(object_alloc(c));
}

t_object *stream()
{
    // The bundle's watcher object is reached through the s_thing of this symbol. It is null while
    // no such watcher exists, which the test uses to see that stopping has freed it.
    return static_cast<t_object *>(gensym("fseventwatcher_fixture")->s_thing);
}

t_ptr_int answer(t_object *o, const char *selector)
{
    // Methods return a pointer-sized value, so a number such as a folder id comes back as a
    // pointer and is turned into an integer again.
    return reinterpret_cast<t_ptr_int>(object_method(o, gensym(selector)));
}

TEST(FileWatcherEventStream, the_bundles_watcher_serves_and_its_calls_give_one_update_a_second_later)
{
    zov_test::sched_driver driver;
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "f.txt", "x");
    short folder = zov_test::folder_id(tmp.path());
    // Only the difference matters: the count must be the same after the start as it was before,
    // whatever other watches exist.
    int watches_before = 0;
    platform_folderwatch_count(&watches_before);
    watch_owner *owner = owner_new();

    // The byte is what the bundle's object reports for the name it was given: 'f' for "f.txt", and
    // 0 when a folder is watched without a name.
    struct {
        const char *name;
        t_ptr_int byte;
    } cases[] = {{nullptr, 0}, {"f.txt", 'f'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(folder)");
        owner->calls = 0;
        t_object *w = filewatcher_new(&owner->ob, folder, c.name);
        ASSERT_EQ(filewatcher_start(w), 0);
        t_object *s = stream();
        ASSERT_NE(s, nullptr) << "the bundle's class was not made";
        EXPECT_EQ(answer(s, "watchedpath"), folder);
        EXPECT_EQ(answer(s, "watchedbyte"), c.byte);
        int watches = 0;
        platform_folderwatch_count(&watches);
        EXPECT_EQ(watches, watches_before) << "the platform's subscription was used as well";

        // The change is fired at time 0, so the update falls due at 1000. At 999 the owner must
        // not have heard anything yet.
        driver.settime(0);
        object_method(s, gensym("fire"));
        driver.advance(999);
        EXPECT_EQ(owner->calls, 0);
        driver.advance(1000);
        // A file whose date did not change is not told.
        EXPECT_EQ(owner->calls, c.name ? 0 : 1);

        // The watcher is stopped but not yet freed, so the check below shows that stopping alone
        // releases the bundle's object.
        filewatcher_stop(w);
        EXPECT_EQ(stream(), nullptr) << "stopping frees the bundle's watcher";
        object_free(w);
    }
    object_free(owner);
}

}
