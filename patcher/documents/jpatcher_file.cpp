/*
 * Ties a patcher to its file: keeps the folder id and name, derives type and path from them, and
 * reacts when the file changes or moves. jpatcher_filename stores id and names together and fits
 * the file watcher to them. The path getters then go by the sign of p_path: negative ids convert
 * directly, positive ones lead to a plug-in device or a collective, zero has no folder. A change
 * reaches jpatcher_filechanged, which hands the reload to the owner or the controller.
 * jpatcher_updatepathids searches for the files again and feeds a new folder back through
 * jpatcher_filename.
 */
#include "patcher/documents/jpatcher_file.h"

#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "core/path/paths/pathobject.h"
#include "objects/control/system/patcher_control.h"
#include "patcher/record/jpatcher_describe.h"
#include "patcher/documents/jpatcher_filelist.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/filewatcher.h"
#include "zov/fileformat.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kJsonType = path_fourcc("JSON");
constexpr short kNoVolume = 0x7fff; // a path id no folder has

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Gives callers a symbol rather than null, so they can read s_name without a check.
t_symbol *empty()
{
    return gensym("");
}

bool extension_long(t_jpatcher *x, const char *key, t_atom_long *out)
{
    return object_obex_lookuplong(x, sym(key), out) == ERR_NONE;
}

// The patcher at the top of the hierarchy the patcher belongs to.
t_jpatcher *outermost(t_jpatcher *x)
{
    // The bound ends the walk even if the parent links form a loop.
    for (int guard = 0; guard < 4096; ++guard) {
        t_jpatcher *up = jpatcher_cast(jpatcher_parent(x));
        if (!up || up == x)
            break;
        x = up;
    }
    return x;
}

// The device object of the hub holder, when the patcher lives in one.
t_object *plug_device(t_jpatcher *x)
{
    t_object *device = nullptr;
    if (object_obex_lookup(outermost(x), sym("##plugdevice##"), &device) != ERR_NONE)
        return nullptr;
    // An entry whose object no longer passes object_valid counts as no device.
    return object_valid(device) ? device : nullptr;
}

// Stricter than plug_device: the object found must also be of this class.
bool in_plug_device(t_jpatcher *x)
{
    t_object *device = plug_device(x);
    return device && object_classname(device) == sym("zovtilde_plugdevice");
}

// A device file, or a patcher of a plug-in device: its folder id and name
// are kept in the extension entries.
bool device_location(t_jpatcher *x, short *path, t_symbol **name)
{
    if (jpatcher_getfiletype(&x->p_ob) != sym("zdev") && !in_plug_device(x))
        return false;
    t_atom_long vol = 0;
    t_symbol *file = nullptr;
    // Both entries are needed, and they are read from this patcher, not the outermost one. The
    // outputs are written together, so on false the caller's values stand.
    if (!extension_long(x, "###pluginvol###", &vol) ||
        object_obex_lookupsym(x, sym("###pluginfilename###"), &file) != ERR_NONE || !file)
        return false;
    *path = static_cast<short>(vol);
    *name = file;
    return true;
}

// Never null: a failed conversion gives the empty symbol. jpatcher_getpathname passes no file name
// to ask for the folder alone.
t_symbol *full_path(short path, const char *name)
{
    char full[MAX_PATH_CHARS] = {0};
    if (path_topathname(path, name ? name : "", full) != 0)
        return empty();
    return sym(full);
}

// jpatcher_filename puts an old-format patcher's name in p_loadedfilename instead, so p_filename
// can be null here.
t_symbol *bare_name(t_jpatcher *x)
{
    return x->p_filename ? x->p_filename : empty();
}

// The name without the suffix of the type it is saved as; an old-format
// patcher drops any patcher-file suffix.
void strip_suffix(t_jpatcher *x, char *name)
{
    if (x->p_oldformat) {
        const uint32_t types[] = {kJsonType, path_fourcc("TEXT"), path_fourcc("zovb")};
        fileformat_stripsuffixnosub(name, types, 3, 0);
        return;
    }
    // The type is worked out afresh from the patcher's present state, so the project, snippet and
    // name space fields must be set before the name is stripped.
    const uint32_t type = jpatcher_filetype(&x->p_ob);
    fileformat_stripsuffix(name, &type, 1);
}

