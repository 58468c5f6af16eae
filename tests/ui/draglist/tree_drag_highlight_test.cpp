// The tree view's drag highlights: with exclusive highlighting a drag onto a
// row shows only the row's outline, one between rows only the insertion line.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct row : juce::TreeViewItem {
    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return 20; }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &) override { return true; }
};

struct root_item : juce::TreeViewItem {
    bool mightContainSubItems() override { return true; }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &) override { return true; }
};

// Three rows of 20 pixels under a hidden root.
struct three_rows {
    explicit three_rows(bool exclusive)
    {
        for (int i = 0; i < 3; ++i)
            root.addSubItem(new row);
        tree.setSize(200, 100);
        tree.setIndentSize(0);
        tree.setDefaultOpenness(true);
        tree.setRootItemVisible(false);
        tree.setRootItem(&root);
        tree.setMutuallyExclusiveDragHighlighting(exclusive);
        // The rows' components are laid out asynchronously.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    ~three_rows() { tree.deleteRootItem(); }
    void move(int y) { tree.itemDragMove({"drag", &source, {50, y}}); }
    // The two highlights are the tree's always-on-top children: line, then outline.
    std::vector<juce::Component *> marks()
    {
        std::vector<juce::Component *> out;
        for (auto *c : tree.getChildren())
            if (c->isAlwaysOnTop())
                out.push_back(c);
        return out;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component source;
    root_item &root = *new root_item;
    juce::TreeView tree;
};

TEST(tree_drag_highlight, exclusive_highlighting_shows_one_mark_for_each_kind_of_drop)
{
    struct drop_case {
        bool exclusive;
        int y; // 30 is inside row 1, 21 in its upper quarter, 1 above row 0
        bool line;
        bool outline;
    };
    const drop_case cases[] = {
        {false, 30, true, true}, {false, 21, true, true}, {true, 30, false, true},
        {true, 10, false, true}, {true, 21, true, false}, {true, 1, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "exclusive " << c.exclusive << " y " << c.y);
        three_rows list(c.exclusive);
        ASSERT_EQ(list.tree.getItemAt(c.y), list.root.getSubItem(c.y / 20));
        list.move(c.y);
        auto marks = list.marks();
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_EQ(marks[0]->isVisible(), c.line);
        EXPECT_EQ(marks[1]->isVisible(), c.outline);
    }
}

TEST(tree_drag_highlight, moving_from_a_row_to_the_gap_above_it_swaps_the_marks)
{
    // The marks follow the pointer as it goes on and off a row.
    three_rows list(true);
    list.move(30);
    ASSERT_EQ(list.marks().size(), 2u);
    EXPECT_FALSE(list.marks()[0]->isVisible());
    list.move(21);
    EXPECT_TRUE(list.marks()[0]->isVisible());
    EXPECT_FALSE(list.marks()[1]->isVisible());
    list.move(30);
    EXPECT_FALSE(list.marks()[0]->isVisible());
    EXPECT_TRUE(list.marks()[1]->isVisible());
    list.tree.itemDragExit({"drag", &list.source, {50, 30}});
    EXPECT_TRUE(list.marks().empty());
}

}
