// The workspace entry of a patcher.
#include "ui/editing/workspace/patcher_workspace.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills a dictionary that describes one open patcher for the workspace, and deletes the recovery
// logs that an old entry of this kind names. jpatcher_getzovworkspacedata decides whether the
// patcher qualifies and how it is identified, then walks it with describe_one: the patcher's own
// keys go into the entry, those of the others into "subpatchers" under their box paths.
// jpatcher_cleanupoldworkspace reads the same two levels back, so the keys written and read must
// stay in step.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The application object hangs on the "zov" symbol; while there is none, the answer is false.
bool quitting()
{
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    return app && object_attr_getlong(app, S("quitting")) != 0;
}

bool nonempty(t_symbol *s)
{
    return s && s->s_name[0];
}

// A recovery log is named by a plain file name in the recovery folder:
// anything with a separator or a dot name would reach outside it.
bool plain_name(const char *name)
{
    return name && name[0] && !std::strchr(name, '/') && std::strcmp(name, ".") && std::strcmp(name, "..");
}

// A patcher without views gets no "views" key. One whose views are all passed over gets an empty
// array.
void append_views(t_jpatcher *x, t_dictionary *d)
{
    if (!x->p_views || linklist_getsize(x->p_views) == 0)
        return;
    std::vector<t_atom> elements;
    t_object *box = x->p_box;
    // A patcher shown inside its box has no window of its own to list, so the loop does not run.
    const bool inbox = box && jbox_get_jboxview(box);
    for (t_atom_long i = 0, n = linklist_getsize(x->p_views); i < n && !inbox; ++i) {
        auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, static_cast<long>(i)));
        // A view that is not its own root is passed over, and so is one that cannot name its root.
        // The holder test below then keeps only views that sit in a jwind.
        if (!view || !zgetfn(view, S("rootpatcherview")) || object_method(view, S("rootpatcherview")) != view)
            continue;
        auto *holder = zgetfn(view, S("getholder")) ? static_cast<t_object *>(object_method(view, S("getholder")))
                                                    : nullptr;
        if (!holder || object_classname(holder) != S("jwind"))
            continue;
        t_dictionary *e = dictionary_new();
        dictionary_appendlong(e, S("visible"), object_attr_getlong(view, S("visible")));
        // Zeroed first, so a view without "getsaverect" writes four zeros.
        t_rect r{};
        if (zgetfn(view, S("getsaverect")))
            object_method(view, S("getsaverect"), &r);
        t_atom rect[4];
        atom_setfloat(rect, r.x);
        atom_setfloat(rect + 1, r.y);
        atom_setfloat(rect + 2, r.width);
        atom_setfloat(rect + 3, r.height);
        dictionary_appendatoms(e, S("rect"), 4, rect);
        for (const char *name : {"presentation", "locked"})
            dictionary_appendlong(e, S(name), object_attr_getlong(view, S(name)));
        dictionary_appendsym(e, S("title"), object_attr_getsym(view, S("title")));
        elements.emplace_back();
        atom_setobj(&elements.back(), e);
    }
    // Built after the loop, because the vector may move its atoms while it grows. The owned flag
    // gives the view dictionaries to the array, so they are not freed here.
    auto *aa = atomarray_newflags(static_cast<long>(elements.size()), elements.data(), ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d, S("views"), reinterpret_cast<t_object *>(aa));
}

void append_patcher_keys(t_jpatcher *x, t_dictionary *d, bool quit)
{
    t_object *controller = jpatcher_get_controller(&x->p_ob);
    // During a quit neither the log's name nor the saved serial goes into the entry. Otherwise the
    // serial is written whether or not there is a log.
    if (!quit) {
        t_symbol *log = controller ? jpatchercontroller_getlogfilename(controller) : nullptr;
        if (nonempty(log))
            dictionary_appendsym(d, S("logfilename"), log);
        dictionary_appendlong(d, S("savedserialnumber"), jpatcher_getsavedserialnumber(&x->p_ob));
    }
    if (x->p_editedabstraction)
        dictionary_appendlong(d, S("allowmod"), 1);
    if (nonempty(x->p_title))
        dictionary_appendsym(d, S("title"), x->p_title);
    if (jpatcher_is_in_dova(&x->p_ob))
        dictionary_appendlong(d, S("dovaowner"), 1);
    append_views(x, d);
}

// A device file is named in full from the folder its plug-in keeps, else by
// the patcher's own path.
void append_filepath(t_object *patcher, t_dictionary *d, t_symbol *file)
{
    t_atom_long folder = 0;
    t_symbol *name = jpatcher_get_filename(patcher);
    char full[MAX_PATH_CHARS];
    // The tests run in order and each must succeed, since full is filled only by the last. If one
    // fails, the path passed in is used.
    if (jpatcher_getfiletype(patcher) == S("zdev") &&
        object_obex_lookuplong(patcher, S("hashpluginvol"), &folder) == ERR_NONE && nonempty(name) &&
        path_topathname(static_cast<short>(folder), name->s_name, full) == 0) {
        dictionary_appendstring(d, S("filepath"), full);
        return;
    }
    dictionary_appendsym(d, S("filepath"), file);
}

// What describe_one carries from patcher to patcher. subpatchers stays null until a patcher other
// than top turns up, so an entry without any gets no such key.
struct describing {
    t_object *top;
    t_dictionary *entry;
    t_dictionary *subpatchers;
    bool quit;
};

