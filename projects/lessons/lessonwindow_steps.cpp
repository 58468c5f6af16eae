// The lesson window's steps: which step the video is in, the displays that
// follow it, the transport and the scrub bar.
#include "projects/lessons/lessonwindow_record.h"

#include "projects/calendar/calendar.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Interning gives one pointer per text, which is why messages can be compared with == further
// down, as in msg == S("mousedown").
t_symbol *S(const char *s)
{
    return gensym(s);
}

const std::vector<t_lessonstep> &steps(const t_lessonwindow *x)
{
    return *x->lesson->steps;
}

// Null when stepindex lies outside the step list, so callers test the result. The pointer belongs
// to the index of the moment: after stepindex changes, call it again, as lessonwindow_prev does.
const t_lessonstep *current(const t_lessonwindow *x)
{
    const auto &s = steps(x);
    if (x->stepindex < 0 || x->stepindex >= static_cast<long>(s.size()))
        return nullptr;
    return &s[static_cast<size_t>(x->stepindex)];
}

// Counts by the lesson's stepcount, not by the vector's size; an index past the end also counts as
// last.
bool on_last(const t_lessonwindow *x)
{
    return x->stepindex >= x->lesson->stepcount - 1;
}

t_object *media(const t_lessonwindow *x)
{
    return lessonwindow_boxobject(x->media);
}

void send(t_object *box, const char *msg)
{
    if (t_object *o = lessonwindow_boxobject(box))
        object_method(o, S(msg));
}

void set_text(t_object *box, const char *text)
{
    lessonwindow_settext(box, text);
}

// A disabled button keeps its place but ignores clicks, and the black of its picture takes the
// pale row colour.
void set_enabled(t_object *box, bool enabled)
{
    t_object *o = lessonwindow_boxobject(box);
    if (!o)
        return;
    object_attr_setlong(o, S("ignoreclick"), enabled ? 0 : 1);
    lessonwindow_remap(box, "remap_off", true,
                       enabled ? "patcherbrowser_results_textcolor" : "patcherbrowser_results_lightrowbg");
}

// The video takes a fraction of its length, not milliseconds. Callers that start from a time
// divide by the duration and guard against a duration of 0.
void pos(t_lessonwindow *x, double fraction)
{
    if (t_object *m = media(x))
        object_method_float(m, S("pos"), static_cast<float>(fraction), nullptr);
}

// The step that contains t becomes current; false when none does.
bool move_to(t_lessonwindow *x, double t)
{
    const long step = lessonwindow_stepat(x, t);
    if (step < 0)
        return false;
    x->stepindex = step;
    x->position = t;
    if (x->duration > 0)
        pos(x, t / x->duration);
    lessonwindow_updateforstep(x);
    return true;
}

void updateplaycolor(t_lessonwindow *x)
{
    t_object *o = lessonwindow_boxobject(x->playbutton);
    if (!o)
        return;
    const t_lessonstep *s = current(x);
    // The button takes the highlight colour when the video stands still and a press would start
    // something: at the very start of the first step, or at the end of a step that is not the
    // last. With a step of 0 to 5000, a pause at 5000 highlights it and a pause at 3000 does not.
    const bool waiting = s && !x->playing && !on_last(x) &&
                         ((x->stepindex == 0 && x->position == steps(x).front().start) || x->position >= s->stop);
    lessonwindow_remap(x->playbutton, "remap_off", false, waiting ? "lesson_play" : "patcherbrowser_results_textcolor");
    object_method_long(o, S("pulsate"), x->notstarted ? 1 : 0, nullptr);
}

