// The patcher document: class set-up, construction, defaults, freeing, the
// lists of boxes, cords and views, and the small lifecycle messages.
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_boxindex.h"
#include "patcher/cords/jpatcher_cordindex.h"
#include "patcher/record/jpatcher_describe.h"
#include "patcher/record/jpatcher_device_load.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_osc.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/jpatcher_save.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher_layout.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/record/jpatcher_methodtable.h"
#include "patcher/record/jpatcher_obtrusive.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/object/interfaces/patcher_query.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/interfaces/debug_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "core/sched/timing/scheduler.h"
#include "patcher/record/jpatcher_boxes.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_script.h"
#include "patcher/record/jpatcher_snapshot.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/record/jpatcher_views.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/styles/objectdefaults.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/documents/patcher_passes.h"
#include "patcher/styles/jpatcher_style.h"
#include "patcher/styles/style_hooks.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/external.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/fontinfo.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <atomic>
#include <cstddef>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Builds, fills and tears down patcher objects, and keeps the containers that tie boxes, cords and
// views to them. jpatcher_initclass must run first: it registers the class and makes the id and
// global-name tables that construction and freeing then use. jpatcher_new binds the new patcher to
// #P, so that whatever is built inside it finds it as load parent, and puts the old bindings back
// unless the patcher is in the old format. The link and unlink functions change the lists and
// refresh the indexes over them; jpatcher_free empties the lists itself and sets p_freeing so that
// the unlink functions stand aside.
t_class *g_jpatcher_class = nullptr;

namespace {

t_class *&s_jpatcher_class = g_jpatcher_class;
// Maps a patcher's id symbol to the patcher. The entries are plain references, so jpatcher_free
// has to take its own out.
hashtab *s_idtable = nullptr;
// Maps a global patcher name to its holder. The quit task frees it and sets it to null, so users
// test it first.
hashtab *s_globalnames = nullptr;
t_atom_long s_next_patcherid = 1;
// Atomic because the count may be changed and read from different threads; it orders no other
// memory, hence the relaxed operations.
std::atomic<long> s_instances{0};

void publish_instances(long count)
{
    static t_symbol *const name = gensym("jpatcher_instances");
    debug_publishlong(name, count);
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *key_arguments()
{
    static t_symbol *s = gensym("##arguments##");
    return s;
}

void set_rgba(t_jrgba *c, double r, double g, double b, double a)
{
    *c = {r, g, b, a};
}

// Entries of the extension prototype go into the new patcher's store, not
// owned; those passed on to nested patchers go into its own prototype too.
// Only a load parent's prototype is passed on by reference: one made for
// this patcher is freed when its construction ends, while patchers loaded
// into it later (an old-format file's nested patchers) still look it up.
void copy_prototype(t_jpatcher *x, hashtab *proto, bool withloadparent, bool inherited)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(proto, &n, &keys) != ERR_NONE)
        return;
    // Made at the first entry flagged 0x200, so a patcher with nothing to pass on stores no
    // prototype of its own.
    hashtab *passed = nullptr;
    for (long i = 0; i < n; ++i) {
        void *value = nullptr;
        t_atom_long flags = 0;
        // An entry that can no longer be looked up is skipped and the rest are still copied.
        if (hashtab_lookupflags(proto, keys[i], &value, &flags) != ERR_NONE)
            continue;
        object_obex_storeflags(x, keys[i], static_cast<t_object *>(value), flags + 1);
        // With a load parent nothing is collected here, because the whole inherited table is
        // passed on by reference below.
        if (!withloadparent && (flags & 0x200)) {
            if (!passed)
                passed = hashtab_new(0);
            hashtab_storeflags(passed, keys[i], value, flags | CONTAINER_FLAG_REF);
        }
    }
    // The key array was allocated by hashtab_getkeys and belongs to the caller; the keys
    // themselves are symbols and stay.
    if (keys)
        sysmem_freeptr(keys);
    if (withloadparent && inherited)
        object_obex_storeflags(x, sym("##obexprototype##"), reinterpret_cast<t_object *>(proto), CONTAINER_FLAG_REF);
    else if (passed)
        object_obex_store(x, sym("##obexprototype##"), reinterpret_cast<t_object *>(passed));
}

// The OSC settings from the construction dictionary, with their defaults.
void read_osc_settings(t_jpatcher *x, t_dictionary *d)
{
    // Reads a number, or gives the default when there is no dictionary or the key is absent. A
    // null dictionary therefore yields a complete set of defaults.
    auto number = [d](const char *key, t_atom_long def) {
        t_atom_long v = def;
        if (d)
            dictionary_getdeflong(d, sym(key), &v, def);
        return v;
    };
    auto symbol = [d](const char *key, t_symbol *def) {
        t_symbol *s = nullptr;
        // An entry that is missing, is not a symbol or is null falls back to the default, so these
        // fields are set to a usable symbol either way.
        return d && dictionary_getsym(d, sym(key), &s) == ERR_NONE && s ? s : def;
    };
    x->p_paraminfo = nullptr;
    x->p_oscsendudpaddr = symbol("oscsendudpaddr", sym(JPATCHER_OSC_DEFAULT_SENDADDR));
    x->p_oscsendudpport = number("oscsendudpport", JPATCHER_OSC_DEFAULT_SENDPORT);
    x->p_oscsendmode = number("oscsendmode", 0);
    x->p_oscreceiveudpport = number("oscreceiveudpport", JPATCHER_OSC_DEFAULT_RECEIVEPORT);
    x->p_oscreceivemode = number("oscreceivemode", 0);
    x->p_oscqueryenable = static_cast<char>(number("oscqueryenable", 0));
    x->p_oscprefix = symbol("oscprefix", sym(""));
    x->p_oscprefixmode = number("oscprefixmode", 0);
    x->p_oscvaluemode = number("oscvaluemode", 0);
    x->p_oscuseparamprefix = number("oscuseparamprefix", 0);
    x->p_oscparamenableddefault = number("oscparamenableddefault", 0);
}

// Accepts both shapes of construction dictionary: one that wraps the settings under "patcher"
// gives the inner one, and a bare one gives itself. Null passes through as null.
t_dictionary *settings_of(t_dictionary *d)
{
    t_object *sub = nullptr;
    if (d && dictionary_getdictionary(d, sym("patcher"), &sub) == ERR_NONE && sub)
        return reinterpret_cast<t_dictionary *>(sub);
    return d;
}

// Frees the list and clears the owner's pointer, so a second call does nothing. Lists flagged
// CONTAINER_FLAG_REF leave their items alone.
void free_list(linklist **l)
{
    if (*l) {
        object_free(*l);
        *l = nullptr;
    }
}

// A hint only: memory a free is about to read.
void prefetch(const void *p)
{
    if (p)
        __builtin_prefetch(p, 1, 3);
}

// The item at the head of a list, read from its layout without the lock,
// as an address to prefetch only: the free that owns the list is its only
// user, and the loop takes each item through linklist_getindex.
void *head_hint(const linklist *l)
{
    const linklistelem *e = l->l_head;
    return e ? e->le_item : nullptr;
}

// Freeing walks from object to object in memory that is mostly cold: the
// objects a few places ahead are fetched while the current one goes.
constexpr size_t kPrefetchDistance = 4;

// The items of a list as a free found them, used only as addresses to
// prefetch: an item may be freed before its turn, so they are never read.
class prefetch_ahead {
public:
    // Snapshots the item addresses once. If the array does not come back with the expected count,
    // the snapshot is dropped and the loop just runs without prefetching.
    explicit prefetch_ahead(linklist *l)
    {
        t_atom_long n = linklist_getsize(l);
        items_.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (n <= 0 || linklist_makearray(l, items_.data(), n) != n)
            items_.clear();
    }

