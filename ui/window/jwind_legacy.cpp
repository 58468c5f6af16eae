// The old-format "window" messages of saved patchers and patcher-control
// objects: words and a rectangle collected until "exec", size limits, the
// queries answered out of the patcher-control object's outlet, and the
// window's own description written back in that form.
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/system/patcher_control.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Must not exceed the length of the pendingflags array, since add_pending checks against nothing
// else.
constexpr long k_pending_max = 20;

t_symbol *S(const char *name)
{
    return gensym(name);
}

// Words keep their order and duplicates stay, so of two opposites the later wins at "exec":
// "title" followed by "notitle" ends without a title bar. Words beyond the twentieth are dropped
// silently.
void add_pending(t_jwind *x, t_symbol *word)
{
    if (x->pendingflagcount < k_pending_max)
        x->pendingflags[x->pendingflagcount++] = word;
}

void jw_flags(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // Stops at the first atom that is not a symbol, so "grow 1 close" collects just "grow".
    for (long i = 0; i < ac && atom_gettype(av + i) == ATOM_SYMBOL; ++i)
        add_pending(x, atom_getsym(av + i));
}

// Words that arrive as messages of their own join the same queue as those of jw_flags, and change
// nothing until jw_exec.
void jw_title(t_jwind *x)
{
    add_pending(x, S("title"));
}

void jw_notitle(t_jwind *x)
{
    add_pending(x, S("notitle"));
}

void jw_menu(t_jwind *x)
{
    add_pending(x, S("menu"));
}

void jw_nomenu(t_jwind *x)
{
    add_pending(x, S("nomenu"));
}

void jw_zoom(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // Read as a float, so 0.5 also maximises. Zero, a symbol or no argument at all gives
    // "restore".
    const bool maximise = ac > 0 && (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT) &&
                          atom_getfloat(av) != 0;
    add_pending(x, S(maximise ? "maximize" : "restore"));
}

// Turns the four edges of the message into the position and size that the owner's attributes take:
// 100 50 500 350 becomes 100 50 400 300. There is one slot for both kinds, so a later rectangle
// replaces an earlier one.
void pending_rect(t_jwind *x, long ac, t_atom *av, char kind)
{
    // A malformed rectangle is ignored, and one collected earlier stays pending.
    if (ac != 4 || !av)
        return;
    x->pendingrect[0] = av[0];
    x->pendingrect[1] = av[1];
    atom_setlong(x->pendingrect + 2, atom_getlong(av + 2) - atom_getlong(av));
    atom_setlong(x->pendingrect + 3, atom_getlong(av + 3) - atom_getlong(av + 1));
    x->pendingrectkind = kind;
}

void jw_size(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // Kind 1 makes jw_exec set the owner's "rect".
    pending_rect(x, ac, av, 1);
}

void jw_windowrect(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // Kind 2 makes jw_exec set the owner's "windowrect".
    pending_rect(x, ac, av, 2);
}

void jw_constrain(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // Limits do not wait for "exec"; they take effect as soon as the message arrives.
    jwind_constrain_apply(x, ac, av, false);
}

void jw_constraincontent(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    jwind_constrain_apply(x, ac, av, true);
}

void set_flag(t_jwind *x, const char *attribute, long value)
{
    object_attr_setlong(x, S(attribute), value);
}

// Turns one collected word into attribute changes on the window. A word found nowhere below
// changes nothing.
void apply_word(t_jwind *x, t_symbol *word)
{
    struct pair {
        const char *on;
        const char *off;
        const char *attribute;
    };
    static const pair pairs[] = {
        {"float", "nofloat", "floating"},   {"title", "notitle", "hastitlebar"},
        {"zoom", "nozoom", "haszoom"},      {"close", "noclose", "hasclose"},
        {"minimize", "nominimize", "hasminimize"}, {"hud", "nohud", "ishud"},
        {"menu", "nomenu", "hasmenu"},
    };
    // Held as a std::string so that the comparisons below compare text and not pointers.
    const std::string w = word->s_name;
    if (w == "grow" || w == "nogrow") {
        const long v = w == "grow" ? 1 : 0;
        // One word drives three attributes, so the scroll bars follow the grow setting.
        for (const char *attribute : {"hasgrow", "hashorizscroll", "hasvertscroll"})
            set_flag(x, attribute, v);
        return;
    }
    if (w == "maximize" || w == "restore") {
        if (x->component)
            x->component->setZoomed(w == "maximize");
        return;
    }
    for (const auto &p : pairs) {
        if (w == p.on)
            set_flag(x, p.attribute, 1);
        else if (w == p.off)
            set_flag(x, p.attribute, 0);
    }
}

