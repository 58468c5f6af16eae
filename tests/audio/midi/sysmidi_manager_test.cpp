// The MIDI manager over the loopback driver: port names, letters and
// offsets, the lookups, the settings messages and their refusals, dynamic
// ports, kept settings of absent ports, the preference file and the listing.
#include "audio/midi/sysmidi.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/zov_receiver.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textpreferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// "updateobjects" as the manager sends it, recorded in place of the walk.
struct update_call {
    // The pointer is only compared, not followed, so a record may outlive the port it names. The
    // second member is 1 for an input and 0 for an output.
    t_midiportinfo *port;
    long input;
    bool operator==(const update_call &) const = default;
};
std::vector<update_call> s_updates;
std::vector<update_call> s_reassigned;
// SetUp empties the two lists but leaves this count running, so a test has to compare it with the
// value it had before.
long s_invalidated = 0;

void record_update(t_object *, t_midiportinfo *port, long input)
{
    s_updates.push_back({port, input});
}

void record_reassign(t_object *, t_midiportinfo *port, long input)
{
    s_reassigned.push_back({port, input});
}

void record_invalidate(t_object *)
{
    ++s_invalidated;
}

t_object *manager()
{
    return sysmidi_getinstance();
}

void send(const char *msg, std::vector<t_atom> atoms)
{
    // The atoms are taken by value because the call wants a pointer it may write through. An empty
    // vector gives a message without arguments.
    object_method_typed(manager(), sym(msg), static_cast<long>(atoms.size()), atoms.data(), nullptr);
}

// Message arguments: a symbol or a number.
t_atom A(const char *s)
{
    return zov_test::S(s);
}

t_atom N(long v)
{
    return zov_test::L(v);
}

std::vector<std::string> names(long input)
{
    std::vector<std::string> out;
    // The walk ends at the first position without a port. A port marked as deleted also gives
    // null, so a list read before the marked ports are removed would stop there.
    for (long i = 0; t_midiportinfo *p = sysmidi_indextoport(i, input); ++i)
        out.push_back(p->name->s_name);
    return out;
}

class sysmidi_manager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new temp_home;
        kernel_init();
        sysmidi_createinstance();
        // The recorders are added to the manager's own class before the loopback driver joins, so
        // messages caused by its ports are caught from the beginning.
        t_class *c = class_findbyname(sym("nobox"), sym("sysmidi"));
        class_addmethod(c, fn_cast<method>(record_update), "updateobjects", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(record_reassign), "reassignobjects", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(record_invalidate), "midisetup_invalidate", ATOM_PRIVATE, 0);
        zovloopmidi_add();
    }

    void SetUp() override
    {
        ASSERT_NE(zovloopmidi_driver(), nullptr);
        // The pair is looked up again for each test, and the assertions stop a test early if an
        // earlier one removed it.
        loop_in = sysmidi_nametoport(sym("loop"), 1);
        loop_out = sysmidi_nametoport(sym("loop"), 0);
        ASSERT_NE(loop_in, nullptr);
        ASSERT_NE(loop_out, nullptr);
        s_updates.clear();
        s_reassigned.clear();
        // One test makes the driver refuse deletion. Setting the answer back here keeps that from
        // reaching the next test.
        zovloopmidi_setdeleteanswer(1);
    }

    // Every port but the "loop" pair goes; letters and offsets back to 0.
    void TearDown() override
    {
        for (long input = 0; input < 2; ++input) {
            t_midiportinfo **ports = nullptr;
            // The array is a copy that must be freed. Ports are first marked and then removed
            // together, so no pointer in it goes stale during the walk.
            long n = sysmidi_getindexedports(input, &ports);
            for (long i = 0; i < n; ++i)
                if (ports[i] != loop_in && ports[i] != loop_out)
                    ports[i]->deleted = 1;
            sysmem_freeptr(ports);
            sysmidi_deletemarked(input);
        }
        for (t_midiportinfo *p : {loop_in, loop_out}) {
            p->abbrev = 0;
            p->offset = 0;
            p->enabled = 1;
        }
        // Mapping goes through the manager and not straight into the field, because it also counts
        // the outputs with mapping on. Writing the field would leave that count wrong for the next
        // test.
        sysmidi_domappingenable(loop_out, 0, 0);
        sysmidi_domappingenable(loop_in, 1, 1);
        // Settings kept for ports that never came would otherwise be applied to a port of the same
        // name in a later test.
        sysmidi_purge_missing();
    }

    t_midiportinfo *port(const char *name, long input)
    {
        // The port is enabled and saved but does not count as created by the user. Its name may
        // come out with a number if the direction already has one like it.
        return sysmidi_createport(sysmidi_uniqueid(), nullptr, sym(name), zovloopmidi_driver(), input,
                                  SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
    }

    static temp_home *home;
    t_midiportinfo *loop_in = nullptr;
    t_midiportinfo *loop_out = nullptr;
};

