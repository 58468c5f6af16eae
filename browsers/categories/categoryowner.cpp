// The category registry: the owner classes in their order, the creator
// table that makes an owner by command, and the owner keys.
#include "browsers/categories/categoryowner.h"
#include "browsers/categories/audio_categoryowner.h"

#include "app/interface/jmenu_records.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/jmenu.h"

#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>

namespace {

// One browser category. Each owner class registers itself from its row and
// enters its constructor under the command; rows without a registration
// are the owners not built yet.
struct category_row {
    const char *classname;
    const char *command; // none: entered at run time (modules, extensions)
    const char *label;
    void (*initclass)();
};

const category_row k_categories[] = {
    {"objects_categoryowner", "browser_objects", "Objects", nullptr},
    {"audio_categoryowner", "browser_audio", "Audio", audio_categoryowner_initclass},
    {"video_categoryowner", "browser_video", "Videos", nullptr},
    {"image_categoryowner", "browser_images", "Images", nullptr},
    {"snippet_categoryowner", "browser_snippet", "Snippets", nullptr},
    {"zovfordova_categoryowner", "browsezovfordova", "Zov for Dova", nullptr},
    {"lumio_categoryowner", "browselumio", "Lumio", nullptr},
    {"tenzo_categoryowner", "browsetenzo", "Tenzo", nullptr},
    {"collections_categoryowner", "browsecollections", "Collections", nullptr},
    {"plugin_categoryowner", "browser_plugin", "Plug-ins", nullptr},
    {"tarnop_dsp_categoryowner", "browsetarnop_dsp", "Operators", nullptr},
    {"tarnop_vdr_categoryowner", "browsetarnop_vdr", "Operators", nullptr},
    {"pexo_categoryowner", "browsepexo", "Objects", nullptr},
    {"tarndsp_categoryowner", "browsetarndsp", "Tarn DSP", nullptr},
    {"tarnvdr_categoryowner", "browsetarnvdr", "Tarn Vidra", nullptr},
    {"patcherlist_categoryowner", "browser_patcherlist", "List", nullptr},
    {"modules_categoryowner", "browser_module", "Modules", nullptr},
    {"singlemod_categoryowner", nullptr, nullptr, nullptr},
    {"extension_categoryowner", nullptr, nullptr, nullptr},
};

hashtab *s_creators = nullptr;

}

extern "C" {

void browsercategories_initclass(void)
{
    gensym("displayname");
    gensym("recentdrags");
    for (const category_row &row : k_categories)
        if (row.initclass) {
            row.initclass();
            if (row.command)
                categoryowner_addbrowsercommand(gensym(row.command), gensym_tr(row.label));
        }
}

void categoryowner_addbrowsercommand(t_symbol *command, t_symbol *label)
{
    if (!command)
        return;
    // A patcher view command that opens the browser (not while locked), and
    // the interface command that reaches it.
    patcherview_detail::patcherview_addcommand_dynamic(
        fn_cast<method>(patcherview_detail::patcherview_browser),
        fn_cast<method>(patcherview_detail::patcherview_browser_unlocked_enable), command);
    if (!jcommand_lookup(command))
        jcommand_new(command, label, gensym("owner"), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
                     nullptr, label, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}

void browsercategories_startup(void)
{
    // The single-module owners enter one key per module package here once
    // their class exists; until then there is none to start.
    for (const category_row &row : k_categories)
        if (!row.command && row.initclass)
            row.initclass();
}

hashtab *categoryowner_getcreatortab(void)
{
    if (!s_creators) {
        s_creators = hashtab_new(0);
        hashtab_flags(s_creators, CONTAINER_FLAG_DATA);
    }
    return s_creators;
}

void categoryowner_addcreator(t_symbol *command, categoryowner_constructor fn)
{
    if (command && fn)
        hashtab_store(categoryowner_getcreatortab(), command, reinterpret_cast<void *>(fn));
}

t_object *categoryowner_create(t_symbol *command, t_symbol *classnamespace)
{
    void *fn = nullptr;
    if (!command || hashtab_lookup(categoryowner_getcreatortab(), command, &fn) != ERR_NONE || !fn)
        return nullptr;
    return reinterpret_cast<categoryowner_constructor>(fn)(command, classnamespace);
}

t_symbol *categoryowner_hash(t_symbol *command, t_symbol *classnamespace)
{
    char key[256];
    std::snprintf(key, sizeof key, "%s_%s", command ? command->s_name : "",
                  classnamespace ? classnamespace->s_name : "");
    return gensym(key);
}

}
