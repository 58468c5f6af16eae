// The core-to-application tables besides the core table: every forwarder
// reaches its own slot and hands the slot's answer back, and the kernel's
// built-in answers stand while no table is registered.
#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/input_state_interface.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "core/object/interfaces/jed_interface.h"
#include "core/object/interfaces/jfont_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/textfield_interface.h"
#include "core/object/interfaces/wind_interface.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"

#include "support/kernel_fixture.h"
#include "support/sched_driver.h"
#include "zov/object.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Each slot of a recording table notes its number and answers a value made
// from it: 100 + slot for numbers, true for flags, 0x1000 + slot for pointers.
struct recorder {
    // Slot numbers in the order they were called. Nothing clears the list, so each block of the
    // test makes a fresh recorder and compares the whole list.
    std::vector<int> slots;

    // R defaults to void so that slots without a result can write just hit(1). For void no branch
    // below is compiled in, and the function ends after noting the slot.
    template <class R = void> R hit(int slot)
    {
        slots.push_back(slot);
        // The pointer is only a number in disguise and must not be dereferenced. Slot 3 gives
        // 0x1003, which is neither null nor equal to one of the fake arguments the test passes in,
        // such as 0x10 or 0x40.
        if constexpr (std::is_pointer_v<R>)
            return reinterpret_cast<R>(static_cast<uintptr_t>(0x1000 + slot));
        else if constexpr (std::is_same_v<R, bool>)
            return true;
        else if constexpr (std::is_arithmetic_v<R>)
            return static_cast<R>(100 + slot);
    }
};

// A forwarder call and the answer its slot gave, as a number (void ones
// answer 0 here and 0 is expected of them).
struct call {
    // The slot the forwarder is expected to reach. It goes into the wanted list and into the
    // failure message, and has no influence on the call itself.
    int slot;
    // Bringing each answer down to intptr_t lets one vector hold forwarders with different return
    // types.
    std::function<intptr_t()> run;
};

// The expected side of recorder::hit, so the two must change together. For example
// answer_of<short>(4) is 104 and answer_of<void *>(3) is 0x1003. A bool needs its own case ahead
// of the fallback: its slot answers true, which arrives here as 1 and not as 100 + slot.
template <class R> intptr_t answer_of(int slot)
{
    if constexpr (std::is_pointer_v<R>)
        return 0x1000 + slot;
    else if constexpr (std::is_same_v<R, bool>)
        return 1;
    else
        return 100 + slot;
}

// Only wraps the forwarder; nothing is called until expect_slots invokes run. The callable is
// copied into the closure, but what it captured by reference stays a reference, so the test's
// locals have to outlive the expect_slots call.
template <class F> call slot_call(int slot, F f)
{
    return {slot, [f] {
                using R = decltype(f());
                // The branch is picked at compile time from the forwarder's own return type, so a
                // forwarder declared with another kind of result than its slot would show up as a
                // wrong number.
                if constexpr (std::is_void_v<R>) {
                    f();
                    // std::function<intptr_t()> needs a value even from a void forwarder. The 0
                    // says nothing about the call; only the recorded slot proves that it got
                    // through.
                    return intptr_t{0};
                } else if constexpr (std::is_pointer_v<R>) {
                    return reinterpret_cast<intptr_t>(f());
                } else {
                    // Narrow integers, flags and doubles all widen or convert here. A double slot
                    // 2 answers 102.0, which becomes exactly 102, so its expected answer can be
                    // written as answer_of<long>(2).
                    return static_cast<intptr_t>(f());
                }
            }};
}

// Runs the calls against a registered recording table: each reaches its
// slot, in order, with the slot's own answer.
void expect_slots(recorder &rec, const std::vector<call> &calls, const std::vector<intptr_t> &answers)
{
    // The wanted order is taken from the calls themselves, so a caller lists each slot number
    // once, inside slot_call, and cannot let the two lists drift apart.
    std::vector<int> wanted;
    for (const call &c : calls)
        wanted.push_back(c.slot);
    // answers is read by the index of calls, so both lists must have the same length and order. A
    // mismatch is reported with its slot number and the loop goes on to the remaining calls.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].run(), answers[i]) << "slot " << calls[i].slot;
    // Comparing the complete lists catches a forwarder that reaches the wrong slot, reaches none,
    // or reaches a second one besides its own. For void forwarders this is the only check that can
    // fail, since their answer is 0 in any case.
    EXPECT_EQ(rec.slots, wanted);
}

template <class T> T *fake(uintptr_t n)
{
    // An address with nothing behind it. It serves as an argument only where the value is handed
    // on unread: the recording slots ignore their parameters, and a forwarder that looked inside
    // the object would most likely crash the test.
    return reinterpret_cast<T *>(n);
}