// Applies what was collected, the rectangle first and then the words in order of arrival, and
// empties both stores so that a second "exec" repeats nothing.
void jw_exec(t_jwind *x)
{
    if (x->owner && x->pendingrectkind == 2) {
        object_attr_setvalueof(x->owner, S("windowrect"), 4, x->pendingrect);
    } else if (x->owner && x->pendingrectkind == 1) {
        // Set ahead of the rectangle so that it is already in force when the position and size are
        // applied.
        object_attr_setlong(x->owner, S("inhibitosboundsconstraints"), 1);
        object_attr_setvalueof(x->owner, S("rect"), 4, x->pendingrect);
    }
    // Cleared even without an owner, so a rectangle that could not be applied is dropped and does
    // not wait for a later owner.
    x->pendingrectkind = 0;
    // Held back while the words are applied, so that a run of style changes does not recreate the
    // window for one word after another. The matching call after the loop must run even when there
    // were no words.
    if (x->component)
        x->component->setRecreateDisabled(true);
    for (long i = 0; i < x->pendingflagcount; ++i)
        apply_word(x, x->pendingflags[i]);
    if (x->component)
        x->component->setRecreateDisabled(false);
    x->pendingflagcount = 0;
}

void output(long ac, t_atom *av)
{
    // The outlet may be missing, in which case the reply is dropped.
    if (void *outlet = thispatcher_getoutlet1())
        outlet_anything(outlet, S("window"), static_cast<short>(ac), av);
}

// Reports the component's native style, not the window's attributes. Without a component it is 0,
// so queries built on it give the negative words, such as "notitle" and "noclose".
long style(t_jwind *x)
{
    return x->component ? x->component->getNativeStyleFlags() : 0;
}

void jw_gettitle(t_jwind *x)
{
    t_atom a;
    atom_setsym(&a, S((style(x) & JWIND_STYLE_TITLEBAR) ? "title" : "notitle"));
    output(1, &a);
}

// Left, top, right, bottom of a rectangle attribute of the owner (zeros
// without one); false when it cannot be read.
bool owner_edges(t_jwind *x, const char *attribute, std::array<long, 4> &edges)
{
    edges = {0, 0, 0, 0};
    if (!x->owner)
        return true;
    t_rect r{};
    if (object_attr_get_rect(x->owner, S(attribute), &r) != 0)
        return false;
    // The far edges are summed before the fraction is cut: x 10.6 and width 20.6 give 10 and 31,
    // where cutting the parts first would give 30.
    edges = {long(r.x), long(r.y), long(r.x + r.width), long(r.y + r.height)};
    return true;
}

void output_edges(const char *word, const std::array<long, 4> &edges)
{
    // One atom for the word and four for the edges.
    t_atom av[5];
    atom_setsym(av, S(word));
    for (int i = 0; i < 4; ++i)
        atom_setlong(av + 1 + i, edges[i]);
    output(5, av);
}

void jw_getsize(t_jwind *x)
{
    t_rect r{};
    // Without an owner or a readable rectangle no reply is sent, unlike the queries through
    // owner_edges, which answer with zeros when there is no owner.
    if (!x->owner || patcherview_get_rect(x->owner, &r) != 0)
        return;
    output_edges("size", {long(r.x), long(r.y), long(r.x + r.width), long(r.y + r.height)});
}

void jw_getwindowrect(t_jwind *x)
{
    std::array<long, 4> edges;
    if (owner_edges(x, "windowrect", edges))
        output_edges("windowrect", edges);
}

void jw_getvisiblecanvasrect(t_jwind *x)
{
    std::array<long, 4> edges;
    if (owner_edges(x, "visiblecanvasrect", edges))
        output_edges("visiblecanvasrect", edges);
}

