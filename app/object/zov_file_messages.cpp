// The application object's programmatic road to patcher documents: opening,
// showing and closing them under a name the sender chooses, highlighting and
// exporting them, deep links, passing messages to named objects, and the
// notifications the object hears (patchers freed, the plug-in scan).
#include "app/object/zov_file_messages.h"
#include "app/object/zov_file_lookup.h"
#include "app/object/zov_handlers.h"
#include "app/interface/doc_commands.h"
#include "app/interface/open_files.h"

#include "core/path/files/locatefile.h"
#include "objects/control/routing/through.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The documentation browser's package page, when it is linked in.
#pragma weak zov_showpackagebrowser

namespace {

// Opens patcher files under names the sender chooses and keeps tables that tie those names, and
// pending closes, to live patchers. Plain opening binds the patcher through the name's s_thing and
// s_bound; front opening runs the same function, then moves the binding into s_front and clears
// s_thing. Patchers opened this way are attached to the application object, so zov_notify hears
// their free and clears the tables. An opening asked for off the main thread is queued with its
// selector and three atoms. The remaining handlers act on objects found by name or relay the state
// of the plug-in scan.
const uint32_t k_open_types[] = {zov_filetype("zovb"), zov_filetype("TEXT"), zov_filetype("JSON"), zov_filetype("zPrj"),
                                 zov_filetype("zZip"), zov_filetype("zLsn"), zov_filetype("zPak")};
constexpr size_t k_max_name = 2047;
// Counts boxes found, not names given, so names that match no box do not use it up.
constexpr size_t k_max_tinged = 256;

// Patchers bound by "openfile", by patcher: the binding is dropped when the
// patcher is freed, so a name never outlives its patcher.
std::unordered_map<t_object *, t_symbol *> s_bound;
// The front table of "openfilefront": name to patcher.
std::unordered_map<t_symbol *, t_object *> s_front;
// Set at the first attempt to open a front patcher, even one that fails, and not cleared again;
// until then tinge returns without a lookup.
bool s_front_made = false;
// Patchers "closefile" has queued to free; one freed meanwhile leaves, so
// the queued free never reaches a freed or reused block.
std::unordered_set<t_object *> s_closing;

// The plug-in scan's functions, looked up on first use and kept once found.
struct scan_function {
    const char *name;
    void *fn;
};
// Nothing here fills the s_thing of these four symbols, so a caller must be ready for a null from
// scan_lookup.
scan_function s_scan_timeout_modal = {"##setplugpath_vstscan_timeout_modal##", nullptr};
scan_function s_scan_timeout_exit = {"##setplugpath_vstscan_timeout_exitmodal##", nullptr};
scan_function s_scan_percent = {"##setplugpath_vstscan_percent##", nullptr};
scan_function s_scan_message = {"##setplugpath_vstscan_progressmsg##", nullptr};

// Only a non-null result is kept, so a function put under its symbol after a failed lookup is
// still picked up by the next call.
void *scan_lookup(scan_function &f)
{
    if (!f.fn)
        f.fn = gensym(f.name)->s_thing;
    return f.fn;
}

bool is_patcher(t_object *o)
{
    // The order matters: the class name is asked for only once the pointer has passed the null and
    // validity tests.
    return o && object_valid(o) && object_classname(o) == gensym("jpatcher");
}

// Files of these types go to dropload instead of fileload and give no patcher to bind. The four
// also stand in k_open_types, so that a search finds them.
bool is_dropped_type(uint32_t type)
{
    return type == zov_filetype("zLsn") || type == zov_filetype("zPak") || type == zov_filetype("zPrj") || type == zov_filetype("zZip");
}

t_symbol *sym_openfrontname()
{
    return gensym("openfrontname");
}

void forget_binding(t_object *patcher)
{
    auto it = s_bound.find(patcher);
    if (it == s_bound.end())
        return;
    // The name may point at something else by now; only a binding that still leads to this patcher
    // is cleared.
    if (it->second->s_thing == patcher)
        it->second->s_thing = nullptr;
    s_bound.erase(it);
}

// The opening by name; the patcher bound to the name, or null.
t_object *open_named(t_object *x, t_symbol *name, t_symbol *file, long folder)
{
    // A name holds one object at a time. Opening does not replace what is there, so the sender has
    // to close the old patcher first.
    if (name->s_thing) {
        error("openfile: %s: symbol in use", name->s_name);
        return nullptr;
    }
    char fname[MAX_PATH_CHARS];
    std::strncpy(fname, file->s_name, std::min(k_max_name, sizeof fname - 1));
    // strncpy writes no closing zero when the text fills the limit, so it is set by hand at the
    // same index.
    fname[std::min(k_max_name, sizeof fname - 1)] = 0;
    short path = static_cast<short>(folder);
    uint32_t type = 0;
    // A non-zero folder is taken as the file's place and only the type is read. Zero means a
    // search, which fills in the folder and type and accepts just the types in k_open_types.
    if (path) {
        path_getzovfiletype(fname, path, &type);
    } else if (locatefile_extended(fname, &path, &type, k_open_types,
                                   static_cast<short>(std::size(k_open_types)))) {
        error("openfile: %s: file not found", fname);
        return nullptr;
    }
    // The file is still opened by dropload, but the caller gets null and the name stays free.
    if (is_dropped_type(type)) {
        dropload(fname, path);
        return nullptr;
    }
    auto *p = static_cast<t_object *>(fileload(fname, path));
    if (!is_patcher(p))
        return nullptr;
    object_method(p, gensym("front"));
    // The patcher may have been bound meanwhile by what its loading ran.
    if (name->s_thing)
        return nullptr;
    // The three steps belong together: s_thing lets others find the patcher by name, s_bound leads
    // back from patcher to name, and the attachment brings the free notification that undoes both.
    name->s_thing = p;
    s_bound[p] = name;
    object_attach_byptr_register(x, p, _sym_nobox);
    return p;
}

void open_front(t_object *x, t_symbol *name, t_symbol *file, long folder)
{
    // A name already in the table only has its patcher shown; the file and folder given are not
    // looked at, even if they differ from the first ones.
    if (auto it = s_front.find(name); it != s_front.end()) {
        object_method(it->second, gensym("vis"));
        return;
    }
    s_front_made = true;
    t_object *p = open_named(x, name, file, folder);
    if (!p)
        return;
    // From here s_front owns the relation. With the s_bound entry gone, a later free is handled by
    // the s_front loop in zov_notify and forget_binding finds nothing.
    s_bound.erase(p);
    s_front[name] = p;
    // The attribute is added only when the patcher lacks it, then set to the name in either case.
    if (!object_attr_get(p, sym_openfrontname()))
        object_addattr(p, attribute_new(sym_openfrontname()->s_name, _sym_symbol, ATTR_FLAG_NO_USER_SET, nullptr,
                                        nullptr));
    object_attr_setsym(p, sym_openfrontname(), name);
    // Attached already by the opening; the table alone remembers it now.
    name->s_thing = nullptr;
}

void open_deferred(t_object *x, t_symbol *s, short argc, t_atom *argv)
{
    if (argc < 3)
        return;
    t_symbol *name = atom_getsym(argv), *file = atom_getsym(argv + 1);
    const long folder = atom_getlong(argv + 2);
    // The selector queued by run_here is what tells the two kinds of opening apart.
    if (s == gensym("openfilefront"))
        open_front(x, name, file, folder);
    else
        open_named(x, name, file, folder);
}

// True when the work may run now; else it is queued for the main thread.
bool run_here(t_object *x, t_symbol *selector, t_symbol *name, t_symbol *file, long folder)
{
    if (systhread_ismainthread())
        return true;
    t_atom args[3];
    atom_setsym(args, name);
    atom_setsym(args + 1, file);
    atom_setlong(args + 2, folder);
    // The atoms are in the order open_deferred reads them: name, file, folder. The caller must do
    // nothing more once false is returned.
    defer_low(x, fn_cast<method>(open_deferred), selector, 3, args);
    return false;
}

void close_deferred(t_object *, t_symbol *, short argc, t_atom *argv)
{
    auto *p = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    // erase returns 1 only while the patcher is still listed. If zov_notify removed it after a
    // free elsewhere, the pointer is not touched. It also leaves the set before object_free, whose
    // notification then finds nothing to erase.
    if (p && s_closing.erase(p))
        object_free(p);
}

// Takes the front name first and box names after it. Only patchers opened with "openfilefront" can
// be reached, since the lookup goes through s_front and not s_thing.
void tinge(t_symbol *, long argc, t_atom *argv, bool show)
{
    if (argc < 2 || !s_front_made)
        return;
    auto it = s_front.find(atom_getsym(argv));
    if (it == s_front.end())
        return;
    t_object *p = it->second;
    std::vector<t_object *> boxes;
    for (long i = 1; i < argc && boxes.size() < k_max_tinged; ++i) {
        if (atom_gettype(argv + i) != ATOM_SYMBOL)
            continue;
        if (auto *box = static_cast<t_object *>(object_method(p, gensym("getnamedbox"), atom_getsym(argv + i))))
            boxes.push_back(box);
    }
    if (boxes.empty())
        return;
    t_object *view = jpatcher_get_firstview(p);
    // With show set and no view yet, "vis" is sent and the view is asked for again, as the first
    // answer was null.
    if (show && !view && !(zov_target_flags_get() & 0x08)) {
        object_method(p, gensym("vis"));
        view = jpatcher_get_firstview(p);
    }
    // Without show, a view that is not visible is left alone; with show, having a view is enough.
    if (!view || (!show && !patcherview_get_visible(view)))
        return;
    std::vector<t_atom> atoms(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        atom_setobj(&atoms[i], boxes[i]);
    // No colours; scrolled into sight, animated, not kept.
    object_method(view, gensym("tinge"), reinterpret_cast<void *>(static_cast<intptr_t>(atoms.size())),
                  atoms.data(), nullptr, reinterpret_cast<void *>(1L), reinterpret_cast<void *>(1L),
                  reinterpret_cast<void *>(0L));
}

// Turns a scan report into calls of the looked-up functions and the "vstscan" attribute. No
// dictionary resets the attribute; "timeout" passes on the current item and leaves the attribute
// as it was.
void scan_status(t_object *x, t_dictionary *d)
{
    t_symbol *vstscan = gensym("vstscan");
    if (!d) {
        object_attr_setsym(x, vstscan, gensym(""));
        return;
    }
    t_symbol *status = gensym("");
    dictionary_getsym(d, gensym("status"), &status);
    if (status == gensym("timeout")) {
        t_symbol *current = gensym("");
        dictionary_getsym(d, gensym("current"), &current);
        if (void *fn = scan_lookup(s_scan_timeout_modal))
            fn_cast<void (*)(t_object *, t_symbol *)>(fn)(x, current);
        return;
    }
    if (status == gensym("timeout_laststatus"))
        return;
    if (void *fn = scan_lookup(s_scan_timeout_exit))
        fn_cast<void (*)(t_object *)>(fn)(x);
    // The start value stands for a missing entry. A progress of 0 or 40 sets "inscan"; with no
    // entry, -1 remains and the attribute is reset.
    t_atom_long progress = -1;
    dictionary_getlong(d, gensym("progress"), &progress);
    object_attr_setsym(x, vstscan, gensym(progress >= 0 ? "inscan" : ""));
}

} // namespace

void zov_openfile(t_object *x, t_symbol *name, t_symbol *file, long folder)
{
    if (run_here(x, gensym("openfile"), name, file, folder))
        open_named(x, name, file, folder);
}

void zov_openfilefront(t_object *x, t_symbol *name, t_symbol *file, long folder)
{
    if (run_here(x, gensym("openfilefront"), name, file, folder))
        open_front(x, name, file, folder);
}

void zov_tinge(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    tinge(s, argc, argv, false);
}

void zov_showtinge(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    tinge(s, argc, argv, true);
}

void zov_notify(t_object *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    // A freed patcher may be in any of the tables, so all three are cleared before the detachment.
    if (msg == _sym_free && from) {
        forget_binding(from);
        s_closing.erase(from);
        for (auto it = s_front.begin(); it != s_front.end(); ++it) {
            if (it->second == from) {
                s_front.erase(it);
                break;
            }
        }
        object_detach_byptr(x, from);
        return;
    }
    if (msg == gensym("scanstatus") || msg == gensym("scanstatus_complete")) {
        auto *d = static_cast<t_dictionary *>(data);
        // The data is used as a dictionary only if its class says so; anything else reaches
        // scan_status as null and resets the attribute.
        scan_status(x, d && object_classname(d) == gensym("dictionary") ? d : nullptr);
    }
}

void zov_closefile(t_object *x, t_symbol *name)
{
    // The name's s_thing is read directly, without s_bound, so a patcher bound by other code is
    // accepted too. A name known only to s_front has no s_thing from here and ends in the error.
    auto *p = static_cast<t_object *>(name->s_thing);
    if (!is_patcher(p)) {
        error("closefile: no patcher associated with %s", name->s_name);
        return;
    }
    object_method(p, gensym("clean"));
    // The name is released at once, so it can be used for a new opening before the queued free has
    // run.
    name->s_thing = nullptr;
    s_bound.erase(p);
    // Attached, so that a free elsewhere before the queued one is heard.
    object_attach_byptr_register(x, p, _sym_nobox);
    // insert reports whether the patcher was new to the set, which keeps it to one queued free.
    if (s_closing.insert(p).second) {
        t_atom a;
        atom_setobj(&a, p);
        defer_low(x, fn_cast<method>(close_deferred), nullptr, 1, &a);
    }
}

void zov_exportimage(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1) {
        error("exportimage: missing arguments");
        return;
    }
    t_symbol *name = atom_gettype(argv) == ATOM_SYMBOL ? atom_getsym(argv) : nullptr;
    auto *p = name ? static_cast<t_object *>(name->s_thing) : nullptr;
    if (!is_patcher(p)) {
        error("exportimage: no patcher associated with %s", name ? name->s_name : "(null)");
        return;
    }
    t_object *view = jpatcher_get_firstview(p);
    if (!view) {
        error("exportimage: no patcherview for patcher");
        return;
    }
    // The optional arguments are read in order, and each is taken only if its type fits. After the
    // name, "72 0. 0. 100. 50." gives no file, resolution 72 and an area from the four floats. A
    // whole number in this place is always read as the resolution, so four whole numbers alone
    // leave three, too few for an area.
    long i = 1;
    t_symbol *file = nullptr;
    t_atom_long resolution = 0;
    t_rect area = {0, 0, 0, 0};
    if (i < argc && atom_gettype(argv + i) == ATOM_SYMBOL)
        file = atom_getsym(argv + i++);
    if (i < argc && atom_gettype(argv + i) == ATOM_LONG)
        resolution = atom_getlong(argv + i++);
    if (argc - i >= 4)
        area = {atom_getfloat(argv + i), atom_getfloat(argv + i + 1), atom_getfloat(argv + i + 2),
                atom_getfloat(argv + i + 3)};
    object_method(view, gensym("exportimage"), file, reinterpret_cast<void *>(static_cast<intptr_t>(resolution)),
                  &area);
}

