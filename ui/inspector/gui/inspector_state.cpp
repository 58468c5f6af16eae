// What an inspector keeps per view and per inspected object: the open state
// of its sections by view name, and the filter, scroll position, header and
// columns stored in a single inspectee.
#include "ui/inspector/gui/inspector_controller.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The returned dictionary still belongs to d and what is written to it lands in d, which is how
// the merge below fills an entry in place. A null d, a missing key or a value of another kind
// gives null, so calls can be made without checking d first.
t_dictionary *subdictionary(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// The keys are copied out and the library's array is freed at once, so a caller may add entries to
// d while it walks the result. A null or empty d gives an empty vector.
std::vector<t_symbol *> keys_of(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<t_symbol *> out;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE)
        out.assign(keys, keys + n);
    if (keys)
        dictionary_freekeys(d, n, keys);
    return out;
}

// A new inspector starts with the empty symbol as its view, and an empty name must not become a
// key in the disclosure dictionary.
bool has_view(t_jinspector *x)
{
    return x->currentview && *x->currentview->s_name;
}

bool single(t_jinspector *x)
{
    return x->dv && x->inspectees && objectlist_count(x->inspectees) == 1;
}

// Sections without a name are passed over, because the name is the key under which their open
// state is kept.
template <typename Fn>
void each_named_section(t_jinspector *x, Fn fn)
{
    for (long i = 0; i < jdataview_numsections(x->dv); ++i) {
        t_jsection *s = jdataview_getnthsection(x->dv, i);
        if (t_symbol *name = jdataview_section_getname(x->dv, s); name && *name->s_name)
            fn(s, name);
    }
}

// Height 0 hides the header. The choice also goes into the shared preferences, which
// jinspector_makedataview reads, so restoring one object's state decides how the next inspector
// opens.
void set_header(t_jinspector *x, bool shown)
{
    jdataview_setcolumnheaderheight(x->dv, shown ? 24 : 0);
    inspector_prefs().showheader = shown ? 1 : 0;
}

}

bool inspector_scrollvalue(t_jdataview *dv, double *start)
{
    // The outputs start at zero and *start is cleared before the test, so a caller that ignores
    // the result, as jinspector_getcachestate does, still gets 0 when there is no data view.
    double min = 0, max = 0, size = 0;
    *start = 0;
    return dv && jdataview_getvertscrollvalues(dv, &min, &max, start, &size) == 0;
}

void inspector_setscrollvalue(t_jdataview *dv, double start)
{
    // The current size is read only to be handed back unchanged with the new start; if the read
    // fails nothing is set.
    double min = 0, max = 0, now = 0, size = 0;
    if (dv && jdataview_getvertscrollvalues(dv, &min, &max, &now, &size) == 0)
        jdataview_setvertscrollvalues(dv, start, size);
}

void jinspector_updatedisclosurestates(t_jinspector *x)
{
    if (!x->dv || !has_view(x))
        return;
    t_dictionary *states = dictionary_new();
    each_named_section(x, [&](t_jsection *s, t_symbol *name) {
        dictionary_appendlong(states, name, jdataview_section_isopen(x->dv, s));
    });
    // Fresh states win: they are the data view's now.
    t_dictionary *entry = x->disclosure ? subdictionary(x->disclosure, x->currentview) : nullptr;
    // The merge below keeps what the entry already has, so known sections must be overwritten
    // first. With a stored "Color" of 1 and the section now closed, this loop stores 0; without it
    // the merge would keep the old 1.
    if (entry)
        for (t_symbol *key : keys_of(states)) {
            t_atom_long open = 0;
            dictionary_getlong(states, key, &open);
            dictionary_appendlong(entry, key, open);
        }
    jinspector_mergedisclosurestates(x, states);
    // The merge copies plain numbers and keeps no pointer to states, so it can be freed here.
    object_free(states);
}

// Fills in both ways, and on each side an existing value wins. An entry {A:1, C:0} merged with
// states {A:0, B:1} leaves the entry as {A:1, C:0, B:1} and states as {A:0, B:1, C:0}. The
// caller's dictionary is therefore changed too, but stays the caller's to free.
void jinspector_mergedisclosurestates(t_jinspector *x, t_dictionary *states)
{
    if (!has_view(x) || !states)
        return;
    if (!x->disclosure)
        x->disclosure = dictionary_new();
    t_dictionary *entry = subdictionary(x->disclosure, x->currentview);
    if (!entry) {
        entry = dictionary_new();
        // From here the entry belongs to x->disclosure; the local pointer stays in use to fill it.
        dictionary_appenddictionary(x->disclosure, x->currentview, reinterpret_cast<t_object *>(entry));
    }
    for (t_symbol *key : keys_of(states))
        if (!dictionary_hasentry(entry, key)) {
            t_atom_long open = 0;
            dictionary_getlong(states, key, &open);
            dictionary_appendlong(entry, key, open);
        }
    for (t_symbol *key : keys_of(entry))
        if (!dictionary_hasentry(states, key)) {
            t_atom_long open = 0;
            dictionary_getlong(entry, key, &open);
            dictionary_appendlong(states, key, open);
        }
}

