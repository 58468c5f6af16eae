// The patcher read from the patcher dictionary: the settings applied to a
// patcher being built, then the contents pasted (boxes through "newobject",
// cords through the cord class, both in array order).
#include "core/object/interfaces/jpatcher_interface.h"
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/containers/dictionary_prefetch.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/instances/object.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/document_spans.h"
#include "patcher/documents/loader_globals.h"
#include "core/path/files/fileformat.h"
#include "zov/path.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "zov/loader.h"
#include "parameters/parameter_hub.h"
#include "zov/parameter_map.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/jpatcher_style.h"
#include "patcher/styles/old_fontsize.h"
#include "patcher/styles/style_define.h"
#include "patcher/styles/style_hooks.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/fileusage.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Saved styles that differ from the patcher's of the same name, by name, for
// the paste that met them (the dictionaries are the pasted ones, not owned).
std::unordered_map<t_symbol *, t_dictionary *> *s_styleconflicts;

// "Set from": a present key goes through the attribute's setter.
void set_from(t_jpatcher *x, t_dictionary *d, const char *key, const char *attrname = nullptr)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym(key), &ac, &av) != ERR_NONE)
        return;
    object_attr_setvalueof(x, sym(attrname ? attrname : key), ac, av);
}

bool get_number(t_dictionary *d, const char *key, double *v)
{
    t_atom a;
    if (dictionary_getatom(d, sym(key), &a) != ERR_NONE ||
        (atom_gettype(&a) != ATOM_LONG && atom_gettype(&a) != ATOM_FLOAT))
        return false;
    *v = atom_getfloat(&a);
    return true;
}

// Only 2 turns a grid flag on.
void read_grid_flag(t_dictionary *d, const char *key, char *flag)
{
    double v = 0;
    if (get_number(d, key, &v))
        *flag = v == 2 ? 1 : 0;
}

void read_fontsize(t_jpatcher *x, t_dictionary *d)
{
    if (x->p_fileversion > 0) {
        set_from(x, d, "default_fontsize", "fontsize");
        return;
    }
    double f = 0;
    if (!get_number(d, "default_fontsize", &f))
        return;
    x->p_fontsize = old_format_fontsize(x->p_fontname ? x->p_fontname->s_name : "", f);
}

void read_file(t_jpatcher *x, t_dictionary *d)
{
    t_symbol *name = nullptr;
    if (dictionary_getsym(d, sym("filename"), &name) != ERR_NONE || !name)
        object_obex_lookupsym(x, sym("filename"), &name);
    t_atom_long vol = 0;
    bool hasvol = dictionary_getlong(d, sym("vol"), &vol) == ERR_NONE ||
                  object_obex_lookuplong(x, sym("vol"), &vol) == ERR_NONE;
    if (name && hasvol)
        jpatcher_filename(&x->p_ob, name, static_cast<short>(vol));
    else
        x->p_path = static_cast<short>(vol);
}

// A snippet file saved without its information gets an empty one, named
// after the patcher without the file's extension.
void read_snippetinfo(t_jpatcher *x, t_dictionary *d)
{
    if (t_dictionary *info = jpatcher_subdictionary(d, sym("snippetinfo"))) {
        if (x->p_snippetinfo)
            object_free(x->p_snippetinfo);
        x->p_snippetinfo = dictionary_clone(info);
        return;
    }
    constexpr uint32_t snippet = 0x7a536e70, json = 0x4a534f4e; // 'zSnp', 'JSON'
    uint32_t type = 0;
    if (x->p_snippetinfo || !x->p_filename || !x->p_filename->s_name[0] || !x->p_path ||
        getfiletype(x->p_filename->s_name, x->p_path, &type) != 0 || type != snippet)
        return;
    x->p_snippetinfo = dictionary_new();
    if (!x->p_snippetinfo || !x->p_name || !x->p_name->s_name[0])
        return;
    std::string name = x->p_name->s_name;
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        const uint32_t named = fileformat_suffixtotype(sym(name.c_str() + dot));
        if (named == snippet || named == json)
            name.resize(dot);
    }
    dictionary_appendsym(x->p_snippetinfo, sym("name"), sym(name.c_str()));
}