temp_home *sysmidi_manager::home = nullptr;

TEST_F(sysmidi_manager, the_driver_makes_a_loop_pair_with_fresh_ids)
{
    EXPECT_EQ(names(1), std::vector<std::string>{"loop"});
    EXPECT_EQ(names(0), std::vector<std::string>{"loop"});
    EXPECT_GT(loop_in->id, 0);
    EXPECT_NE(loop_in->id, loop_out->id);
    // Without any setting, mapping is on for the input and off for the output. TearDown restores
    // these same values.
    EXPECT_EQ(loop_in->mapping, 1);
    EXPECT_EQ(loop_out->mapping, 0);
    EXPECT_EQ(sysmidi_hasdriver(), 1);
    EXPECT_EQ(sysmidi_usingdriver(), 1);
}

TEST_F(sysmidi_manager, duplicate_names_are_numbered_from_two)
{
    port("dup", 1);
    port("dup", 1);
    port("dup", 1);
    // Numbering looks at one direction only, so the first output called "dup" keeps its plain name
    // although three inputs have it.
    port("dup", 0);
    EXPECT_EQ(names(1), (std::vector<std::string>{"loop", "dup", "dup #2", "dup #3"}));
    EXPECT_EQ(names(0), (std::vector<std::string>{"loop", "dup"}));
}

