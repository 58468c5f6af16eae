// The built-in registration steps, in their fixed order, and the legacy
// constructors of "#N". The kernel is linked whole into every program, so
// the static initialiser below is kept and lists the constructors before
// main runs, ahead of the core building "#N".
#include "objects/control/common/internals.h"

#include "audio/midi/midi_objects.h"
#include "audio/midi/midiin_objects.h"
#include "audio/midi/midiseq.h"

#include "objects/control/system/error_listener.h"
#include "objects/control/expr/expr_object.h"
#include "objects/control/routing/gate.h"
#include "objects/control/expr/ifthen.h"
#include "objects/control/system/lifecycle_bangs.h"
#include "objects/control/routing/list_objects.h"
#include "objects/control/numbers/operator.h"
#include "objects/control/system/print.h"
#include "objects/control/numbers/random.h"
#include "objects/control/routing/routing_objects.h"
#include "objects/control/routing/send_receive.h"
#include "objects/control/common/small_objects.h"
#include "objects/control/routing/switch.h"
#include "objects/control/routing/through.h"
#include "objects/control/routing/value.h"
#include "objects/data/array_box.h"
#include "objects/data/dict_box.h"
#include "objects/data/string_box.h"

#include "core/object/classes/class_stubs.h"
#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zov_core_init.h"
#include "zov/class.h"
#include "zov/udp.h"
#include "zov/zovpcre.h"

#include <iterator>

