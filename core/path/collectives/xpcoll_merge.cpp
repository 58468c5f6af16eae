// Merging a collective into folders on disk: each entry compared with the
// file of its name that file location finds, a merge action per entry, the
// chosen versions written and everything replaced or rejected kept in a
// dated backup folder; and the unfreeze of a device built on it.
#include "core/path/collectives/xpcoll.h"

#include "core/object/interfaces/zovpatcher_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systime.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reconciles a collective with the disk in two passes. xpcoll_initmerge looks up each entry's
// namesake and stores a decision in e_mergeaction; xpcoll_merge later carries the stored decisions
// out. In between, callers can count conflicts or override a decision through
// xpcentry_setmergeaction. A merge_context carries the flags and the folders of a single run, made
// only when first needed. Conflict counts are cached on the collective and worked out again after
// c_recount is set. xpcoll_unfreezedevice runs both passes against a device's project folder.
constexpr uint32_t TYPE_PACKAGE = xp_tag("pkg@");

// Held in e_mergeaction and passed through the public functions as a plain long. ACTION_UNDECIDED
// must stay 0, since xpcentry_mergeaction also answers 0 for a null entry.
enum merge_action : long { ACTION_UNDECIDED = 0, ACTION_NOTHING = 1, ACTION_COLLECTIVE = 2, ACTION_DISK = 3 };

struct merge_context {
    t_xpcoll *coll;
    // Bit 1 lets entries marked XPCOLL_FLAG_MAIN take part. Bit 2 sends the new version of a file
    // found outside the merge folder into the merge folder instead of over that file.
    long flags;
    short parent;
    t_symbol *foldername;
    // Zero until make_mergefolder succeeds; use_collective then falls back to the parent folder.
    short mergefolder = 0;
    short backup = 0;
    // Tells a backup folder not yet asked for from one that failed, as backup is 0 in both cases.
    bool backuptried = false;
    bool haslow = false;
    bool lowmissing = false;
};

const char *stored(const t_xpcentry *e)
{
    return e->e_storedname ? e->e_storedname->s_name : "";
}

// Entries of these types are backed up with xpcoll_copymachoextern, since path_copyfile is used
// only for single files.
bool is_folder_like(uint32_t type)
{
    return type == FILETYPE_FOLDER || type == TYPE_PACKAGE || type == FILETYPE_EXTERNAL;
}