TEST_F(sysmidi_manager, autosetup_gives_letters_and_offsets_by_position)
{
    t_midiportinfo *b = port("b", 1);
    t_midiportinfo *c = port("c", 1);
    t_midiportinfo *o = port("o", 0);
    long invalidated = s_invalidated;
    // Letters count from 1 and offsets grow by 16 for each position: the third input gets letter 3
    // and offset 2 * 16 = 32. Three inputs then make 48 channels and two outputs 32.
    send("autosetup", {});
    EXPECT_EQ((std::vector<long>{loop_in->abbrev, b->abbrev, c->abbrev}), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ((std::vector<long>{loop_in->offset, b->offset, c->offset}), (std::vector<long>{0, 16, 32}));
    EXPECT_EQ((std::vector<long>{loop_out->abbrev, o->abbrev, o->offset}), (std::vector<long>{1, 2, 16}));
    EXPECT_EQ(sysmidi_inchans(), 48);
    EXPECT_EQ(sysmidi_outchans(), 32);
    EXPECT_EQ(sysmidi_numinports(), 3);
    EXPECT_EQ(s_invalidated, invalidated + 1);
}

TEST_F(sysmidi_manager, letters_other_ports_have_are_refused_without_update)
{
    t_midiportinfo *b = port("b", 1);
    loop_in->abbrev = 2;
    // Positions count from 0, so 1 is port "b". Letter 2 belongs to the loop input, and the
    // request must change nothing.
    send("abbrev", {A("innum"), N(1), N(2)});
    EXPECT_EQ(b->abbrev, 0);
    send("portabbrev", {A("innum"), A("b"), N(2)});
    EXPECT_EQ(b->abbrev, 0);
    // The port's own letter counts too.
    send("portabbrev", {A("innum"), A("loop"), N(2)});
    EXPECT_TRUE(s_updates.empty());
    // An output port may have the letter an input has.
    send("portabbrev", {A("outnum"), A("loop"), N(2)});
    EXPECT_EQ(loop_out->abbrev, 2);
    // Letter 0 stands for no letter and is not checked against other ports. It sends an update
    // even though the port had none, which is why "b" appears twice in the expected list.
    send("abbrev", {A("innum"), N(1), N(0)});
    send("portabbrev", {A("innum"), A("b"), N(5)});
    EXPECT_EQ(b->abbrev, 5);
    EXPECT_EQ(s_updates, (std::vector<update_call>{{loop_out, 0}, {b, 1}, {b, 1}}));
}

TEST_F(sysmidi_manager, offsets_are_set_unchecked_by_position_or_name)
{
    t_midiportinfo *b = port("b", 1);
    send("offset", {A("innum"), N(1), N(7)});
    EXPECT_EQ(b->offset, 7);
    // The first word is compared with "innum", and this other word selects the outputs. The input
    // of the same name must keep its offset.
    send("portoffset", {A("anything"), A("loop"), N(48)});
    EXPECT_EQ(loop_out->offset, 48);
    EXPECT_EQ(loop_in->offset, 0);
    // An unknown name changes nothing and sends no update, so the list below has only two entries.
    send("portoffset", {A("innum"), A("nosuch"), N(16)});
    EXPECT_EQ(s_updates, (std::vector<update_call>{{b, 1}, {loop_out, 0}}));
}

TEST_F(sysmidi_manager, enabling_calls_the_driver_with_the_previous_value)
{
    // The driver's log runs on across tests, so its present length marks where the entries of this
    // test begin.
    size_t before = zovloopmidi_enables().size();
    send("portenable", {A("loop"), N(0)});
    EXPECT_EQ(loop_in->enabled, 0);
    // The last argument chooses the direction, 1 for the output. Left out, as in the message
    // above, it means the input.
    send("portenable", {A("loop"), N(0), N(1)});
    EXPECT_EQ(loop_out->enabled, 0);
    // The first number is a position. The value 3 is stored as 1, so the field holds only on or
    // off.
    send("enable", {N(0), N(3)});
    EXPECT_EQ(loop_in->enabled, 1);
    send("outenable", {N(0), N(1)});
    EXPECT_EQ(loop_out->enabled, 1);
    std::vector<long> previous;
    for (size_t i = before; i < zovloopmidi_enables().size(); ++i)
        previous.push_back(zovloopmidi_enables()[i].previous);
    // Both ports were on when first switched off, giving 1 and 1, and off when switched on again,
    // giving 0 and 0.
    EXPECT_EQ(previous, (std::vector<long>{1, 1, 0, 0}));
    // "enable" and "outenable" send no update.
    EXPECT_EQ(s_updates, (std::vector<update_call>{{loop_in, 1}, {loop_out, 0}}));
}

TEST_F(sysmidi_manager, mapping_switches_count_mapped_outputs)
{
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
    send("mappingenable", {A("loop"), N(1), N(1)});
    // Sending the same setting twice checks that the count follows changes and not messages: it
    // must stay at 1.
    send("mappingenable", {A("loop"), N(1), N(1)});
    EXPECT_EQ(loop_out->mapping, 1);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
    // Without the last argument this is the input of the pair. The count covers outputs only and
    // therefore does not move.
    send("mappingenable", {A("loop"), N(0)});
    EXPECT_EQ(loop_in->mapping, 0);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
    send("mappingenable", {A("loop"), N(0), N(1)});
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
    // A mapped output that goes away leaves the count.
    t_midiportinfo *o = port("o", 0);
    sysmidi_domappingenable(o, 1, 0);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
    o->deleted = 1;
    // Removing the port must take it out of the count as well, otherwise mapping would seem to be
    // in use with no port left to apply it.
    sysmidi_deletemarked(0);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
}

TEST_F(sysmidi_manager, lookups_skip_marked_ports)
{
    t_midiportinfo *b = port("Big Keys", 1);
    b->abbrev = 2;
    b->offset = 16;
    b->data1 = 77;
    EXPECT_EQ(sysmidi_nametoport(sym("Big Keys"), 1), b);
    EXPECT_EQ(sysmidi_nametoport(sym("Big Keys"), 0), nullptr);
    // With the last argument set, the start of a name is enough and case does not matter, so "big
    // k" finds "Big Keys". With 0 the same text finds nothing.
    EXPECT_EQ(sysmidi_nametoport_flags(sym("big k"), 1, 1), b);
    EXPECT_EQ(sysmidi_nametoport_flags(sym("big k"), 1, 0), nullptr);
    EXPECT_EQ(sysmidi_idtoport(b->id, 1), b);
    EXPECT_EQ(sysmidi_idtoport(b->id, 0), nullptr);
    EXPECT_EQ(sysmidi_abbrevtoport(2, 1), b);
    EXPECT_EQ(sysmidi_offsettoport(16, 1), b);
    EXPECT_EQ(sysmidi_idtooffset(b->id, 1), 16);
    // An unknown number gives offset 0, which a real port may also have, so the result can't be
    // used to tell whether a port exists.
    EXPECT_EQ(sysmidi_idtooffset(12345, 1), 0);
    EXPECT_EQ(sysmidi_porttoindex(b, 1), 1);
    EXPECT_EQ(sysmidi_porttoindex(b, 0), -1);
    EXPECT_EQ(sysmidi_indextoname(1, 1), sym("Big Keys"));
    // Marking leaves the record in the list until the marked ports are removed. In between, the
    // lookups by name, number and letter must pass over it.
    b->deleted = 1;
    EXPECT_EQ(sysmidi_nametoport(sym("Big Keys"), 1), nullptr);
    EXPECT_EQ(sysmidi_idtoport(b->id, 1), nullptr);
    EXPECT_EQ(sysmidi_abbrevtoport(2, 1), nullptr);
    EXPECT_EQ(sysmidi_porttoindex(b, 1), -1);
    // Still found by key and by raw position, marked or not.
    EXPECT_EQ(sysmidi_data1toport(77, 1), b);
    EXPECT_EQ(sysmidi_indextoname(1, 1), sym("Big Keys"));
    EXPECT_EQ(sysmidi_indextoport(1, 1), nullptr);
}

TEST_F(sysmidi_manager, parseport_resolves_names_letters_and_falls_back)
{
    t_midiportinfo *b = port("keys", 1);
    b->abbrev = 2;
    struct row {
        const char *name;
        t_atom_long id;
        long letter, found;
    };
    // "b" is read as the second letter and finds the port that has it. "c" has no port and, like
    // an unknown name, falls back to the loop input with found at 0. "loop" gives the same port
    // but with found at 1.
    const row rows[] = {
        {"none", 0, 0, 0},
        {"all", 0, 0, 0},
        {"keys", b->id, 2, 1},
        {"b", b->id, 2, 1},
        {"c", loop_in->id, 0, 0},
        {"elsewhere", loop_in->id, 0, 0},
        {"loop", loop_in->id, 0, 1},
    };
    for (const row &r : rows) {
        // The starting value -7 is none of the expected results, so a call that left one of them
        // unwritten would fail the row.
        long letter = -7, found = -7;
        EXPECT_EQ(sysmidi_parseport(sym(r.name), 1, &letter, &found), r.id) << r.name;
        EXPECT_EQ(letter, r.letter) << r.name;
        EXPECT_EQ(found, r.found) << r.name;
    }
}

TEST_F(sysmidi_manager, dynamic_ports_are_made_by_the_named_driver)
{
    console_capture console;
    // With no driver named, the manager looks for "coremidi".
    send("createinport", {A("virt")});
    EXPECT_EQ(names(1), std::vector<std::string>{"loop"}); // "coremidi" is not loaded
    // The driver's name is matched without regard to case, as the capitals here show. The output
    // may share the name because each direction is searched separately.
    send("createinport", {A("virt"), A("ZOVLOOPMIDI")});
    send("createoutport", {A("virt"), A("zovloopmidi")});
    t_midiportinfo *v = sysmidi_nametoport(sym("virt"), 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->usercreated, 1);
    EXPECT_EQ(v->saved, 1);
    send("createinport", {A("virt"), A("zovloopmidi")});
    send("createinport", {});
    send("createinport", {N(3)});
    send("deleteinport", {});
    send("deleteinport", {N(3)});
    send("deleteinport", {A("nosuch")});
    // The driver now answers 0 to the request, so the port has to stay and no object may be told
    // to move to another one.
    zovloopmidi_setdeleteanswer(0);
    send("deleteinport", {A("virt")});
    EXPECT_EQ(sysmidi_nametoport(sym("virt"), 1), v);
    EXPECT_TRUE(s_reassigned.empty());
    zovloopmidi_setdeleteanswer(1);
    // This time the driver agrees. The port disappears and the reassign message carries its old
    // pointer, which the test only compares.
    send("deleteinport", {A("virt")});
    EXPECT_EQ(sysmidi_nametoport(sym("virt"), 1), nullptr);
    EXPECT_EQ(s_reassigned, (std::vector<update_call>{{v, 1}}));
    send("driver", {N(1)});
    send("inportinfo", {A("nosuch"), A("here")});
    send("outportinfo", {A("nosuch"), A("here")});
    // The messages come in the order of the requests above. Requests that succeed post nothing.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "sysmidi: createinport: no driver coremidi",
                                   "sysmidi: createinport: port virt already exists",
                                   "sysmidi: createinport: missing arguments",
                                   "sysmidi: createinport: bad arguments",
                                   "sysmidi: deleteinport: missing arguments",
                                   "sysmidi: deleteinport: bad arguments",
                                   "sysmidi: deleteinport: no port nosuch",
                                   "sysmidi: deleteinport: port virt cannot be deleted",
                                   "sysmidi_driver: bad message",
                                   "sysmidi: inportinfo: no port nosuch",
                                   "sysmidi: outportinfo: no port nosuch",
                               }));
}

