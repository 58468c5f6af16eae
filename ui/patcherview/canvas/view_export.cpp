// Exporting a view as a PNG at a resolution or as a one-page PDF: the file
// type and the dialog, the rectangle drawn when none is given and the zoom
// a resolution gives.
#include "ui/patcherview/patcherview_internal.h"

#include "app/dialogs/file_dialogs.h"
#include "app/prefs/preferences.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace patcherview_detail {

namespace {

// Packs four characters into one number, the first in the highest byte, so "PNG " becomes
// 0x504E4720. The array of 5 holds the closing zero and makes any other length fail to compile.
constexpr uint32_t fourcc(const char (&c)[5])
{
    return static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 | static_cast<uint32_t>(c[2]) << 8 |
           static_cast<uint32_t>(c[3]);
}

constexpr uint32_t kPNG = fourcc("PNG "), kPDF = fourcc("PDF ");

long export_resolution(long dpi)
{
    // A positive value passes through unchanged, so resolving twice, as an export does, is
    // harmless. Otherwise the preference counts, then 72.
    if (dpi > 0)
        return dpi;
    const long preferred = static_cast<long>(preferences_getlong("export_dpi"));
    return preferred > 0 ? preferred : 72;
}

t_symbol *type_key()
{
    return gensym("exportimagefiletype");
}

uint32_t stored_type()
{
    t_atom_long v = 0;
    t_dictionary *d = simpleprefs_dictionary();
    // No dictionary, no entry or a stored 0 all mean PNG.
    return d && dictionary_getlong(d, type_key(), &v) == ERR_NONE && v ? static_cast<uint32_t>(v) : kPNG;
}

void store_type(uint32_t type)
{
    if (t_dictionary *d = simpleprefs_dictionary())
        dictionary_appendlong(d, type_key(), static_cast<t_atom_long>(type));
}

bool given(const t_rect *r)
{
    return r && r->width > 0 && r->height > 0;
}

}

// Draws the given rectangle, or else the span of the listed boxes, or else that of the selected
// ones. The caller owns the surface returned and must destroy it; null comes back for a null view.
t_jsurface *patcherview_getexportimagesurface_ex(view *x, long dpi, long boxcount, t_atom *boxes, long selectedonly,
                                                 long nofade, t_rect *r)
{
    if (!x)
        return nullptr;
    dpi = export_resolution(dpi);
    t_rect area = given(r) ? *r : t_rect{};
    if (!given(r) && x->patcher) {
        long count = boxcount;
        t_atom *atoms = boxes;
        t_atom *selection = nullptr;
        if (boxes && boxcount > 0) {
            selectedonly = 0; // everything inside their span is drawn
        } else {
            count = 0;
            // The attribute call allocates the atoms, so they are freed below whether or not a
            // span was found. Atoms passed in by the caller are not freed.
            object_attr_getvalueof(&x->ob, gensym("selectedboxes"), &count, &selection);
            atoms = selection;
        }
        t_rect span{};
        // Leaves 10 units around the boxes: a span at (100, 50) of 200 by 80 becomes (90, 40) of
        // 220 by 100.
        if (count > 0 && atoms && jpatcher_boxspan(x->patcher, &x->ob, count, atoms, &span) == ERR_NONE)
            area = {span.x - 10, span.y - 10, span.width + 20, span.height + 20};
        if (selection)
            sysmem_freeptr(selection);
    }
    // Below 72 dpi the zoom would be 0, which views refuse: draw at 1 and
    // let the file keep the resolution asked.
    const long zoom = std::max(1L, dpi / 72);
    // With no area found, null is passed on instead of an empty rectangle. The zoom is a whole
    // number: 300 dpi gives 4.
    return patcherview_dogetimage_ex(x, given(&area) ? &area : nullptr, selectedonly, nofade,
                                     static_cast<double>(zoom));
}

// Settles type, name and folder, then writes the file. A file name that resolves skips the dialog
// and keeps the stored type; with no name the dialog proposes one and may change all three.
void patcherview_doexportimage(view *x, t_symbol *file, long dpi, t_rect *r)
{
    if (!x || !x->patcher)
        return;
    dpi = export_resolution(dpi);
    if (!jpatcher_get_firstobject(x->patcher)) {
        post("export image: nothing to do since patcher is empty");
        return;
    }
    uint32_t type = stored_type();
    interface_dialog_setkey(fourcc("expi"));
    char name[MAX_FILENAME_CHARS] = "";
    short folder = 0;
    bool named = false;
    if (file && *file->s_name) {
        char potential[MAX_FILENAME_CHARS + 1] = "";
        // The buffer is zeroed and one longer than the copy, so the text always ends.
        std::strncpy(potential, file->s_name, MAX_FILENAME_CHARS);
        named = path_frompotentialpathname(potential, &folder, name) == 0;
    } else {
        t_symbol *patchername = jpatcher_get_name(x->patcher);
        t_symbol *suffix = fileformat_typetofirstsuffix(type, nullptr);
        std::string proposed = patchername ? patchername->s_name : "Untitled";
        if (suffix)
            proposed += suffix->s_name;
        std::strncpy(name, proposed.c_str(), sizeof(name) - 1);
        if (t_symbol *own = jpatcher_get_filepath(x->patcher); own && *own->s_name) {
            char ignored[MAX_FILENAME_CHARS] = "";
            // Starts the dialog in the patcher's own folder when it has been saved and the path
            // resolves.
            if (path_frompathname(own->s_name, &folder, ignored) == 0)
                saveasdialog_pathset(folder, 0);
        }
        const uint32_t types[2] = {kPNG, kPDF};
        // Any result but 0 means no file is written.
        named = saveasdialog_extended(name, &folder, &type, types, 2) == 0;
    }
    if (named) {
        PatcherComponent *c = component(x);
        if (type == kPDF) {
            patcherview_renderpdf(x, r, name, folder);
        } else if (type == kPNG && c) {
            // With boxes selected only those are drawn; otherwise all of them.
            const long selected = c->getSelectedBoxObjects().empty() ? 0 : 1;
            const long nofade = patcherview_get_locked(&x->ob) ? 1 : 0;
            if (t_jsurface *s = patcherview_getexportimagesurface_ex(x, dpi, 0, nullptr, selected, nofade, r)) {
                // The resolution goes into the file too, as the surface is drawn only at a whole
                // zoom.
                jgraphics_image_surface_writepng(s, name, folder, dpi);
                jgraphics_surface_destroy(s);
            }
        }
    }
    // Stored on every path that gets this far, even when the dialog gave no name, and used as the
    // proposal next time.
    store_type(type);
}

}
