/*
 * Keeps the single drag object with its list of items and its list of actions. A source empties it
 * through jdrag_new or jdrag_newhash and appends items; possible targets then append actions, each
 * with a label, a message and a target. A pointer given as a drag is matched against the one
 * object by drag_cast before its lists are touched, so a foreign pointer leads to an empty result
 * or no effect. The classes are registered before the drag is first allocated. Text results are
 * returned in static buffers that later calls overwrite.
 */
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Null until jdrag_initclass has run; this pointer is also its test for having run.
t_class *s_drag_class = nullptr;
t_class *s_item_class = nullptr;
t_class *s_action_class = nullptr;
// Allocated on first need and then emptied and reused, so its address stays the same and can serve
// as its text form.
t_jdrag *s_drag = nullptr;

// Overwritten by the next call, as callers expect.
char s_string_form[256];
char s_item_text[2048];

t_symbol *S(const char *s)
{
    return gensym(s);
}

// An item's object meets one of three ends: borrowed objects are left to their source, plain
// memory goes to sysmem_freeptr, and the rest to object_free. The borrowed flag wins if both are
// set.
void dragitem_free(t_dragitem *x)
{
    if (!x->object || (x->ownership & DRAGITEM_BORROWED))
        return;
    if (x->ownership & DRAGITEM_MEMORY)
        sysmem_freeptr(x->object);
    else
        object_free(x->object);
}

void dropaction_free(t_dropaction *x)
{
    // The label is the only thing an action owns; its drag, target and argument are plain pointers
    // that others must keep valid.
    sysmem_freeptr(x->label);
}

void drag_free(t_jdrag *x)
{
    object_free(x->items);
    object_free(x->actions);
    // This is the weak pointer object made by jdrag_setboxlocation; the box itself is not freed.
    object_free(x->boxLocation);
}

void *getobject_method(t_jdrag *x, long index)
{
    return jdrag_getobject(&x->ob, index);
}

// The class's constructor: every drag is the one drag.
void *drag_constructor()
{
    // jdrag_new also empties the drag, so it is called only when there is none; constructing the
    // class again leaves the current content alone.
    if (!s_drag)
        jdrag_new();
    return s_drag;
}

void reset(t_jdrag *x)
{
    // Freeing the lists frees each item and action through its free method.
    object_free(x->items);
    object_free(x->actions);
    x->items = linklist_new();
    x->actions = linklist_new();
    // Without a key, a later jdrag_newhash cannot mistake this emptied drag for one that still
    // holds its content. The coordinates and the box location are not reset here.
    x->contentKey = nullptr;
    x->forcemenu = 0;
}

void add_action(t_object *drag, t_object *target, t_symbol *message, const char *label, void *argument, char each)
{
    t_jdrag *x = zov_dragdrop::drag_cast(drag);
    if (!x)
        return;
    jdrag_initclass();
    auto *a = static_cast<t_dropaction *>(object_alloc(s_action_class));
    if (!a)
        return;
    a->drag = drag;
    const char *text = label ? label : "";
    const size_t n = std::strlen(text);
    // The action keeps its own copy, with room for the ending zero, so callers may pass the text
    // of a temporary string. A null label is stored as an empty one.
    a->label = static_cast<char *>(sysmem_newptr(static_cast<long>(n + 1)));
    if (a->label)
        std::memcpy(a->label, text, n + 1);
    a->message = message;
    a->target = target;
    a->argument = argument;
    a->perItem = each;
    linklist_append(x->actions, a);
}