// A watcher that already matches folder and name is kept and started again; another is freed. A
// new one is made only for a negative id, so after a change to a zero or positive id the patcher
// has none.
void update_watcher(t_jpatcher *x, t_symbol *name, short path)
{
    if (x->p_filewatcher && !filewatcherclient_matchkeyforpath(x->p_filewatcher, path, name->s_name)) {
        object_free(x->p_filewatcher);
        x->p_filewatcher = nullptr;
    }
    if (!x->p_filewatcher && path < 0)
        x->p_filewatcher = filewatcherclient_new(&x->p_ob, path, name->s_name);
    if (x->p_filewatcher)
        filewatcherclient_start(x->p_filewatcher);
}

void clear_dependencies(t_jpatcher *x)
{
    interface_jpatcher_cleardependencylist(&x->p_ob);
}

// The editor's file type hook for owners that save patchers of their own kind.
t_symbol *owner_filetype(t_jpatcher *x, bool *answered)
{
    *answered = false;
    // Null with answered false means that there is no hook, and the caller goes on to the name
    // space. With a hook the answer is final, even for code 0.
    if (!x->p_assoc || !zgetfn(x->p_assoc, sym("getpatcherfiletype")))
        return nullptr;
    *answered = true;
    // The method's result comes back as a pointer; its low 32 bits are the type code.
    const auto code = static_cast<uint32_t>(reinterpret_cast<t_ptr_uint>(
        object_method(x->p_assoc, sym("getpatcherfiletype"))));
    if (!code)
        return empty();
    t_symbol *out = nullptr;
    fileformat_filetypetosym(code, &out);
    return out ? out : empty();
}

// The fifth character of the name space, then its first three upper-cased.
t_symbol *namespace_filetype(t_symbol *space)
{
    const char *s = space && space->s_name ? space->s_name : "";
    if (std::strlen(s) < 5)
        return empty();
    // "abc.def" gives "dABC": character 4 comes first, then characters 0 to 2; character 3 is left
    // out. The length check above keeps s[4] inside the name.
    char type[5] = {s[4], s[0], s[1], s[2], 0};
    for (int i = 1; i < 4; ++i)
        type[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[i])));
    // The type is four characters long, which jpatcher_filetype requires before it looks for a
    // code.
    return sym(type);
}

bool on_search_path(const char *name)
{
    // The search gets a copy, so the caller's name keeps its text; a name too long for the buffer
    // is cut.
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    short path = 0;
    uint32_t type = 0;
    return locatefile_extended(found, &path, &type, nullptr, 0) == 0;
}

// Queued with defer_low by jpatcher_updateobjectpaths, so the reload starts after that call has
// returned and not in the middle of a walk over patchers.
void deferred_filechanged(t_object *patcher, t_symbol *, short, t_atom *)
{
    jpatcher_filechanged(patcher);
}

// Calls the method on the box, else on its object; whether either had it.
bool call_on_box_or_object(t_object *box, t_object *object, t_symbol *selector)
{
    if (zgetfn(box, selector)) {
        object_method(box, selector);
        return true;
    }
    if (object && zgetfn(object, selector)) {
        object_method(object, selector);
        return true;
    }
    return false;
}

// The object re-resolves its file when its file attribute is set again.
void reset_file_attribute(t_object *object)
{
    auto *attr = object ? static_cast<t_symbol *>(class_extra_lookup(object_class(object), sym("file"))) : nullptr;
    if (!attr)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // The same value goes back in, as it is the setter's work that is wanted. The atoms read are
    // this function's to free.
    if (object_attr_getvalueof(object, attr, &ac, &av) == ERR_NONE) {
        object_attr_setvalueof(object, attr, ac, av);
        sysmem_freeptr(av);
    }
}

// Gives 1 when that patcher's own file turned up in another folder, else 0.
long updateobjectpaths_of(t_object *patcher, void *)
{
    return jpatcher_updateobjectpaths(patcher);
}

