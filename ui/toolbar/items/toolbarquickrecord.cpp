/*
 * Runs one recording at a time for the whole application and shows it in toolbar items. The
 * controller owns a hidden patcher that takes the audio output to a file recorder and reports the
 * elapsed time through a number box. Clicks, the global start and stop calls and the quit task all
 * end in controller_set, which picks the file, switches the recorder and notifies the items. The
 * items then repaint and give a caption from the controller's state. The classes must exist before
 * the controller, which toolbarquickrecord_controller sees to.
 */
#include "ui/toolbar/items/toolbarquickrecord.h"

#include "app/services/extras_menus.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/items/toolbarquickrecord_files.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/sched.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systime.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

// Opening the shipped patcher is the application's; absent in programs without it.
#pragma weak extras_fromname

namespace {

t_class *s_controller_class = nullptr;
t_class *s_item_class = nullptr;
// The one controller, shared by the items, the global calls and the quit task. It stays null until
// toolbarquickrecord_controller is first called, so code that reads it directly tests it.
t_toolbarquickrecord_controller *s_controller = nullptr;

t_object *dsp_object()
{
    return static_cast<t_object *>(gensym("dsp")->s_thing);
}

// Counts as off when no object is bound to the "dsp" symbol.
bool audio_on()
{
    t_object *dsp = dsp_object();
    return dsp && object_attr_getlong(dsp, gensym("attr_dspstate"));
}

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// A null target is skipped, so callers can pass the recorder or output without a test when its
// class is missing.
void send_int(t_object *o, long v)
{
    if (!o)
        return;
    t_atom a;
    atom_setlong(&a, v);
    object_method_typed(o, _sym_int, 1, &a, nullptr);
}

// A box whose class is missing holds a placeholder that understands no
// message: told each start and stop, it would post an error every time.
t_object *object_of(t_object *box)
{
    return box && !jbox_get_bogus(box) ? jbox_get_object(box) : nullptr;
}

// A missing end drops this one connection; the others in build_patcher are still made.
void connect(t_object *patcher, t_object *from, long outlet, t_object *to, long inlet)
{
    if (!from || !to)
        return;
    t_atom a[4];
    atom_setobj(a, from);
    atom_setlong(a + 1, outlet);
    atom_setobj(a + 2, to);
    atom_setlong(a + 3, inlet);
    object_method_typed(patcher, gensym("connect"), 4, a, nullptr);
}

// Sound goes from adoutput~ to the recorder's two inlets. The time goes from the recorder through
// number~ to the flonum box, which the controller watches.
void build_patcher(t_toolbarquickrecord_controller *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "@defrect 0 0 100 100 @isolateaudio 1 @title qr @toolbarid \"\"");
    // Made with no patcher loading, so that it has no parent.
    t_symbol *loading = gensym("#P");
    // The binding of "#P" is put back right after the creation and before its result is tested, so
    // a failure does not leave it cleared.
    void *was = loading->s_thing;
    loading->s_thing = nullptr;
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    loading->s_thing = static_cast<t_object *>(was);
    if (x->patcher)
        attr_args_process(x->patcher, ac, av);
    sysmem_freeptr(av);
    // The pointers stay null, so the next start tries to build the patcher again.
    if (!x->patcher)
        return;
    t_object *a = newobject_sprintf(x->patcher, "@zovclass newobj @text adoutput~");
    t_object *r = newobject_sprintf(x->patcher, "@zovclass newobj @text \"sfrecord~ 2 @beginramp 20 @endramp 10\"");
    t_object *d = newobject_sprintf(x->patcher, "@zovclass newobj @text dac~");
    t_object *n = newobject_sprintf(x->patcher, "@zovclass number~ @interval 200");
    t_object *f = newobject_sprintf(x->patcher, "@zovclass flonum");
    // Each of these is null when the box could not be made or holds a placeholder; later uses test
    // for that.
    x->recorder = object_of(r);
    x->output = object_of(d);
    x->timeBox = object_of(f);
    if (x->timeBox)
        object_attach_byptr_register(x, x->timeBox, _sym_nobox);
    connect(x->patcher, a, 0, r, 0);
    connect(x->patcher, a, 1, r, 1);
    connect(x->patcher, r, 0, n, 0);
    connect(x->patcher, n, 1, f, 0);
}