void read_defrect_from_openrect(t_jpatcher *x)
{
    const t_rect &r = x->p_openrect;
    // A NaN compares unequal to 0, so it counts as given.
    if (r.x != 0 && r.y != 0) {
        x->p_defrect.x = r.x;
        x->p_defrect.y = r.y;
    }
    if (r.width != 0 && r.height != 0) {
        x->p_defrect.width = r.width;
        x->p_defrect.height = r.height;
    }
}

void apply_settings(t_jpatcher *x, t_dictionary *d)
{
    t_atom_long v = 0;
    dictionary_getdeflong(d, sym("fileversion"), &v, 0);                     // 5
    x->p_fileversion = v;
    t_symbol *ns = nullptr;                                                   // 6
    dictionary_getsym(d, sym("classnamespace"), &ns);
    x->p_classnamespace = ns && ns->s_name[0] ? ns : _sym_box;
    for (const char *key : {"rect", "defrect", "openrect"})                   // 7
        set_from(x, d, key);
    set_from(x, d, "bgcolor", "locked_bgcolor");                              // 8
    set_from(x, d, "editing_bgcolor");
    set_from(x, d, "default_fontname", "fontname");                           // 9
    set_from(x, d, "default_fontface", "fontface");
    read_fontsize(x, d);                                                      // 10
    for (const char *key : {"subpatcher_template", "bglocked", "boxanimatetime", "openinpresentation",
                            "globalpatchername", "toolbarid", "tallnewobj"})  // 11
        set_from(x, d, key);
    read_grid_flag(d, "gridonopen", &x->p_gridonopen);                        // 12
    read_grid_flag(d, "gridsnaponopen", &x->p_gridsnaponopen);
    for (const char *key : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                            "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned",
                            "toolbars_unpinned_last_save", "enablehscroll", "enablevscroll", "defaultfocusbox"})
        set_from(x, d, key);                                                  // 13
    for (const char *key : {"devicewidth", "showrootpatcherontab", "showontab", "workspacedisabled",
                            "helpsidebarclosed", "description", "digest", "tags", "saveundostack",
                            "assistshowspatchername", "cluebar", "isolateaudio", "enabletransparentbgwithtitlebar",
                            "integercoordinates", "style"})                   // 15
        set_from(x, d, key);
    interface_jpatcher_restoredependencies(&x->p_ob, d);                      // 16
    long ac = 0;                                                              // 17
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym("gridsize"), &ac, &av) == ERR_NONE && ac == 2)
        object_attr_setvalueof(x, sym("gridsize"), ac, av);
    t_symbol *name = nullptr;                                                 // 18
    if (dictionary_getsym(d, sym("name"), &name) == ERR_NONE && name)
        x->p_name = name;
    set_from(x, d, "title");                                                  // 19
    set_from(x, d, "noedit");
    read_defrect_from_openrect(x);                                            // 20
    if (t_dictionary *undo = jpatcher_subdictionary(d, sym("undo")))                  // 21
        if (x->p_controller && zgetfn(x->p_controller, sym("restoreundofromdictionary")))
            object_method(x->p_controller, sym("restoreundofromdictionary"), undo);
    if (auto *view = x->p_views ? static_cast<t_object *>(linklist_getindex(x->p_views, 0)) : nullptr) { // 22
        t_atom r[4];
        atom_setfloat(r, x->p_defrect.x);
        atom_setfloat(r + 1, x->p_defrect.y);
        atom_setfloat(r + 2, x->p_defrect.width);
        atom_setfloat(r + 3, x->p_defrect.height);
        object_attr_setvalueof(view, sym("rect"), 4, r);
    }
    read_file(x, d);                                                          // 23
    read_snippetinfo(x, d);                                                   // 24
    jpatcher_stylecolors_fromdictionary(&x->p_ob, d);                          // 25
    interface_jpatcher_toolbarmods_fromdictionary(&x->p_ob, d);
    object_process_saved_attr_attributes(&x->p_ob, d);
    object_dynamiccolor_postprocess(&x->p_ob, d);
}

