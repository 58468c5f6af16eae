// The box record: construction from a box dictionary, completion, freeing,
// identity (id, scripting name, path) and the small message protocol.
#include "patcher/boxes/jbox_internal.h"
#include "patcher/boxes/jbox_layout_waiting.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/object/interfaces/debug_interface.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/documents/dictionary_keys.h"
#include "zov/jgraphics_atoms.h"
#include "patcher/boxes/jbox_save.h"
#include "patcher/record/jpatcher_boxindex.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/boxes/textfield_headless.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/nametab.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds, completes and frees the record that each box in a patcher starts with, and answers the
// questions other code asks of a box. jbox_new_keyed clears the record, takes defaults from the
// class flags and the patcher, lays the dictionary's values over them, settles the id and links
// the box into its patcher. The class's constructor then fills in its own fields and calls
// jbox_ready, which applies what had to wait and announces the box. Changes reach the patcher
// through jbox_tell, and jbox_free undoes the construction. Most questions go to the box's target,
// the hosted object or the box itself.
std::atomic<long> s_box_count{0};
// The sum of the class sizes of the living boxes, not of what they allocate besides. It changes
// together with s_box_count in jbox_count.
std::atomic<long> s_box_bytes{0};

// Counts the terminator, so a summary holds at most 2047 bytes of text.
constexpr size_t kSummarySize = 2048;
// Bounds the name before a suffix such as "[12]" is added, so the finished name can be a few bytes
// longer.
constexpr size_t kNameLimit = 511;
constexpr size_t kBoxPathLimit = 2047;
constexpr size_t kSummaryValueLimit = 128;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The attribute is looked up before the value is read, so a key the class has no attribute for is
// ignored without an error.
void apply_present(t_jbox *b, const dictionary_keyset &keys, t_symbol *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_get(b, key) && keys.getatoms(key, &ac, &av) == ERR_NONE)
        object_attr_setvalueof(b, key, ac, av);
}

// The box dictionary's atoms under key applied to the box's attribute of
// that name; attributes the class does not have are skipped. Most keys are
// absent: that test is made where the key is named.
[[gnu::always_inline]] inline void apply_from_dictionary(t_jbox *b, const dictionary_keyset &keys, t_symbol *key)
{
    if (keys.has(key))
        apply_present(b, keys, key);
}

t_symbol *dictionary_symbol(const dictionary_keyset &keys, t_symbol *key)
{
    return keys.getsym(key);
}

// An absent key and a stored 0 give the same answer, so the flags and counts read this way treat 0
// as not set.
t_atom_long dictionary_number(const dictionary_keyset &keys, t_symbol *key)
{
    t_atom_long v = 0;
    if (keys.has(key))
        dictionary_getdeflong(keys.dict(), key, &v, 0);
    return v;
}

// The box text from the dictionary, or from its "textfield" dictionary.
const char *dictionary_text(const dictionary_keyset &keys)
{
    t_dictionary *d = keys.dict();
    const char *text = nullptr;
    if ((text = keys.getstring(_sym_text)))
        return text;
    t_object *field = nullptr;
    if (keys.has(_sym_textfield) && dictionary_getdictionary(d, _sym_textfield, &field) == ERR_NONE && field &&
        dictionary_getstring(reinterpret_cast<t_dictionary *>(field), _sym_text, &text) == ERR_NONE)
        return text;
    return nullptr;
}

// The text is read in place: the readers never write to it, so it needs no
// handle of its own.
void parse_text(t_jbox *b, const char *text)
{
    char *p = const_cast<char *>(text);
    // b_newobj selects how the text is parsed, so jbox_new_keyed sets it before calling here.
    atombuf_text_flags(&b->b_binbuf, &p, static_cast<long>(std::strlen(text)), b->b_newobj ? 3 : 0);
}

// Keeps the unreplaced text of a box whose "#n" took the patcher's arguments.
void keep_frozen_text(t_jbox *b, const char *text)
{
    t_object *attr = attribute_new("frozen_text", _sym_object, 0, nullptr, nullptr);
    if (!attr || object_addattr(b, attr) != ERR_NONE)
        return;
    // The attribute has to be on the box before it can take a value. The string object then
    // belongs to the box: jbox_free finds it through frozen_text_of and frees it.
    object_attr_setobj(b, _sym_frozen_text, reinterpret_cast<t_object *>(string_new(text)));
    object_attr_addattr_parse(b, _sym_frozen_text, "invisible", _sym_long, 0, "1");
}

t_object *frozen_text_of(t_jbox *b)
{
    return object_attr_get(b, _sym_frozen_text) ? object_attr_getobj(b, _sym_frozen_text) : nullptr;
}

