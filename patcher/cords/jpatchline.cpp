// Patch cords: making one from atoms or a "patchline" dictionary, plugging it
// into its outlet and inlet, the connection updates, disabling, colour, the
// cord dictionary and freeing.
#include "patcher/cords/jpatchline.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/instances/object.h"
#include "core/object/messages/outlet.h"
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/boxes/jbogus.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/styles/style_hooks.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Implements the cord class from creation to freeing. A cord keeps each port twice, as a number
// and as a pointer: jpatchline_plugin finds the pointers from the numbers, and the update
// functions find the numbers from the pointers after ports have shifted. Plugged and disabled are
// separate states, since a disabled cord keeps its ports but is absent from its outlet's list.
// Changes are reported through the patcher by linenotify. jpatchline_initclass must run before any
// cord is made or cast. The hook declared here stays null until drawing code installs it.
void (*jpatchline_drawing_free)(t_jpatchline *x, bool all) = nullptr;

namespace {

// Set as the last step of jpatchline_initclass. Until then jpatchline_cast answers null for any
// object.
t_class *s_jpatchline_class = nullptr;

// Used for attributes that report ends, ports and computed values. Writing those directly would
// put the cord out of step with its outlet's list.
constexpr long kReadOnly = 0x202;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_jbox *box_of(t_object *o)
{
    return reinterpret_cast<t_jbox *>(o);
}

void linenotify(t_jpatchline *x, t_symbol *what)
{
    jpatcher_linenotify(x->l_patcher, &x->l_ob, what);
}

// The methods a cord's free calls, as zgetfn finds them on the cord class,
// found again when the class or the method count changes: every cord freed
// calls three. Null for a cord with methods of its own.
struct free_methods {
    t_class *c;
    t_atom_long generation;
    method cancelanimations, eventprobe_stop, endprobe;
};

// Each thread keeps a single slot, so no lock is needed, and a later call on the same thread may
// refill what the returned pointer shows.
const free_methods *free_methods_of(t_jpatchline *x)
{
    t_class *c = object_class(&x->l_ob);
    if (!c || (c->c_flags & CLASS_FLAG_INSTANCE_METHODS))
        return nullptr;
    thread_local free_methods m{};
    t_atom_long generation = class_methods_generation();
    // The generation is compared as well as the class, because a method added to the same class
    // later would leave these pointers out of date.
    if (m.c != c || m.generation != generation)
        m = {c, generation, zgetfn(x, JBOX_SYM("cancelanimations")), zgetfn(x, JBOX_SYM("eventprobe_stop")),
             zgetfn(x, JBOX_SYM("endprobe"))};
    return &m;
}

// object_method(x, s) through the method found already, when there is one.
void cord_method(t_jpatchline *x, const free_methods *m, method free_methods::*which, t_symbol *s)
{
    // A null entry, either because there is no cache or because the class lacks the method, falls
    // back to the ordinary message call.
    if (method fn = m ? m->*which : nullptr)
        call_as_message(fn, x, nullptr);
    else
        object_method(x, s);
}

// The colour of cords without one of their own. It is read from the patcher at each call, so such
// cords follow a change of the default. The fixed grey serves when the owner is not a patcher.
t_jrgba patcher_cordcolor(t_jpatchline *x)
{
    t_jpatcher *p = jpatcher_cast(x->l_patcher);
    return p ? p->p_default_plcolor : t_jrgba{0.8, 0.8, 0.8, 0.9};
}

bool same_color(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool pexo(t_jpatchline *x)
{
    t_jpatcher *p = jpatcher_cast(x->l_patcher);
    return p && p->p_classnamespace == JBOX_SYM("pexo");
}

// Walks outward through the nested contexts. Looking at the innermost alone would miss a load,
// since jpatchline_patchlineupdate opens a context of its own before it asks.
bool loading()
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING)
            return true;
    return false;
}

// A method of the cord's without arguments, called as object_method calls
// it; found once per class, since every cord a load makes calls a few.
void *own_method(t_jpatchline *x, t_symbol *s)
{
    method m = zgetfn_remembered(&x->l_ob, s);
    return m ? call_as_message(m, x, nullptr) : nullptr;
}

// An end of a cord: a box named by id or scripting name, or a box object.
// An end given as an object: a box of the patcher (a caller's cord), or a
// document's name kept as a string. Anything else a document holds there
// (a dictionary, say) names no box.
t_object *end_object(t_object *patcher, t_object *o, t_symbol **name)
{
    t_jpatcher *p = jpatcher_cast(patcher);
    if (!o || !p)
        return nullptr;
    // Being in the patcher's own list is what makes an object a valid end, so a box of another
    // patcher is refused.
    if (p->p_boxes && linklist_objptr2index(p->p_boxes, o) >= 0)
        return o;
    if (object_classname(o) == gensym("string"))
        if (const char *text = string_getptr(reinterpret_cast<t_string *>(o)))
            *name = gensym(text);
    return nullptr;
}

