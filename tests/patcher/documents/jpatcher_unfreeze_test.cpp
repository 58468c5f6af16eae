// A device file opened from disk: its patcher is a top patcher with a
// project made for the device, named after it, and a frozen device's
// collective is unfrozen into that project once the load is over.
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/object/interfaces/project_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "zov/class.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kZdev = 0x7a646576; // "zdev"

// Low byte first, whatever the machine's own order: 4 becomes the bytes 04 00 00 00. The braces
// build a string of exactly four characters, zero bytes included.
std::string le32(uint32_t n)
{
    return {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
}

// The size counts the data alone, not the eight bytes of tag and size before it: block("ampf",
// "aaaa") is 12 bytes long and carries the size 4. The tag must have at least four characters.
std::string block(const char *tag, const std::string &data)
{
    return std::string(tag, 4) + le32(uint32_t(data.size())) + data;
}

// The project the application makes for a device: records what it is told.
struct project_standin {
    t_object ob;
    short folder;
    // A pointer to the table's list, not a list of its own: object_alloc works from the byte size
    // given to class_new, so the fields stay plain data and are filled in after allocation.
    std::vector<std::string> *calls;
};

void record(project_standin *x, const std::string &call)
{
    x->calls->push_back(call);
}

t_class *project_class()
{
    static t_class *c = [] {
        t_class *k = class_new("unfreezetestproject", nullptr, nullptr, sizeof(project_standin), nullptr, 0);
        class_addmethod(k, fn_cast<method>(+[](project_standin *x, t_ptr_int kind) {
                            record(x, "setzdevtype " + std::to_string(kind));
                        }),
                        "setzdevtype", ATOM_PRIVATE, 0);
        // Writes into the caller's buffer, which needs room for ten characters with the ending
        // zero.
        class_addmethod(k, fn_cast<method>(+[](project_standin *x, char *name) {
                            record(x, "getfoldername");
                            std::strcpy(name, "devfolder");
                        }),
                        "getfoldername", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](project_standin *x, t_ptr_int on) {
                            record(x, "setunfreezing " + std::to_string(on));
                        }),
                        "setunfreezing", ATOM_PRIVATE, 0);
        // Answers the folder id widened to pointer size. It is not recorded, so the expected lists
        // do not depend on how often the path is asked for.
        class_addmethod(k, fn_cast<method>(+[](project_standin *x) -> void * {
                            return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->folder));
                        }),
                        "getprojectpath", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](project_standin *x, t_object *patcher) {
                            record(x, std::string("parentpatcher_changed ") + object_classname(patcher)->s_name);
                        }),
                        "parentpatcher_changed", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The application's project table: a project for each device when told to.
class project_table final : public interface_project {
public:
    // When false, the table still records the request but answers null, as for a device that gets
    // no project.
    bool make = true;
    short folder = 0;
    std::vector<std::string> calls;
    // The latest project made. The tests own it: whoever frees it early must set this to null, or
    // TearDown frees it again.
    project_standin *made = nullptr;

    short project_getdefaultpotentialvol(bool) override { return 0; }
    long project_object_locatefile(t_object *, char *, short *, uint32_t *, const uint32_t *, short, long) override
    {
        return -1;
    }
    t_object *project_newfrompatcherdictionary(t_object *, dictionary *) override { return nullptr; }
    t_object *project_newfromdevicepatcher(t_symbol *device, t_object *) override
    {
        // Recorded before make is looked at, so a refused request also appears in the list.
        calls.push_back(std::string("new ") + device->s_name);
        if (!make)
            return nullptr;
        made = static_cast<project_standin *>(object_alloc(project_class()));
        made->folder = folder;
        // The project writes into the same list as the table, which gives the tests one sequence
        // across both.
        made->calls = &calls;
        return &made->ob;
    }
    short project_getpackagepath(const char *) override { return 0; }
};

class jpatcher_unfreeze_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel comes up before folders are turned into path ids, and the table has its
        // folder before it is installed.
        zov_test::kernel_init();
        zov_patcher_init();
        device_folder_ = zov_test::folder_id(devices_.path());
        table_.folder = zov_test::folder_id(project_.path());
        set_project_interface(&table_);
    }
    void TearDown() override
    {
        // The table is a member of the fixture, so its pointer is withdrawn before the fixture
        // goes. A project is still here when a test did not free it itself or stopped at a fatal
        // check.
        set_project_interface(nullptr);
        if (table_.made)
            object_free(&table_.made->ob);
    }

    // A device file of the kind "aaaa" holding a frozen collective or plain text.
    std::string write_device(const char *name, bool frozen)
    {
        std::string patcher = "{ \"patcher\" : { \"fileversion\" : 1 } }";
        if (frozen) {
            // The collective is written to a file, read back as bytes and removed, because the
            // device needs the whole of it as the data of one block. notes.txt goes in beside the
            // main patcher so that unfreezing has a file to bring out.
            zov_test::write_collective("frozen.zvf", device_folder_,
                                       {{"notes.txt", "TEXT", 0, "notes"},
                                        {"dev.zovpat", "JSON", XPCOLL_FLAG_MAIN, patcher}});
            patcher = zov_test::read_file(devices_ / "frozen.zvf");
            std::filesystem::remove(devices_ / "frozen.zvf");
        }
        // A device is two blocks in a row, the kind and then the patcher, which is either plain
        // text or the bytes of the collective.
        zov_test::write_file(devices_ / name, block("ampf", "aaaa") + block("ptch", patcher));
        return name;
    }

    zov_test::sched_driver driver_;
    zov_test::temp_folder devices_, project_;
    short device_folder_ = 0;
    project_table table_;
};