bool has_text(const t_symbol *s)
{
    return s && s->s_name && s->s_name[0];
}

// Sends the message when the patcher answers it: the window messages
// belong to a window the patcher may not have.
void send_if_understood(t_jpatcher *x, const char *selector, long argc, t_atom *argv)
{
    if (zgetfn(&x->p_ob, sym(selector)))
        object_method_typed(&x->p_ob, sym(selector), argc, argv, nullptr);
}

// The message hands over the folder id as a long; it is narrowed here, since jpatcher_filename
// takes a short.
void patcher_filename_method(t_jpatcher *x, t_symbol *name, long path)
{
    jpatcher_filename(&x->p_ob, name, static_cast<short>(path));
}

}

// The entry may hold an object or a number. Only the lookup's success counts, so a stored 0 is
// still present.
bool jpatcher_has_extension(t_object *patcher, const char *key)
{
    t_object *o = nullptr;
    t_atom_long v = 0;
    return object_obex_lookup(patcher, sym(key), &o) == ERR_NONE ||
           object_obex_lookuplong(patcher, sym(key), &v) == ERR_NONE;
}

extern "C" {

void jpatcher_filename(t_object *patcher, t_symbol *name, short path)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    if (!name)
        name = empty();
    x->p_path = path;
    char base[512];
    // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
    // hand. A name over 511 bytes is cut for p_name only; the full symbol is kept below.
    std::strncpy(base, name->s_name, sizeof base - 1);
    base[sizeof base - 1] = 0;
    strip_suffix(x, base);
    // Both attributes only store: set here directly, as their setters do.
    x->p_name = sym(base);
    // The name with its suffix is kept here. For an old-format patcher p_filename stays as it was,
    // so the path getters do not take up the loaded file's name.
    if (x->p_oldformat)
        x->p_loadedfilename = name;
    else
        x->p_filename = name;
    update_watcher(x, name, path);
    // The notices go out last, once id, names and watcher agree, so a listener that asks for the
    // path or title gets the new one.
    jpatcher_patchernotify(patcher, sym("filepath"));
    jpatcher_patchernotify(patcher, sym("title"));
}

t_symbol *jpatcher_getfiletype(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return empty();
    t_object *project = nullptr;
    object_obex_lookup(x, sym("project"), &project);
    // The order of these cases decides: a project's device comes before a snippet, and both come
    // before the name space.
    if ((x->p_project || project) && jpatcher_has_extension(patcher, "##zdev##"))
        return sym("zdev");
    if (x->p_snippetinfo)
        return sym("zSnp");
    // No name space counts as box, so such a patcher is "JSON" and its owner's hook is not asked.
    t_symbol *space = x->p_classnamespace ? x->p_classnamespace : _sym_box;
    if (space == _sym_box)
        return sym("JSON");
    bool answered = false;
    // Testing answered rather than the symbol lets an owner settle on an empty type.
    if (t_symbol *type = owner_filetype(x, &answered); answered)
        return type;
    return namespace_filetype(space);
}

uint32_t jpatcher_filetype(t_object *patcher)
{
    uint32_t type = 0;
    t_symbol *s = jpatcher_getfiletype(patcher);
    // Only a four-character type has a code; a type of another length gives 0.
    if (s && std::strlen(s->s_name) == 4)
        fileformat_symtofiletype(s, &type);
    return type;
}

t_symbol *jpatcher_getfilepath(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return empty();
    // A negative id converts as it stands. Zero passes both branches and gives the bare name.
    if (x->p_path < 0)
        return full_path(x->p_path, bare_name(x)->s_name);
    if (x->p_path > 0) {
        // For a positive id the device's own getpath is asked first, under this target only. A
        // null answer falls through to the extension entries and then to the collective.
        if (zov_target_flags_get() & ZOV_TARGET_ZFD) {
            if (t_object *device = plug_device(x); device && zgetfn(device, sym("getpath"))) {
                auto *answer = static_cast<t_symbol *>(object_method(device, sym("getpath")));
                if (answer)
                    return answer;
            }
        }
        short path = 0;
        t_symbol *name = nullptr;
        if (device_location(x, &path, &name))
            return full_path(path, name->s_name);
        // The collective is looked up on the outermost patcher, so a subpatcher finds it too; the
        // file name is still the patcher's own.
        t_jpatcher *top = outermost(x);
        if (top->p_collective)
            return full_path(xpcoll_getvol(reinterpret_cast<t_xpcoll *>(top->p_collective)),
                             bare_name(x)->s_name);
    }
    return bare_name(x);
}