// Resolves an end in steps: a box object is taken as it is; a name goes through the patcher's name
// changes, then is tried as an id, then as a scripting name.
t_object *end_box(t_object *patcher, const t_atom *a)
{
    t_symbol *name = nullptr;
    if (atom_gettype(a) == ATOM_SYMBOL)
        name = atom_getsym(a);
    else if (atom_gettype(a) != ATOM_OBJECT)
        return nullptr;
    else if (t_object *box = end_object(patcher, static_cast<t_object *>(atom_getobj(a)), &name))
        return box;
    if (!name)
        return nullptr;
    t_jpatcher *p = jpatcher_cast(patcher);
    // Names may have been replaced since the cord was written. If p_namechanges maps "obj-3" to
    // "obj-12", a cord saved with "obj-3" looks for "obj-12"; a name without an entry is kept.
    if (p && p->p_namechanges && dictionary_entry_total(p->p_namechanges) > 0) {
        t_symbol *renamed = nullptr;
        if (dictionary_getsym(p->p_namechanges, name, &renamed) == ERR_NONE && renamed)
            name = renamed;
    }
    // The id wins when one box's id equals another's scripting name.
    if (t_object *b = jpatcher_getboxfromid(patcher, name))
        return b;
    return jpatcher_getnamedbox(patcher, name);
}

struct cord_end {
    t_object *box = nullptr;
    t_atom_long index = 0;
    bool given = false;
};

// Fewer than two atoms give an end with no box. That count may be zero or negative, which is how a
// missing destination arrives from jpatchline_new.
cord_end read_end(t_object *patcher, long ac, const t_atom *av)
{
    cord_end e;
    if (ac < 2 || !av)
        return e;
    e.box = end_box(patcher, av);
    e.index = atom_getlong(av + 1);
    e.given = e.box != nullptr;
    return e;
}

// What a cord's dictionary holds, read in one ordered walk: the atoms of its
// two ends and which of the optional keys are there. The saved document is
// cold by the time cords are made (every box comes first), and a hashed
// lookup per key would walk its buckets again for each, mostly to miss.
enum cord_key : unsigned {
    KEY_SOURCE = 1u << 0,
    KEY_DESTINATION = 1u << 1,
    KEY_HIDDEN = 1u << 2,
    KEY_MIDPOINTS = 1u << 3,
    KEY_DISABLED = 1u << 4,
    KEY_COLOR = 1u << 5,
    KEY_SAVED_ATTR_ATTRIBUTES = 1u << 6,
    KEY_WATCHPOINT_ID = 1u << 7,
    KEY_WATCHPOINT_FLAGS = 1u << 8,
};

// The atom pointers come from the dictionary's entries and are not freed here, so read them before
// the dictionary changes.
struct cord_dictionary {
    unsigned present = 0;
    long source_ac = 0, destination_ac = 0;
    t_atom *source_av = nullptr, *destination_av = nullptr;

    bool has(unsigned key) const { return (present & key) != 0; }
};

// Symbols are unique per name, so comparing pointers is enough. The table is filled on the first
// call, and a key not in it gives 0, which sets no bit.
unsigned cord_key_of(t_symbol *key)
{
    static const struct {
        t_symbol *name;
        unsigned bit;
    } keys[] = {
        {gensym("source"), KEY_SOURCE},
        {gensym("destination"), KEY_DESTINATION},
        {gensym("hidden"), KEY_HIDDEN},
        {gensym("midpoints"), KEY_MIDPOINTS},
        {gensym("disabled"), KEY_DISABLED},
        {gensym("color"), KEY_COLOR},
        {gensym("saved_attribute_attributes"), KEY_SAVED_ATTR_ATTRIBUTES},
        {gensym("watchpoint_id"), KEY_WATCHPOINT_ID},
        {gensym("watchpoint_flags"), KEY_WATCHPOINT_FLAGS},
    };
    for (const auto &k : keys)
        if (k.name == key)
            return k.bit;
    return 0;
}

// The ends' atoms come as dictionary_getatoms gives them: string objects
// become symbols in the dictionary itself.
cord_dictionary read_cord_dictionary(t_dictionary *d)
{
    cord_dictionary c;
    auto visit = +[](t_dictionary_entry *e, cord_dictionary *c) {
        unsigned bit = cord_key_of(dictionary_entry_getkey(e));
        c->present |= bit;
        if (bit == KEY_SOURCE)
            dictionary_entry_getvalues(e, &c->source_ac, &c->source_av);
        else if (bit == KEY_DESTINATION)
            dictionary_entry_getvalues(e, &c->destination_ac, &c->destination_av);
    };
    dictionary_funall(d, fn_cast<method>(visit), &c);
    return c;
}

// jpatcher_lines.cpp trusts an outlet's list to show missing cords only while this count is zero,
// so each increase needs exactly one decrease, on enabling or on freeing.
void count_disabled(t_jpatchline *x, long change)
{
    if (t_jpatcher *p = jpatcher_cast(x->l_patcher))
        p->p_disabledlines += change;
}

void set_outlet_off_for_pexo(t_jpatchline *x)
{
    if (x->l_outlet && pexo(x))
        outlet_enable(x->l_outlet, 0);
}

