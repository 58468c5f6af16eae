// The drop-target base by direct calls: which drag messages reach a
// receiver for drags from inside the program, files and text; the hover
// timer; the keys and names of file drags.
#include "tests/ui/dragdrop/drag_test_support.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dragdrop/drag_recipient.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"

#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using strings = std::vector<std::string>;
using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A 200 by 100 component that is its own drop target. The receiver is borrowed and may be null,
// and the component itself is handed out as the drag reference.
struct test_recipient : juce::Component, DragRecipient {
    explicit test_recipient(t_object *r) : DragRecipient(this), target(r) { setBounds(0, 0, 200, 100); }
    t_object *getDragReceiver() override { return target; }
    void *getDragReference() override { return this; }
    t_object *target;
};

class drag_recipient_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init(0x20);
        ui_services_init();
    }
    void SetUp() override
    {
        receiver = drag_test_receiver_new();
        recipient = std::make_unique<test_recipient>(&receiver->ob);
    }
    // The order matters. The recipient points at the receiver, so it goes first; then the shared
    // drag is reset so that it lets go of the items and actions; only then are the receiver and
    // the source items freed.
    void TearDown() override
    {
        recipient.reset();
        jdrag_new();
        if (receiver)
            drag_test_receiver_free(receiver);
        for (t_object *o : sources)
            object_free(o);
    }
    // The details of the drag with one source item.
    juce::DragAndDropTarget::SourceDetails internal(int x = 3, int y = 4)
    {
        // Resets the shared drag, so details from an earlier call now stand for this new content.
        // The text made from the drag is what lets the recipient recognise it as one from inside
        // the program.
        t_object *drag = jdrag_new();
        t_object *item = drag_test_item_new("url", "a");
        sources.push_back(item);
        jdrag_addsource(drag, item, nullptr);
        return {juce::String(jdrag_tostring(drag)), nullptr, {x, y}};
    }
    // The drag as it stands, not reset.
    static t_object *the_drag() { return &zov_dragdrop::drag_existing()->ob; }

    // Set to null by a test whose receiver has freed itself, which TearDown checks.
    drag_test_receiver *receiver = nullptr;
    std::unique_ptr<test_recipient> recipient;
    // Items made for drags are owned here, not by the drag, and stay alive until TearDown.
    std::vector<t_object *> sources;
};

TEST_F(drag_recipient_test, interest_asks_acceptsdrag_then_couldacceptdrag)
{
    // "couldacceptdrag" is a second question, asked only after "acceptsdrag" says no; in the first
    // row it is never sent. The number in the log is the action count the receiver saw when asked.
    const struct {
        long accepts, could;
        bool interested;
        strings log;
    } cases[] = {
        {1, 0, true, {"acceptsdrag 0"}},
        {0, 1, true, {"acceptsdrag 0", "couldacceptdrag"}},
        {0, 0, false, {"acceptsdrag 0", "couldacceptdrag"}},
    };
    for (const auto &c : cases) {
        receiver->accepts = c.accepts;
        receiver->could = c.could;
        const auto details = internal();
        // A leftover action is planted before the question. The log still reads "acceptsdrag 0",
        // so the recipient clears old actions before it asks.
        jdrag_add(the_drag(), nullptr, S("old"), "old", nullptr);
        EXPECT_EQ(recipient->isInterestedInDragSource(details), c.interested);
        EXPECT_EQ(take_log(receiver), c.log);
    }
    // A refused internal drag is left with no actions.
    receiver->offers = 0;
    // The refusing answers of the last row above still apply here, now with a receiver that adds
    // no action of its own.
    EXPECT_FALSE(recipient->isInterestedInDragSource(internal()));
    EXPECT_EQ(jdrag_actioncount(the_drag()), 0);
}