t_symbol *jpatcher_getpathname(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || x->p_path == 0)
        return empty();
    if (x->p_path < 0)
        return full_path(x->p_path, "");
    // device_location fills path itself, which is why its branch below has an empty body.
    short path = 0;
    t_atom_long vol = 0;
    t_object *device = plug_device(x);
    t_symbol *name = nullptr;
    if ((zov_target_flags_get() & ZOV_TARGET_ZFD) && extension_long(x, "devicevol", &vol)) {
        path = static_cast<short>(vol);
    } else if ((zov_target_flags_get() & ZOV_TARGET_ZFD) && device && zgetfn(device, sym("getvol"))) {
        // Going through a signed integer keeps a negative id negative: -3 stays -3 as a short.
        path = static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(device, sym("getvol"))));
        // Kept on this patcher, so later calls take the first branch and do not ask the device
        // again.
        object_obex_storelong(x, sym("devicevol"), path);
    } else if (device_location(x, &path, &name)) {
    } else if (t_jpatcher *top = outermost(x); top->p_collective) {
        path = xpcoll_getvol(reinterpret_cast<t_xpcoll *>(top->p_collective));
    } else {
        return empty();
    }
    return path ? full_path(path, "") : empty();
}

void jpatcher_startfilewatcher(t_object *patcher)
{
    // Starts an existing watcher only; making one is left to jpatcher_filename.
    if (t_jpatcher *x = jpatcher_cast(patcher); x && x->p_filewatcher)
        filewatcherclient_start(x->p_filewatcher);
}

void jpatcher_stopfilewatcher(t_object *patcher)
{
    // The watcher is stopped but not freed, so jpatcher_startfilewatcher can resume it.
    if (t_jpatcher *x = jpatcher_cast(patcher); x && x->p_filewatcher)
        filewatcherclient_stop(x->p_filewatcher);
}

void jpatcher_filechanged(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || in_plug_device(x))
        return;
    // A patcher with an owner is reloaded by that owner, the box before p_assoc. The outermost
    // patcher then drops its dependency list and sends out its own "pupdate" notice.
    if (t_object *owner = x->p_box ? x->p_box : x->p_assoc) {
        jpatcher_pupdate(patcher, owner);
        t_jpatcher *top = outermost(x);
        clear_dependencies(top);
        jpatcher_patchernotify(&top->p_ob, sym("pupdate"));
        return;
    }
    // Read before the revert, as it decides on the posted line and is also passed to
    // reverttosaved.
    const long dirty = object_attr_getlong(x, sym("dirty"));
    if (dirty)
        object_post(patcher, "%s: unsaved changes can be restored by using Undo Revert", bare_name(x)->s_name);
    if (x->p_controller && zgetfn(x->p_controller, sym("reverttosaved")))
        object_method(x->p_controller, sym("reverttosaved"), reinterpret_cast<void *>(t_ptr_int{dirty}));
}

t_zov_err jpatcher_pupdate(t_object *patcher, t_object *owner)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !owner)
        return ERR_NONE;
    // The patcher's folder is the default while the owner updates, so files it looks up by name
    // are sought there; the former default is put back afterwards.
    const short saved = path_getdefault();
    path_setdefault(x->p_path, 0);
    const bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &outermost(x)->p_ob) != nullptr;
    if (zgetfn(owner, sym("pupdate")))
        object_method(owner, sym("pupdate"), owner, patcher);
    // Ends only a context that was begun here, or an outer one would be closed in its place.
    if (begun)
        eventcontext_end();
    path_setdefault(saved, 0);
    return ERR_NONE;
}