// A large document is cold by the time it is pasted: each box and cord
// brings in, ahead of its turn, what it will read. Item j's parts start
// Depth items ahead and go one level deeper as each item before it is made,
// so a level has a whole box or cord's time to arrive. The queue lives on
// the heap, so that pastes nested in boxes (subpatchers) keep their stack.
template <int Depth>
class prefetch_pipeline {
public:
    template <class Start>
    prefetch_pipeline(long n, Start &&start) : n_(n)
    {
        if (n < 2 || !(queue_ = std::unique_ptr<prefetch_queue>(new (std::nothrow) prefetch_queue)))
            return;
        queue_->count = 0;
        queue_->current = 0;
        queue_->deeper = nullptr;
        for (long j = 1; j < Depth && j < n; ++j)
            start(queue_.get(), j);
    }

    // Before item i is made: its parts are dropped, the others go a level
    // deeper and the parts of item i + Depth start.
    template <class Start>
    void advance(long i, Start &&start)
    {
        if (!queue_)
            return;
        if (queue_->count)
            prefetch_queue_step(queue_.get(), i + 1);
        if (i + Depth < n_)
            start(queue_.get(), i + Depth);
    }

    // Null when nothing is prefetched.
    prefetch_queue *queue() { return queue_.get(); }

private:
    std::unique_ptr<prefetch_queue> queue_;
    long n_;
};

void start_object(prefetch_queue *q, long j, const t_atom *a)
{
    if (atom_gettype(a) == ATOM_OBJECT)
        prefetch_queue_object(q, j, atom_getobj(a));
}

// Wrapper, box dictionary and a dozen keys with their values.
constexpr int kBoxLevels = 18;

void make_box(t_jpatcher *x, t_atom *e)
{
    t_atom r;
    atom_setobj(&r, nullptr);
    jpatcher_newobject(x, _sym_newobject, 1, e, &r);
    if (s_styleconflicts && atom_gettype(&r) == ATOM_OBJECT && atom_getobj(&r))
        jpatcher_checkstylename(&x->p_ob, static_cast<t_object *>(atom_getobj(&r)));
}

void paste_boxes(t_jpatcher *x, t_dictionary *settings)
{
    const bool dispose = settings == loader_disposable_settings();
    const loader_deferred *deferred = dispose ? loader_deferred_elements(settings) : nullptr;
    long n = 0;
    t_atom *elements = nullptr;
    if (deferred)
        n = static_cast<long>(deferred->spans->boxes.size());
    else if (dictionary_getatoms(settings, sym("boxes"), &n, &elements) != ERR_NONE)
        return;
    // The id table is sized once, not rehashed again and again as it fills.
    jpatcher_table_reserve(x->p_boxids, (x->p_boxes ? linklist_getsize(x->p_boxes) : 0) + n);
    // Each box sets the default path and restores it; set once around them
    // all, it is not built again for every box.
    std::optional<jpatcher_boxpath_scope> boxpath;
    if (n > 0)
        boxpath.emplace(x);
    if (deferred) {
        // Each box's dictionary is read as it is made and freed after.
        for (const document_span &span : deferred->spans->boxes) {
            t_dictionary *d = loader_read_element(deferred, span);
            if (!d)
                return;
            t_atom e;
            atom_setobj(&e, d);
            make_box(x, &e);
            loader_dispose_read_element(&e);
        }
        return;
    }
    auto start = [elements](prefetch_queue *q, long j) { start_object(q, j, elements + j); };
    prefetch_pipeline<kBoxLevels> ahead(n, start);
    for (long i = 0; i < n; ++i) {
        ahead.advance(i, start);
        t_atom *e = elements + i;
        if (atom_gettype(e) != ATOM_OBJECT || !object_dictionaryarg(1, e))
            continue;
        make_box(x, e);
        if (dispose)
            loader_dispose_element(e);
    }
}

// What connecting a cord reads past the box an end names: the hosted
// object, its first inlet (which holds its extension table) and first
// outlet, that table and its extension record (its scheduler is looked up
// there).
constexpr int kCordBoxLevels = 4;