// Each row is checked in two steps: what has happened when the load returns, and what happens once
// the queue has run.
TEST_F(jpatcher_unfreeze_test, a_device_opened_from_disk_gets_its_project_and_a_frozen_one_is_unfrozen_into_it)
{
    // The kind reaches the project as a number, here 1633771873. Its four bytes are equal, so the
    // value is the same in either byte order.
    const std::string kind = std::to_string(0x61616161); // "aaaa"
    struct row {
        const char *what;
        bool frozen;
        bool project;
        std::vector<std::string> after_load;
        std::vector<std::string> after_queue;
        short path; // the patcher's path id once named after its device
    } rows[] = {
        {"a frozen device", true, true, {"new dev.zdev", "setzdevtype " + kind, "getfoldername"},
         {"setunfreezing 1", "setunfreezing 0", "parentpatcher_changed jpatcher"}, 32767},
        {"a device of text", false, true, {"new dev.zdev", "setzdevtype " + kind, "getfoldername"}, {}, 0},
        {"a frozen device without a project", true, false, {"new dev.zdev"}, {}, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        table_.calls.clear();
        table_.make = r.project;
        write_device("dev.zdev", r.frozen);
        zov_test::console_capture console;
        auto *p = static_cast<t_object *>(fileload_type("dev.zdev", device_folder_, kZdev));
        ASSERT_NE(p, nullptr);
        auto *x = reinterpret_cast<t_jpatcher *>(p);
        // No setunfreezing yet: even for a frozen device the load itself only makes the project
        // and sets it up.
        EXPECT_EQ(table_.calls, r.after_load);
        EXPECT_EQ(x->p_collective != nullptr, r.frozen) << "the frozen device's collective is the patcher's";
        t_atom_long frozen = 0;
        EXPECT_EQ(object_obex_lookuplong(p, gensym("frozen"), &frozen) == ERR_NONE, r.frozen);
        if (r.project) {
            EXPECT_EQ(x->p_project, &table_.made->ob);
            EXPECT_EQ(x->p_filename, gensym("dev.zdev"));
            // 32767 is expected only for the frozen device with a project; a 0 in the row means
            // the real folder the file was opened from.
            EXPECT_EQ(x->p_path, r.path ? r.path : device_folder_);
        } else {
            EXPECT_EQ(x->p_project, nullptr);
        }

        // Emptied again so that the next comparison holds only the calls made from the queue.
        table_.calls.clear();
        // Runs the queued work. The unfreezing is bracketed by setunfreezing 1 and 0, and the
        // project hears of its patcher after that.
        ASSERT_TRUE(driver_.advance(1));
        EXPECT_EQ(table_.calls, r.after_queue);
        if (r.frozen && r.project) {
            EXPECT_EQ(zov_test::read_file(project_ / "notes.txt"), "notes");
            EXPECT_EQ(x->p_collective, nullptr) << "unfrozen, the patcher reads its project's files";
            t_atom_long vol = 0;
            EXPECT_EQ(object_obex_lookuplong(p, gensym("vol"), &vol), ERR_NONE);
            EXPECT_EQ(vol, x->p_path);
            EXPECT_EQ(x->p_cansave, 1);
        } else {
            EXPECT_FALSE(std::filesystem::exists(project_ / "notes.txt"));
        }
        object_free(p);
        // Freed after the patcher that points at it. Clearing the pointer matters for the next
        // row, which may make no project, and for TearDown.
        if (table_.made) {
            object_free(&table_.made->ob);
            table_.made = nullptr;
        }
        // Takes away the first row's copy, since later rows check that no notes.txt exists.
        // Removing a file that is not there is no error.
        std::filesystem::remove(project_ / "notes.txt");
    }
}

TEST_F(jpatcher_unfreeze_test, nothing_is_unfrozen_without_a_collective_or_a_project)
{
    // A null patcher is accepted and nothing happens.
    jpatcher_unfreeze(nullptr);
    write_device("dev.zdev", false);
    auto *p = static_cast<t_object *>(fileload_type("dev.zdev", device_folder_, kZdev));
    ASSERT_NE(p, nullptr);
    // The load has already talked to the project, so only calls from the direct unfreeze below are
    // left to count.
    table_.calls.clear();
    jpatcher_unfreeze(p);
    EXPECT_EQ(table_.calls, std::vector<std::string>{});
    t_atom_long vol = 0;
    // The "vol" entry is found after a real unfreeze, so its absence shows that this one stopped
    // early. The project of this device is left for TearDown to free.
    EXPECT_NE(object_obex_lookuplong(p, gensym("vol"), &vol), ERR_NONE);
    object_free(p);
}

} // namespace
