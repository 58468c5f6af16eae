// Default-settings files: the object-defaults registry saved and loaded as
// named ".zovdefaults" JSON files in the "default-settings" folder.
#include "app/defaults/default_settings.h"
#include "app/startup/startup_stubs.h"

#include "app/dialogs/alerts.h"
#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr uint32_t k_type_json = 0x4a534f4e; // 'JSON'
// The size of the name buffer both commands declare; file_name relies on it and takes no size of
// its own.
constexpr size_t k_name_bytes = 512;

short s_folder = 0;
// Kept apart from s_folder so that a failed search is remembered too; folder 0 alone could not
// tell "not found" from "not yet searched".
bool s_looked = false;

// Looked up once and remembered for the process.
short settings_folder()
{
    if (!s_looked) {
        short found = 0;
        if (path_sysnameinpath("default-settings", &found) == 0)
            s_folder = found;
        s_looked = true;
    }
    return s_folder;
}

// Refuses a name that would be cut. The suffix takes 12 bytes and the terminator one, so up to 499
// bytes of name fit in 512.
bool file_name(char *out, const char *name)
{
    const int n = std::snprintf(out, k_name_bytes, "%s.zovdefaults", name);
    return n > 0 && static_cast<size_t>(n) < k_name_bytes;
}

// Without a folder, a symbol argument or a name that fits, the command does nothing and still
// returns ERR_NONE. The tests run in order: the atom is read only once argc and argv are known to
// be good.
t_zov_err loadskin(t_object *x, t_symbol *, long argc, t_atom *argv, t_atom *)
{
    const short folder = settings_folder();
    char name[k_name_bytes];
    if (!folder || argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL || !file_name(name, atom_getsym(argv)->s_name))
        return ERR_NONE;
    t_dictionary *d = nullptr;
    preferences_restore(x, name, gensym("defaults"), folder, &d, nullptr);
    // A dictionary handed back by the restore belongs to this function and is freed here.
    if (d)
        object_free(d);
    return ERR_NONE;
}

// The folder is checked before the dialog opens, so nobody is asked for a name that could not be
// stored. Cancelling, an overlong name or a failed export ends the command before a file is
// created.
t_zov_err saveskin(t_object *x, t_symbol *, long, t_atom *, t_atom *)
{
    const short folder = settings_folder();
    if (!folder)
        return ERR_NONE;
    char *chosen = nullptr;
    long check = 0;
    if (cocoa_utils_textdialog("Settings Filename", "untitled", nullptr, 0, &chosen, &check) != 1 || !chosen)
        return ERR_NONE;
    char name[k_name_bytes];
    if (!file_name(name, chosen))
        return ERR_NONE;
    t_handle text = nullptr;
    if (preferences_savetohandle(x, gensym("defaults"), &text, 1) != 0 || !text)
        return ERR_NONE;
    t_filehandle f = nullptr;
    // A failed creation is reported but does not return early, because the text handle must be
    // freed on both paths.
    if (short err = path_createsysfile(name, folder, k_type_json, &f)) {
        error("error %d writing %s", err, name);
    } else {
        sysfile_writetextfile(f, text, 0);
        sysfile_close(f);
    }
    sysmem_freehandle(text);
    // The list of files offered for loading is rebuilt when next shown.
    jmenu_command_invalidate(gensym("loadskin"), nullptr, x);
    return ERR_NONE;
}

} // namespace

void defaults_register_editor(t_class *c)
{
    class_addmethod(c, fn_cast<method>(loadskin), "loadskin", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(saveskin), "saveskin", ATOM_VARARGS_RESULT, 0);
}

void default_settings_forget_folder()
{
    // Both are reset: settings_folder writes s_folder only on success, so an old folder would
    // otherwise survive a search that fails.
    s_looked = false;
    s_folder = 0;
}