// Called directly by toolbarquickrecord_controller, as the class is registered without a
// constructor.
void *controller_new()
{
    auto *x = static_cast<t_toolbarquickrecord_controller *>(object_alloc(s_controller_class));
    if (!x)
        return nullptr;
    x->patcher = x->recorder = x->output = x->timeBox = nullptr;
    x->time = 0;
    x->recording = 0;
    x->lastFile = nullptr;
    // The recording patcher waits for the first recording: its audio classes
    // may be missing, and a start the user did not ask for posts nothing.
    object_register(_sym_nobox, symbol_unique(), x);
    return x;
}

// Detaches from the box before freeing the patcher that contains it, so that the box's end sends
// no notification to a controller being freed.
void controller_free(t_toolbarquickrecord_controller *x)
{
    if (x->timeBox)
        object_detach_byptr(x, x->timeBox);
    if (x->patcher)
        object_free(x->patcher);
    if (x->lastFile)
        object_free(x->lastFile);
}

// Run through defer_low, so the items are told later and not from within the number box's own
// notification.
void tell_clients_time(t_toolbarquickrecord_controller *x, t_symbol *, long, t_atom *)
{
    object_notify(x, gensym("qr_time"), nullptr);
}

// Starts or stops. A start settles the sample type and the file before the recorder gets its 1; a
// stop just sends the zeros and clears the time. It does not test whether a recording already
// runs: callers toggle or stop first.
void controller_set(t_toolbarquickrecord_controller *x, long on)
{
    // Built at the first start and kept for the later ones.
    if (on && !x->patcher)
        build_patcher(x);
    if (on) {
        const short folder = quickrecord_folder();
        t_object *app = application();
        t_atom type;
        atom_setsym(&type, quickrecord_sampletype(app ? object_attr_getlong(app, gensym("toolbarquickrecord_format"))
                                                      : 0));
        if (x->recorder)
            object_method_typed(x->recorder, gensym("samptype"), 1, &type, nullptr);
        t_datetime now{};
        systime_datetime(&now);
        // The last name is passed along because its file may not be on disk yet when a new
        // recording starts within the same second.
        const std::string name =
            quickrecord_filename(now, folder, x->lastFile ? string_getptr(x->lastFile) : std::string());
        char full[MAX_PATH_CHARS] = "";
        path_topotentialname(folder, name.c_str(), full, 0);
        // The old name can go now that the new one has been chosen against it.
        if (x->lastFile)
            object_free(x->lastFile);
        x->lastFile = string_new(name.c_str());
        t_atom path;
        atom_setsym(&path, gensym(full));
        if (x->recorder)
            object_method_typed(x->recorder, gensym("open"), 1, &path, nullptr);
    }
    send_int(x->recorder, on ? 1 : 0);
    send_int(x->output, on ? 1 : 0);
    // Set before the notification, because the items read recording and time when they answer it.
    x->recording = on ? 1 : 0;
    if (!on)
        x->time = 0;
    object_notify(x, gensym(on ? "qr_begin" : "qr_end"), nullptr);
}

void controller_stop(t_toolbarquickrecord_controller *x)
{
    controller_set(x, 0);
}

void controller_notify(t_toolbarquickrecord_controller *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (!x->timeBox || sender != x->timeBox)
        return;
    // The box is going away: forgetting it keeps controller_free from detaching from a dead
    // object.
    if (msg == _sym_free) {
        x->timeBox = nullptr;
        return;
    }
    if (msg != gensym("modified"))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_getvalueof(x->timeBox, &ac, &av) == ERR_NONE && ac > 0)
        x->time = atom_getfloat(av);
    // The value comes in allocated atoms, which are freed even when the call failed or gave none.
    if (av)
        sysmem_freeptr(av);
    defer_low(x, fn_cast<method>(tell_clients_time), nullptr, 0, nullptr);
}

void quit_task(void *)
{
    if (s_controller && s_controller->recording)
        controller_stop(s_controller);
}

// ---- the toolbar item ----

