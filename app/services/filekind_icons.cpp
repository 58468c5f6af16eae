// File-kind icons: one "filekind_ui" object a kind, each holding the image
// from the "fileicons" folder, cached until quitting.
#include "app/services/filekind_icons.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

// Finds the icon images of file kinds and keeps each one in a hash table, wrapped in a small
// object so that freeing the table also releases the surfaces. filekind_nametoicon is the way in:
// it makes the table and installs the quit task, asks filekind_ui_new for a kind not held yet, and
// falls back to an uncached surface when that yields nothing. The class and the icon folder are
// set up on first need.
struct t_filekind_ui {
    // Has to stay the first member: the code casts between t_object and t_filekind_ui pointers in
    // both directions.
    t_object ob;
    t_jsurface *icon;
};

t_class *s_filekind_ui_class = nullptr;
hashtab *s_filekind_ui_iconmap = nullptr;
short s_icon_folder = 0;
bool s_icon_folder_looked = false;

// "interfaces/fileicons" among the application's support folders.
short icon_folder()
{
    if (!s_icon_folder_looked) {
        s_icon_folder_looked = true;
        short interfaces = 0, icons = 0;
        if (!path_sysnameinpath("interfaces", &interfaces) && interfaces &&
            !path_getpath(interfaces, "fileicons", &icons))
            s_icon_folder = icons;
    }
    return s_icon_folder;
}

void filekind_ui_initclass()
{
    if (s_filekind_ui_class)
        return;
    t_class *c = class_new("filekind_ui", nullptr, fn_cast<method>(filekind_ui_free), sizeof(t_filekind_ui),
                           nullptr, 0, 0);
    class_register(_sym_nobox, c);
    s_filekind_ui_class = c;
}

void shutdown_task(void *)
{
    filekind_ui_shutdown();
}

t_jsurface *uncached_icon(t_symbol *kind)
{
    const short folder = icon_folder();
    if (!folder)
        return nullptr;
    char name[MAX_FILENAME_CHARS];
    // A kind named "audio" gives "audio_icon.png"; a null kind gives "bogus_icon.png".
    std::snprintf(name, sizeof name, "%s_icon.png", kind ? kind->s_name : "bogus");
    return jgraphics_image_surface_create_referenced(name, folder);
}

} // namespace

extern "C" {

t_object *filekind_ui_new(t_symbol *kind)
{
    filekind_ui_initclass();
    const short folder = icon_folder();
    t_symbol *file = kind ? filekind_geticonfileforname(kind) : nullptr;
    if (!file || !*file->s_name || !folder)
        return nullptr;
    t_jsurface *icon = jgraphics_image_surface_create_referenced(file->s_name, folder);
    if (!icon)
        return nullptr;
    auto *x = static_cast<t_filekind_ui *>(object_alloc(s_filekind_ui_class));
    if (!x) {
        // No object took over the surface, so its reference is given back here.
        jgraphics_surface_destroy(icon);
        return nullptr;
    }
    x->icon = icon;
    return &x->ob;
}

void filekind_ui_free(t_object *x)
{
    auto *ui = reinterpret_cast<t_filekind_ui *>(x);
    if (ui && ui->icon) {
        jgraphics_surface_destroy(ui->icon);
        ui->icon = nullptr;
    }
}

void filekind_ui_shutdown(void)
{
    if (s_filekind_ui_iconmap) {
        object_free(s_filekind_ui_iconmap); // frees the objects it holds
        s_filekind_ui_iconmap = nullptr;
    }
}

t_jsurface *filekind_nametoicon(t_symbol *kind)
{
    if (!s_filekind_ui_iconmap) {
        s_filekind_ui_iconmap = hashtab_new(0);
        quittask_install(fn_cast<method>(shutdown_task), nullptr);
    }
    void *found = nullptr;
    if (kind && s_filekind_ui_iconmap && hashtab_lookup(s_filekind_ui_iconmap, kind, &found) != ERR_NONE) {
        found = filekind_ui_new(kind);
        // Only a success is stored, so a kind without an object is tried again on the next call.
        if (found)
            hashtab_store(s_filekind_ui_iconmap, kind, found);
    }
    // The cached object keeps its own reference and the caller gets another; without it, the
    // caller's jgraphics_surface_destroy would take the image from the cache.
    if (found)
        return jgraphics_surface_reference(static_cast<t_filekind_ui *>(found)->icon);
    return uncached_icon(kind);
}

}
