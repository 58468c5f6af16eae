// The shared font panel: it follows the active window's font targets,
// applies what the user picks in the font window to them and keeps the
// recent and favourite fonts across runs.
#include "ui/inspector/gui/fontpanel.h"

#include "app/platform/cocoa_utils_panels.h"
#include "core/containers/dictionary.h"
#include "core/object/messages/dispatch.h"
#include "ui/fontpanel/jucefontpanel.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <vector>

namespace {

constexpr long kRecentMax = 20;
const char *const kRecentFile = "recentfonts.zovfonts";
const char *const kFavoriteFile = "favoritefonts.zovfonts";

// The targets array belongs to the panel, but the objects in it and the client are borrowed. An
// empty selection is count 0 with a null array, which set_targets keeps true.
struct t_fontpanel {
    t_object ob;
    t_object **targets;
    long count;
    t_object *client;
    t_dictionary *recent;
    // Filled on demand by fontpanel_getrecent and replaced at its next fixed-width call.
    t_dictionary *fixedrecent;
    t_dictionary *favorites;
    char dragging;
    // Set when the target list changes and cleared once a font has been added to the recent list;
    // fontpanel_addrecent uses it to tell browsing from a new selection.
    char targetschanged;
};

t_class *s_class = nullptr;
t_fontpanel *s_panel = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

t_dictionary *read_list(short path, const char *file)
{
    t_dictionary *d = nullptr;
    if (dictionary_read(file, path, &d) != ERR_NONE || !d)
        return dictionary_new();
    return d;
}

void set_targets(t_fontpanel *x, long count, t_atom *av)
{
    std::vector<t_object *> next;
    for (long i = 0; i < count && av; ++i)
        if (t_object *o = static_cast<t_object *>(atom_getobj(av + i)))
            next.push_back(o);
    // The same objects in the same order return here and leave targetschanged alone, which is what
    // lets fontpanel_addrecent see that the selection is still the same. A, B against B, A counts
    // as a change.
    if (static_cast<long>(next.size()) == x->count && std::equal(next.begin(), next.end(), x->targets))
        return;
    sysmem_freeptr(x->targets);
    x->targets = nullptr;
    x->count = static_cast<long>(next.size());
    if (x->count) {
        x->targets = static_cast<t_object **>(sysmem_newptr(static_cast<long>(sizeof(t_object *)) * x->count));
        std::copy(next.begin(), next.end(), x->targets);
    }
    x->targetschanged = 1;
}

void drop_client(t_fontpanel *x)
{
    if (x->client)
        object_detach_byptr(x, x->client);
    x->client = nullptr;
}

// Our own window exists only once shown: asking before would make it.
bool own_visible()
{
    return zov_fontpanel::shared() && jucefontpanel_isvisible();
}

bool panel_visible()
{
    return own_visible() || cocoa_utils_fontpanel_isvisible();
}

void update_window(t_fontpanel *x)
{
    if (!x->count || !panel_visible())
        return;
    // Both fontpanel_targetsfont and fontpanel_addrecent work on panel() and not on x, so this
    // function relies on x being the shared panel.
    const fontpanel_selection f = fontpanel_targetsfont();
    if (!f.name || f.name == S(""))
        return;
    fontpanel_addrecent(f.name);
    if (own_visible()) {
        jucefontpanel_setselection(f.name, nullptr, f.fixedwidth, f.mixed, f.size);
        return;
    }
    t_jrgba colour{0, 0, 0, 1};
    object_attr_getjrgba(x->targets[0], S("textcolor"), &colour);
    cocoa_utils_fontpanel_setselection(f.name->s_name, &colour, f.fixedwidth, f.mixed, f.size);
}

void take_client_targets(t_fontpanel *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (x->client)
        object_attr_getvalueof(x->client, S("fonttarget"), &ac, &av);
    set_targets(x, ac, av);
    sysmem_freeptr(av);
    update_window(x);
}

bool keeps_targets(t_fontpanel *x, t_object *view)
{
    t_object *owner = object_attr_getobj(view, S("owner"));
    if (!owner || !zgetfn(owner, S("matchinspectees")))
        return false;
    // The owner compares its inspectees with the current targets; a nonzero answer lets the panel
    // keep its client and targets although another view is active.
    return object_method(owner, S("matchinspectees"), reinterpret_cast<void *>(x->count), x->targets) != nullptr;
}

void fontpanel_setview(t_fontpanel *x, t_object *view, bool take)
{
    if (x->client) {
        if (view == x->client || (view && keeps_targets(x, view)))
            return;
        drop_client(x);
    }
    if (!view) {
        set_targets(x, 0, nullptr);
        return;
    }
    if (!object_classname_compare(view, S("patcherview")) &&
        !object_attr_getlong(view, _sym_fontpanel_isclientwindow))
        return;
    x->client = view;
    object_attach_byptr_register(x, view, _sym_nobox);
    if (take)
        take_client_targets(x);
}

void fontpanel_set(t_fontpanel *x, long count, t_atom *av, t_object *client)
{
    // The view has to come first: a null client clears the targets, and would wipe the new ones in
    // the other order.
    fontpanel_setview(x, client, false);
    set_targets(x, count, av);
    update_window(x);
}

void fontpanel_show(t_fontpanel *x)
{
    t_object *app = application();
    if (app && object_attr_getlong(app, S("nativefontpanel")))
        cocoa_utils_fontpanel_show(1);
    else
        jucefontpanel_show(1);
    // update_window returns while no panel is visible, so it has to run after the show call.
    update_window(x);
}

void fontpanel_hide(t_fontpanel *)
{
    t_object *app = application();
    if (app && object_attr_getlong(app, S("nativefontpanel")))
        cocoa_utils_fontpanel_show(0);
    else
        jucefontpanel_show(0);
}

t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

void apply_pick(t_fontpanel *x, t_object *app, t_symbol *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The picked value is read from the application's attribute, not from the notification. Name,
    // size and face take the first atom, rebuilt in the type the target attribute gets; a colour
    // passes all its atoms. Another attribute leaves changed at 0, so it has no effect.
    object_attr_getvalueof(app, attr, &ac, &av);
    long changed = 0;
    if (ac > 0 && av) {
        t_atom one;
        if (attr == S("fontpanelfontname")) {
            atom_setsym(&one, atom_getsym(av));
            changed = fontpanel_setattr(_sym_fontname, 1, &one);
        } else if (attr == S("fontpanelfontsize")) {
            atom_setfloat(&one, atom_getfloat(av));
            changed = fontpanel_setattr(_sym_fontsize, 1, &one);
        } else if (attr == S("fontpanelfontface")) {
            atom_setlong(&one, atom_getlong(av));
            changed = fontpanel_setattr(S("fontface"), 1, &one);
        } else if (attr == S("fontpanelfontcolor")) {
            changed = fontpanel_setattr(S("textcolor"), ac, av);
        }
    }
    sysmem_freeptr(av);
    if (changed)
        for (long i = 0; i < x->count; ++i)
            object_method(x->targets[i], S("fontinfochanged"));
}

void fontpanel_notify(t_fontpanel *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    t_object *app = application();
    if (msg == _sym_free && (sender == x->client || sender == app)) {
        drop_client(x);
        set_targets(x, 0, nullptr);
        // set_targets returns early when the list was already empty, so the mark is set here for
        // that case.
        x->targetschanged = 1;
        return;
    }
    if (msg == _sym_attr_modified && sender == app && app) {
        t_symbol *attr = attr_name(data);
        if (attr == S("activewindow")) {
            t_object *window = object_attr_getobj(app, S("activewindow"));
            t_object *assoc = window ? static_cast<t_object *>(object_method(window, S("getassoc"))) : nullptr;
            fontpanel_setview(x, assoc, true);
        } else {
            apply_pick(x, app, attr);
        }
        return;
    }
    // What follows is for the client alone. The second test matters when there is none, as a null
    // sender would then match.
    if (sender != x->client || !x->client)
        return;
    // During a drag attribute changes are passed over; enddrag fetches the targets once instead.
    if (msg == _sym_attr_modified && !x->dragging) {
        t_symbol *attr = attr_name(data);
        if (attr == S("fonttarget") || attr == S("selectedboxes") || attr == S("editbox"))
            take_client_targets(x);
    } else if (msg == S("startdrag")) {
        x->dragging = 1;
    } else if (msg == S("enddrag")) {
        x->dragging = 0;
        take_client_targets(x);
    }
}

void fontpanel_free(t_fontpanel *x)
{
    // Both attachments are undone before the memory goes, so that no notification reaches a freed
    // panel. The array is freed below, while the objects in it belong to others.
    drop_client(x);
    if (t_object *app = application())
        object_detach_byptr(x, app);
    sysmem_freeptr(x->targets);
    for (t_dictionary *d : {x->recent, x->fixedrecent, x->favorites})
        if (d)
            object_free(d);
}

void fontpanel_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("fontpanel", nullptr, fn_cast<method>(fontpanel_free), sizeof(t_fontpanel), nullptr,
                           0, 0);
    class_addmethod(c, fn_cast<method>(fontpanel_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fontpanel_show), "show", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fontpanel_hide), "hide", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fontpanel_set), "set", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_fontpanel *panel()
{
    // s_panel is set after fontpanel_new returns, so nothing on the construction path may call
    // panel(): it would find null and build a second one, without end.
    if (!s_panel)
        s_panel = reinterpret_cast<t_fontpanel *>(fontpanel_new(0, nullptr, nullptr));
    return s_panel;
}

