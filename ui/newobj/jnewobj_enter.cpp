// The object box when the user has finished typing: the new text retypes
// the hosted object in place or has the patcher put a new box in this one's
// place; "pupdate" rebuilds a box from its text.
#include "ui/newobj/jnewobj.h"
#include "ui/newobj/newobj_services.h"
#include "ui/newobj/substitute.h"

#include "core/object/interfaces/jboxview_interface.h"
#include "database/zovdb_search.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/styles/dynamiccolor.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/atombuf.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/jbox.h"
#include "zov/msg_stack.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstring>
#include <string>

// The file database is the application's.
#pragma weak zovdb_object_typed

namespace {

// Turns the text typed into an object box into a working object. jnewobj_enter copies the field's
// text, reports it to the database, history and recent list, adds the box's prefix if it has one,
// and then takes one of two routes. Either the hosted object stays and is given the new text, or
// replace builds a patcher dictionary holding one box and hands it to jbox_swapme. The second
// route frees the box, so everything needed from it is read beforehand and nothing follows the
// call. jnewobj_pupdate enters by the same door after putting the frozen text back.
constexpr size_t kTextLimit = 1023;
// Class flag a hosted object needs to be retyped under its own class name; subpatcher boxes do
// without it.
constexpr t_ptr_uint kRetypeInPlace = 0x80000;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first word of the text's first 1,023 characters.
std::string first_word(const std::string &text)
{
    // A word running past the limit is cut there, and blank text gives an empty string. For "
    // cycle~ 440", start stops at 2 and end at 8, which yields "cycle~".
    const std::string head = text.substr(0, kTextLimit);
    size_t start = 0;
    while (start < head.size() && is_space(head[start]))
        ++start;
    size_t end = start;
    while (end < head.size() && !is_space(head[end]))
        ++end;
    return head.substr(start, end - start);
}

bool names_subpatcher(const std::string &name)
{
    return name == "p" || name == "patcher";
}

// Falls back to the box name space when there is no patcher or its name space is null or empty.
t_symbol *name_space_of(t_jbox *b)
{
    t_jpatcher *p = b->b_patcher ? jpatcher_cast(b->b_patcher) : nullptr;
    t_symbol *ns = p ? p->p_classnamespace : nullptr;
    return ns && ns->s_name[0] ? ns : _sym_box;
}

// The class a word names, found ignoring case among the box classes, is
// one of interface boxes.
bool names_interface_class(const std::string &name)
{
    if (name.empty())
        return false;
    t_class *c = class_findbyname_casefree(_sym_box, gensym(name.c_str()));
    return c && class_is_ui(c);
}

// An empty box hosts no object of its own: at most the placeholder that
// its empty text made.
bool hosts_nothing(t_jbox *b)
{
    // A placeholder made from a real word still has atoms in b_binbuf, so clearing that text
    // counts as a change and goes on to a replacement.
    t_object *o = b->b_firstin;
    return !o || (object_classname(o) == JBOX_SYM("jbogus") && atombuf_count(b->b_binbuf) == 0);
}

// Chooses the route. The hosted object stays when old and new text both name a subpatcher, as in
// "p a" to "patcher b", or when the new word matches its class name exactly, its class has the
// flag and it does not refuse. A box hosting nothing is replaced.
bool retypes_in_place(t_jbox *b, const std::string &name, const char *text)
{
    t_object *o = b->b_firstin;
    if (!o)
        return false;
    if (jnewobj_names_subpatcher(b) && names_subpatcher(name))
        return true;
    t_class *c = object_class_of(o);
    if (!c || !(c->c_flags & kRetypeInPlace) || name != object_classname(o)->s_name)
        return false;
    // The object sees the whole new text and refuses with a nonzero answer; one without the method
    // accepts.
    if (zgetfn(o, JBOX_SYM("noretype")) && object_method(o, JBOX_SYM("noretype"), const_cast<char *>(text)))
        return false;
    return true;
}

void retype(t_jbox *b, const std::string &text)
{
    // Frozen text belongs to the previous entry. If it stayed, a later jnewobj_pupdate would put
    // it back over the new text.
    if (t_object *frozen = object_attr_get(b, _sym_frozen_text) ? object_attr_getobj(b, _sym_frozen_text) : nullptr) {
        object_attr_setobj(b, _sym_frozen_text, nullptr);
        object_free(frozen);
    }
    char *p = const_cast<char *>(text.c_str()); // the reader does not write to it
    atombuf_text_flags(&b->b_binbuf, &p, static_cast<long>(text.size()), 3);
    // The new atoms go to the object already hosted, so neither it nor the box is remade.
    atombuf_eval(b->b_binbuf, 0, nullptr, b->b_firstin);
}

void append_attribute(t_jbox *b, t_dictionary *d, const char *name)
{
    t_symbol *s = gensym(name);
    if (object_attr_get(b, s))
        dictionary_appendattribute(d, s, s, &b->b_ob);
}

// An attribute the box lacks, one with no atoms and one holding a single empty symbol all count as
// empty; a number does not.
bool empty_text_attribute(t_jbox *b, t_symbol *name)
{
    if (!object_attr_get(b, name))
        return true;
    // Zero and null ask for newly allocated atoms, which are freed below.
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(b, name, &ac, &av);
    bool empty = ac == 0 || (ac == 1 && atom_gettype(av) == ATOM_SYMBOL && !atom_getsym(av)->s_name[0]);
    if (av)
        sysmem_freeptr(av);
    return empty;
}

// Binds "__newobj_old_object__" to what the old object hands over while its
// replacement is made; the binding goes on every way out.
class old_object_binding {
public:
    explicit old_object_binding(t_object *o)
    {
        // An object that cannot write itself to a dictionary binds nothing, and the new object
        // then finds no old state.
        if (!o || !zgetfn(o, _sym_appendtodictionary))
            return;
        state_ = dictionary_new();
        holder_ = dictionary_new();
        // If one allocation failed, the destructor frees the other.
        if (!state_ || !holder_)
            return;
        object_method(o, _sym_appendtodictionary, state_);
        dictionary_appendsym(holder_, JBOX_SYM("newobj_old_object_classname"), object_classname(o));
        dictionary_appenddictionary(holder_, JBOX_SYM("newobj_old_object_dictionary"),
                                    reinterpret_cast<t_object *>(state_));
        state_ = nullptr; // the holder owns it now
        JBOX_SYM("__newobj_old_object__")->s_thing = holder_;
    }
    ~old_object_binding()
    {
        // Unbound before the free, so the symbol does not lead to a freed dictionary.
        JBOX_SYM("__newobj_old_object__")->s_thing = nullptr;
        if (holder_)
            object_free(holder_);
        if (state_)
            object_free(state_);
    }
    old_object_binding(const old_object_binding &) = delete;
    old_object_binding &operator=(const old_object_binding &) = delete;

private:
    t_dictionary *state_ = nullptr;
    t_dictionary *holder_ = nullptr;
};

// The patcher frees the box while it builds the new one: after the swap
// nothing of the box may be touched.
void replace(t_jnewobj *x, std::string text, const std::string &name, bool interface_name)
{
    t_jbox *b = &x->box;
    t_dictionary *boxd = dictionary_new();
    t_dictionary *entry = dictionary_new();
    t_dictionary *outer = dictionary_new();
    t_atomarray *boxes = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    if (!boxd || !entry || !outer || !boxes) {
        // Nothing has been changed yet, so a failed allocation leaves the old box and its object
        // as they were.
        for (t_object *o : {reinterpret_cast<t_object *>(boxd), reinterpret_cast<t_object *>(entry),
                            reinterpret_cast<t_object *>(outer), reinterpret_cast<t_object *>(boxes)})
            if (o)
                object_free(o);
        return;
    }
    for (t_dictionary *d : {boxd, entry, outer})
        dictionary_readonly(d, 1);
    dictionary_appendsym(boxd, _sym_zovclass, JBOX_SYM("newobj"));
    // Reads the old object while it still exists and lives to the end of the function, which keeps
    // the binding up during jbox_swapme.
    old_object_binding old(b->b_firstin);
    if (!interface_name) {
        append_attribute(b, boxd, "patching_rect");
        append_attribute(b, boxd, "presentation_rect");
        jnewobj_appendchangedattrs(x, boxd);
        for (t_symbol *s : {_sym_annotation, _sym_hint})
            if (!empty_text_attribute(b, s))
                dictionary_appendattribute(boxd, s, s, &b->b_ob);
        interface_jboxview_dictionary_appendattributes(b, boxd);
    }
    // The lookup takes the first word alone, and its answer stands for the whole text.
    if (const char *substituted = substitute_gettext(gensym(name.c_str())))
        text = substituted;
    dictionary_appendstring(boxd, _sym_text, text.c_str());
    // Each level belongs to the one around it: boxd in entry, entry in boxes, boxes in outer.
    // Freeing outer at the end therefore releases them all.
    dictionary_appenddictionary(entry, _sym_box, reinterpret_cast<t_object *>(boxd));
    t_atom a;
    atom_setobj(&a, entry);
    atomarray_appendatom(boxes, &a);
    dictionary_appendatomarray(outer, JBOX_SYM("boxes"), reinterpret_cast<t_object *>(boxes));
    jpatcher_appendappversiontodictionary(outer);
    jbox_swapme(b, reinterpret_cast<t_object *>(outer));
    object_free(outer);
}

}

