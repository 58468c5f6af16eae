// The reference clues of the inspector's cells and column headers: a row's
// attribute description from its class's reference information.
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"

#include "core/object/classes/attr_args.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstring>
#include <string>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Clue texts are handed out as symbol names: they outlive the call and the
// grid, which shows them and lets go, frees nothing.
char *clue_text(t_symbol *s)
{
    return const_cast<char *>(s->s_name);
}

// Accepts a null dictionary and answers null for it or for a missing key, so lookups can be nested
// without a test between them.
t_dictionary *subdictionary(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, key, &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The reference information that describes the row's attribute.
t_dictionary *reference_of(t_attreditor *row, t_object *first)
{
    // For a box attribute the lookup ignores the object's own class and asks for the class "jbox"
    // in the box namespace.
    if (row->boxattr)
        return object_refpage_get_class_info_fromclassname_ex(_sym_box, S("jbox"));
    t_object *box = nullptr;
    object_obex_lookup(first, S("#B"), &box);
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    // The attribute is probed before it is read, and a patcher without it, or with an empty name
    // in it, ends up passing a null namespace below.
    t_symbol *ns = patcher && object_attr_get(patcher, S("classnamespace"))
                       ? object_attr_getsym(patcher, S("classnamespace"))
                       : nullptr;
    return object_refpage_get_class_info_fromclassname_ex(ns && *ns->s_name ? ns : nullptr, object_classname(first));
}

}

// Answers 0 only when a non-empty description was found, otherwise -1. The outputs are filled with
// fallbacks first, so they hold usable symbols even on -1. Each output pointer may be null.
long attreditor_cluefromobjref(t_attreditor *row, t_symbol **title, t_symbol **description, t_symbol **digest)
{
    t_object *first = row ? objectlist_getfirst(row->objects) : nullptr;
    if (title)
        *title = first ? jinspector_attrlabel(first, row->name) : S("");
    if (description)
        *description = gensym_tr("No reference description available");
    if (digest)
        *digest = S("");
    if (!first)
        return -1;
    t_dictionary *entry = subdictionary(subdictionary(reference_of(row, first), S("attributes")), row->name);
    t_symbol *found = nullptr;
    long answer = -1;
    if (entry && dictionary_getsym(entry, S("description"), &found) == ERR_NONE && found && *found->s_name) {
        if (description)
            *description = found;
        answer = 0;
    }
    // The digest is looked up on its own and does not affect the answer: an entry with a digest
    // but no description fills the digest and still returns -1.
    if (entry && dictionary_getsym(entry, S("digest"), &found) == ERR_NONE && found && *found->s_name && digest)
        *digest = found;
    return answer;
}

void jinspector_cell_clue(t_jinspector *x, t_symbol *col, t_attreditor *row, char **headline, char **text,
                          char *ismessage, char *)
{
    if (!headline || !text || col == S("tool") || !row)
        return;
    t_symbol *title = nullptr, *description = nullptr;
    const long found = attreditor_cluefromobjref(row, &title, &description, nullptr);
    // With no description and cluelookupattr set, the clue is a pair of names flagged as a message
    // (ismessage 1) instead of finished text (ismessage 0).
    if (found != 0 && x->cluelookupattr) {
        *headline = clue_text(x->clueclass ? x->clueclass : S("inspector"));
        *text = clue_text(row->name);
        if (ismessage)
            *ismessage = 1;
        return;
    }
    *headline = clue_text(title);
    *text = clue_text(description);
    if (ismessage)
        *ismessage = 0;
}

void jinspector_columnheaderclue(t_jinspector *, t_jcolumn *col, void *, char **headline, char **text,
                                 char *ismessage)
{
    if (!col || !headline || !text)
        return;
    t_symbol *name = jcolumn_getname(col);
    // Symbols are interned, so comparing pointers compares names. A column called "value" gives
    // the key "valueheader"; a column outside these three leaves the outputs untouched.
    const char *key = name == S("attrname") ? "attrnameheader"
                      : name == S("name")   ? "nameheader"
                      : name == S("value")  ? "valueheader"
                                            : nullptr;
    if (!key)
        return;
    *headline = clue_text(S("inspector"));
    *text = clue_text(S(key));
    if (ismessage)
        *ismessage = 1;
}