TEST_F(drag_recipient_test, receivers_without_acceptsdrag_and_foreign_texts_get_nothing)
{
    // This receiver's class has the other drag messages but not "acceptsdrag", and that alone
    // rules it out for internal and file drags. The empty log shows that nothing else was sent
    // either.
    drag_test_receiver *mute = drag_test_receiver_new(false);
    test_recipient quiet(&mute->ob);
    EXPECT_FALSE(quiet.isInterestedInDragSource(internal()));
    EXPECT_FALSE(quiet.isInterestedInFileDrag({"/tmp/a"}));
    EXPECT_TRUE(take_log(mute).empty());
    drag_test_receiver_free(mute);

    test_recipient none(nullptr);
    EXPECT_FALSE(none.isInterestedInDragSource(internal()));
    // With no receiver there is nobody to tell, so the drop has to return without sending a
    // message.
    none.itemDropped(internal());

    // This text does not name the current drag, so interest is refused and even a direct enter and
    // drop send nothing to the receiver.
    const juce::DragAndDropTarget::SourceDetails foreign(juce::String("0x1234"), nullptr, {});
    EXPECT_FALSE(recipient->isInterestedInDragSource(foreign));
    recipient->itemDragEnter(foreign);
    recipient->itemDropped(foreign);
    EXPECT_TRUE(take_log(receiver).empty());
}

TEST_F(drag_recipient_test, a_drop_with_actions_is_dropped_and_without_fails)
{
    const auto details = internal(30, 40);
    // The component is moved away from the origin, yet the log shows 30 40: positions reach the
    // receiver relative to the component, without its own offset of 100, 50.
    recipient->setTopLeftPosition(100, 50);
    EXPECT_TRUE(recipient->isInterestedInDragSource(details));
    recipient->itemDragEnter(details);
    recipient->itemDropped(details);
    EXPECT_EQ(take_log(receiver), (strings{"acceptsdrag 0", "dragenter 30 40", "dragdrop 30 40"}));

    // Only the actions are removed. The same details now produce "dragfail" instead of "dragdrop",
    // so the outcome hangs on the action count at the moment of the drop.
    jdrag_clearactions(the_drag());
    recipient->itemDropped(details);
    EXPECT_EQ(take_log(receiver), (strings{"dragfail"}));
}

TEST_F(drag_recipient_test, an_enter_without_actions_re_offers_every_half_second)
{
    // Without an offered action the drag still has none when it enters, which is what starts the
    // timer.
    receiver->offers = 0;
    const auto details = internal();
    recipient->isInterestedInDragSource(details);
    recipient->itemDragEnter(details);
    // Drops the lines of the interest check and the enter, so what is counted next comes from the
    // timer alone.
    take_log(receiver);
    // Two lines are awaited to show that the timer repeats. 3000 ms leaves room for several
    // half-second ticks on a slow machine.
    pump_until([&] { return receiver->log->size() >= 2; }, 3000);
    const strings log = take_log(receiver);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("dragmove", 0), 0u);
    recipient->itemDragExit(details);
    EXPECT_EQ(take_log(receiver), (strings{"dragexit"}));
    // Longer than one half-second tick, so a timer still running after the exit would have logged
    // a line.
    pump_for(700);
    EXPECT_TRUE(take_log(receiver).empty());

    // An enter that gets actions starts no timer.
    receiver->offers = 1;
    recipient->isInterestedInDragSource(details);
    recipient->itemDragEnter(details);
    EXPECT_FALSE(recipient->isTimerRunning());
}

TEST_F(drag_recipient_test, a_receiver_that_asks_again_is_offered_the_drag_anew)
{
    const auto details = internal(5, 6);
    recipient->isInterestedInDragSource(details);
    take_log(receiver);
    receiver->askagain = 1;
    // The receiver sets the out argument of "dragmove" to 1, and the recipient asks "acceptsdrag"
    // again at once. The count is 0 although the first question had added an action, so the old
    // offer is cleared before the new one.
    recipient->itemDragMove(details);
    EXPECT_EQ(take_log(receiver), (strings{"dragmove 5 6", "acceptsdrag 0"}));
    receiver->askagain = 0;
    recipient->itemDragMove(details);
    EXPECT_EQ(take_log(receiver), (strings{"dragmove 5 6"}));
}