void jw_getflags(t_jwind *x)
{
    const long s = style(x);
    t_atom av[6];
    // The word "flags" leads the reply, followed by five settings in a fixed order. The menu
    // setting is not among them, although jwind_savewindow writes it.
    atom_setsym(av, S("flags"));
    atom_setsym(av + 1, S((s & JWIND_STYLE_RESIZABLE) ? "grow" : "nogrow"));
    atom_setsym(av + 2, S((s & JWIND_STYLE_CLOSE) ? "close" : "noclose"));
    atom_setsym(av + 3, S((s & JWIND_STYLE_ZOOM) ? "zoom" : "nozoom"));
    atom_setsym(av + 4, S((s & JWIND_STYLE_FLOATING) ? "float" : "nofloat"));
    atom_setsym(av + 5, S((s & JWIND_STYLE_MINIMISE) ? "minimize" : "nominimize"));
    output(6, av);
}

void jwind_window(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) {
        error("patcher: window: bad arguments");
        return;
    }
    // The first word picks the handler and the rest become its arguments: "window size 0 0 400
    // 300" calls jw_size with four numbers. A new word therefore needs just a registered method
    // whose name starts with "jw_".
    t_symbol *sub = gensym((std::string("jw_") + atom_getsym(av)->s_name).c_str());
    // An unknown word is passed over without an error, so one unfamiliar setting does not stop the
    // messages that follow it.
    if (typedmess_lookup_quiet(&x->ob, sub, 0))
        typedmess(&x->ob, sub, static_cast<short>(ac - 1), av + 1);
}

// Writes five messages that jwind_window can take back: flags, limits, size, title and "exec".
// Without a component or a buffer nothing is written.
void jwind_savewindow(t_jwind *x, t_binbuf *b, t_symbol *prefix)
{
    if (!x->component || !b)
        return;
    auto word = [x](const char *attribute, const char *on, const char *off) {
        return S(object_attr_getlong(x, S(attribute)) ? on : off);
    };
    // The atom array is reused for message after message, so its first two places are set again
    // each time.
    auto start = [prefix](t_atom *av) {
        atom_setsym(av, prefix);
        atom_setsym(av + 1, S("window"));
    };
    // Nine is the length of the longest message: prefix, "window", "flags" and six words.
    t_atom av[9];
    start(av);
    atom_setsym(av + 2, S("flags"));
    atom_setsym(av + 3, word("hasgrow", "grow", "nogrow"));
    atom_setsym(av + 4, word("hasclose", "close", "noclose"));
    atom_setsym(av + 5, word("haszoom", "zoom", "nozoom"));
    atom_setsym(av + 6, word("floating", "float", "nofloat"));
    atom_setsym(av + 7, word("hasmenu", "menu", "nomenu"));
    atom_setsym(av + 8, word("hasminimize", "minimize", "nominimize"));
    binbuf_insert(b, nullptr, 9, av);

    start(av);
    // A nonzero content limit marks limits set for the content. The test is reliable because
    // jwind_constrain_apply raises content limits to at least 5 and sets all four to 0 for the
    // other kind.
    if (x->contentminwidth || x->contentminheight || x->contentmaxwidth || x->contentmaxheight) {
        atom_setsym(av + 2, S("constraincontent"));
        atom_setlong(av + 3, x->contentminwidth);
        atom_setlong(av + 4, x->contentminheight);
        atom_setlong(av + 5, x->contentmaxwidth);
        atom_setlong(av + 6, x->contentmaxheight);
    } else {
        // Otherwise the limits in force are read from the constrainer, which also holds them when
        // no message ever set them.
        auto &c = x->component->getSizeConstrainer();
        atom_setsym(av + 2, S("constrain"));
        atom_setlong(av + 3, c.getMinimumWidth());
        atom_setlong(av + 4, c.getMinimumHeight());
        atom_setlong(av + 5, c.getMaximumWidth());
        atom_setlong(av + 6, c.getMaximumHeight());
    }
    binbuf_insert(b, nullptr, 7, av);

    t_rect r{};
    // When the owner gives no rectangle, the content's place on the screen stands in for it.
    if (!x->owner || patcherview_get_rect(x->owner, &r) != 0) {
        const auto c = x->component->getContentScreenBounds();
        r = {double(c.getX()), double(c.getY()), double(c.getWidth()), double(c.getHeight())};
    }
    start(av);
    atom_setsym(av + 2, S("size"));
    atom_setlong(av + 3, long(r.x));
    atom_setlong(av + 4, long(r.y));
    // Stored as edges, the form pending_rect expects: position 100 50 with size 400 by 300 is
    // written as 100 50 500 350.
    atom_setlong(av + 5, long(r.x + r.width));
    atom_setlong(av + 6, long(r.y + r.height));
    binbuf_insert(b, nullptr, 7, av);

    start(av);
    atom_setsym(av + 2, S(object_attr_getlong(x, S("hastitlebar")) ? "title" : "notitle"));
    binbuf_insert(b, nullptr, 3, av);
    start(av);
    // Must come last, because the flags, size and title above are only collected when read back
    // and take effect here.
    atom_setsym(av + 2, S("exec"));
    binbuf_insert(b, nullptr, 3, av);
}

} // namespace