// The numbers given to hit are the test's own labels, counted from 0 in the order of the
// overrides. A new override needs a number no other slot of the same table uses, or the recorded
// list could no longer tell the two apart. The parameters are left unnamed because these tables
// check which slot is reached and what comes back, not the arguments.
class zovpatcher_rec final : public zovpatcher_interface, public recorder {
public:
    t_object *jmouse_getobject() override { return hit<t_object *>(0); }
    void jboxgroup_restorefromdictionary(t_object *, dictionary *) override { hit(1); }
    void jboxgroup_appendtodictionary(t_object *, dictionary *) override { hit(2); }
    void *jbox_invalidate_layer(t_object *, t_object *, t_symbol *) override { return hit<void *>(3); }
    void fillspec_getfillcolor_atposition(_fillspec *, double, _jrgba *) override { hit(4); }
    long appbuilder_logfile_forstandalonecopy(const char *, short, uint32_t) override { return hit<long>(5); }
    void *packages_getserverpackages() override { return hit<void *>(6); }
    void *snippet_file_to_dbid(const char *, short) override { return hit<void *>(7); }
    void templates_applyattributes(t_object *, t_symbol *) override { hit(8); }
    t_object *templates_loaddefault(t_symbol *) override { return hit<t_object *>(9); }
    void *recent_add(const char *, short, uint32_t, long) override { return hit<void *>(10); }
    void jgraphics_path_destroy(_jpath *) override { hit(11); }
    void jgraphics_destroy(_jgraphics *) override { hit(12); }
    long jdialog_showtext(const char *, const char *, long, const char **) override { return hit<long>(13); }
};

// The short results run from 100 to 106 and so survive the conversion to short unchanged, which
// matters because the expected values are computed as intptr_t.
class dialog_rec final : public interface_dialog, public recorder {
public:
    short open_dialog(char *, short *, uint32_t *, const uint32_t *, short) override { return hit<short>(0); }
    const char *saveas_promptset(const char *) override { return hit<const char *>(1); }
    void saveas_autoextension(bool) override { hit(2); }
    void saveas_setselectedtype(uint32_t) override { hit(3); }
    short saveasdialog_extended(char *, short *, uint32_t *, const uint32_t *, short) override { return hit<short>(4); }
    short saveasdialog_extended_filetypelist(char *, short *, _filetype *, _filetypelist *) override
    {
        return hit<short>(5);
    }
    short getfolder(short *) override { return hit<short>(6); }
    void dialog_setkey(uint32_t) override { hit(7); }
    void opendialog_pathset(short) override { hit(8); }
    void saveasdialog_pathset(short) override { hit(9); }
};

// Each slot here answers true, so the answers alone could not show that two keys were mixed up.
// The slot number noted by hit is what separates ShiftKeyDown, 2, from CmdKeyDown, 3.
class input_rec final : public input_state_interface, public recorder {
public:
    bool CmdPeriodDown() override { return hit<bool>(0); }
    bool OptionKeyDown() override { return hit<bool>(1); }
    bool ShiftKeyDown() override { return hit<bool>(2); }
    bool CmdKeyDown() override { return hit<bool>(3); }
    bool AnyKeyDown() override { return hit<bool>(4); }
    bool CurrentOptionKeysDown() override { return hit<bool>(5); }
    bool IsKeyDown(uint16_t) override { return hit<bool>(6); }
    bool CtrlKeyDown() override { return hit<bool>(7); }
    bool AlphaLockDown() override { return hit<bool>(8); }
    bool IsLeftMouseButtonDown() override { return hit<bool>(9); }
};

// Mixes all three kinds of answer: slot 1 gives a flag, slot 2 a number, and the others give
// nothing and are known only by their recorded numbers.
class jboxview_rec final : public interface_jboxview, public recorder {
public:
    void jboxview_cachejboxviewattributes(_jbox *, dictionary *) override { hit(0); }
    bool jboxview_can_display_containingview(_jbox *) override { return hit<bool>(1); }
    long jboxview_restorejboxviewattributes(_jbox *) override { return hit<long>(2); }
    void jboxview_updatescrollbars(_jbox *) override { hit(3); }
    void jboxview_notifybgcolor(_jbox *) override { hit(4); }
    void jboxview_dictionary_appendattributes(_jbox *, dictionary *) override { hit(5); }
};

class jed_rec final : public interface_jed, public recorder {
public:
    long jed_openfile(const char *, short) override { return hit<long>(0); }
    void *jed_binbuf(binbuf *) override { return hit<void *>(1); }
};

// Covers a pointer, a void and a double result. The double, 102.0, is a whole number, so it loses
// nothing when slot_call turns it into an integer.
class jfont_rec final : public interface_jfont, public recorder {
public:
    _jfont *jfont_create(const char *, long, long, double) override { return hit<_jfont *>(0); }
    void jfont_destroy(_jfont *) override { hit(1); }
    double jfont_get_heighttocharheightratio(_jfont *) override { return hit<double>(2); }
};