// Takes the patcher, then either a dictionary or the atoms source, outlet, destination, inlet.
// Both forms end in the same checks, connection and linking. Any refusal before the allocation
// leaves nothing to undo.
void *jpatchline_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return nullptr;
    auto *patcher = static_cast<t_object *>(atom_getobj(argv));
    if (!patcher) {
        object_error(nullptr, "jpatchline_new: missing patcher");
        return nullptr;
    }
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    cord_end src, dst;
    cord_dictionary saved;
    if (d) {
        saved = read_cord_dictionary(d);
        if (saved.has(KEY_SOURCE))
            src = read_end(patcher, saved.source_ac, saved.source_av);
        if (saved.has(KEY_DESTINATION))
            dst = read_end(patcher, saved.destination_ac, saved.destination_av);
    } else {
        src = read_end(patcher, argc - 1, argv + 1);
        // With three values (patcher, source, outlet) the count here is 0, so the cord starts out
        // pending, with no destination.
        dst = read_end(patcher, argc - 3, argv + 3);
    }
    // A box with 2 outlets accepts 0 and 1 and refuses 2. Bogus boxes are let through, because
    // jpatchline_plugin makes their missing ports on demand.
    if (src.box && !jbox_get_bogus(src.box) && src.index >= jbox_numoutlets(box_of(src.box))) {
        object_error(src.box, "%s", str_tr("patchcord outlet out of range: deleting patchcord"));
        return nullptr;
    }
    // One end may be missing when the cord comes from atoms, never when it comes from a
    // dictionary, as the two checks below enforce.
    if (!src.box && !dst.box)
        return nullptr;
    if (d && !src.box) {
        object_error(dst.box, "%s", str_tr("patchcord source not found: deleting patchcord"));
        return nullptr;
    }
    if (d && !dst.box) {
        object_error(src.box, "%s", str_tr("patchcord destination not found: deleting patchcord"));
        return nullptr;
    }
    // Negative numbers pass the range test above, so they are stopped here.
    if ((src.box && src.index < 0) || (dst.box && dst.index < 0))
        return nullptr;

    auto *x = static_cast<t_jpatchline *>(object_alloc(s_jpatchline_class));
    if (!x)
        return nullptr;
    x->l_patcher = patcher;
    x->l_box1 = src.box;
    x->l_outletnum = src.index;
    x->l_box2 = dst.box;
    x->l_inletnum = dst.index;
    jpatchline_emptytrail(x);
    x->l_patchlinecolor = patcher_cordcolor(x);
    x->l_straightthresh = 6.0;
    // No real position equals -1, so the first order update that finds the cord in its outlet's
    // list is sent.
    x->l_order = -1;
    x->l_outlet = src.box ? jbox_getoutlet(box_of(src.box), static_cast<long>(src.index)) : nullptr;
    x->l_inlet = dst.box ? jbox_getinlet(box_of(dst.box), static_cast<long>(dst.index)) : nullptr;
    set_outlet_off_for_pexo(x);
    // A nonzero answer means the connection failed. The cord is not yet in the patcher's list at
    // this point, yet its free method runs in full, so the unlinking there has to accept a cord it
    // does not hold.
    if (src.box && dst.box && own_method(x, JBOX_SYM("completeconnection"))) {
        object_free(x);
        return nullptr;
    }
    if (d) {
        // Document keys and attribute names differ for the colour: "color" in the document sets
        // "patchlinecolor".
        static const struct {
            unsigned bit;
            const char *key, *attr;
        } applied[] = {{KEY_HIDDEN, "hidden", "hidden"},
                       {KEY_MIDPOINTS, "midpoints", "midpoints"},
                       {KEY_DISABLED, "disabled", "disabled"},
                       {KEY_COLOR, "color", "patchlinecolor"}};
        // Applied after the connection step, so that "disabled" finds the ports and can take the
        // cord off its outlet's list.
        for (const auto &a : applied)
            if (saved.has(a.bit))
                dictionary_getattribute(d, gensym(a.key), gensym(a.attr), &x->l_ob);
        // No theme colours yet: nothing to re-link after the attribute attributes.
        if (saved.has(KEY_SAVED_ATTR_ATTRIBUTES))
            object_process_saved_attr_attributes(&x->l_ob, d);
    }
    own_method(x, JBOX_SYM("initpaintmethod"));
    // Linked before "newobject" is sent, so a listener that looks through the patcher's cords
    // finds this one.
    jpatcher_linkline(patcher, &x->l_ob);
    linenotify(x, JBOX_SYM("newobject"));
    // A wiretap needs both its id and its flags; one key alone is ignored.
    if (d && saved.has(KEY_WATCHPOINT_ID) && saved.has(KEY_WATCHPOINT_FLAGS)) {
        t_atom_long id = 0, flags = 0;
        dictionary_getlong(d, JBOX_SYM("watchpoint_id"), &id);
        dictionary_getlong(d, JBOX_SYM("watchpoint_flags"), &flags);
        object_method(x, JBOX_SYM("addwiretap"), reinterpret_cast<void *>(id), reinterpret_cast<void *>(flags));
    }
    // Only the serial is kept, as the mark of what the outlet had already sent when the cord
    // appeared. The symbol and atoms are there because the call takes them.
    if (x->l_outlet) {
        t_symbol *s = nullptr;
        long n = 1;
        t_atom one;
        t_atom *a = &one;
        t_atom_long serial = 0;
        outlet_cache_getdata(x->l_outlet, &s, &n, &a, &serial);
        x->l_probebaseline = serial;
    }
    return x;
}

// Undoes creation in order: probes and animations stop while the cord is still whole, then it is
// unplugged, announced, uncounted and unlinked, and last its trail, paths and wiretap go.
void jpatchline_free(t_jpatchline *x)
{
    const free_methods *m = free_methods_of(x);
    cord_method(x, m, &free_methods::cancelanimations, JBOX_SYM("cancelanimations"));
    cord_method(x, m, &free_methods::eventprobe_stop, JBOX_SYM("eventprobe_stop"));
    // A pending cord, or one whose connection failed, has nothing to unplug.
    if (x->l_plugged && x->l_box1 && x->l_box2) {
        cord_method(x, m, &free_methods::endprobe, JBOX_SYM("endprobe"));
        jpatchline_unplug(x);
    }
    // Sent while the cord is still in the patcher's list and its fields can still be read.
    linenotify(x, JBOX_SYM("free"));
    if (x->l_disabled)
        count_disabled(x, -1);
    jpatcher_unlinkline(x->l_patcher, &x->l_ob);
    jpatchline_freetrail(x);
    jpatchline_freepath(x);
    // jpatchline_freepath has just called the hook with false for the paths; true asks for
    // everything the drawing code holds for this cord.
    if (jpatchline_drawing_free)
        jpatchline_drawing_free(x, true);
    x->l_pathcontext = nullptr;
    jpatchline_freewiretap(x);
}

