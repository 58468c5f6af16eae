// Documentation topics: named groups of links read once from
// "zovtopics.json". Menu commands and toolbar controls name topics whose
// links their caption menu offers; the info bar asks for extra assistance
// of an object's inlets and outlets; the "topicmenu" box fills a menu with
// the links of its topics. Opening a link sends its document path with
// "showdoc" to the application object. Main thread.
#include "database/docs/topics.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jmenu.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstring>

namespace {

// Turns topic names into lists of links and opens the link picked from such a list. Enumeration
// looks each name up in s_topics, a dictionary inside s_main, and gathers the links in a linklist
// that only borrows them. The picked index counts into that same list, so the list must live as
// long as the menu built from it: a box keeps its own in offered, commands share s_offered.
// topics_init must run first, since without s_topics an enumeration finds nothing. Inlet and
// outlet texts come from another branch of s_main and need no list.
struct t_topicmenu {
    t_object ob;
    t_symbol *classname;
    t_atomarray *topics;
    void *outlet;
    // The links found by the last bang, in order; null before the first bang and after one that
    // found none. The box owns the list but not the links.
    linklist *offered;
};

t_dictionary *s_main = nullptr;
// Lies inside s_main, so it is not freed on its own and must be cleared together with s_main.
t_dictionary *s_topics = nullptr;
linklist *s_offered = nullptr; // the links last offered for a command
t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_dictionary *dict_of(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    // A null dictionary gives null, so lookups can be nested without a test between them, as
    // topics_getmoreassistance does.
    if (!d || dictionary_getdictionary(d, sym(key), &o) != 0 || !o)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

t_dictionary *dict_of(t_dictionary *d, t_symbol *key)
{
    return key ? dict_of(d, key->s_name) : nullptr;
}

const char *text_of(const t_atom *a)
{
    if (a->a_type == ATOM_SYMBOL)
        return atom_getsym(a)->s_name;
    // The class name is tested before the cast, because an atom can hold any object and only a
    // string has text to give.
    if (a->a_type == ATOM_OBJECT && atom_getobj(a) && object_classname(atom_getobj(a)) == sym("string"))
        return string_getptr(reinterpret_cast<t_string *>(atom_getobj(a)));
    return nullptr;
}

const char *entry_text(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, sym(key), &s) == 0 && s)
        return s->s_name;
    const char *t = nullptr;
    if (dictionary_getstring(d, sym(key), &t) == 0)
        return t;
    return nullptr;
}

// Lists of links are freed without their links: those belong to the main
// dictionary.
void forget(linklist *&list)
{
    if (list)
        linklist_chuck(list);
    list = nullptr;
}

void open_link(linklist *list, long index)
{
    // linklist_getindex gives null for an index outside the list. That, a link without "pathname"
    // or an unbound "zov" ends the call with nothing sent.
    auto *link = list ? static_cast<t_dictionary *>(linklist_getindex(list, index)) : nullptr;
    const char *path = link ? entry_text(link, "pathname") : nullptr;
    auto *zov = static_cast<t_object *>(sym("zov")->s_thing);
    if (!path || !zov)
        return;
    t_atom a;
    atom_setsym(&a, sym(path));
    object_method_typed(zov, sym("showdoc"), 1, &a, nullptr);
}

void topicmenu_bang(t_topicmenu *x)
{
    if (!x->topics)
        return;
    // The old list goes first: the enumeration leaves offered untouched when it finds nothing, and
    // a stale list would still answer the next int.
    forget(x->offered);
    long count = 0;
    t_atom *links = nullptr;
    topics_enumerate_foratomarray(x->topics, &count, &links, &x->offered);
    if (!count || !links)
        return;
    outlet_anything(x->outlet, sym("clear"), 0, nullptr);
    for (long i = 0; i < count; ++i) {
        auto *link = reinterpret_cast<t_dictionary *>(atom_getobj(links + i));
        if (const char *title = link ? entry_text(link, "title") : nullptr) {
            t_atom a;
            atom_setsym(&a, sym(title));
            outlet_anything(x->outlet, sym("append"), 1, &a);
        }
    }
    // Only the atom buffer is freed. The links stay with s_main, and offered still points at them
    // for topicmenu_int.
    sysmem_freeptr(links);
}

