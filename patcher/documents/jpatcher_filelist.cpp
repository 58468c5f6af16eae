// The file list of a patcher tree: gathering its abstractions and file-loaded
// externals once each, the report window listing them, and the collection of
// them and of every file the objects name into one folder.
#include "patcher/documents/jpatcher_filelist.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/external.h"
#include "zov/fileusage.h"
#include "zov/jbox.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lists or copies the files behind a patcher tree, both starting from one gathered, sorted list.
// Objects in boxes at every depth pass through jpatcher_uniquelist, which keeps one entry per
// patcher name or external class, and the sort then puts patchers first. The report walks that
// list twice, once to measure the names and once to write lines into an editor. The collection
// copies each entry, then evaluates the messages in which objects name further files, with a
// temporary collector bound to "#CX". The destination must be set and the binding made before that
// evaluation, because the collector reads the folder from a static variable.
constexpr long kPathColumns = 19; // between the longest name and the paths
// Both kinds of line start their name at column 15: kind_label pads to this width, and
// "Abstraction" (11 characters) is followed by four spaces in jpatcher_postobject_cb. Change the
// two together.
constexpr size_t kLabelWidth = 15;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

const char *text_of(const t_symbol *s)
{
    // A null symbol and a symbol without a name both read as "", so callers can compare or print
    // the result without a check of their own.
    return s && s->s_name ? s->s_name : "";
}

bool has_text(const t_symbol *s)
{
    return *text_of(s) != 0;
}

// The name a patcher entry is listed under: its file, title or import source.
const char *patcher_display_name(t_jpatcher *p)
{
    if (has_text(p->p_filename))
        return p->p_filename->s_name;
    if (has_text(p->p_title))
        return p->p_title->s_name;
    return text_of(p->p_loadedfilename);
}

std::string extern_file(t_object *o)
{
    return std::string(object_classname(o)->s_name) + ".zvo";
}

std::string display_name(t_object *entry)
{
    if (t_jpatcher *p = jpatcher_cast(entry))
        return patcher_display_name(p);
    return extern_file(entry);
}

void add_patcher(t_object *o, linklist *list)
{
    t_jpatcher *p = jpatcher_cast(o);
    // A patcher without a file path, such as one that lives only inside its parent, is left out.
    // The duplicate check goes by p_name alone, so a second patcher of that name from another
    // folder is not added.
    if (!p || !has_text(jpatcher_getfilepath(o)) || !has_text(p->p_name) ||
        jpatcher_findnamedpatcher(list, p->p_name))
        return;
    linklist_append(list, o);
}

// fn(box, object) for every box with an object, in the patcher and in all
// the patchers nested in it.
template <typename F>
void each_object(t_jpatcher *top, F fn)
{
    // The lambda captures nothing, so it can be passed on as a plain function pointer; fn travels
    // through arg instead. The next box is fetched after fn returns, so fn must not remove the box
    // it is given.
    auto visit = [](t_jpatcher *p, void *arg) {
        for (t_object *b = jpatcher_get_firstobject(&p->p_ob); b; b = jbox_get_nextobject(b))
            if (t_object *o = jbox_getobject(b))
                (*static_cast<F *>(arg))(b, o);
    };
    visit(top, &fn);
    jpatcher_each_nested(top, visit, &fn);
}

// The list holds the entries without owning them.
struct entry_list {
    // The destructor chucks the list, which leaves the patchers and objects in it alive. Copying
    // is deleted because two holders would each dispose of the same list.
    entry_list() : items(linklist_new()) {}
    ~entry_list() { linklist_chuck(items); }
    entry_list(const entry_list &) = delete;
    entry_list &operator=(const entry_list &) = delete;
    linklist *items;
};

// Gathers the patcher tree's entries in the order they are listed.
void gather(t_jpatcher *x, entry_list &list)
{
    // Duplicates are dropped in visiting order, before the sort, so the first object met under a
    // name is the one that stays.
    each_object(x, [&](t_object *, t_object *o) { jpatcher_uniquelist(o, list.items); });
    linklist_sort(list.items, fn_cast<method>(jpatcher_sortbyobjectname_cb));
}

template <typename F>
void each_entry(entry_list &list, F fn)
{
    for (t_object *entry : jpatcher_list_items<t_object>(list.items))
        fn(entry);
}

std::string folder_of_class(t_object *o)
{
    char full[MAX_PATH_CHARS] = {0};
    const short path = class_getpath(object_class(o));
    // Gives an empty string when the class has no path id or the id can't be turned into a path.
    return path && path_topathname(path, "", full) == 0 ? full : "";
}

std::string kind_label(t_object *o)
{
    // "dsp64" is tested first, so an object that has both methods is labelled as the 64-bit kind.
    const char *kind = zgetfn(o, sym("dsp64")) ? "Sonra64 Object" : zgetfn(o, sym("dsp")) ? "Sonra32 Object"
                                                                                         : "Zov Object";
    std::string label = str_tr(kind);
    // "Zov Object" has 10 characters and gets 5 spaces. A translation of 15 bytes or more gets
    // none, and its name starts further right.
    if (label.size() < kLabelWidth)
        label.append(kLabelWidth - label.size(), ' ');
    return label;
}