    // Fetches one address per 64 bytes of the object: for 200 bytes that is offsets 0, 64, 128 and
    // 192. An index past the end is ignored, which covers the last few turns of the loop.
    void fetch(size_t i, size_t bytes) const
    {
        if (i >= items_.size())
            return;
        auto *p = static_cast<const char *>(items_[i]);
        for (size_t at = 0; at < bytes; at += 64)
            __builtin_prefetch(p + at, 1, 3);
    }

private:
    std::vector<void *> items_;
};

// Frees a list's items head first until none is left, each handed to TAKE
// first, which takes it off the list and fetches the parts that the free of
// the next one, the new head and so still whole, will read.
template <class T, class Take>
void free_head_first(linklist *l, Take take)
{
    prefetch_ahead ahead(l);
    for (size_t i = 0;; ++i) {
        // Index 0 is asked for on each turn rather than a running index, because TAKE has removed
        // the previous head. A TAKE that left its item on the list would make the next turn free
        // it again.
        auto *item = static_cast<T *>(linklist_getindex(l, 0));
        if (!item)
            break;
        // On the first turn, with i at 0, this fetches the fifth item. The nearer ones are helped
        // by what TAKE fetches for the new head.
        ahead.fetch(i + kPrefetchDistance, sizeof(T));
        take(item);
        object_free(item);
    }
}

void free_object(t_object **o)
{
    if (*o) {
        object_free(*o);
        *o = nullptr;
    }
}

// Where the thread collects the patchers it makes, or null when nobody is collecting. The vector
// belongs to whoever passed it to jpatcher_setmadelog.
thread_local std::vector<t_object *> *t_madelog = nullptr;

// Patchers built while another is being built: subpatchers and
// abstractions, each a level deeper on the stack.
thread_local long t_building = 0;

// Counts one level for the lifetime of a jpatcher_new call, so that each return path lowers the
// count again. Copying is ruled out because a copy would lower it twice.
class building_scope {
public:
    building_scope() { ++t_building; }
    ~building_scope() { --t_building; }
    building_scope(const building_scope &) = delete;
    building_scope &operator=(const building_scope &) = delete;
};