// "#n" references in the dictionary's values take the patcher's arguments;
// each changed key keeps its unreplaced value and its attribute is marked
// as frozen by the replacement.
void replace_dictionary_args(t_jbox *b, t_dictionary *d, long argc, t_atom *argv, bool skiptext)
{
    long nkeys = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(d, &nkeys, &keys) != ERR_NONE)
        return;
    t_dictionary *replaced = nullptr;
    for (long i = 0; i < nkeys; ++i) {
        t_symbol *key = keys[i];
        // The text is skipped when its atoms have had their replacement already or a text field is
        // to show it. "replaced_args" is this function's own record and must not be rewritten in
        // turn.
        if ((skiptext && key == _sym_text) || key == JBOX_SYM("replaced_args"))
            continue;
        long oldc = 0;
        t_atom *oldv = nullptr;
        // With the patcher argument 440, a key holding #1 holds 440 afterwards, while
        // "replaced_args" and the attribute's "freezevalue" keep #1.
        if (!dictionary_replaceargs(d, key, argc, argv, '#', 0, &oldc, &oldv)) {
            if (oldv)
                sysmem_freeptr(oldv);
            continue;
        }
        if (!replaced) {
            // Added to d as soon as it is made, and filled through the same pointer afterwards.
            // The key list was taken earlier, so the loop does not come across the new entry.
            replaced = dictionary_new();
            dictionary_appenddictionary(d, JBOX_SYM("replaced_args"), reinterpret_cast<t_object *>(replaced));
        }
        dictionary_appendatoms(replaced, key, oldc, oldv);
        if (object_attr_get(b, key)) {
            object_attr_addattr_parse(b, key, "frozen", _sym_long, 0, "1");
            object_attr_addattr_parse(b, key, "autofrozen", _sym_long, 0, "1");
            object_attr_addattr_atoms(b, key, "freezevalue", _sym_atom, 0, oldc, oldv);
        }
        if (oldv)
            sysmem_freeptr(oldv);
    }
    dictionary_freekeys(d, nkeys, keys);
}

// Marks the value popup attributes of a box whose target has no value
// disabled. Without instance methods the answer is its class's and the box
// is its own target, so the mark is put on the class once, where
// object_attr_getdisabled finds it first, instead of a table per box.
void disable_valuepopup(t_jbox *b)
{
    t_symbol *popup = JBOX_SYM("valuepopup"), *label = JBOX_SYM("valuepopuplabel");
    t_class *c = object_class_of(b);
    if (c && !(c->c_flags & CLASS_FLAG_INSTANCE_METHODS) && jbox_target(b) == &b->b_ob) {
        // The label is marked after the popup, so finding the label's mark means both are done.
        if (!class_attr_getdisabled(c, label)) {
            class_attr_setdisabled(c, popup, 1);
            class_attr_setdisabled(c, label, 1);
        }
        return;
    }
    object_attr_setdisabled(b, popup, 1);
    object_attr_setdisabled(b, label, 1);
}

// The rectangles: "patching_rect", else "rect", else the class prototype's
// "rect"; the presentation rectangle only with a positive size.
void apply_rectangles(t_jbox *b, const dictionary_keyset &d, t_dictionary *proto)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The first source that can be read wins and the later ones are not asked. Whichever it is,
    // its atoms are set as the patching rectangle.
    if (d.getatoms(_sym_patching_rect, &ac, &av) == ERR_NONE || d.getatoms(_sym_rect, &ac, &av) == ERR_NONE ||
        (proto && dictionary_getatoms(proto, _sym_rect, &ac, &av) == ERR_NONE))
        object_attr_setvalueof(b, _sym_patching_rect, ac, av);
    apply_from_dictionary(b, d, JBOX_SYM("patching_position"));
    apply_from_dictionary(b, d, JBOX_SYM("presentation"));
    // pr serves the size test alone; the attribute is set from the dictionary's atoms. A saved 10
    // 10 0 20 has no width and is passed over.
    t_rect pr{};
    if (d.has(_sym_presentation_rect) && dictionary_gettrect(d.dict(), _sym_presentation_rect, &pr) == ERR_NONE &&
        pr.width > 0 && pr.height > 0)
        apply_from_dictionary(b, d, _sym_presentation_rect);
    apply_from_dictionary(b, d, JBOX_SYM("presentation_position"));
    apply_from_dictionary(b, d, JBOX_SYM("hint"));
    apply_from_dictionary(b, d, JBOX_SYM("hidden"));
    // The popup shows a value, so its attributes make sense for a target that can answer one. It
    // is the target that is asked, since the box may merely host the object.
    if (zgetfn_remembered(jbox_target(b), _sym_getvalueof)) {
        apply_from_dictionary(b, d, JBOX_SYM("valuepopup"));
        apply_from_dictionary(b, d, JBOX_SYM("valuepopuplabel"));
    } else {
        disable_valuepopup(b);
    }
    static t_symbol *const keys[] = {JBOX_SYM("fontname"),   JBOX_SYM("fontface"),   JBOX_SYM("fontsize"),
                                     JBOX_SYM("color"),      JBOX_SYM("varname"),    JBOX_SYM("background"),
                                     JBOX_SYM("ignoreclick"), JBOX_SYM("boxalpha"),  JBOX_SYM("annotation"),
                                     JBOX_SYM("hinttrack")};
    for (t_symbol *key : keys)
        apply_from_dictionary(b, d, key);
}

// Clearing the pointer makes a second call harmless.
void free_text(char **p)
{
    if (*p) {
        sysmem_freeptr(*p);
        *p = nullptr;
    }
}

}

// A box outside a patcher has nobody to tell, and the call does nothing.
void jbox_tell(t_jbox *b, const char *what)
{
    if (b && b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, &b->b_ob, gensym(what));
}

// For callers that hold the symbol already, which spares the lookup by name.
void jbox_tell(t_jbox *b, t_symbol *what)
{
    if (b && b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, &b->b_ob, what);
}

t_zov_err jbox_answer_atoms(long *ac, t_atom **av, long count)
{
    char alloc = 0;
    // At least one atom is allocated even for an empty answer: a count of 0 gets room for one atom
    // but is reported as 0. Callers can therefore rely on *av after success.
    if (!ac || !av || atom_alloc_array(count > 0 ? count : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    *ac = count;
    return ERR_NONE;
}

t_zov_err jbox_answer_long(long *ac, t_atom **av, t_atom_long v)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, v);
    return ERR_NONE;
}