long jpatcher_file_contains_bpatcher(const char *name)
{
    if (!name || !*name)
        return 0;
    char found[MAX_PATH_CHARS];
    std::strncpy(found, name, sizeof found - 1);
    found[sizeof found - 1] = 0;
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0)
        return 0;
    // The dictionary read is owned here. Settings, atoms and boxes below are borrowed from it, so
    // the answer is worked out before it is freed.
    t_dictionary *d = nullptr;
    if (dictionary_read(found, path, &d) != ERR_NONE || !d)
        return 0;
    long answer = 0;
    t_dictionary *settings = nullptr;
    long n = 0;
    t_atom *boxes = nullptr;
    if (dictionary_getdictionary(d, sym("patcher"), reinterpret_cast<t_object **>(&settings)) == ERR_NONE &&
        settings && dictionary_getatoms(settings, sym("boxes"), &n, &boxes) == ERR_NONE) {
        // The first bpatcher decides, and the boxes after it are not looked at. With a newobj,
        // then a bpatcher with embed 1, the loop passes the first, answers 1 at the second and
        // stops.
        for (long i = 0; i < n; ++i) {
            auto *entry = static_cast<t_dictionary *>(atom_getobj(boxes + i));
            t_dictionary *box = nullptr;
            t_symbol *cls = nullptr;
            if (!entry ||
                dictionary_getdictionary(entry, sym("box"), reinterpret_cast<t_object **>(&box)) != ERR_NONE ||
                !box || dictionary_getsym(box, sym("zovclass"), &cls) != ERR_NONE || cls != sym("bpatcher"))
                continue;
            t_atom_long embed = 0;
            dictionary_getlong(box, sym("embed"), &embed);
            answer = embed ? 1 : 0;
            break;
        }
    }
    object_free(d);
    return answer;
}

long jpatcher_updateobjectpaths(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return 0;
    if (x->p_path && x->p_filename && x->p_filename->s_name[0]) {
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", x->p_filename->s_name);
        short found = 0;
        uint32_t type = 0;
        // Taken before jpatcher_filename overwrites p_path, or there would be nothing to compare
        // the found folder with.
        const short old = x->p_path;
        if (locatefile_extended(name, &found, &type, nullptr, 0) == 0) {
            jpatcher_filename(patcher, x->p_filename, found);
            // With old id -5, finding -7 queues a reload and returns 1 without visiting the boxes,
            // as the reload is still to come. Finding -5 again goes on to the boxes and returns 0.
            if (found != kNoVolume && found != old) {
                defer_low(patcher, fn_cast<method>(deferred_filechanged), nullptr, 0, nullptr);
                return 1;
            }
        }
    }
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        t_object *object = jbox_getobject(box);
        // Both messages are sent, but only updatepath replaces the fallback: an object that
        // answers just box_updatepath still has its file attribute set again.
        const bool updated = call_on_box_or_object(box, object, sym("updatepath"));
        call_on_box_or_object(box, object, sym("box_updatepath"));
        if (!updated)
            reset_file_attribute(object);
    }
    return 0;
}

void jpatcher_updatepathids(t_object *patcher)
{
    // When the patcher's own file has moved, its reload is queued and the traversal is skipped.
    if (jpatcher_updateobjectpaths(patcher))
        return;
    long result = 0;
    jpatcher_traverse_flags(patcher, updateobjectpaths_of, nullptr, &result, JPATCHER_TRAVERSE_SKIPONLY);
}