const void *cord_box_deeper(const void *at, int level)
{
    if (!object_is_valid(at))
        return nullptr;
    switch (level) {
    case 0:
        return static_cast<const t_jbox *>(at)->b_firstin;
    case 1: {
        const auto *o = static_cast<const t_object *>(at);
        const t_class *c = object_class_of(o);
        if (!c || c->c_small)
            return nullptr;
        if (o->o_outlet)
            __builtin_prefetch(o->o_outlet);
        return c->c_obexoffset == 0 ? o->o_inlet : nullptr;
    }
    case 2:
        return static_cast<const t_inlet *>(at)->i_obex;
    case 3:
        return static_cast<const t_hashtab *>(at)->h_obex;
    default:
        return nullptr;
    }
}

// A cord's wrapper and dictionary with its two ends' atoms; then the
// names of the ends (a parsed document's strings), the lookups of the boxes
// they name in the id table (slot, list, two elements and entries, box, its
// ports) and what the boxes lead to.
constexpr int kCordDictionaryLevels = 11;
constexpr int kCordLevels = kCordDictionaryLevels + kPrefetchNameLevels + 7 + kCordBoxLevels;

void start_lookups(t_jpatcher *x, prefetch_queue *q, long j, const t_atom *e, t_symbol *patchline)
{
    if (atom_gettype(e) != ATOM_OBJECT)
        return;
    const t_dictionary *cord = dictionary_peek_dictionary(atom_getobj(e), patchline);
    for (t_symbol *key : {_sym_source, _sym_destination}) {
        const t_atom *end = nullptr;
        bool owned = false;
        if (dictionary_peek_atoms(cord, key, &end, &owned) <= 0)
            continue;
        if (end->a_type == ATOM_SYMBOL)
            prefetch_queue_lookup(q, j, x->p_boxids, end->a_w.w_sym);
        else if (end->a_type == ATOM_OBJECT && owned)
            prefetch_queue_lookup_string(q, j, x->p_boxids, end->a_w.w_obj);
    }
}

void make_cord(t_jpatcher *x, t_dictionary *cord)
{
    static t_symbol *const cordclass = gensym("jpatchline");
    t_atom av[2];
    atom_setobj(av, x);
    atom_setobj(av + 1, cord);
    object_new_typed(_sym_nobox, cordclass, 2, av);
}

void paste_lines(t_jpatcher *x, t_dictionary *settings)
{
    const bool dispose = settings == loader_disposable_settings();
    t_symbol *patchline = sym("patchline");
    if (const loader_deferred *deferred = dispose ? loader_deferred_elements(settings) : nullptr) {
        for (const document_span &span : deferred->spans->lines) {
            t_dictionary *d = loader_read_element(deferred, span);
            if (!d)
                return;
            if (t_dictionary *cord = dictionary_walk_getdictionary(d, patchline))
                make_cord(x, cord);
            t_atom e;
            atom_setobj(&e, d);
            loader_dispose_read_element(&e);
        }
        return;
    }
    long n = 0;
    t_atom *elements = nullptr;
    if (dictionary_getatoms(settings, sym("lines"), &n, &elements) != ERR_NONE)
        return;
    auto start = [elements](prefetch_queue *q, long j) { start_object(q, j, elements + j); };
    prefetch_pipeline<kCordLevels> ahead(n, start);
    if (ahead.queue())
        ahead.queue()->deeper = cord_box_deeper;
    for (long i = 0; i < n; ++i) {
        ahead.advance(i, start);
        // The cord whose ends' atoms have arrived looks up their boxes.
        if (long j = i + kCordLevels - kCordDictionaryLevels; j < n && ahead.queue())
            start_lookups(x, ahead.queue(), j, elements + j, patchline);
        t_dictionary *e = atom_gettype(elements + i) == ATOM_OBJECT ? object_dictionaryarg(1, elements + i) : nullptr;
        t_dictionary *cord = dictionary_walk_getdictionary(e, patchline);
        if (!cord)
            continue;
        make_cord(x, cord);
        if (dispose)
            loader_dispose_element(elements + i);
    }
}

// The hub holder is the top patcher: neither held by a box nor built inside another.
bool holds_own_hub(t_jpatcher *x)
{
    return !x->p_box && !x->p_loadparent && !x->p_assoc;
}