void zov_deeplink(t_object *x, t_symbol *domain, t_symbol *segment)
{
    if (!domain || !segment)
        return;
    if (domain == gensym("packagemanager")) {
        // A weak symbol that is not linked in has a null address, so it must be tested before the
        // call.
        if (zov_showpackagebrowser)
            zov_showpackagebrowser(segment);
    } else if (domain == gensym("reference")) {
        t_atom a;
        atom_setsym(&a, segment);
        typedmess(x, gensym("showdoc"), 1, &a);
    } else if (domain == gensym("patcher")) {
        char file[MAX_PATH_CHARS];
        short folder = 0;
        if (!zov_locate_anywhere(segment->s_name, &folder, file)) {
            warn("couldn't handle URL, couldn't find file \"%s\"", segment->s_name);
            return;
        }
        open_front(x, gensym("openfile"), gensym(file), folder);
    } else {
        warn("couldn't handle URL, unrecognized domain \"%s\"", domain->s_name);
    }
}

void zov_handleremotesend(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || atom_gettype(argv) != ATOM_SYMBOL || atom_gettype(argv + 1) != ATOM_SYMBOL)
        return;
    // The class is checked before the cast to t_through below; a name bound to any other kind of
    // object is ignored without a message.
    auto *to = static_cast<t_object *>(atom_getsym(argv)->s_thing);
    if (!to || !object_valid(to) || object_classname(to) != gensym("through"))
        return;
    through_scheduler_sendit(reinterpret_cast<t_through *>(to), nullptr, nullptr, 0, atom_getsym(argv + 1), argc - 2,
                             argv + 2);
}

