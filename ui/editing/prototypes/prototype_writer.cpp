// A box saved as a prototype file: the box as a patcher writes it, the
// document's version and name space, and its picture as PNG data.
#include "ui/editing/prototypes/object_prototypes.h"

#include "patcher/documents/jpatcher_dictionary.h"
#include "zov/atom.h"
#include "zov/binarydata.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Pictures are encoded by the drawing library, which a kernel-only program
// lacks: the file is then written without one.
#pragma weak jgraphics_write_image_surface_to_filedata

namespace {

constexpr uint32_t k_json = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';

void append_picture(t_jsurface *picture, t_dictionary *d)
{
    if (!picture || !jgraphics_write_image_surface_to_filedata)
        return;
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(picture, 0, &data, &size);
    if (data && size > 0)
        binarydata_appendtodictionary(data, size, gensym("preview_image"), gensym("png"), d);
    if (data)
        sysmem_freeptr(data);
}

} // namespace

extern "C" {

long jpatcher_writeprototype(t_object *patcher, t_object *box, t_jsurface *picture, t_symbol *name, short path)
{
    // The name becomes a file name in the folder: a separator or a dot name
    // would put the file elsewhere.
    if (!patcher || !box || !name || !name->s_name[0] || std::strchr(name->s_name, '/') ||
        !std::strcmp(name->s_name, ".") || !std::strcmp(name->s_name, ".."))
        return -1;
    char file[512];
    if (std::snprintf(file, sizeof file, "%s.zovproto", name->s_name) >= static_cast<int>(sizeof file))
        return -1;
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, box);
    jpatcher_appendboxestodictionary(patcher, d, 1, &a);
    jpatcher_appendappversiontodictionary(d);
    jpatcher_appendclassnamespacetodictionary(patcher, d);
    append_picture(picture, d);
    char *text = dictionary_object_stringify(d, 0);
    object_free(d);
    if (!text)
        return -1;
    t_filehandle f = nullptr;
    long result = path_createsysfile(file, path, k_json, &f);
    if (result == 0) {
        t_handle h = sysmem_newhandle(0);
        sysmem_ptrandhand(text, h, static_cast<t_ptr_size>(std::strlen(text)));
        result = sysfile_writetextfile(f, h, 1);
        sysmem_freehandle(h);
        sysfile_close(f);
    }
    sysmem_freeptr(text);
    return result;
}

}
