// The two transforms every object box offers: its changed attributes
// written into its text, and a definition's name replaced by what it
// stands for.
#include "ui/editing/transforms/box_transforms.h"

#include "core/object/classes/attr_args.h"
#include "core/object/classes/object_attr.h"
#include "ui/newobj/substitute.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "core/object/messages/dispatch.h"
#include "zov/symbol.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstring>
#include <string>

namespace {

// Each transform reads a box, builds its replacement through newobj_box as a new "newobj"
// dictionary and hands that over in *d; on missing input it returns early and leaves *d as it was.
// jnewobj_addstandardtransforms ties both to a class by method name, each with an enable method
// that answers whether it can be run. The attribute transform gathers typed and changed attributes
// in one dictionary and prints them behind the plain arguments. The other runs substitute over the
// box's atoms and turns the result into text.
bool starts_with(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Compares pointers, not characters: gensym answers one symbol per spelling, so equal names are
// the same pointer.
bool is_one_of(t_symbol *s, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (s == gensym(n))
            return true;
    return false;
}

// Owns an atom block that a getter or parser allocates through &ac and &av, and frees it at scope
// exit, so the early continue and return paths need no free of their own. Don't copy an instance:
// both would free the same block.
struct atoms_owned {
    long ac = 0;
    t_atom *av = nullptr;
    ~atoms_owned() { sysmem_freeptr(av); }
};

// Answers an empty string for no atoms or a failed conversion. The converted text is a sysmem
// block, so it is copied and the block freed here.
std::string atoms_text(long ac, t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    if (ac <= 0 || atom_gettext(ac, av, &size, &text, 0) != ERR_NONE || !text)
        return {};
    std::string out(text);
    sysmem_freeptr(text);
    return out;
}

// An empty text leaves the "text" key out. The caller owns the dictionary.
t_dictionary *newobj_box(const std::string &text)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zovclass"), gensym("newobj"));
    if (!text.empty())
        dictionary_appendstring(d, gensym("text"), text.c_str());
    return d;
}

// An attribute is written out only when the user changed it (it differs
// from its default or is frozen): the others keep what was typed, and
// untouched ones are not spelt out.
bool takes(t_object *o, t_symbol *name, bool drawing3d)
{
    if (!object_attr_usercanset(o, name))
        return false;
    // For a vdr.gl. object these two stay out even when dirty or frozen; other objects may still
    // write attributes of those names.
    if (drawing3d && is_one_of(name, {"boundcalc", "bounds"}))
        return false;
    if (object_attr_getinvisible(o, name) || object_attr_attr_getlong(o, name, gensym("invisible")))
        return false;
    return object_attr_getdirty(o, name) || object_attr_frozen(o, name);
}

}