void *item_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    // Asked for first, as this also makes the classes: s_item_class is set by the time the item is
    // allocated.
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    auto *x = static_cast<t_toolbarquickrecord *>(object_alloc(s_item_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->caption[0] = 0;
    if (c)
        object_attach_byptr_register(x, c, _sym_nobox);
    return x;
}

// Undoes the attachment made in item_new, so the controller no longer notifies this item.
void item_free(t_toolbarquickrecord *x)
{
    if (s_controller)
        object_detach_byptr(x, s_controller);
}

void item_createcomponent(t_toolbarquickrecord *x, juce::Component **out)
{
    x->component = new ToolbarQuickRecordComponent(x->owner, &x->ob, x->control);
    *out = x->component;
}

// Before createcomponent there is nothing to repaint, so early messages are dropped.
void item_notify(t_toolbarquickrecord *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (sender != s_controller || !x->component)
        return;
    if (msg == gensym("qr_begin") || msg == gensym("qr_end") || msg == gensym("qr_time")) {
        x->component->repaint();
        if (x->owner)
            x->owner->dialValueChanged();
    }
}

void item_getcaptioninfo(t_toolbarquickrecord *x, char **out)
{
    // Not recording: the control's label.
    if (!s_controller || !s_controller->recording)
        return;
    const std::string text = quickrecord_caption(s_controller->time, audio_on());
    // The caller gets a pointer into the item, so the text lasts until the next call or the item's
    // end. It is cut to 255 bytes and a terminating zero.
    std::snprintf(x->caption, sizeof x->caption, "%s", text.c_str());
    *out = x->caption;
}

// The order of the entries is the index that item_captionmenu switches on; change both together. A
// disabled entry keeps its place, so the indices do not move.
void item_enumcaptionmenu(t_toolbarquickrecord *, t_symbol *, long *count, t_atom **atoms)
{
    const bool copyable = s_controller && s_controller->lastFile;
    const char *entries[] = {"Show Recordings Folder", "Copy Last Recording Path to Clipboard", "Open Quickrecord",
                             "Settings"};
    *count = 4;
    *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 4));
    for (int i = 0; i < 4; ++i) {
        // The mark of a disabled entry goes before its translation.
        const std::string text = std::string(i == 1 && !copyable ? "-" : "") + str_tr(entries[i]);
        atom_setsym(*atoms + i, gensym(text.c_str()));
    }
}

void item_captionmenu(t_toolbarquickrecord *, long index)
{
    switch (index) {
    case 0: {
        const short folder = quickrecord_folder();
        // The workspace object serves this one call and is freed at once.
        if (auto *workspace = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("workspace"), 0, nullptr))) {
            object_method(workspace, gensym("revealinfinder"), reinterpret_cast<void *>(t_ptr_int(folder)), "");
            object_free(workspace);
        }
        break;
    }
    case 1: {
        // Tested again here, so the choice does nothing without a recording, whatever the menu
        // showed.
        if (!s_controller || !s_controller->lastFile)
            break;
        char full[MAX_PATH_CHARS] = "";
        // Only the file's name is kept, so the full path is put together again from the folder.
        if (path_topathname(quickrecord_folder(), string_getptr(s_controller->lastFile), full) != 0)
            break;
        const std::string text = mayquote(full);
        if (auto *clipboard = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("clipboard"), 0, nullptr))) {
            // The size counts the bytes of the text without its terminating zero.
            object_method(clipboard, gensym("setdata"), reinterpret_cast<void *>(t_ptr_int(text.size())),
                          reinterpret_cast<void *>(t_ptr_int(1)), text.c_str());
            object_free(clipboard);
        }
        break;
    }
    case 2:
        // A weak symbol has a null address in programs that do not define it, so the test must
        // precede the call.
        if (extras_fromname)
            extras_fromname(gensym("Quickrecord.zovpat"));
        break;
    case 3:
        if (t_object *app = application())
            object_method(app, gensym("preferences"), gensym_tr("Recording"));
        break;
    default:
        break;
    }
}

}

// Minutes do not roll over into hours. 754321 ms gives 12 minutes and 754 % 60 = 34 seconds,
// "12:34"; a full hour gives "60:00".
std::string quickrecord_caption(double ms, bool audioOn)
{
    if (!audioOn)
        return str_tr("Waiting to Record");
    const long whole = static_cast<long>(ms);
    char minutes[24], seconds[8];
    std::snprintf(minutes, sizeof minutes, "%02ld", whole / 60000);
    std::snprintf(seconds, sizeof seconds, "%02ld", (whole / 1000) % 60);
    // The translation places the minutes and the seconds; it is no format of its own.
    std::string text = str_tr("Recording %02d:%02d");
    // The first pass replaces the first placeholder with the minutes, so the second pass finds the
    // one for the seconds. A translation with fewer placeholders just leaves a part out.
    for (const char *part : {minutes, seconds})
        if (const size_t at = text.find("%02d"); at != std::string::npos)
            text.replace(at, 4, part);
    return text;
}

