// jbox_initclass: the standard box attributes, their getters and setters,
// and the box methods every box class gets.
#include "patcher/styles/boxcolor_table.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/boxes/jbox_save.h"
#include "patcher/styles/style_hooks.h"

#include "core/containers/text_memo.h"
#include "core/object/classes/attr_declare.h"
#include "core/object/classes/attr_pending.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/boxcolor.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes on the attribute itself in computed, stored_array and, by default, stored. For an attribute
// made with flagged false, items_of puts it on the "jboxattr" declaration instead.
constexpr long kBoxAttrFlag = 0x10000000;
constexpr long kSetOnly = 0x101;
constexpr long kReadOnly = 0x202;
constexpr long kInternal = 0x300;
// The union of the two masks above: 0x300 | 0x202 = 0x302. An attribute under kInternal alone
// differs from it by the 0x002 bit.
constexpr long kHiddenReadOnly = 0x302;

// One value for the whole process, not one per class: each successful jbox_initclass overwrites
// it, and it is 0 until the first.
long s_last_flags = 0;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

using getter = t_zov_err (*)(t_jbox *, t_object *, long *, t_atom **);
using setter = t_zov_err (*)(t_jbox *, t_object *, long, t_atom *);

// Attribute attributes in a short text: entries split by '|', each a key
// alone (the number 1) or "key:value". Symbols for the texts, atoms for
// values in the attribute's own type.
struct meta_entry {
    // Keys are compared by pointer in meta_parse, which works because gensym answers the same
    // symbol for the same text.
    t_symbol *key;
    t_symbol *type;
    // Owned here, while items_of hands out bare pointers into it. The entries must therefore
    // outlive the items made from them and must not be changed in between.
    std::vector<t_atom> value;
};

