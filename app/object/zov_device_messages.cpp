// The application object's device files and snippets: writing a patcher
// into a device file, opening a device file as a test device, and turning a
// folder of patchers into snippets.
#include "app/object/zov_file_lookup.h"
#include "app/object/zov_handlers.h"
#include "app/dialogs/file_dialogs.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/path/files/locatefile.h"
#include "core/path/paths/folder_identity.h"
#include "core/path/paths/path_replacefile.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/documents/zdev_loader.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds device files from patchers, opens device files for testing, and converts folders of
// patchers to snippets. A device file is assembled in memory as tagged, length-prefixed chunks
// around the unchanged patcher bytes, then written in one go. Snippet conversion mirrors the
// source folder's tree under a new desktop folder, and passes a list of folder identities down the
// walk so that it cannot circle.
const uint32_t k_source_types[] = {zov_filetype("JSON"), zov_filetype("zovb"), zov_filetype("TEXT")};
const uint32_t k_device_type = zov_filetype("zdev");
constexpr uint32_t k_type_folder = 0x666f6c64; // 'fold'

struct device_kind {
    const char *word;
    // Must hold at least four characters, as put_tag copies exactly four.
    const char *tag;
};

// Every word of a kind, with its tag; anything else is audio.
const device_kind k_kinds[] = {
    {"audio", "aaaa"},
    {"a", "aaaa"},
    {"midi", "mmmm"},
    {"m", "mmmm"},
    {"instrument", "iiii"},
    {"i", "iiii"},
    {"notealgorithm_generator", "nagg"},
    {"notealgorithm_transformation", "natt"},
};

// Besides the tag, known tells whether the atom was a kind at all; zov_makezdev needs that to
// decide which of two arguments is the file.
const char *kind_tag(const t_atom *a, bool *known)
{
    *known = false;
    if (a && atom_gettype(a) == ATOM_SYMBOL) {
        for (const device_kind &k : k_kinds) {
            if (!std::strcmp(atom_getsym(a)->s_name, k.word)) {
                *known = true;
                return k.tag;
            }
        }
    }
    return "aaaa";
}

// A tag as its four ASCII bytes, a length as four little-endian bytes.
void put_tag(std::string &out, const char *tag4)
{
    out.append(tag4, 4);
}

void put_length(std::string &out, uint32_t n)
{
    // Shifting makes the order the same on any processor: 300 (0x12C) is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
}

// The whole file, unchanged; false when it cannot be read.
bool read_bytes(const char *name, short path, std::string *out)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM))
        return false;
    t_handle h = nullptr;
    const t_zov_err err = sysfile_readtohandle(f, &h);
    // Closed before the result is tested, so a failed read does not leave the file open.
    sysfile_close(f);
    if (err != ERR_NONE || !h)
        return false;
    // The length comes from the handle, so zero bytes inside the file are kept.
    out->assign(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    return true;
}

// The name without its last suffix (a leading "." is part of the name),
// then ".zdev".
std::string device_name(const char *source)
{
    std::string name = source;
    // "synth.v2.json" becomes "synth.v2.zdev", while ".patch" becomes ".patch.zdev".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    return name + ".zdev";
}

std::string symbol_text(const t_atom *a)
{
    return atom_gettype(a) == ATOM_SYMBOL ? atom_getsym(a)->s_name : "";
}

// --- snippets ---

void snippet_from(short source, const char *name, short target)
{
    std::string copy = name;
    const size_t dot = copy.rfind('.');
    if (dot != std::string::npos && dot != 0)
        copy.resize(dot);
    copy += ".zovsnip";
    // The copy is what gets loaded and saved again, so the source patcher is only read.
    path_copyfile(source, name, target, copy.c_str());
    if (!path_exists(target, copy.c_str()))
        return;
    auto *p = static_cast<t_object *>(fileload(copy.c_str(), target));
    if (!p)
        return;
    object_method(p, gensym("vis"));
    jpatcher_saveto(p, nullptr, gensym(copy.c_str()), target, 0);
    object_free(p);
}

// Depth first; a folder already on the walk's way down (the target among
// them, when it lies inside the source) is not entered again.
void convert_folder(short source, short target, std::vector<folder_id> &way)
{
    folder_id id{};
    // A folder whose identity cannot be had is still walked, but is not put on the way.
    const bool known = folder_identity(source, &id);
    if (known) {
        if (std::find(way.begin(), way.end(), id) != way.end())
            return;
        way.push_back(id);
    }
    t_folderstate *state = path_openfolder(source);
    if (!state)
        return;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    // The listing is read to its end and closed before any work, so no folder stays open during
    // the recursion and files made meanwhile cannot change it.
    std::vector<std::pair<std::string, uint32_t>> entries;
    while (path_foldernextfile(state, &type, name, 0))
        entries.emplace_back(name, type);
    path_closefolder(state);
    for (const auto &[entry, kind] : entries) {
        if (kind == zov_filetype("JSON")) {
            snippet_from(source, entry.c_str(), target);
        } else if (kind == k_type_folder) {
            short sub = 0, made = 0;
            folder_id subid;
            if (path_getpath(source, entry.c_str(), &sub))
                continue;
            // Tested before the target folder is made; otherwise a skipped folder would leave an
            // empty one behind.
            if (folder_identity(sub, &subid) && std::find(way.begin(), way.end(), subid) != way.end())
                continue;
            if (path_createfolder(target, entry.c_str(), &made) == 0)
                convert_folder(sub, made, way);
        }
    }
    // Pops only what this call pushed, so the callers' entries stay in place.
    if (known)
        way.pop_back();
}

} // namespace