// Sections with no stored value keep the state they have. The disclosure dictionary may still be
// null here, which subdictionary answers with null.
void jinspector_restoredisclosurestates(t_jinspector *x)
{
    t_dictionary *entry = x->dv && has_view(x) ? subdictionary(x->disclosure, x->currentview) : nullptr;
    if (!entry)
        return;
    each_named_section(x, [&](t_jsection *s, t_symbol *name) {
        t_atom_long open = 0;
        if (dictionary_getlong(entry, name, &open) == ERR_NONE)
            jdataview_section_setopen(x->dv, s, open);
    });
}

// Returns a new dictionary, or null unless there is a data view and exactly one inspectee, since
// the state is meant for a single object. jinspector_restorecachestate reads the same keys back.
t_dictionary *jinspector_getcachestate(t_jinspector *x)
{
    if (!single(x))
        return nullptr;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, S("filtertext"), x->filtertext ? x->filtertext : S(""));
    // The open states on screen are written into x->disclosure first, so that the copy taken next
    // includes the current view and not only those left earlier.
    jinspector_updatedisclosurestates(x);
    // A clone, because d takes over what is appended to it while x->disclosure goes on changing
    // with the inspector.
    t_dictionary *copy = x->disclosure ? dictionary_clone(x->disclosure) : dictionary_new();
    dictionary_appenddictionary(d, S("disclosurestate"), reinterpret_cast<t_object *>(copy));
    double start = 0;
    inspector_scrollvalue(x->dv, &start);
    // Stored as a whole number, so the fraction is dropped: a start of 37.8 is kept as 37.
    dictionary_appendlong(d, S("scrollposition"), static_cast<t_atom_long>(start));
    dictionary_appendlong(d, S("headervisible"), jdataview_getcolumnheaderheight(x->dv) != 0 ? 1 : 0);
    t_dictionary *columns = dictionary_new();
    for (long i = 0; i < jdataview_getnumcolumns(x->dv); ++i) {
        t_jcolumn *col = jdataview_getnthcolumn(x->dv, i);
        t_dictionary *c = dictionary_new();
        dictionary_appendlong(c, S("visible"), jcolumn_getvisible(col));
        dictionary_appendlong(c, S("width"), jcolumn_getwidth(col));
        dictionary_appenddictionary(columns, jcolumn_getname(col), reinterpret_cast<t_object *>(c));
    }
    dictionary_appenddictionary(d, S("columnwidths"), reinterpret_cast<t_object *>(columns));
    // With no sort column neither key is written, and the restore then leaves the sorting alone.
    if (t_jcolumn *sort = jdataview_getsortcolumn(x->dv)) {
        dictionary_appendsym(d, S("sortcolumn"), jcolumn_getname(sort));
        dictionary_appendlong(d, S("sortdirection"), jcolumn_getsortdirection(sort));
    }
    return d;
}

// Each key is optional, and a missing one leaves that part of the inspector as it is. The scroll
// position comes last, because the header, the sorting and the opened sections all change what
// lies at a given position.
void jinspector_restorecachestate(t_jinspector *x, t_dictionary *state)
{
    if (!single(x) || !state)
        return;
    if (t_dictionary *columns = subdictionary(state, S("columnwidths"))) {
        const std::vector<t_symbol *> names = keys_of(columns);
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            t_jcolumn *col = jdataview_getnamedcolumn(x->dv, *it);
            t_dictionary *c = subdictionary(columns, *it);
            // A stored column that this data view does not have is skipped.
            if (!col || !c)
                continue;
            t_atom_long width = 0, visible = 0;
            if (dictionary_getlong(c, S("width"), &width) == ERR_NONE)
                jcolumn_setwidth(col, static_cast<long>(width));
            if (dictionary_getlong(c, S("visible"), &visible) == ERR_NONE)
                jcolumn_setvisible(col, static_cast<long>(visible));
        }
    }
    t_symbol *sortcolumn = nullptr;
    t_atom_long direction = 0;
    if (dictionary_getsym(state, S("sortcolumn"), &sortcolumn) == ERR_NONE &&
        dictionary_getlong(state, S("sortdirection"), &direction) == ERR_NONE && sortcolumn)
        jdataview_sort(x->dv, sortcolumn, static_cast<long>(direction));
    t_atom_long header = 0;
    if (dictionary_getlong(state, S("headervisible"), &header) == ERR_NONE)
        set_header(x, header != 0);
    if (t_dictionary *states = subdictionary(state, S("disclosurestate"))) {
        if (x->disclosure)
            object_free(x->disclosure);
        // Cloned so that state stays whole and with its caller. The former dictionary is freed
        // just before, so subdictionary pointers taken from it are dead after this.
        x->disclosure = dictionary_clone(states);
        if (has_view(x) && subdictionary(x->disclosure, x->currentview))
            jinspector_restoredisclosurestates(x);
    }
    t_atom_long scroll = 0;
    if (dictionary_getlong(state, S("scrollposition"), &scroll) == ERR_NONE)
        inspector_setscrollvalue(x->dv, static_cast<double>(scroll));
}