namespace {

// One row of start-up work. zov_internals_init walks the rows in table order and runs those that
// have a function. Where a set-up needs arguments or more than one call, a lambda without captures
// stands in, because it converts to a plain function pointer.
struct registration_step {
    // A label passed to zov_startup_step beside fn; no row is looked up by it here.
    const char *name;
    void (*fn)(void); // null: not registered yet, for the reason given
    // Filled in where fn is null, and null in the rows that run.
    const char *pending;
};

constexpr const char *kData = "the data objects";

// The data objects are made by name only (their class pointers are read by
// their own constructors and methods, and by tests of an object's class
// that no object can pass before its class is set up), so their set-ups
// wait until one of these names is first looked up. In the order each
// set-up registers them.
constexpr class_stub_name kArrays[] = {
    {"nobox", "arrayobj_atomcache"}, {"nobox", "arrayobj_inlet"}, {"nobox", "arrayobj_outlet"},
    {"nobox", "stringobj_inlet"}, {"nobox", "stringobj_outlet"}, {"box", "array"}, {"nobox", "arraywrap"},
    {"box", "array.concat"}, {"box", "array.rotate"}, {"box", "array.reverse"}, {"box", "array.length"},
    {"box", "array.split"}, {"box", "array.iter"}, {"box", "array.foreach"}, {"box", "array.tolist"},
    {"box", "array.tosymbol"}, {"box", "array.tostring"}, {"box", "array.thin"}, {"box", "array.indexof"},
    {"box", "array.compare"}, {"box", "array.change"}, {"box", "array.index"}, {"box", "array.at"},
    {"box", "array.shuffle"}, {"box", "array.scramble"}, {"box", "array.subarray"}, {"box", "array.sub"},
    {"box", "array.slice"}, {"box", "array.remove"}, {"box", "array.union"}, {"box", "array.unique"},
    {"box", "array.sect"}, {"box", "array.indexmap"}, {"box", "array.wrap"}, {"box", "array.flatten"},
    {"box", "array.insert"}, {"box", "array.sort"}, {"box", "array.filter"}, {"box", "array.some"},
    {"box", "array.every"}, {"box", "array.map"}, {"box", "array.reduce"}, {"box", "array.push"},
    {"box", "array.pop"}, {"box", "array.shift"}, {"box", "array.unshift"}, {"box", "array.stream"},
    {"box", "array.tuplewise"}, {"box", "array.routepass"}, {"box", "array.group"}, {"box", "array.tobuffer"},
    {"box", "array.frombuffer"}, {"box", "array.fill"}, {"box", "array.random"}, {"box", "array.expr"},
    {"box", "array.min"}, {"box", "array.median"}, {"box", "array.zez"}, {"box", "array.mean"},
    {"box", "array.mode"}, {"box", "array.stddev"},
};

// Step 9 hands these three names to class_setup_waits with dictobj_initclass, so one set-up serves
// them all. A class which that set-up registers but which is not listed here would not bring the
// set-up in when its own name is looked up, so a new class needs its name added.
constexpr class_stub_name kDicts[] = {{"nobox", "yaml"}, {"box", "dict"}, {"nobox", "dictwrap"}};

// The MIDI objects: their classes wait, the scheduler's input hooks not.
constexpr class_stub_name kMidi[] = {
    {"box", "bendin"},  {"box", "bendout"},  {"box", "ctlin"},    {"box", "ctlout"},  {"box", "midiformat"},
    {"box", "midiin"},  {"box", "xmidiin"},  {"box", "notein"},   {"box", "noteout"}, {"box", "midiout"},
    {"box", "midiparse"}, {"box", "pgmin"}, {"box", "pgmout"},   {"box", "polyin"},  {"box", "polyout"},
    {"box", "rtin"},    {"box", "sysexin"},  {"box", "touchin"},  {"box", "touchout"},
};

// The value-passing classes at the head of kArrays come with whichever of
// the two set-ups runs first; each takes its stub's place.
constexpr class_stub_name kStrings[] = {
    {"box", "string"}, {"nobox", "stringwrap"}, {"box", "string.concat"}, {"box", "string.rotate"},
    {"box", "string.reverse"}, {"box", "string.length"}, {"box", "string.split"}, {"box", "string.iter"},
    {"box", "string.chars"}, {"box", "string.bytes"}, {"box", "string.utf8"}, {"box", "string.tosymbol"},
    {"box", "string.toarray"}, {"box", "string.tolist"}, {"box", "string.indexof"}, {"box", "string.compare"},
    {"box", "string.change"}, {"box", "string.index"}, {"box", "string.at"}, {"box", "string.substring"},
    {"box", "string.sub"}, {"box", "string.slice"}, {"box", "string.remove"}, {"box", "string.replace"},
    {"box", "string.replaceall"}, {"box", "string.startswith"}, {"box", "string.endswith"},
    {"box", "string.contains"}, {"box", "string.trim"}, {"box", "string.trimstart"}, {"box", "string.trimend"},
    {"box", "string.toupper"}, {"box", "string.tolower"}, {"box", "string.frombytes"}, {"box", "string.fromutf8"},
    {"box", "string.fromsymlist"}, {"box", "string.fromchars"}, {"box", "string.prepend"}, {"box", "string.append"},
    {"box", "string.passcmp"}, {"box", "string.regexp"}, {"box", "string.sprintf"}, {"box", "array.join"},
};

// One row per step, numbered from 1; the order is fixed.
constexpr registration_step kSteps[] = {
    {"absval_initclass", absval_initclass, nullptr}, // 1
    {"accum_initclass", accum_initclass, nullptr}, // 2
    {"active_initclass", active_initclass, nullptr}, // 3
    {"arrayobj_initclass", [] { class_setup_waits(arrayobj_initclass, kArrays, std::size(kArrays)); }, nullptr}, // 4
    {"bag_initclass", bag_initclass, nullptr}, // 5
    {"bangbang_initclass", bangbang_initclass, nullptr}, // 6
    {"change_initclass", change_initclass, nullptr}, // 7
    {"closebang_initclass", closebang_initclass, nullptr}, // 8
    {"dictobj_initclass", [] { class_setup_waits(dictobj_initclass, kDicts, std::size(kDicts)); }, nullptr}, // 9
    {"error_initclass", error_initclass, nullptr}, // 10
    {"expr_initclass", expr_initclass, nullptr}, // 11
    {"freebang_initclass", freebang_initclass, nullptr}, // 12
    {"gate_initclass", gate_initclass, nullptr}, // 13
    {"grab_initclass", grab_initclass, nullptr}, // 14
    {"ifthen_initclass", ifthen_initclass, nullptr}, // 15
    {"integer_initclass", integer_initclass, nullptr}, // 16
    {"zovpcre_init", zovpcre_init, nullptr}, // 17
    {"obj2_init", obj2_init, nullptr}, // 18
    {"pack_initclass", pack_initclass, nullptr}, // 19
    {"print_initclass", print_initclass, nullptr}, // 20
    {"random_initclass", random_initclass, nullptr}, // 21
    {"receive_initclass", receive_initclass, nullptr}, // 22
    {"route_initclass", route_initclass, nullptr}, // 23
    {"savebang_initclass", savebang_initclass, nullptr}, // 24
    {"select_initclass", select_initclass, nullptr}, // 25
    {"send_initclass", send_initclass, nullptr}, // 26
    {"stringobj_initclass", [] { class_setup_waits(stringobj_initclass, kStrings, std::size(kStrings)); },
     nullptr}, // 27
    {"stripnote_initclass", stripnote_initclass, nullptr}, // 28
    {"switch_initclass", switch_initclass, nullptr}, // 29
    {"through_initclass", through_initclass, nullptr}, // 30
    {"trigger_initclass", trigger_initclass, nullptr}, // 31
    {"unpack_initclass", unpack_initclass, nullptr}, // 32
    {"value_initclass", value_initclass, nullptr}, // 33
    {"zov_internals_midi_init",
     [] {
         // The classes are put off as in steps 4, 9 and 27; the size is taken from the table
         // itself, so a name added to kMidi needs no other change here.
         class_setup_waits(zov_internals_midi_classes, kMidi, std::size(kMidi));
         // Runs during start-up itself, so the hooks are in place even while no name in kMidi has
         // been looked up.
         midiin_installhooks();
     },
     nullptr}, // 34
    {"midiseq_initclass", midiseq_initclass, nullptr}, // 35
    {"textfile_initclass", nullptr, "the text document"}, // 36
    {"udp_init", [] { udp_init(); }, nullptr}, // 37
};
// Ties the table to its numbering: after a row is added or dropped the file does not compile until
// this count is changed, which is the moment to renumber the row comments as well. Row 36 counts
// although it has no function.
static_assert(sizeof kSteps / sizeof kSteps[0] == 37);

// Constructors that "#N" answers by name; setclock comes with the clock
// objects.
void add_legacy_constructors(t_class *c)
{
    // Both spellings reach the same constructor. real_new takes one double, so the type list names
    // a single float that may be left out, not a list of atoms.
    class_addmethod(c, fn_cast<method>(real_new), "f", ATOM_DEFAULT_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(real_new), "float", ATOM_DEFAULT_FLOAT, 0);
    // With ATOM_VARARGS the constructor is called with the message name, an atom count and the
    // atoms, the signature swap_new and fswap_new are declared with. fn_cast hides the real
    // signature from the compiler, so the type list and the function must be kept in agreement by
    // hand.
    class_addmethod(c, fn_cast<method>(select_new), "select", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(select_new), "sel", ATOM_VARARGS, 0);
    // stripnote_new has no parameters, so the type list is just its terminating 0.
    class_addmethod(c, fn_cast<method>(stripnote_new), "stripnote", 0);
    class_addmethod(c, fn_cast<method>(fswap_new), "fswap", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(swap_new), "swap", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(unpack_new), "unpack", ATOM_VARARGS, 0);
    // The string is what a message has to match, so this constructor answers to "seq" and not to
    // the name of its function.
    class_addmethod(c, fn_cast<method>(midiseq_new), "seq", ATOM_VARARGS, 0);
}

// The comma expression is there for its first half: initialising the constant makes the call that
// lists the hook, and true is merely the value left over. The hook is only recorded at this point;
// its constructors are added when it is later called with the class being built.
const bool s_listed = (register_class_registration_hook("#N", qnew_register_internals), true);

}

extern "C" {

// Runs the table from top to bottom through zov_startup_step. A step may count on those above it
// having been called, which is why rows are not to be reordered freely.
void zov_internals_init(void)
{
    // A plain flag without a lock: it guards against repeated calls, not against two threads
    // calling at the same moment.
    static bool done = false;
    if (done)
        return;
    // Set before the loop, so a step that leads back into this function returns at once and does
    // not start the table a second time.
    done = true;
    // Rows with a null fn are passed over silently; the steps after them still run.
    for (const registration_step &step : kSteps)
        if (step.fn)
            zov_startup_step(step.name, step.fn);
}

// The hook listed under "#N" by the static initialiser above. It adds methods to the class it is
// given and does not register that class; a null class is ignored.
void qnew_register_internals(t_class *c)
{
    if (c)
        add_legacy_constructors(c);
}

}