// For example "save|style:onoff|default:0" gives three entries: save as the long 1, style as the
// symbol onoff, and default as a parsed 0.
std::vector<meta_entry> meta_parse(const std::string &all)
{
    std::vector<meta_entry> out;
    size_t pos = 0;
    // The bound is inclusive, so an empty text still makes one pass: its empty entry is skipped,
    // pos becomes 1, and the loop ends with no entries.
    while (pos <= all.size()) {
        size_t end = all.find('|', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string entry = all.substr(pos, end - pos);
        pos = end + 1;
        // Empty entries, as from an empty text or a doubled '|', declare nothing.
        if (entry.empty())
            continue;
        // Just the first colon splits, so a value may hold more of them: "filterval:.:" is the key
        // filterval with the value ".:".
        size_t colon = entry.find(':');
        // Without a colon the position is npos and substr takes the whole entry as the key. The
        // long type set here stands for such bare keys; both other branches replace it.
        meta_entry e{sym(entry.substr(0, colon).c_str()), _sym_long, {}};
        std::string value = colon == std::string::npos ? "" : entry.substr(colon + 1);
        t_atom a;
        if (colon == std::string::npos) {
            atom_setlong(&a, 1);
            e.value.push_back(a);
        } else if (e.key == _sym_default || e.key == sym("min") || e.key == sym("enumvals") ||
                   e.key == sym("order")) {
            // The values of these keys may be numbers or lists, so they are parsed into atoms
            // instead of being kept as one symbol: "min:10. 10." yields two values, and
            // "default:0. 0. 0. 0." yields four.
            e.type = _sym_atom;
            // The count and pointer start at zero and null, so the parser supplies the array. Its
            // atoms are copied into the entry and the array is freed here.
            long ac = 0;
            t_atom *av = nullptr;
            atom_setparse(&ac, &av, value.c_str());
            if (av) {
                e.value.assign(av, av + ac);
                sysmem_freeptr(av);
            }
        } else {
            // Any other value stays one symbol, spaces included, so "label:Font Name" is a single
            // atom.
            e.type = _sym_symbol;
            atom_setsym(&a, sym(value.c_str()));
            e.value.push_back(a);
        }
        out.push_back(std::move(e));
        if (pos > all.size())
            break;
    }
    return out;
}

// What a description starts with: nothing, or the box attribute mark
// ("jboxattr" 1), under the box attribute flag for the four internal
// attributes that carry it there instead of on themselves.
enum lead { lead_none, lead_marked, lead_flagged, lead_kinds };

// The declarations of a description, in order; their atoms are ENTRIES'
// and ONE's.
std::vector<attr_pending_item> items_of(const std::vector<meta_entry> &entries, lead first, const t_atom *one)
{
    // Looked up once and kept, since symbols made by gensym last as long as the process.
    static t_symbol *const jboxattr = sym("jboxattr");
    std::vector<attr_pending_item> items;
    // The extra place is for the mark, which comes before the parsed entries.
    items.reserve(entries.size() + 1);
    // Only this declaration can carry a flag; those made from entries have 0. With lead_none the
    // atom behind ONE is never referred to.
    if (first != lead_none)
        items.push_back({jboxattr, _sym_long, first == lead_flagged ? kBoxAttrFlag : 0, 1, one});
    for (const meta_entry &e : entries)
        items.push_back({e.key, e.type, 0, static_cast<long>(e.value.size()), e.value.data()});
    return items;
}

// Box classes share most of their descriptions, so each text is parsed
// once a process into declarations every class refers to; they never
// change. Null when out of memory. LITERAL: META is a string literal, whose
// address no other text ever has.
const attr_pending_shared *description_parsed(const char *meta, lead first, bool literal)
{
    // One memo for each lead, since the same text yields different declarations under different
    // leads. The array is indexed by the enum and sized by lead_kinds, so lead_kinds has to stay
    // the last enumerator. It is never freed, because classes go on referring to what it holds.
    static auto *const parsed = new text_memo<attr_pending_shared>[lead_kinds];
    return parsed[first].find(meta, literal, [first](const std::string &text) {
        // This atom and the entries are locals of the lambda, and the items only point at them.
        // Those pointers hold until attr_pending_shared_new returns and no longer.
        t_atom one;
        atom_setlong(&one, 1);
        std::vector<meta_entry> entries = meta_parse(text);
        std::vector<attr_pending_item> items = items_of(entries, first, &one);
        return attr_pending_shared_new(items.data(), static_cast<long>(items.size()));
    });
}

// Declared one by one, as a shared description would have been.
void describe_each(t_class *c, t_symbol *name, const char *meta, lead first)
{
    // Has to live through the loop below, as the mark's declaration points at it; the same goes
    // for the entries.
    t_atom one;
    atom_setlong(&one, 1);
    std::vector<meta_entry> entries = meta_parse(meta);
    // The const_cast is there because the class function takes a plain atom pointer while the
    // items hold const ones.
    for (const attr_pending_item &e : items_of(entries, first, &one))
        class_attr_addattr_sym(c, name, e.name, e.type, e.flags, e.ac, const_cast<t_atom *>(e.av));
}

// Every box attribute is marked as one; four internal ones carry the box
// attribute flag on their "jboxattr" instead of on themselves. META is a
// literal.
void add(t_class *c, t_object *attr, const char *meta, bool flagged = true)
{
    // The constructors may answer null. The attribute is then left out and jbox_initclass carries
    // on with the next one.
    if (!attr)
        return;
    // FLAGGED has to match the value given to stored. If the two differ, the box attribute flag
    // ends up in both places or in neither.
    lead first = flagged ? lead_marked : lead_flagged;
    if (const attr_pending_shared *d = description_parsed(meta, first, true)) {
        class_addattr_shared(c, attr, d);
        return;
    }
    // Reached when no shared description could be had. The name is read before the attribute is
    // handed to the class, and from then on the attribute is addressed by class and name, not by
    // pointer.
    t_symbol *name = reinterpret_cast<t_attr *>(attr)->name;
    class_addattr(c, attr);
    describe_each(c, name, meta, first);
}

// For values without a plain field in t_jbox, or whose field needs translating. A null accessor
// marks a direction the attribute does not offer: "rect" has no getter and "numinlets" has no
// setter.
t_object *computed(const char *name, t_symbol *type, long flags, getter g, setter s)
{
    return attribute_new(name, type, flags | kBoxAttrFlag, g ? fn_cast<method>(g) : nullptr,
                         s ? fn_cast<method>(s) : nullptr);
}

// For values held in a t_jbox field at OFFSET. Where an accessor is null the field itself serves
// that direction, so its declared type has to match TYPE: a char field goes with _sym_char, a
// symbol pointer with _sym_symbol. Pass flagged false only together with add's flagged false.
t_object *stored(const char *name, t_symbol *type, long flags, size_t offset, setter s = nullptr, getter g = nullptr,
                 bool flagged = true)
{
    return attr_offset_new(name, type, flags | (flagged ? kBoxAttrFlag : 0), g ? fn_cast<method>(g) : nullptr,
                           s ? fn_cast<method>(s) : nullptr, static_cast<long>(offset));
}

// SIZE counts doubles laid out one after another from OFFSET. "color" uses 4 over b_color, whose
// parts are red, green, blue and alpha.
t_object *stored_array(const char *name, long size, size_t offset, setter s = nullptr, getter g = nullptr)
{
    return attr_offset_array_new(name, _sym_float64, size, kBoxAttrFlag, g ? fn_cast<method>(g) : nullptr,
                                 s ? fn_cast<method>(s) : nullptr, 0, static_cast<long>(offset));
}

// The two atoms are written through *av only after jbox_answer_atoms has succeeded, because it is
// that call which sees to the room for them.
t_zov_err answer_pair(long *ac, t_atom **av, double first, double second)
{
    if (jbox_answer_atoms(ac, av, 2) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, first);
    atom_setfloat(*av + 1, second);
    return ERR_NONE;
}

// Reduces the input to exactly 0 or 1, so 5 gives 1. No arguments give 0, which lets a setter that
// does not check ac be used to switch its flag off.
char flag_of(long ac, t_atom *av)
{
    return ac > 0 && av && atom_getlong(av) ? 1 : 0;
}

// Rectangles.
t_zov_err rect_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // "rect" has no value of its own: it writes the same atoms to both rectangles.
    jbox_setrect_fromatoms(b, _sym_presentation_rect, ac, av);
    // The caller named "rect", not this attribute, so the change is announced under the
    // rectangle's own name as well.
    object_attr_touch(b, _sym_presentation_rect);
    jbox_setrect_fromatoms(b, _sym_patching_rect, ac, av);
    object_attr_touch(b, _sym_patching_rect);
    return ERR_NONE;
}

// Outside the presentation the presentation getters answer the patching
// rectangle.
const t_rect &shown_presentation_rect(const t_jbox *b)
{
    // Answers a reference into the box, not a copy, so later changes to that rectangle show
    // through it.
    return b->b_presentation ? b->b_presentation_rect : b->b_patching_rect;
}

t_zov_err presentation_rect_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_rect(ac, av, shown_presentation_rect(b));
}

t_zov_err presentation_rect_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    jbox_setrect_fromatoms(b, _sym_presentation_rect, ac, av);
    return ERR_NONE;
}

t_zov_err patching_rect_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_rect(ac, av, b->b_patching_rect);
}

t_zov_err patching_rect_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    jbox_setrect_fromatoms(b, _sym_patching_rect, ac, av);
    return ERR_NONE;
}