// Most of these slots return nothing and many share the signature of a lone t_object pointer, so a
// forwarder wired to its neighbour would still compile. The distinct numbers are what make such a
// mix-up visible.
class jpatcher_rec final : public interface_jpatcher, public recorder {
public:
    void jpatcher_error_obtrusive_owner(t_object *, t_object *, const char *, t_object *, long, const char *,
                                        const char *, t_symbol *) override
    {
        hit(0);
    }
    bool jpatcher_get_outletsdisabled(t_object *) override { return hit<bool>(1); }
    void jpatcher_set_outletsdisabled(t_object *, char) override { hit(2); }
    t_object *jpatcher_get_toppatcher(t_object *) override { return hit<t_object *>(3); }
    void jpatcher_workspace_zfd_restore(t_object *, hashtab *) override { hit(4); }
    void jpatcher_workspace_recoveredits(t_object *) override { hit(5); }
    void jpatcher_workspace_add(t_object *) override { hit(6); }
    void jpatcher_workspace_remove(t_object *) override { hit(7); }
    void jpatcher_toolbarmods_appendtodictionary(t_object *, dictionary *) override { hit(8); }
    void jpatcher_toolbarmods_fromdictionary(t_object *, dictionary *) override { hit(9); }
    void jpatcher_cleardependencies(t_object *) override { hit(10); }
    void jpatcher_cleardependencylist(t_object *) override { hit(11); }
    void *jpatcher_doappenddependencycachetodictionary(t_object *, dictionary *, long) override
    {
        return hit<void *>(12);
    }
    void *jpatcher_savedependencies(t_object *, dictionary *) override { return hit<void *>(13); }
    void *jpatcher_restoredependencies(t_object *, dictionary *) override { return hit<void *>(14); }
};

// Several neighbours have the same signature, such as mapping_delete and mapping_create, or
// newbank and editbank. Their answers differ by slot, 111 against 112 and 113 against 115, so a
// swap fails on the answer as well as on the recorded order.
class controller_rec final : public interface_jpatchercontroller, public recorder {
public:
    void jpatchercontroller_addsnapshot(t_object *, t_object *, dictionary *, long) override { hit(0); }
    void jpatchercontroller_replacesnapshot(t_object *, t_object *, t_symbol *, dictionary *) override { hit(1); }
    void jpatchercontroller_deletesnapshot(t_object *, t_object *, t_symbol *, long) override { hit(2); }
    void jpatchercontroller_movesnapshot(t_object *, t_object *, t_symbol *, long) override { hit(3); }
    void jpatchercontroller_namesnapshot(t_object *, t_object *, t_symbol *, t_symbol *, t_symbol *) override
    {
        hit(4);
    }
    void jpatchercontroller_autosavesnapshot(t_object *, t_object *, char) override { hit(5); }
    bool jpatchercontroller_insidetransaction(t_object *) override { return hit<bool>(6); }
    void *jpatchercontroller_wrapper_begin(t_object *, t_symbol *) override { return hit<void *>(7); }
    void *jpatchercontroller_wrapper_end(t_object *, long) override { return hit<void *>(8); }
    void jpatchercontroller_mapping_state(t_object *, dictionary *) override { hit(9); }
    long jpatchercontroller_mapping_update(t_object *, dictionary *, dictionary *) override { return hit<long>(10); }
    long jpatchercontroller_mapping_delete(t_object *, dictionary *, char) override { return hit<long>(11); }
    long jpatchercontroller_mapping_create(t_object *, dictionary *, char) override { return hit<long>(12); }
    long jpatchercontroller_parameterbanks_newbank(t_object *, t_object *, long, t_symbol *, long, t_atom *) override
    {
        return hit<long>(13);
    }
    long jpatchercontroller_parameterbanks_deletebank(t_object *, t_object *, long) override { return hit<long>(14); }
    long jpatchercontroller_parameterbanks_editbank(t_object *, t_object *, long, t_symbol *, long, t_atom *) override
    {
        return hit<long>(15);
    }
};

// The widest mix of result types among the recorders: numbers, a flag, and pointers to char, void,
// atomarray and t_object. The pointers differ by slot number alone, 0x1001, 0x1003, 0x100d and
// 0x100e.
class zovdb_rec final : public interface_zovdb, public recorder {
public:
    long zovdb_addfile(const char *, t_atom_long *) override { return hit<long>(0); }
    void *zovdb_addfolder(short) override { return hit<void *>(1); }
    void zovdb_enablenotifications(long) override { hit(2); }
    char *zovdb_pathname_conform(const char *, char *) override { return hit<char *>(3); }
    long zovdb_removefile(const char *) override { return hit<long>(4); }
    void zovdb_removefolder(short) override { hit(5); }
    void zovdb_transaction_start() override { hit(6); }
    void zovdb_transaction_end() override { hit(7); }
    void zovdb_update_setready(long) override { hit(8); }
    long zovdb_user_singleton_import(atomarray *) override { return hit<long>(9); }
    void zovdb_user_singleton_add(const char *) override { hit(10); }
    void zovdb_user_singleton_remove(const char *) override { hit(11); }
    bool zovdb_user_singleton_exists(const char *) override { return hit<bool>(12); }
    atomarray *zovdb_user_singleton_getall() override { return hit<atomarray *>(13); }
    t_object *zovdb_getlistener() override { return hit<t_object *>(14); }
    long zovdb_search(dictionary *, dictionary *) override { return hit<long>(15); }
};