bool same_value(t_object *o, t_symbol *attr, long ac, t_atom *av)
{
    long n = 0;
    t_atom *v = nullptr;
    object_attr_getvalueof(o, attr, &n, &v);
    bool same = v && n == ac;
    // Types have to match before values do: an integer 12 and a float 12.0 count as different,
    // which leads to one more write and not to a missed one. Symbols are compared by pointer,
    // other atoms as floats.
    for (long i = 0; same && i < ac; ++i)
        same = atom_gettype(v + i) == atom_gettype(av + i) &&
               (atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(v + i) == atom_getsym(av + i)
                                                    : atom_getfloat(v + i) == atom_getfloat(av + i));
    sysmem_freeptr(v);
    return same;
}

}

t_object *fontpanel_new(long count, t_atom *targets, t_object *client)
{
    fontpanel_initclass();
    auto *x = static_cast<t_fontpanel *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    set_targets(x, count, targets);
    if (client) {
        x->client = client;
        object_attach_byptr_register(x, client, _sym_nobox);
    }
    if (t_object *app = application())
        object_attach_byptr_register(x, app, _sym_nobox);
    short path = 0;
    const bool folder = preferences_path("", 1, &path) == 0;
    x->recent = folder ? read_list(path, kRecentFile) : dictionary_new();
    x->favorites = folder ? read_list(path, kFavoriteFile) : dictionary_new();
    return &x->ob;
}