extern "C" {

void jnewobj_appendchangedattrs(t_jnewobj *x, t_dictionary *d)
{
    t_jbox *b = &x->box;
    // Line counts of the old text do not hold for the new one, so whatever d had is dropped for
    // -1.
    for (const char *name : {"linecount", "presentation_linecount"}) {
        dictionary_deleteentry(d, gensym(name));
        dictionary_appendlong(d, gensym(name), -1);
    }
    // A value still at its default, or at its default dynamic colour, is not written, so the new
    // box is not pinned to it.
    for (const char *name :
         {"fontname", "fontsize", "fontface", "textjustification", "color", "bgcolor", "textcolor", "style"})
        if (object_attr_get(b, gensym(name)) && !jbox_isdefaultattribute(b, gensym(name)) &&
            !object_attr_dynamiccolor_equalsdefault(&b->b_ob, gensym(name)))
            append_attribute(b, d, name);
    // These are written even at their defaults, unlike the look settings above.
    for (const char *name : {"background", "hidden", "ignoreclick"})
        append_attribute(b, d, name);
    t_symbol *varname = jbox_get_varname(&b->b_ob);
    if (varname && varname->s_name[0])
        dictionary_appendsym(d, _sym_varname, varname);
}

void jnewobj_enter(t_jnewobj *x)
{
    t_jbox *b = &x->box;
    // 1.
    if (msg_stack_contains_object(&b->b_ob) || (b->b_firstin && msg_stack_contains_object(b->b_firstin))) {
        // Both routes would alter or free something a message is still passing through, so the
        // entry is given up before anything is recorded.
        object_error(&b->b_ob, "%s", "object in use by debugger");
        return;
    }
    // 2.
    t_object *field = jbox_get_textfield(&b->b_ob);
    if (!field) {
        error("jnewobj_enter: no textfield!");
        return;
    }
    auto *typed = static_cast<const char *>(object_method(field, JBOX_SYM("getptr")));
    if (!typed) {
        error("jnewobj_enter: textPtr is NULL!");
        return;
    }
    // 3.
    std::string text = typed;
    // Clearing a box that hosts a real object goes on and replaces it; only a box that was already
    // empty stops here.
    if (text.empty() && hosts_nothing(b))
        return;
    // 4.
    std::string name = first_word(text);
    t_symbol *named = gensym(name.c_str());
    // A weak symbol is null when nothing defines it, and calling it then would crash.
    if (zovdb_object_typed)
        zovdb_object_typed(name_space_of(b), named);
    const newobj_services &services = newobj_services_get();
    services.userhistory_add(JBOX_SYM("newobj"), named, JBOX_SYM("object"), gensym(""));
    services.objectcollection_addtext(name_space_of(b), JBOX_SYM("newobj"), JBOX_SYM("recent"), text.c_str());
    // 5.
    if (!names_subpatcher(name)) {
        t_symbol *prepend = nullptr;
        if (object_obex_lookupsym(b, JBOX_SYM("boxprepend"), &prepend) == ERR_NONE && prepend) {
            text = (std::string(prepend->s_name) + " " + text).substr(0, kTextLimit);
            name = first_word(text);
        }
    }
    // Looked up after the prefix, since the prefixed word decides the class.
    const bool interface_name = names_interface_class(name);
    // 6.
    if (retypes_in_place(b, name, text.c_str())) {
        retype(b, text);
        return;
    }
    // 7.
    replace(x, text, name, interface_name);
}

void jnewobj_pupdate(t_jnewobj *x)
{
    t_jbox *b = &x->box;
    t_object *frozen = object_attr_get(b, _sym_frozen_text) ? object_attr_getobj(b, _sym_frozen_text) : nullptr;
    // Must precede jnewobj_enter, which drops the frozen text when it retypes and may free the box
    // when it replaces. Frozen values that are not strings are passed over.
    if (frozen && object_classname(frozen) == gensym("string"))
        jbox_settext(b, string_getptr(reinterpret_cast<t_string *>(frozen)));
    jnewobj_enter(x);
}

}
