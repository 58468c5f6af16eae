// The counters the patcher and box modules publish to the debug output:
// nothing reaches a table while its output is off, and each creation and
// free publishes the new count (and, for boxes, the bytes they take).
#include "core/object/interfaces/debug_interface.h"

#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class recording_table final : public debug_interface {
public:
    long isenabled() override
    {
        ++queries;
        return enabled;
    }
    t_zov_err setatoms(t_symbol *name, long ac, t_atom *av) override
    {
        EXPECT_EQ(ac, 1) << name->s_name;
        if (ac == 1 && atom_gettype(av) == ATOM_LONG)
            values[name->s_name].push_back(atom_getlong(av));
        return 0;
    }

    long enabled = 0;
    long queries = 0;
    std::map<std::string, std::vector<t_atom_long>> values;
};

class debug_interface_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::patcher_fixture warmup; // the kernel and the patcher class
        zov_test::content_box_classes();
        set_debug_interface(&table);
    }
    void TearDown() override { set_debug_interface(nullptr); }

    recording_table table;
};

TEST_F(debug_interface_test, nothing_is_published_while_the_output_is_off_or_without_a_table)
{
    {
        zov_test::patcher_fixture p;
        p.make("tplain");
    }
    EXPECT_TRUE(table.values.empty());
    EXPECT_GT(table.queries, 0);

    set_debug_interface(nullptr);
    table.enabled = 1;
    table.queries = 0;
    {
        zov_test::patcher_fixture p;
        p.make("tplain");
    }
    EXPECT_EQ(table.queries, 0);
    EXPECT_TRUE(table.values.empty());
}

TEST_F(debug_interface_test, patchers_and_boxes_publish_their_counts_on_each_change)
{
    table.enabled = 1;
    std::vector<t_atom_long> patchers, boxes, bytes;
    {
        zov_test::patcher_fixture p;
        patchers = table.values["jpatcher_instances"];
        ASSERT_EQ(patchers.size(), 1u);
        t_jbox *a = p.make("tplain");
        t_jbox *b = p.make("tplain");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const t_atom_long size = object_class(a)->c_size;
        object_free(b);
        boxes = table.values["jbox_instances"];
        bytes = table.values["jbox_bytecount"];
        ASSERT_EQ(boxes.size(), 3u);
        ASSERT_EQ(bytes.size(), 3u);
        EXPECT_EQ(boxes[1], boxes[0] + 1);
        EXPECT_EQ(boxes[2], boxes[0]);
        EXPECT_EQ(bytes[1], bytes[0] + size);
        EXPECT_EQ(bytes[2], bytes[0]);
    }
    // The patcher's free takes its last box and itself out.
    EXPECT_EQ(table.values["jbox_instances"].back(), boxes[0] - 1);
    EXPECT_EQ(table.values["jpatcher_instances"].back(), patchers[0] - 1);
}

}