// Slot 4 leaves its count and atoms parameters untouched, so with this table registered only the
// return value means anything. The clearing of the count is a matter for the built-in table and is
// checked in its own test.
class prefs_rec final : public interface_preferences, public recorder {
public:
    t_symbol *preferences_getdefaultfontname() override { return hit<t_symbol *>(0); }
    t_symbol *preferences_getsystemfontname() override { return hit<t_symbol *>(1); }
    double preferences_getdefaultfontsize() override { return hit<double>(2); }
    bool preferences_getdefaultjpatcherintegercoordinates() override { return hit<bool>(3); }
    long preferences_attr_gettemplate_enum(t_object *, t_object *, long *, t_atom **) override { return hit<long>(4); }
    t_object *preferences_define(const char *, const char *, const char *, const char *, const char *, long, method,
                                 method, long) override
    {
        return hit<t_object *>(5);
    }
    t_object *preferences_defineoption(const char *, const char *, const char *, char *, method, long) override
    {
        return hit<t_object *>(6);
    }
};

// The same idea with two short results, 100 and 104, around a long and two pointers; the two
// object makers, slots 2 and 3, answer 0x1002 and 0x1003.
class project_rec final : public interface_project, public recorder {
public:
    short project_getdefaultpotentialvol(bool) override { return hit<short>(0); }
    long project_object_locatefile(t_object *, char *, short *, uint32_t *, const uint32_t *, short, long) override
    {
        return hit<long>(1);
    }
    t_object *project_newfrompatcherdictionary(t_object *, dictionary *) override { return hit<t_object *>(2); }
    t_object *project_newfromdevicepatcher(t_symbol *, t_object *) override { return hit<t_object *>(3); }
    short project_getpackagepath(const char *) override { return hit<short>(4); }
};

// The layout slot has several out parameters and writes none of them, so the variables passed to
// it keep their values.
class textfield_rec final : public interface_textfield, public recorder {
public:
    long textfield_settext(_textfield *, const char *) override { return hit<long>(0); }
    void textfield_getlayoutinfo(_textfield *, long, double *, double *, long *, double *, double *) override
    {
        hit(1);
    }
    long textfield_sizeboxtofittext(_textfield *, t_symbol *, double, double) override { return hit<long>(2); }
};

// wind_quit only notes its number, so the test can call the quit forwarder without anything being
// shut down.
class wind_rec final : public interface_wind, public recorder {
public:
    short wind_advise_explain(t_object *, const char *, const char *, const char *, const char *,
                              const char *) override
    {
        return hit<short>(0);
    }
    void wind_clean(t_object *) override { hit(1); }
    void *wind_allclean() override { return hit<void *>(2); }
    void wind_quit() override { hit(3); }
};