// Positions and sizes answer two values of the rectangle the rectangle
// getters answer.
t_zov_err presentation_position_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    const t_rect &r = shown_presentation_rect(b);
    return answer_pair(ac, av, r.x, r.y);
}

t_zov_err patching_position_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return answer_pair(ac, av, b->b_patching_rect.x, b->b_patching_rect.y);
}

t_zov_err presentation_size_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    const t_rect &r = shown_presentation_rect(b);
    return answer_pair(ac, av, r.width, r.height);
}

t_zov_err patching_size_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return answer_pair(ac, av, b->b_patching_rect.width, b->b_patching_rect.height);
}

// Passes on two atoms at most, so a longer list cannot reach the width and height: 10 20 300 400
// arrives as 10 20. Shorter lists go through with their own count.
void set_position(t_jbox *b, t_symbol *name, long ac, t_atom *av)
{
    jbox_setrect_fromatoms(b, name, ac < 2 ? ac : 2, av);
}

t_zov_err position_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    set_position(b, _sym_presentation_rect, ac, av);
    set_position(b, _sym_patching_rect, ac, av);
    return ERR_NONE;
}

t_zov_err presentation_position_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    set_position(b, _sym_presentation_rect, ac, av);
    return ERR_NONE;
}

t_zov_err patching_position_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    set_position(b, _sym_patching_rect, ac, av);
    return ERR_NONE;
}

// Reads the current rectangle first so that x and y survive: with a rectangle of 10 20 50 50 and
// the atoms 80 30, it sets 10 20 80 30. AV must hold two atoms, which the three callers check.
void set_size(t_jbox *b, t_symbol *name, t_atom *av)
{
    t_rect r{};
    jbox_getrect(b, name, &r);
    jbox_setrect(b, name, r.x, r.y, atom_getfloat(av), atom_getfloat(av + 1));
}

// Unlike a position, a size is refused unless it has exactly two values, and the check comes
// before either rectangle is touched.
t_zov_err size_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac != 2 || !av)
        return ERR_FAILED;
    set_size(b, _sym_presentation_rect, av);
    set_size(b, _sym_patching_rect, av);
    return ERR_NONE;
}

t_zov_err presentation_size_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac != 2 || !av)
        return ERR_FAILED;
    set_size(b, _sym_presentation_rect, av);
    return ERR_NONE;
}

t_zov_err patching_size_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac != 2 || !av)
        return ERR_FAILED;
    set_size(b, _sym_patching_rect, av);
    return ERR_NONE;
}

// Identity.
t_zov_err zovclass_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, jbox_getclassname(&b->b_ob));
}

t_zov_err object_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, jbox_getobject(&b->b_ob));
}

t_zov_err nextobject_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, jbox_get_nextobject(&b->b_ob));
}

t_zov_err prevobject_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    t_jpatcher *p = jbox_patcher_record(b);
    // Starts null, so a box without a patcher record answers a null object.
    void *prev = nullptr;
    if (p)
        linklist_prev(p->p_boxes, b, &prev);
    return jbox_answer_obj(ac, av, static_cast<t_object *>(prev));
}

// The patcher's id table follows the change, so it keeps every box.
t_zov_err id_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // The empty symbol stands for having no id; it is what a call without arguments sets.
    t_symbol *id = ac > 0 && av ? atom_getsym(av) : sym("");
    t_jpatcher *p = jbox_patcher_record(b);
    if (p && p->p_boxids && b->b_id) {
        void *held = nullptr;
        // The old entry is removed only if it still leads to this box. If another box has since
        // taken the same id, its entry stays.
        if (hashtab_lookup(p->p_boxids, b->b_id, &held) == ERR_NONE && held == b)
            hashtab_chuckkey(p->p_boxids, b->b_id);
    }
    b->b_id = id;
    // An empty id is never entered in the table, so boxes without one do not collide under a
    // shared empty key.
    if (p && id != sym(""))
        jpatcher_storeboxid(b->b_patcher, id, &b->b_ob);
    return ERR_NONE;
}

t_zov_err varname_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // Goes through jbox_setname instead of writing b_name, although reading takes the field
    // directly. No arguments set the empty name.
    jbox_setname(b, ac > 0 && av ? atom_getsym(av) : sym(""));
    return ERR_NONE;
}

t_zov_err zovfilename_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    // Asks for the class of the object inside the box, which need not be the box's own class. A
    // null class answers a null symbol.
    t_class *c = object_class(jbox_getobject(&b->b_ob));
    return jbox_answer_sym(ac, av, c ? c->c_filename : nullptr);
}

// Stored values that tell the patcher.
t_zov_err hidden_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // An empty list counts as 0 here and in background_set and ignoreclick_set; opaque_set,
    // useimagebuffer_set and presentation_set refuse it with ERR_FAILED.
    b->b_hidden = flag_of(ac, av);
    jbox_tell(b, "hidden");
    return ERR_NONE;
}

t_zov_err opaque_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    b->b_opaque = flag_of(ac, av);
    jbox_tell(b, "opaque");
    return ERR_NONE;
}

t_zov_err useimagebuffer_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    b->b_useimagebuffer = flag_of(ac, av);
    jbox_tell(b, "useimagebuffer");
    return ERR_NONE;
}

t_zov_err background_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    char v = flag_of(ac, av);
    // Setting the value it already has does nothing, so the box keeps its place in the order and
    // nobody is told.
    if (v == b->b_background)
        return ERR_NONE;
    // Stored before the box is moved, so that jbox_sendtoback runs with the new flag in place.
    b->b_background = v;
    jbox_sendtoback(b);
    jbox_tell(b, "background");
    return ERR_NONE;
}