t_zov_err jbox_answer_sym(long *ac, t_atom **av, t_symbol *s)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, s ? s : gensym(""));
    return ERR_NONE;
}

t_zov_err jbox_answer_obj(long *ac, t_atom **av, void *o)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setobj(*av, o);
    return ERR_NONE;
}

t_zov_err jbox_answer_rect(long *ac, t_atom **av, const t_rect &r)
{
    if (jbox_answer_atoms(ac, av, 4) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, r.x);
    atom_setfloat(*av + 1, r.y);
    atom_setfloat(*av + 2, r.width);
    atom_setfloat(*av + 3, r.height);
    return ERR_NONE;
}

// While the inherited mark is set, holds_default counts the attribute as default and it is not
// saved. A value the box is given for itself therefore has to clear it.
void jbox_clear_inherited(t_jbox *b, t_symbol *attrname)
{
    t_object *attr = object_attr_get(b, attrname);
    if (attr && zovcore_attribute_isstyleattr(attr))
        object_attr_setinherited(&b->b_ob, attrname, 0, 0);
}

void jbox_count(t_jbox *b, long delta)
{
    // The bytes are summed always, so that switching the output on later
    // still shows the true total; publishing waits for it.
    zovclass *c = object_class(b);
    // delta is 1 for a new box and -1 for a freed one, so the class size is added or taken off
    // again: a class of 600 bytes gives -600 on freeing.
    const long bytes = c ? static_cast<long>(c->c_size) * delta : 0;
    // fetch_add answers the value before the change, so delta is added once more to publish the
    // new count.
    const long count = s_box_count.fetch_add(delta, std::memory_order_relaxed) + delta;
    const long total = s_box_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    static t_symbol *const instances = gensym("jbox_instances");
    static t_symbol *const bytecount = gensym("jbox_bytecount");
    debug_publishlong(instances, count);
    debug_publishlong(bytecount, total);
}

extern "C" {

t_zov_err jbox_new(t_jbox *b, long flags, long argc, t_atom *argv)
{
    std::optional<dictionary_keyset> keys;
    // The key set is dropped here. Callers that want to read more keys after construction use
    // jbox_new_keyed and keep it.
    return jbox_new_keyed(b, flags, argc, argv, keys);
}

}