class InterfaceTables : public ::testing::Test {
protected:
    // The kernel has to be running before the first test: the built-in answers are compared with
    // symbols from gensym, and the last test makes and frees a real object.
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(InterfaceTables, forwarders_reach_their_slots_and_pass_the_answers_back)
{
    // Four different small addresses, all below the 0x1000 where the recorded pointer answers
    // begin, so a forwarder that returned one of its arguments would not pass for one that
    // returned its slot's answer.
    auto *x = fake<t_object>(0x10);
    auto *d = fake<dictionary>(0x20);
    auto *s = fake<t_symbol>(0x30);
    auto *box = fake<_jbox>(0x40);
    // Real storage for the out parameters. The recording slots write to none of it; it only gives
    // the forwarders valid addresses to pass on.
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    long count = 0;
    t_atom *atoms = nullptr;
    double w = 0, h = 0;

    {
        zovpatcher_rec rec;
        // The table is registered before any call runs and taken out again at the end of the
        // block, while rec still exists. The kernel is handed a plain pointer to a local, so
        // leaving it registered would point later calls at a destroyed object. The checks in
        // between are EXPECTs, which do not return early, so a failed one does not skip the reset.
        // The blocks below follow the same pattern.
        zovpatcher_set_interface(&rec);
        // Slots 5 and 9 are not among the calls, so the recorded numbers jump from 4 to 6 and from
        // 8 to 10. A stray call to either would lengthen rec.slots and fail the comparison.
        expect_slots(rec,
                     {slot_call(0, [] { return zovpatcher_jmouse_getobject(); }),
                      slot_call(1, [&] { zovpatcher_jboxgroup_restorefromdictionary(x, d); }),
                      slot_call(2, [&] { zovpatcher_jboxgroup_appendtodictionary(x, d); }),
                      slot_call(3, [&] { return zovpatcher_jbox_invalidate_layer(x, nullptr, s); }),
                      slot_call(4, [&] { zovpatcher_fillspec_getfillcolor_atposition(nullptr, 0.5, nullptr); }),
                      slot_call(6, [] { return zovpatcher_packages_getserverpackages(); }),
                      slot_call(7, [] { return zovpatcher_snippet_file_to_dbid("a", 1); }),
                      slot_call(8, [&] { zovpatcher_templates_applyattributes(x, s); }),
                      slot_call(10, [] { return zovpatcher_recent_add("a", 1, 0, 0); }),
                      slot_call(11, [] { zovpatcher_jgraphics_path_destroy(nullptr); }),
                      slot_call(12, [] { zovpatcher_jgraphics_destroy(nullptr); }),
                      slot_call(13, [] { return zovpatcher_jdialog_showtext("m", "", 0, nullptr); })},
                     {answer_of<t_object *>(0), 0, 0, answer_of<void *>(3), 0, answer_of<void *>(6), answer_of<void *>(7), 0,
                      answer_of<void *>(10), 0, 0, answer_of<long>(13)});
        zovpatcher_set_interface(nullptr);
    }
    {
        dialog_rec rec;
        set_dialog_interface(&rec);
        // Ten calls and ten answers in slot order. The void ones, slots 2, 3 and 7 to 9, stand as
        // 0 in the answers, which keeps the two lists lined up by index.
        expect_slots(rec,
                     {slot_call(0, [&] { return interface_open_dialog(name, &path, &type, nullptr, 0); }),
                      slot_call(1, [] { return interface_saveas_promptset("p"); }),
                      slot_call(2, [] { interface_saveas_autoextension(true); }),
                      slot_call(3, [] { interface_saveas_setselectedtype(1); }),
                      slot_call(4, [&] { return interface_saveasdialog_extended(name, &path, &type, nullptr, 0); }),
                      slot_call(5, [&] {
                          return interface_saveasdialog_extended_filetypelist(name, &path, nullptr, nullptr);
                      }),
                      slot_call(6, [&] { return interface_getfolder(&path); }),
                      slot_call(7, [] { interface_dialog_setkey(2); }),
                      slot_call(8, [] { interface_opendialog_pathset(3); }),
                      slot_call(9, [] { interface_saveasdialog_pathset(3); })},
                     {answer_of<short>(0), answer_of<const char *>(1), 0, 0, answer_of<short>(4), answer_of<short>(5),
                      answer_of<short>(6), 0, 0, 0});
        set_dialog_interface(nullptr);
    }
    {
        input_rec rec;
        set_input_state_interface(&rec);
        // Both slots answer true, written here as 1. Two equal answers make the order of the
        // recorded slots, 2 and then 3, the part that tells them apart.
        expect_slots(rec, {slot_call(2, [] { return interface_ShiftKeyDown(); }),
                                slot_call(3, [] { return interface_CmdKeyDown(); })},
                     {1, 1});
        set_input_state_interface(nullptr);
    }
    {
        jboxview_rec rec;
        set_jboxview_interface(&rec);
        // The answers 0, 1, 102, 0, 0, 0: the 1 is slot 1's flag, and would be 101 if the
        // forwarder gave back a number in place of a bool.
        expect_slots(rec,
                     {slot_call(0, [&] { interface_jboxview_cachejboxviewattributes(box, d); }),
                      slot_call(1, [&] { return interface_jboxview_can_display_containingview(box); }),
                      slot_call(2, [&] { return interface_jboxview_restorejboxviewattributes(box); }),
                      slot_call(3, [&] { interface_jboxview_updatescrollbars(box); }),
                      slot_call(4, [&] { interface_jboxview_notifybgcolor(box); }),
                      slot_call(5, [&] { interface_jboxview_dictionary_appendattributes(box, d); })},
                     {0, 1, answer_of<long>(2), 0, 0, 0});
        set_jboxview_interface(nullptr);
    }
    {
        jed_rec rec;
        set_jed_interface(&rec);
        expect_slots(rec, {slot_call(0, [] { return interface_jed_openfile("a", 1); }),
                                slot_call(1, [] { return interface_jed_binbuf(nullptr); })},
                     {answer_of<long>(0), answer_of<void *>(1)});
        set_jed_interface(nullptr);
    }
    {
        jfont_rec rec;
        set_jfont_interface(&rec);
        // Slot 2's forwarder returns a double, yet the expected value is written for a long:
        // slot_call has already converted 102.0 to 102 by the time the two are compared.
        expect_slots(rec, {slot_call(0, [] { return interface_jfont_create("Lato", 0, 0, 12); }),
                                slot_call(1, [] { interface_jfont_destroy(nullptr); }),
                                slot_call(2, [] { return interface_jfont_get_heighttocharheightratio(nullptr); })},
                     {answer_of<_jfont *>(0), 0, answer_of<long>(2)});
        set_jfont_interface(nullptr);
    }
    {
        jpatcher_rec rec;
        set_jpatcher_interface(&rec);
        // Slot 1 is the one flag in this list, hence the bare 1 in second place. Eleven calls are
        // void, so for them the order of the slots is the whole test.
        expect_slots(
            rec,
            {slot_call(0, [&] { interface_jpatcher_error_obtrusive_owner(x, x, "m", x, 0, "", "", s); }),
             slot_call(1, [&] { return interface_jpatcher_get_outletsdisabled(x); }),
             slot_call(2, [&] { interface_jpatcher_set_outletsdisabled(x, 1); }),
             slot_call(3, [&] { return interface_jpatcher_get_toppatcher(x); }),
             slot_call(4, [&] { interface_jpatcher_workspace_zfd_restore(x, nullptr); }),
             slot_call(5, [&] { interface_jpatcher_workspace_recoveredits(x); }),
             slot_call(6, [&] { interface_jpatcher_workspace_add(x); }),
             slot_call(7, [&] { interface_jpatcher_workspace_remove(x); }),
             slot_call(8, [&] { interface_jpatcher_toolbarmods_appendtodictionary(x, d); }),
             slot_call(9, [&] { interface_jpatcher_toolbarmods_fromdictionary(x, d); }),
             slot_call(10, [&] { interface_jpatcher_cleardependencies(x); }),
             slot_call(11, [&] { interface_jpatcher_cleardependencylist(x); }),
             slot_call(12, [&] { return interface_jpatcher_doappenddependencycachetodictionary(x, d, 0); }),
             slot_call(13, [&] { return interface_jpatcher_savedependencies(x, d); }),
             slot_call(14, [&] { return interface_jpatcher_restoredependencies(x, d); })},
            {0, 1, 0, answer_of<t_object *>(3), 0, 0, 0, 0, 0, 0, 0, 0, answer_of<void *>(12), answer_of<void *>(13),
             answer_of<void *>(14)});
        set_jpatcher_interface(nullptr);
    }
    {
        controller_rec rec;
        set_jpatchercontroller_interface(&rec);
        // The list goes from slot 4 straight to slot 7, so the seventh answer belongs to slot 8,
        // not to slot 6. Calls and answers are paired by position in the list, never by slot
        // number.
        expect_slots(
            rec,
            {slot_call(0, [&] { interface_jpatchercontroller_addsnapshot(x, x, d, 0); }),
             slot_call(1, [&] { interface_jpatchercontroller_replacesnapshot(x, x, s, d); }),
             slot_call(2, [&] { interface_jpatchercontroller_deletesnapshot(x, x, s, 0); }),
             slot_call(3, [&] { interface_jpatchercontroller_movesnapshot(x, x, s, 1); }),
             slot_call(4, [&] { interface_jpatchercontroller_namesnapshot(x, x, s, s, s); }),
             slot_call(7, [&] { return interface_jpatchercontroller_wrapper_begin(x, s); }),
             slot_call(8, [&] { return interface_jpatchercontroller_wrapper_end(x, 0); }),
             slot_call(9, [&] { interface_jpatchercontroller_mapping_state(x, d); }),
             slot_call(10, [&] { return interface_jpatchercontroller_mapping_update(x, d, d); }),
             slot_call(11, [&] { return interface_jpatchercontroller_mapping_delete(x, d, 0); }),
             slot_call(12, [&] { return interface_jpatchercontroller_mapping_create(x, d, 0); }),
             slot_call(13, [&] { return interface_jpatchercontroller_parameterbanks_newbank(x, x, 0, s, 0, nullptr); }),
             slot_call(14, [&] { return interface_jpatchercontroller_parameterbanks_deletebank(x, x, 0); }),
             slot_call(15, [&] { return interface_jpatchercontroller_parameterbanks_editbank(x, x, 0, s, 0, nullptr); })},
            {0, 0, 0, 0, 0, answer_of<void *>(7), answer_of<void *>(8), 0, answer_of<long>(10), answer_of<long>(11),
             answer_of<long>(12), answer_of<long>(13), answer_of<long>(14), answer_of<long>(15)});
        set_jpatchercontroller_interface(nullptr);
    }
    {
        zovdb_rec rec;
        set_zovdb_interface(&rec);
        // Each slot from 0 to 15 is called once, so here position and slot number agree. The 1
        // near the end is the flag from user_singleton_exists, slot 12.
        expect_slots(rec,
                     {slot_call(0, [] { return interface_zovdb_addfile("/a", nullptr); }),
                      slot_call(1, [] { return interface_zovdb_addfolder(1); }),
                      slot_call(2, [] { interface_zovdb_enablenotifications(1); }),
                      slot_call(3, [&] { return interface_zovdb_pathname_conform("/a", name); }),
                      slot_call(4, [] { return interface_zovdb_removefile("/a"); }),
                      slot_call(5, [] { interface_zovdb_removefolder(1); }),
                      slot_call(6, [] { interface_zovdb_transaction_start(); }),
                      slot_call(7, [] { interface_zovdb_transaction_end(); }),
                      slot_call(8, [] { interface_zovdb_update_setready(1); }),
                      slot_call(9, [] { return interface_zovdb_user_singleton_import(nullptr); }),
                      slot_call(10, [] { interface_zovdb_user_singleton_add("/a"); }),
                      slot_call(11, [] { interface_zovdb_user_singleton_remove("/a"); }),
                      slot_call(12, [] { return interface_zovdb_user_singleton_exists("/a"); }),
                      slot_call(13, [] { return interface_zovdb_user_singleton_getall(); }),
                      slot_call(14, [] { return interface_zovdb_getlistener(); }),
                      slot_call(15, [&] { return interface_zovdb_search(d, d); })},
                     {answer_of<long>(0), answer_of<void *>(1), 0, answer_of<char *>(3), answer_of<long>(4), 0, 0, 0, 0,
                      answer_of<long>(9), 0, 0, 1, answer_of<atomarray *>(13), answer_of<t_object *>(14), answer_of<long>(15)});
        set_zovdb_interface(nullptr);
    }
    {
        prefs_rec rec;
        set_preferences_interface(&rec);
        // The default font size is a double and comes back as 102 like any number, while the
        // integer-coordinates flag in slot 3 comes back as 1.
        expect_slots(rec,
                     {slot_call(0, [] { return interface_preferences_getdefaultfontname(); }),
                      slot_call(1, [] { return interface_preferences_getsystemfontname(); }),
                      slot_call(2, [] { return interface_preferences_getdefaultfontsize(); }),
                      slot_call(3, [] { return interface_preferences_getdefaultjpatcherintegercoordinates(); }),
                      slot_call(4, [&] { return interface_preferences_attr_gettemplate_enum(x, x, &count, &atoms); }),
                      slot_call(5, [] {
                          return interface_preferences_define("p", "long", "P", "onoff", "C", 0, nullptr, nullptr, 0);
                      }),
                      slot_call(6, [] {
                          return interface_preferences_defineoption("p", "P", "C", nullptr, nullptr, 0);
                      })},
                     {answer_of<t_symbol *>(0), answer_of<t_symbol *>(1), answer_of<long>(2), 1, answer_of<long>(4),
                      answer_of<t_object *>(5), answer_of<t_object *>(6)});
        set_preferences_interface(nullptr);
    }
    {
        project_rec rec;
        set_project_interface(&rec);
        // name, path and type are passed by address to slot 1, which ignores them and answers 101.
        // The short results of slots 0 and 4 are expected as 100 and 104.
        expect_slots(rec,
                     {slot_call(0, [] { return interface_project_getdefaultpotentialvol(true); }),
                      slot_call(1, [&] {
                          return interface_project_object_locatefile(x, name, &path, &type, nullptr, 0, 0);
                      }),
                      slot_call(2, [&] { return interface_project_newfrompatcherdictionary(x, d); }),
                      slot_call(3, [&] { return interface_project_newfromdevicepatcher(s, x); }),
                      slot_call(4, [] { return interface_project_getpackagepath("p"); })},
                     {answer_of<short>(0), answer_of<long>(1), answer_of<t_object *>(2), answer_of<t_object *>(3),
                      answer_of<short>(4)});
        set_project_interface(nullptr);
    }
    {
        textfield_rec rec;
        set_textfield_interface(&rec);
        expect_slots(rec,
                     {slot_call(0, [] { return interface_textfield_settext(nullptr, "t"); }),
                      slot_call(1, [&] {
                          // w, h and count are each given as out parameters, w and h twice over.
                          // That is harmless because the recording slot writes nothing.
                          interface_textfield_getlayoutinfo(nullptr, 0, &w, &h, &count, &w, &h);
                      }),
                      slot_call(2, [&] { return interface_textfield_sizeboxtofittext(nullptr, s, 0, 10); })},
                     {answer_of<long>(0), 0, answer_of<long>(2)});
        set_textfield_interface(nullptr);
    }
    {
        wind_rec rec;
        set_wind_interface(&rec);
        // Slot 1 is left out, so the recorded order is 0, 2, 3 and the second answer is the
        // pointer 0x1002.
        expect_slots(rec,
                     {slot_call(0, [&] { return interface_wind_advise_explain(x, "m", "e", "a", "b", "c"); }),
                      slot_call(2, [] { return interface_wind_allclean(); }),
                      slot_call(3, [] { interface_wind_quit(); })},
                     {answer_of<short>(0), answer_of<void *>(2), 0});
        set_wind_interface(nullptr);
    }
}

TEST_F(InterfaceTables, a_table_registered_is_the_one_in_use_until_null_puts_the_built_in_one_back)
{
    dialog_rec rec;
    // Holds only if whoever registered a dialog table before has put null back, as the forwarder
    // test does at the end of its block.
    EXPECT_EQ(get_dialog_interface(), dialog_builtin_interface());
    set_dialog_interface(&rec);
    EXPECT_EQ(get_dialog_interface(), &rec);
    // Null does not leave the kernel without a table: it selects the built-in one, so forwarders
    // have something to call at any time.
    set_dialog_interface(nullptr);
    EXPECT_EQ(get_dialog_interface(), dialog_builtin_interface());
}

// The kernel's answers while the application has registered nothing:
// every dialog is cancelled, nothing is held, edits and searches fail,
// and nothing is found or made.
TEST_F(InterfaceTables, the_built_in_answers_report_nothing_done)
{
    char name[MAX_PATH_CHARS] = "";
    // Starts at 7 so that the check for 0 after interface_getfolder can only pass if the variable
    // was written.
    short path = 7;
    uint32_t type = 0;
    // Starts at 5 for the same reason: the template enumeration has to set it to 0 itself, and no
    // other call here takes its address.
    long count = 5;
    t_atom *atoms = nullptr;
    // Each row is arranged so that the expected answer is 0. Null pointers are cast to integers,
    // flags are false, and calls that report failure as -1 have 1 added: mapping_create answers -1
    // and its row holds 0. All the calls are made while the vector is built, before the first
    // check. A new row for a call that fails with -1 needs the + 1 too.
    const std::vector<std::pair<const char *, intptr_t>> rows{
        {"saveas_promptset", reinterpret_cast<intptr_t>(interface_saveas_promptset("p"))},
        {"ShiftKeyDown", interface_ShiftKeyDown()},
        {"CmdKeyDown", interface_CmdKeyDown()},
        {"jboxview_can_display_containingview", interface_jboxview_can_display_containingview(nullptr)},
        {"jed_binbuf", reinterpret_cast<intptr_t>(interface_jed_binbuf(nullptr))},
        {"jfont_create", reinterpret_cast<intptr_t>(interface_jfont_create("Lato", 0, 0, 12))},
        {"mapping_create", interface_jpatchercontroller_mapping_create(nullptr, nullptr, 0) + 1},
        {"mapping_update", interface_jpatchercontroller_mapping_update(nullptr, nullptr, nullptr) + 1},
        {"mapping_delete", interface_jpatchercontroller_mapping_delete(nullptr, nullptr, 0) + 1},
        {"newbank", interface_jpatchercontroller_parameterbanks_newbank(nullptr, nullptr, 0, nullptr, 0, nullptr) + 1},
        {"deletebank", interface_jpatchercontroller_parameterbanks_deletebank(nullptr, nullptr, 0) + 1},
        {"editbank", interface_jpatchercontroller_parameterbanks_editbank(nullptr, nullptr, 0, nullptr, 0, nullptr) + 1},
        {"zovdb_search", interface_zovdb_search(nullptr, nullptr) + 1},
        {"user_singleton_exists", interface_zovdb_user_singleton_exists("/a")},
        {"user_singleton_getall", reinterpret_cast<intptr_t>(interface_zovdb_user_singleton_getall())},
        {"preferences_define",
         reinterpret_cast<intptr_t>(interface_preferences_define("p", "long", "P", "onoff", "C", 0, nullptr, nullptr, 0))},
        {"project_newfrompatcherdictionary",
         reinterpret_cast<intptr_t>(interface_project_newfrompatcherdictionary(nullptr, nullptr))},
        {"project_getpackagepath", interface_project_getpackagepath("p")},
        {"wind_advise_explain", interface_wind_advise_explain(nullptr, "m", "e", "a", "b", "c")},
        {"packages_getserverpackages", reinterpret_cast<intptr_t>(zovpatcher_packages_getserverpackages())},
        {"snippet_file_to_dbid", reinterpret_cast<intptr_t>(zovpatcher_snippet_file_to_dbid("a", 1))},
        {"jdialog_showtext", zovpatcher_jdialog_showtext("m", "", 0, nullptr)},
        {"appbuilder_logfile_forstandalonecopy",
         zovpatcher_builtin_interface()->appbuilder_logfile_forstandalonecopy("a", 1, 0)},
    };
    for (const auto &[what, answer] : rows)
        EXPECT_EQ(answer, 0) << what;
    // The dialogs answer 0 for success, so a cancelled one is any other value and the check does
    // not pin down which. Callers must not read name, path or type as a choice in that case.
    EXPECT_NE(interface_open_dialog(name, &path, &type, nullptr, 0), 0) << "cancelled";
    EXPECT_NE(interface_saveasdialog_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_NE(interface_saveasdialog_extended_filetypelist(name, &path, nullptr, nullptr), 0);
    EXPECT_EQ(interface_getfolder(&path), -1);
    // The failed call also clears the path, so a caller that ignores the -1 does not go on with
    // the folder number it had before.
    EXPECT_EQ(path, 0);
    // The 0 returned here goes with an empty list: the count drops from 5 to 0, so a caller that
    // loops over the atoms does nothing.
    EXPECT_EQ(interface_preferences_attr_gettemplate_enum(nullptr, nullptr, &count, &atoms), 0);
    EXPECT_EQ(count, 0);
    // 1.0 leaves a size unchanged when it is multiplied or divided by the ratio. The exact
    // comparison of doubles is fine because the value is a constant that is represented exactly.
    EXPECT_EQ(interface_jfont_get_heighttocharheightratio(nullptr), 1.0);
    // gensym returns the same symbol for the same text, so comparing the two pointers compares the
    // font names.
    EXPECT_EQ(interface_preferences_getdefaultfontname(), gensym("Arial"));
    EXPECT_EQ(interface_preferences_getsystemfontname(), gensym("Lato Regular"));
    EXPECT_EQ(interface_preferences_getdefaultfontsize(), 12.0);
    EXPECT_NE(interface_zovdb_removefile("/a"), 0) << "nothing to remove";
    // With no table registered the path comes back as it was given. The buffer has MAX_PATH_CHARS
    // characters, so the call has room for any path it may write.
    EXPECT_STREQ(interface_zovdb_pathname_conform("/a/b", name), "/a/b");
    EXPECT_NE(interface_project_object_locatefile(nullptr, name, &path, &type, nullptr, 0, 0), 0);
}

// Anything but a patcher is its own top-level patcher and keeps its
// outlets-disabled switch in the built-in table.
TEST_F(InterfaceTables, the_built_in_patcher_table_keeps_the_switch_of_other_objects)
{
    // A real object and not a fake address, because the built-in table has to tell that it is no
    // patcher, and because it is freed at the end.
    t_object *x = zov_test::sched_test_object_new();
    EXPECT_EQ(interface_jpatcher_get_toppatcher(x), x);
    // The switch reads as off for an object that has never set it, so a missing entry and an
    // explicit 0 give the same answer.
    EXPECT_EQ(interface_jpatcher_get_outletsdisabled(x), 0);
    interface_jpatcher_set_outletsdisabled(x, 1);
    EXPECT_EQ(interface_jpatcher_get_outletsdisabled(x), 1);
    // Setting it back to 0 shows that the switch works both ways, and returns the object to its
    // first state before it is freed.
    interface_jpatcher_set_outletsdisabled(x, 0);
    EXPECT_EQ(interface_jpatcher_get_outletsdisabled(x), 0);
    object_free(x);
}

}