void *jpatcher_new(t_symbol *, long argc, t_atom *argv)
{
    // Tested before anything is allocated or bound, so refusing leaves no trace. A patcher that
    // contains itself as an abstraction ends here instead of using up the stack.
    if (t_building >= kJpatcherNestingLimit) {
        error("patcher: subpatchers and abstractions nested more than %d deep: the inner one is left out",
              kJpatcherNestingLimit);
        return nullptr;
    }
    building_scope building;
    // 1-2: the registered object; the bindings of the patcher being built.
    auto *x = static_cast<t_jpatcher *>(object_alloc(s_jpatcher_class));
    if (!x)
        return nullptr;
    x = static_cast<t_jpatcher *>(object_register(_sym_nobox, symbol_unique(), x));
    if (!x)
        return nullptr;
    // #P names the patcher being built and #B the box it is built for. What they hold now is kept
    // in p_loadparent and p_loadbox, and this patcher is bound to #P in its turn.
    t_symbol *poundp = sym("#P"), *poundb = sym("#B");
    x->p_loadparent = static_cast<t_object *>(poundp->s_thing);
    // Something bound to #P that is not a patcher does not count as a parent, and the new one is
    // then built as if it had none.
    if (!jpatcher_cast(x->p_loadparent))
        x->p_loadparent = nullptr;
    // Held weakly: the parent may be freed first, and then reads as gone.
    if (x->p_loadparent)
        x->p_loadparentref = reinterpret_cast<t_object *>(weakptr_new(x->p_loadparent));
    x->p_loadbox = static_cast<t_object *>(poundb->s_thing);
    x->p_windowfont = static_cast<t_jpatcher_windowfont *>(sysmem_newptrclear(sizeof(t_jpatcher_windowfont)));
    poundp->s_thing = x;

    // 3-5.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    x->p_constructing = JPATCHER_CONSTRUCTING;
    hashtab *proto = nullptr;
    bool ownsproto = false;
    // A caller can leave a prototype on this symbol for the next patcher without a load parent.
    // The binding is cleared for the length of the build, so no patcher made meanwhile takes it
    // too, and is put back at the end.
    t_symbol *nextproto = sym("##nextobexprototype##");
    void *takennext = nullptr;
    if (x->p_loadparent) {
        t_object *inherited = nullptr;
        // The parent's table is borrowed: ownsproto stays false and the table is not freed here.
        object_obex_lookup(x->p_loadparent, sym("##obexprototype##"), &inherited);
        proto = reinterpret_cast<hashtab *>(inherited);
    } else if (nextproto->s_thing) {
        takennext = nextproto->s_thing;
        proto = static_cast<hashtab *>(takennext);
        nextproto->s_thing = nullptr;
    }
    // The later steps need a table to work with, so an empty one is made for this construction
    // alone and freed at its end.
    if (!proto) {
        proto = hashtab_new(0);
        ownsproto = true;
        hashtab_flags(proto, CONTAINER_FLAG_REF);
    }

    // 6.
    const jpatcher_device_load load = jpatcher_device_load_detect(x);

    // 7: event context and scheduler.
    bool toplevel = false;
    bool begun = false;
    t_object *previous = nullptr;
    bool schedset = false;
    if (x->p_loadparent) {
        // A nested patcher normally runs inside its parent's loading context; one is begun only
        // when no load is under way, and only one begun here is ended at the end.
        if (!jpatcher_loading_eventcontext())
            begun = eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, &x->p_ob);
        // Nested patchers share the parent's scheduler, stored by reference so that freeing the
        // inner patcher does not free it.
        t_object *s = scheduler_fromobject(x->p_loadparent);
        if (s) {
            object_obex_storeflags(x, sym("#S"), s, CONTAINER_FLAG_REF);
            previous = scheduler_set(s);
            schedset = true;
        }
    } else {
        // A device's patcher is a top patcher although its load is under way.
        if (!jpatcher_loading_eventcontext() || load.device) {
            begun = eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, &x->p_ob);
            // Having no load parent is not enough to be a top patcher: one built while another
            // load is under way still gets its own scheduler below, but is not entered among the
            // top-level patchers.
            toplevel = true;
        }
        // This scheduler is stored without the reference flag and so belongs to the patcher. The
        // one that was current is kept in previous and set again when construction ends.
        if (t_object *s = scheduler_new()) {
            scheduler_setowner(s, &x->p_ob);
            object_obex_store(x, sym("#S"), s);
            scheduler_chaintoglobal(s, 1);
            previous = scheduler_set(s);
            schedset = true;
        }
    }

    // 8-9.
    if (zov_target_flags_get() & ZOV_TARGET_ZFD)
        read_osc_settings(x, nullptr);
    else
        read_osc_settings(x, settings_of(d));
    jpatcher_osc_setup(x);
    x->p_boxes = linklist_new();
    x->p_lines = linklist_new();
    x->p_views = linklist_new();
    x->p_varnames = hashtab_new(0);
    // Keyed by box id. A box is taken out by jpatcher_unlinkbox, and the table itself goes after
    // all the boxes.
    x->p_boxids = hashtab_new(0);
    // The lists and tables refer to boxes, cords and views; each frees itself.
    for (linklist *l : {x->p_boxes, x->p_lines, x->p_views})
        if (l)
            linklist_flags(l, CONTAINER_FLAG_REF);
    for (hashtab *h : {x->p_varnames, x->p_boxids})
        if (h)
            hashtab_flags(h, CONTAINER_FLAG_REF);
    x->p_redrawq = static_cast<t_object *>(sysqelem_new(x, fn_cast<method>(jpatcher_redrawpendingnow), nullptr, nullptr));
    t_atom self;
    atom_setobj(&self, x);
    x->p_controller = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatchercontroller"), 1, &self));
    x->p_classnamespace = _sym_box;

    // 10-13.
    jpatcher_initdefaults(x);
    // Done once the defaults are in place, which include the patcher's id, so whoever sees the
    // entry finds a patcher with its fields set.
    if (toplevel)
        patcherutils_addtoplevelpatcher(&x->p_ob);
    jpatcher_initstyle(&x->p_ob);
    // Runs before the copy below, so that anything the device load puts into the prototype is
    // copied into the patcher's store as well.
    jpatcher_device_load_prototype(x, proto, load);
    copy_prototype(x, proto, x->p_loadparent != nullptr, !ownsproto);
    // 14-15.
    if (toplevel)
        jpatcher_init_snapshotlist(&x->p_ob, settings_of(d));
    const bool projectset = jpatcher_device_load_project(x, d, load);

    // 16: the parameter connector, when its class is loaded (never looked
    // for on disk: every patcher asks).
    static t_symbol *const ps_paramconnector = sym("paramconnector");
    if (class_getifloaded(_sym_nobox, ps_paramconnector)) {
        t_atom patcher;
        atom_setobj(&patcher, x);
        x->p_paramconnector = static_cast<t_object *>(object_new_typed(_sym_nobox, ps_paramconnector, 1, &patcher));
    }

    // 17.
    long locked = 1, visible = 0;
    char presentation = 0;
    if (d) {
        t_dictionary *settings = settings_of(d);
        long ac = 0;
        t_atom *av = nullptr;
        // The arguments are read from the outer dictionary, not from the settings inside it. They
        // are stored before the contents are read, so that anything asking through
        // jpatcher_peekarguments during the read finds them.
        if (dictionary_getatoms(d, sym("arguments"), &ac, &av) == ERR_NONE && ac > 0)
            object_obex_store(x, key_arguments(), reinterpret_cast<t_object *>(atomarray_new(ac, av)));
        jpatcher_fromdictionary(&x->p_ob, settings);
        // A new subpatcher names its parent's template: the application
        // copies that template's attributes over the ones just read.
        t_symbol *tmpl = nullptr;
        if (dictionary_getsym(settings, sym("newobj_subpatcher_template"), &tmpl) == ERR_NONE && tmpl &&
            tmpl->s_name[0]) {
            zovpatcher_templates_applyattributes(&x->p_ob, tmpl);
            // A template that the patcher has by now, from the settings or from the attributes
            // just applied, is kept; only an empty one takes this name.
            if (!x->p_subpatcher_template || !x->p_subpatcher_template->s_name[0])
                object_attr_setsym(x, sym("subpatcher_template"), tmpl);
        }
        // Each read writes its default when the key is absent: a dictionary that says nothing
        // gives a patcher that is locked and not shown.
        t_atom_long v = 0;
        dictionary_getdeflong(settings, sym("visible"), &v, 0);
        visible = static_cast<long>(v);
        dictionary_getdeflong(settings, sym("locked"), &v, 1);
        locked = static_cast<long>(v);
        // Taken after the dictionary has been read, since jpatcher_initdefaults had set it to 0
        // and the file may have changed it.
        presentation = x->p_openinpresentation;
        x->p_oldformat = 0;
    } else if (argc > 0) {
        // Positional form: x, y, width, height, locked, visible. The atoms 100 200 640 480 0 1
        // give a 640 by 480 rectangle at 100, 200, unlocked and shown. With only 100 200 the
        // width, height and other settings keep their defaults.
        for (long i = 0; i < 4 && i < argc; ++i) {
            double value = atom_getfloat(argv + i);
            double *field[] = {&x->p_defrect.x, &x->p_defrect.y, &x->p_defrect.width, &x->p_defrect.height};
            *field[i] = value;
        }
        locked = argc > 4 ? static_cast<long>(atom_getlong(argv + 4)) : 1;
        visible = argc > 5 ? static_cast<long>(atom_getlong(argv + 5)) : 0;
        // p_oldformat makes step 23 leave the bindings alone: when this function returns, #P still
        // names this patcher, and what is built next goes into it.
        x->p_importing = x->p_oldformat = 1;
        if (!x->p_loadparent)
            x->p_path = path_getdefault();
    }
    // 18: parameters belong to box patchers only.
    if (x->p_classnamespace != _sym_box)
        free_object(&x->p_paramconnector);

    // 19: the attribute definer.
    void *definer = nullptr;
    hashtab *obex = object_obex_get(x);
    // The key has to be present for attributes to be defined at all. A null stored under it means
    // that the patcher itself is the definer.
    if (obex && hashtab_lookup(obex, sym("##attributedefiner##"), &definer) == ERR_NONE) {
        t_object *target = definer ? static_cast<t_object *>(definer) : &x->p_ob;
        // The patcher's own method takes the dictionary alone; another
        // definer is told which patcher it defines.
        if (zgetfn(target, sym("defineattributes"))) {
            if (target == &x->p_ob)
                object_method(target, sym("defineattributes"), d);
            else
                object_method(target, sym("defineattributes"), x, d);
        }
    }

    // 20.
    if (toplevel && projectset)
        jpatcher_device_load_followup(x, proto, load);

    // 21.
    t_atom a;
    // Set through the attributes and not by writing the fields, so that their setters run, and
    // only now that the contents are there.
    atom_setlong(&a, locked ? 1 : 0);
    object_attr_setvalueof(x, _sym_locked, 1, &a);
    atom_setlong(&a, presentation);
    object_attr_setvalueof(x, _sym_presentation, 1, &a);

    // 22: a patcher saved open opens again; a subpatcher keeps its window
    // out of the workspace while it does.
    if (visible && !jpatcher_get_dontshowsubpatcher() && !sym("inhibit_subpatcher_vis")->s_thing) {
        // The field is changed only while the window opens; the value that was loaded is put back
        // afterwards.
        const char workspace = x->p_workspacedisabled;
        if (!toplevel)
            x->p_workspacedisabled = 1;
        bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->p_ob) != nullptr;
        jpatcher_vis_imp(&x->p_ob, 1);
        if (begun)
            eventcontext_end();
        x->p_workspacedisabled = workspace;
    }

    // 23: dictionary and argument-less constructions end here.
    if (!x->p_oldformat) {
        // The enclosing construction gets its bindings back. With A loading B, #P goes from A to B
        // and here to A again, so the next object lands in A. This has to come before p_loadparent
        // and p_loadbox are cleared.
        poundp->s_thing = x->p_loadparent;
        poundb->s_thing = x->p_loadbox;
        x->p_loadparent = nullptr;
        free_object(&x->p_loadparentref);
        x->p_loadbox = nullptr;
        x->p_importing = 0;
        x->p_windowfont->number = -1;
        // Queued only now that the contents exist; jpatcher_free takes the patcher out again
        // should it go before its turn.
        loadbang_queueobject(&x->p_ob);
        g_zov_newest = &x->p_ob;
    }

    // 24-26.
    object_attach_byptr_register(x, defaults_getinstance(), _sym_nobox);
    t_object *defaults = nullptr;
    if (object_obex_lookup(x, sym("defaults"), &defaults) == ERR_NONE && defaults)
        object_attach_byptr_register(x, defaults, _sym_nobox);
    t_object *override = nullptr;
    // An override found in the patcher's own store is also listened to; one taken from the load
    // parent below is only pointed at.
    if (object_obex_lookup(x, sym("styleoverride"), &override) == ERR_NONE && override) {
        x->p_styleoverride = override;
        object_attach_byptr_register(x, override, _sym_nobox);
    } else if (t_jpatcher *parent = jpatcher_cast(x->p_loadparent)) {
        x->p_styleoverride = parent->p_styleoverride;
    }
    // The patcher listens to itself as well, so its own notifications, such as attribute changes,
    // reach its notify method.
    object_attach_byptr_register(x, x, _sym_nobox);
    if (auto *app = static_cast<t_object *>(sym("zov")->s_thing); object_valid(app))
        object_attach_byptr_register(x, app, _sym_nobox);

    // 27-29.
    if (schedset)
        scheduler_set(previous);
    if (begun)
        eventcontext_end();
    x->p_constructing = 0;
    // fetch_add gives the count before the change, hence the added 1: the first patcher publishes
    // 1, not 0.
    publish_instances(s_instances.fetch_add(1, std::memory_order_relaxed) + 1);
    if (t_madelog)
        t_madelog->push_back(&x->p_ob);
    // Still reads the prototype, so it has to come before the table is freed below.
    interface_jpatcher_workspace_zfd_restore(&x->p_ob, proto);
    // Puts back the prototype taken at the start, so the caller that left it there still finds it
    // and decides when it goes.
    if (takennext)
        nextproto->s_thing = takennext;
    if (ownsproto)
        object_free(proto);
    return x;
}

