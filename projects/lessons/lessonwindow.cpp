/*
 * Runs the window that guides one lesson: a locked patcher whose boxes show heading, media, step
 * controls and comment. lessonwindow_new builds the patcher, then its boxes, then the view, then
 * starts the clock and defers the first step. A clock tick sets a qelem, which reads the play
 * state and updates the controls, while mouse messages from the boxes and changes of the view
 * arrive in the notify method. The window holds a reference on its lesson, owns its patcher, only
 * watches the work patcher and the view, and is freed when the work patcher is.
 */
#include "projects/lessons/lessonwindow_record.h"

#include "projects/lessons/lessondesc.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/loader.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/obex.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace {

// Null until lessonwindow_initclass has run; lessonwindow_new registers the class itself if need
// be.
t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

// A name as one atom of creation text: quoted when it holds blanks.
std::string quoted(const char *s)
{
    std::string t = s ? s : "";
    // A plain word passes unchanged. An empty or null name becomes a pair of quotes, as otherwise
    // the next word of the creation text would be taken for its value.
    if (t.find_first_of(" \t\"") == std::string::npos && !t.empty())
        return t;
    std::string out = "\"";
    // Quotes inside the name get a backslash so that they do not end the text early.
    for (char c : t)
        out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

void place(t_object *box, double x, double y, double w, double h)
{
    // Which boxes exist depends on the lesson, so a missing one is skipped here and
    // lessonwindow_resized can place them all without asking.
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

void lessonwindow_tick(t_lessonwindow *x)
{
    // The clock fires once per setting, so each tick sets the next, 100 ms on. The work itself
    // goes to the qelem, which runs at low priority on the main thread, where boxes may be
    // changed.
    clock_fdelay(x->ticker, 100);
    qelem_set(x->poller);
}

void lessonwindow_qfn(t_lessonwindow *x)
{
    // The state is read before the display is updated, the same order as in lessonwindow_start.
    lessonwindow_readplaystate(x);
    lessonwindow_updateplaystate(x);
    lessonwindow_updatetime(x);
    lessonwindow_checkautostop(x);
}

void lessonwindow_makepatcher(t_lessonwindow *x)
{
    // The first position and size; lessonwindow_resized later overwrites it with the view's own
    // rectangle.
    x->rect = t_rect{600, 100, 250, 600};
    // A dark grey, handed in as the starting value for the theme colour.
    t_jrgba bg{0.2, 0.2, 0.2, 1};
    jcolor_getcolor(S("browser_background"), &bg, nullptr);
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title Lesson @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid lessonwindow",
                                         x->rect.x, x->rect.y, x->rect.width, x->rect.height, bg.red, bg.green,
                                         bg.blue, bg.alpha);
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary was made here and is freed here, whether or not the patcher came about.
    object_free(d);
    if (!x->patcher)
        return;
    // Locked and without scroll bars, as the boxes are placed by lessonwindow_resized to fit the
    // window.
    jpatcher_set_locked(x->patcher, 1);
    object_attr_setlong(x->patcher, S("enablehscroll"), 0);
    object_attr_setlong(x->patcher, S("enablevscroll"), 0);
}

t_object *button(t_lessonwindow *x, const char *file, const char *hint)
{
    // The hint is quoted because hints such as "Previous Step" hold blanks; the file name is not,
    // so it must be a single word. The box starts out of sight until lessonwindow_resized places
    // it.
    return newobject_sprintf(x->patcher,
                             "@zovclass svgcolor @draggable 0 @filename %s @patching_rect -100 -100 1 1 @hint %s",
                             file, quoted(hint).c_str());
}

void lessonwindow_makeobjects(t_lessonwindow *x)
{
    if (!x->patcher)
        return;
    // Font names often hold blanks, so the name is quoted once for all the labels.
    const std::string font = quoted(systemfontname());
    x->heading = newobject_sprintf(x->patcher,
                                   "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 14 @fontname %s @text \"\"",
                                   font.c_str());
    // Linked to the named colour rather than given a fixed value.
    if (t_object *o = lessonwindow_boxobject(x->heading))
        jcolor_linkcolor(o, S("zovwindow_posttext"), S("textcolor"));
    // A lesson without steps shows its heading alone.
    if (x->lesson->stepcount == 0)
        return;
    x->steplabel = newobject_sprintf(
        x->patcher, "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname %s @text \"\"", font.c_str());
    x->commentlabel = newobject_sprintf(
        x->patcher, "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname %s @text \"\"", font.c_str());
    // A lesson with a movie gets the player and its controls. Otherwise the media box is a "veza"
    // and there is no scrubber, play button, replay button or time label, so their pointers must
    // be expected to be null elsewhere.
    if (x->lesson->hasmovie) {
        x->scrubber = newobject_sprintf(x->patcher, "@zovclass scrubber @patching_rect -100 -100 10 10");
        t_jrgba range{1, 1, 1, 0.3};
        jcolor_getcolor(S("lesson_range"), &range, nullptr);
        // This slider only displays: it ignores clicks, and lessonwindow_resized gives it the same
        // rectangle as the scrubber, which takes the mouse.
        x->scrubrange = newobject_sprintf(x->patcher,
                                          "@zovclass rslider @bgcolor 0 0 0 0 @color %.2f %.2f %.2f %.2f "
                                          "@patching_rect -100 -100 1 1 @ignoreclick 1 @min 0 @size 200 "
                                          "@hint \"Scrub Video\"",
                                          range.red, range.green, range.blue, range.alpha);
        x->prevbutton = button(x, "rewind.svg", "Previous Step");
        x->nextbutton = button(x, "ffwd.svg", "Next Step");
        x->playbutton = button(x, "roundplay.svg", "Play / Pause");
        x->replaybutton = button(x, "replay.svg", "Replay");
        // hasmovie must mean that movie is set, as its name is read without a test.
        x->media = newobject_sprintf(x->patcher,
                                     "@zovclass imovie @patching_rect -100 -100 10 10 @name %s @border 0 @autofit 1",
                                     quoted(x->lesson->movie->s_name).c_str());
        x->timelabel = newobject_sprintf(x->patcher,
                                         "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 12 @fontname %s "
                                         "@text \"\" @textcolor 1 1 1 1 @textjustification 2",
                                         font.c_str());
    } else {
        x->prevbutton = button(x, "backarrow.svg", "Previous Step");
        x->nextbutton = button(x, "fwdarrow.svg", "Next Step");
        x->media = newobject_sprintf(x->patcher, "@zovclass veza @patching_rect -100 -100 10 10");
        // An empty intro loads nothing; the symbol itself must not be null.
        if (x->lesson->htmlintro->s_name[0])
            lessonwindow_loadurl(&x->ob, x->lesson->htmlintro);
    }
    if (t_object *o = lessonwindow_boxobject(x->steplabel))
        jcolor_linkcolor(o, S("zovwindow_posttext"), S("textcolor"));
    if (t_object *o = lessonwindow_boxobject(x->commentlabel))
        jcolor_linkcolor(o, S("toolbar_enabled_off"), S("textcolor"));
    // Attached to the objects inside the boxes, not to the boxes, so the notify method compares
    // senders the same way. Controls this lesson lacks are null and skipped.
    for (t_object *b : {x->scrubber, x->prevbutton, x->nextbutton, x->playbutton, x->replaybutton})
        if (t_object *o = lessonwindow_boxobject(b))
            object_attach_byptr_register(x, o, _sym_nobox);
}

void lessonwindow_start(t_lessonwindow *x)
{
    clock_fdelay(x->ticker, 0);
    // The length used when there is no movie box to ask.
    x->duration = 100;
    if (x->lesson->hasmovie)
        if (t_object *m = lessonwindow_boxobject(x->media)) {
            double d = 0;
            object_method(m, S("getdurationms"), &d);
            x->duration = d;
        }
    x->shownplaying = 255;
    x->shownposition = -1;
    // A last step with stop -1 runs to the end: a 5000 ms movie gives 4999. The value is written
    // into the lesson, so it stays there after this window has gone.
    if (!x->lesson->steps->empty() && x->lesson->steps->back().stop == -1)
        x->lesson->steps->back().stop = x->duration - 1;
    lessonwindow_readplaystate(x);
    lessonwindow_updateplaystate(x);
    lessonwindow_updatetime(x);
}

void lessonwindow_deferredstep(t_lessonwindow *x)
{
    // Run through defer_low, so the first step is shown only after lessonwindow_new has returned.
    lessonwindow_updateforstep(x);
}

void lessonwindow_initializecontent(t_lessonwindow *x)
{
    lessonwindow_settext(x->heading, x->lesson->description->c_str());
    // Lessons without a movie have neither of these buttons; lessonwindow_remap skips a null box.
    lessonwindow_remap(x->replaybutton, "remap_off", true, "patcherbrowser_results_textcolor");
    lessonwindow_remap(x->playbutton, "remap_off", true, "lesson_button_background");
    // Set before the deferral, so the queued call finds the first step chosen.
    x->stepindex = 0;
    defer_low(x, M(lessonwindow_deferredstep), nullptr, 0, nullptr);
}

void lessonwindow_free(t_lessonwindow *x)
{
    if (x->steppopup) {
        // Detached before it is freed, so that its end does not come back here as a notification.
        object_detach_byptr(x, x->steppopup);
        object_free(x->steppopup);
        x->steppopup = nullptr;
    }
    // The clock goes before the qelem, because a tick sets the qelem.
    if (x->ticker)
        object_free(x->ticker);
    if (x->poller)
        qelem_free(x->poller);
    x->ticker = nullptr;
    x->poller = nullptr;
    // The work patcher and the view are only let go of, not freed.
    if (x->workpatcher)
        object_detach_byptr(x, x->workpatcher);
    if (x->view)
        object_detach_byptr(x, x->view);
    if (x->patcher) {
        // The pointer is cleared first, so code reached while the patcher is being freed finds
        // none.
        t_object *p = x->patcher;
        x->patcher = nullptr;
        object_free(p);
    }
    if (x->lesson) {
        // The lesson may already point to no window or another one, so only a link to this window
        // is cleared. The reference is given back last, as the lesson may end with it.
        if (x->lesson->window == &x->ob)
            x->lesson->window = nullptr;
        object_release(&x->lesson->ob);
    }
}

void lessonwindow_notify(t_lessonwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free) {
        if (sender == x->workpatcher) {
            // The end of the work patcher ends this window. The lesson's links are cleared before
            // its listeners are told, and this window's reference keeps the lesson alive
            // meanwhile. The window's own pointers are nulled so that lessonwindow_free does not
            // detach them again. object_free comes last, and x must not be touched after it.
            t_lesson *l = x->lesson;
            if (x->view)
                object_detach_byptr(x, x->view);
            x->view = nullptr;
            object_detach_byptr(x, x->workpatcher);
            l->workpatcher = l->workview = l->window = nullptr;
            lesson_notifychanged(l);
            x->workpatcher = x->ownerview = nullptr;
            object_free(x);
        } else if (sender == x->steppopup) {
            x->steppopup = nullptr;
        } else if (sender == x->view) {
            x->view = nullptr;
        }
        return;
    }
    if (msg == S("attr_modified") && sender == x->view && data) {
        // A new size or the view's becoming visible calls for a fresh layout; other attributes are
        // ignored.
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == S("rect") || name == S("visible"))
            lessonwindow_resized(&x->ob);
        return;
    }
    // Boxes this lesson does not have are null and match no sender.
    const auto is = [&](t_object *box) { return box && sender == lessonwindow_boxobject(box); };
    // The buttons act on release, so a press alone does nothing.
    if (msg == S("mouseup")) {
        if (is(x->prevbutton))
            lessonwindow_prev(x);
        else if (is(x->playbutton))
            lessonwindow_playpause(x);
        else if (is(x->nextbutton))
            lessonwindow_next(x);
        else if (is(x->replaybutton))
            lessonwindow_replay(x);
    }
    // The scrubber needs the whole gesture, so press, drag and release are passed on with the
    // message that tells them apart.
    if ((msg == S("mousedown") || msg == S("mousedrag") || msg == S("mouseup")) && is(x->scrubber))
        lessonwindow_scrub(x, msg);
}