TEST_F(drag_recipient_test, file_keys_tell_lists_apart)
{
    t_symbol *k1 = nullptr, *k2 = nullptr, *k3 = nullptr;
    char isnew = 0;
    // Joined without a boundary, this list and the next would both read "/x/a/b". The key has to
    // keep the split between paths, or two files would pass for one.
    getFileDrag({"/x/a", "/b"}, &k1, &isnew);
    getFileDrag({"/x/a/b"}, &k2, &isnew);
    EXPECT_NE(k1, k2);
    getFileDrag({"/x/a", "/b"}, &k3, &isnew);
    EXPECT_EQ(k1, k3);
    // The key has a fixed length of 32 characters here, even for these short paths.
    EXPECT_EQ(std::string(k1->s_name).size(), 32u);
    // The same list keeps its drag until something else resets it.
    EXPECT_EQ(isnew, 1);
    // The key argument may be null when only the flag is wanted. Here the list matches the one
    // that set up the drag just before, so it is not new.
    getFileDrag({"/x/a", "/b"}, nullptr, &isnew);
    EXPECT_EQ(isnew, 0);
    jdrag_new();
    getFileDrag({"/x/a", "/b"}, nullptr, &isnew);
    EXPECT_EQ(isnew, 1);
}

TEST_F(drag_recipient_test, file_names_are_composed_and_cut_at_a_whole_character)
{
    long count = 0;
    t_atom *names = nullptr;
    // An empty list leaves the array pointer null, so there is nothing to free.
    makeFilenames({}, &count, &names);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);

    const std::string decomposed = "/tmp/cafe\xcc\x81.txt"; // e + combining acute
    // 1 + 2045 + 2 = 2048 bytes, one two-byte character too long. The result keeps 2046 bytes: the
    // last character goes as a whole, since half of it would be broken UTF-8.
    const std::string too_long = "/" + std::string(2045, 'a') + "\xc3\xa9";
    makeFilenames({juce::String::fromUTF8(decomposed.c_str()), juce::String::fromUTF8(too_long.c_str())}, &count,
                  &names);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(atom_getsym(names)->s_name, "/tmp/caf\xc3\xa9.txt");
    EXPECT_EQ(std::string(atom_getsym(names + 1)->s_name), "/" + std::string(2045, 'a'));
    sysmem_freeptr(names);
}

TEST_F(drag_recipient_test, a_refused_file_drag_gives_back_the_earlier_actions)
{
    receiver->accepts = 0;
    receiver->offers = 1;
    const juce::StringArray files{"/tmp/zov-none-a.txt"};
    // This first call only sets up the drag for the file. Its actions are then replaced by a
    // marker, so the next call meets the same list again.
    recipient->isInterestedInFileDrag(files);
    t_object *drag = the_drag();
    jdrag_clearactions(drag);
    jdrag_add(drag, nullptr, S("old"), "old", nullptr);
    // The receiver adds its own action and then refuses. One action must remain, so the receiver's
    // is taken off and the marker put back.
    EXPECT_FALSE(recipient->isInterestedInFileDrag(files));
    ASSERT_EQ(jdrag_actioncount(drag), 1);
    EXPECT_EQ(jdrag_getitemstring(drag, 0, 0, 0), std::string("/tmp/zov-none-a.txt"));
    receiver->accepts = 1;
    EXPECT_TRUE(recipient->isInterestedInFileDrag(files));
    EXPECT_EQ(jdrag_actioncount(drag), 1); // only the receiver's own
}

