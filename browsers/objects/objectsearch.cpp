// The object search: answers a results list with the rows "huey_",
// "dewey_" and "louie_" followed by the search text, and refreshes the list
// when a new text arrives from its source.
#include "browsers/objects/objectsearch.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

// The object's record: source is freed by this code when it is replaced or when the object goes,
// while results is only borrowed. searchtext starts as _sym_nothing and returns to it when a
// notification brings no text.
struct t_objectsearch {
    t_object ob;
    t_object *source; // owned and listened to, unless freed elsewhere first
    // Neither freed nor listened to here, so the opener must keep it alive while it is set, or
    // pass null to setresults first.
    t_object *results;
    t_symbol *searchtext;
};

t_class *s_class = nullptr;
std::set<t_objectsearch *> s_instances;
// The last row's text; the next call overwrites it.
char s_rowtext[2048];

t_symbol *S(const char *s)
{
    return gensym(s);
}

void *objectsearch_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_objectsearch *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->source = nullptr;
    x->results = nullptr;
    x->searchtext = _sym_nothing;
    s_instances.insert(x);
    return x;
}

// Detaches before freeing the source, so that freeing it can't send a notification back to an x
// that is itself going away.
void objectsearch_free(t_objectsearch *x)
{
    s_instances.erase(x);
    if (x->source) {
        object_detach_byptr(x, x->source);
        object_free(x->source);
        x->source = nullptr;
    }
}

void objectsearch_count(t_objectsearch *, long *count)
{
    if (count)
        *count = 3;
}

void objectsearch_rowheight(t_objectsearch *, long *height)
{
    if (height)
        *height = 22;
}

// The strings stay owned here: text points at the shared s_rowtext, so a caller must copy it
// before asking for another row. With the search text "abc", row 1 gives "dewey_abc" and a row
// outside 0 to 2 gives "quack_abc". snprintf cuts longer results to 2047 bytes plus the
// terminator.
void objectsearch_getitem(t_objectsearch *x, long row, long, char **text, char **filename, char **info, long *)
{
    static const char *const words[] = {"huey", "dewey", "louie"};
    static char empty[1] = "";
    const char *word = row >= 0 && row < 3 ? words[row] : "quack";
    std::snprintf(s_rowtext, sizeof s_rowtext, "%s_%s", word, x->searchtext ? x->searchtext->s_name : "");
    if (text)
        *text = s_rowtext;
    if (filename)
        *filename = empty;
    if (info)
        *info = empty;
}

// A colour that can't be looked up becomes fully transparent, so a caller's non-null output is
// written either way.
void theme(const char *name, t_jrgba *c)
{
    if (c && jcolor_getcolor(S(name), c, nullptr) != ERR_NONE)
        *c = t_jrgba{0, 0, 0, 0};
}

// Even rows take the light background and odd rows the dark one. An unselected row gets a
// transparent selection colour rather than an untouched one.
void objectsearch_itemcolors(t_objectsearch *, long row, long selected, t_jrgba *background, t_jrgba *selection,
                             t_jrgba *text)
{
    theme(row % 2 ? "objectsearch_results_darkrowbg" : "objectsearch_results_lightrowbg", background);
    if (selection) {
        if (selected)
            theme("patcher_box_selection", selection);
        else
            *selection = t_jrgba{0, 0, 0, 0};
    }
    theme("objectsearch_results_textcolor", text);
}

void objectsearch_nothing(t_objectsearch *, long) {}

void objectsearch_none(t_objectsearch *, long, t_object **out)
{
    if (out)
        *out = nullptr;
}

void objectsearch_rowfilename(t_objectsearch *, long, char **text)
{
    static char empty[1] = "";
    if (text)
        *text = empty;
}

t_zov_err objectsearch_notify(t_objectsearch *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The source was freed elsewhere: x only lets go of it, because freeing it again in setsource
    // or objectsearch_free would be a double free. The null test keeps a null sender from matching
    // an unset source.
    if (msg == _sym_free && sender && sender == x->source) {
        object_detach_byptr(x, x->source);
        x->source = nullptr;
    } else if (msg == S("searchtext")) {
        x->searchtext = data ? static_cast<t_symbol *>(data) : _sym_nothing;
        if (x->results)
            object_method(x->results, S("refresh"));
    }
    return ERR_NONE;
}

// What the opener hands over: the list that shows the rows, and the object
// whose "searchtext" notifications feed it.
void objectsearch_setresults(t_objectsearch *x, t_object *results)
{
    x->results = results;
}

void objectsearch_setsource(t_objectsearch *x, t_object *source)
{
    // Setting the same source again must stop here, since the code below would free the very
    // object being passed in.
    if (x->source == source)
        return;
    if (x->source) {
        object_detach_byptr(x, x->source);
        object_free(x->source);
    }
    // x takes ownership of the new source and attaches to it, so that its notifications reach
    // objectsearch_notify. Null just leaves x without a source.
    x->source = source;
    if (source)
        object_attach_byptr_register(x, source, _sym_nobox);
}

}

extern "C" {

void objectsearch_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("objectsearch", fn_cast<method>(objectsearch_new), fn_cast<method>(objectsearch_free),
                           sizeof(t_objectsearch), nullptr, ATOM_VARARGS, 0);
    const struct {
        method m;
        const char *name;
    } methods[] = {
        {fn_cast<method>(objectsearch_count), "results_count"},
        {fn_cast<method>(objectsearch_rowheight), "results_getrowheight"},
        {fn_cast<method>(objectsearch_getitem), "results_getitem"},
        {fn_cast<method>(objectsearch_itemcolors), "results_itemcolors"},
        {fn_cast<method>(objectsearch_nothing), "results_itemdblclick"},
        {fn_cast<method>(objectsearch_nothing), "results_itemselected"},
        {fn_cast<method>(objectsearch_none), "results_getdrag"},
        {fn_cast<method>(objectsearch_none), "results_previewcomponent"},
        {fn_cast<method>(objectsearch_rowfilename), "results_rowfilename"},
        {fn_cast<method>(objectsearch_notify), "notify"},
        {fn_cast<method>(objectsearch_setresults), "setresults"},
        {fn_cast<method>(objectsearch_setsource), "setsource"},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
    // s_class is what objectsearch_new allocates from, and a non-null value makes later calls of
    // this function return at once.
    class_register(_sym_nobox, c);
    s_class = c;
}

}