// The number l identifies what the popup shows: a step counted from 1, -1 before the start, or
// 1000 at the end of the lesson.
void show_popup(t_lessonwindow *x, long l, const std::string &text)
{
    // The popup itself knows its step, so repeated updates within one step leave it alone. -100
    // stands for no popup and matches none of the numbers passed in.
    const long shown = x->steppopup ? object_attr_getlong(x->steppopup, S("step")) : -100;
    if (shown == l || !x->ownerview || !x->workpatcher)
        return;
    t_rect defrect{};
    object_attr_get_rect(x->workpatcher, S("defrect"), &defrect);
    long drawer = 0;
    object_method(x->ownerview, S("getdrawerwidth"), &drawer);
    if (x->steppopup) {
        t_object *old = x->steppopup;
        // The field is cleared before the old popup is detached and freed, so code that runs
        // during the freeing finds no pointer to a dying object.
        x->steppopup = nullptr;
        object_detach_byptr(x, old);
        object_free(old);
    }
    t_atom av[5];
    atom_setobj(av, x->ownerview);
    atom_setobj(av + 1, &x->ob);
    atom_setlong(av + 2, l);
    atom_setsym(av + 3, S(text.c_str()));
    // The width left beside the drawer: a default width of 1200 with a drawer of 300 gives 900.
    atom_setlong(av + 4, static_cast<t_atom_long>(defrect.width - static_cast<double>(drawer)));
    x->steppopup = static_cast<t_object *>(object_new_typed(_sym_nobox, S("lessondesc"), 5, av));
    if (x->steppopup)
        object_attach_byptr_register(x, x->steppopup, _sym_nobox);
}

} // namespace

// The upper bound is exclusive, so adjoining steps never both claim a time: with steps 0 to 5000
// and 5000 to 9000, 5000 belongs to the second and 9000 to neither. Gaps between steps also give
// -1.
long lessonwindow_stepat(const t_lessonwindow *x, double t)
{
    const auto &s = steps(x);
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].start <= t && t < s[i].stop)
            return static_cast<long>(i);
    return -1;
}

// Copies the video's state into the record. A page lesson is never playing and stays at position
// 0; a video lesson whose box holds no object is not playing but keeps its last position.
void lessonwindow_readplaystate(t_lessonwindow *x)
{
    x->playing = false;
    x->position = x->lesson->hasmovie ? x->position : 0;
    if (!x->lesson->hasmovie)
        return;
    t_object *m = media(x);
    if (!m)
        return;
    long playing = 0;
    double fraction = 0, unused = 0;
    object_method(m, S("getplaystate"), &playing, &fraction, &unused);
    x->playing = playing != 0;
    // The video answers with a fraction: 0.25 of a 120000 ms video is 30000 ms.
    x->position = fraction * x->duration;
}

void lessonwindow_updateplaystate(t_lessonwindow *x)
{
    // The initial 255 equals neither 0 nor 1, so the first call gets through and later ones only
    // on a change.
    if (static_cast<uint8_t>(x->playing) == x->shownplaying)
        return;
    if (t_object *o = lessonwindow_boxobject(x->playbutton))
        object_attr_setsym(o, S("filename"), S(x->playing ? "roundpause.svg" : "roundplay.svg"));
    if (x->ownerview)
        object_method_long(x->ownerview, S("audiomute"), x->playing ? 1 : 0, nullptr);
    x->shownplaying = static_cast<uint8_t>(x->playing);
    updateplaycolor(x);
}

// Compares with the position last shown, so a standing video costs no redrawing.
void lessonwindow_updatetime(t_lessonwindow *x)
{
    if (x->position == x->shownposition)
        return;
    char text[64];
    // Minutes and seconds are both cut, not rounded: 83500 of 120000 ms shows as 01:23 / 02:00.
    std::snprintf(text, sizeof text, "%.2d:%.2d / %.2d:%.2d", static_cast<int>(std::floor(x->position / 60000)),
                  static_cast<int>(std::fmod(x->position / 1000, 60)), static_cast<int>(std::floor(x->duration / 60000)),
                  static_cast<int>(std::fmod(x->duration / 1000, 60)));
    set_text(x->timelabel, text);
    // The scrub bar's "set" moves the dot without notifying, so this update does not come back as
    // a scrub.
    if (t_object *o = lessonwindow_boxobject(x->scrubber))
        object_method_float(o, S("set"), static_cast<float>(x->duration > 0 ? x->position / x->duration : 0), nullptr);
    x->shownposition = x->position;
}

