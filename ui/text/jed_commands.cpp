// A jed's menu commands: each goes to the owner first, then to the jed's
// own handler, which hands it to the back end.
#include "ui/text/jed_record.h"
#include "ui/text/jed_window.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class_commands.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace zov_jed {

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Tells the back ends apart by class name. With no back end at all the answer is false, so such a
// jed is treated like one whose menu results must be filled in.
bool juce_back_end(t_jed *x)
{
    return x->editor && object_classname(x->editor) == S("jed_juce_editor");
}

// Sends the question to the back end and reduces its pointer-sized result to 0 or 1. Without a
// back end the command is disabled.
long ask(t_jed *x, const char *message)
{
    return x->editor ? reinterpret_cast<t_ptr_int>(object_method(x->editor, S(message))) != 0 : 0;
}

// The web editor's handlers tell the menu whether they took the command.
long run(t_jed *x, const char *message, t_atom *rv, long web_answer)
{
    if (x->editor)
        object_method(x->editor, S(message));
    // With the "jed_juce_editor" back end rv stays as the caller set it. In the other cases
    // web_answer is written, even when there was no back end to send the message to.
    if (rv && !juce_back_end(x))
        atom_setlong(rv, web_answer);
    return 0;
}

// The handlers differ only in the message sent and in the value run() may put in rv; the command's
// own arguments are dropped.
#define JED_COMMAND(fn, message, web)                                                                          \
    long fn(t_jed *x, t_symbol *, long, t_atom *, t_atom *rv) { return run(x, message, rv, web); }

// The menu name and the back end's message are not always the same: the command "clr" is sent on
// as "clear".
JED_COMMAND(cmd_cut, "cut", 0)
JED_COMMAND(cmd_copy, "copy", 0)
JED_COMMAND(cmd_paste, "paste", 0)
JED_COMMAND(cmd_clr, "clear", 0)
JED_COMMAND(cmd_selectall, "selectall", 0)
JED_COMMAND(cmd_windsave, "windsave", 1)
JED_COMMAND(cmd_windsaveas, "windsaveas", 1)
JED_COMMAND(cmd_undo, "undo", 1)
JED_COMMAND(cmd_redo, "redo", 1)
JED_COMMAND(cmd_find, "find", 1)
JED_COMMAND(cmd_findnext, "findnext", 1)
JED_COMMAND(cmd_findprev, "findprev", 1)

long cmd_showinfinder(t_jed *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (t_object *wind = jed_window(x))
        object_method(wind, S("showinfinder"));
    if (rv && !juce_back_end(x))
        atom_setlong(rv, 1);
    return 0;
}

long cmd_openexternaleditor(t_jed *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    // Filled in before anything else because juce_back_end() reads x, which is freed below. No
    // line after object_free may use x.
    if (rv && !juce_back_end(x))
        atom_setlong(rv, 1);
    if (t_object *wind = jed_window(x))
        object_method(wind, S("openexternaleditor"));
    jed_savelocation(x, x->title);
    object_free(x);
    return 0;
}

// Shared by cut, copy and clr, so those three are enabled and disabled together by the back end's
// "copy_enable".
long en_selection(t_jed *x, t_symbol *)
{
    return ask(x, "copy_enable");
}

long en_paste(t_jed *x, t_symbol *)
{
    return ask(x, "paste_enable");
}

long en_selectall(t_jed *x, t_symbol *)
{
    return ask(x, "selectall_enable");
}

long en_undo(t_jed *x, t_symbol *)
{
    return ask(x, "undo_enable");
}

long en_redo(t_jed *x, t_symbol *)
{
    return ask(x, "redo_enable");
}

long en_always(t_jed *, t_symbol *)
{
    return 1;
}

// Cut at a whole UTF-8 character so the menu never shows half of one.
void cut_utf8(char *text, size_t size)
{
    size_t n = std::strlen(text);
    if (n < size - 1)
        return;
    n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
        --n;
    text[n] = 0;
}