bool ends_with(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    // The length is tested first because s.size() - n would wrap around for a string shorter than
    // the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool project_wants_global(const char *name)
{
    t_object *project = zovcore_event_getproject(nullptr);
    // The method's result is used as a yes or no: non-null means yes, and without a project the
    // answer is no.
    return project && object_method(project, gensym("filewantsglobal"), gensym(name)) != nullptr;
}

void initmerge_entry(t_xpcentry *e, merge_context &m)
{
    // Main entries are left alone unless bit 1 is set, and no flag brings in an entry marked
    // XPCOLL_FLAG_NOMERGE.
    if (((e->e_flags & XPCOLL_FLAG_MAIN) && !(m.flags & 1)) || (e->e_flags & XPCOLL_FLAG_NOMERGE)) {
        e->e_mergeaction = ACTION_NOTHING;
        return;
    }
    bool low = xpcentry_islowpriority(e);
    if (low)
        m.haslow = true;
    // Folders and packages are not looked up on disk, so their disk date and size are left as they
    // were.
    if (e->e_type == FILETYPE_FOLDER || e->e_type == TYPE_PACKAGE) {
        e->e_mergeaction = ACTION_COLLECTIVE;
        return;
    }
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", stored(e));
    short path = 0;
    uint32_t type = 0;
    uint64_t date = 0, size = 0;
    // Only a file of the entry's own type counts as its namesake, and collectives are kept out of
    // the search so that the entry is not compared with a packed copy. A file whose date and size
    // can't be read is handled as missing.
    if (locatefile_extended_flags(name, &path, &type, &e->e_type, 1, LOCATEFILE_NO_COLLECTIVES) ||
        path_getfiledatesandsize(name, path, nullptr, &date, nullptr, &size)) {
        e->e_diskpath = 0;
        e->e_diskdate = 0;
        // With no disk file to prefer, even a low-priority entry has to come from the collective;
        // the flag lets xpcoll_initmerge report this.
        if (low)
            m.lowmissing = true;
        e->e_mergeaction = ACTION_COLLECTIVE;
        return;
    }
    // Low priority outweighs the project's wish: such an entry leaves the disk file in place.
    // Otherwise the disk version wins only if the project asks for it, and the collective wins by
    // default.
    long decision = low ? ACTION_NOTHING : project_wants_global(stored(e)) ? ACTION_DISK : ACTION_COLLECTIVE;
    auto diskdate = static_cast<uint32_t>(date);
    // Sizes are compared in 32 bits, so a 5 GB file counts as 4294967295 bytes instead of wrapping
    // to a small number.
    auto disksize = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
    e->e_diskpath = path;
    // The decision is replaced only when the disk file differs from the one last recorded. If date
    // 100 and size 50 are found again, an action set by xpcentry_setmergeaction survives a second
    // xpcoll_initmerge; if the date is now 120, it is overwritten.
    if (diskdate != e->e_diskdate || disksize != e->e_disksize) {
        e->e_diskdate = diskdate;
        e->e_disksize = disksize;
        e->e_mergeaction = decision;
    }
    // A zero date stands for no disk file, as in xpcentry_isconflict. Equal versions need no
    // action: date 100 and size 50 on both sides gives ACTION_NOTHING. Externals are matched by
    // date alone.
    if (!e->e_diskdate)
        e->e_mergeaction = ACTION_COLLECTIVE;
    else if (e->e_diskdate == e->e_moddate && (e->e_type == FILETYPE_EXTERNAL || e->e_disksize == e->e_size))
        e->e_mergeaction = ACTION_NOTHING;
}

bool make_mergefolder(merge_context &m)
{
    if (m.mergefolder)
        return true;
    // Without a folder name nothing is made, and the versions written go to the parent or over the
    // disk file.
    if (!m.foldername || !*m.foldername->s_name)
        return false;
    return path_createfolder(m.parent, m.foldername->s_name, &m.mergefolder) == 0;
}

// At most once per run; when a step fails no backups are made in the run.
short make_backupfolder(merge_context &m)
{
    if (m.backuptried)
        return m.backup;
    // Set before the first step, so that an early return below also counts as the one attempt.
    m.backuptried = true;
    short discarded = 0, dated = 0;
    if (!make_mergefolder(m) || path_createfolder(m.mergefolder, "discarded", &discarded))
        return 0;
    t_datetime d{};
    systime_datetime(&d);
    char name[64];
    // Fields run from year to second with zero padding, hour 9 becoming 09, so the folder names
    // sort in order of time.
    std::snprintf(name, sizeof name, "discarded_%.4d-%.2d-%.2d_%.2d-%.2d-%.2d", int(d.year), int(d.month),
                  int(d.day), int(d.hour), int(d.minute), int(d.second));
    if (path_createfolder(discarded, name, &dated))
        return 0;
    // Stored only after all three folders exist; after any failure it stays 0, and later calls
    // return that.
    m.backup = dated;
    return m.backup;
}

std::string pathname(short path, const char *name)
{
    // Starts empty, so a conversion that writes nothing gives an empty string and not stray bytes.
    char text[MAX_PATH_CHARS] = "";
    path_topathname(path, name, text);
    return text;
}

// The collective's version of the entry written into the folder: externals
// rebuilt as bundles, anything else as a file of the stored name.
short write_version(t_xpcoll *x, t_xpcentry *e, short folder)
{
    // Any failure while rebuilding an external is reduced to -1, so callers need only test for
    // nonzero.
    if (e->e_type == FILETYPE_EXTERNAL)
        return xpcoll_writemachoextern(x, e, e->e_name ? e->e_name->s_name : "", stored(e), folder, 1) ? -1 : 0;
    return xpcoll_writeentryfile(x, e, stored(e), folder, 1);
}

// Backs up the disk version before it is replaced; false when it could not
// be backed up.
bool backup_disk_version(t_xpcentry *e, merge_context &m)
{
    short backup = make_backupfolder(m);
    std::string from = pathname(e->e_diskpath, stored(e));
    // With no backup folder neither copy is tried and the result is false, which keeps
    // use_collective from overwriting the disk file.
    bool copied = backup && (is_folder_like(e->e_type) ? xpcoll_copymachoextern(nullptr, e, backup) == 0
                                                       : path_copyfile(e->e_diskpath, stored(e), backup, stored(e)) == 0);
    std::string to = backup ? pathname(backup, "") : std::string();
    if (copied)
        post("copied original disk file from %s to %s\n", from.c_str(), to.c_str());
    else
        post("error copying original disk file from %s to %s\n", from.c_str(), to.c_str());
    return copied;
}

bool inside(short folder, short outer)
{
    std::string a = pathname(folder, ""), b = pathname(outer, "");
    // The character after the prefix must be a separator. With outer "/p/dev", the folder
    // "/p/dev/code" is inside but "/p/dev2" is not, although its text begins the same way. An
    // empty outer path contains nothing.
    return !b.empty() && a.compare(0, b.size(), b) == 0 && (a.size() == b.size() || a[b.size()] == '/');
}

void use_collective(t_xpcoll *x, t_xpcentry *e, merge_context &m)
{
    // Relies on folders that hold a found file having negative path ids; initmerge_entry stores 0
    // when no file was found.
    bool ondisk = e->e_diskpath < 0;
    // The backup has to come before any write, because the write below may replace the only copy
    // of the disk version.
    bool backedup = !ondisk || backup_disk_version(e, m);
    make_mergefolder(m);
    short destination = m.mergefolder ? m.mergefolder : m.parent;
    // A disk file is normally replaced where it lies. With bit 2 set and merge folder "/p/dev", a
    // file in "/lib" is left as it is and the new version goes to "/p/dev", while one in
    // "/p/dev/code" is still replaced in place.
    if (ondisk && !((m.flags & 2) && m.mergefolder && !inside(e->e_diskpath, m.mergefolder)))
        destination = e->e_diskpath;
    std::string where = pathname(destination, "");
    std::string name = stored(e);
    // For "media/zipfolder" the folder is "media". Nothing is written in this branch: it only
    // checks that the folder can be found at the destination, where unpack_folders_into puts it
    // during an unfreeze.
    if (ends_with(name, "/zipfolder")) {
        std::string folder = name.substr(0, name.size() - std::strlen("/zipfolder"));
        short found = 0;
        if (path_getpath(destination, folder.c_str(), &found) == 0)
            post("folder written to %s\n", where.c_str());
        else
            post("error writing folder to %s\n", where.c_str());
    } else if (e->e_type != TYPE_PACKAGE) {
        // A disk file whose backup failed is never written over.
        bool replaces = ondisk && destination == e->e_diskpath;
        // A failed backup blocks only a write over the disk file. A version going to another
        // folder is written regardless, since the disk file is not its target.
        if ((!replaces || backedup) && write_version(x, e, destination) == 0)
            post("file written to %s\n", where.c_str());
        else
            post("error writing file to %s\n", where.c_str());
    }
    if (t_object *project = zovcore_event_getproject(nullptr))
        object_method(project, gensym("setfilewantsglobal"), e->e_storedname);
}

// The disk file stays in use and is not touched; the collective's rejected version is what goes to
// the backup folder. Without a backup folder that version is not written out.
void use_disk(t_xpcoll *x, t_xpcentry *e, merge_context &m)
{
    short backup = make_backupfolder(m);
    if (!backup)
        return;
    post("backing up file: %s\n", stored(e));
    if (write_version(x, e, backup))
        error("unable to open file for writing: %s\n", stored(e));
}

void merge_entry(t_xpcoll *x, t_xpcentry *e, merge_context &m)
{
    // The same test as in initmerge_entry, repeated because the merge has its own flags and the
    // stored action may come from elsewhere.
    if ((e->e_flags & XPCOLL_FLAG_MAIN) && !(m.flags & 1))
        return;
    std::string name = stored(e);
    if (xpcoll_tempcache_locate(x, name.c_str(), nullptr, nullptr, nullptr, 0, nullptr) == 0) {
        cpost("xpcentry_merge: %s will be skipped, already resolved in the device's project folder\n", name.c_str());
        return;
    }
    // Matched anywhere in the name, not just at its end. "/zipfolder" is not in the list, so
    // folder entries go on to use_collective.
    for (const char *piece : {"/zipfile", "/plist", "/resfile", "/resource", "/executable"})
        if (name.find(piece) != std::string::npos)
            return;
    // The name becomes a file name in the merge and backup folders.
    if (!xpcoll_safename(x, name.c_str()))
        return;
    t_filehandle f = nullptr;
    // The handle is not read here. Opening it first means that an entry whose data can't be
    // reached is reported before its disk file is backed up or replaced.
    if (xpcoll_openentry(x, e, &f)) {
        error("xpcentry_merge: can't open entry %s\n", name.c_str());
        return;
    }
    switch (e->e_mergeaction) {
    case ACTION_UNDECIDED:
        bug("xpcentry_merge: mergeaction is unknown\n");
        break;
    case ACTION_COLLECTIVE:
        use_collective(x, e, m);
        break;
    case ACTION_DISK:
        use_disk(x, e, m);
        break;
    // ACTION_NOTHING ends up here, as would any value outside the enum.
    default:
        break;
    }
    sysfile_close(f);
}

void count(t_xpcoll *x)
{
    // Both counts come from one pass and are kept until xpcoll_initmerge or
    // xpcentry_setmergeaction sets c_recount, so asking for them repeatedly is cheap.
    if (!x->c_recount)
        return;
    long counts[2] = {0, 0};
    for (t_xpcentry *e : *x->c_entries)
        xpcentry_countconflicts(e, counts);
    x->c_numconflicts = counts[0];
    x->c_numunresolved = counts[1];
    x->c_recount = 0;
}

// Unpacks the folder entries into the folder, which stands in for the
// collective's temporary folder meanwhile.
void unpack_folders_into(t_xpcoll *x, short folder)
{
    if (!folder)
        return; // the collective's own folder would be made in its place
    short own = x->c_temppath;
    // xpcoll_copyassets_folderentry takes no target folder, so the target is put in c_temppath for
    // the length of the loop.
    x->c_temppath = folder;
    for (t_xpcentry *e : *x->c_entries) {
        std::string name = stored(e);
        if ((e->e_type == FILETYPE_FOLDER || e->e_type == TYPE_PACKAGE) && ends_with(name, "/zipfolder"))
            xpcoll_copyassets_folderentry(x, e, name.substr(0, name.size() - std::strlen("/zipfolder")).c_str());
    }
    // Must be restored: xpcoll_deletetempfolder deletes whatever folder c_temppath names, which
    // would otherwise be the folder just unpacked into.
    x->c_temppath = own;
}

} // namespace

