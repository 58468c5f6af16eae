// Opened-file handlers: which handlers run for a file's type, what each
// reports from its outlets, and the patcher a handler loads.
#include "patcher/documents/opened.h"

#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "zov/dispatch.h"

#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/port_recorder.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTEXT = 0x54455854; // "TEXT"
constexpr uint32_t kJSON = 0x4a534f4e; // "JSON"

class opened_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        zov_patcher_init();
        char leaf[512];
        ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path_, leaf), 0);
        zov_test::g_port_log.clear();
    }

    void TearDown() override
    {
        for (void *h : handlers_)
            object_free(h);
        for (zov_test::port_ob *p : ports_)
            object_free(p);
    }

    // A handler whose three outlets feed recorders named NAME.path, NAME.file
    // and NAME.type.
    void *handler(const char *type, const char *patcher, const std::string &name)
    {
        void *h = opened_new(gensym(type), gensym(patcher));
        handlers_.push_back(h);
        names_.push_back({name + ".path", name + ".file", name + ".type"});
        for (long i = 0; i < 3; ++i) {
            auto *p = zov_test::port_new(names_.back()[size_t(i)].c_str(), zov_test::PORT_ALL);
            ports_.push_back(p);
            EXPECT_EQ(outlet_add(outlet_nth(h, i), p), 0);
        }
        return h;
    }

    // The file's full path name; the file is made so its folder names it.
    std::string path_of(const char *name) const
    {
        zov_test::write_file(folder_ / name, "text");
        char full[MAX_PATH_CHARS] = {0};
        path_topathname(path_, name, full);
        return full;
    }

    zov_test::temp_folder folder_;
    short path_ = 0;
    std::vector<void *> handlers_;
    std::vector<std::vector<std::string>> names_;
    std::vector<zov_test::port_ob *> ports_;
};

TEST_F(opened_test, handlers_run_for_their_type_and_report_type_name_and_path_from_the_right)
{
    handler("", "", "any");
    handler("TEXT", "", "text");
    struct row {
        uint32_t type;
        std::vector<std::string> reports;
    };
    const std::string full = path_of("f.txt");
    for (const row &r : {row{kTEXT, {"text.type symbol TEXT", "text.file symbol f.txt", "text.path symbol " + full,
                                     "any.type symbol TEXT", "any.file symbol f.txt", "any.path symbol " + full}},
                         row{kJSON, {"any.type symbol JSON", "any.file symbol f.txt", "any.path symbol " + full}}}) {
        zov_test::g_port_log.clear();
        EXPECT_EQ(opened_load("f.txt", path_, r.type), 1);
        EXPECT_TRUE(zov_test::g_port_log.empty()) << "the report waits for the main thread's queue";
        sched_dequeue();
        EXPECT_EQ(zov_test::g_port_log, r.reports);
    }
}

TEST_F(opened_test, only_handlers_of_other_types_run_nothing_and_bang_repeats_the_record)
{
    void *text = handler("TEXTFILE", "", "text");
    EXPECT_EQ(opened_load("a.json", path_, kJSON), 0);
    const std::string full = path_of("b.txt");
    EXPECT_EQ(opened_load("b.txt", path_, kTEXT), 1) << "the first four characters are the type";
    sched_dequeue();
    zov_test::g_port_log.clear();
    object_method(text, gensym("bang"));
    EXPECT_EQ(zov_test::g_port_log,
              (std::vector<std::string>{"text.type symbol TEXT", "text.file symbol b.txt",
                                        "text.path symbol " + full}));
}

TEST_F(opened_test, without_handlers_a_default_one_is_made_and_a_freed_handler_leaves_the_list)
{
    void *h = handler("TEXT", "", "text");
    object_free(h);
    handlers_.clear();
    zov_test::g_port_log.clear();
    EXPECT_EQ(opened_load("c.txt", path_, kJSON), 1) << "the default handler takes every type";
    sched_dequeue();
    EXPECT_TRUE(zov_test::g_port_log.empty()) << "the freed handler did not run";
}

TEST_F(opened_test, a_patcher_that_cannot_be_found_is_posted_and_the_report_still_follows)
{
    handler("TEXT", "missing-viewer", "absent");
    {
        zov_test::console_capture console;
        EXPECT_EQ(opened_load("d.txt", path_, kTEXT), 1);
        std::vector<std::string> texts = console.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "can't open missing-viewer"), texts.end());
    }
    sched_dequeue();
    EXPECT_EQ(zov_test::g_port_log.size(), 3u) << "the report still follows";
}

TEST_F(opened_test, assist_texts)
{
    void *h = handler("", "", "any");
    char s[512];
    struct row {
        long m, a;
        const char *text;
    };
    for (const row &r : {row{1, 0, " bang Reports Opened Filename and Type"}, row{2, 0, " Pathname"},
                         row{2, 1, " Filename"}, row{2, 2, " Four-character Type Code"}}) {
        s[0] = 0;
        opened_assist(static_cast<t_opened *>(h), nullptr, r.m, r.a, s);
        EXPECT_STREQ(s, r.text);
    }
}

}
