// Messages of the application object that take one step each.
#include "app/object/zov_handlers.h"
#include "app/object/zov_reply.h"
#include "app/dialogs/file_dialogs.h"
#include "graphics/colortools/coloreditor.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/fontinfo.h"
#include "zov/msg_stack.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"

// The colour editor comes with the toolkit.
#pragma weak coloreditor_listcolorfiles

namespace {

// Takes the argument list of a deferred method, so that zov_dspstatus can call it directly or hand
// it to the queue; everything but x is ignored.
void open_audio_preferences(t_object *x, t_symbol *, short, t_atom *)
{
    t_atom page;
    atom_setsym(&page, gensym_tr("Audio"));
    typedmess(x, gensym("preferences"), 1, &page);
}

}

void zov_postname(t_object *, t_symbol **name)
{
    if (name)
        *name = gensym("zov");
}

void zov_sendattr(t_object *x, t_symbol *attrname, t_symbol *receiver)
{
    // The receiver itself must not be null; one with nothing bound to it ends the message before
    // the attribute is read.
    auto *to = static_cast<t_object *>(receiver->s_thing);
    if (!to)
        return;
    // Starting from 0 and null makes the attribute getter allocate the atoms, which are then this
    // function's to free.
    long argc = 0;
    t_atom *argv = nullptr;
    // The attribute's name becomes the selector: an attribute "size" holding 10 20 arrives as
    // "size 10 20". A failed read or an empty value sends nothing.
    if (object_attr_getvalueof(x, attrname, &argc, &argv) == ERR_NONE && argc > 0)
        object_method_typed(to, attrname, argc, argv, nullptr);
    // Stands outside the test, so that the atoms are released whether or not a message was sent.
    sysmem_freeptr(argv);
}

void zov_dspstatus(t_object *x, t_symbol *, long, t_atom *)
{
    // From another thread the window opens later, when the main thread runs its queue.
    if (systhread_ismainthread())
        open_audio_preferences(x, nullptr, 0, nullptr);
    else
        defer(x, fn_cast<method>(open_audio_preferences), nullptr, 0, nullptr);
}

void zov_setcontext(t_object *x, long n)
{
    utils_setcontext(x, n);
}

void zov_usecontext(t_object *, long on)
{
    // Reduced to 0 or 1 before the narrowing: 65536 cast straight to short would become 0 and read
    // as off.
    utils_usecontext(static_cast<short>(on != 0));
}

void zov_fontinfo(t_object *x, long number, t_symbol *name)
{
    fontinfo_add(x, number, name);
}

void zov_oblist(t_object *x, t_symbol *category, t_symbol *classname, t_symbol *)
{
    finder_symaddclass(x, category, classname);
}

void zov_classnamehelpcategory(t_object *x, t_symbol *classname, t_symbol *category)
{
    nametab_defineclassnamehelpcategory(x, classname, category);
}

void zov_texthelpcategory(t_object *x, t_symbol *word, t_symbol *category)
{
    nametab_definetexthelpcategory(x, word, category);
}

void zov_taghelpcategory(t_object *x, t_symbol *tag, t_symbol *category)
{
    nametab_definetaghelpcategory(x, tag, category);
}

void zov_generalhelpcategory(t_object *x, t_symbol *helpname, t_symbol *category)
{
    nametab_definegeneralhelpcategory(x, helpname, category);
}

void zov_categoryhelp(t_object *x, t_symbol *category, t_symbol *helpfile, t_symbol *helpitem)
{
    nametab_definehelpnameforcategory(x, category, helpfile, helpitem);
}

// Asked with the key the command line knows the application by, then the answers.
void zov_getshortcutinfo(t_object *, t_symbol *, t_symbol **name, t_symbol **argument, t_symbol **label, long *shown)
{
    // Each answer is optional: a null pointer skips it and the others are still filled in.
    if (name)
        *name = gensym("zov");
    if (argument)
        *argument = gensym("");
    if (label)
        *label = gensym("Zov Object");
    if (shown)
        *shown = 1;
}

void zov_setautosteptime(t_object *, long ms)
{
    g_msg_debug_autostepinterval = ms;
}

void zov_testing_dialogsuppress(t_object *, long on)
{
    g_zov_testing_dialogsuppress = on != 0;
}

void zov_listcolorfiles(t_object *, t_jmenu *menu, t_jcommand *command)
{
    // A weak function that is not linked has a null address, so it is tested before the call.
    if (coloreditor_listcolorfiles)
        coloreditor_listcolorfiles(menu, command);
}