void insert_text(t_object *editor, const char *text)
{
    object_method(editor, sym("inserttext"), const_cast<char *>(text), sym("utf-8"));
}

// The destination of the collection under way.
short s_destination = 0;
t_class *s_collector_class = nullptr;

// "#CX addfile flags name path": the name is the first symbol, the path id
// the number after it.
void collector_addfile(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // Skips the leading flags up to the first symbol. For the atoms 0, kick.wav, -5 the loop stops
    // at index 1 and the path id is -5; without a number after the name it is 0.
    long i = 0;
    while (i < argc && atom_gettype(argv + i) != ATOM_SYMBOL)
        ++i;
    if (i == argc)
        return;
    t_symbol *name = atom_getsym(argv + i);
    const auto path = static_cast<short>(i + 1 < argc ? atom_getlong(argv + i + 1) : 0);
    uint32_t type = 0;
    // The copy keeps the last part of the name only: a name from a patcher
    // never places a file outside the chosen folder.
    char last[MAX_PATH_CHARS] = {0};
    path_lastname(name->s_name, last);
    // The type is not used afterwards: the call serves to check that the file can be found. The
    // full name is used for the lookup and as the copy's source, and only the target uses the last
    // part.
    if (fileformat_filetype(name->s_name, path, &type, nullptr, 0, 1)) {
        if (last[0] && std::strcmp(last, ".") && std::strcmp(last, ".."))
            path_copyfile(path, name->s_name, s_destination, last);
    }
    else if (name != sym("<none>"))
        post("can't open %s to include", name->s_name);
}

// The collector accepts these other messages and does nothing with them, since only addfile
// copies.
void collector_ignore(t_object *, t_symbol *, long, t_atom *) {}

t_class *collector_class()
{
    // The class is made at the first collection and kept for later ones. Its objects are bare
    // t_object, so the destination has to live in s_destination.
    if (s_collector_class)
        return s_collector_class;
    // Made only while files are collected, never by name.
    t_class *c = class_new("collector", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, fn_cast<method>(collector_addfile), "addfile", ATOM_VARARGS, 0);
    for (const char *ignored : {"addfilename", "addpathname", "copyfolder", "makefolder"})
        class_addmethod(c, fn_cast<method>(collector_ignore), ignored, ATOM_VARARGS, 0);
    s_collector_class = c;
    return c;
}

void copy_entry(t_object *entry, short destination)
{
    if (t_jpatcher *p = jpatcher_cast(entry)) {
        const char *name = patcher_display_name(p);
        // A patcher with no file name, title or import source is reported and skipped; the
        // collection goes on with the next entry.
        if (!*name) {
            object_error(entry, "Could not collect a patcher (it might be unsaved)");
            return;
        }
        path_copyfile(p->p_path, name, destination, name);
        return;
    }
    const std::string file = extern_file(entry);
    path_copyfile(class_getpath(object_class(entry)), file.c_str(), destination, file.c_str());
}

// Every object names its files to the collector bound to "#CX".
void collect_used_files(t_jpatcher *top, short destination)
{
    t_binbuf *usage = binbuf_new();
    if (!usage)
        return;
    // This pass only records messages in the binbuf. Nothing is copied until binbuf_eval runs
    // them.
    each_object(top, [&](t_object *box, t_object *o) {
        long found = 0;
        fileutils_fileusage(usage, o, box, &found);
    });
    t_symbol *cx = sym("#CX");
    // Whatever was bound to "#CX" before is put back after the evaluation and before the collector
    // is freed, so the symbol never points at a freed object.
    void *previous = cx->s_thing;
    auto *collector = static_cast<t_object *>(object_alloc(collector_class()));
    if (collector) {
        cx->s_thing = collector;
        s_destination = destination;
        binbuf_eval(usage, 0, nullptr, nullptr);
        cx->s_thing = previous;
        object_free(collector);
    }
    object_free(usage);
}

}