t_object *fontpanel_getinstance(void)
{
    return &panel()->ob;
}

void fontpanel_refresh(void)
{
    update_window(panel());
}

void fontpanel_addrecent(t_symbol *name)
{
    t_fontpanel *x = panel();
    if (!name || name == S("") || dictionary_hasentry(x->recent, name))
        return;
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(x->recent, &count, &keys);
    long kept = count;
    // Browsing fonts for one selection keeps only the last one tried.
    if (!x->targetschanged && count > 0)
        dictionary_deleteentry(x->recent, keys[count - 1]), --kept;
    dictionary_appendsym(x->recent, name, S(""));
    x->targetschanged = 0;
    // The keys were taken before the append, so the new name is not among them and the oldest go
    // first. With 20 names and a new selection, 20 + 1 > 20 deletes keys[0], kept falls to 19 and
    // the loop stops at 20 entries. While browsing, kept is 19 already, and nothing more goes.
    for (long i = 0; kept + 1 > kRecentMax && i < count; ++i, --kept)
        dictionary_deleteentry(x->recent, keys[i]);
    dictionary_freekeys(x->recent, count, keys);
}

t_dictionary *fontpanel_getrecent(long fixedwidth)
{
    t_fontpanel *x = panel();
    // The dictionaries handed out stay the panel's own, so callers must not free them. A
    // fixed-width result is good until the next fixed-width call, which frees it.
    if (!fixedwidth)
        return x->recent;
    if (x->fixedrecent)
        object_free(x->fixedrecent);
    x->fixedrecent = dictionary_new();
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(x->recent, &count, &keys);
    for (long i = 0; i < count; ++i)
        if (jfont_isfixedwidth(keys[i]->s_name))
            dictionary_appendsym(x->fixedrecent, keys[i], S(""));
    dictionary_freekeys(x->recent, count, keys);
    return x->fixedrecent;
}

t_dictionary *fontpanel_getfavorites(void)
{
    return panel()->favorites;
}