t_zov_err ignoreclick_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // The old value is needed to decide below whether the annotation attribute is concerned.
    char old = b->b_ignoreclick;
    b->b_ignoreclick = flag_of(ac, av);
    jbox_tell(b, "ignoreclick");
    // While clicks are ignored the annotation attribute is disabled. Going from 1 to 0 enables it
    // again, and going from 0 to 0 leaves its state alone.
    if (old || b->b_ignoreclick)
        object_attr_setdisabled(b, sym("annotation"), b->b_ignoreclick);
    return ERR_NONE;
}

t_zov_err presentation_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    char v = flag_of(ac, av);
    // The rectangle is touched only on a real change. Setting 1 again therefore keeps the place
    // the box already has in the presentation.
    if (v != b->b_presentation) {
        b->b_presentation = v;
        // On entering, the box starts out where it stands in the patching view. On leaving, the
        // rectangle goes back to zeros, the declared default of presentation_rect, and
        // shown_presentation_rect answers the patching rectangle again.
        const t_rect &r = b->b_patching_rect;
        if (v)
            jbox_setrect(b, _sym_presentation_rect, r.x, r.y, r.width, r.height);
        else
            b->b_presentation_rect = {0, 0, 0, 0};
    }
    // Told even when the value was the same, unlike background_set.
    jbox_tell(b, "presentation");
    return ERR_NONE;
}

// Owned texts behind symbol attributes.
t_zov_err text_get(char *text, long *ac, t_atom **av)
{
    // A text that was never set reads as the empty symbol, not as a null one.
    return jbox_answer_sym(ac, av, sym(text ? text : ""));
}

t_zov_err text_set(char **text, long ac, t_atom *av)
{
    // Numbers and empty lists are refused, and the old text stays.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_FAILED;
    // The box gets its own copy of the characters, which jbox_replace_text frees at the next
    // change; the symbol's own text is never stored.
    return jbox_replace_text(text, atom_getsym(av)->s_name);
}

t_zov_err hint_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return text_get(b->b_hint, ac, av);
}

t_zov_err hint_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    return text_set(&b->b_hint, ac, av);
}

t_zov_err annotation_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return text_get(b->b_annotation, ac, av);
}

t_zov_err annotation_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    t_zov_err err = text_set(&b->b_annotation, ac, av);
    // The patcher hears of it only if the text was really replaced; a refused value or a failed
    // allocation stays silent.
    if (err == ERR_NONE)
        jbox_tell(b, "annotation");
    return err;
}

// Fonts.
void font_change(t_jbox *b, t_symbol *attrname, void (*assign)(t_jbox *, long, t_atom *), long ac, t_atom *av)
{
    // The order of the steps matters: the record is prepared while the old font is still set,
    // ASSIGN then changes the field, and the size update compares against the record. ATTRNAME has
    // to name the attribute whose field ASSIGN writes, since it is used both for clearing the
    // inherited mark and for the final notice.
    jbox_fontchange_record record{};
    jbox_prepareforfontchanges(b, &record);
    assign(b, ac, av);
    jbox_clear_inherited(b, attrname);
    jbox_updatesizeafterfontchanges(b, &record);
    jbox_fontchanged(b, attrname);
}

t_zov_err fontname_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_FAILED;
    // The lambda captures nothing, which it must not, as font_change takes a plain function
    // pointer.
    font_change(
        b, sym("fontname"), [](t_jbox *x, long, t_atom *v) { x->b_fontname = atom_getsym(v); }, ac, av);
    return ERR_NONE;
}

t_zov_err fontface_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // Input of another type leaves the face alone and still answers ERR_NONE, where fontname_set
    // answers ERR_FAILED.
    if (ac < 1 || !av || (atom_gettype(av) != ATOM_LONG && atom_gettype(av) != ATOM_SYMBOL))
        return ERR_NONE;
    font_change(
        b, sym("fontface"),
        [](t_jbox *x, long, t_atom *v) {
            if (atom_gettype(v) == ATOM_LONG) {
                // A number is stored as it comes, narrowed to a char, without a range check.
                x->b_fontface = static_cast<char>(atom_getlong(v));
                return;
            }
            t_symbol *s = atom_getsym(v);
            // Bold is 1, italic is 2 and both together 3; a symbol other than these three gives 0.
            x->b_fontface = s == sym("bold") ? 1 : s == sym("italic") ? 2 : s == sym("bold_italic") ? 3 : 0;
        },
        ac, av);
    return ERR_NONE;
}

t_zov_err fontsize_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    jbox_setfontsize(b, atom_getfloat(av));
    return ERR_NONE;
}

t_zov_err textcolor_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    // The colour lives in the text field and the box keeps no copy, so both accessors go through
    // the field.
    t_object *field = jbox_textfield(b);
    // Without a field the answer is an empty list and no error.
    if (!field) {
        *ac = 0;
        return ERR_NONE;
    }
    return object_attr_getvalueof(field, sym("textcolor"), ac, av);
}

t_zov_err textcolor_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // The field is asked for only once the list is known to have exactly four values, so a refused
    // call does not cause a waiting field to be made.
    t_object *field = ac == 4 && av ? jbox_textfield(b) : nullptr;
    if (!field)
        return ERR_FAILED;
    return object_attr_setvalueof(field, sym("textcolor"), ac, av);
}