t_object *lessonwindow_makepatcherview(t_lessonwindow *x, long flag)
{
    // The window watches one view at a time. The earlier one is let go of, not freed.
    if (x->view) {
        object_detach_byptr(x, x->view);
        x->view = nullptr;
    }
    if (!x->patcher)
        return nullptr;
    t_object *v = patcherview_new_of(x->patcher, flag != 0);
    if (!v)
        return nullptr;
    x->view = v;
    // Attached so that the view's size changes and its end reach the notify method.
    object_attach_byptr_register(x, v, _sym_nobox);
    object_attr_setobj(v, S("owner"), &x->ob);
    // The work patcher refers to the view without owning it.
    if (x->workpatcher)
        object_obex_storeflags(x->workpatcher, S("##lessonview##"), v, CONTAINER_FLAG_REF);
    return v;
}

long lessonwindow_updatecommand(t_lessonwindow *x, t_symbol *cmd, long *enabled)
{
    // The out value is 1 for any command; the answer of object_commandenabled is the return value.
    if (enabled)
        *enabled = 1;
    return object_commandenabled(x, cmd);
}

long autostop_command(t_lessonwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    // A switch: each call turns it over, from the "on" that lessonwindow_new sets.
    x->autostop = !x->autostop;
    return 1;
}

// The menu item's check mark follows the switch.
long autostop_enabler(t_lessonwindow *x, t_symbol *)
{
    jmenu_command_setstate(S("autostop"), x->autostop ? 1 : 0);
    return 1;
}