void fontpanel_addfavorite(t_symbol *name)
{
    t_fontpanel *x = panel();
    if (!name || name == S("") || dictionary_hasentry(x->favorites, name))
        return;
    dictionary_appendsym(x->favorites, name, S(""));
}

t_symbol *fontpanel_enforce_fixedwidth(t_symbol *name)
{
    if (name && jfont_isfixedwidth(name->s_name))
        return name;
    return gensym(jfont_get_default_fixedwidth_name());
}

fontpanel_selection fontpanel_targetsfont(void)
{
    t_fontpanel *x = panel();
    fontpanel_selection f{nullptr, 0, 0, 0, 0};
    if (!x->count)
        return f;
    t_object *first = x->targets[0];
    f.name = object_attr_getsym(first, _sym_fontname);
    f.face = static_cast<long>(object_attr_getlong(first, S("fontface")));
    f.size = object_attr_getfloat(first, _sym_fontsize);
    f.fixedwidth = static_cast<long>(object_attr_getlong(first, S("fontpanel_isfixedwidth")));
    // The first target sets the reference, the others add a bit where they differ: 1 for name, 2
    // for face, 4 for size. Same name and face with sizes 12 and 14 give 4; at 7 there is nothing
    // left to learn and the loop ends early.
    for (long i = 1; i < x->count && f.mixed != 7; ++i) {
        t_object *o = x->targets[i];
        if (object_attr_getsym(o, _sym_fontname) != f.name)
            f.mixed |= 1;
        if (object_attr_getlong(o, S("fontface")) != f.face)
            f.mixed |= 2;
        if (object_attr_getfloat(o, _sym_fontsize) != f.size)
            f.mixed |= 4;
    }
    return f;
}

long fontpanel_setattr(t_symbol *attrname, long ac, t_atom *av)
{
    t_fontpanel *x = panel();
    if (!x->count)
        return 0;
    t_object *first = x->targets[0];
    // The first target decides for all: if it is a box in a patcher with a controller, the change
    // goes through that controller, otherwise the attribute is set directly.
    t_object *patcher = object_namespace(first) == _sym_box ? jbox_get_patcher(first) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (!controller) {
        for (long i = 0; i < x->count; ++i)
            object_attr_setvalueof(x->targets[i], attrname, ac, av);
        return 1;
    }
    std::vector<t_atom> boxes;
    // Targets that already have the value are left out. For sizes 12, 12 and 14 a pick of 12 sends
    // one box, and a repeated pick sends none and opens no transaction.
    for (long i = 0; i < x->count; ++i)
        if (!same_value(x->targets[i], attrname, ac, av)) {
            t_atom a;
            atom_setobj(&a, x->targets[i]);
            boxes.push_back(a);
        }
    if (boxes.empty())
        return 0;
    // One transaction covers all the boxes. There must be no return between begin and end, or it
    // would stay open.
    jpatchercontroller_begintransaction_localized(controller, S("changefont"));
    jpatchercontroller_setattr(controller, static_cast<long>(boxes.size()), boxes.data(), attrname, 0, ac, av);
    jpatchercontroller_endtransaction(controller);
    return 1;
}

void fontpanel_readfiles(short path)
{
    t_fontpanel *x = panel();
    // The lists are replaced, not merged, so pointers handed out earlier by fontpanel_getfavorites
    // or for the full recent list end here.
    object_free(x->recent);
    object_free(x->favorites);
    x->recent = read_list(path, kRecentFile);
    x->favorites = read_list(path, kFavoriteFile);
}

void fontpanel_writefiles(short path)
{
    t_fontpanel *x = panel();
    dictionary_write_settings(x->recent, kRecentFile, path);
    dictionary_write_settings(x->favorites, kFavoriteFile, path);
}

void fontpanel_shutdown(void)
{
    // Makes the panel when it was not used in this run; its constructor reads the stored lists, so
    // the write below puts those back and not empty ones.
    panel();
    short path = 0;
    if (preferences_path("", 1, &path) == 0)
        fontpanel_writefiles(path);
}

long fontpanel_onlytarget(t_object *o)
{
    // s_panel is tested directly, since panel() would make the panel just to answer the question.
    return s_panel && s_panel->count == 1 && s_panel->targets && s_panel->targets[0] == o ? 1 : 0;
}