TEST_F(drag_recipient_test, a_dropped_file_found_in_its_own_folder_drops_as_its_bare_name)
{
    // The process id in the folder name keeps test runs going on at the same time apart.
    const auto folder = std::filesystem::temp_directory_path() / ("zov-drop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "other");
    for (const char *name : {"song.txt", "other/elsewhere.txt"})
        std::ofstream(folder / name) << "x";
    // Only the top folder is on the search path, not "other" beneath it.
    search_path_set({folder.string()});
    const std::string inside = (folder / "song.txt").string(), outside = (folder / "other/elsewhere.txt").string();
    // The receiver just logs the drop and runs no action, so the drag's strings can be read
    // afterwards.
    receiver->processes = 0;
    // The three outcomes in order: song.txt is found by its bare name in its own folder and
    // shrinks to it; elsewhere.txt is not found that way and keeps its full path; a file that does
    // not exist keeps its path too.
    const juce::StringArray files{juce::String(inside), juce::String(outside), "/nowhere/at/all.txt"};
    ASSERT_TRUE(recipient->isInterestedInFileDrag(files));
    recipient->filesDropped(files, 7, 8);
    t_object *drag = the_drag();
    EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 0), "song.txt");
    EXPECT_EQ(std::string(jdrag_getitemstring(drag, 1, 0, 0)), outside);
    EXPECT_STREQ(jdrag_getitemstring(drag, 2, 0, 0), "/nowhere/at/all.txt");
    // Unlike the internal drop tested above, a file drop is followed by "dragexit".
    EXPECT_EQ(take_log(receiver), (strings{"acceptsdrag 0", "dragdrop 7 8", "dragexit"}));
    std::filesystem::remove_all(folder);
}

TEST_F(drag_recipient_test, a_receiver_freed_by_its_file_drop_hears_no_exit)
{
    // The receiver deletes its log and itself during "dragdrop". An exit message after that would
    // reach freed memory, so the recipient has to notice that the receiver is gone.
    receiver->freesitself = 1;
    const juce::StringArray files{"/tmp/zov-none-b.txt"};
    ASSERT_TRUE(recipient->isInterestedInFileDrag(files));
    recipient->filesDropped(files, 1, 2);
    // Keeps TearDown from freeing it a second time.
    receiver = nullptr; // gone with its log
}

TEST_F(drag_recipient_test, dropped_text_becomes_a_colour_or_a_url_drag)
{
    // After "color: " come eight hex digits, alpha first: 80ff0000 is red at alpha 128 / 255.
    // Without the space the drag still has the colour role, but all four values are 0. An empty
    // colour list means the values are not checked.
    const struct {
        const char *text;
        const char *role;
        std::vector<double> colour;
    } cases[] = {
        {"color: ff00ff00", "color", {0, 1, 0, 1}},
        {"color:ff00ff00", "color", {0, 0, 0, 0}},
        {"color: 80ff0000", "color", {1, 0, 0, 128 / 255.0}},
        {"https://example.org/", "url", {}},
        {"object:metro", "object", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(recipient->isInterestedInTextDrag(c.text));
        t_object *drag = the_drag();
        ASSERT_EQ(jdrag_itemcount(drag), 1);
        EXPECT_EQ(jdrag_matchdragrole(drag, S(c.role), 0), 1);
        if (!c.colour.empty()) {
            long ac = 0;
            t_atom *av = nullptr;
            object_attr_getvalueof(jdrag_getobject(drag, 0), S("color"), &ac, &av);
            ASSERT_EQ(ac, 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(atom_getfloat(av + i), c.colour[static_cast<size_t>(i)], 1e-9) << i;
            sysmem_freeptr(av);
        }
    }
    // Makes the shared drag the URL one again, since the loop above ended on an object drag.
    recipient->isInterestedInTextDrag("https://example.org/");
    recipient->textDragEnter("https://example.org/", 9, 10);
    recipient->textDropped("https://example.org/", 11, 12);
    // The interest checks of the loop are in this log as well, so only its last two lines are
    // compared.
    const strings log = take_log(receiver);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "dragenter 9 10");
    EXPECT_EQ(log.back(), "dragdrop 11 12");
}

}
