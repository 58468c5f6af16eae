/*
 * Drives the undo manager's recovery log: recorded moves of a box go onto the undo stack, a queued
 * task writes them to a file, and a second patcher with equal box ids reads that file back. What
 * the log holds depends on the serial number of the last save: commands above it are replayed
 * forwards, and commands undone below it are replayed as undos. A test that restores first sets
 * the box and the saved serial number, then names the log, and loads it last. Each move encodes
 * its serial number in the box's position, so a rectangle tells which command ran last.
 */
#include "tests/ui/editing/editing_fixture.h"

#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "support/log_files.h"
#include "ui/editing/editing_services.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/atomarray.h"
#include "zov/attr.h"

#include <ctime>
#include <fstream>

namespace {

using namespace zov_test;

class undo_log_test : public editing_test {
protected:
    // n recorded moves of the box, one step each, to x = 100 + step serial.
    void steps(t_object *box, int n)
    {
        for (int i = 0; i < n; ++i) {
            // The serial number of the coming command is the top one plus 1, so five steps on a
            // new controller carry the numbers 1 to 5 and leave the box at x 105.
            const double x = 100 + static_cast<double>(jpatchercontroller_topserialnumber(controller()) + 1);
            set_rect(box, x, 10, 50, 20, 1);
        }
    }
    std::string log_text()
    {
        // The log is written from the low-priority queue, so the queue has to run before the name
        // and the file are read. Some tests call this helper for that effect alone.
        pump_low_priority_queue();
        t_symbol *name = jpatchercontroller_getlogfilename(controller());
        return *name->s_name ? read_file(std::string(jpatchercontroller_logfolder()) + name->s_name) : "";
    }
    // The serial numbers of a stack in the log, in order.
    std::vector<long> serials(const std::string &json, const char *stack)
    {
        t_dictionary *d = dictionary_fromjson(json.c_str());
        std::vector<long> out;
        t_object *undo = nullptr;
        if (d && dictionary_getdictionary(d, gensym("undo"), &undo) == ERR_NONE) {
            long ac = 0;
            t_atom *av = nullptr;
            t_object *arr = nullptr;
            // A stack that is not in the log leaves the count at zero, so the result is empty and
            // not an error.
            if (dictionary_getatomarray(reinterpret_cast<t_dictionary *>(undo), gensym(stack), &arr) == ERR_NONE)
                atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &ac, &av);
            for (long i = 0; i < ac; ++i) {
                t_atom_long s = 0;
                dictionary_getlong(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym("serialnumber"), &s);
                out.push_back(static_cast<long>(s));
            }
        }
        // The atoms belong to the dictionary, so it is freed only after the numbers have been
        // copied out.
        if (d)
            object_free(d);
        return out;
    }
    // A second patcher with the same box ids, as a reopened file gives.
    struct reopened {
        // Has to be declared before the box: members are initialised in order of declaration, and
        // the box is made in this patcher.
        patcher_fixture fixture;
        t_object *box;
        reopened() : box(&fixture.make_at("edbox", 10, 10)->b_ob) {}
        t_object *controller() const { return jpatcher_get_controller(fixture.patcher()); }
    };
};

