// A bpatcher's contained-view settings (its offset and scroll bars) are
// saved with its box and come back when the patcher is opened again: the
// development program opens the patcher, which saves itself, and quits; the
// saved file is opened and saved the same way a second time.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/python_json.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

// The bpatcher and the three boxes that save the patcher once it is loaded.
std::string outer_patcher(const std::string &bpatcher_keys)
{
    auto box = [](const std::string &id, const std::string &rest) {
        return R"({"box":{"id":")" + id + R"(",)" + rest + "}}";
    };
    return R"({"patcher":{"fileversion":1,"rect":[100.0,100.0,400.0,300.0],"boxes":[)" +
           box("obj-1", R"("zovclass":"bpatcher","name":"inner.zovpat","patching_rect":[20.0,20.0,200.0,100.0])" +
                            bpatcher_keys) +
           "," + box("obj-2", R"("zovclass":"newobj","text":"loadbang","patching_rect":[20.0,200.0,60.0,22.0])") +
           "," + box("obj-3", R"("zovclass":"message","text":"write","patching_rect":[20.0,230.0,40.0,22.0])") +
           "," + box("obj-4", R"("zovclass":"newobj","text":"thispatcher","patching_rect":[20.0,260.0,80.0,22.0])") +
           R"(],"lines":[{"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}},)"
           R"({"patchline":{"source":["obj-3",0],"destination":["obj-4",0]}}]}})";
}

class jbox_boxview_program_test : public ::testing::Test {
protected:
    zov_test::temp_home home;
    zov_test::temp_folder files;

    void SetUp() override
    {
        zov_test::write_file(files / "inner.zovpat",
                             R"({"patcher":{"fileversion":1,"rect":[0.0,0.0,300.0,200.0],"boxes":[)"
                             R"({"box":{"id":"obj-1","zovclass":"comment","text":"inside",)"
                             R"("patching_rect":[40.0,40.0,60.0,20.0]}}],"lines":[]}})");
    }
    // Opens the patcher in the development program, which saves it and quits.
    void open_and_save(const std::string &name)
    {
        const std::string before = zov_test::read_file(files / name);
        pid_t pid = zov_test::start_other_program_with_env(zov_test::zov_development_program(),
                                                           {"--quit-after", "0", name}, files.path(), {}, {});
        ASSERT_GT(pid, 0);
        ASSERT_EQ(zov_test::finish_program(pid, 120s), 0);
        ASSERT_NE(zov_test::read_file(files / name), before) << "the patcher saved itself";
    }
    // The contained-view keys of the saved bpatcher, in their order.
    std::string view_keys(const std::string &name)
    {
        return zov_test::python(
            "b = d['patcher']['boxes'][0]['box']\n"
            "print(' '.join('%s=%s' % (k, json.dumps(b[k])) for k in "
            "['offset', 'enablehscroll', 'enablevscroll', 'viewvisibility'] if k in b))\n"
            "keys = list(b)\n"
            "print(keys.index('offset') < keys.index('patching_rect') if 'offset' in keys else 'no offset')",
            files / name);
    }
};

TEST_F(jbox_boxview_program_test, a_bpatcher_s_offset_and_scroll_bars_are_saved_and_read_back)
{
    zov_test::write_file(files / "outer.zovpat",
                         outer_patcher(R"(,"offset":[20.0,10.0],"enablehscroll":1,"enablevscroll":1)"));
    const std::string expected = "offset=[20.0, 10.0] enablehscroll=1 enablevscroll=1 viewvisibility=1\nTrue";
    open_and_save("outer.zovpat");
    EXPECT_EQ(view_keys("outer.zovpat"), expected);
    // Closed and opened again: what was saved is what it reads.
    zov_test::write_file(files / "outer.zovpat", zov_test::read_file(files / "outer.zovpat") + "\n");
    open_and_save("outer.zovpat");
    EXPECT_EQ(view_keys("outer.zovpat"), expected);

    // A bpatcher saved without them gets the defaults.
    zov_test::write_file(files / "plain.zovpat", outer_patcher(""));
    open_and_save("plain.zovpat");
    EXPECT_EQ(view_keys("plain.zovpat"), "offset=[0.0, 0.0] enablehscroll=0 enablevscroll=0 viewvisibility=1\nTrue");
}

} // namespace