t_zov_err jbox_new_keyed(t_jbox *b, long flags, long argc, t_atom *argv, std::optional<dictionary_keyset> &keys)
{
    keys.reset();
    // Put back near the end, so that whatever the calls in between leave in g_zov_newest does not
    // outlast the construction.
    t_object *newest = g_zov_newest;
    // Clears the record from b_patcher to its end. The object header before it and the class's own
    // fields behind it are untouched, but any box field set before this call is lost, so
    // constructors set theirs, b_firstin for one, afterwards.
    std::memset(&b->b_patcher, 0, sizeof(t_jbox) - offsetof(t_jbox, b_patcher));

    t_class *c = object_class_of(b);
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    t_dictionary *d = nullptr;
    t_object *patcher = nullptr;
    // There are two forms of arguments. A class with the flag gets one dictionary with the patcher
    // inside it; the others get the patcher as first atom and perhaps a dictionary after it, with
    // the class prototype standing in when there are no more arguments.
    if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
        d = object_dictionaryarg(argc, argv);
        if (d) {
            keys.emplace(d);
            patcher = keys->getobject(JBOX_SYM("#P"));
        }
        // Only a live patcher holds a box: any other object there (text of
        // a damaged file read as an argument, a freed patcher) is refused.
        if (!jpatcher_cast(patcher)) {
            object_error(nullptr, "no patcher in box dictionary constructor");
            return ERR_FAILED;
        }
    } else {
        patcher = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
        d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : proto;
    }
    t_jpatcher *p = reinterpret_cast<t_jpatcher *>(patcher);

    // The box files itself under "#B", where jbox_get_boxpath and the placeholders look for the
    // box of an object. It is stored with the reference flag because the box must not own itself.
    object_obex_storeflags(b, JBOX_SYM("#B"), &b->b_ob, CONTAINER_FLAG_REF);
    t_symbol *empty = JBOX_SYM("");
    b->b_patcher = patcher;
    // A starting value: a "hidden" key in the dictionary is applied later and replaces it.
    b->b_hidden = p && p->p_hiddennext ? 1 : 0;
    // From here on b_id is not null, which jbox_free takes as the sign that the box was counted.
    // The refusal above returns while it is still null.
    b->b_name = b->b_id = b->b_prototypename = empty;

    b->b_drawfirstin = (flags & JBOX_DRAWFIRSTIN) ? 1 : 0;
    // The one flag with inverted sense: setting it takes the outline away.
    b->b_outline = (flags & JBOX_NODRAWBOX) ? 0 : 1;
    b->b_drawinlast = (flags & JBOX_DRAWINLAST) ? 1 : 0;
    b->b_nogrow = (flags & JBOX_NOGROW) ? 1 : 0;
    b->b_growy = (flags & JBOX_GROWY) ? 1 : 0;
    b->b_growboth = (flags & JBOX_GROWBOTH) ? 1 : 0;
    b->b_ignoreclick = (flags & JBOX_IGNORELOCKCLICK) ? 1 : 0;
    // A class can take part in highlighting through the flag or simply by having a "nextfocus"
    // attribute.
    b->b_canhilite = (flags & JBOX_HILITE) || object_attr_get(b, JBOX_SYM("nextfocus")) ? 1 : 0;
    b->b_background = (flags & JBOX_BACKGROUND) ? 1 : 0;
    b->b_mousedragdelta = (flags & JBOX_MOUSEDRAGDELTA) ? 1 : 0;
    b->b_classbit15 = (flags & JBOX_CLASSBIT15) ? 1 : 0;
    b->b_classbit16 = (flags & JBOX_CLASSBIT16) ? 1 : 0;
    b->b_classbit17 = (flags & JBOX_CLASSBIT17) ? 1 : 0;
    b->b_color = {1, 1, 1, 1};
    b->b_useimagebuffer = 1;
    // Outside a patcher a box takes the defaults a new patcher has.
    const t_jpatcher *fonts = jpatcher_cast(patcher);
    // The fonts are set before the dictionary is read, so a saved font replaces the patcher's.
    b->b_fontname = fonts ? fonts->p_fontname : JBOX_SYM("Arial");
    b->b_fontsize = fonts ? fonts->p_fontsize : 12.0;
    b->b_fontface = fonts ? static_cast<char>(fonts->p_fontface) : 0;
    b->b_textjustification = p ? p->p_textjustification : 0;
    if (flags & JBOX_BINBUF)
        b->b_binbuf = atombuf_new(0, nullptr);
    // With no patcher, or none of its views visible, there is nothing to lay out for yet. The line
    // counts and the fixed width are then handed to jbox_layout_wait further down, and jbox_ready
    // leaves out the check of the rectangles.
    if (!p || jpatcher_visviews(p) < 1)
        b->b_mark = JBOX_MARK_DEFERRED_LAYOUT;

    t_symbol *id = nullptr;
    t_object *orderbefore = nullptr;
    t_atom_long orderfront = 0, fixwidth = 0, linecount = 0, presentation_linecount = 0;
    const char *text = nullptr;
    bool textinbuf = false;
    if (d) {
        // A patcher's arguments are read in place: every box of a load asks.
        t_atom *pargv = nullptr;
        long pargc = jpatcher_peekarguments(patcher, &pargv);
        bool copied = false;
        // Something other than a patcher may hold the box and have arguments of its own. Reading
        // them makes an array that has to be freed after use, while the patcher's peeked arguments
        // must not be; copied tells the two apart.
        if (!pargv && patcher && !jpatcher_cast(patcher) && object_attr_get(patcher, JBOX_SYM("arguments"))) {
            object_attr_getvalueof(patcher, JBOX_SYM("arguments"), &pargc, &pargv);
            copied = true;
        }

        // Read before the arguments are replaced, which changes values only.
        if (!keys)
            keys.emplace(d);
        text = dictionary_text(*keys);
        if (text && b->b_binbuf) {
            b->b_newobj = dictionary_symbol(*keys, JBOX_SYM("zovclass")) == JBOX_SYM("newobj") ? 1 : 0;
            parse_text(b, text);
            textinbuf = true;
            // The replacement works on the parsed atoms and leaves text alone. With the argument
            // 440, "cycle~ #1" becomes the atoms cycle~ 440, and the frozen text still reads
            // "cycle~ #1".
            if (pargc > 0 && atombuf_replacepoundargs(b->b_binbuf, pargc, pargv))
                keep_frozen_text(b, text);
        }

        // The style comes before the box's own keys, so a value saved with the box is set on top
        // of what the style gave. Processing it may change the dictionary, which is why the
        // remembered entries are dropped.
        object_style_init(&b->b_ob);
        if (keys->has(_sym_style)) {
            object_attr_style_process(&b->b_ob, d);
            keys->forget_entries();
        }

        // The class prototype is shared by every box of the class: it is never rewritten.
        if (pargc > 0 && d != proto && keys->may_take_arguments()) {
            replace_dictionary_args(b, d, pargc, pargv, (flags & JBOX_TEXTFIELD) || textinbuf);
            keys->forget_entries();
        }
        if (copied && pargv)
            sysmem_freeptr(pargv);

        // Follows the replacement of arguments, so attributes receive 440 and not #1.
        apply_rectangles(b, *keys, proto);

        id = dictionary_symbol(*keys, JBOX_SYM("id"));
        if (t_symbol *pn = dictionary_symbol(*keys, JBOX_SYM("prototypename")))
            b->b_prototypename = pn;
        // Resolved by id among the boxes the patcher knows at this moment; a neighbour that is not
        // there yet gives null, and the order is then left alone.
        if (t_symbol *before = dictionary_symbol(*keys, JBOX_SYM("orderbefore")))
            orderbefore = jpatcher_getboxfromid(patcher, before);
        orderfront = dictionary_number(*keys, JBOX_SYM("orderfront"));
        fixwidth = dictionary_number(*keys, JBOX_SYM("fixwidth"));
        linecount = dictionary_number(*keys, JBOX_SYM("linecount"));
        presentation_linecount = dictionary_number(*keys, JBOX_SYM("presentation_linecount"));
        apply_from_dictionary(b, *keys, JBOX_SYM("nextfocus"));
        apply_from_dictionary(b, *keys, JBOX_SYM("prevfocus"));

        if (jbox_deferred(b))
            jbox_layout_wait(b, {fixwidth, linecount, presentation_linecount});
    }

    // An id has to be unique within its patcher. A box without one, or whose id is taken, gets a
    // fresh one. If "obj-3" is taken and the box becomes "obj-7", the change is noted with the
    // patcher, so that references to the old id can be followed.
    if (!id || id == empty || jpatcher_getboxfromid(patcher, id)) {
        t_symbol *fresh = jpatcher_newobjid(patcher);
        if (id && id != empty && fresh)
            jpatcher_appendnamechange(patcher, id, fresh);
        id = fresh ? fresh : empty;
    }
    b->b_id = id;
    // Stored at once, so the next box that brings the same id finds it taken.
    if (p && id != empty)
        jpatcher_storeboxid(patcher, id, &b->b_ob);

    if (keys) {
        // Each reads its one key first and does nothing without it.
        // They may change the dictionary: later reads ask it again.
        if (keys->has(JBOX_SYM("instance_attributes"))) {
            jbox_getinstanceattributes(b, d);
            keys->forget_entries();
        }
        if (keys->has(JBOX_SYM("frozen_box_attributes"))) {
            jbox_collect_frozen_attributes(b, d);
            keys->forget_entries();
        }
        if (keys->has(JBOX_SYM("saved_attribute_attributes"))) {
            jbox_cache_saved_attr_attributes(b, d);
            keys->forget_entries();
        }
        // Kept until the box is ready: only then is it known whether it
        // shows a contained view.
        interface_jboxview_cachejboxviewattributes(b, d);
    }

    // A box whose text is its atoms and whose text colour is not set keeps
    // no field until one is asked for: the field made then shows the same.
    if (flags & JBOX_TEXTFIELD) {
        if (b->b_binbuf && !(keys && keys->has(JBOX_SYM("textcolor")) && dictionary_hasentry(d, JBOX_SYM("textcolor"))))
            b->b_mark |= JBOX_MARK_FIELD_WAITING;
        else
            b->b_textfield = jbox_textfield_new(b);
    }
    // The patcher's justification was put in the record earlier; it is used when the dictionary
    // has none.
    if (keys && keys->has(JBOX_SYM("textjustification")) && dictionary_hasentry(d, JBOX_SYM("textjustification")))
        apply_from_dictionary(b, *keys, JBOX_SYM("textjustification"));
    else
        jbox_settextjustification(b, b->b_textjustification);
    // Skipped for a box whose field is still waiting. Otherwise the field is filled from the best
    // source there is: the text just parsed, the atoms, or the plain text of a box that keeps no
    // atoms.
    if (b->b_textfield) {
        if (b->b_binbuf && textinbuf)
            jbox_updatetextfield_read(b, text);
        else if (b->b_binbuf)
            jbox_updatetextfield(b);
        else if (text && text[0])
            interface_textfield_settext(jbox_field(b), text);
        // The text colour needs the field, so it is applied here and not with the other
        // attributes.
        if (keys)
            apply_from_dictionary(b, *keys, JBOX_SYM("textcolor"));
    }
    if (keys)
        apply_from_dictionary(b, *keys, JBOX_SYM("jspainterfile"));

    // The width is settled before the lines are laid out within it. Boxes that grow in both
    // directions are not relined, and deferred boxes skip all of this.
    if (!jbox_deferred(b)) {
        if (fixwidth)
            jbox_bfixwidth(b, nullptr, 0, nullptr);
        if (!b->b_growboth) {
            jbox_reline(b, _sym_patching_rect, static_cast<long>(linecount));
            if (b->b_presentation)
                jbox_reline(b, _sym_presentation_rect, static_cast<long>(presentation_linecount));
        }
    }

    if (p) {
        jpatcher_linkbox(patcher, &b->b_ob);
        // The box must be linked before it can be moved in the list, and the neighbour must be in
        // the same patcher. When both a neighbour and "orderfront" are given, the neighbour
        // decides.
        if (orderbefore && reinterpret_cast<t_jbox *>(orderbefore)->b_patcher == patcher) {
            linklist_movebeforeobjptr(p->p_boxes, b, orderbefore);
            jpatcher_boxes_changed(p);
            jbox_tell(b, "zorder");
        } else if (orderfront) {
            jbox_bringtofront(b);
        }
    }

    g_zov_newest = newest;

    t_symbol *cls = object_classname(b);
    // Boxes of these three classes are neither registered nor attached. The others get a unique
    // name, and those built from a dictionary listen to themselves, which is how jbox_notify hears
    // of their own attribute changes.
    if (cls != JBOX_SYM("newobj") && cls != JBOX_SYM("message") && cls != JBOX_SYM("comment")) {
        object_register(_sym_box, symbol_unique(), b);
        if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY))
            object_attach_byptr(b, b);
    }
    // Comes last, so a refused construction is not counted.
    jbox_count(b, 1);
    return ERR_NONE;
}