TEST_F(undo_log_test, the_log_holds_exactly_the_commands_since_the_save_and_goes_when_they_meet)
{
    t_object *b = box_at(10, 10);
    steps(b, 5);
    object_method(patcher(), gensym("clean"));
    EXPECT_EQ(log_text(), "");
    EXPECT_TRUE(recovery_logs().empty());
    steps(b, 2);
    const std::string json = log_text();
    // The save was at 5, so only the two later commands are in the log, with the top of the stack
    // first.
    EXPECT_EQ(serials(json, "undostack"), (std::vector<long>{7, 6}));
    EXPECT_EQ(json.find("redostack"), std::string::npos);
    const std::string name = jpatchercontroller_getlogfilename(controller())->s_name;
    EXPECT_EQ(recovery_logs(), std::vector<std::string>{name});
    EXPECT_EQ(name.rfind("stack-", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
    // Two undos lead from 7 back to the saved 5. Nothing separates the patcher from its file then,
    // and the log is deleted.
    jpatchercontroller_undo(controller());
    jpatchercontroller_undo(controller());
    EXPECT_EQ(log_text(), "");
    EXPECT_TRUE(recovery_logs().empty());
    // Undone past the save: the redo stack's commands, top first.
    jpatchercontroller_undo(controller());
    jpatchercontroller_undo(controller());
    // The patcher now stands at 3, two commands below the save. The redo stack also holds 6 and 7,
    // but they lie above the save and are left out.
    EXPECT_EQ(serials(log_text(), "redostack"), (std::vector<long>{4, 5}));
}

TEST_F(undo_log_test, a_restored_patcher_replays_the_commands_made_after_its_save)
{
    t_object *b = box_at(10, 10);
    steps(b, 5);
    object_method(patcher(), gensym("clean"));
    steps(b, 2);
    log_text();
    t_symbol *name = jpatchercontroller_getlogfilename(controller());
    {
        reopened r;
        const t_rect saved{105, 10, 50, 20};
        jbox_set_patching_rect(r.box, &saved);
        // The saved number tells the replay where this patcher stands. With the box at 105 and the
        // number 5, the commands 6 and 7 are run and the box ends at 107.
        jpatcher_setsavedserialnumber(r.fixture.patcher(), 5);
        ASSERT_EQ(jpatchercontroller_setlogfilename(r.controller(), name), 0);
        undomanager_loadfromlogfile(jpatchercontroller_getundomanager(r.controller()));
        EXPECT_EQ(rect_of(r.box), (t_rect{107, 10, 50, 20}));
        EXPECT_EQ(jpatchercontroller_topserialnumber(r.controller()), 7);
        jpatchercontroller_undo(r.controller());
        jpatchercontroller_undo(r.controller());
        EXPECT_EQ(rect_of(r.box), saved);
        // Back at the saved state: the empty undo stack stands for it.
        EXPECT_EQ(jpatchercontroller_topserialnumber(r.controller()), 5);
        EXPECT_FALSE(jpatchercontroller_canundo(r.controller()));
        // Two stacks already hold commands: a log is never merged in.
        jpatchercontroller_redo(r.controller());
        undomanager_loadfromlogfile(jpatchercontroller_getundomanager(r.controller()));
        EXPECT_EQ(rect_of(r.box), (t_rect{106, 10, 50, 20}));
    }
}

TEST_F(undo_log_test, a_log_undone_past_the_save_replays_as_undos_and_reads_unsaved)
{
    t_object *b = box_at(10, 10);
    steps(b, 5);
    object_method(patcher(), gensym("clean"));
    // Two undos after the save at 5 leave the patcher at 3, so the log holds the commands 4 and 5
    // as redo entries.
    jpatchercontroller_undo(controller());
    jpatchercontroller_undo(controller());
    log_text();
    t_symbol *name = jpatchercontroller_getlogfilename(controller());
    reopened r;
    const t_rect saved{105, 10, 50, 20};
    jbox_set_patching_rect(r.box, &saved);
    object_attr_setlong(r.fixture.patcher(), gensym("cansave"), 1);
    jpatcher_setsavedserialnumber(r.fixture.patcher(), 5);
    ASSERT_EQ(jpatchercontroller_setlogfilename(r.controller(), name), 0);
    undomanager_loadfromlogfile(jpatchercontroller_getundomanager(r.controller()));
    // The box started at the saved 105, and undoing 5 and then 4 takes it to 103.
    EXPECT_EQ(rect_of(r.box), (t_rect{103, 10, 50, 20}));
    // The restored state lies below the save: not clean.
    EXPECT_EQ(jpatchercontroller_topserialnumber(r.controller()), 3);
    EXPECT_EQ(object_attr_getlong(r.fixture.patcher(), gensym("dirty")), 1);
    // Replayed undos go to the redo stack, so two redos lead back up to the save, where the
    // patcher reads clean again.
    jpatchercontroller_redo(r.controller());
    jpatchercontroller_redo(r.controller());
    EXPECT_EQ(rect_of(r.box), saved);
    EXPECT_EQ(object_attr_getlong(r.fixture.patcher(), gensym("dirty")), 0);
}

TEST_F(undo_log_test, logs_made_in_the_same_second_are_counted)
{
    // Log names depend on the current second, so a run that crosses into the next one proves
    // nothing and is repeated, at most three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Logs left by an earlier attempt could already hold the name and shift the count, so the
        // folder is emptied first.
        clear_recovery_logs();
        const std::time_t before = std::time(nullptr);
        patcher_fixture other;
        t_object *first = jpatchercontroller_new(patcher());
        t_object *second = jpatchercontroller_new(other.patcher());
        jpatchercontroller_createlogfile(first);
        jpatchercontroller_createlogfile(second);
        const std::string a = jpatchercontroller_getlogfilename(first)->s_name;
        const std::string b = jpatchercontroller_getlogfilename(second)->s_name;
        // Both names were copied into strings above, so the controllers can go before the clock is
        // checked, and a repeated attempt leaves none behind.
        jpatchercontroller_free(first);
        jpatchercontroller_free(second);
        if (std::time(nullptr) != before)
            continue; // crossed a second: try again
        // The count goes before the extension: the four characters of ".log" are cut off and
        // "[1].log" is added to what is left.
        EXPECT_EQ(b, a.substr(0, a.size() - 4) + "[1].log");
        // Freeing the controllers deleted their logs.
        EXPECT_TRUE(recovery_logs().empty());
        return;
    }
    FAIL() << "never two logs within one second";
}

TEST_F(undo_log_test, never_writes_or_reads_a_log)
{
    t_object *b = box_at(10, 10);
    steps(b, 1);
    log_text();
    t_symbol *name = jpatchercontroller_getlogfilename(controller());
    ASSERT_NE(*name->s_name, 0);
    // Switched off only after a log was written, so there is a file that could be read or
    // overwritten.
    undomanager_setcrashrecovery(0);
    EXPECT_EQ(undomanager_getcrashrecovery(), 0);
    reopened r;
    // The name is still accepted while recovery is off; it is the load that does nothing, so no
    // command can be undone.
    ASSERT_EQ(jpatchercontroller_setlogfilename(r.controller(), name), 0);
    undomanager_loadfromlogfile(jpatchercontroller_getundomanager(r.controller()));
    EXPECT_FALSE(jpatchercontroller_canundo(r.controller()));
    const std::string before = read_file(std::string(jpatchercontroller_logfolder()) + name->s_name);
    // Both controllers know the log's name and both record new commands. After the queue has run,
    // the folder still holds that one file with the same bytes.
    steps(r.box, 2);
    steps(b, 2);
    pump_low_priority_queue();
    EXPECT_EQ(recovery_logs(), std::vector<std::string>{name->s_name});
    EXPECT_EQ(read_file(std::string(jpatchercontroller_logfolder()) + name->s_name), before);
}

TEST_F(undo_log_test, a_rewrite_replaces_the_log_whole_and_leaves_nothing_beside_it)
{
    t_object *b = box_at(10, 10);
    steps(b, 1);
    // The comma expression runs the queue first, since the name is only known once the log has
    // been made.
    const std::string name = (log_text(), jpatchercontroller_getlogfilename(controller())->s_name);
    steps(b, 1);
    const std::string json = log_text();
    // The second write holds both commands in a single readable dictionary, so it replaced the
    // first text and was not added after it.
    EXPECT_EQ(serials(json, "undostack"), (std::vector<long>{2, 1}));
    EXPECT_EQ(recovery_logs(), std::vector<std::string>{name});
}

TEST_F(undo_log_test, only_plain_names_of_files_in_the_folder_are_recorded)
{
    {
        // The stream is a temporary and closes the file at the end of the statement, so
        // "present.log" exists before the names are tried.
        std::ofstream(std::string(jpatchercontroller_logfolder()) + "present.log") << "{}";
    }
    struct name_case {
        std::string name;
        long result;
    };
    // Names with a path in them are refused, and so is a plain name without a file in the folder.
    // The one accepted name comes last and is the one recorded when the loop ends.
    const std::vector<name_case> cases = {
        {"", -1}, {".", -1}, {"..", -1}, {"../present.log", -1}, {"sub/present.log", -1},
        {std::string(512, 'a'), -1}, {"absent.log", -1}, {"present.log", 0},
    };
    for (const name_case &c : cases)
        EXPECT_EQ(jpatchercontroller_setlogfilename(controller(), gensym(c.name.c_str())), c.result) << c.name;
    EXPECT_EQ(jpatchercontroller_getlogfilename(controller()), gensym("present.log"));
    // A refused name records nothing.
    EXPECT_EQ(jpatchercontroller_setlogfilename(controller(), gensym("..")), -1);
    EXPECT_EQ(jpatchercontroller_getlogfilename(controller()), gensym("present.log"));
}

t_symbol *no_label(t_symbol *)
{
    return nullptr;
}

// Answers the question whether a restore is under way with yes, for the services table below.
long restoring()
{
    return 1;
}

TEST_F(undo_log_test, a_restored_patcher_with_unsaved_changes_says_so)
{
    t_object *b = box_at(10, 10);
    // No command has been made yet, so there is nothing to report. The message needs both an
    // unsaved change and a restore in progress, and the three calls add these conditions one at a
    // time.
    jpatcher_notifyloadfinished_fun(patcher());
    EXPECT_EQ(jpatcher_obtrusiveerror_count(patcher()), 0);
    steps(b, 1);
    jpatcher_notifyloadfinished_fun(patcher()); // not restoring
    EXPECT_EQ(jpatcher_obtrusiveerror_count(patcher()), 0);
    const zov_editing::editing_services services{no_label, no_label, restoring, nullptr};
    zov_editing::editing_services_set(&services);
    jpatcher_notifyloadfinished_fun(patcher());
    // The table is a local variable, so it is taken out of use before the test returns and its
    // address becomes invalid.
    zov_editing::editing_services_set(nullptr);
    ASSERT_EQ(jpatcher_obtrusiveerror_count(patcher()), 1);
    const char *message = nullptr;
    t_symbol *id = nullptr;
    // Null pointers are passed for the fields that are not wanted; only the message and its id are
    // read.
    jpatcher_get_obtrusiveerror(patcher(), 0, nullptr, &message, nullptr, nullptr, nullptr, nullptr, &id);
    EXPECT_STREQ(message, "Unsaved changes were restored! Revert or undo to rollback.");
    EXPECT_EQ(id, gensym("unsaved_noshow"));
}

TEST_F(undo_log_test, a_replayed_log_makes_the_new_boxes_and_cords_again)
{
    t_object *b = box_at(10, 10);
    object_method(patcher(), gensym("clean"));
    t_dictionary *d = dictionary_fromjson(
        "{ \"box\" : { \"zovclass\" : \"edbox\", \"patching_rect\" : [ 10, 100, 50, 20 ] } }");
    t_atom a;
    atom_setobj(&a, d);
    jpatchercontroller_newobjects(controller(), 0x10, 1, &a);
    object_free(d);
    // The patcher has just these two boxes, so the new one is the neighbour of b on one side or
    // the other.
    t_object *made = jbox_get_nextobject(b) ? jbox_get_nextobject(b) : jbox_get_prevobject(b);
    ASSERT_NE(made, nullptr);
    jpatchercontroller_connectobjects(controller(), b, 0, made, 0, nullptr);
    log_text();
    t_symbol *name = jpatchercontroller_getlogfilename(controller());
    reopened r;
    // The original was saved before its first command, so a saved number of 0 makes the replay run
    // both commands, the new box and then the cord.
    jpatcher_setsavedserialnumber(r.fixture.patcher(), 0);
    ASSERT_EQ(jpatchercontroller_setlogfilename(r.controller(), name), 0);
    undomanager_loadfromlogfile(jpatchercontroller_getundomanager(r.controller()));
    // Found through the id of the original box, so the replay must give the new box the same id.
    // The cord command refers to its boxes by id as well.
    t_object *again = jpatcher_getboxfromid(r.fixture.patcher(), jbox_get_id(made));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rect_of(again), (t_rect{10, 100, 50, 20}));
    EXPECT_NE(jpatcher_getpatchline(r.fixture.patcher(), r.box, 0, again, 0), nullptr);
    // The first undo takes the cord away and the second the box, the reverse of the order in which
    // they were made.
    jpatchercontroller_undo(r.controller());
    jpatchercontroller_undo(r.controller());
    EXPECT_EQ(jpatcher_getboxfromid(r.fixture.patcher(), jbox_get_id(made)), nullptr);
}

}