long related_command(t_lessonwindow *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

long related_enabler(t_lessonwindow *, t_symbol *)
{
    return 0;
}

long showanswer_command(t_lessonwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    // Tested here as well as in the enabler, so a command sent without asking first does no harm.
    if (!x->lesson->endpatcher)
        return 0;
    nameload_unique(x->lesson->endpatcher->s_name, 0, nullptr, 1, 1);
    return 1;
}

long showanswer_enabler(t_lessonwindow *x, t_symbol *)
{
    return x->lesson->endpatcher ? 1 : 0;
}

void lessonwindow_caption(t_lessonwindow *, t_symbol *cmd, long shown, t_symbol **out)
{
    // For other commands *out is left as it was, so the caller's own caption stands.
    if (cmd != S("lessonbrowser") || !out)
        return;
    *out = S(str_tr(shown ? "Hide Lesson" : "Show Lesson"));
}

} // namespace

t_object *lessonwindow_boxobject(t_object *box)
{
    // Null in, null out: callers can pass boxes that this lesson never had and test only the
    // result.
    return box ? jbox_get_object(box) : nullptr;
}

void lessonwindow_settext(t_object *box, const char *text)
{
    t_object *o = lessonwindow_boxobject(box);
    if (!o)
        return;
    t_atom a;
    // The text goes as one symbol, so its blanks do not split it into several atoms.
    atom_setsym(&a, S(text));
    object_method_typed(o, S("set"), 1, &a, nullptr);
}