// Enables both "showinfinder" and "openexternaleditor", but only the second gets a new menu text,
// made again each time it is asked about. A jed named "notes.txt" gives "Open notes.txt with
// External Editor" before translation; one without a name gets the general wording. Without a
// window both commands are disabled.
long en_external(t_jed *x, t_symbol *name)
{
    if (name == S("openexternaleditor")) {
        char text[2048];
        if (x->filename && *x->filename->s_name) {
            std::snprintf(text, sizeof text, str_tr("Open %s with External Editor"), x->filename->s_name);
            cut_utf8(text, sizeof text);
        } else {
            std::snprintf(text, sizeof text, "%s", str_tr("Open with External Editor"));
        }
        jmenu_command_settext(name, S(text));
    }
    t_object *wind = jed_window(x);
    return wind ? reinterpret_cast<t_ptr_int>(object_method(wind, S("externaleditor_enabled"))) != 0 : 0;
}

// The owner's answer when it has the command and sets a non-zero result;
// else the jed's own handler.
long route(t_jed *x, t_symbol *name, long ac, t_atom *av, t_atom *rv)
{
    if (x->owner && zgetfn(x->owner, name)) {
        t_object *patcher = nullptr;
        object_obex_lookup(x->owner, S("#P"), &patcher);
        // An owner in no patcher is called without an event context. The same test guards
        // eventcontext_end() below, so that begin and end stay paired.
        if (patcher)
            eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 0, jpatcher_get_toppatcher(patcher));
        t_atom answer;
        // Starts at 0 so that an owner that leaves the result alone counts as not having taken the
        // command, and the jed's own handler then runs.
        atom_setlong(&answer, 0);
        const t_zov_err err = object_method_typed(x->owner, name, ac, av, &answer);
        if (patcher)
            eventcontext_end();
        if (err == 0 && atom_getlong(&answer) != 0) {
            if (rv)
                *rv = answer;
            return 0;
        }
    }
    return object_handlecommand(x, name, ac, av, rv);
}

// The owner's result counts only when it also sets handled. A plain 0 without it does not disable
// the command; the question goes on to the enabler registered for the jed.
long updatecommand(t_jed *x, t_symbol *name)
{
    if (x->owner && zgetfn(x->owner, S("updatecommand"))) {
        long handled = 0;
        const long enabled = reinterpret_cast<t_ptr_int>(object_method(x->owner, S("updatecommand"), name, &handled));
        if (handled)
            return enabled;
    }
    return object_commandenabled(x, name);
}

}

void jed_addcommands(t_class *c)
{
    // One row per command: its name, the handler and the enabler. Each is registered with route(),
    // which is what gives the owner the first chance; a command added by other means would not
    // pass through it.
    const struct {
        const char *name;
        method cmd;
        method enabler;
    } commands[] = {
        {"cut", fn_cast<method>(cmd_cut), fn_cast<method>(en_selection)},
        {"copy", fn_cast<method>(cmd_copy), fn_cast<method>(en_selection)},
        {"paste", fn_cast<method>(cmd_paste), fn_cast<method>(en_paste)},
        {"clr", fn_cast<method>(cmd_clr), fn_cast<method>(en_selection)},
        {"selectall", fn_cast<method>(cmd_selectall), fn_cast<method>(en_selectall)},
        {"showinfinder", fn_cast<method>(cmd_showinfinder), fn_cast<method>(en_external)},
        {"openexternaleditor", fn_cast<method>(cmd_openexternaleditor), fn_cast<method>(en_external)},
        {"windsave", fn_cast<method>(cmd_windsave), fn_cast<method>(en_always)},
        {"windsaveas", fn_cast<method>(cmd_windsaveas), fn_cast<method>(en_always)},
        {"undo", fn_cast<method>(cmd_undo), fn_cast<method>(en_undo)},
        {"redo", fn_cast<method>(cmd_redo), fn_cast<method>(en_redo)},
        {"find", fn_cast<method>(cmd_find), fn_cast<method>(en_always)},
        {"findnext", fn_cast<method>(cmd_findnext), fn_cast<method>(en_always)},
        {"findprev", fn_cast<method>(cmd_findprev), fn_cast<method>(en_always)},
    };
    for (const auto &cmd : commands)
        class_addcommand(c, cmd.cmd, cmd.enabler, fn_cast<method>(route), cmd.name);
    class_addmethod(c, fn_cast<method>(updatecommand), "updatecommand", ATOM_PRIVATE, 0);
}

}