t_zov_err boxatoms_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    if (!b->b_binbuf)
        return ERR_FAILED;
    long n = atombuf_count(b->b_binbuf);
    if (jbox_answer_atoms(ac, av, n) != ERR_NONE)
        return ERR_NO_MEMORY;
    char name[256];
    // Atom types that have no plain value are turned into symbols that read like the typed text,
    // one atom out for each atom in.
    for (long i = 0; i < n; ++i) {
        const t_atom &a = b->b_binbuf->a_argv[i];
        t_atom *out = *av + i;
        switch (a.a_type) {
        case ATOM_SEMICOLON:
            atom_setsym(out, sym(";"));
            break;
        case ATOM_COMMA:
            atom_setsym(out, sym(","));
            break;
        case ATOM_DOLLAR:
            // The symbol ends in a space, so argument 1 becomes "$1 " with three characters.
            std::snprintf(name, sizeof(name), "$%lld ", a.a_w.w_long);
            atom_setsym(out, sym(name));
            break;
        case ATOM_DOLLAR_SYMBOL:
            // The atom's symbol lacks the sign, which is put back in front. A null symbol gives
            // just "$", and snprintf cuts a longer text to fit the buffer.
            std::snprintf(name, sizeof(name), "$%s", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
            atom_setsym(out, sym(name));
            break;
        default:
            *out = a;
        }
    }
    return ERR_NONE;
}

// Looks at b_textfield directly instead of calling jbox_textfield, so that asking does not make
// the field.
t_zov_err editactive_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    // A field still waiting is not being edited.
    return jbox_answer_long(ac, av, b->b_textfield ? object_attr_getchar(b->b_textfield, sym("isediting")) : 0);
}

// The field, made if it still waits, as the stored attribute would answer it.
t_zov_err textfield_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setobj(*av, jbox_textfield(b));
    return ERR_NONE;
}

t_zov_err textjustification_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    // Takes a number only; a name such as center is refused.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_LONG)
        return ERR_FAILED;
    jbox_settextjustification(b, static_cast<long>(atom_getlong(av)));
    return ERR_NONE;
}

// Colours.
void store_color(t_jbox *b, const t_jrgba &c)
{
    b->b_color = c;
    jbox_tell(b, "color");
}

t_zov_err color_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (!av)
        return ERR_FAILED;
    // The count decides the meaning: one value is a palette index, three are red, green and blue
    // with alpha 1, and four or more include alpha, with the rest ignored. None or two are
    // refused.
    if (ac == 1) {
        store_color(b, jbox_palette_entry(static_cast<long>(atom_getlong(av))));
    } else if (ac == 3 || ac >= 4) {
        store_color(b, {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                        ac >= 4 ? atom_getfloat(av + 3) : 1.0});
    } else {
        return ERR_FAILED;
    }
    return ERR_NONE;
}

void jbox_legacycolormessage(t_jbox *b, t_symbol *, long ac, t_atom *av)
{
    t_jrgba c{};
    if (ac == 1) {
        t_atom_long n = atom_getlong(av);
        // The index is held to 0 through 15 and then moved up by one, as the table is asked with 1
        // through 16: -3 gives 1, 0 gives 1 and 20 gives 16.
        set_jrgba_from_boxcolor_index(static_cast<long>(n < 0 ? 0 : n > 15 ? 15 : n) + 1, &c);
    } else if (ac >= 3) {
        double v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = atom_getfloat(av + i);
            // Decided for each component on its own: 255 becomes 1, 51 becomes 0.2, and 0.5 stays.
            // Exactly 1 is not above the limit and so means full intensity. Alpha below is taken
            // unscaled.
            if (v[i] > 1)
                v[i] /= 255.0;
        }
        c = {v[0], v[1], v[2], ac >= 4 ? atom_getfloat(av + 3) : 1.0};
    } else {
        // With no values or two, the message is ignored.
        return;
    }
    // Set through the attribute, not the field, so the change takes the same way as any other
    // setting of "color".
    object_attr_setjrgba(b, sym("color"), &c);
}

// Inlets and outlets.
t_zov_err numinlets_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, jbox_numinlets(b));
}

t_zov_err numoutlets_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, jbox_numoutlets(b));
}

t_zov_err outlettype_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    long n = jbox_numoutlets(b);
    if (jbox_answer_atoms(ac, av, n) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i) {
        t_outlet *o = outlet_cast(jbox_getoutlet(b, i));
        // An outlet that is missing or has no type answers the empty symbol, so that the position
        // in the list always equals the outlet's index.
        t_symbol *type = o ? o->o_type : nullptr;
        atom_setsym(*av + i, type ? type : sym(""));
    }
    return ERR_NONE;
}

// The scripted painter belongs to the scripting engine; here it is only
// made by name, asked its file and told to let go of the box.
t_object *painter_of(t_jbox *b)
{
    // Starts null, which the callers take to mean that the box has no painter.
    t_object *painter = nullptr;
    object_obex_lookup(b, sym("jspainter"), &painter);
    return painter;
}

// Keeps the file name apart from the painter object, which is stored under "jspainter". The name
// can thus be there without a painter.
t_symbol *key_painterfile()
{
    static t_symbol *s = gensym("##jspainterfile##");
    return s;
}

t_zov_err jspainterfile_get(t_jbox *b, t_object *, long *ac, t_atom **av)
{
    // A living painter is asked for its own file name; the stored one is the answer only when
    // there is none.
    if (t_object *painter = painter_of(b))
        return jbox_answer_sym(ac, av, object_attr_getsym(painter, sym("filename")));
    t_symbol *name = nullptr;
    object_obex_lookupsym(b, key_painterfile(), &name);
    return jbox_answer_sym(ac, av, name);
}