void jpatcher_helpname(t_object *patcher, char *name)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !name)
        return;
    // The caller's buffer must hold at least 512 bytes, the limit used below. This first name is
    // the answer for a patcher without a box.
    jpatcher_namestring(patcher, name);
    if (!x->p_box)
        return;
    char base[512];
    std::snprintf(base, sizeof base, "%s", name);
    const uint32_t types[] = {kJsonType, path_fourcc("TEXT"), path_fourcc("zovb")};
    fileformat_stripsuffixnosub(base, types, 3, 0);
    char alias[512] = "";
    char candidate[MAX_PATH_CHARS];
    // An alias goes into name before the searches, so it stands if either of them succeeds.
    // Without one, a hit leaves the name from jpatcher_namestring.
    if (nametab_helpname(alias, sym(base)) && alias[0]) {
        std::snprintf(candidate, sizeof candidate, "%s.zovhelp", alias);
        std::snprintf(name, 512, "%s", alias);
    } else {
        std::snprintf(candidate, sizeof candidate, "%s.zovhelp", base);
    }
    if (on_search_path(candidate))
        return;
    std::snprintf(candidate, sizeof candidate, "%s.help", base);
    if (on_search_path(candidate))
        return;
    // With no help file under either suffix, the box's class names the help. A "newobj" box, or
    // one without a class name, gives "patcher".
    t_symbol *cls = object_classname(x->p_box);
    std::snprintf(name, 512, "%s", cls == sym("newobj") ? "patcher" : cls ? cls->s_name : "patcher");
}

void jpatcher_path(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    void *outlet = thispatcher_getoutlet2();
    if (!x || !outlet || !has_text(x->p_filename))
        return;
    // The folder is the outermost patcher's, though the test above asks for a file name on this
    // patcher itself.
    t_symbol *folder = jpatcher_getpathname(&outermost(x)->p_ob);
    if (!has_text(folder))
        return;
    std::string text = folder->s_name;
    // The text ends in one slash either way: "/a/b" and "/a/b/" both go out as "/a/b/". has_text
    // has ruled out an empty string, on which back() would be undefined.
    if (text.back() != '/')
        text += '/';
    // The folder is sent as the message itself, with no arguments.
    outlet_anything(outlet, sym(text.c_str()), 0, nullptr);
}

void jpatcher_setcoll(t_object *patcher, t_object *collective)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Setting the same collective again must leave its count alone; otherwise the patcher holds
    // one reference to whatever p_collective points to.
    if (!x || x->p_collective == collective)
        return;
    // The new one first: it may be the only hold on what the old one shares.
    xpcoll_reference(reinterpret_cast<t_xpcoll *>(collective));
    xpcoll_dereference(reinterpret_cast<t_xpcoll *>(x->p_collective));
    x->p_collective = collective;
}

void jpatcher_frontcoll(t_object *patcher, t_object *collective, long window)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // Attached before the window messages, so path lookups made while the patcher is being shown
    // already find the collective.
    jpatcher_setcoll(patcher, collective);
    if (window) {
        t_atom flags[2];
        atom_setsym(flags, sym("flags"));
        atom_setsym(flags + 1, sym("noclose"));
        t_atom exec;
        atom_setsym(&exec, sym("exec"));
        // The flags come first, as "window exec" is what applies them.
        send_if_understood(x, "window", 2, flags);
        send_if_understood(x, "window", 1, &exec);
    }
    send_if_understood(x, "vis", 0, nullptr);
    // Set whether or not window flags were asked for.
    object_attr_setlong(x, sym("noedit"), 1);
}

void jpatcher_registerfileformats(void)
{
    // The application object is found through the symbol it is bound to. Without a valid one
    // nothing is registered, so this must be called after that object exists.
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    if (!app || !object_valid(app))
        return;
    t_atom av[2];
    atom_setsym(av, sym(".json"));
    atom_setsym(av + 1, sym("JSON"));
    object_method_typed(app, sym("fileformat"), 2, av, nullptr);
}

void jpatcher_filemethods_init(t_class *c)
{
    // Bound to the adapter and not to jpatcher_filename, whose last parameter is a short.
    class_addmethod(c, fn_cast<method>(patcher_filename_method), "filename", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_pupdate), "pupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_filechanged), "filechanged", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_updatepathids), "updatepathids", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_path), "path", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_listfiles), "listfiles", 0);
    // The flag is read once, at class set-up, so the target flags must be in place by then.
    if (!(zov_target_flags_get() & ZOV_TARGET_RUNTIME))
        class_addmethod(c, fn_cast<method>(jpatcher_collectfiles), "collectfiles", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_setcoll), "setcoll", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_frontcoll), "frontcoll", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_stopfilewatcher), "stopfilewatcher", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_startfilewatcher), "startfilewatcher", ATOM_PRIVATE, 0);
}

}