void topicmenu_int(t_topicmenu *x, long n)
{
    open_link(x->offered, n);
}

void topicmenu_assist(t_topicmenu *, void *, long io, long, char *s)
{
    std::strcpy(s, io == 1 ? "(int) Index of Menu Item Chosen" : "Connect to umenu to Add Items");
}

t_zov_err topicmenu_topics_get(t_topicmenu *x, t_object *, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *stored = nullptr;
    if (!ac || !av)
        return -1;
    // Having no topics is a valid answer, a count of 0 without an error; missing output pointers
    // give -1 and a failed allocation -4.
    if (!x->topics || atomarray_getatoms(x->topics, &n, &stored) != 0 || !n) {
        *ac = 0;
        return 0;
    }
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -4;
    for (long i = 0; i < n; ++i)
        (*av)[i] = stored[i];
    *ac = n;
    return 0;
}

t_zov_err topicmenu_topics_set(t_topicmenu *x, t_object *, long ac, t_atom *av)
{
    if (x->topics)
        object_free(x->topics);
    // Setting replaces the whole list and sends nothing; the menu changes at the next bang.
    x->topics = atomarray_new(ac, av);
    return 0;
}

void *topicmenu_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_topicmenu *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The defaults are set before attr_args_process, because a "topics" argument runs
    // topicmenu_topics_set, which frees whatever non-null array it finds.
    x->classname = sym("");
    x->topics = nullptr;
    x->offered = nullptr;
    x->outlet = outlet_new(x, nullptr);
    attr_args_process(x, static_cast<short>(ac), av);
    return x;
}

void topicmenu_free(t_topicmenu *x)
{
    if (x->topics)
        object_free(x->topics);
    forget(x->offered);
}

} // namespace