// Takes the patcher apart from the outside in: listeners are told while it is whole, then views,
// cords and boxes go, then the helpers and the entries in shared tables. The pointers are cleared
// along the way because objects being freed may still call back into the patcher.
void jpatcher_free(t_jpatcher *x)
{
    // Whoever is collecting would otherwise be left with the address of a freed patcher.
    if (t_madelog)
        t_madelog->erase(std::remove(t_madelog->begin(), t_madelog->end(), &x->p_ob), t_madelog->end());
    // 1-4.
    jpatcher_osc_free(x);
    interface_jpatcher_workspace_remove(&x->p_ob);
    jpatcher_enabletracing(&x->p_ob, 0);
    // Sent once: a patcher that has already had its freebang skips it. It comes before anything is
    // taken apart, so the objects inside can still act on it.
    if (!x->p_freebanged)
        jpatcher_freebang(&x->p_ob);
    // A loadbang still waiting in the queue would otherwise be sent to freed memory.
    loadbang_deleteobject(&x->p_ob);

    // 5-10.
    x->p_freed = 1;
    // p_freed is already set, so an associated object that asks back through "getfreed" is told
    // that the patcher is going.
    if (x->p_assoc && zgetfn(x->p_assoc, sym("pclose")))
        object_method(x->p_assoc, sym("pclose"), x);
    // Listeners hear of the free while the boxes, cords and views are still linked and can be
    // looked at.
    object_notify(x, _sym_free, nullptr);
    jpatcher_patchernotify(&x->p_ob, _sym_free);
    free_object(&x->p_tabimpl);
    free_object(&x->p_filewatcher);
    object_detach_byptr(x, defaults_getinstance());
    free_object(&x->p_paramconnector);
    // Views outlive the list: they must not tell a freed patcher of themselves.
    if (x->p_views)
        for (long i = 0, n = static_cast<long>(linklist_getsize(x->p_views)); i < n; ++i)
            if (auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
                object_detach_byptr(x, view);
    free_list(&x->p_views);

    // 11: cords go while their ports exist; boxes then find no cord list.
    x->p_freeing = 1;
    // With p_freeing set, jpatcher_unlinkline and jpatcher_unlinkbox return before touching the
    // lists. That is why the loops take each item off themselves before freeing it.
    if (linklist *lines = x->p_lines) {
        free_head_first<t_jpatchline>(lines, [lines](t_jpatchline *) {
            linklist_chuckindex(lines, 0);
            if (auto *next = static_cast<t_jpatchline *>(head_hint(lines))) {
                prefetch(next->l_box1);
                prefetch(next->l_box2);
                prefetch(next->l_outlet);
                prefetch(next->l_inlet);
                prefetch(next->l_trail);
            }
        });
        // The field is cleared before the list is freed, so that nothing reached from there on can
        // use it.
        x->p_lines = nullptr;
        object_free(lines);
    }
    jpatcher_cordindex_free(x);
    if (x->p_boxes) {
        free_head_first<t_jbox>(x->p_boxes, [x](t_jbox *b) {
            // Its hosted object, fetched with the box before, is read now.
            if (t_object *o = b->b_firstin) {
                prefetch(o->o_inlet);
                prefetch(o->o_outlet);
            }
            linklist_chuckindex(x->p_boxes, 0);
            // jpatcher_unlinkbox would report this, but it returns early during the free, so the
            // change is reported here for each box.
            jpatcher_boxes_changed(x);
            if (auto *next = static_cast<t_jbox *>(head_hint(x->p_boxes))) {
                prefetch(next->b_obex);
                prefetch(next->b_firstin);
                prefetch(next->b_textfield);
                prefetch(next->b_binbuf);
            }
        });
        free_list(&x->p_boxes);
    }
    // Goes after the last box, because each removal above still reported to it through
    // jpatcher_boxes_changed.
    jpatcher_boxindex_free(x);
    if (x->p_varnames) {
        object_free(x->p_varnames);
        x->p_varnames = nullptr;
    }
    if (x->p_boxids) {
        object_free(x->p_boxids);
        x->p_boxids = nullptr;
    }
    x->p_freeing = 0;

    // 12-17.
    free_object(&x->p_controller);
    jpatcher_setcoll(&x->p_ob, nullptr);
    free_list(&x->p_boxlisteners);
    // The chain is not the patcher's to free; this only balances the "refpatcher" sent by
    // jpatcher_setdspchain.
    if (x->p_dspchain) {
        object_method(x->p_dspchain, sym("derefpatcher"), x);
        x->p_dspchain = nullptr;
    }
    free_object(&x->p_redrawq);
    if (x->p_mixerownerq) {
        qelem_free(x->p_mixerownerq);
        x->p_mixerownerq = nullptr;
    }
    // An old-format patcher leaves itself bound to #P after construction, so the binding may still
    // name it. One that names another patcher is left alone.
    if (sym("#P")->s_thing == x)
        sym("#P")->s_thing = nullptr;
    sysmem_freeptr(x->p_windowfont);
    x->p_windowfont = nullptr;
    free_object(&x->p_loadparentref);
    t_symbol *empty = sym("");
    // The entry is removed only if it still points at this patcher; another one may have taken the
    // same name since.
    if (x->p_globalpatchername && x->p_globalpatchername != empty && s_globalnames) {
        void *held = nullptr;
        if (hashtab_lookup(s_globalnames, x->p_globalpatchername, &held) == ERR_NONE && held == x)
            hashtab_chuckkey(s_globalnames, x->p_globalpatchername);
    }
    free_list(&x->p_visactions);
    jpatcher_obtrusiveerrors_free(x);
    free_list(&x->p_newobjlog);
    free_list(&x->p_tabs);
    interface_jpatcher_cleardependencies(&x->p_ob);
    interface_jpatcher_cleardependencylist(&x->p_ob);
    // The patcher listens to its project whether or not it owns it, so it detaches in both cases
    // and frees only a project of its own.
    if (x->p_project) {
        object_detach_byptr(x, x->p_project);
        if (x->p_ownsproject)
            object_free(x->p_project);
        x->p_project = nullptr;
    }
    if (x->p_snippetinfo) {
        object_free(x->p_snippetinfo);
        x->p_snippetinfo = nullptr;
    }
    if (x->p_namechanges) {
        object_free(x->p_namechanges);
        x->p_namechanges = nullptr;
    }

    // 18-19.
    publish_instances(s_instances.fetch_sub(1, std::memory_order_relaxed) - 1);
    free_list(&x->p_toolbarexcludes);
    free_list(&x->p_toolbarincludes);
    jpatcher_free_snapshotlist(&x->p_ob);
    // The table holds plain references, so the entry has to be taken out by hand or a later lookup
    // by id would return freed memory.
    if (x->p_patcherid && s_idtable) {
        void *held = nullptr;
        if (hashtab_lookup(s_idtable, x->p_patcherid, &held) == ERR_NONE && held == x)
            hashtab_chuckkey(s_idtable, x->p_patcherid);
    }
    patcherutils_removetoplevelpatcher(&x->p_ob);
}

/* Lifecycle messages. */

void jpatcher_dispose(t_jpatcher *x)
{
    // Deferred so that the code handling the message, which may be running inside this patcher,
    // returns before the object goes. For a patcher held by a box it is the box that is freed.
    // p_box is read when the deferred call runs, not when the message arrives.
    defer_low(x, fn_cast<method>(+[](t_jpatcher *p, t_symbol *, short, t_atom *) {
                  object_free(p->p_box ? p->p_box : &p->p_ob);
              }),
              nullptr, 0, nullptr);
}

// Queues the loadbang again as after loading, then has the parameter hub of the topmost patcher go
// back to its defaults. Without a hub only the loadbang is queued.
void jpatcher_reinitialize(t_jpatcher *x)
{
    loadbang_queueobject(&x->p_ob);
    t_object *top = interface_jpatcher_get_toppatcher(&x->p_ob);
    if (top && zgetfn(top, sym("gethub")))
        if (auto *hub = static_cast<t_object *>(object_method(top, sym("gethub"))))
            object_method(hub, sym("backtodefault"));
}

// Tells the topmost patcher's parameter hub about this patcher ahead of its free; without a top
// patcher or a hub nothing happens.
void jpatcher_preparetofree(t_jpatcher *x)
{
    t_object *top = interface_jpatcher_get_toppatcher(&x->p_ob);
    if (t_object *hub = top ? parameter_get_hub_for_patcher(top, 0) : nullptr)
        object_method(hub, sym("bogusify"), x);
}

// Answers both "getparent" and "getlocked", so each of these messages gives null whatever the
// state of the patcher. Use jpatcher_parent for the real parent.
void *jpatcher_getnull(t_jpatcher *)
{
    return nullptr;
}

void *jpatcher_getvnewobj(t_jpatcher *x)
{
    return x->p_box;
}

// The patcher around the box that holds this one, or null for a patcher that is not in a box.
void *jpatcher_getvnewobjparent(t_jpatcher *x)
{
    return x->p_box ? jbox_get_patcher(x->p_box) : nullptr;
}

void *jpatcher_getassoc(t_jpatcher *x)
{
    return x->p_assoc;
}

// Stores the pointer alone: the old object is neither told nor freed.
void jpatcher_setassoc(t_jpatcher *x, t_object *assoc)
{
    x->p_assoc = assoc;
}

// Presents the patcher as its own only subpatcher: index 0 gives itself and the next index ends
// the walk.
void *jpatcher_subpatcher(t_jpatcher *x, long index)
{
    return index == 0 ? x : nullptr;
}

void jpatcher_extension(t_jpatcher *, char *buf, long size)
{
    if (!buf)
        return;
    // The extension has seven characters and a terminator, so it needs exactly 8 bytes. A smaller
    // buffer gets an empty string, and one of size 0 is not written to.
    if (size >= 8)
        std::strcpy(buf, ".zovpat");
    else if (size > 0)
        buf[0] = 0;
}

void *jpatcher_getname(t_jpatcher *x)
{
    return x->p_name;
}

// Null becomes the empty symbol, so that readers of the name need no null test. Views are told
// "title" here as well, not only for p_title.
void jpatcher_setname(t_jpatcher *x, t_symbol *name)
{
    x->p_name = name ? name : sym("");
    jpatcher_patchernotify(&x->p_ob, sym("title"));
}

void jpatcher_settitle(t_jpatcher *x, t_symbol *title)
{
    x->p_title = title ? title : sym("");
    jpatcher_patchernotify(&x->p_ob, sym("title"));
}

// The flag travels in the pointer-sized return value, as message results do; callers cast it back
// to a number.
void *jpatcher_getcompiledflag(t_jpatcher *x)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->p_compiled));
}