void paste_parameters(t_jpatcher *x, t_dictionary *settings)
{
    t_dictionary *params = jpatcher_subdictionary(settings, sym("parameters"));
    if (!holds_own_hub(x))
        return;
    // Mappings may name only parameters that are gone: they come back
    // without a "parameters" entry too.
    if (!params) {
        parameter_map_fromdictionary_direct(&x->p_ob, settings, 0);
        return;
    }
    t_dictionary *copy = dictionary_clone(params);
    if (!copy)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, sym("arguments"), &ac, &av) == ERR_NONE && ac > 0) {
        long nkeys = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys(copy, &nkeys, &keys) == ERR_NONE) {
            for (long i = 0; i < nkeys; ++i)
                dictionary_replaceargs(copy, keys[i], ac, av, '#', 0, nullptr, nullptr);
            dictionary_freekeys(copy, nkeys, keys);
        }
    }
    if (av)
        sysmem_freeptr(av);
    if (t_object *hub = parameter_get_hub_for_patcher(&x->p_ob, 1))
        object_method(hub, sym("restorefromdictionary"), copy);
    parameter_map_fromdictionary_direct(&x->p_ob, settings, 0);
    object_free(copy);
}

t_zov_err jpatcher_pastefromdictionary_method(t_jpatcher *x, t_dictionary *d)
{
    return jpatcher_pastefromdictionary(&x->p_ob, d);
}

t_zov_err jpatcher_pastefrompatcher_method(t_jpatcher *x, t_object *source)
{
    return jpatcher_pastefrompatcher(&x->p_ob, source);
}

// A file saved with "imprint" has the editor put every box back to its
// class defaults, when the user's preference imports patches that way.
void imprint_defaults(t_jpatcher *x)
{
    static t_symbol *const setdefaults = sym("setdefaults");
    if (!x->p_controller || !zgetfn(x->p_controller, setdefaults))
        return;
    std::vector<t_atom> boxes;
    for (t_object *box : jpatcher_list_items<t_object>(x->p_boxes)) {
        t_atom a;
        atom_setobj(&a, box);
        boxes.push_back(a);
    }
    if (boxes.empty())
        return;
    object_method(x->p_controller, setdefaults, reinterpret_cast<void *>(static_cast<t_ptr_int>(boxes.size())),
                  boxes.data(), nullptr, nullptr, nullptr);
}

}

void jpatcher_readermethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_pastefromdictionary_method), "pastefromdictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_pastefrompatcher_method), "pastefrompatcher", ATOM_PRIVATE, 0);
}

char g_jpatcher_imprint_setdefaults = 0;

extern "C" {

t_zov_err jpatcher_fromdictionary(t_object *patcher, t_dictionary *settings)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !settings)
        return ERR_NONE;
    jpatcher_initdefaults(x);                                                  // 1
    t_object *holder = nullptr;                                               // 2
    t_symbol *boxkey = sym("###box###");
    if (dictionary_getobject(settings, boxkey, &holder) == ERR_NONE && holder)
        object_obex_storeflags(x, boxkey, holder, CONTAINER_FLAG_REF);
    if (fileutils_is_lowload_zdev(patcher)) {                                 // 3
        // The editor adds the attribute; without it the field stands.
        if (object_attr_get(x, sym("toolbarid")))
            object_attr_setsym(x, sym("toolbarid"), sym("projectpatcher"));
        else
            x->p_toolbarid = sym("projectpatcher");
    }
    long ac = 0;                                                              // 4
    t_atom *av = nullptr;
    if (dictionary_getatoms(settings, sym("arguments"), &ac, &av) == ERR_NONE && ac > 0)
        object_attr_setvalueof(x, sym("arguments"), ac, av);
    t_atom_long imprint = 0;                                                  // 14
    dictionary_getdeflong(settings, sym("imprint"), &imprint, 0);
    apply_settings(x, settings);                                              // 5-25
    jpatcher_pastefromdictionary(patcher, settings);
    if (imprint && g_jpatcher_imprint_setdefaults)
        imprint_defaults(x);
    if (holder)                                                               // 26
        object_obex_chuck(x, boxkey);
    x->p_fileversion = 1;
    return ERR_NONE;
}