long describe_one(t_object *patcher, void *arg)
{
    auto &ctx = *static_cast<describing *>(arg);
    t_jpatcher *x = jpatcher_cast(patcher);
    // A patcher without a controller adds no keys, and this holds for the top patcher too.
    if (!x || !jpatcher_get_controller(patcher))
        return 0;
    if (patcher == ctx.top) {
        append_patcher_keys(x, ctx.entry, ctx.quit);
        return 0;
    }
    if (!ctx.subpatchers) {
        ctx.subpatchers = dictionary_new();
        // Appended while still empty and filled later through the kept pointer; the entry owns it
        // from here on.
        dictionary_appenddictionary(ctx.entry, S("subpatchers"), &ctx.subpatchers->d_obj);
    }
    t_dictionary *one = dictionary_new();
    append_patcher_keys(x, one, ctx.quit);
    // The box path is the key, so it must differ between patchers. The index that
    // jpatcher_get_boxpath adds keeps several patchers of one box apart.
    dictionary_appenddictionary(ctx.subpatchers, jpatcher_get_boxpath(patcher), &one->d_obj);
    return 0;
}

void delete_log(t_dictionary *d)
{
    t_symbol *name = nullptr;
    // d may be null, as the caller passes on what it looked up. Without a log name nothing is
    // deleted.
    if (!d || dictionary_getsym(d, S("logfilename"), &name) != ERR_NONE || !plain_name(name ? name->s_name : nullptr))
        return;
    std::remove((std::string(jpatchercontroller_logfolder()) + name->s_name).c_str());
}

}

extern "C" {

t_symbol *jpatcher_get_boxpath(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return S("");
    if (x->p_box)
        return jbox_get_boxpath(reinterpret_cast<t_jbox *>(x->p_box));
    // A patcher without a box can belong to another object. The box is then looked up under "#B"
    // on that object, or else on what its "owner" attribute names; if neither has one, the path is
    // empty.
    t_object *owner = x->p_assoc;
    if (!owner)
        return S("");
    t_object *box = nullptr;
    object_obex_lookup(owner, S("#B"), &box);
    if (!box)
        if (auto *view = object_attr_getobj(owner, S("owner")))
            object_obex_lookup(view, S("#B"), &box);
    if (!box)
        return S("");
    t_symbol *path = jbox_get_boxpath(reinterpret_cast<t_jbox *>(box));
    // One box can hold several patchers, so the owner's index is added: path "obj-3" and index 2
    // give "obj-3.2". A negative index leaves the path as it is.
    if (zgetfn(owner, S("getindex"))) {
        const auto index = reinterpret_cast<t_ptr_int>(object_method(owner, S("getindex"), patcher));
        if (index >= 0) {
            char buf[2048];
            std::snprintf(buf, sizeof buf, "%s.%lld", path ? path->s_name : "", static_cast<long long>(index));
            return gensym(buf);
        }
    }
    return path ? path : S("");
}

void jpatcher_getzovworkspacedata(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // A patcher that belongs to another object, or has no view, leaves d untouched.
    if (!x || !d || x->p_assoc || !x->p_views || linklist_getsize(x->p_views) == 0)
        return;
    auto *first = static_cast<t_object *>(linklist_getindex(x->p_views, 0));
    if (t_object *owner = first ? object_attr_getobj(first, S("owner")) : nullptr)
        if (zgetfn(owner, S("allowsavetozovworkspace")) && !object_method(owner, S("allowsavetozovworkspace")))
            return;
    const bool quit = quitting();
    if (t_symbol *file = jpatcher_get_filepath(patcher); nonempty(file)) {
        append_filepath(patcher, d, file);
    } else {
        t_symbol *tmpl = nullptr;
        if (object_obex_lookupsym(patcher, S("##template_file_pathname##"), &tmpl) == ERR_NONE && tmpl)
            dictionary_appendsym(d, S("template_file_pathname"), tmpl);
        // Without a file, only a changed patcher is described, and not during a quit. On this
        // return d may hold the template path alone, and the walk below does not run.
        if (quit || !jpatcher_get_dirty(patcher))
            return;
        dictionary_appendsym(d, S("name"), jpatcher_get_name(patcher));
    }
    if (t_object *project = x->p_project)
        if (t_symbol *pf = object_attr_getsym(project, S("filepath")); nonempty(pf))
            dictionary_appendsym(d, S("projectfilepath"), pf);
    describing ctx{patcher, d, nullptr, quit};
    long result = 0;
    jpatcher_traverse(patcher, describe_one, &ctx, &result);
}

void jpatcher_cleanupoldworkspace(t_dictionary *entry)
{
    if (!entry)
        return;
    // The top patcher's log goes first, because an entry without "subpatchers" returns just below.
    delete_log(entry);
    t_object *subs = nullptr;
    if (dictionary_getdictionary(entry, S("subpatchers"), &subs) != ERR_NONE || !subs)
        return;
    auto *sd = reinterpret_cast<t_dictionary *>(subs);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(sd, &n, &keys);
    // One flat loop is enough: describe_one puts each patcher other than the top directly under
    // this key, not nested in its parent.
    for (long i = 0; i < n; ++i) {
        t_object *one = nullptr;
        if (dictionary_getdictionary(sd, keys[i], &one) == ERR_NONE)
            delete_log(reinterpret_cast<t_dictionary *>(one));
    }
    // The key list was allocated by dictionary_getkeys_ordered and is given back with the same
    // dictionary and count.
    dictionary_freekeys(sd, n, keys);
}

void jpatcher_register_workspace(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_getzovworkspacedata), "getzovworkspacedata", ATOM_PRIVATE, 0);
    jpatcher_workspace_register_messages(c);
}

}