// Missing values keep the defaults and given ones are brought into 5 to 32768, so "2 100" yields
// the limits 5, 100, 32768, 32768.
void jwind_constrain_apply(t_jwind *x, long ac, t_atom *av, bool content)
{
    std::array<long, 4> limits = {50, 50, 32768, 32768};
    for (long i = 0; i < std::min<long>(ac, 4); ++i)
        limits[i] = std::clamp<long>(static_cast<long>(atom_getlong(av + i)), 5, 32768);
    if (content) {
        x->contentminwidth = int(limits[0]);
        x->contentminheight = int(limits[1]);
        x->contentmaxwidth = int(limits[2]);
        x->contentmaxheight = int(limits[3]);
    } else {
        // Zeros tell jwind_savewindow that the limits apply to the whole window.
        x->contentminwidth = x->contentminheight = x->contentmaxwidth = x->contentmaxheight = 0;
    }
    // The content limits are already stored by now, so they are kept even when there is no
    // component to apply them to.
    if (!x->component)
        return;
    long horizontal = 0, vertical = 0;
    if (content) {
        if (auto *peer = x->component->getPeer()) {
            // The constrainer works on the window with its frame, so content limits grow by the
            // borders: a minimum width of 300 with 8 on either side becomes 316. Without a peer or
            // a known frame size nothing is added.
            if (auto frame = peer->getFrameSizeIfPresent()) {
                horizontal = frame->getLeftAndRight();
                vertical = frame->getTopAndBottom();
            }
        }
    }
    x->component->getSizeConstrainer().setSizeLimits(int(limits[0] + horizontal), int(limits[1] + vertical),
                                                     int(limits[2] + horizontal), int(limits[3] + vertical));
}

void jwind_legacy_addmethods(t_class *c)
{
    // Methods registered through this helper receive the message name, a count and the atoms;
    // those through the next receive the window alone. Since functions pass through void pointers,
    // the compiler will not notice one given to the wrong helper.
    auto typed = [c](void *m, const char *name) { class_addmethod(c, fn_cast<method>(m), name, ATOM_VARARGS, 0); };
    auto plain = [c](void *m, const char *name) { class_addmethod(c, fn_cast<method>(m), name, 0); };
    auto fp = [](auto f) { return reinterpret_cast<void *>(f); };
    typed(fp(jwind_window), "window");
    typed(fp(jw_flags), "jw_flags");
    plain(fp(jw_title), "jw_title");
    plain(fp(jw_notitle), "jw_notitle");
    typed(fp(jw_zoom), "jw_zoom");
    plain(fp(jw_menu), "jw_menu");
    plain(fp(jw_nomenu), "jw_nomenu");
    typed(fp(jw_size), "jw_size");
    typed(fp(jw_windowrect), "jw_windowrect");
    typed(fp(jw_constrain), "jw_constrain");
    typed(fp(jw_constraincontent), "jw_constraincontent");
    plain(fp(jw_exec), "jw_exec");
    plain(fp(jw_gettitle), "jw_gettitle");
    plain(fp(jw_getsize), "jw_getsize");
    plain(fp(jw_getwindowrect), "jw_getwindowrect");
    plain(fp(jw_getvisiblecanvasrect), "jw_getvisiblecanvasrect");
    plain(fp(jw_getflags), "jw_getflags");
    // Registered apart from the rest because it takes a buffer and a prefix symbol instead of
    // message atoms.
    class_addmethod(c, fn_cast<method>(jwind_savewindow), "savewindow", ATOM_PRIVATE, 0);
}