/* Attributes. */

t_zov_err answer(long *ac, t_atom **av, long n)
{
    return jbox_answer_atoms(ac, av, n);
}

// Reports the colour in effect, so a cord without its own gives the patcher's default and not its
// stored value.
t_zov_err get_color(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    t_jrgba c;
    jpatchline_getcolor(x, &c);
    if (answer(ac, av, 4) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, c.red);
    atom_setfloat(*av + 1, c.green);
    atom_setfloat(*av + 2, c.blue);
    atom_setfloat(*av + 3, c.alpha);
    return ERR_NONE;
}

// Needs three components; alpha defaults to 1.
t_zov_err set_color(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    if (ac < 3 || !av)
        return ERR_FAILED;
    x->l_patchlinecolor = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                           ac > 3 ? atom_getfloat(av + 3) : 1.0};
    // A colour equal to the default makes the cord follow the patcher again. The comparison is
    // exact and includes alpha: against a default of 0.8 0.8 0.8 0.9, setting only 0.8 0.8 0.8
    // gives alpha 1.0 and so counts as the cord's own.
    x->l_owncolor = same_color(x->l_patchlinecolor, patcher_cordcolor(x)) ? 0 : 1;
    linenotify(x, JBOX_SYM("color"));
    return ERR_NONE;
}

t_zov_err set_hidden(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    x->l_hidden = ac > 0 && atom_getlong(av) ? 1 : 0;
    linenotify(x, JBOX_SYM("hidden"));
    return ERR_NONE;
}

// Notifies only on a real change, unlike the hidden setter, which reports each write.
t_zov_err set_editactive(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    char v = ac > 0 && atom_getlong(av) ? 1 : 0;
    if (v != x->l_editactive) {
        x->l_editactive = v;
        linenotify(x, JBOX_SYM("color"));
    }
    return ERR_NONE;
}

// Disabled cords stay plugged and keep their records; only the outlet's
// list lacks them.
t_zov_err set_disabled(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    bool on = ac > 0 && atom_getlong(av);
    // Writing the same value again must stop here, or the patcher's count of disabled cords would
    // drift.
    if (on == static_cast<bool>(x->l_disabled))
        return ERR_NONE;
    count_disabled(x, on ? 1 : -1);
    if (on) {
        x->l_disabled = 1;
        // The port pointers are kept after removal; they are what lets enabling put the cord back
        // without looking up the ports.
        if (x->l_outlet && x->l_inlet)
            outlet_rm(x->l_outlet, x->l_inlet);
        jpatchline_patchlineupdate(x, JPATCHLINE_DISCONNECT);
    } else {
        // Cleared before the branch below, because jpatchline_plugin leaves a disabled cord out of
        // the outlet's list.
        x->l_disabled = 0;
        if (x->l_outlet && x->l_inlet) {
            // Back at the front of the list, served first until the next re-sort.
            outlet_add(x->l_outlet, x->l_inlet);
            jpatchline_patchlineupdate(x, JPATCHLINE_CONNECT);
        } else {
            // Without ports the full plug-in is needed, and it sends the connect update itself.
            jpatchline_plugin(x);
        }
    }
    linenotify(x, JBOX_SYM("linechanged"));
    return ERR_NONE;
}

// Pending means that the cord has no destination box; a missing source does not count.
t_zov_err get_pending(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, x->l_box2 ? 0 : 1);
    return ERR_NONE;
}

// Gives the following cord in the patcher's list, or a null object when there is none.
t_zov_err get_nextline(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    t_jpatcher *p = jpatcher_cast(x->l_patcher);
    void *next = nullptr;
    if (p && p->p_lines)
        linklist_next(p->p_lines, x, &next);
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setobj(*av, next);
    return ERR_NONE;
}

t_zov_err get_colorattrname(t_jpatchline *, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, sym("patchlinecolor"));
    return ERR_NONE;
}

t_zov_err get_channels(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    // Preset to one: a probe method that writes nothing means a single channel.
    long count = 1;
    jpatchline_getchannels(x, sym("probechannels"), &count);
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    // Zero or negative counts are reported as 1.
    atom_setlong(*av, count > 0 ? count : 1);
    return ERR_NONE;
}

void add(t_class *c, t_object *attr)
{
    class_addattr(c, attr);
}

// Gives the byte offset at which an attribute reads and writes its field directly. The type symbol
// passed beside it must match the field's size, so change both together.
#define AT(field) offsetof(t_jpatchline, field)

// Listens to the cord itself and its wiretap. For an attribute change, data is the attribute,
// which is asked for its name; a change of "lastmessage" goes on to the patcher's listeners.
void jpatchline_notify(t_jpatchline *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg != _sym_attr_modified || !data || (sender != x && sender != x->l_wiretap))
        return;
    if (object_method(data, _sym_getname) == sym("lastmessage"))
        linenotify(x, JBOX_SYM("watchpoint_gotmessage"));
}

}

t_jpatchline *jpatchline_cast(t_object *o)
{
    // object_valid comes before the class is read, so a pointer that is no live object gives null.
    // The class must be this very one.
    return o && s_jpatchline_class && object_valid(o) && object_class_of(o) == s_jpatchline_class
               ? reinterpret_cast<t_jpatchline *>(o)
               : nullptr;
}