// Makes the classes first, since controller_new allocates from s_controller_class. If the
// allocation fails the result is null, and the next call tries again.
t_toolbarquickrecord_controller *toolbarquickrecord_controller(void)
{
    toolbarquickrecord_initclass();
    if (!s_controller)
        s_controller = static_cast<t_toolbarquickrecord_controller *>(controller_new());
    return s_controller;
}

// Shrinks from 7.5 to 6 at phase 3 and grows back; six phases of 240 ms make a pulse of 1440 ms.
// In other states the radius stays at 7.5.
float ToolbarQuickRecordComponent::radiusOf(bool recording, bool audioOn, int phase)
{
    static const float pulse[6] = {7.5f, 7.0f, 6.5f, 6.0f, 6.5f, 7.0f};
    return recording && audioOn ? pulse[phase % 6] : 7.5f;
}

// While sound is recorded the dot is hidden and the radius pulses instead. Waiting for audio, it
// shows in phases 0 to 3 and hides in 4 and 5: 960 ms on, 480 ms off.
bool ToolbarQuickRecordComponent::dotShown(bool recording, bool audioOn, int phase)
{
    if (!recording)
        return true;
    // Waiting for audio: the dot blinks.
    return !audioOn && phase % 6 <= 3;
}

// Clicks with Ctrl, Command, Alt or the right button do not toggle the recording.
void ToolbarQuickRecordComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!isEnabled() || e.mods.isCtrlDown() || e.mods.isCommandDown() || e.mods.isAltDown() ||
        e.mods.isRightButtonDown())
        return;
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    if (!c)
        return;
    controller_set(c, c->recording ? 0 : 1);
    repaint();
    if (item)
        item->dialValueChanged();
}

void ToolbarQuickRecordComponent::timerCallback()
{
    phase = (phase + 1) % 6;
    repaint();
}

// Also keeps the timer in step with the state, since a recording may start or stop through the
// global calls, and the repaint from item_notify leads here.
void ToolbarQuickRecordComponent::paint(juce::Graphics &g)
{
    const bool recording = s_controller && s_controller->recording;
    if (!recording)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(kPhaseMs);
    const bool audio = audio_on();
    juce::Colour on, off;
    getEnabledColors(on, off);
    t_object *app = application();
    // The preference changes the colour just while sound is really being recorded, not while
    // waiting for audio.
    if (recording && audio && app && object_attr_getlong(app, gensym("toolbarquickrecord_redbutton")))
        jcolor_getjucecolor(gensym("toolbar_badge"), off);
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float r = radiusOf(recording, audio, phase);
    g.setColour(off);
    g.fillEllipse(centre.x - r, centre.y - r, 2 * r, 2 * r);
    if (dotShown(recording, audio, phase)) {
        juce::Colour background;
        jcolor_getjucecolor(
            gensym(isToolbarWindowActive() ? "toolbar_background_active" : "toolbar_background_inactive"), background);
        // Painted in the window's background colour, the dot looks like a hole in the button.
        g.setColour(background);
        g.fillEllipse(centre.x - 2, centre.y - 2, 4, 4);
    }
}

extern "C" {

// s_item_class is set after both classes are registered and guards them together, so the quit task
// is installed once too.
void toolbarquickrecord_initclass(void)
{
    if (s_item_class)
        return;
    t_class *c = class_new("toolbarquickrecord_controller", nullptr, fn_cast<method>(controller_free),
                           sizeof(t_toolbarquickrecord_controller), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(controller_set), "set", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(controller_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_controller_class = c;
    t_class *k = class_new("toolbarquickrecord", fn_cast<method>(item_new), fn_cast<method>(item_free),
                           sizeof(t_toolbarquickrecord), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(item_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(item_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(item_getcaptioninfo), "getcaptioninfo", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(item_enumcaptionmenu), "enumcaptionmenu", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(item_captionmenu), "captionmenu", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, k);
    s_item_class = k;
    quittask_install(fn_cast<method>(quit_task), nullptr);
}

long zov_startglobalrecord(void)
{
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    if (!c)
        return 0;
    // Stopping first ends the old recording with its own "qr_end" and sets the time back to 0,
    // which a start does not do.
    if (c->recording)
        controller_stop(c);
    controller_set(c, 1);
    return 0;
}

long zov_stopglobalrecord(void)
{
    // This may make the controller, but not the recording patcher, which waits for a start.
    t_toolbarquickrecord_controller *c = toolbarquickrecord_controller();
    if (c && c->recording)
        controller_stop(c);
    return 0;
}

}
