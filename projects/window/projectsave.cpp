// The duplicate-project popup: proposes "<name> Copy" (then " Copy 1",
// " Copy 2" … while the default folder holds that name) and clones the
// project there on the return key.
#include "projects/window/projectsave.h"

#include "core/object/messages/dispatch.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace {

// Runs the popup that asks for a new project name and makes the copy once the name is confirmed.
// projectsave_new creates the object and hands it to the window's frame; after that it is driven
// by the messages registered in projectsave_initclass, up to cleanup, which frees it. The proposed
// name and the clone both take their folder from default_folder. s_disappeared outlives the single
// popup and decides whether the next one may open. projectsave_initclass has to run first, because
// projectsave_new allocates from s_class.
struct projectsave {
    t_object ob;
    t_object *owner;
    t_symbol *command;
    t_object *project;
};

t_class *s_class = nullptr;
long long s_disappeared = 0;
constexpr long long k_reopen_ms = 1000;

// The project answers with a number carried in the returned pointer, narrowed to a short here.
// Without a project the result is 0, which projectsave_gettext takes as no folder to search.
short default_folder(projectsave *x)
{
    return x->project ? static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(x->project, gensym("getdefaultpath"))))
                      : 0;
}

// Returns null when refused: if the last popup went at 5000 ms, a call at 5600 fails because 600 <
// 1000, while one at 6000 passes. Without a frame the object is still made, but not shown.
void *projectsave_new(t_object *owner, PatcherFrameComponent *frame, t_symbol *command, t_object *project)
{
    // A click that closed the last popup must not open the next one.
    if (juce::Time::currentTimeMillis() - s_disappeared < k_reopen_ms)
        return nullptr;
    auto *x = static_cast<projectsave *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->command = command;
    x->project = project;
    if (frame)
        frame->showSaveByName(&x->ob);
    return x;
}

void projectsave_free(projectsave *)
{
}

void projectsave_gettext(projectsave *x, const char **text)
{
    // The caller receives a pointer into this one static buffer, so the text holds only until the
    // next call.
    static char name[256];
    t_symbol *own = x->project ? object_attr_getsym(x->project, gensym("name")) : nullptr;
    const char *base = own ? own->s_name : "";
    const short folder = default_folder(x);
    std::snprintf(name, sizeof name, "%s Copy%s", base, "");
    // With "Song Copy" and "Song Copy 1" taken, the loop ends with "Song Copy 2". Folder 0 skips
    // the search and keeps the first proposal.
    for (long n = 1; folder && path_exists(folder, name); ++n) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, " %ld", n);
        std::snprintf(name, sizeof name, "%s Copy%s", base, suffix);
    }
    if (text)
        *text = name;
}

void projectsave_getcmd(projectsave *x, t_symbol **cmd)
{
    if (cmd)
        *cmd = x->command;
}

void projectsave_getcount(projectsave *, long *n)
{
    if (n)
        *n = 1;
}

const char *translated(const char *text)
{
    return str_tr(text);
}

const char *projectsave_description(projectsave *)
{
    return translated("Duplicate Project");
}

const char *projectsave_success(projectsave *)
{
    return translated("Project Duplicated!");
}

// The copy is made on disk and not opened.
void projectsave_returnkey(projectsave *x, const char *typed)
{
    if (!x->project || !typed || !typed[0])
        return;
    const short folder = default_folder(x);
    auto *copy = static_cast<t_object *>(object_method(x->project, gensym("clone"), gensym(typed),
                                                       reinterpret_cast<void *>(t_ptr_int{folder})));
    if (copy)
        object_free(copy);
}

void projectsave_nothing(projectsave *)
{
}

// The time must be in milliseconds on the clock of currentTimeMillis, since projectsave_new
// subtracts it from that.
void projectsave_disappeartime(projectsave *, t_ptr_int when)
{
    s_disappeared = static_cast<long long>(when);
}

// The command's state is reset before the owner is told to update. The object goes last, as owner
// and command are read from it, and must not be used afterwards.
void projectsave_cleanup(projectsave *x)
{
    if (x->command)
        jmenu_command_setstate(x->command, 0);
    if (x->owner)
        object_method(x->owner, gensym("commandupdate"));
    object_free(x);
}

void projectsave_notify(projectsave *, t_symbol *, t_symbol *, void *, void *)
{
}

} // namespace

void projectsave_reset(long long disappeared)
{
    s_disappeared = disappeared;
}

extern "C" void projectsave_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("projectsave", fn_cast<method>(projectsave_new), fn_cast<method>(projectsave_free),
                           sizeof(projectsave), nullptr, ATOM_PRIVATE, 0);
    const struct {
        method fn;
        const char *name;
    } methods[] = {
        {fn_cast<method>(projectsave_gettext), "gettext"},
        {fn_cast<method>(projectsave_getcmd), "getcmd"},
        {fn_cast<method>(projectsave_getcount), "getcount"},
        {fn_cast<method>(projectsave_description), "savebynamedescriptionstring"},
        {fn_cast<method>(projectsave_success), "savebynamesuccessstring"},
        {fn_cast<method>(projectsave_returnkey), "savebynamereturnkey"},
        {fn_cast<method>(projectsave_nothing), "savebynamefocuslost"},
        {fn_cast<method>(projectsave_nothing), "editclicked"},
        {fn_cast<method>(projectsave_disappeartime), "disappeartime"},
        {fn_cast<method>(projectsave_cleanup), "cleanup"},
        {fn_cast<method>(projectsave_notify), "notify"},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    // Set last; the test at the top makes a second call do nothing.
    s_class = c;
}
