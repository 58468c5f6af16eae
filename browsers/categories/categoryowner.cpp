// The category registry: the owner classes in their order, the creator
// table that makes an owner by command, and the owner keys.
#include "browsers/categories/categoryowner.h"
#include "browsers/categories/audio_categoryowner.h"

#include "app/interface/jmenu_records.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/jmenu.h"

#include "browsers/categories/collections_categoryowner.h"
#include "browsers/categories/extension_categoryowner.h"
#include "browsers/categories/grid_categoryowner.h"
#include "browsers/categories/modules_categoryowner.h"
#include "browsers/categories/objects_categoryowner.h"
#include "browsers/categories/operator_categoryowners.h"
#include "browsers/categories/package_categoryowners.h"
#include "browsers/categories/patcherlist_categoryowner.h"
#include "browsers/categories/plugin_categoryowner.h"
#include "browsers/categories/singlemod_categoryowner.h"

#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>

namespace {

// One browser category. Each owner class registers itself from its row and
// enters its constructor under the command.
struct category_row {
    const char *classname;
    const char *command; // none: entered at run time (modules, extensions)
    // Read only when command is set, so the rows without a command can leave it null.
    const char *label;
    void (*initclass)();
};

// The order matters: browsercategories_initclass walks the table from top to bottom, so classes
// are registered and commands added in this sequence.
const category_row k_categories[] = {
    {"objects_categoryowner", "browser_objects", "Objects", objects_categoryowner_initclass},
    {"audio_categoryowner", "browser_audio", "Audio", audio_categoryowner_initclass},
    {"video_categoryowner", "browser_video", "Videos", video_categoryowner_initclass},
    {"image_categoryowner", "browser_images", "Images", image_categoryowner_initclass},
    {"snippet_categoryowner", "browser_snippet", "Snippets", snippet_categoryowner_initclass},
    {"zovfordova_categoryowner", "browsezovfordova", "Zov for Dova", zovfordova_categoryowner_initclass},
    {"lumio_categoryowner", "browselumio", "Lumio", lumio_categoryowner_initclass},
    {"tenzo_categoryowner", "browsetenzo", "Tenzo", tenzo_categoryowner_initclass},
    {"collections_categoryowner", "browsecollections", "Collections", collections_categoryowner_initclass},
    {"plugin_categoryowner", "browser_plugin", "Plug-ins", plugin_categoryowner_initclass},
    {"tarnop_dsp_categoryowner", "browsetarnop_dsp", "Operators", tarnop_dsp_categoryowner_initclass},
    {"tarnop_vdr_categoryowner", "browsetarnop_vdr", "Operators", tarnop_vdr_categoryowner_initclass},
    {"pexo_categoryowner", "browsepexo", "Objects", pexo_categoryowner_initclass},
    {"tarndsp_categoryowner", "browsetarndsp", "Tarn DSP", tarndsp_categoryowner_initclass},
    {"tarnvdr_categoryowner", "browsetarnvdr", "Tarn Vidra", tarnvdr_categoryowner_initclass},
    {"patcherlist_categoryowner", "browser_patcherlist", "List", patcherlist_categoryowner_initclass},
    {"modules_categoryowner", "browser_module", "Modules", modules_categoryowner_initclass},
    {"singlemod_categoryowner", nullptr, nullptr, singlemod_categoryowner_initclass},
    {"extension_categoryowner", nullptr, nullptr, extension_categoryowner_initclass},
};

// Maps a command symbol to its constructor. Made on first use, so it does not matter which owner
// class enters itself first.
hashtab *s_creators = nullptr;

}

extern "C" {

void browsercategories_initclass(void)
{
    gensym("displayname");
    gensym("recentdrags");
    for (const category_row &row : k_categories) {
        // The class comes before its command, so the command is not offered until the owner behind
        // it has been set up. Rows without a command still get their class registered here.
        row.initclass();
        if (row.command)
            categoryowner_addbrowsercommand(gensym(row.command), gensym_tr(row.label));
    }
}

// Makes a command known in two places under the same symbol, which is also the key that
// categoryowner_create looks up. A null command is ignored. The label is used as given, so a
// caller that wants it translated does that first, as browsercategories_initclass does with
// gensym_tr.
void categoryowner_addbrowsercommand(t_symbol *command, t_symbol *label)
{
    if (!command)
        return;
    // A patcher view command that opens the browser (not while locked), and
    // the interface command that reaches it.
    patcherview_detail::patcherview_addcommand_dynamic(
        fn_cast<method>(patcherview_detail::patcherview_browser),
        fn_cast<method>(patcherview_detail::patcherview_browser_unlocked_enable), command);
    // An interface command that already exists is kept with its label, so adding the same command
    // again does not create a second one.
    if (!jcommand_lookup(command))
        jcommand_new(command, label, gensym("owner"), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
                     nullptr, label, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}

void browsercategories_startup(void)
{
    // One category per module package; the extensions enter theirs as
    // they are inserted.
    singlemod_categoryowner_startup();
}

hashtab *categoryowner_getcreatortab(void)
{
    if (!s_creators) {
        s_creators = hashtab_new(0);
        // The values are function pointers, not objects, and this flag keeps the table from trying
        // to free them as objects.
        hashtab_flags(s_creators, CONTAINER_FLAG_DATA);
    }
    return s_creators;
}

// A null command or constructor is dropped without notice, and categoryowner_create then returns
// null for that command.
void categoryowner_addcreator(t_symbol *command, categoryowner_constructor fn)
{
    if (command && fn)
        hashtab_store(categoryowner_getcreatortab(), command, reinterpret_cast<void *>(fn));
}

// Returns null for a null command and for one that nobody has entered. The constructor is also
// passed the command it was found under, so one function can serve several commands and tell them
// apart.
t_object *categoryowner_create(t_symbol *command, t_symbol *classnamespace)
{
    void *fn = nullptr;
    if (!command || hashtab_lookup(categoryowner_getcreatortab(), command, &fn) != ERR_NONE || !fn)
        return nullptr;
    return reinterpret_cast<categoryowner_constructor>(fn)(command, classnamespace);
}

// Joins command and namespace with an underscore: "browser_audio" and "box" give
// "browser_audio_box", and a null namespace gives "browser_audio_". Because the result is a
// symbol, equal keys are the same pointer and can be compared directly. Text beyond 255 characters
// is cut off, so longer keys that differ only after that point would be equal.
t_symbol *categoryowner_hash(t_symbol *command, t_symbol *classnamespace)
{
    char key[256];
    std::snprintf(key, sizeof key, "%s_%s", command ? command->s_name : "",
                  classnamespace ? classnamespace->s_name : "");
    return gensym(key);
}

}