void *plain_driver_new()
{
    // The class is found by name when an object is made, so it has to be registered before
    // object_new is called.
    return object_alloc(class_findbyname(gensym("nobox"), gensym("sysmidi_plain_driver")));
}

TEST_F(sysmidi_manager, a_driver_without_the_methods_is_refused)
{
    // A driver object of a class with no methods at all.
    static t_class *c = [] {
        // The static initializer registers the class on the first run only, so running the test
        // again in the same process does not register it twice.
        t_class *k = class_new("sysmidi_plain_driver", fn_cast<method>(plain_driver_new), nullptr,
                               sizeof(t_sysmididriver), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *plain = static_cast<t_sysmididriver *>(object_new(sym("nobox"), sym("sysmidi_plain_driver")));
    ASSERT_NE(plain, nullptr);
    t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, sym("plain"), plain, 1, 1);
    console_capture console;
    send("deleteinport", {A("plain")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"sysmidi: deleteinport: driver doesn't delete ports"});
    // The refused port is still in the list and points to the plain driver. It is given to the
    // loopback driver before that object is freed, so TearDown doesn't remove a port whose driver
    // is gone.
    p->driver = zovloopmidi_driver();
    object_free(plain);
    (void)c;
}

std::vector<t_atom> s_info;

void *info_receiver_new()
{
    return object_alloc(class_findbyname(gensym("nobox"), gensym("sysmidi_info_receiver")));
}

void info_receiver_infolist(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // The atoms belong to the sender and may not last beyond the call, so they are copied.
    s_info.assign(argv, argv + argc);
}

TEST_F(sysmidi_manager, inportinfo_describes_the_port_to_the_receiver)
{
    static t_class *c = [] {
        t_class *k = class_new("sysmidi_info_receiver", fn_cast<method>(info_receiver_new), nullptr, sizeof(t_object),
                               nullptr, 0);
        class_addmethod(k, fn_cast<method>(info_receiver_infolist), "infolist", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    ASSERT_NE(c, nullptr);
    auto *r = static_cast<t_object *>(object_new(sym("nobox"), sym("sysmidi_info_receiver")));
    // The manager is given only a name and finds the receiver through the object bound to that
    // symbol.
    sym("sysmidi_info_here")->s_thing = r;
    loop_out->abbrev = 3;
    loop_out->offset = 32;
    send("outportinfo", {A("loop"), A("sysmidi_info_here")});
    // The size is asserted first because the lines below read all eight positions.
    ASSERT_EQ(s_info.size(), 8u);
    EXPECT_EQ(atom_getsym(&s_info[0]), sym("loop"));
    EXPECT_EQ(atom_getsym(&s_info[1]), sym("zovloopmidi"));
    std::vector<t_atom_long> rest;
    for (size_t i = 2; i < 8; ++i)
        rest.push_back(atom_getlong(&s_info[i]));
    // After the two names come the port's number, its letter 3 and its offset 32 as set above,
    // then the 1 for enabled.
    EXPECT_EQ(rest, (std::vector<t_atom_long>{loop_out->id, 3, 32, 1, 0, 0}));
    // The binding is removed before the object is freed, so the symbol never points to freed
    // memory.
    sym("sysmidi_info_here")->s_thing = nullptr;
    object_free(r);
}

TEST_F(sysmidi_manager, settings_of_absent_ports_are_kept_until_they_come)
{
    t_symbol *md = sym("#MD");
    // While a driver is bound to "#MD", settings for a name that is not listed are kept. Without
    // that binding they are dropped.
    md->s_thing = zovloopmidi_driver();
    send("portoffset", {A("innum"), A("later"), N(16)});
    send("portabbrev", {A("innum"), A("later"), N(4)});
    send("portenable", {A("later"), N(1)});
    // This names the output "later", which does not exist, so the count of mapped outputs must
    // stay at 0 for now.
    send("mappingenable", {A("later"), N(1), N(1)});
    md->s_thing = nullptr;
    EXPECT_EQ(sysmidi_nametoport(sym("later"), 1), nullptr);
    EXPECT_EQ(names(1), std::vector<std::string>{"loop"});
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
    t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, sym("later"), zovloopmidi_driver(), 1, 5);
    // The new input takes the offset 16, the letter 4 and the enabled state that were sent before
    // it existed.
    EXPECT_EQ((std::vector<long>{p->offset, p->abbrev, p->enabled, p->mapping}), (std::vector<long>{16, 4, 1, 1}));
    // The kept record is gone: a second port of the name starts plain.
    p->deleted = 1;
    sysmidi_deletemarked(1);
    // The same name is made once more after the port is removed. Offset and letter must be 0,
    // since a kept record is used up by the first port that takes it.
    t_midiportinfo *q = sysmidi_createport(sysmidi_uniqueid(), nullptr, sym("later"), zovloopmidi_driver(), 1, 5);
    EXPECT_EQ((std::vector<long>{q->offset, q->abbrev}), (std::vector<long>{0, 0}));
    // An absent output's mapping counts once its port comes.
    md->s_thing = zovloopmidi_driver();
    send("mappingenable", {A("out later"), N(1), N(1)});
    md->s_thing = nullptr;
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
    sysmidi_createport(sysmidi_uniqueid(), nullptr, sym("out later"), zovloopmidi_driver(), 0, 5);
    EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
}

TEST_F(sysmidi_manager, settings_need_a_listed_port)
{
    // Position 9 is past the end, -1 is before the start and "nosuch" is not listed. With no
    // driver bound to "#MD" each is ignored, without an update or a kept setting.
    send("abbrev", {A("innum"), N(9), N(3)});
    send("offset", {A("innum"), N(-1), N(3)});
    send("portenable", {A("nosuch"), N(0)});
    send("enable", {N(9), N(0)});
    EXPECT_TRUE(s_updates.empty());
    EXPECT_EQ(loop_in->enabled, 1);
}

// The preferences folder, in the system's own form.
std::string prefs_folder()
{
    short prefs = 0;
    char where[2048] = "";
    // The folder is returned only if both calls succeed. Otherwise the text read later won't
    // match, and the test fails there.
    if (preferences_path(nullptr, 1, &prefs) != 0 || path_toabsolutesystempath(prefs, "", where) != 0)
        return "";
    return where;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(sysmidi_manager, the_preference_file_keeps_ports_in_order)
{
    // This port counts as created by the user, so the file gets a "createport" line for it ahead
    // of its settings. Ports the driver makes by itself have no such line.
    t_midiportinfo *v = sysmidi_createport(sysmidi_uniqueid(), nullptr, sym("virt"), zovloopmidi_driver(), 0, 7);
    loop_in->abbrev = 1;
    loop_out->offset = 16;
    v->abbrev = 2;
    // A port that is not marked as saved must leave no trace in the file, and its name is missing
    // from the expected text.
    sysmidi_createport(sysmidi_uniqueid(), nullptr, sym("unsaved"), zovloopmidi_driver(), 1, 1);
    t_symbol *md = sym("#MD");
    md->s_thing = zovloopmidi_driver();
    send("portoffset", {A("innum"), A("gone"), N(32)});
    md->s_thing = nullptr;
    zovloopmidi_addpair("extra");
    long stops = zovloopmidi_stop_count();
    // Stopping writes the preference file and stops the driver once. The settings above must
    // therefore be made before it.
    sysmidi_stop();
    EXPECT_EQ(zovloopmidi_stop_count(), stops + 1);
    std::string text = file_text(prefs_folder() + "/midi@zovloopmidi.txt");
    // Line ends may be stored as carriage returns, so they are made uniform before the comparison.
    std::replace(text.begin(), text.end(), '\r', '\n');
    // The order is inputs, outputs, settings of absent ports, then the driver's own lines. In
    // "portenable" and "mappingenable" the value comes first and the direction last, so "loop 0 1"
    // switches mapping off for the output.
    const std::string expected = "zov midi driverselect ;\n"
                                 "#SM portabbrev innum loop 1;\n"
                                 "#SM portoffset innum loop 0;\n"
                                 "#SM portenable loop 1 0;\n"
                                 "#SM mappingenable loop 1 0;\n"
                                 "#SM portabbrev innum extra 0;\n"
                                 "#SM portoffset innum extra 0;\n"
                                 "#SM portenable extra 1 0;\n"
                                 "#SM mappingenable extra 1 0;\n"
                                 "#SM portabbrev outnum loop 0;\n"
                                 "#SM portoffset outnum loop 16;\n"
                                 "#SM portenable loop 1 1;\n"
                                 "#SM mappingenable loop 0 1;\n"
                                 "#SM createport outnum virt;\n"
                                 "#SM portabbrev outnum virt 2;\n"
                                 "#SM portoffset outnum virt 0;\n"
                                 "#SM portenable virt 1 1;\n"
                                 "#SM mappingenable virt 0 1;\n"
                                 "#SM portabbrev outnum extra 0;\n"
                                 "#SM portoffset outnum extra 0;\n"
                                 "#SM portenable extra 1 1;\n"
                                 "#SM mappingenable extra 0 1;\n"
                                 "#SM portabbrev innum gone 0;\n"
                                 "#SM portoffset innum gone 32;\n"
                                 "#SM portenable gone 0 0;\n"
                                 "#SM mappingenable gone 1 0;\n"
                                 "#MD addpair extra;\n";
    EXPECT_EQ(text, expected);

    // Read back as the driver is added: the user-created port is made again
    // and takes its letter, the pair comes back, the settings return.
    v->deleted = 1;
    sysmidi_deletemarked(0);
    for (long input = 0; input < 2; ++input)
        if (t_midiportinfo *e = sysmidi_nametoport(sym("extra"), input)) {
            e->deleted = 1;
            sysmidi_deletemarked(input);
        }
    loop_in->abbrev = 0;
    loop_out->offset = 0;
    {
        zov_stand_in_scope zov;
        // The binding serves two purposes. It lets "#MD addpair" reach the driver, and it keeps
        // the settings of "extra", which stand earlier in the file than the line that makes the
        // pair.
        md->s_thing = zovloopmidi_driver();
        EXPECT_EQ(textpreferences_read("midi@zovloopmidi.txt", 0, 0), 0);
        md->s_thing = nullptr;
        EXPECT_EQ(zov_received(), std::vector<std::string>{"midi driverselect"});
    }
    EXPECT_EQ(loop_in->abbrev, 1);
    EXPECT_EQ(loop_out->offset, 16);
    t_midiportinfo *again = sysmidi_nametoport(sym("virt"), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->usercreated, 1);
    EXPECT_EQ(again->abbrev, 2);
    EXPECT_NE(sysmidi_nametoport(sym("extra"), 1), nullptr);
}

TEST_F(sysmidi_manager, the_listing_shows_every_record)
{
    loop_in->abbrev = 1;
    t_midiportinfo *b = port("b", 1);
    // Letter 1 is printed as "a". 27 is past the end of the alphabet and is printed as "-", the
    // same as a port without a letter.
    b->abbrev = 27;
    b->offset = 16;
    console_capture console;
    sysmidi_listinfo();
    char first[200], second[200], out[200];
    // Numbers differ from run to run, so the rows are built with the present ones. Positions are
    // printed from 1 and start again for the outputs.
    std::snprintf(first, sizeof first, " 1 -- loop (zovloopmidi) a 0 %ld 0", static_cast<long>(loop_in->id));
    std::snprintf(second, sizeof second, " 2 -- b (zovloopmidi) - 0 %ld 16", static_cast<long>(b->id));
    std::snprintf(out, sizeof out, " 1 -- loop (zovloopmidi) - 0 %ld 0", static_cast<long>(loop_out->id));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"input ports", first, second, "output ports", out}));
}