extern "C" {

void jnewobj_addstandardtransforms(t_class *c)
{
    if (!c)
        return;
    // The enable method is tied by its string alone, so the name here and the one given to
    // class_addmethod below must stay equal.
    class_addtransform(c, fn_cast<method>(object_transform_changedattrs), "transform_changedattrs",
                       "transform_changedattrs_enable", str_tr("Changed Attributes to Arguments"), nullptr);
    class_addmethod(c, fn_cast<method>(jnewobj_transform_changedattrs_enable), "transform_changedattrs_enable",
                    ATOM_PRIVATE, 0);
    class_addtransform(c, fn_cast<method>(jnewobj_transform_convertmfi), "transform_convertmfi",
                       "transform_convertmfi_enable", str_tr("Convert Define to Arguments"), nullptr);
    class_addmethod(c, fn_cast<method>(jnewobj_transform_convertmfi_enable), "transform_convertmfi_enable",
                    ATOM_PRIVATE, 0);
}

void object_transform_printattrs(void *entry, void *context)
{
    auto *e = static_cast<t_dictionary_entry *>(entry);
    auto &text = *static_cast<std::string *>(context);
    long ac = 0;
    t_atom *av = nullptr;
    // An entry without atoms is skipped whole, its name included.
    if (dictionary_entry_getvalues(e, &ac, &av) != ERR_NONE || ac <= 0)
        return;
    // The text "foo 1" and an entry size with 2 give "foo 1 @size 2"; for "foo 1 " the blank
    // already there is used and none is added.
    text += text.empty() || text.back() == ' ' ? "@" : " @";
    text += dictionary_entry_getkey(e)->s_name;
    text += ' ';
    text += atoms_text(ac, av);
}

void ob3d_consolodate_rotation_attributes(t_object *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    dictionary_deleteentry(d, gensym("rotate"));
    dictionary_deleteentry(d, gensym("quat"));
    if (!dictionary_hasentry(d, gensym("rotatexyz")))
        return;
    // Read from the object, because the entry may still hold the value that was typed in the box.
    atoms_owned now;
    if (object_attr_getvalueof(x, gensym("rotatexyz"), &now.ac, &now.av) == ERR_NONE && now.ac > 0)
        dictionary_appendatoms(d, gensym("rotatexyz"), now.ac, now.av);
}

void object_transform_changedattrs(t_object *box, t_symbol *, t_dictionary **d)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    t_object *field = box ? jbox_get_textfield(box) : nullptr;
    const char *typed = field && zgetfn(field, gensym("getptr"))
                            ? static_cast<const char *>(object_method(field, gensym("getptr")))
                            : nullptr;
    if (!o || !typed || !d)
        return;
    atoms_owned parsed;
    atom_setparse(&parsed.ac, &parsed.av, typed);
    // Seeded with the attributes already typed, from the offset to the last atom, so that those
    // the loop below passes over are still printed. An offset equal to the count leaves args empty
    // at this point.
    t_dictionary *args = dictionary_new();
    const long offset = attr_args_offset(parsed.ac, parsed.av);
    if (offset < parsed.ac)
        attr_args_dictionary(args, parsed.ac - offset, parsed.av + offset);

    const bool drawing3d = starts_with(typed, "vdr.gl.");
    bool rotation = false;
    long count = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(o, &count, &names);
    for (long i = 0; i < count; ++i) {
        t_symbol *name = names[i];
        if (!takes(o, name, drawing3d))
            continue;
        atoms_owned value;
        if (object_attr_getvalueof(o, name, &value.ac, &value.av) != ERR_NONE || value.ac <= 0)
            continue;
        if (atom_gettype(value.av) == ATOM_SYMBOL && atom_getsym(value.av) == gensym(""))
            continue;
        dictionary_appendatoms(args, name, value.ac, value.av);
        if (drawing3d && is_one_of(name, {"rotate", "rotatexyz", "quat"}))
            rotation = true;
    }
    sysmem_freeptr(names);
    // Waits for the end of the loop: a rotation entry deleted earlier could be added again by a
    // later name.
    if (rotation)
        ob3d_consolodate_rotation_attributes(o, args);

    std::string text(typed);
    // Cuts at the first @, since the typed attributes are in args and get printed anew: "foo 1
    // @size 2" becomes "foo 1 ". Without an @, find answers npos, min picks the size and nothing
    // is erased; npos itself would make erase throw.
    text.erase(std::min(text.size(), text.find('@')));
    dictionary_funall(args, fn_cast<method>(object_transform_printattrs), &text);
    object_free(args);
    *d = newobj_box(text);
}

// Answers 1 without looking at the box.
void jnewobj_transform_changedattrs_enable(t_object *, t_symbol *, long *enable)
{
    if (enable)
        *enable = 1;
}

void jnewobj_transform_convertmfi(t_object *box, t_symbol *, t_dictionary **d)
{
    auto *b = reinterpret_cast<t_jbox *>(box);
    if (!box || !d || !b->b_binbuf)
        return;
    t_atombuf *out = nullptr;
    substitute(b, b->b_binbuf, &out, 0);
    if (!out)
        return;
    // The result is also posted to the console, atom by atom.
    for (long i = 0; i < out->a_argc; ++i)
        postatom(out->a_argv + i);
    *d = newobj_box(atoms_text(out->a_argc, out->a_argv));
    // out can be the box's own atoms, which the box goes on using and which must not be freed
    // here.
    if (out != b->b_binbuf)
        atombuf_free(out);
}

void jnewobj_transform_convertmfi_enable(t_object *box, t_symbol *, long *enable)
{
    // A null box answers 0, so cansubstitute is not asked about it.
    if (enable)
        *enable = box ? cansubstitute(reinterpret_cast<t_jbox *>(box), nullptr, nullptr) : 0;
}
}