// Brings every display in line with stepindex, position and notstarted. Callers change those
// fields first and then call this; it moves neither the video nor the step.
void lessonwindow_updateforstep(t_lessonwindow *x)
{
    const t_lessonstep *s = current(x);
    // The translations keep their places for the numbers and the button;
    // they are no formats of their own.
    std::string label;
    if (x->notstarted) {
        label = str_tr("Click the %s Buton to Start the Lesson");
        if (const size_t at = label.find("%s"); at != std::string::npos)
            label.replace(at, 2, "\u25B6");
    } else {
        label = str_tr("Step %ld / %ld");
        // Each pass fills the first placeholder still left, so the step number goes in before the
        // count: index 2 of 7 steps reads "Step 3 / 7". A translation lacking a placeholder is
        // shown as it is.
        for (const long n : {long(x->stepindex + 1), long(x->lesson->stepcount)})
            if (const size_t at = label.find("%ld"); at != std::string::npos)
                label.replace(at, 3, std::to_string(n));
    }
    set_text(x->steplabel, label.c_str());
    if (!s)
        return;

    long l = x->stepindex + 1;
    std::string text = s->description;
    if (x->notstarted && x->stepindex == 0) {
        l = -1;
        text.clear();
    }
    // The last 100 ms count as the end, the same margin as in lessonwindow_checkautostop: at 59950
    // of 60000 the popup switches to its closing form.
    if (on_last(x) && x->position > x->duration - 100) {
        l = 1000;
        text.clear();
    }
    if (x->lesson->hasmovie)
        show_popup(x, l, text);

    // Reaching the last step completes the lesson, not playing it to its end. The flag keeps later
    // updates from adding the calendar event again.
    if (on_last(x) && !x->completed) {
        calendar_addevent(lesson_pathname(x->lesson).c_str(), x->lesson->title->s_name, S("lesson"),
                          S("completed_lesson"));
        lesson_notifychanged(x->lesson);
        x->completed = true;
    }
    set_text(x->commentlabel, x->notstarted ? "" : s->comment.c_str());
    // On the first step the button works once the position is past the start, because
    // lessonwindow_prev can then go back to the beginning.
    set_enabled(x->prevbutton, x->stepindex > 0 || x->position > s->start);
    // The second condition matters for a lesson of one step: index 0 is already the last, yet
    // "next" must stay usable to start it.
    set_enabled(x->nextbutton, x->stepindex < x->lesson->stepcount - 1 ||
                                   (x->notstarted && x->stepindex < x->lesson->stepcount));
    if (t_object *r = lessonwindow_boxobject(x->scrubrange)) {
        t_atom av[2];
        // Step bounds are scaled to 0..200: a step from 30000 to 60000 in a video of 120000 gives
        // 50 and 100.
        atom_setfloat(av, x->duration > 0 ? s->start / x->duration * 200 : 0);
        atom_setfloat(av + 1, x->duration > 0 ? s->stop / x->duration * 200 : 0);
        object_method_typed(r, _sym_list, 2, av, nullptr);
    }
    lessonwindow_updateplaystate(x);
    lessonwindow_updatetime(x);
}

void lessonwindow_checkautostop(t_lessonwindow *x)
{
    const t_lessonstep *s = current(x);
    if (!x->playing || !s)
        return;
    // The end of the video counts as well as the end of the step, so a last step whose stop lies
    // at the duration is caught slightly early.
    if (!(x->position >= s->stop || x->position >= x->duration - 100))
        return;
    // With autostop the step index stays on the finished step; lessonwindow_playpause then sees
    // position >= stop and moves on. Without it the step containing the position becomes current
    // while the video runs.
    if (x->autostop && x->lesson->hasmovie)
        send(x->media, "pause");
    else
        move_to(x, x->position);
    // The state is read back from the video before the displays follow it.
    lessonwindow_readplaystate(x);
    lessonwindow_updateplaystate(x);
    lessonwindow_updatetime(x);
    lessonwindow_updateforstep(x);
}

// Goes to the start of the current step. For a page lesson that means loading the page the step
// names, and resume plays no part.
void lessonwindow_startstep(t_lessonwindow *x, bool resume)
{
    const t_lessonstep *s = current(x);
    if (!s)
        return;
    if (!x->lesson->hasmovie) {
        lessonwindow_loadurl(&x->ob, s->name);
        return;
    }
    pos(x, x->duration > 0 ? s->start / x->duration : 0);
    if (resume)
        send(x->media, "resume");
}