TEST_F(sysmidi_manager, sending_reaches_the_driver_of_the_port)
{
    // With the loop switched off the bytes are only logged at the output and do not come back as
    // input.
    zovloopmidi_setloopback(false);
    sysmidi_sendbytes(loop_out, 3, 0x90, 60, 100);
    // The count decides how many of the three bytes go out, so only 0xF8 is added here. The call
    // after it has no port and adds nothing.
    sysmidi_sendbytes(loop_out, 1, 0xF8, 0, 0);
    sysmidi_sendbytes(nullptr, 3, 0x90, 60, 100);
    zovloopmidi_setloopback(true);
    EXPECT_EQ(zovloopmidi_sent(loop_out), (std::vector<unsigned char>{0x90, 60, 100, 0xF8}));
}

TEST_F(sysmidi_manager, ports_open_once)
{
    // The count covers the whole process, and an earlier test may already have opened the ports.
    // That is why up to 1 is accepted here, while two more calls must still leave exactly 1.
    long opened = zovloopmidi_openports_count();
    sysmidi_openports(nullptr);
    sysmidi_openports(nullptr);
    send("driver", {A("nosuchmessage")});
    EXPECT_LE(opened, 1);
    EXPECT_EQ(zovloopmidi_openports_count(), 1);
}

}