extern "C" {

// Repeated calls do nothing. Attributes are added before the calls that decorate them by name, and
// the class pointer is stored once registration is complete.
void jpatchline_initclass(void)
{
    if (s_jpatchline_class)
        return;
    t_class *c = class_new("jpatchline", fn_cast<method>(jpatchline_new), fn_cast<method>(jpatchline_free),
                           sizeof(t_jpatchline), nullptr, ATOM_VARARGS, 0);
    t_symbol *ch = _sym_char, *lo = _sym_long, *f64 = _sym_float64, *ob = _sym_object;
    jpatchline_midpoints_init(c);
    add(c, attr_offset_new("box1", ob, kReadOnly, nullptr, nullptr, AT(l_box1)));
    add(c, attr_offset_new("box2", ob, kReadOnly, nullptr, nullptr, AT(l_box2)));
    add(c, attr_offset_new("outletnum", lo, kReadOnly, nullptr, nullptr, AT(l_outletnum)));
    add(c, attr_offset_new("inletnum", lo, kReadOnly, nullptr, nullptr, AT(l_inletnum)));
    add(c, attribute_new("pending", ch, kReadOnly, fn_cast<method>(get_pending), nullptr));
    add(c, attr_offset_new("hidden", ch, 0, nullptr, fn_cast<method>(set_hidden), AT(l_hidden)));
    // Has no offset because reading and writing both involve l_owncolor as well as the stored
    // colour.
    add(c, attribute_new("patchlinecolor", f64, 0, fn_cast<method>(get_color), fn_cast<method>(set_color)));
    class_attr_addattr_parse(c, sym("patchlinecolor"), "style", _sym_symbol, 0, "rgba");
    class_attr_addattr_parse(c, sym("patchlinecolor"), "label", _sym_symbol, 0, "Color");
    class_attr_addattr_parse(c, sym("patchlinecolor"), "defaultattr", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("patchlinecolor"), "dynamiccolor_default", _sym_symbol, 0, "patchlinecolor");
    add(c, attr_offset_new("straightthresh", f64, 0, nullptr, nullptr, AT(l_straightthresh)));
    add(c, attr_offset_new("straightstart", ch, 0, nullptr, nullptr, AT(l_straightstart)));
    add(c, attr_offset_new("straightend", ch, 0, nullptr, nullptr, AT(l_straightend)));
    add(c, attribute_new("nextline", ob, kReadOnly, fn_cast<method>(get_nextline), nullptr));
    add(c, attr_offset_new("wiretap", ob, kReadOnly, nullptr, nullptr, AT(l_wiretap)));
    add(c, attr_offset_new("inlet", ob, kReadOnly, nullptr, nullptr, AT(l_inlet)));
    add(c, attr_offset_new("outlet", ob, kReadOnly, nullptr, nullptr, AT(l_outlet)));
    add(c, attribute_new("colorattrname", _sym_symbol, kReadOnly, fn_cast<method>(get_colorattrname), nullptr));
    add(c, attr_offset_new("disabled", ch, 0, nullptr, fn_cast<method>(set_disabled), AT(l_disabled)));
    add(c, attr_offset_new("editactive", ch, 0, nullptr, fn_cast<method>(set_editactive), AT(l_editactive)));
    add(c, attribute_new("channels", _sym_atom, kReadOnly, fn_cast<method>(get_channels), nullptr));
    add(c, attr_offset_new("pulsationtime", f64, 0, nullptr, nullptr, AT(l_pulsationtime)));
    class_addmethod(c, fn_cast<method>(jpatchline_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_defaultattr), "defaultattr", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_setdefaultattr), "setdefaultattr", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_plugin), "plugin", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_unplug), "unplug", ATOM_PRIVATE, 0);
    jpatchline_view_init(c);
    // The view's drawing joins here, where the application adds it.
    run_class_registration(c);
    // The same name space that jpatcher_doconnectobj passes to object_new_typed, and it has to
    // stay the same for cords to be found there.
    class_register(_sym_nobox, c);
    s_jpatchline_class = c;
}

// Turns the cord's port numbers into a live connection. Answers 0 on success, and -1 when a box or
// port is missing or the outlet refuses.
long jpatchline_plugin(t_jpatchline *x)
{
    if (!x->l_box1 || !x->l_box2)
        return -1;
    // Cleared first, so a failure below leaves no pointers from an earlier connection.
    x->l_outlet = x->l_inlet = nullptr;
    t_jbox *src = box_of(x->l_box1), *dst = box_of(x->l_box2);
    long out = static_cast<long>(x->l_outletnum), in = static_cast<long>(x->l_inletnum);
    void *outlet = jbox_getoutlet(src, out);
    // A bogus box stands with fewer ports than its cords ask for, so the port is made when a cord
    // wants it.
    if (!outlet && src->b_bogus)
        outlet = jbogus_makeoutlet(src, out);
    void *inlet = jbox_getinlet(dst, in);
    if (!inlet && dst->b_bogus)
        inlet = jbogus_makeinlet(dst, in);
    if (!outlet || !inlet)
        return -1;
    // A nonzero answer from outlet_add is a failure. A disabled cord skips the call and yet counts
    // as plugged, with its ports recorded.
    if (!x->l_disabled && outlet_add(outlet, inlet)) {
        t_symbol *cls = object_classname(jbox_getobject(&dst->b_ob));
        // Port numbers are shown counted from one: outlet 0 to inlet 1 is reported as outlet 1 and
        // inlet 2.
        object_error(jbox_getobject(&src->b_ob), str_tr("error connecting outlet %d to %s inlet %d"), out + 1,
                     cls ? cls->s_name : "", in + 1);
        return -1;
    }
    x->l_plugged = 1;
    x->l_outlet = outlet;
    x->l_inlet = inlet;
    own_method(x, JBOX_SYM("initpaintmethod"));
    set_outlet_off_for_pexo(x);
    // outlet_add puts the new connection at the front, so the outlet is sorted again before anyone
    // is told of the cord.
    jbox_sort_outlet(src, outlet);
    jpatchline_straightenends(x);
    jpatchline_freepath(x);
    linenotify(x, JBOX_SYM("linechanged"));
    jpatchline_patchlineupdate(x, JPATCHLINE_CONNECT);
    t_symbol *s = nullptr;
    long n = 1;
    t_atom one;
    t_atom *a = &one;
    outlet_cache_getdata(outlet, &s, &n, &a, &x->l_probebaseline);
    return 0;
}