void jpatcher_setcompiledflag(t_jpatcher *x, long flag)
{
    x->p_compiled = flag ? 1 : 0;
}

void *jpatcher_getfreed(t_jpatcher *x)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->p_freed));
}

// Looks for a chain outwards: the patcher's own first, then that of the patcher around its box,
// then that of its parent. Each step sends the same message to the outer patcher, so the search
// climbs until a level has a chain or ends it with null.
void *jpatcher_getdspchain(t_jpatcher *x)
{
    if (x->p_dspchain)
        return x->p_dspchain;
    if (x->p_box) {
        t_object *outer = jbox_get_patcher(x->p_box);
        return outer && zgetfn(outer, sym("getdspchain")) ? object_method(outer, sym("getdspchain")) : nullptr;
    }
    // While either symbol is bound, a patcher without a box or a chain of its own answers null
    // rather than borrowing one from its surroundings.
    if (sym("__poly~__")->s_thing || sym("__pfft~__")->s_thing)
        return nullptr;
    // An associated object that owns a chain keeps the search from going past it.
    if (x->p_assoc && object_attr_get(x->p_assoc, sym("ownsdspchain")) &&
        object_attr_getlong(x->p_assoc, sym("ownsdspchain")))
        return nullptr;
    t_object *parent = nullptr;
    if (x->p_assoc)
        parent = zgetfn(x->p_assoc, sym("parentpatcher"))
                     ? static_cast<t_object *>(object_method(x->p_assoc, sym("parentpatcher")))
                     : nullptr;
    else
        parent = jpatcher_loadparent(x);
    // A parent that does not answer the message ends the search with null.
    return parent && zgetfn(parent, sym("getdspchain")) ? object_method(parent, sym("getdspchain")) : nullptr;
}

void jpatcher_setdspchain(t_jpatcher *x, t_object *chain)
{
    // Setting the same chain again must change nothing, or it would be told of one patcher twice.
    // Otherwise the old chain is released before the new one is told, which leaves each reference
    // with one release.
    if (chain == x->p_dspchain)
        return;
    if (x->p_dspchain)
        object_method(x->p_dspchain, sym("derefpatcher"), x);
    x->p_dspchain = chain;
    if (chain)
        object_method(chain, sym("refpatcher"), x);
}

// Shared by the messages "patcher" and "p": the name goes through the attribute, then the title is
// announced.
void jpatcher_patchername(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    object_attr_setvalueof(x, sym("name"), argc, argv);
    jpatcher_patchernotify(&x->p_ob, sym("title"));
}

// Registers a message with no list of argument types, so a caller has to pass just the C arguments
// that the function takes.
void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