extern "C" {

long jpatcher_uniquelist(t_object *object, linklist *list)
{
    if (!object || !list)
        return 0;
    // A patcher is added by itself and its contents are not searched here; each_object visits
    // nested patchers on its own.
    if (jpatcher_cast(object)) {
        add_patcher(object, list);
        return 0;
    }
    t_class *c = object_class(object);
    // A path id of 0 means the class did not come from a file, so there is nothing to list, but
    // the patchers the object holds are still looked at below.
    if (c && class_getpath(c) && !jpatcher_findnamedextern(list, object_classname(object)))
        linklist_append(list, object);
    long index = 0;
    while (auto *sub = static_cast<t_object *>(object_subpatcher(object, &index, nullptr)))
        add_patcher(sub, list);
    return 0;
}

t_object *jpatcher_findnamedpatcher(linklist *list, t_symbol *name)
{
    for (t_object *entry : jpatcher_list_items<t_object>(list))
        if (t_jpatcher *p = jpatcher_cast(entry); p && p->p_name == name)
            return entry;
    return nullptr;
}

t_object *jpatcher_findnamedextern(linklist *list, t_symbol *classname)
{
    for (t_object *entry : jpatcher_list_items<t_object>(list))
        if (!jpatcher_cast(entry) && object_classname(entry) == classname)
            return entry;
    return nullptr;
}

long jpatcher_sortbyobjectname_cb(void *a, void *b)
{
    t_jpatcher *pa = jpatcher_cast(static_cast<t_object *>(a));
    t_jpatcher *pb = jpatcher_cast(static_cast<t_object *>(b));
    if (!pa != !pb)
        return pa ? 1 : 0;
    const char *ka = pa ? text_of(pa->p_name) : object_classname(static_cast<t_object *>(a))->s_name;
    const char *kb = pb ? text_of(pb->p_name) : object_classname(static_cast<t_object *>(b))->s_name;
    // The order is by byte value, so "Zed" goes before "abc". The result is a yes or no, not the
    // sign that strcmp gives.
    return std::strcmp(ka, kb) <= 0;
}

void jpatcher_longestobjectname_cb(t_object *entry, long *longest)
{
    if (!entry || !longest)
        return;
    // Measures the same text that jpatcher_postobject_cb prints after the label; if the two
    // differed, the paths would no longer line up.
    const auto length = static_cast<long>(display_name(entry).size());
    if (length > *longest)
        *longest = length;
}

void jpatcher_postobject_cb(t_object *entry, t_jpatcher_filelist_report *report)
{
    if (!entry || !report || !report->editor)
        return;
    std::string line;
    std::string path;
    if (t_jpatcher *p = jpatcher_cast(entry)) {
        if (const char *name = patcher_display_name(p); *name)
            line = std::string("Abstraction    ") + name;
        path = text_of(jpatcher_getfilepath(entry));
    } else {
        line = kind_label(entry) + extern_file(entry);
        path = folder_of_class(entry);
    }
    // A line already as long as the width gets no padding, and its path follows directly.
    if (static_cast<long>(line.size()) < report->width)
        line.append(static_cast<size_t>(report->width) - line.size(), ' ');
    line += path;
    line += '\n';
    insert_text(report->editor, line.c_str());
}

void jpatcher_listfiles(t_object *patcher)
{
    jpatcher_filelist_open(patcher);
}

void jpatcher_collectfiles(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    t_jpatcher *top = jpatcher_cast(jpatcher_gettoppatcher(patcher));
    if (!top)
        top = x;
    // Files are copied from disk, so a changed top patcher is first asked to save through its
    // first view. Without a view no save is asked for.
    if (object_attr_getlong(top, sym("dirty")))
        if (auto *view = static_cast<t_object *>(linklist_getindex(top->p_views, 0)))
            object_method(view, sym("windsave"));
    short destination = 0;
    // A non-zero answer from the folder dialog ends the command before anything is copied.
    if (interface_getfolder(&destination) != 0)
        return;
    entry_list list;
    gather(top, list);
    // gather sees only what boxes hold, so the top patcher is added here. Coming after the sort,
    // it is copied last.
    linklist_append(list.items, &top->p_ob);
    each_entry(list, [&](t_object *entry) { copy_entry(entry, destination); });
    collect_used_files(top, destination);
    post("%s", str_tr("Collect Externals and Subpatchers complete"));
}

}

t_object *jpatcher_filelist_open(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return nullptr;
    auto *editor = static_cast<t_object *>(object_new(sym("nobox"), sym("jed"), nullptr));
    if (!editor)
        return nullptr;
    const char *name = text_of(x->p_name);
    char text[MAX_PATH_CHARS];
    std::snprintf(text, sizeof text, str_tr("File List (%s)"), name);
    // The symbol keeps its own copy of the title, which lets the same buffer be filled again for
    // the heading.
    object_attr_setsym(editor, sym("title"), sym(text));
    object_method(editor, sym("openwindow"));
    std::snprintf(text, sizeof text, str_tr("Externals and subpatcher files for %s:\n"), name);
    insert_text(editor, text);

    entry_list list;
    gather(x, list);
    long longest = 0;
    each_entry(list, [&](t_object *entry) { jpatcher_longestobjectname_cb(entry, &longest); });
    // With a longest name of 12 the width is 12 + 19 = 31: 15 for the label, 12 for the name and 4
    // spaces before the path.
    t_jpatcher_filelist_report report{editor, longest + kPathColumns};
    each_entry(list, [&](t_object *entry) { jpatcher_postobject_cb(entry, &report); });
    // Cleared after the last insertion, so the finished report does not count as edited text.
    object_attr_setchar(editor, sym("dirty"), 0);
    return editor;
}