// Keeps the boxes and port numbers, so jpatchline_plugin can connect the same ends again.
long jpatchline_unplug(t_jpatchline *x)
{
    if (x->l_outlet && x->l_inlet) {
        x->l_plugged = 0;
        // The update goes out before the removal, while the outlet still lists the connection.
        jpatchline_patchlineupdate(x, JPATCHLINE_DISCONNECT);
        // A disabled cord left the list when it was disabled.
        if (!x->l_disabled)
            outlet_rm(x->l_outlet, x->l_inlet);
        x->l_outlet = x->l_inlet = nullptr;
    }
    jpatchline_freepath(x);
    linenotify(x, JBOX_SYM("linechanged"));
    return 0;
}

// Tells the objects at both ends that the cord was connected, disconnected or reordered. A cord
// lacking a box informs nobody and answers -1.
long jpatchline_patchlineupdate(t_jpatchline *x, long type)
{
    if (!x || !x->l_box1 || !x->l_box2)
        return -1;
    bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->l_ob) != nullptr;
    bool send = true;
    // Order updates are sent only on a change: with l_order 1, finding 1 again sends nothing,
    // while finding 0 stores 0 and sends.
    if (type == JPATCHLINE_ORDER && x->l_outlet) {
        long order = outlet_getorder(x->l_outlet, x->l_inlet);
        if (order == x->l_order)
            send = false;
        else
            x->l_order = order;
    }
    if (send) {
        t_object *src = jbox_getobject(x->l_box1), *dst = jbox_getobject(x->l_box2);
        // A cord from an object to itself calls that object twice, once for each end.
        for (t_object *o : {src, dst})
            if (o && zgetfn_remembered(o, JBOX_SYM("patchlineupdate")))
                object_method(o, JBOX_SYM("patchlineupdate"), x, reinterpret_cast<void *>(type), src,
                              reinterpret_cast<void *>(x->l_outletnum), dst, reinterpret_cast<void *>(x->l_inletnum));
        if (type == JPATCHLINE_DISCONNECT) {
            linenotify(x, JBOX_SYM("linedisconnected"));
        } else if (type == JPATCHLINE_CONNECT) {
            linenotify(x, JBOX_SYM("lineconnected"));
            // A wiretap set up earlier is put back whenever the cord is connected again.
            if (x->l_wiretapflags)
                object_method(x, JBOX_SYM("addwiretap"), reinterpret_cast<void *>(x->l_wiretapid),
                              reinterpret_cast<void *>(x->l_wiretapflags));
        }
        // Skipped during a load and for order changes, which connect and disconnect nothing.
        if (type != JPATCHLINE_ORDER && !loading())
            outlet_notify(jbox_getoutlet(box_of(x->l_box1), static_cast<long>(x->l_outletnum)));
    }
    // Ends only a context that was really begun, otherwise an outer one would be closed.
    if (begun)
        eventcontext_end();
    return 0;
}

void jpatchline_disableoutlet(t_jpatchline *x)
{
    set_outlet_off_for_pexo(x);
}

// Writes what jpatchline_new reads back: the ends as box id and port number, with optional keys
// only where they differ from a plain cord. A pending cord writes nothing.
void jpatchline_appendtodictionary(t_jpatchline *x, t_dictionary *d)
{
    if (!d || !x->l_box1 || !x->l_box2)
        return;
    t_atom a[4];
    atom_setsym(a, box_of(x->l_box1)->b_id);
    atom_setlong(a + 1, x->l_outletnum);
    dictionary_appendatoms(d, JBOX_SYM("source"), 2, a);
    atom_setsym(a, box_of(x->l_box2)->b_id);
    atom_setlong(a + 1, x->l_inletnum);
    dictionary_appendatoms(d, JBOX_SYM("destination"), 2, a);
    if (x->l_hidden)
        dictionary_appendlong(d, JBOX_SYM("hidden"), 1);
    // An imprinting patcher has the colour written even for cords that follow its default.
    if (jpatcher_get_imprint(x->l_patcher) || x->l_owncolor) {
        t_jrgba c;
        jpatchline_getcolor(x, &c);
        atom_setfloat(a, c.red);
        atom_setfloat(a + 1, c.green);
        atom_setfloat(a + 2, c.blue);
        atom_setfloat(a + 3, c.alpha);
        dictionary_appendatoms(d, JBOX_SYM("color"), 4, a);
    }
    if (x->l_trail && x->l_trail->count > 0)
        dictionary_appendattribute(d, JBOX_SYM("midpoints"), JBOX_SYM("midpoints"), &x->l_ob);
    // The class's method as the message would find and call it, remembered:
    // asked of every cord saved.
    if (method append = zgetfn_remembered(&x->l_ob, JBOX_SYM("appendwiretap")))
        call_as_message(append, x, d);
    if (x->l_disabled)
        dictionary_appendlong(d, JBOX_SYM("disabled"), 1);
    // The order is written only where the outlet has several connections. A disabled cord is not
    // in the list and so gets none. Saving also refreshes l_order as a side effect.
    long order = -1;
    if (x->l_outlet && outlet_hasmultipleconnections(x->l_outlet))
        order = outlet_getorder(x->l_outlet, x->l_inlet);
    if (order >= 0) {
        x->l_order = order;
        dictionary_appendlong(d, JBOX_SYM("order"), order);
    } else {
        x->l_order = 0;
    }
    object_append_saved_attr_attributes(&x->l_ob, d);
}