extern "C" {

long xpcentry_mergeaction(t_xpcentry *e)
{
    return e ? e->e_mergeaction : 0;
}

void xpcentry_setmergeaction(t_xpcentry *e, long action)
{
    if (!e)
        return;
    e->e_mergeaction = action;
    // The unresolved count depends on the action, so the cached counts are out of date from here
    // on.
    if (e->e_coll)
        e->e_coll->c_recount = 1;
}

long xpcentry_isconflict(t_xpcentry *e)
{
    if (!e || !e->e_diskdate)
        return 0;
    // Uses the same comparison as initmerge_entry. Disk date 120 against 100 is a conflict; so is
    // an equal date with sizes 50 and 60, unless the entry is an external.
    return e->e_diskdate != e->e_moddate || (e->e_type != FILETYPE_EXTERNAL && e->e_disksize != e->e_size);
}

long xpcentry_islowpriority(t_xpcentry *e)
{
    return e && (e->e_flags & XPCOLL_FLAG_LOWPRIORITY) ? 1 : 0;
}

void xpcentry_countconflicts(t_xpcentry *e, long *counts)
{
    if (!e || !counts || !xpcentry_isconflict(e))
        return;
    // Adds to the caller's two counters without clearing them, so they must start at zero: the
    // first counts conflicts, the second those still undecided.
    ++counts[0];
    if (e->e_mergeaction == ACTION_UNDECIDED)
        ++counts[1];
}

void xpcentry_countmergeaction(t_xpcentry *e, long *counter)
{
    // counter[0]: the action looked for, counter[1]: the count.
    if (e && counter && e->e_mergeaction == counter[0])
        ++counter[1];
}

long xpcoll_initmerge(t_xpcoll *x, long flags)
{
    if (!x)
        return 0;
    merge_context m{x, flags, 0, nullptr};
    for (t_xpcentry *e : *x->c_entries)
        initmerge_entry(e, m);
    x->c_recount = 1;
    // The result is a bit set: 1 when low-priority entries exist, 2 when one of them has no disk
    // file, and so 3 when both hold.
    return (m.lowmissing ? 2 : 0) + (m.haslow ? 1 : 0);
}

long xpcoll_numconflicts(t_xpcoll *x)
{
    if (!x)
        return 0;
    count(x);
    return x->c_numconflicts;
}

long xpcoll_numunresolvedconflicts(t_xpcoll *x)
{
    if (!x)
        return 0;
    count(x);
    return x->c_numunresolved;
}

long xpcoll_nummergeaction(t_xpcoll *x, long action)
{
    // Counted afresh on each call, unlike the conflict counts; a null collective gives 0.
    long counter[2] = {action, 0};
    if (x)
        for (t_xpcentry *e : *x->c_entries)
            xpcentry_countmergeaction(e, counter);
    return counter[1];
}

long xpcoll_nummergeactionusedisk(t_xpcoll *x)
{
    return xpcoll_nummergeaction(x, ACTION_DISK);
}

long xpcoll_nummergeactionusecollective(t_xpcoll *x)
{
    return xpcoll_nummergeaction(x, ACTION_COLLECTIVE);
}

long xpcoll_haslowpriority(t_xpcoll *x)
{
    if (x)
        for (t_xpcentry *e : *x->c_entries)
            if (xpcentry_islowpriority(e))
                return 1;
    return 0;
}

void xpcoll_renameentry(t_xpcoll *x, t_symbol *oldname, t_symbol *newname)
{
    if (!x || !newname)
        return;
    t_xpcentry *e = xpcoll_getnamedentry(x, oldname);
    if (!e)
        return;
    // Both names change together: e_storedname keeps the spelling used for files on disk, e_name
    // its lower-case form.
    e->e_storedname = newname;
    e->e_name = xpcoll_lowername(newname->s_name);
}

long xpcoll_getentryflags(t_xpcoll *x, t_symbol *name)
{
    t_xpcentry *e = x ? xpcoll_getnamedentry(x, name) : nullptr;
    return e ? e->e_flags : 0;
}

void xpcoll_setentryflags(t_xpcoll *x, t_symbol *name, long flags)
{
    if (t_xpcentry *e = x ? xpcoll_getnamedentry(x, name) : nullptr)
        e->e_flags = flags;
}

// Expects xpcoll_initmerge to have set the actions. Failures of single entries are only posted, so
// the result is 0 even when some were not written.
long xpcoll_merge(t_xpcoll *x, t_object *, short parent, t_symbol *foldername, long flags)
{
    if (!x)
        return 0;
    merge_context m{x, flags, parent, foldername};
    // Holds the collective while entries are opened and written. The count is lowered directly at
    // the end, leaving the collective to the caller.
    xpcoll_reference(x);
    // Copied: the list stays as it is, but writing may open the collective.
    std::vector<t_xpcentry *> entries = *x->c_entries;
    for (t_xpcentry *e : entries)
        merge_entry(x, e, m);
    --x->c_refcount;
    return 0;
}

long xpcoll_unfreezedevice(t_xpcoll *x, t_object *patcher, t_object *device)
{
    if (!x || !device)
        return -1;
    t_symbol *unfreezing = gensym("setunfreezing");
    object_method(device, unfreezing, reinterpret_cast<void *>(1));
    bool devpath = object_attr_getlong(device, gensym("devpathtype")) != 0;
    if (devpath) {
        char potential[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
        object_method(device, gensym("getpotentialprojectpathname"), potential);
        path_nameconform(potential, conformed, pathstyle_native, pathform_asis);
        char text[MAX_PATH_CHARS + 128];
        std::snprintf(text, sizeof text, str_tr("This device is using the development path '%s'."), conformed);
        // Only a "No" leaves the development path; with no dialog shown it stays.
        const char *buttons[] = {str_tr("Yes"), str_tr("No")};
        // The buttons are numbered from 1, so 2 is "No".
        devpath = zovpatcher_jdialog_showtext(text, str_tr("Would you like to unfreeze to the development path?"), 2,
                                              buttons) != 2;
        if (!devpath) {
            // Switched before getprojectpath is asked, so that the folder used from here on
            // follows the user's choice.
            object_attr_setlong(device, gensym("devpathtype"), 0);
            object_method(device, gensym("getprojectpath_default"));
        }
    }
    auto project = static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(device, gensym("getprojectpath"))));
    xpcoll_reference(x);
    post("%s", str_tr("unfreezing device..."));
    // Has to run before the merge, where use_collective only looks for the unpacked folders.
    unpack_folders_into(x, project);
    xpcoll_initmerge(x, 0);
    // Checked before the patcher is detached or any entry is merged, so a refusal leaves both as
    // they were.
    if (xpcoll_numunresolvedconflicts(x)) {
        // The device would otherwise stay marked as unfreezing.
        object_method(device, unfreezing);
        xpcoll_dereference(x);
        t_symbol *name = patcher ? object_attr_getsym(patcher, gensym("name")) : nullptr;
        error("%s has new unresolved conflicts and cannot be unfrozen", name ? name->s_name : "");
        return -1;
    }
    if (patcher)
        object_method(patcher, gensym("setcoll"), nullptr);
    char foldername[MAX_PATH_CHARS] = "";
    short parent = 0;
    // xpcoll_merge makes its folder from a parent and a name, so the project folder is split into
    // these two.
    path_getname(project, foldername, &parent);
    // Both values contain bit 2, so library files outside the project are not overwritten, and
    // neither contains bit 1, so the main entry is left out.
    xpcoll_merge(x, patcher, parent, gensym(foldername), devpath ? 6 : 2);
    xpcoll_dereference(x);
    if (patcher)
        object_attr_setlong(patcher, gensym("cansave"), 1);
    if (devpath)
        object_method(device, gensym("ensuredevpath"));
    object_method(device, unfreezing);
    post("%s", str_tr("unfreeze complete"));
    return 0;
}

void xpcoll_addmergemethods(t_class *c)
{
    // fn_cast drops the parameter types, so the compiler can't catch a mismatch: changing a
    // signature means changing each sender of its message too.
    class_addmethod(c, fn_cast<method>(xpcoll_initmerge), "initmerge", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_numunresolvedconflicts), "numunresolvedconflicts", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_numconflicts), "numconflicts", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_nummergeaction), "nummergeaction", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_nummergeactionusedisk), "nummergeactionusedisk", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_nummergeactionusecollective), "nummergeactionusecollective",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_merge), "merge", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_haslowpriority), "haslowpriority", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_renameentry), "renameentry", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_getentryflags), "getentryflags", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(xpcoll_setentryflags), "setentryflags", ATOM_PRIVATE, 0);
}

}