// Fills each "%s" of the translated format, in order, with the next piece;
// no other conversion is read, so a translation cannot reach memory.
std::string fill(const char *format, std::initializer_list<const char *> pieces)
{
    std::string out;
    auto next = pieces.begin();
    for (const char *p = str_tr(format); *p; ++p) {
        // Inserted pieces are not scanned again, so a file called "%s.wav" shows up unchanged. A
        // "%s" left over after the last piece is copied as it stands.
        if (p[0] == '%' && p[1] == 's' && next != pieces.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The box's patcher is unlocked.
bool patcher_unlocked(t_object *box)
{
    // A null box, or one without a patcher, counts as locked, so no connection is offered for it.
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    return patcher && !jpatcher_get_locked(patcher);
}

void add_connect(t_object *drag, t_object *box, t_symbol *message, const char *name)
{
    if (!patcher_unlocked(box))
        return;
    const std::string label =
        fill("Connect a message box containing %s %s to this object", {message ? message->s_name : "", name});
    add_action(drag, box, S("drag_jbox_connect"), label.c_str(), message, 0);
}

}

namespace zov_dragdrop {

t_jdrag *drag_existing()
{
    return s_drag;
}

t_jdrag *drag_cast(t_object *drag)
{
    // The argument is only compared, never read through, so stale or foreign pointers give null
    // just as a null pointer does.
    return drag && drag == &s_drag->ob ? s_drag : nullptr;
}

t_dragitem *drag_item(t_jdrag *x, long index)
{
    if (!x || index < 0 || index >= linklist_getsize(x->items))
        return nullptr;
    return static_cast<t_dragitem *>(linklist_getindex(x->items, index));
}

t_dropaction *drag_action(t_jdrag *x, long index)
{
    if (!x || index < 0 || index >= linklist_getsize(x->actions))
        return nullptr;
    return static_cast<t_dropaction *>(linklist_getindex(x->actions, index));
}

void drag_append_item(t_jdrag *x, t_object *object, void *extra, t_atom_long ownership)
{
    if (!x)
        return;
    auto *item = static_cast<t_dragitem *>(object_alloc(s_item_class));
    if (!item)
        return;
    item->object = object;
    item->extra = extra;
    item->ownership = ownership;
    linklist_append(x->items, item);
}

t_symbol *item_name(t_object *object)
{
    t_symbol *name = nullptr;
    // Objects that do not answer the name message yield the empty symbol, so callers can read the
    // name's text without a null test.
    if (object && my_object_getmethod(object, _sym_getname))
        object_method(object, _sym_getname, &name);
    return name ? name : _sym_nothing;
}

void copy_utf8(char *dst, const char *src, size_t size)
{
    // With no room at all, not even the ending zero is written.
    if (!size)
        return;
    size_t n = std::strlen(src);
    if (n >= size) {
        n = size - 1;
        // Back off continuation bytes so that the cut falls between characters.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}

using namespace zov_dragdrop;

extern "C" {

void jdrag_initclass(void)
{
    // Callers may run this as often as they like; only the first call registers anything.
    if (s_drag_class)
        return;
    t_class *c = class_new("jdrag", fn_cast<method>(drag_constructor), fn_cast<method>(drag_free), sizeof(t_jdrag),
                           nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(jdrag_setglobalcoords), "setglobalcoords", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jdrag_matchdragrole), "matchdragrole", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getobject_method), "getobject", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("forcemenu", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_jdrag, forcemenu))));
    class_register(_sym_nobox, c);
    s_drag_class = c;
    s_action_class = class_new("dropaction", nullptr, fn_cast<method>(dropaction_free), sizeof(t_dropaction),
                               nullptr, 0, 0);
    s_item_class =
        class_new("dragitem", nullptr, fn_cast<method>(dragitem_free), sizeof(t_dragitem), nullptr, 0, 0);
}

t_object *jdrag_new(void)
{
    jdrag_initclass();
    if (!s_drag) {
        s_drag = static_cast<t_jdrag *>(object_alloc(s_drag_class));
        if (!s_drag)
            return nullptr;
        // The lists must be null before the reset below, which frees whatever they point to.
        s_drag->items = nullptr;
        s_drag->actions = nullptr;
        s_drag->boxLocation = nullptr;
        s_drag->selectDropped = 0;
        s_drag->globalPoint[0] = s_drag->globalPoint[1] = 0;
        s_drag->dropLocation[0] = s_drag->dropLocation[1] = 0;
    }
    reset(s_drag);
    return &s_drag->ob;
}

t_object *jdrag_newhash(t_symbol *key, char *isnew)
{
    if (isnew)
        *isnew = 1;
    // Symbols are unique per text, so comparing pointers compares keys. A match returns the drag
    // with its items and actions untouched; a null key never matches.
    if (s_drag && s_drag->contentKey == key && key) {
        if (isnew)
            *isnew = 0;
        return &s_drag->ob;
    }
    t_object *drag = jdrag_new();
    // The key is set after jdrag_new, because the reset in there clears it.
    if (s_drag)
        s_drag->contentKey = key;
    return drag;
}

void jdrag_addsource(t_object *drag, t_object *object, void *extra)
{
    drag_append_item(drag_cast(drag), object, extra, 1);
}

const char *jdrag_tostring(t_object *drag)
{
    // The address is only written out as text. It can be read back within the same process, by
    // jdrag_fromstring.
    std::snprintf(s_string_form, sizeof s_string_form, "%p", static_cast<void *>(drag));
    return s_string_form;
}

t_object *jdrag_fromstring(const char *text)
{
    void *p = nullptr;
    if (!text || std::sscanf(text, "%p", &p) != 1)
        return nullptr;
    // Only compared with the one drag, never followed.
    return s_drag && p == &s_drag->ob ? &s_drag->ob : nullptr;
}

long jdrag_itemcount(t_object *drag)
{
    t_jdrag *x = drag_cast(drag);
    return x ? static_cast<long>(linklist_getsize(x->items)) : 0;
}

long jdrag_actioncount(t_object *drag)
{
    t_jdrag *x = drag_cast(drag);
    return x ? static_cast<long>(linklist_getsize(x->actions)) : 0;
}

t_object *jdrag_getobject(t_object *drag, long index)
{
    t_dragitem *item = drag_item(drag_cast(drag), index);
    return item ? item->object : nullptr;
}

long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags)
{
    t_jdrag *x = drag_cast(drag);
    if (!x)
        return 0;
    // With bit 1 of the flags set, one matching item is enough; without it, every item that has an
    // object must match. For items with roles A and B and a wanted role A, the first mode gives 1
    // and the second 0. A drag without items gives 0 in both.
    const bool any = flags & 1;
    t_atom wanted;
    atom_setsym(&wanted, role);
    long answer = 0;
    for (long i = 0; i < linklist_getsize(x->items); ++i) {
        t_object *object = drag_item(x, i)->object;
        if (!object)
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        const bool has = object_attr_get(object, _sym_dragrole) &&
                         object_attr_getvalueof(object, _sym_dragrole, &ac, &av) == ERR_NONE && ac > 0;
        // The comparison comes before the attribute's atom array is freed. An object without the
        // attribute, or with an empty value, does not match.
        const bool match = has && atom_equal(av, &wanted);
        sysmem_freeptr(av);
        if (any) {
            if (match)
                answer = 1;
            continue;
        }
        if (!match)
            return 0;
        answer = 1;
    }
    return answer;
}

void jdrag_setglobalcoords(t_object *drag, int x, int y)
{
    if (t_jdrag *d = drag_cast(drag)) {
        d->globalPoint[0] = x;
        d->globalPoint[1] = y;
    }
}

void jdrag_clearactions(t_object *drag)
{
    if (t_jdrag *x = drag_cast(drag)) {
        // The list is replaced, not emptied, so a pointer to the old list must not be kept across
        // this call. Items stay as they are.
        object_free(x->actions);
        x->actions = linklist_new();
    }
}

void jdrag_add(t_object *drag, t_object *target, t_symbol *message, const char *label, void *argument)
{
    add_action(drag, target, message, label, argument, 0);
}

void jdrag_add_iterated(t_object *drag, t_object *target, t_symbol *message, const char *label, void *argument)
{
    add_action(drag, target, message, label, argument, 1);
}

void jdrag_object_add(t_object *drag, t_object *object, t_symbol *message)
{
    // Only the first item's name goes into the labels, however many items the drag holds.
    const char *name = item_name(jdrag_getobject(drag, 0))->s_name;
    add_action(drag, nullptr, S("drag_newobj_message"), fill("Read %s into this object", {name}).c_str(), message,
               0);
    // An object with no box gets just the read action above. One with a box may get a second
    // action for connecting a message box, if its patcher is unlocked.
    t_object *box = nullptr;
    if (object && object_obex_lookup(object, S("#B"), &box) == ERR_NONE && box)
        add_connect(drag, box, message, name);
}

void jdrag_box_add(t_object *drag, t_object *box, t_symbol *message)
{
    const char *name = item_name(jdrag_getobject(drag, 0))->s_name;
    const std::string label =
        fill("Read %s into this object (using message %s)", {name, message ? message->s_name : ""});
    // Here the box is the action's target and the message symbol travels as its argument, whereas
    // jdrag_object_add leaves the target null.
    add_action(drag, box, S("drag_jbox_message"), label.c_str(), message, 0);
    add_connect(drag, box, message, name);
}

char *jdrag_getitemstring(t_object *drag, long index, long quote, long escape)
{
    // The buffer is emptied first, so an index out of range, or a foreign drag, gives an empty
    // string and not the text of the previous call.
    s_item_text[0] = '\0';
    t_dragitem *item = drag_item(drag_cast(drag), index);
    if (!item)
        return s_item_text;
    const char *name = item_name(item->object)->s_name;
    if (!quote) {
        copy_utf8(s_item_text, name, sizeof s_item_text);
        return s_item_text;
    }
    // The quoting adds at most seven bytes to what it is given.
    char source[sizeof s_item_text];
    copy_utf8(source, name, sizeof source);
    char quoted[sizeof s_item_text + 8];
    quotestring_copy(source, quoted, escape, 0);
    copy_utf8(s_item_text, quoted, sizeof s_item_text);
    return s_item_text;
}

t_symbol *jdrag_getitemsymbol(t_object *drag, long index)
{
    char name[sizeof s_item_text];
    // The name is copied out of the shared static buffer, which the next call would overwrite. All
    // buffers here have that buffer's size, so the plain copies fit.
    std::strcpy(name, jdrag_getitemstring(drag, index, 0, 0));
    const char *file = name;
    char separators = 0;
    // The text after the last slash is kept: "disk:/patches/kick" becomes "kick". A name without a
    // slash is used whole.
    if (path_namehasseparators(name, &separators) && std::strrchr(name, '/'))
        file = std::strrchr(name, '/') + 1;
    char stripped[sizeof s_item_text];
    std::strcpy(stripped, file);
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    typelist_make(types, TYPELIST_ZOVFILES, &count);
    // Only suffixes that belong to the types listed just above are removed; other names pass
    // through unchanged.
    fileformat_stripsuffix(stripped, types, count);
    return gensym(stripped);
}

void jdrag_attribute_getnames(t_object *drag, long *count, t_atom **names)
{
    const long n = jdrag_itemcount(drag);
    if (count)
        *count = n;
    if (!names)
        return;
    *names = static_cast<t_atom *>(sysmem_newptr(static_cast<long>((n ? n : 1) * sizeof(t_atom))));
    // An empty drag still gets an array with room for one atom, so a null array means that the
    // allocation failed. The count is already set by then and does not show the failure.
    for (long i = 0; i < n && *names; ++i)
        atom_setsym(*names + i, item_name(jdrag_getobject(drag, i)));
}

void jdrag_getlocation(t_object *drag, long, double *x, double *y)
{
    t_jdrag *d = drag_cast(drag);
    // This is the drop location, a separate field from the point that jdrag_setglobalcoords
    // stores. A foreign drag gives 0 for both values, and either pointer may be null.
    if (x)
        *x = d ? d->dropLocation[0] : 0;
    if (y)
        *y = d ? d->dropLocation[1] : 0;
}

void jdrag_setboxlocation(t_object *drag, t_object *box)
{
    t_jdrag *x = drag_cast(drag);
    if (!x)
        return;
    // The earlier weak pointer is released before a new one is made, so repeated calls do not pile
    // them up. A null box just clears the location.
    object_free(x->boxLocation);
    x->boxLocation = box ? weakptr_new(box) : nullptr;
}

}