// The lifecycle and small getter messages of the patcher.
void lifecycle_methods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_dispose), "dispose", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_patchername), "patcher", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_patchername), "p", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_reinitialize), "reinitialize", 0);
    add_direct(c, fn_cast<method>(jpatcher_getnull), "getparent");
    add_direct(c, fn_cast<method>(jpatcher_getvnewobj), "getvnewobj");
    add_direct(c, fn_cast<method>(jpatcher_getname), "getname");
    add_direct(c, fn_cast<method>(jpatcher_setname), "setname");
    add_direct(c, fn_cast<method>(jpatcher_settitle), "settitle");
    add_direct(c, fn_cast<method>(jpatcher_getcompiledflag), "getcompiledflag");
    add_direct(c, fn_cast<method>(jpatcher_setcompiledflag), "setcompiledflag");
    add_direct(c, fn_cast<method>(jpatcher_getdspchain), "getdspchain");
    add_direct(c, fn_cast<method>(jpatcher_setdspchain), "setdspchain");
    add_direct(c, fn_cast<method>(jpatcher_getfreed), "getfreed");
    add_direct(c, fn_cast<method>(jpatcher_getnull), "getlocked");
    add_direct(c, fn_cast<method>(jpatcher_getvnewobjparent), "getvnewobjparent");
    add_direct(c, fn_cast<method>(jpatcher_getassoc), "getassoc");
    add_direct(c, fn_cast<method>(jpatcher_setassoc), "setassoc");
    add_direct(c, fn_cast<method>(jpatcher_subpatcher), "subpatcher");
    add_direct(c, fn_cast<method>(jpatcher_extension), "extension");
    add_direct(c, fn_cast<method>(jpatcher_preparetofree), "preparetofree");
}

// Gives the caller a copy of the stored arguments. A patcher with none answers successfully with
// zero atoms.
t_zov_err jpatcher_getarguments(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_object *args = nullptr;
    object_obex_lookup(x, key_arguments(), &args);
    long n = 0;
    t_atom *src = nullptr;
    if (args)
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(args), &n, &src);
    // Readies the caller's array for n atoms; the copy below relies on it, so a failure here is
    // returned before anything is written.
    if (jbox_answer_atoms(ac, av, n) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i)
        (*av)[i] = src[i];
    return ERR_NONE;
}

// An empty list stores null under the key, which the readers treat as no arguments.
t_zov_err jpatcher_setarguments(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    object_obex_store(x, key_arguments(), ac > 0 ? reinterpret_cast<t_object *>(atomarray_new(ac, av)) : nullptr);
    return ERR_NONE;
}

}

// Hands out the stored atoms themselves, where the attribute getter copies them: they must not be
// freed, and they last only as long as the stored array. An object that is not a patcher, or has
// no arguments, gives 0 and a null pointer.
long jpatcher_peekarguments(t_object *patcher, t_atom **av)
{
    *av = nullptr;
    t_jpatcher *x = jpatcher_cast(patcher);
    t_object *args = nullptr;
    if (!x || object_obex_lookup(x, key_arguments(), &args) != ERR_NONE || !args)
        return 0;
    long n = 0;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(args), &n, av);
    return n;
}

// Null until jpatcher_initclass has run.
t_class *jpatcher_class()
{
    return s_jpatcher_class;
}

hashtab *jpatcher_idtable()
{
    return s_idtable;
}

// Null before the class is set up and again once the quit task has run, so callers have to test
// it.
hashtab *jpatcher_globalnametable()
{
    return s_globalnames;
}

// Returns the log that was in force, so a caller can collect for a while and then put the old one
// back. Calls can be nested that way; null stops collecting.
std::vector<t_object *> *jpatcher_setmadelog(std::vector<t_object *> *log)
{
    std::vector<t_object *> *was = t_madelog;
    t_madelog = log;
    return was;
}

// The box comes first, then the associated object, then the load parent. An associated object that
// does not answer "parentpatcher" gives null; the search does not fall through to the load parent.
t_object *jpatcher_parent(t_jpatcher *x)
{
    if (x->p_box)
        return jbox_get_patcher(x->p_box);
    if (x->p_assoc)
        return zgetfn(x->p_assoc, sym("parentpatcher"))
                   ? static_cast<t_object *>(object_method(x->p_assoc, sym("parentpatcher")))
                   : nullptr;
    return jpatcher_loadparent(x);
}

// Gives a parent only while p_loadparent is set, which for a dictionary construction ends with
// jpatcher_new. A parent freed in the meantime reads as null.
t_object *jpatcher_loadparent(t_jpatcher *x)
{
    if (!x->p_loadparent)
        return nullptr;
    // The constructor holds the parent weakly; a field set by other means
    // falls back to the header check.
    if (x->p_loadparentref)
        return weakptr_get(reinterpret_cast<t_weakptr *>(x->p_loadparentref));
    return object_valid(x->p_loadparent) ? x->p_loadparent : nullptr;
}

// Tells whether the object answers "subpatcher". The answer for the last class seen is kept per
// thread, so no lock is needed.
bool jpatcher_may_hold_subpatcher(t_object *o)
{
    static t_symbol *const subpatcher = gensym("subpatcher");
    // Each walk of a tree asks it of every box, mostly of a few classes in
    // runs: the last class's answer stands while the method count does.
    struct last_answer {
        t_class *c;
        // The method count at the time of the answer. Once methods have been added anywhere the
        // counts differ and the answer is looked up again.
        t_atom_long generation;
        bool answer;
    };
    thread_local last_answer last{};
    t_class *c = object_is_valid(o) ? object_class_of(o) : nullptr;
    // Read before the lookup: if a method is added during it, the answer is stored under the older
    // count and not used again.
    t_atom_long generation = class_methods_generation();
    if (c && c == last.c && generation == last.generation)
        return last.answer;
    bool answer = zgetfn_remembered(o, subpatcher) != nullptr;
    // Where single instances can have methods of their own, one object's answer says nothing about
    // the next, so such a class is not remembered.
    if (c && !(c->c_flags & CLASS_FLAG_INSTANCE_METHODS))
        last = {c, generation, answer};
    return answer;
}

// Visits nested patchers depth first, each before its contents. If the patcher holds B and D in
// that order, and B holds C, then fn is called for B, C and D. The patcher it starts from is not
// passed to fn.
void jpatcher_each_nested(t_jpatcher *x, void (*fn)(t_jpatcher *, void *), void *arg)
{
    for (t_object *b : jpatcher_list_items<t_object>(x->p_boxes)) {
        // A box that hosts itself answers "subpatcher" with what it holds, or null.
        t_object *o = jbox_getobject(b);
        if (!o || !jpatcher_may_hold_subpatcher(o))
            continue;
        long index = 0;
        // object_subpatcher moves the index on by itself, so the loop runs until it gives null.
        // Something that is not a patcher is passed over.
        while (auto *sub = static_cast<t_object *>(object_subpatcher(o, &index, nullptr))) {
            if (t_jpatcher *p = jpatcher_cast(sub)) {
                // An object may answer with the patcher it sits in; following that would recurse
                // without end.
                if (p == x)
                    break;
                fn(p, arg);
                jpatcher_each_nested(p, fn, arg);
            }
        }
    }
}

