// The fonts the core asks the preferences for, the template list of the
// "Default Patcher Template" menu and the export compiler's log settings.
#include "app/prefs/preferences_options.h"
#include "app/prefs/simple_prefs.h"

#include "app/object/templates.h"
#include "app/object/zov_object.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/json.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

extern "C" {

// Serves the core and the menus with values: the font functions return constants and do not
// consult the attributes, so a changed font preference has no effect on them. The rest report a
// module's byte, list the template files as atoms and pass the log settings as JSON to a function
// found through a symbol.
t_symbol *preferences_getdefaultfontname(void)
{
    static t_symbol *name = gensym("Arial");
    return name;
}

t_atom_long preferences_getdefaultfontsize(void)
{
    return 12;
}

t_symbol *preferences_getsystemfontname(void)
{
    static t_symbol *name = gensym("Lato Regular");
    return name;
}

// Only a value of exactly 1 counts as set: bold 2 with italic 1 gives "Lato Italic".
t_symbol *preferences_getsystemfontname_style(long bold, long italic)
{
    static t_symbol *regular = gensym("Lato Regular");
    static t_symbol *heavy = gensym("Lato Heavy");
    static t_symbol *oblique = gensym("Lato Italic");
    static t_symbol *heavy_oblique = gensym("Lato Heavy Italic");
    if (bold == 1 && italic == 1)
        return heavy_oblique;
    if (italic == 1)
        return oblique;
    if (bold == 1)
        return heavy;
    return regular;
}

long preferences_getdefaultjpatcherintegercoordinates(void)
{
    return g_prefs.snaptopixelbydefault ? 1 : 0;
}

t_zov_err preferences_attr_gettemplate_enum(t_object *, t_object *, long *ac, t_atom **av)
{
    long count = 0;
    t_symbol **names = nullptr;
    templates_getfilenames(&count, &names);
    if (!count || !names) {
        if (ac)
            *ac = 0;
        return ERR_NONE;
    }
    if (!ac || !av || (*ac < count && *av))
        return ERR_FAILED;
    // A caller that passes a null array gets one allocated here with room for count atoms, and has
    // to free it.
    if (!*av || *ac == 0)
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(sizeof(t_atom)) * count));
    for (long i = 0; i < count; ++i)
        atom_setsym(*av + i, names[i]);
    *ac = count;
    sysmem_freeptr(names);
    return ERR_NONE;
}

void preferences_pexo_attr_modified(void)
{
    // The function is whatever the symbol's s_thing holds; as long as that is null, the call does
    // nothing.
    auto fn = reinterpret_cast<void (*)(const char *)>(gensym("##pexo_setpreferences##")->s_thing);
    t_object *app = zov_instance();
    if (!fn || !app)
        return;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("pexo_log_file"), object_attr_getsym(app, gensym("pexo_log_file")));
    dictionary_appendsym(d, gensym("pexo_log_folder"), object_attr_getsym(app, gensym("pexo_log_folder")));
    dictionary_appendlong(d, gensym("pexo_log_level"), object_attr_getlong(app, gensym("pexo_log_level")));
    t_jsonwriter *w = jsonwriter_new();
    t_handle text = nullptr;
    if (jsonwriter_writedictionary(w, d) == ERR_NONE && jsonwriter_getoutput(w, &text) == ERR_NONE && text) {
        // Locked for the length of the call, so the block can't move while the function reads from
        // it.
        sysmem_lockhandle(text, 1);
        fn(*text);
        sysmem_lockhandle(text, 0);
    }
    object_free(w);
    object_free(d);
}

}