t_zov_err jspainterfile_set(t_jbox *b, t_object *, long ac, t_atom *av)
{
    if (t_object *painter = painter_of(b)) {
        // The old painter has to let go of the box before its entry is cleared, since afterwards
        // it can no longer be found from here.
        object_method(painter, sym("resetbox"));
        object_obex_store(b, sym("jspainter"), nullptr);
    }
    t_symbol *name = ac > 0 && av ? atom_getsym(av) : sym("");
    // Without a scripting engine the name is kept, so a save writes it back.
    object_obex_storesym(b, key_painterfile(), name);
    // An empty name ends here, after the old painter has been dropped, and so removes the painter
    // altogether.
    if (!name->s_name[0])
        return ERR_NONE;
    // If nothing is bound to this symbol yet and a js box class exists, a js object is made and
    // freed at once, purely for what its creation sets up.
    if (!sym("__JS_INIT_GLOBAL_VARS__")->s_thing && class_findbyname(_sym_box, sym("js"))) {
        t_symbol *hb = sym("#B"), *hp = sym("#P");
        void *savedb = hb->s_thing, *savedp = hp->s_thing;
        // Both bindings are cleared so that the temporary object does not find the box and patcher
        // bound at the moment. They are put back below, also when the object could not be made.
        hb->s_thing = hp->s_thing = nullptr;
        if (t_object *js = static_cast<t_object *>(object_new(_sym_box, sym("js"))))
            object_free(js);
        hb->s_thing = savedb;
        hp->s_thing = savedp;
    }
    // Where the class does not exist no painter is made, and the setter still succeeds with only
    // the name kept.
    if (class_findbyname(_sym_nobox, sym("jspainter")))
        if (t_object *painter = static_cast<t_object *>(object_new(_sym_nobox, sym("jspainter"), b, name)))
            object_obex_store(b, sym("jspainter"), painter);
    return ERR_NONE;
}

// Called only for classes with JBOX_TEXTFIELD or JBOX_FONTATTR. Name, face and size are read
// straight from their fields and written through setters that also look after the box's size and
// notices.
void add_font_attributes(t_class *c)
{
    add(c, stored("fontname", _sym_symbol, 0, offsetof(t_jbox, b_fontname), fontname_set),
        "save|paint|style:font|label:Font Name|category:Font");
    // The order of the enumvals follows the stored number: 0 regular, 1 bold, 2 italic, 3 both,
    // the same numbers fontface_set assigns.
    add(c, stored("fontface", _sym_char, 0, offsetof(t_jbox, b_fontface), fontface_set),
        "save|paint|style:enumindex|enumvals:regular bold italic \"bold italic\"|label:Font Style|category:Font");
    add(c, stored("fontsize", _sym_float64, 0, offsetof(t_jbox, b_fontsize), fontsize_set),
        "save|paint|style:enum|enumvals:8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72|label:Font Size|category:Font");
    add(c, computed("textcolor", _sym_float64, 0, textcolor_get, textcolor_set),
        "style:rgba|label:Text Color|category:Color|paint|save");
    add(c, computed("boxatoms", _sym_atom, kReadOnly, boxatoms_get, nullptr), "invisible");
    add(c, computed("editactive", _sym_char, kReadOnly, editactive_get, nullptr), "invisible");
}

void add_methods(t_class *c, long flags)
{
    // fn_cast drops the function's type, so the compiler does not check the argument kind against
    // the signature. Each pair below has to be kept matching by hand.
    auto m = [c](auto fn, const char *name, e_atom_type type) { class_addmethod(c, fn_cast<method>(fn), name, type, 0); };
    m(jbox_message, "message", ATOM_VARARGS);
    m(jbox_subpatcher, "subpatcher", ATOM_VARARGS_RESULT);
    m(jbox_understands, "understands", ATOM_VARARGS_RESULT);
    m(jbox_bpupdate, "bpupdate", ATOM_PRIVATE);
    m(jbox_appendtodictionary, "appendtodictionary", ATOM_PRIVATE);
    m(jbox_orderafter, "orderafter", ATOM_PRIVATE);
    m(jbox_orderbefore, "orderbefore", ATOM_PRIVATE);
    m(jbox_orderincrement, "orderincrement", ATOM_PRIVATE);
    m(jbox_orderdecrement, "orderdecrement", ATOM_PRIVATE);
    m(jbox_bringtofront, "bringtofront", ATOM_PRIVATE);
    m(jbox_bringforward, "bringforward", ATOM_PRIVATE);
    m(jbox_sendtoback, "sendtoback", ATOM_PRIVATE);
    m(jbox_sendbackward, "sendbackward", ATOM_PRIVATE);
    m(jbox_canmoveforward, "canmoveforward", ATOM_PRIVATE);
    m(jbox_canmovebackward, "canmovebackward", ATOM_PRIVATE);
    m(jbox_dump, "boxdump", ATOM_PRIVATE);
    m(jbox_iosetup, "iosetup", ATOM_PRIVATE);
    m(jbox_dynlet_begin, "dynlet_begin", ATOM_PRIVATE);
    m(jbox_dynlet_end, "dynlet_end", ATOM_PRIVATE);
    m(jbox_dynlet_update, "dynlet_update", ATOM_PRIVATE);
    m(jbox_pending, "pending", ATOM_PRIVATE);
    m(jbox_notify, "notify", ATOM_PRIVATE);
    m(jbox_startprogress, "startprogress", ATOM_PRIVATE);
    m(jbox_stopprogress, "stopprogress", ATOM_PRIVATE);
    m(jbox_summary, "summary", ATOM_PRIVATE);
    m(jbox_show_annotation, "show_annotation", ATOM_PRIVATE);
    m(jbox_clear_annotation, "clear_annotation", ATOM_PRIVATE);
    // The text methods come only with a text field. "bfixwidth" is added in either branch but
    // leads to different functions: jbox_bfixwidth for text boxes, jbox_set_to_defaultsize for the
    // others.
    if (flags & JBOX_TEXTFIELD) {
        if (flags & JBOX_FIXWIDTH)
            m(jbox_bfixwidth, "bfixwidth", ATOM_VARARGS);
        m(jbox_reline, "reline", ATOM_PRIVATE);
        m(jbox_settext, "settext", ATOM_PRIVATE);
        m(jbox_bfont, "bfont", ATOM_PRIVATE);
        m(jbox_fontchanged, "fontchanged", ATOM_PRIVATE);
        m(jbox_measuretext, "measuretext", ATOM_PRIVATE);
        m(jbox_fontfixwidth, "fontfixwidth", ATOM_PRIVATE);
    } else if (flags & JBOX_FIXWIDTH) {
        m(jbox_set_to_defaultsize, "bfixwidth", ATOM_VARARGS);
    }
    if (flags & JBOX_LEGACYCOLOR) {
        // Shares its name with the "color" attribute, which it sets in the end. It has to be added
        // before the lookup below can find it and mark it.
        m(jbox_legacycolormessage, "color", ATOM_VARARGS);
        // Old patchers send it; the reference pages leave it out.
        if (t_object *color = class_getmethod_object(c, sym("color")))
            object_addattr(color, attribute_new_long("undocumented", _sym_long, 0, 1));
    }
}

}