extern "C" {

// Overwrites pointer fields without freeing what they held, so it has to run before they are
// filled. It does rely on two set earlier by the constructor: p_loadparent, for the box id prefix,
// and p_windowfont.
void jpatcher_initdefaults(t_jpatcher *x)
{
    t_symbol *empty = sym("");
    x->p_nextboxid = 1;
    x->p_freeing = 0;
    x->p_noedit = x->p_abstraction = 0;
    x->p_boxlisteners = nullptr;
    x->p_box = nullptr;
    x->p_loadbangserial = 0;
    x->p_nextloadbang = nullptr;
    x->p_namechanges = nullptr;
    x->p_newobjlog = nullptr;
    x->p_offset = {0, 0};
    // These constants stand where the object defaults give no value for the attribute in the loop
    // below. The multichannel cord colour is not in that loop and keeps its constant here.
    set_rgba(&x->p_locked_bgcolor, 1, 1, 1, 1);
    set_rgba(&x->p_editing_bgcolor, 1, 1, 1, 1);
    set_rgba(&x->p_locked_iocolor, 0.45, 0.45, 0.45, 1);
    set_rgba(&x->p_unlocked_iocolor, 0.33, 0.33, 0.33, 1);
    set_rgba(&x->p_default_plcolor, 0.8, 0.8, 0.8, 0.9);
    set_rgba(&x->p_default_sigplcolor, 0.854, 1., 0.514, 1.);
    set_rgba(&x->p_default_matrixplcolor, 0.5, 0.9, 0.5, 1.);
    set_rgba(&x->p_default_multichannelplcolor, 0.43, 0.85, 1., 1.);
    for (const char *name : {"locked_bgcolor", "editing_bgcolor", "locked_iocolor", "unlocked_iocolor",
                             "default_plcolor", "default_sigplcolor", "default_matrixplcolor"}) {
        long ac = 0;
        t_atom *av = nullptr;
        // Set by the callee when it allocated the atoms, and only then are they freed here.
        char alloc = 0;
        if (defaults_attr_getvalueof(&x->p_ob, sym(name), &ac, &av, &alloc) == ERR_NONE && ac > 0)
            object_attr_setvalueof(x, sym(name), ac, av);
        if (alloc && av)
            sysmem_freeptr(av);
    }
    // A patcher in a collective cannot be saved.
    x->p_cansave = x->p_collective ? 0 : 1;
    jpatcher_get_default_defrect(&x->p_defrect);
    x->p_bglocked = x->p_compiled = x->p_freed = 0;
    x->p_openrect = {0, 0, 0, 0};
    x->p_devicewidth = x->p_deviceheight = 0;
    x->p_name = x->p_title = x->p_filename = empty;
    x->p_path = 0;
    x->p_hiddennext = x->p_linecount = x->p_disabledlines = 0;
    x->p_gridsize = {15, 15};
    x->p_scalex = x->p_scaley = 1;
    x->p_inlettargetwidth = 7;
    x->p_inletscaleratio = 0.85;
    x->p_inletinset = 6;
    x->p_iolet_extra = 3;
    x->p_inlet_height = x->p_outlet_height = 8;
    x->p_inlet_offset = x->p_outlet_offset = 0;
    x->p_corner_size = 0;
    x->p_border_width = 1;
    set_rgba(&x->p_border_color, 146 / 255.0, 146 / 255.0, 146 / 255.0, 1);
    set_rgba(&x->p_fill_color, 1, 1, 1, 0);
    x->p_assoc = x->p_lastbox = x->p_lastline = nullptr;
    x->p_visactions = nullptr;
    // The constructor allocates this record first. A number of -1 marks that no window font is
    // set, which jpatcher_getboxfont tests.
    if (x->p_windowfont) {
        x->p_windowfont->name = empty;
        x->p_windowfont->number = -1;
        x->p_windowfont->size = 0;
    }
    x->p_locked = 1;
    x->p_presentation = 0;
    x->p_enablehscroll = x->p_enablevscroll = 1;
    x->p_boxanimatetime = 200;
    x->p_openinpresentation = 0;
    x->p_fontname = interface_preferences_getdefaultfontname();
    x->p_fontsize = interface_preferences_getdefaultfontsize();
    x->p_fontface = 0;
    x->p_viewdragging = 0;
    x->p_globalpatchername = empty;
    x->p_toolbarid = (zov_target_flags_get() & ZOV_TARGET_RUNTIME) ? empty : sym("patchereditor");
    x->p_subpatcher_template = empty;
    x->p_dragstate = 0;
    x->p_objectsnaponopen = 1;
    x->p_statusbarvisible = 2;
    x->p_toolbarvisible = 1;
    x->p_editedabstraction = 0;
    x->p_defaultfocusbox = empty;
    x->p_gridonopen = x->p_gridsnaponopen = x->p_importing = 0;
    x->p_loadedfilename = empty;
    x->p_obtrusiveerrors = nullptr;
    // Made and entered once: a second run (the dictionary reader's) keeps the
    // id, so the table never names a freed patcher.
    if (!x->p_patcherid) {
        char buf[64];
        // The first patcher becomes pat-1, the next pat-2; the counter only goes up, so the id of
        // a freed patcher is not given out again.
        std::snprintf(buf, sizeof(buf), "pat-%lld", static_cast<long long>(s_next_patcherid++));
        x->p_patcherid = sym(buf);
        if (s_idtable)
            hashtab_store(s_idtable, x->p_patcherid, x);
    }
    x->p_visited = 0;
    x->p_fileversion = 1;
    x->p_save_frozen_text = 1;
    x->p_bulkupdate = 0;
    x->p_helpsidebarclosed = 0;
    x->p_tempmark = 0;
    x->p_dspchain = nullptr;
    x->p_dependencies = nullptr;
    x->p_zoomfactor = 1;
    x->p_outletsdisabled = 0;
    x->p_filewatcher = nullptr;
    x->p_savedundopos = 0;
    x->p_dirty = 0;
    x->p_showrootpatcherontab = 1;
    x->p_description = x->p_digest = x->p_tags = empty;
    x->p_saver = nullptr;
    x->p_assistshowspatchername = 0;
    x->p_outlinedcords = 1;
    x->p_cord_contrast = 0.4;
    x->p_cord_curve = 0.3;
    x->p_cord_outline_width = 3;
    x->p_cord_line_width = 0.5;
    x->p_dependencycache = 0;
    x->p_tracing = x->p_cluebar = 0;
    x->p_styleoverride = nullptr;
    x->p_snippetinfo = nullptr;
    x->p_style = nullptr;
    x->p_toolbarexcludes = x->p_toolbarincludes = nullptr;
    x->p_toolbars_unpinned_last_save = 0;
    x->p_lefttoolbarpinned = x->p_toptoolbarpinned = x->p_righttoolbarpinned = x->p_bottomtoolbarpinned = 0;
    t_jpatcher *parent = jpatcher_cast(x->p_loadparent);
    // Nested patchers take the prefix of the patcher that loads them, so p_loadparent has to be
    // set before this runs.
    x->p_boxidprefix = parent && parent->p_boxidprefix ? parent->p_boxidprefix : empty;
    x->p_integercoordinates = interface_preferences_getdefaultjpatcherintegercoordinates() ? 1 : 0;
    x->p_imprint = 0;
}

void jpatcher_initclass(void)
{
    // A second call does nothing, so the class and its tables are made once.
    if (s_jpatcher_class)
        return;
    t_class *c = class_new("jpatcher", fn_cast<method>(jpatcher_new), fn_cast<method>(jpatcher_free),
                           sizeof(t_jpatcher), nullptr, ATOM_VARARGS, 0);
    // Tells the class where each instance keeps its store. Attributes and the many entries kept
    // through object_obex_store depend on it.
    class_obexoffset_set(c, offsetof(t_jpatcher, p_obex));
    s_jpatcher_class = c;
    jpatcher_classattrs_init(c);
    class_addattr(c, attribute_new("arguments", _sym_atom, 0, fn_cast<method>(jpatcher_getarguments),
                                   fn_cast<method>(jpatcher_setarguments)));
    jpatcher_init_oscattrs(c);
    jpatcher_dirtyattr_init(c);
    register_class_registration_hook("jpatcher", jpatcher_register_snapshotlist);
    jpatcher_methodtable_register(
        c, {jpatcher_attributemethods_init, jpatcher_hierarchymethods_init, jpatcher_layoutmethods_init,
            jpatcher_scriptmethods_init, jpatcher_savemethods_init, lifecycle_methods_init,
            jpatcher_filemethods_init, jpatcher_viewmethods_init, jpatcher_passmethods_init,
            jpatcher_messagemethods_init, jpatcher_newobjectmethods_init,
            jpatcher_linemethods_init, jpatcher_boxmethods_init, jpatcher_dictionarymethods_init,
            jpatcher_registerinternals, jpatcher_errormethods_init, jpatcher_traversemethods_init,
            jpatcher_namemethods_init, jpatcher_describemethods_init});
    // Comes after the attributes and methods have been added, so that nobody finds the class by
    // name half built.
    class_register(_sym_nobox, c);

    s_idtable = hashtab_new(497);
    hashtab_flags(s_idtable, CONTAINER_FLAG_REF);
    s_globalnames = hashtab_new(497);
    hashtab_flags(s_globalnames, CONTAINER_FLAG_REF);
    object_register(_sym_nobox, sym("__pattr_marker_tab"), s_globalnames);
    // The pointer is cleared as well, because patchers freed later in the shutdown still run
    // jpatcher_free, which then skips the name table.
    quittask_install(fn_cast<method>(+[](void *) {
                         if (s_globalnames)
                             object_free(s_globalnames);
                         s_globalnames = nullptr;
                     }),
                     nullptr);
    jpatcher_varname_notifier_init();
    patcherutils_init();
}

long jpatcher_instancecount(void)
{
    return s_instances.load(std::memory_order_relaxed);
}

// New boxes go in at the head, so index 0 is the latest one and jpatcher_get_firstobject returns
// it.
void jpatcher_linkbox(t_object *patcher, t_object *box)
{
    if (t_jpatcher *x = jpatcher_cast(patcher)) {
        linklist_insertindex(x->p_boxes, box, 0);
        jpatcher_boxes_changed(x);
    }
}

// Does nothing during jpatcher_free, which takes boxes off the list itself. Otherwise the box
// leaves the list, the last-box field and the id table, so that none of them names it once it is
// freed.
void jpatcher_unlinkbox(t_object *patcher, t_object *box)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || x->p_freeing)
        return;
    t_atom_long i = linklist_objptr2index(x->p_boxes, box);
    if (i >= 0) {
        linklist_chuckindex(x->p_boxes, i);
        jpatcher_boxes_changed(x);
    }
    if (x->p_lastbox == box)
        x->p_lastbox = nullptr;
    // Removed only if the id still leads to this box: where two boxes have shared an id, the entry
    // may belong to the other one.
    if (t_symbol *id = reinterpret_cast<t_jbox *>(box)->b_id) {
        void *held = nullptr;
        if (hashtab_lookup(x->p_boxids, id, &held) == ERR_NONE && held == box)
            hashtab_chuckkey(x->p_boxids, id);
    }
}