extern "C" {

void jbox_ready(t_jbox *b)
{
    // Called at the end of a class's constructor, once its own fields are set, because the
    // attributes applied here may act on them. The patcher is told when ports and rectangles are
    // in order, and the ready mark is set last.
    jbox_apply_frozen_attributes(b);
    jbox_process_saved_attr_attributes(b);
    if (interface_jboxview_can_display_containingview(b))
        interface_jboxview_restorejboxviewattributes(b);
    jbox_io(b);
    if (b->b_textfield)
        textfield_setflag(b->b_textfield, textfield_flag::ready, 1);
    object_obex_autostimulate_set(b, 1);
    if (!jbox_deferred(b))
        jbox_validaterects(b);
    jbox_tell(b, JBOX_SYM("newobject"));
    // A plain pointer that keeps nothing alive; jbox_free clears it if it still names the box
    // being freed.
    JBOX_SYM("g_zov_newest_box")->s_thing = b;
    b->b_mark |= JBOX_MARK_READY;
}

// The patcher hears "free" once per box and marks it: a repeat, from the
// object box's own free or the box's listener, would find the mark and
// do nothing, so it is not raised.
static void jbox_tell_free(t_jbox *b)
{
    if (!(b->b_mark & JBOX_MARK_FREENOTIFIED))
        jbox_tell(b, _sym_free);
}

void jbox_free(t_jbox *b)
{
    // The patcher hears of it while the record is still whole and the box still linked, so its
    // listeners can read the box.
    jbox_tell_free(b);
    if (b->b_patcher)
        jpatcher_unlinkbox(b->b_patcher, &b->b_ob);
    // The contained views go with the record, before the box's own parts.
    if (t_object *view = static_cast<t_object *>(jbox_get_jboxview(&b->b_ob))) {
        // Taken out of the box's storage before it is freed, so that a lookup during the freeing
        // does not find a dying view. The frozen text below is handled in the same order.
        object_obex_chuck(b, JBOX_SYM("jboxview"));
        object_free(view);
    }
    if (t_object *frozen = frozen_text_of(b)) {
        object_attr_setobj(b, _sym_frozen_text, nullptr);
        object_free(frozen);
    }
    // While this mark is set, asking for the text field would make one. Clearing it keeps a box
    // that is going away from getting a new field.
    b->b_mark &= ~JBOX_MARK_FIELD_WAITING;
    if (b->b_textfield) {
        object_free(b->b_textfield);
        b->b_textfield = nullptr;
    }
    if (b->b_binbuf) {
        atombuf_free(b->b_binbuf);
        b->b_binbuf = nullptr;
    }
    free_text(&b->b_annotation);
    free_text(&b->b_hint);
    // A hosted object's ports are its own: the box only showed them.
    if (b->b_firstin && b->b_firstin != &b->b_ob) {
        b->b_ob.o_inlet = nullptr;
        b->b_ob.o_outlet = nullptr;
    }
    if (JBOX_SYM("g_zov_newest_box")->s_thing == b)
        JBOX_SYM("g_zov_newest_box")->s_thing = nullptr;
    // A construction that stopped early was never counted.
    if (b->b_id)
        jbox_count(b, -1);
}

void *jbox_notify(t_jbox *b, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The box acts on its own notifications and ignores those of anything else it may be attached
    // to.
    if (sender != b)
        return nullptr;
    // Heard for every notification a box raises, freeing ones included:
    // the names are looked up once.
    if (msg == _sym_attr_modified) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == JBOX_SYM("viewvisibility")) {
            jbox_tell(b, JBOX_SYM("viewvisibilitychanged"));
        } else if (name == JBOX_SYM("locked_bgcolor") || name == JBOX_SYM("bgmode")) {
            interface_jboxview_notifybgcolor(b);
            jbox_redraw(b);
            jbox_redrawpeers(b);
            // Leaves before the "paint" test below, since the box has just been redrawn. Names
            // that do not return here are redrawn if their attribute is flagged so.
            return nullptr;
        } else if (name == JBOX_SYM("border")) {
            jbox_tell(b, JBOX_SYM("inletoutlet"));
            jbox_redraw(b);
            return nullptr;
        } else if (name == JBOX_SYM("enablehscroll") || name == JBOX_SYM("enablevscroll")) {
            interface_jboxview_updatescrollbars(b);
        } else if (name == JBOX_SYM("textcolor")) {
            // Tells the patcher about a new colour if the text is being edited at that moment.
            if (b->b_textfield && object_attr_getchar(b->b_textfield, JBOX_SYM("isediting")))
                jbox_tell(b, JBOX_SYM("textchanged"));
        }
        if (name && object_attr_attr_getlong(b, name, _sym_paint))
            jbox_redraw(b);
    } else if (msg == _sym_free) {
        jbox_tell_free(b);
    } else if (msg == JBOX_SYM("freecontainedview") || msg == JBOX_SYM("rebuildcontainedview")) {
        jbox_tell(b, msg);
    }
    return nullptr;
}