// Adds a description to an attribute the class already has. It gives no "jboxattr" mark, so it
// also suits attributes that a box class declares itself. A null META does nothing.
void jbox_attr_describe(t_class *c, const char *attr, const char *meta)
{
    if (!meta)
        return;
    // META may be any caller's buffer here, whose address could later hold another text, so it is
    // not passed as a literal.
    if (const attr_pending_shared *d = description_parsed(meta, lead_none, false))
        class_attr_addattr_shared(c, sym(attr), d);
    else
        describe_each(c, sym(attr), meta, lead_none);
}

extern "C" {

// Turns a class into a box class: first the class settings, then the attributes, then the methods,
// and registration last, when everything is in place. FLAGS decides which optional attributes and
// methods it gets.
t_zov_err jbox_initclass(t_class *c, long flags)
{
    if (!c)
        return ERR_BAD_POINTER;
    class_set_ui(c);
    if (flags & JBOX_MULTITOUCH)
        class_set_multitouch(c);
    // The object_obex calls above, which keep the painter and its file name, rely on the class
    // knowing where in t_jbox this storage lies.
    class_obexoffset_set(c, offsetof(t_jbox, b_obex));
    bool fonts = flags & (JBOX_TEXTFIELD | JBOX_FONTATTR);
    bool nolockclick = flags & JBOX_IGNORELOCKCLICK;

    // An empty description still gives the attribute its "jboxattr" mark.
    add(c, computed("rect", _sym_float64, kSetOnly, nullptr, rect_set), "");
    add(c, computed("presentation_rect", _sym_float64, 0, presentation_rect_get, presentation_rect_set),
        "style:rect|label:Presentation Rectangle|category:Appearance|default:0. 0. 0. 0.");
    add(c, computed("patching_rect", _sym_float64, 0, patching_rect_get, patching_rect_set),
        "style:rect|label:Patching Rectangle|category:Appearance");
    add(c, computed("position", _sym_float64, kSetOnly, nullptr, position_set), "");
    // Position and size are two views of one rectangle, so they are declared as aliases of it and
    // carry no "save" of their own.
    add(c, computed("presentation_position", _sym_float64, 0, presentation_position_get, presentation_position_set),
        "alias:presentation_rect");
    add(c, computed("patching_position", _sym_float64, 0, patching_position_get, patching_position_set),
        "alias:patching_rect");
    add(c, computed("size", _sym_float64, kSetOnly, nullptr, size_set), "");
    add(c, computed("presentation_size", _sym_float64, 0, presentation_size_get, presentation_size_set),
        "alias:presentation_rect");
    add(c, computed("patching_size", _sym_float64, 0, patching_size_get, patching_size_set),
        "alias:patching_rect|min:10. 10.");
    add(c, computed("zovclass", _sym_symbol, kHiddenReadOnly, zovclass_get, nullptr), "invisible");
    add(c, computed("object", _sym_object, kHiddenReadOnly, object_get, nullptr), "invisible");
    add(c, stored("patcher", _sym_object, kHiddenReadOnly, offsetof(t_jbox, b_patcher)), "invisible");
    add(c, stored("hidden", _sym_char, 0, offsetof(t_jbox, b_hidden), hidden_set),
        "save|style:onoff|label:Hide on Lock|category:Appearance|default:0");
    if (fonts)
        add_font_attributes(c);
    if (flags & JBOX_TEXTJUSTIFICATIONATTR)
        add(c, stored("textjustification", _sym_char, 0, offsetof(t_jbox, b_textjustification), textjustification_set),
            "save|paint|style:enumindex|enumvals:left center right|label:Text Justification|category:Font");
    add(c, computed("hint", _sym_symbol, 0, hint_get, hint_set),
        "style:text_large_onesymbol|label:Hint|category:Description|order:1");
    add(c, stored("valuepopup", _sym_char, 0, offsetof(t_jbox, b_valuepopup)),
        "style:onoff|label:Value Popup|category:Description|save|default:0|order:4");
    add(c, stored("valuepopuplabel", _sym_char, 0, offsetof(t_jbox, b_valuepopuplabel)),
        "style:enumindex|enumvals:None Hint \"Scripting Name\" \"Parameter Long Name\" \"Parameter Short Name\"|"
        "category:Description|save|default:0|label:Popup Label|order:5");
    if (flags & JBOX_COLOR)
        add(c, stored_array("color", 4, offsetof(t_jbox, b_color), color_set),
            "save|style:rgba|label:Color|category:Color");
    add(c, computed("nextobject", _sym_object, kHiddenReadOnly, nextobject_get, nullptr), "invisible");
    add(c, computed("prevobject", _sym_object, kHiddenReadOnly, prevobject_get, nullptr), "invisible");
    add(c, stored("varname", _sym_symbol, 0, offsetof(t_jbox, b_name), varname_set),
        "style:filtertext|label:Scripting Name|filterval:.:|category:Name|unique");
    // Has the read-only bit and yet a setter: whichever write does reach it must go through
    // id_set, or the patcher's id table falls out of step with b_id.
    add(c, stored("id", _sym_symbol, kHiddenReadOnly, offsetof(t_jbox, b_id), id_set),
        "invisible|save|style:text|label:Object ID");
    add(c, stored("canhilite", _sym_char, kHiddenReadOnly, offsetof(t_jbox, b_canhilite)), "invisible");
    add(c, stored("background", _sym_char, 0, offsetof(t_jbox, b_background), background_set),
        "save|style:onoff|label:Include in Background|category:Appearance|default:0");
    // Under JBOX_IGNORELOCKCLICK the attribute is hidden and read-only with default 1, and
    // "annotation" further down is declared disabled. That is the same pairing ignoreclick_set
    // keeps up while running.
    add(c,
        stored("ignoreclick", _sym_char, nolockclick ? kHiddenReadOnly : 0, offsetof(t_jbox, b_ignoreclick),
               ignoreclick_set),
        nolockclick ? "save|style:onoff|label:Ignore Click|category:Behavior|default:1|invisible"
                    : "save|style:onoff|label:Ignore Click|category:Behavior|default:0");
    add(c, computed("zovfilename", _sym_symbol, kHiddenReadOnly, zovfilename_get, nullptr), "invisible");
    struct {
        const char *name;
        size_t offset;
        long flags;
    } plain[] = {
        {"drawfirstin", offsetof(t_jbox, b_drawfirstin), kHiddenReadOnly},
        {"growy", offsetof(t_jbox, b_growy), kHiddenReadOnly},
        {"growboth", offsetof(t_jbox, b_growboth), kHiddenReadOnly},
        {"nogrow", offsetof(t_jbox, b_nogrow), kHiddenReadOnly},
        {"drawinlast", offsetof(t_jbox, b_drawinlast), kHiddenReadOnly},
        {"mousedragdelta", offsetof(t_jbox, b_mousedragdelta), kInternal},
    };
    // These are bare char fields without accessors. A new entry must name a char field of t_jbox,
    // as the type is fixed here.
    for (const auto &p : plain)
        add(c, stored(p.name, _sym_char, p.flags, p.offset), "invisible");
    // Read through textfield_get, because the field at this offset can still be null while the
    // text field waits to be made.
    add(c, stored("textfield", _sym_object, kHiddenReadOnly, offsetof(t_jbox, b_textfield), nullptr, textfield_get),
        "invisible");
    // The false given to stored and the false given to add belong together: the first leaves the
    // flag off the attribute, the second puts it on the mark. The same holds for the next three.
    add(c, stored("opaque", _sym_char, kInternal, offsetof(t_jbox, b_opaque), opaque_set, nullptr, false), "invisible",
        false);
    add(c,
        stored("useimagebuffer", _sym_char, kInternal, offsetof(t_jbox, b_useimagebuffer), useimagebuffer_set, nullptr,
               false),
        "invisible", false);
    add(c,
        stored("paintoverchildren", _sym_char, kInternal, offsetof(t_jbox, b_paintoverchildren), nullptr, nullptr,
               false),
        "invisible", false);
    add(c, stored("prototypename", _sym_symbol, kInternal, offsetof(t_jbox, b_prototypename), nullptr, nullptr, false),
        "invisible", false);
    add(c, stored("presentation", _sym_char, 0, offsetof(t_jbox, b_presentation), presentation_set),
        "save|style:onoff|label:Include in Presentation|category:Appearance|default:0");
    add(c, computed("annotation", _sym_symbol, 0, annotation_get, annotation_set),
        nolockclick ? "style:text_large_onesymbol|label:Annotation|category:Description|order:3|disabled"
                    : "style:text_large_onesymbol|label:Annotation|category:Description|order:3");
    // The counts and outlet types are saved although they cannot be set; their getters work them
    // out from the box at that moment.
    add(c, computed("numinlets", _sym_long, kHiddenReadOnly, numinlets_get, nullptr), "save|invisible");
    add(c, computed("numoutlets", _sym_long, kHiddenReadOnly, numoutlets_get, nullptr), "save|invisible");
    add(c, computed("outlettype", _sym_symbol, kHiddenReadOnly, outlettype_get, nullptr), "save|invisible");
    add(c, computed("jspainterfile", _sym_symbol, 0, jspainterfile_get, jspainterfile_set),
        "paint|style:filename|label:JS Painter File|category:Appearance");

    add_methods(c, flags);
    // Set before the registration runs, so that code called from there can already read this
    // class's flags through jbox_initclass_flags.
    s_last_flags = flags;
    run_class_registration_with_name(c, "jbox");
    return ERR_NONE;
}

}

// Answers the flags of the class set up last, so it is of use only during or right after that
// class's registration.
long jbox_initclass_flags()
{
    return s_last_flags;
}

// SLOT owns its text and must hold null or memory from sysmem. A null TEXT empties it.
t_zov_err jbox_replace_text(char **slot, const char *text)
{
    char *copy = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
        // The old text has not been touched yet, so a failed allocation leaves the slot as it was.
        if (!copy)
            return ERR_NO_MEMORY;
        // The added byte copies the terminating zero too: "abc" takes 4 bytes.
        std::memcpy(copy, text, n + 1);
    }
    // Freed only after the copy is made, so TEXT may even point into the old text.
    if (*slot)
        sysmem_freeptr(*slot);
    *slot = copy;
    return ERR_NONE;
}