void lessonwindow_prev(t_lessonwindow *x)
{
    const t_lessonstep *s = current(x);
    if (!s)
        return;
    // Past the first quarter the step restarts; before it the previous one.
    if (!(x->position > s->start + 0.25 * (s->stop - s->start)) && x->stepindex > 0)
        --x->stepindex;
    lessonwindow_updateforstep(x);
    // Looked up again because the index may have dropped. It cannot be null here: the index was
    // valid and only falls while above 0.
    const t_lessonstep *now = current(x);
    if (!x->lesson->hasmovie)
        lessonwindow_loadurl(&x->ob, now->name);
    else
        pos(x, x->duration > 0 ? now->start / x->duration : 0);
}

void lessonwindow_playpause(t_lessonwindow *x)
{
    x->notstarted = false;
    const t_lessonstep *s = current(x);
    if (!s)
        return;
    // At the end of a step, play means going on to the next one; the last step starts over
    // instead.
    if (x->position >= s->stop) {
        if (!on_last(x))
            ++x->stepindex;
        lessonwindow_updateforstep(x);
        lessonwindow_startstep(x, true);
        return;
    }
    // The flag is flipped at once, so the button changes with the click and does not wait for the
    // next reading of the video.
    x->playing = !x->playing;
    if (x->lesson->hasmovie)
        send(x->media, x->playing ? "resume" : "pause");
    else
        lessonwindow_loadurl(&x->ob, s->name);
    lessonwindow_updateforstep(x);
}

void lessonwindow_next(t_lessonwindow *x)
{
    // The first press in a page lesson that has not started only starts it and loads the current
    // step; a video lesson moves on at once.
    if (!x->notstarted || x->lesson->hasmovie) {
        if (!on_last(x))
            ++x->stepindex;
    } else {
        x->notstarted = false;
    }
    lessonwindow_updateforstep(x);
    lessonwindow_startstep(x, false);
}

void lessonwindow_replay(t_lessonwindow *x)
{
    lessonwindow_updateforstep(x);
    lessonwindow_startstep(x, true);
}

void lessonwindow_scrub(t_lessonwindow *x, t_symbol *msg)
{
    t_object *scrub = lessonwindow_boxobject(x->scrubber);
    if (!scrub)
        return;
    double v = 0;
    object_method(scrub, S("getvalue"), &v);
    // Pausing keeps the video from running on under the pointer. Whether it was playing is
    // remembered until mouseup, which resumes it only then.
    if (msg == S("mousedown")) {
        x->wasplaying = x->playing;
        send(x->media, "pause");
    }
    const double t = x->duration * v;
    // A time inside no step changes neither step nor video. That includes a value of 1 when the
    // last step stops exactly at the duration, as a step excludes its stop.
    if (lessonwindow_stepat(x, t) >= 0) {
        x->stepindex = lessonwindow_stepat(x, t);
        x->position = t;
        pos(x, v);
        lessonwindow_updateforstep(x);
    }
    if (msg == S("mouseup") && x->wasplaying)
        send(x->media, "resume");
}

extern "C" void lessonwindow_loadurl(t_object *ob, t_symbol *page)
{
    auto *x = reinterpret_cast<t_lessonwindow *>(ob);
    t_object *web = media(x);
    if (!web || !page || !page->s_name[0])
        return;
    // A web address by its scheme: a page file may well be named
    // "http_basics.html". "url" is the web view's attribute, set through its
    // setter: sent as a message with an untyped argument it would reach the
    // setter without its atoms and load nothing.
    if (!std::strncmp(page->s_name, "http:", 5) || !std::strncmp(page->s_name, "https:", 6)) {
        object_attr_setsym(web, S("url"), page);
        return;
    }
    t_lesson *l = x->lesson;
    // The folder is looked up on the first page and kept in the lesson; a failed lookup is not
    // kept, so the next page tries again.
    if (!l->htmlpath) {
        short folder = 0;
        if (!l->htmlfolder->s_name[0] || path_getpath(l->path, l->htmlfolder->s_name, &folder) != 0 || !folder)
            return;
        l->htmlpath = folder;
    }
    char name[MAX_PATH_CHARS] = "";
    if (path_topathname(l->htmlpath, page->s_name, name) != 0)
        return;
    object_method(web, S("readfile"), S(name));
}