t_object *jbox_getobject(t_object *b)
{
    // Asked of any object: only what begins with a box record answers. Every
    // cord and pass asks it of each box: the header is read inline.
    t_class *c = object_is_valid(b) ? object_class_of(b) : nullptr;
    // The size test makes sure that b_firstin lies within the object before it is read. A box that
    // hosts nothing answers itself.
    if (!c || !(c->c_flags & CLASS_FLAG_UIOBJECT) || c->c_size < static_cast<t_ptr_int>(sizeof(t_jbox)))
        return nullptr;
    auto *box = reinterpret_cast<t_jbox *>(b);
    return box->b_firstin ? box->b_firstin : b;
}

t_symbol *jbox_getclassname(t_object *b)
{
    t_object *o = jbox_getobject(b);
    return o ? object_classname(o) : nullptr;
}

t_object *jbox_get_patcher(t_object *b)
{
    return b ? reinterpret_cast<t_jbox *>(b)->b_patcher : nullptr;
}

void *jbox_get_jboxview(t_object *b)
{
    t_object *view = nullptr;
    if (b)
        object_obex_lookup(b, sym("jboxview"), &view);
    return view;
}

long jbox_get_bogus(t_object *b)
{
    return b ? reinterpret_cast<t_jbox *>(b)->b_bogus : 0;
}