void lessonwindow_remap(t_object *box, const char *message, bool fromblack, const char *colour)
{
    t_object *o = lessonwindow_boxobject(box);
    if (!o)
        return;
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(S(colour), &c, nullptr);
    // The message takes eight numbers, the colour to replace and then its replacement, both as
    // red, green, blue, alpha. With fromblack the first four are 0 0 0 1, otherwise 1 1 1 1.
    const double v = fromblack ? 0 : 1;
    t_atom av[8];
    atom_setfloat(av, v);
    atom_setfloat(av + 1, v);
    atom_setfloat(av + 2, v);
    atom_setfloat(av + 3, 1);
    atom_setfloat(av + 4, c.red);
    atom_setfloat(av + 5, c.green);
    atom_setfloat(av + 6, c.blue);
    atom_setfloat(av + 7, c.alpha);
    object_method_typed(o, S(message), 8, av, nullptr);
}

extern "C" {

void lessonwindow_initclass(void)
{
    if (s_class)
        return;
    // No constructor is given: instances come from object_alloc in lessonwindow_new, which fills
    // the fields itself.
    t_class *c = class_new("lessonwindow", nullptr, M(lessonwindow_free), sizeof(t_lessonwindow), nullptr, 0);
    class_addmethod(c, M(lessonwindow_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, M(lessonwindow_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, M(lessonwindow_makepatcherview), "makepatcherview", ATOM_PRIVATE, 0);
    class_addcommand(c, M(autostop_command), M(autostop_enabler), nullptr, "autostop");
    class_addcommand(c, M(related_command), M(related_enabler), nullptr, "lesson_related");
    class_addcommand(c, M(showanswer_command), M(showanswer_enabler), nullptr, "showanswer");
    class_addmethod(c, M(lessonwindow_caption), "caption", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("view", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessonwindow, view))));
    class_addattr(c, attr_offset_new("ownerpatcherview", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessonwindow, ownerview))));
    class_register(_sym_nobox, c);
    s_class = c;
    S("getplaystate");
    S("lessonbrowser");
    // lessonwindow_makeobjects creates a "scrubber" box, so that class must be registered before
    // the first window is built.
    scrubber_initclass();
    lessondesc_initclass();
}

t_object *lessonwindow_new(t_lesson *lesson, t_object *firstview)
{
    if (!s_class)
        lessonwindow_initclass();
    auto *x = static_cast<t_lessonwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->lesson = lesson;
    // Keeps the lesson alive as long as the window; lessonwindow_free gives the reference back.
    object_retain(&lesson->ob);
    x->autostop = true;
    x->notstarted = true;
    x->completed = false;
    x->ticker = clock_new(x, M(lessonwindow_tick));
    x->poller = qelem_new(x, M(lessonwindow_qfn));
    // Without a first view there is no work patcher, and so nothing whose end would close this
    // window.
    x->workpatcher = firstview ? object_attr_getobj(firstview, S("patcher")) : nullptr;
    if (x->workpatcher)
        object_attach_byptr_register(x, x->workpatcher, _sym_nobox);
    // The order matters: the boxes need the patcher, the view shows the patcher, and
    // lessonwindow_start asks the media box for its length.
    lessonwindow_makepatcher(x);
    x->ownerview = firstview;
    lessonwindow_makeobjects(x);
    lessonwindow_makepatcherview(x, 1);
    if (firstview) {
        object_method(firstview, S("getholder"));
        object_attr_setobj(firstview, S("captionowner"), &x->ob);
    }
    lessonwindow_start(x);
    lessonwindow_initializecontent(x);
    return &x->ob;
}