// Makes a new dictionary that the caller must free. Its keys are attribute names, unlike the saved
// cord's "color", and the colour is present only for a cord with its own.
t_dictionary *jpatchline_getformatting(t_jpatchline *x)
{
    t_dictionary *d = dictionary_new();
    if (x->l_owncolor) {
        t_atom a[4];
        atom_setfloat(a, x->l_patchlinecolor.red);
        atom_setfloat(a + 1, x->l_patchlinecolor.green);
        atom_setfloat(a + 2, x->l_patchlinecolor.blue);
        atom_setfloat(a + 3, x->l_patchlinecolor.alpha);
        dictionary_appendatoms(d, sym("patchlinecolor"), 4, a);
    }
    dictionary_appendlong(d, sym("disabled"), x->l_disabled);
    dictionary_appendlong(d, sym("hidden"), x->l_hidden);
    return d;
}

// A missing key leaves the attribute alone, so formatting taken from a cord without its own colour
// does not reset the colour of this one.
void jpatchline_applyformatting(t_jpatchline *x, t_dictionary *d)
{
    if (!d)
        return;
    for (const char *key : {"patchlinecolor", "hidden", "disabled"})
        if (dictionary_hasentry(d, sym(key)))
            dictionary_getattribute(d, sym(key), sym(key), &x->l_ob);
}

void jpatchline_getcolor(t_jpatchline *x, t_jrgba *c)
{
    if (c)
        *c = x->l_owncolor ? x->l_patchlinecolor : patcher_cordcolor(x);
}

long jpatchline_defaultattr(t_jpatchline *x)
{
    return x->l_owncolor ? 0 : 1;
}

// Flips only the flag. Turning the default off brings back the stored colour, which creation
// filled with the patcher's, so there is a usable value even if none was ever set.
void jpatchline_setdefaultattr(t_jpatchline *x, t_symbol *, long isdefault, long notify)
{
    x->l_owncolor = isdefault ? 0 : 1;
    if (notify)
        jpatchline_notifychanged(x);
}

void jpatchline_freepath(t_jpatchline *x)
{
    // The cord view builds the drawing paths and frees them; headless, none exist.
    if (jpatchline_drawing_free)
        jpatchline_drawing_free(x, false);
    // The hook has released the paths, so the pointers are cleared to keep them from being used or
    // freed again.
    x->l_path = nullptr;
    x->l_strokedpath = nullptr;
}

void jpatchline_notifychanged(t_jpatchline *x)
{
    jpatchline_freepath(x);
    linenotify(x, JBOX_SYM("linechanged"));
}

// Finds the inlet by identity after ports were added or removed. If inlet 0 of three goes, a cord
// that held inlet 2 finds the same pointer at 1 and takes that number. When it is not found, the
// number stays and an error is posted.
void jpatchline_updateinletnum(t_jpatchline *x, long notify)
{
    if (!x->l_plugged || !x->l_box2)
        return;
    t_jbox *b = box_of(x->l_box2);
    for (long i = 0; i < jbox_numinlets(b); ++i) {
        if (jbox_getinlet(b, i) != x->l_inlet)
            continue;
        x->l_inletnum = i;
        if (notify)
            jpatchline_notifychanged(x);
        return;
    }
    object_error(&x->l_ob, "jpatchline_updateinletnum: inlet not found");
}

// Does the same for the source end, by looking for l_outlet among the box's outlets.
void jpatchline_updateoutletnum(t_jpatchline *x, long notify)
{
    if (!x->l_plugged || !x->l_box1)
        return;
    t_jbox *b = box_of(x->l_box1);
    for (long i = 0; i < jbox_numoutlets(b); ++i) {
        if (jbox_getoutlet(b, i) != x->l_outlet)
            continue;
        x->l_outletnum = i;
        if (notify)
            jpatchline_notifychanged(x);
        return;
    }
    object_error(&x->l_ob, "jpatchline_updateoutletnum: outlet not found");
}

namespace {

// Outlets chained through inlets can feed each other in a loop (an
// abstraction's inlet fed from its own outlet): each is walked once.
t_symbol *outlet_gets2_walk(void *outlet, t_object **owner, long *index, std::vector<t_outlet *> &seen);

}

// Finds the type of the outlet that really feeds this one, following chained inlets back to their
// sources. Each call starts its own list of visited outlets.
t_symbol *outlet_gets2(void *outlet, t_object **owner, long *index)
{
    std::vector<t_outlet *> seen;
    return outlet_gets2_walk(outlet, owner, index, seen);
}