// Takes a kind, a file name, a path number and an annotation. With two atoms the path is searched
// for; with fewer, a dialog asks for the file.
void zov_makezdev(t_object *, t_symbol *, long argc, t_atom *argv)
{
    bool known = false;
    const char *kind = kind_tag(argc > 0 ? argv : nullptr, &known);
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    std::string annotation;
    if (argc >= 3) {
        // The buffer starts zeroed and its last byte is never written, so a name that is too long
        // is cut and still terminated.
        std::strncpy(name, symbol_text(argv + 1).c_str(), sizeof name - 1);
        path = static_cast<short>(atom_getlong(argv + 2));
        if (argc >= 4)
            annotation = symbol_text(argv + 3);
    } else if (argc == 2) {
        // "midi a.json" uses the second atom as the file. In "a.json x" the first is no kind, so
        // it is the file and the tag is that of audio.
        std::strncpy(name, symbol_text(known ? argv + 1 : argv).c_str(), sizeof name - 1);
        // A name that is given but not found ends the message; no dialog opens.
        if (name[0] && locatefile_extended(name, &path, &type, k_source_types, 3))
            return;
    }
    if (!name[0] && interface_open_dialog(name, &path, &type, k_source_types, 3))
        return;
    std::string patcher;
    if (!read_bytes(name, path, &patcher) || patcher.empty())
        return;
    std::string out;
    put_tag(out, "ampf");
    // The length counts the data only, without tag and length: 4 for the kind. Without an
    // annotation, 20 bytes come before the patcher.
    put_length(out, 4);
    put_tag(out, kind);
    if (!annotation.empty()) {
        put_tag(out, "anno");
        // The closing zero is counted: "hello" has length 6.
        put_length(out, static_cast<uint32_t>(annotation.size() + 1));
        out.append(annotation);
        out.push_back('\0');
    }
    put_tag(out, "ptch");
    put_length(out, static_cast<uint32_t>(patcher.size()));
    out.append(patcher);
    // Written beside the old file and renamed over it, so a failed write
    // leaves what was there.
    const std::string device = device_name(name);
    if (path_writefile_replacing(path, device.c_str(), out.data(), out.size()))
        error("Could not open %s for writing", device.c_str());
}

void zov_openzdev(t_object *, t_symbol *, long argc, t_atom *argv)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    if (argc > 0)
        std::strncpy(name, symbol_text(argv).c_str(), sizeof name - 1);
    // Unlike in zov_makezdev, a name that is not found leads to the dialog.
    if (!name[0] || locatefile_extended(name, &path, &type, &k_device_type, 1)) {
        if (interface_open_dialog(name, &path, &type, &k_device_type, 1))
            return;
    }
    t_handle h = nullptr;
    if (loader_loadzdev_tohandle(name, path, &h) || !h)
        return;
    auto *p = static_cast<t_object *>(lowload_jpatcher_fromzdev_data(
        gensym("testdevice"), *h, static_cast<long>(sysmem_handlesize(h)), nullptr));
    if (p)
        object_method(p, gensym("vis"));
    // Freed whether or not a patcher came out, and only after the loader has read from it.
    sysmem_freehandle(h);
}

void zov_zovpat_to_zovsnip(t_object *, t_symbol *, long, t_atom *)
{
    short source = 0;
    if (getfolder(&source))
        return;
    const short desktop = path_desktopfolder();
    char name[MAX_PATH_CHARS] = "Converted Snippets";
    // Tries "Converted Snippets", then "Converted Snippets 1", "Converted Snippets 2" and so on,
    // so an earlier result is never added to.
    for (int n = 1; path_exists(desktop, name); ++n)
        std::snprintf(name, sizeof name, "%s %d", "Converted Snippets", n);
    short target = 0;
    if (path_createfolder(desktop, name, &target))
        return;
    std::vector<folder_id> way;
    folder_id made;
    // If the desktop itself is the source, the new folder shows up in its listing; with its
    // identity already on the way, it is passed over.
    if (folder_identity(target, &made))
        way.push_back(made);
    convert_folder(source, target, way);
}
