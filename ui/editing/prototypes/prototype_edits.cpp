// Prototypes applied to a box through the controller, each one undo step:
// the box replaced by the prototype's, or only the prototype's attributes
// set on it.
#include "ui/editing/prototypes/object_prototypes.h"

#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/localize.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>
#include <vector>

namespace {

// Applies a saved prototype to one box as a single undo step. Both entry points look the prototype
// up by the class of the object inside the box and open the controller's transaction once its
// dictionary is in hand, so a failed lookup returns -1 and leaves no undo step behind. Replacing
// the box falls back on an old text prototype, turned into a dictionary by way of a scratch
// patcher; setting attributes works from a dictionary alone. The dictionary is theirs to free,
// after the transaction ends.
t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *class_of(t_object *box)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    return o ? object_classname(o) : nullptr;
}

// An old prototype's text pasted into a patcher of its own, whose first box
// is written as a pasted dictionary.
t_dictionary *from_text(t_symbol *classname, t_symbol *name)
{
    t_binbuf *b = nullptr;
    if (prototype_getbinbuf(classname, name, &b) != 0 || !b) {
        if (b)
            object_free(b);
        return nullptr;
    }
    t_dictionary *d = nullptr;
    // The patcher serves this conversion alone. Its first box is written to d while the patcher
    // still holds it, and a paste that yields no box leaves d null, which the caller takes as no
    // prototype.
    if (auto *scratch = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr))) {
        jpatcher_pastefrombinbuf(scratch, b, 0);
        if (t_object *first = jpatcher_get_firstobject(scratch)) {
            t_atom a;
            atom_setobj(&a, first);
            d = dictionary_new();
            jpatcher_appendboxestodictionary(scratch, d, 1, &a);
        }
        object_free(scratch);
    }
    object_free(b);
    return d;
}

// Without a translation, a prototype named "Big" gives the title "applyprototype (Big)"; a title
// over 255 characters is cut. The caller owes the matching endtransaction.
void begin(t_object *controller, t_symbol *name)
{
    t_symbol *text = nullptr;
    const char *label =
        localize_lookupstring(S("transactions"), S("applyprototype"), &text) == ERR_NONE && text ? text->s_name
                                                                                                  : "applyprototype";
    char title[256];
    std::snprintf(title, sizeof title, "%s (%s)", label, name->s_name);
    jpatchercontroller_begintransaction(controller, title);
}

} // namespace

extern "C" {

long jpatchercontroller_applyboxprototype(t_object *controller, t_object *box, t_symbol *name, long flags)
{
    if (!controller || !box || !name)
        return -1;
    t_symbol *classname = class_of(box);
    t_dictionary *d = nullptr;
    if (prototype_getdictionary(classname, name, &d) != 0 || !d)
        d = from_text(classname, name);
    if (!d)
        return -1;
    begin(controller, name);
    t_atom a;
    atom_setobj(&a, box);
    const long result = jpatchercontroller_replaceboxes(controller, d, 1, &a, flags);
    jpatchercontroller_endtransaction(controller);
    object_free(d);
    return result;
}

long jpatchercontroller_applychangesfromboxprototype(t_object *controller, t_object *box, t_symbol *name)
{
    if (!controller || !box || !name)
        return -1;
    t_dictionary *d = nullptr;
    if (prototype_getdictionary(class_of(box), name, &d) != 0 || !d)
        return -1;
    // settings is a part of d, so d has to outlive the loop below.
    t_dictionary *settings = prototype_firstbox(d);
    if (!settings) {
        object_free(d);
        return -1;
    }
    t_object *o = jbox_get_object(box);
    begin(controller, name);
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(settings, &nkeys, &keys);
    t_atom ref;
    atom_setobj(&ref, box);
    // The test asks the object inside the box, while the value is set through the box. Keys that
    // are no readable attribute of the object are passed over, and the rest still apply.
    for (long k = 0; k < nkeys; ++k) {
        t_symbol *key = keys[k];
        // The box stays where it is.
        if (key == S("patching_rect") || key == S("presentation_rect") || !object_attr_usercanget(o, key))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(settings, key, &ac, &av) != ERR_NONE)
            continue;
        jpatchercontroller_setattr(controller, 1, &ref, key, -1, ac, av);
    }
    dictionary_freekeys(settings, nkeys, keys);
    jpatchercontroller_endtransaction(controller);
    object_free(d);
    return 0;
}

}