void zov_sendtonamed(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || atom_gettype(argv) != ATOM_SYMBOL || atom_gettype(argv + 1) != ATOM_SYMBOL)
        return;
    // Unlike zov_handleremotesend, this takes an object of any class and sends the message to it
    // directly, with the atoms after the first two as arguments.
    auto *to = static_cast<t_object *>(atom_getsym(argv)->s_thing);
    if (!to || !object_valid(to))
        return;
    object_method_typed(to, atom_getsym(argv + 1), argc - 2, argv + 2, nullptr);
}

long zov_vstscan_getprogress(t_object *)
{
    void *fn = scan_lookup(s_scan_percent);
    // -1 tells the caller that no progress function has been found.
    return fn ? fn_cast<long (*)(void *)>(fn)(nullptr) : -1;
}

const char *zov_vstscan_gettooltip(t_object *)
{
    void *fn = scan_lookup(s_scan_message);
    return fn ? fn_cast<const char *(*)(void *)>(fn)(nullptr) : nullptr;
}

t_object *zov_front_patcher(t_symbol *name)
{
    auto it = s_front.find(name);
    return it == s_front.end() ? nullptr : it->second;
}

bool zov_locate_anywhere(const char *text, short *folder, char *file)
{
    char name[MAX_PATH_CHARS], full[MAX_PATH_CHARS];
    std::strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = 0;
    short path = 0;
    uint32_t type = 0;
    // The calls return zero on success and stop at the first failure. Going through the absolute
    // path makes the folder the one that directly holds the file, even when the text named a
    // subfolder.
    return !locatefile_extended(name, &path, &type, nullptr, 0) && !path_topathname(path, name, full) &&
           !path_frompathname(full, folder, file);
}