void jbox_setname(t_jbox *b, t_symbol *name)
{
    if (!name || name == b->b_name)
        return;
    t_symbol *wanted = name;
    // Names are unique within a patcher; outside one there is nothing to collide with and the name
    // is taken as given.
    t_object *holder = b->b_patcher ? jpatcher_getnamedbox(b->b_patcher, name) : nullptr;
    if (holder && holder != &b->b_ob) {
        std::string base(name->s_name, std::min(std::strlen(name->s_name), kNameLimit));
        size_t open = base.rfind('[');
        // An existing suffix is cut off before a new one is tried: with "dial[2]" taken, the
        // search goes through "dial[1]", "dial[2]", "dial[3]" and stops at the first free name, so
        // suffixes do not pile up.
        if (!base.empty() && base.back() == ']' && open != std::string::npos)
            base.resize(open);
        for (long n = 1;; ++n) {
            t_symbol *candidate = gensym((base + "[" + std::to_string(n) + "]").c_str());
            t_object *found = jpatcher_getnamedbox(b->b_patcher, candidate);
            // The box already holds a name of this series, so it keeps that one and nothing is
            // announced.
            if (found == &b->b_ob)
                return;
            if (!found) {
                name = candidate;
                break;
            }
        }
        jpatcher_appendnamechange(b->b_patcher, wanted, name);
    }
    if (name == b->b_name)
        return;
    // The old name is withdrawn while b_name still holds it and the new one is announced after the
    // change, so listeners can read the matching name each time.
    if (b->b_name && b->b_name->s_name[0])
        jbox_tell(b, "varname_unset");
    b->b_name = name;
    jbox_tell(b, "varname_set");
}

t_symbol *jbox_get_boxpath(t_jbox *b)
{
    // Filled from the inside outwards and read backwards below. A box "obj-2" in a patcher whose
    // box is "obj-5" gets the path "obj-5::obj-2".
    std::vector<std::string> outer;
    t_object *patcher = b->b_patcher;
    while (patcher) {
        t_object *assoc =
            zgetfn(patcher, sym("getassoc")) ? static_cast<t_object *>(object_method(patcher, sym("getassoc"))) : nullptr;
        t_object *next = nullptr;
        std::string element;
        if (assoc && zgetfn(assoc, sym("getindex"))) {
            auto index = reinterpret_cast<t_atom_long>(object_method(assoc, sym("getindex"), patcher));
            t_object *host = nullptr;
            object_obex_lookup(assoc, sym("#B"), &host);
            // A patcher that is one of several instances is told apart by its index: the second
            // one hosted by "obj-5" adds "obj-5.2". Without a positive index or a host, the
            // patcher's own box is tried below.
            if (index > 0 && host) {
                next = host;
                element = std::string(reinterpret_cast<t_jbox *>(host)->b_id->s_name) + "." + std::to_string(index);
            }
        } else if (assoc) {
            t_object *owner = object_attr_getobj(assoc, sym("owner"));
            if (owner)
                object_obex_lookup(owner, sym("#B"), &next);
        }
        if (!next)
            next = jpatcher_get_box_loadsafe(patcher);
        if (!next)
            break;
        outer.push_back(element.empty() ? reinterpret_cast<t_jbox *>(next)->b_id->s_name : element);
        patcher = reinterpret_cast<t_jbox *>(next)->b_patcher;
    }
    std::string path;
    for (auto it = outer.rbegin(); it != outer.rend(); ++it)
        path += *it + "::";
    path += b->b_id ? b->b_id->s_name : "";
    // The cut falls at the end, so an overlong path keeps its outer parts and loses the innermost.
    if (path.size() > kBoxPathLimit)
        path.resize(kBoxPathLimit);
    return gensym(path.c_str());
}

long jbox_containsbpatcher(t_jbox *b)
{
    t_object *o = jbox_target(b);
    if (object_classname(o) == sym("bpatcher"))
        return 1;
    // The target may also be the patcher itself, in which case the box holding that patcher
    // decides.
    if (object_classname(o) == sym("jpatcher")) {
        t_object *box = jpatcher_get_box_loadsafe(o);
        return box && isbpatcher(box) ? 1 : 0;
    }
    return 0;
}

long jbox_containsvsttilde(t_jbox *b)
{
    return object_classname(jbox_target(b)) == sym("vst~");
}

long jbox_containszovtilde(t_jbox *b)
{
    t_symbol *c = object_classname(jbox_target(b));
    return c == sym("zov~") || c == sym("zdev~");
}

void jbox_grabfocus(t_jbox *b)
{
    // The method is optional for a patcher, so it is looked up first and the request dropped
    // without it.
    if (b->b_patcher && zgetfn(b->b_patcher, sym("grabfocus")))
        object_method(b->b_patcher, sym("grabfocus"), b);
}

// The patcher's "replace" takes its arguments as a message: the dictionary,
// then the box.
void jbox_swapme(t_jbox *b, t_object *newobj)
{
    if (!b->b_patcher || !zgetfn(b->b_patcher, sym("replace")))
        return;
    t_atom av[2];
    atom_setobj(av, newobj);
    atom_setobj(av + 1, &b->b_ob);
    object_method_typed(b->b_patcher, sym("replace"), 2, av, nullptr);
}