t_zov_err jpatcher_pastefromdictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return ERR_NONE;
    t_symbol *poundpd = sym("#PD");
    void *previous = poundpd->s_thing;                                        // 1
    bool context = x->p_path > 0 &&
                   eventcontext_begin(EVENTCONTEXT_CLASS_PASTE, 0, 0, &x->p_ob) != nullptr;
    bool madenames = !x->p_namechanges;                                       // 2
    if (madenames) {
        x->p_namechanges = dictionary_new();
        if (x->p_namechanges)
            dictionary_readonly(x->p_namechanges, 1);
    }
    t_dictionary *settings = jpatcher_subdictionary(d, sym("patcher"));               // 3
    if (!settings)
        settings = d;
    poundpd->s_thing = settings;
    if (!dictionary_hasentry(settings, sym("appversion")))
        if (t_dictionary *fallback = jpatcher_fallback_version())
            dictionary_appenddictionary(settings, sym("appversion"), reinterpret_cast<t_object *>(fallback));
    long conflict = 0;                                                        // 4
    bool madeconflicts = !s_styleconflicts;
    jpatcher_definestylesfromdictionary(patcher, settings, &conflict);
    madeconflicts = madeconflicts && s_styleconflicts;
    paste_parameters(x, settings);                                            // 5
    paste_boxes(x, settings);                                                 // 6
    if (madeconflicts) {
        delete s_styleconflicts;
        s_styleconflicts = nullptr;
    }
    paste_lines(x, settings);                                                 // 7
    zovpatcher_jboxgroup_restorefromdictionary(patcher, settings);            // 8
    jpatcher_patchernotify(patcher, sym("name_changed"));                     // 9
    if (madenames && x->p_namechanges) {                                      // 10
        object_free(x->p_namechanges);
        x->p_namechanges = nullptr;
    }
    poundpd->s_thing = previous;
    if (context)
        eventcontext_end();
    return ERR_NONE;
}

t_zov_err jpatcher_pastefrompatcher(t_object *patcher, t_object *source)
{
    t_jpatcher *src = jpatcher_cast(source);
    if (!jpatcher_cast(patcher) || !src)
        return ERR_NONE;
    t_dictionary *d = dictionary_new();
    if (!d)
        return ERR_NONE;
    dictionary_readonly(d, 1);
    jpatcher_doappendboxestodictionary(source, d, 0);
    long n = src->p_lines ? static_cast<long>(linklist_getsize(src->p_lines)) : 0;
    std::vector<t_atom> cords(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        atom_setobj(&cords[static_cast<size_t>(i)], linklist_getindex(src->p_lines, i));
    jpatcher_appendlinestodictionary(source, d, n, cords.data());
    jpatcher_pastefromdictionary(patcher, d);
    object_free(d);
    return ERR_NONE;
}

// Each saved style joins the patcher, is dropped as equal to the patcher's own,
// or conflicts: then the patcher's stays and the boxes using the name get the
// saved look as their own values (`jpatcher_checkstylename`).
t_zov_err jpatcher_definestylesfromdictionary(t_object *patcher, t_dictionary *d, long *conflict)
{
    if (conflict)
        *conflict = 0;
    long n = 0;
    t_atom *styles = nullptr;
    if (!d || dictionary_getatoms(d, sym("styles"), &n, &styles) != ERR_NONE)
        return ERR_NONE;
    for (long i = 0; i < n; ++i) {
        auto *style = static_cast<t_dictionary *>(object_dictionaryarg(1, styles + i));
        if (!style)
            continue;
        char clash = 0;
        style_mergetopatcher(patcher, style, &clash);
        t_symbol *name = nullptr;
        if (!clash || dictionary_getsym(style, sym("name"), &name) != ERR_NONE || !name)
            continue;
        if (!s_styleconflicts)
            s_styleconflicts = new std::unordered_map<t_symbol *, t_dictionary *>(5);
        (*s_styleconflicts)[name] = style;
        if (conflict)
            *conflict = 1;
    }
    return ERR_NONE;
}

void jpatcher_checkstylename(t_object *patcher, t_object *box)
{
    if (!s_styleconflicts || !box)
        return;
    t_symbol *name = object_attr_get(box, _sym_style) ? object_attr_getsym(box, _sym_style) : nullptr;
    if (!name || !name->s_name[0])
        return;
    auto found = s_styleconflicts->find(name);
    if (found != s_styleconflicts->end())
        style_applydifferences(patcher, box, name, found->second);
}

}