namespace {

t_symbol *outlet_gets2_walk(void *outlet, t_object **owner, long *index, std::vector<t_outlet *> &seen)
{
    t_outlet *o = outlet_cast(outlet);
    // A visited outlet ends this branch with null, and the caller goes on to the next feeder.
    if (!o || std::find(seen.begin(), seen.end(), o) != seen.end())
        return nullptr;
    seen.push_back(o);
    if (!o->o_chainedinlet) {
        if (owner)
            *owner = o->o_owner;
        // Filled only for the outlet first asked about, since the calls for feeders pass no index.
        if (index) {
            *index = 0;
            while (outlet_nth(o->o_owner, *index) && outlet_nth(o->o_owner, *index) != o)
                ++*index;
        }
        return o->o_type;
    }
    auto *in = static_cast<t_inlet *>(o->o_chainedinlet);
    if (!inlet_isinlet(in))
        return nullptr;
    for (t_dll *c = in->i_connections; c; c = c->d_next) {
        t_outlet *feeder = outlet_cast(c->d_x2);
        if (!feeder)
            continue;
        // Written before the type is known, so owner may have changed even when the answer is
        // null; check the returned type first.
        if (owner)
            *owner = feeder->o_owner;
        // The first feeder with a type wins; the deeper call has then set owner to the final
        // source.
        if (t_symbol *type = outlet_gets2_walk(feeder, owner, nullptr, seen))
            return type;
    }
    return nullptr;
}

}

namespace {

// Follows one chosen feeder, not the first that has a type. The same n is used at each level of
// chaining.
void outlet_gets2_nth_walk(t_outlet *o, long n, t_object **owner, t_symbol **type, long *index, bool chained,
                           std::vector<t_outlet *> &seen)
{
    if (!o || std::find(seen.begin(), seen.end(), o) != seen.end())
        return;
    seen.push_back(o);
    if (!o->o_chainedinlet) {
        // An outlet with no chain has just one source, itself, so any n but 0 gives nothing,
        // unless it was reached through a chain.
        if (!chained && n != 0)
            return;
        if (type)
            *type = o->o_type;
        if (index)
            *index = outlet_ordinal(o);
        return;
    }
    auto *in = static_cast<t_inlet *>(o->o_chainedinlet);
    if (!inlet_isinlet(in))
        return;
    long skip = n;
    for (t_dll *c = in->i_connections; c; c = c->d_next) {
        t_outlet *feeder = outlet_cast(c->d_x2);
        // Connections that are not outlets use up no count. With n = 1 the first real feeder
        // lowers skip to 0 and is passed over, and the second is taken. With too few feeders the
        // outputs stay as they were.
        if (!feeder || skip-- > 0)
            continue;
        if (owner)
            *owner = feeder->o_owner;
        outlet_gets2_nth_walk(feeder, n, owner, type, index, true, seen);
        return;
    }
}

}

void outlet_gets2_nth(void *outlet, long n, t_object **owner, t_symbol **type, long *index, long flag)
{
    t_outlet *o = outlet_cast(outlet);
    if (!o)
        return;
    std::vector<t_outlet *> seen;
    // The walk sets owner for feeders only, so an unchained outlet's own owner is written here. A
    // nonzero flag accepts any n for it.
    if (!o->o_chainedinlet && (n == 0 || flag) && owner)
        *owner = o->o_owner;
    outlet_gets2_nth_walk(o, n, owner, type, index, flag != 0, seen);
}

long jpatcher_freeifconnected_func(t_jpatchline *x, t_object *box)
{
    if (x->l_box1 == box || x->l_box2 == box)
        object_free(x);
    return 0;
}

namespace {

// Brings a cord up to date after a box at one of its ends changed. The numbers are refreshed
// silently, because a single notification at the end covers them.
void update_connected(t_jpatchline *x, bool destination)
{
    jpatchline_updateinletnum(x, 0);
    jpatchline_updateoutletnum(x, 0);
    // The order among an outlet's cords is worked out again when the destination changed;
    // jpatchline_patchlineupdate then drops the message if this cord's position is the same.
    if (destination && x->l_outlet) {
        jbox_sort_outlet(box_of(x->l_box1), x->l_outlet);
        jpatchline_patchlineupdate(x, JPATCHLINE_ORDER);
    }
    object_method(x, sym("straighten"));
    jpatchline_notifychanged(x);
}

}

// For a cord with both ends on the box, the destination case applies, so its order is checked too.
long jpatchline_updateifconnected_func(t_jpatchline *x, t_object *box)
{
    if (x->l_box1 == box || x->l_box2 == box)
        update_connected(x, x->l_box2 == box);
    return 0;
}

// Lets many changed boxes be handled in one pass: they carry the patcher's p_tempmark bit, and a
// cord with a marked end is updated once, even if both ends are marked. A mark of 0 selects
// nothing.
long jpatchline_updateifboxmarked_func(t_jpatchline *x)
{
    t_jpatcher *p = jpatcher_cast(x->l_patcher);
    t_atom_long mark = p ? p->p_tempmark : 0;
    bool src = x->l_box1 && (box_of(x->l_box1)->b_tempmark & mark);
    bool dst = x->l_box2 && (box_of(x->l_box2)->b_tempmark & mark);
    if (mark && (src || dst))
        update_connected(x, dst);
    return 0;
}

long jpatcher_freelineifattached(t_jpatchline *x, void *, void *, t_atom *port)
{
    void *p = port ? atom_getobj(port) : nullptr;
    // The null test matters: a pending cord has a null inlet, and a null port would otherwise
    // match and free it.
    if (p && (x->l_inlet == p || x->l_outlet == p))
        object_free(x);
    return 0;
}

}
