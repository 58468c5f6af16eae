// Previewing a row's file with a player linked from the chooser's preview
// outlet: the link made and undone with the cord, starting and stopping,
// and the player's state read back on the main thread.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <string>

namespace zov_chooser {

namespace {

// Keeps the chooser in step with one linked player. A new cord offers the box to the player as its
// controller; the link message stores the player, subscribes to its notifications and picks the
// message that loads a file. State comes back in two ways: an update notification leads to
// read_state directly, while a clock tick only sets the qelem, whose function does the reading.
// Removing the cord or freeing the player stops the polling and clears the pointer, so x->player
// is tested before use.
constexpr long preview_outlet = 4;
constexpr double fast_poll_ms = 33.33;
constexpr double slow_poll_ms = 200.0;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// 0 for a class that is no player.
char player_kind(t_object *o)
{
    // The kinds are handled differently: 1 is polled by the clock, 1 and 2 load a file with
    // "read", and 3 loads it with "open".
    t_symbol *name = o ? object_classname(o) : nullptr;
    if (!name)
        return 0;
    if (name == S("vdr.movie") || name == S("vdr.movie~"))
        return 1;
    if (name == S("movie") || name == S("imovie"))
        return 2;
    if (name == S("sfplay~"))
        return 3;
    return 0;
}

void redraw_list(t_chooser *x, t_symbol *, short, t_atom *)
{
    jdataview_redrawcolumn(x->dataview, S("list"));
}

// For messages that may arrive on the scheduler thread; defer moves the redraw to the main thread.
void schedule_redraw(t_chooser *x)
{
    defer(x, fn_cast<method>(redraw_list), nullptr, 0, nullptr);
}

void forget_player(t_chooser *x)
{
    if (x->player)
        object_detach_byptr(x, x->player);
    x->player = nullptr;
    x->playprogress = 0;
    x->playing = 0;
}

// Both are cancelled, because a tick that has already fired may have left the qelem set.
void stop_polling(t_chooser *x)
{
    clock_unset(x->previewclock);
    qelem_unset(x->previewqelem);
}

void read_state(t_chooser *x)
{
    if (!x->player)
        return;
    long state = 0;
    double position = 0;
    object_method(x->player, S("getplaystate"), &state, &position);
    // Reduced to 0 or 1 so that it can be compared with playing.
    const char now = state != 0 ? 1 : 0;
    if (now != x->playing) {
        x->playing = now;
        if (!now) {
            if (x->previewkind == 1)
                clock_unset(x->previewclock);
            qelem_unset(x->previewqelem);
        } else if (x->previewkind == 1) {
            clock_fdelay(x->previewclock, fast_poll_ms);
        }
        x->playprogress = position;
        redraw_list(x, nullptr, 0, nullptr);
    } else if (position != x->playprogress) {
        // Only a changed position causes a redraw, so polling a paused player costs no painting.
        x->playprogress = position;
        redraw_list(x, nullptr, 0, nullptr);
    }
}

void preview_tick(t_chooser *x)
{
    // Clock functions can run outside the main thread, so the reading and drawing are left to the
    // qelem. The clock then rearms itself, at about 30 ticks a second while playing and 5
    // otherwise.
    qelem_set(x->previewqelem);
    clock_fdelay(x->previewclock, x->playing ? fast_poll_ms : slow_poll_ms);
}

void preview_qfn(t_chooser *x)
{
    if (!x->player)
        return;
    read_state(x);
    // Tested again because read_state may just have changed playing. A player that is not
    // automatic needs a bang to move on.
    if (x->player && x->playing && object_attr_getlong(x->player, S("automatic")) == 0)
        object_method(x->player, _sym_bang);
}

void doplay(t_chooser *x, long index, bool start)
{
    if (!x->player)
        return;
    if (start)
        x->previewrow = index;
    // Set before the player is told, so an update that reports this same state is not taken for a
    // change.
    x->playing = start ? 1 : 0;
    std::string text;
    bool found = false;
    {
        // Only the name is taken under the lock. The player is messaged after its release, because
        // a std::mutex cannot be locked twice by one thread and painting takes it too.
        std::lock_guard<std::mutex> hold(*x->mutex);
        if (index >= 0 && index < static_cast<long>(x->itemlist->size())) {
            text = (*x->itemlist)[static_cast<size_t>(index)].text;
            found = true;
        }
    }
    // The row is no longer in the list, so no row counts as previewed.
    if (!found) {
        x->previewrow = -1;
        x->playing = 0;
        return;
    }
    // The file is loaded and looping switched off before toggleplay, the one message used both to
    // start and to stop.
    if (start) {
        x->playprogress = 0;
        t_atom name;
        atom_setsym(&name, S(text.c_str()));
        object_method_typed(x->player, x->openmessage, 1, &name, nullptr);
        t_atom off;
        atom_setlong(&off, 0);
        object_method_typed(x->player, S("loop"), 1, &off, nullptr);
    }
    object_method_typed(x->player, S("toggleplay"), 0, nullptr, nullptr);
    // A matrix-engine movie reports nothing: the state read back would never
    // differ from the one just set, so the polling clock follows the start
    // and stop here.
    if (x->previewkind == 1) {
        if (start)
            clock_fdelay(x->previewclock, fast_poll_ms);
        else
            clock_unset(x->previewclock);
    }
    schedule_redraw(x);
}

void chooser_play(t_chooser *x, t_atom_long index)
{
    doplay(x, static_cast<long>(index), true);
}

void chooser_stop(t_chooser *x)
{
    if (x->playing && x->previewrow != -1)
        doplay(x, x->previewrow, false);
}

void chooser_progress(t_chooser *x, double position)
{
    x->playprogress = position;
    schedule_redraw(x);
}

void chooser_link(t_chooser *x, t_object *player)
{
    // Linking the same player again would attach to it a second time.
    if (!player || player == x->player)
        return;
    if (x->player)
        object_detach_byptr(x, x->player);
    x->player = player;
    x->previewkind = player_kind(player);
    // A class that player_kind does not know is treated as kind 3 and loaded with "open".
    if (!x->previewkind)
        x->previewkind = 3;
    x->openmessage = x->previewkind == 3 ? S("open") : S("read");
    t_symbol *space = nullptr, *name = nullptr;
    // Attaching works on registered objects, so a player without a registration gets one under a
    // unique name.
    if (object_findregisteredbyptr(&space, &name, player) != ERR_NONE)
        object_register(_sym_box, symbol_unique(), player);
    object_attach_byptr(x, player);
}

void chooser_patchlineupdate(t_chooser *x, t_object *, long type, t_object *src, long outletnum, t_object *dst,
                             long)
{
    // Other cords are ignored: the source must be this box, the outlet the preview outlet and the
    // target a known player.
    if (src != &x->box.b_ob || outletnum != preview_outlet || !player_kind(dst))
        return;
    if (type == 1) {
        // The player reads its controller from "__controller__" during this call.
        t_symbol *bound = S("__controller__");
        // Symbols are shared by the whole program, so the earlier binding is kept and put back
        // after the call.
        auto *before = bound->s_thing;
        bound->s_thing = &x->box.b_ob;
        object_method_typed(dst, bound, 0, nullptr, nullptr);
        bound->s_thing = before;
        if (player_kind(dst) == 1)
            qelem_set(x->previewqelem);
    } else if (type == 0 && dst == x->player) {
        stop_polling(x);
        forget_player(x);
    }
}

}

void chooser_preview_init(t_chooser *x)
{
    x->previewrow = 0;
    x->previewclock = clock_new(x, fn_cast<method>(preview_tick));
    x->previewqelem = qelem_new(x, fn_cast<method>(preview_qfn));
    x->openmessage = S("open");
}

void chooser_preview_free(t_chooser *x)
{
    // The clock goes first, since its tick sets the qelem.
    if (x->previewclock)
        object_free(x->previewclock);
    if (x->previewqelem)
        qelem_free(x->previewqelem);
    x->previewclock = nullptr;
    x->previewqelem = nullptr;
    // Without this the player would go on notifying a freed box.
    if (x->player)
        object_detach_byptr(x, x->player);
    x->player = nullptr;
}

bool chooser_preview_click(t_chooser *x, long index, t_pt pt)
{
    if (!x->preview || !x->player)
        return false;
    const double h = x->rowheight, m = static_cast<double>(x->textmargin);
    // For a row height of 20 and a margin of 4 the square runs from 8 to 20 across and from 4 to
    // 16 down.
    const t_rect button{m + 0.2 * h, 0.2 * h, 0.6 * h, 0.6 * h};
    if (!jgraphics_ptinrect(pt, button))
        return false;
    // This row's file is already under way, so toggling alone keeps its position; doplay would
    // load it again from the start.
    if (x->previewrow == index && x->playprogress != 0) {
        object_method_typed(x->player, S("toggleplay"), 0, nullptr, nullptr);
        schedule_redraw(x);
        return true;
    }
    // With row 2 playing and row 5 clicked, this stops row 2 and leaves playing at 0, so the call
    // below starts row 5.
    if (x->previewrow != -1 && x->playing && x->previewrow != index)
        doplay(x, x->previewrow, false);
    doplay(x, index, !x->playing);
    return false;
}

bool chooser_preview_notify(t_chooser *x, t_symbol *msg, void *sender)
{
    if (!x->player || sender != x->player)
        return false;
    if (msg == _sym_free) {
        stop_polling(x);
        forget_player(x);
        redraw_list(x, nullptr, 0, nullptr);
    } else if (msg == S("update")) {
        read_state(x);
    }
    // Messages other than free and update are also claimed when they come from the player.
    return true;
}

void chooser_preview_addmethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(chooser_play), "play", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(chooser_stop), "stop", 0);
    class_addmethod(c, fn_cast<method>(chooser_progress), "progress", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(chooser_link), "link", ATOM_OBJECT, 0);
    // Private, because the arguments are raw C values such as object pointers and not atoms.
    class_addmethod(c, fn_cast<method>(chooser_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
}

}