void jbox_summary(t_jbox *b, t_object **out)
{
    // Each stage is bounded as a 2,048-byte buffer would bound it.
    auto bounded = [](std::string text) {
        if (text.size() >= kSummarySize)
            text.resize(kSummarySize - 1);
        return text;
    };
    t_symbol *cls = jbox_getclassname(&b->b_ob);
    std::string clsname = cls ? cls->s_name : "";
    bool named = b->b_name && b->b_name->s_name[0];
    std::string head = bounded(named ? clsname + " (" + b->b_name->s_name + ")" : clsname);
    std::string result = head;
    t_object *target = jbox_target(b);
    // The sources are tried by what the target can do, and the first that applies is final: a
    // "getsummary" that answers nothing leaves the bare head. A dial named "vol" with the value 64
    // gives "dial (vol): 64".
    if (zgetfn(target, sym("getsummary"))) {
        if (auto *answer = static_cast<const char *>(object_method(target, sym("getsummary"))))
            result = bounded(head + ": " + answer);
    } else if (zgetfn(target, _sym_getvalueof)) {
        long ac = 0;
        t_atom *av = nullptr;
        object_method(target, _sym_getvalueof, &ac, &av);
        long textsize = 0;
        char *text = nullptr;
        if (ac > 0 && av && atom_gettext(ac, av, &textsize, &text, 0) == ERR_NONE && text) {
            std::string value(text);
            // A value of 200 bytes is cut to 128 and gets three dots.
            if (value.size() > kSummaryValueLimit)
                value = value.substr(0, kSummaryValueLimit) + "...";
            result = bounded(head + ": " + value);
        }
        if (text)
            sysmem_freeptr(text);
        if (av)
            sysmem_freeptr(av);
    } else if (t_object *field = jbox_textfield(b)) {
        auto *ptr = static_cast<const char *>(object_method(field, sym("getptr")));
        std::string text = ptr ? ptr : "";
        // The text of an object box already starts with its class, so it replaces the head: "metro
        // 500 (clock)" and not "metro (clock): metro 500".
        if (object_classname(b) != sym("newobj"))
            result = bounded(head + (text.empty() ? "" : ":") + " " + text);
        else
            result = bounded(named ? text + " (" + b->b_name->s_name + ")" : text);
    }
    // A new string object each time, which the caller has to free.
    if (out)
        *out = reinterpret_cast<t_object *>(string_new(result.c_str()));
}

void jbox_dump(t_jbox *b)
{
    t_symbol *cls = jbox_getclassname(&b->b_ob);
    post("jbox: varname=[%s] zovclass=[%s] background=[%d]", b->b_name ? b->b_name->s_name : "",
         cls ? cls->s_name : "", b->b_background);
}

void jbox_message(t_jbox *b, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return;
    t_object *target = jbox_target(b);
    // The first atom decides the message: set 5 sends "set" with 5, 1 2 sends a list, 3.5 a float
    // and 7 an int. A single atom of another type is dropped.
    if (atom_gettype(argv) == ATOM_SYMBOL) {
        typedmess(target, atom_getsym(argv), static_cast<short>(argc - 1), argv + 1);
    } else if (argc >= 2) {
        typedmess(target, _sym_list, static_cast<short>(argc), argv);
    } else if (atom_gettype(argv) == ATOM_FLOAT) {
        typedmess(target, _sym_float, 1, argv);
    } else if (atom_gettype(argv) == ATOM_LONG) {
        typedmess(target, _sym_int, 1, argv);
    }
}

void jbox_subpatcher(t_jbox *b, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    if (!rv)
        return;
    // A box that is its own hosted object has no other object to ask: asking
    // itself would come straight back here.
    if (!b->b_firstin || b->b_firstin == &b->b_ob) {
        atom_setobj(rv, nullptr);
        return;
    }
    // Without an argument the first index, 0, is asked for.
    long index = argc > 0 ? static_cast<long>(atom_getlong(argv)) : 0;
    atom_setobj(rv, object_subpatcher(b->b_firstin, &index, nullptr));
}

void jbox_understands(t_jbox *b, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    if (!rv)
        return;
    t_symbol *s = argc > 0 ? atom_getsym(argv) : nullptr;
    // The target is asked and not the box, so the answer for an object box is that of the object
    // it hosts.
    atom_setlong(rv, s && s != sym("") && zgetfn(jbox_target(b), s) ? 1 : 0);
}

void jbox_bpupdate(t_jbox *b, void *arg)
{
    t_object *target = jbox_target(b);
    if (zgetfn(target, sym("pupdate")))
        object_method(target, sym("pupdate"), arg);
}

void jbox_startprogress(t_jbox *b, void *arg)
{
    // Passes the box along with the request, so the patcher knows which one is busy;
    // jbox_stopprogress names the same box to end it.
    if (b->b_patcher && zgetfn(b->b_patcher, sym("startprogress")))
        object_method(b->b_patcher, sym("startprogress"), b, arg);
}

void jbox_stopprogress(t_jbox *b)
{
    if (b->b_patcher && zgetfn(b->b_patcher, sym("stopprogress")))
        object_method(b->b_patcher, sym("stopprogress"), b);
}

// The four annotation and caption calls keep no state in the box. Each passes a name to the
// patcher, and outside a patcher they do nothing.
void jbox_show_annotation(t_jbox *b)
{
    jbox_tell(b, "showannotation");
}

void jbox_clear_annotation(t_jbox *b)
{
    jbox_tell(b, "clearannotation");
}

void jbox_show_caption(t_jbox *b)
{
    jbox_tell(b, "showcaption");
}

void jbox_hide_caption(t_jbox *b)
{
    jbox_tell(b, "hidecaption");
}

}