// Cords are added at the head like boxes. The cord index no longer matches the list after that, so
// it is dropped.
void jpatcher_linkline(t_object *patcher, t_object *cord)
{
    if (t_jpatcher *x = jpatcher_cast(patcher); x && x->p_lines) {
        linklist_insertindex(x->p_lines, cord, 0);
        jpatcher_cordindex_drop(x);
    }
}

void jpatcher_unlinkline(t_object *patcher, t_object *cord)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    jpatcher_cordindex_drop(x);
    if (!x || x->p_freeing || !x->p_lines)
        return;
    t_atom_long i = linklist_objptr2index(x->p_lines, cord);
    if (i >= 0)
        linklist_chuckindex(x->p_lines, i);
    if (x->p_lastline == cord)
        x->p_lastline = nullptr;
}

void jpatcher_linkview(t_object *patcher, t_object *view)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_views)
        return;
    linklist_append(x->p_views, view);
    // The patcher hears what its views tell of themselves (selection, drags).
    object_attach_byptr_register(x, view, _sym_nobox);
    // Sent after the view is on the list, so a listener that walks the views already finds it.
    object_notify(x, sym("linkview"), view);
}

void jpatcher_unlinkview(t_object *patcher, t_object *view)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || x->p_freeing || !x->p_views)
        return;
    // A view that is not on this patcher's list is ignored, and no notification goes out for it.
    t_atom_long i = linklist_objptr2index(x->p_views, view);
    if (i < 0)
        return;
    // Listeners hear of it while the view is still linked; only then does the patcher stop
    // listening to it and take it off.
    object_notify(x, sym("unlinkview"), view);
    object_detach_byptr(x, view);
    linklist_chuckindex(x->p_views, i);
}

// Exchanges the whole list, for instance after reordering. The patcher takes over the new list,
// and the old one is freed without its items, since the boxes live on. A null list is refused.
void jpatcher_swapboxlist(t_object *patcher, linklist *list)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !list)
        return;
    linklist *old = x->p_boxes;
    x->p_boxes = list;
    jpatcher_boxes_changed(x);
    if (old)
        linklist_chuck(old);
}

// The same exchange for cords: the container changes hands, the cords themselves are untouched,
// and the index built over the old list is dropped.
void jpatcher_swaplinelist(t_object *patcher, linklist *list)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !list)
        return;
    linklist *old = x->p_lines;
    x->p_lines = list;
    jpatcher_cordindex_drop(x);
    if (old)
        linklist_chuck(old);
}

t_object *jpatcher_get_firstobject(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x && x->p_boxes ? static_cast<t_object *>(linklist_getindex(x->p_boxes, 0)) : nullptr;
}

// Together with jpatcher_get_firstobject this walks the boxes from the head. A box that is null or
// in no patcher gives null, and so does the last box.
t_object *jbox_get_nextobject(t_object *box)
{
    t_jpatcher *x = box ? jpatcher_cast(reinterpret_cast<t_jbox *>(box)->b_patcher) : nullptr;
    if (!x || !x->p_boxes)
        return nullptr;
    void *next = nullptr;
    linklist_next(x->p_boxes, box, &next);
    return static_cast<t_object *>(next);
}

// The box is found in the object's own store, so the patcher argument is not needed. An object
// without an entry there gives null.
t_object *jpatcher_getjboxfromobj(t_object *, t_object *obj)
{
    // Asked for every end of every cord: the key is looked up once.
    static t_symbol *const key_box = gensym("#B");
    t_object *box = nullptr;
    if (obj)
        object_obex_lookup(obj, key_box, &box);
    return box;
}

// Resolves a font number for a box. With no window font set, fnum is returned with its name and
// size is left as it was: 5 gives 5. With one set, the window font supplies size and name and the
// result is 0. Both out pointers may be null.
short jpatcher_getboxfont(t_object *patcher, short fnum, double *size, t_symbol **name)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    t_jpatcher_windowfont *wf = x ? x->p_windowfont : nullptr;
    if (!wf || wf->number == -1) {
        if (name)
            *name = fontinfo_getname(fnum);
        return fnum;
    }
    if (size)
        *size = static_cast<short>(fontinfo_getsize(static_cast<short>(wf->size)));
    if (name) {
        *name = wf->name;
        // For these two numbers the name that belongs to fnum is preferred, and the window font's
        // own name remains only if there is none.
        if (wf->number == 0 || wf->number == -100) {
            t_symbol *byfont = fontinfo_getname(fnum);
            if (byfont && byfont != sym(""))
                *name = byfont;
        }
    }
    return 0;
}

long jpatcher_get_imprint(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    return x && x->p_imprint ? 1 : 0;
}

}