void lessonwindow_resized(t_object *ob)
{
    auto *x = reinterpret_cast<t_lessonwindow *>(ob);
    if (!x->view)
        return;
    object_attr_get_rect(x->view, S("rect"), &x->rect);
    const double W = x->rect.width, H = x->rect.height;
    place(x->heading, 0, 0, W, 36);
    // The proportions used for pages, and for movies whose size is not known.
    double mw = 640, mh = 800;
    if (x->lesson->hasmovie)
        if (t_object *m = lessonwindow_boxobject(x->media)) {
            long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_getvalueof(m, S("moviedim"), &ac, &av) == ERR_NONE && ac >= 2) {
                mw = static_cast<double>(atom_getlong(av));
                mh = static_cast<double>(atom_getlong(av + 1));
            }
            // The atoms were allocated for this call and are the caller's to free.
            sysmem_freeptr(av);
        }
    // Guards the divisions below against a movie that reports no size yet.
    if (mw <= 0 || mh <= 0) {
        mw = 640;
        mh = 800;
    }
    // The media takes the full width at its own proportions. At 250 by 600 with 640 by 800 media,
    // f is 312.5, which leaves 251.5 below it.
    double f = mh * W / mw, mediawidth = W;
    // 98 is the least room kept below the media: 24 for the labels, 50 for the controls and 24 for
    // the comment. At height 400 only 51.5 would be left, so f becomes 400 - 134 = 266, where 134
    // is the 36 heading plus the 98. A movie is narrowed to match, here to 212; a page keeps the
    // full width.
    if (H - (36 + f) < 98) {
        f = H - 134;
        if (x->lesson->hasmovie)
            mediawidth = f * mw / mh;
    }
    place(x->media, 0, 36, static_cast<long>(mediawidth), f);
    const double y1 = f + 36;
    place(x->steplabel, 0, y1, W / 2, 24);
    place(x->timelabel, W / 2, y1, W / 2, 24);
    const double y2 = y1 + 24;
    // The range lies exactly over the scrubber, so the two rectangles must stay the same.
    place(x->scrubrange, 100, y2 + 8, W - 200, 27);
    place(x->scrubber, 100, y2 + 8, W - 200, 27);
    place(x->prevbutton, 14.5, y2 + 11, 21, 21);
    place(x->nextbutton, W - 85.5, y2 + 11, 21, 21);
    place(x->replaybutton, W - 35.5, y2 + 11, 21, 21);
    place(x->playbutton, 50, y2, 42, 42);
    place(x->commentlabel, 0, y2 + 50, W, H - (y2 + 50));
}

void lessonwindow_closeworkpatcher(t_object *ob)
{
    auto *x = reinterpret_cast<t_lessonwindow *>(ob);
    if (!x->workpatcher)
        return;
    // Marked unchanged first, so that closing does not ask about saving. If the close frees the
    // patcher, the notify method frees this window too, so ob must not be used afterwards.
    jpatcher_set_dirty(x->workpatcher, 0);
    object_method(x->workpatcher, S("wclose"));
}

void lessonwindow_saveworkpatcher(t_object *ob)
{
    auto *x = reinterpret_cast<t_lessonwindow *>(ob);
    // The save goes through the view the window was opened for; without one nothing happens.
    if (x->ownerview)
        object_method(x->ownerview, S("windsaveas"));
}

void lessonwindow_replaylessonvideo(t_object *ob)
{
    auto *x = reinterpret_cast<t_lessonwindow *>(ob);
    // Looks for the step that covers time 0. If there is one, step, position and movie all go back
    // to the start before the display is updated. A negative answer leaves them alone, and only
    // the current step is started again.
    const long step = lessonwindow_stepat(x, 0);
    if (step >= 0) {
        x->stepindex = step;
        x->position = 0;
        if (t_object *m = lessonwindow_boxobject(x->media))
            object_method_float(m, S("pos"), 0, nullptr);
        lessonwindow_updateforstep(x);
    }
    lessonwindow_startstep(x, true);
}

}