extern "C" {

void topics_init(void)
{
    // While s_main is null each call tries the file again, so a failed read is not final.
    if (!s_main) {
        short folder = 0;
        char file[MAX_PATH_CHARS];
        // An empty file part means that the whole path resolved to a folder.
        if (path_frompathname("ORV:/docs/userguide", &folder, file) == 0 && !file[0] && folder)
            dictionary_read("zovtopics.json", folder, &s_main);
        s_topics = dict_of(s_main, "topics");
    }
    if (s_class)
        return;
    t_class *c = class_new("topicmenu", fn_cast<method>(topicmenu_new), fn_cast<method>(topicmenu_free),
                           sizeof(t_topicmenu), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(topicmenu_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(topicmenu_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(topicmenu_assist), "assist", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("classname", _sym_symbol, 0, nullptr, nullptr, offsetof(t_topicmenu, classname)));
    class_attr_addattr_parse(c, sym("classname"), "label", _sym_symbol, 0, "\"Object Name\"");
    class_addattr(c, attribute_new("topics", _sym_atom, 0, fn_cast<method>(topicmenu_topics_get),
                                   fn_cast<method>(topicmenu_topics_set)));
    class_attr_addattr_parse(c, sym("topics"), "label", _sym_symbol, 0, "\"Topics List\"");
    class_register(sym("box"), c);
    s_class = c;
}

void topics_reset(void)
{
    // The offered links lie inside s_main, so the list of them is dropped before s_main is freed.
    forget(s_offered);
    if (s_main)
        object_free(s_main);
    s_main = nullptr;
    s_topics = nullptr;
}

t_atomarray *topics_forcommand(t_symbol *command)
{
    if (!s_topics || !command)
        return nullptr;
    // A menu command found without topics does not end the search: a control of the same name may
    // still supply them.
    if (t_jcommand *c = jcommand_lookup(command); c && c->topics)
        return reinterpret_cast<t_atomarray *>(c->topics);
    if (t_jcontrol *c = jcontrol_lookup(command); c && c->topics)
        return reinterpret_cast<t_atomarray *>(c->topics);
    return nullptr;
}

long topics_enumerate_foratomarray(t_atomarray *names, long *count, t_atom **atoms, linklist **list_out)
{
    linklist *list = linklist_new();
    long n = 0;
    t_atom *av = nullptr;
    if (names && s_topics && atomarray_getatoms(names, &n, &av) == 0) {
        // Atoms that are not symbols, unknown names and topics without links are passed over. With
        // 2 links in the first topic and 3 in the second, indices 0 and 1 belong to the first and
        // 2 to 4 to the second.
        for (long i = 0; i < n; ++i) {
            if (av[i].a_type != ATOM_SYMBOL)
                continue;
            t_dictionary *topic = dict_of(s_topics, atom_getsym(av + i));
            t_object *links = nullptr;
            long nlinks = 0;
            t_atom *lv = nullptr;
            if (!topic || dictionary_getatomarray(topic, sym("links"), &links) != 0 || !links ||
                atomarray_getatoms(reinterpret_cast<t_atomarray *>(links), &nlinks, &lv) != 0)
                continue;
            for (long k = 0; k < nlinks; ++k)
                if (lv[k].a_type == ATOM_OBJECT && atom_getobj(lv + k))
                    linklist_append(list, atom_getobj(lv + k));
        }
    }
    const long size = linklist_getsize(list);
    if (!size || !count || !atoms) {
        forget(list);
        return 0;
    }
    // atom_alloc_array reads the count and the pointer as well as setting them, so both are zeroed
    // to ask for a new buffer.
    char alloc = 0;
    *count = 0;
    *atoms = nullptr;
    if (atom_alloc_array(size, count, atoms, &alloc) != 0) {
        forget(list);
        return -1;
    }
    // Atoms and list have the same order, so an index into one is valid for the other.
    for (long i = 0; i < size; ++i)
        atom_setobj(*atoms + i, linklist_getindex(list, i));
    *count = size;
    // A caller that takes the list owns it, and must drop it without freeing the links.
    if (list_out)
        *list_out = list;
    else
        forget(list);
    return 0;
}

long topics_enumerate_forcommand(t_symbol *command, long *count, t_atom **atoms)
{
    // Forgotten first, so that a command without topics leaves no links of the previous command to
    // choose from.
    forget(s_offered);
    return topics_enumerate_foratomarray(topics_forcommand(command), count, atoms, &s_offered);
}

void topics_itemchosen_forcommand(t_symbol *, long index)
{
    // The list serves one choice: it goes once the link is opened, and another choice needs a new
    // enumeration.
    open_link(s_offered, index);
    forget(s_offered);
}

void topics_itemchosen_forlist(linklist *list, long index)
{
    open_link(list, index);
}

const char *topics_getmoreassistance(t_object *, t_symbol *classname, long outlet, long index)
{
    t_dictionary *assistance = dict_of(dict_of(dict_of(s_main, "objects"), classname), "assistance");
    t_object *list = nullptr;
    long n = 0;
    t_atom *av = nullptr;
    if (!assistance || dictionary_getatomarray(assistance, sym(outlet ? "outlets" : "inlets"), &list) != 0 || !list ||
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(list), &n, &av) != 0)
        return nullptr;
    // With n = 2, index 1 goes on to the text, while 2 and -1 give null.
    if (index < 0 || index >= n) {
        cpost("more index (%s) no %ld (%ld)\n", classname->s_name, index, n);
        return nullptr;
    }
    cpost("more index (%s) yes %ld (%ld)\n", classname->s_name, index, n);
    const char *text = text_of(av + index);
    // An empty text counts as none, so a non-null result has at least one character.
    return text && *text ? text : nullptr;
}

}
