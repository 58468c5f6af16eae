// The command line's pointer: the hint of the button under it, clicks that
// put a button's prefix in front of the line or take it out, the menu that
// deletes a button and the "+" menu that makes buttons of named boxes and
// receive names.
#include "ui/console/repler_box.h"

#include "ui/clue/jclue.h"
#include "ui/console/viewer/repler_menu_popup.h"

#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The menus are the toolkit's; without it no menu opens.
#pragma weak repler_menu_popup

namespace {

// The bit of the modifiers that makes a click on the highlighted button ask for its menu.
constexpr long kContextClick = 0x80;
// Binding ids count up from here and the controllee's items count up from 1, so one returned id
// tells which list it indexes. The controllee's ids have to stay below this number.
constexpr long kBindingIds = 10000;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The translated text with its first "%s" replaced; a translation is never
// used as a format.
std::string with_name(const char *text, const std::string &name)
{
    std::string out = str_tr(text);
    const size_t at = out.find("%s");
    // Only the first mark is replaced, and the inserted name is not searched again, so a name that
    // itself contains "%s" does no harm. A text without the mark is returned as it is.
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

// The button's rectangle on the screen: the box's place in the view plus the
// button's place in the box.
t_rect screen_rect(t_repler *x, t_object *view, const repler_shortcut &sc)
{
    t_rect box{};
    if (view)
        jbox_get_rect_for_view(&x->box.b_ob, view, &box);
    long sx = 0, sy = 0;
    if (view)
        patcherview_canvas_to_screen(view, box.x + sc.rect[0], box.y + sc.rect[1], &sx, &sy);
    // Only the corner is converted to screen coordinates; width and height stay in the box's
    // units. Without a view the corner is 0, 0.
    return {static_cast<double>(sx), static_cast<double>(sy), sc.rect[2], sc.rect[3]};
}

// texts and ids run in parallel. The menu items point into the strings of texts, so that vector
// has to outlive the call.
long popup(const std::vector<std::string> &texts, const std::vector<long> &ids, const t_jrgba *header, t_rect at)
{
    // A weak symbol that was not linked has a null address. The 0 answered then is no item's id,
    // so callers treat it as no choice.
    if (!repler_menu_popup)
        return 0;
    std::vector<repler_menu_item> items(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        items[i] = {ids[i], texts[i].c_str()};
    return repler_menu_popup(items.data(), static_cast<long>(items.size()), header, at);
}

void select_line(t_repler *x)
{
    object_method(x, S("select"));
}

// Highlights the button at i, taking the previous one's prefix out first.
void highlight(t_repler *x, long i)
{
    const long before = x->shortcuts->highlighted;
    // A prefix is recognised only at the very front of the line, so the old one has to come out
    // before the new one is put ahead of it. Clicking from button a to button b turns "a 1" into
    // "1" and then "b 1".
    if (before >= 0 && before != i)
        zov_repler::remove_prefix(x, x->shortcuts->list[static_cast<size_t>(before)].text);
    x->shortcuts->highlighted = i;
    zov_repler::insert_prefix(x, x->shortcuts->list[static_cast<size_t>(i)].text);
    select_line(x);
}

void shortcut_menu(t_repler *x, t_object *view, long i)
{
    // A copy, because the record is still needed for its text while the deletion changes the list
    // it came from.
    const repler_shortcut sc = x->shortcuts->list[static_cast<size_t>(i)];
    if (popup({with_name("Delete Shortcut %s", sc.name)}, {1}, nullptr, screen_rect(x, view, sc)) != 1)
        return;
    if (x->shortcuts->highlighted == i)
        zov_repler::remove_prefix(x, sc.text);
    zov_repler::delete_shortcut(x, sc.text);
}

// The rows of the "+" menu and the values behind them. Headings carry id 0, which never counts as
// a choice. With two named boxes and one receive name, the ids are 0, 1, 2, 0, 3 and named is 2,
// so id 3 is own[2] and a receive name.
struct receiver_menu {
    std::vector<std::string> texts;
    std::vector<long> ids;
    std::vector<std::string> own;      // values of the controllee's items, by id - 1
    size_t named = 0;                  // the first `named` of them are named boxes
    std::vector<std::string> bindings; // by id - 10000

    void header(const std::string &text)
    {
        texts.push_back(text);
        ids.push_back(0);
    }
    void item(long id, const std::string &text)
    {
        texts.push_back(text);
        ids.push_back(id);
    }
};

// One pass over the patcher's boxes fills two lists, and a box that has a scripting name and is
// also a receive object lands in both. A box named vol of class dial is shown as "::vol (dial)"
// but has the value "::vol". A group without entries gets no heading.
void list_controllee(receiver_menu &m, t_object *patcher)
{
    t_symbol *pname = jpatcher_get_name(patcher);
    const std::string name = pname ? pname->s_name : "";
    std::vector<std::pair<std::string, std::string>> named, receives;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        t_symbol *varname = jbox_get_varname(b);
        if (varname && *varname->s_name) {
            t_symbol *cls = o ? object_classname(o) : nullptr;
            const std::string value = std::string("::") + varname->s_name;
            named.emplace_back(value, value + " (" + (cls ? cls->s_name : "") + ")");
        }
        // The method is looked up before it is called, so a receive object that does not answer
        // "getname" is passed over.
        if (o && object_classname(o) == S("receive") && zgetfn(o, S("getname"))) {
            auto *r = static_cast<t_symbol *>(object_method(o, S("getname")));
            if (r && *r->s_name)
                receives.emplace_back(r->s_name, r->s_name);
        }
    }
    if (!named.empty())
        m.header(with_name("Named Objects in %s", name));
    for (const auto &[value, text] : named) {
        m.own.push_back(value);
        m.item(static_cast<long>(m.own.size()), text);
    }
    // Has to be taken between the two loops: it marks where named boxes end and receive names
    // begin in own.
    m.named = m.own.size();
    if (!receives.empty())
        m.header(with_name("Receive Objects in %s", name));
    for (const auto &[value, text] : receives) {
        m.own.push_back(value);
        m.item(static_cast<long>(m.own.size()), text);
    }
}

// Every named send and receive binding of the process, in name order.
void list_bindings(receiver_menu &m, bool with_controllee)
{
    t_class *c = class_findbyname(_sym_nobox, S("through"));
    auto *table = c ? static_cast<t_hashtab *>(class_extra_lookup(c, S("instancetab"))) : nullptr;
    if (!table)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    for (long i = 0; i < n; ++i) {
        const std::string name = keys[i] ? keys[i]->s_name : "";
        if (name.empty() || name.find("##") != std::string::npos)
            continue;
        // A name already offered from the controllee is not listed a second time among the
        // bindings.
        if (std::find(m.own.begin(), m.own.end(), name) != m.own.end())
            continue;
        m.bindings.push_back(name);
    }
    sysmem_freeptr(keys);
    // Sorting comes before the ids are given out, since an id is 10000 plus the place in the
    // sorted list.
    std::sort(m.bindings.begin(), m.bindings.end());
    if (m.bindings.empty())
        return;
    m.header(str_tr(with_controllee ? "Receive Objects in Other Patchers" : "Receive Objects"));
    for (size_t i = 0; i < m.bindings.size(); ++i)
        m.item(kBindingIds + static_cast<long>(i), m.bindings[i]);
}

void show_receiver_menu(t_repler *x, t_object *view, long plus)
{
    receiver_menu m;
    if (x->controllee)
        list_controllee(m, x->controllee);
    list_bindings(m, x->controllee != nullptr);
    if (m.own.empty() && m.bindings.empty())
        return;
    t_jrgba header{};
    const bool themed = x->controllee && jcolor_getcolor(S("patcher_circle_fill"), &header, nullptr) == 0;
    const repler_shortcut plus_button = x->shortcuts->list[static_cast<size_t>(plus)];
    const long chosen = popup(m.texts, m.ids, themed ? &header : nullptr, screen_rect(x, view, plus_button));
    std::string value;
    bool named = false;
    // Id 10002 picks bindings[2] and id 3 picks own[2]. An id of 0, from a dismissed or missing
    // menu, fits neither range and leaves value empty, which ends the call below.
    if (chosen >= kBindingIds && static_cast<size_t>(chosen - kBindingIds) < m.bindings.size()) {
        value = m.bindings[static_cast<size_t>(chosen - kBindingIds)];
    } else if (chosen >= 1 && static_cast<size_t>(chosen) <= m.own.size()) {
        value = m.own[static_cast<size_t>(chosen - 1)];
        named = static_cast<size_t>(chosen) <= m.named;
    }
    if (value.empty())
        return;
    // The value serves as both name and prefix. The button is saved and not fixed, so its own menu
    // can delete it later.
    const long i = zov_repler::add_shortcut(x, value, value, "", named ? "Named Object" : "Receive Object", false,
                                            true);
    highlight(x, i);
}

// The fixed flag is tested as well because a receive object may itself be named "+", and its
// button must act as an ordinary one.
bool is_plus(const repler_shortcut &sc)
{
    return sc.fixed && sc.name == "+";
}

}

namespace zov_repler {

void mouse_hint(t_repler *x, t_object *, t_pt pt, long)
{
    const long i = repler_shortcuts_at(*x->shortcuts, pt.x, pt.y);
    if (i < 0) {
        jclue_clear(0, 0);
        return;
    }
    jclue_writetext(0, nullptr, "", x->shortcuts->list[static_cast<size_t>(i)].label.c_str());
}

// A click does one of three things: on the highlighted button it takes the prefix out or opens the
// delete menu, on "+" it opens the receiver menu, and on another button it moves the highlight
// there. A context click on a button that is not highlighted therefore highlights it first, and
// the menu takes a second one.
void mousedown(t_repler *x, t_object *view, t_pt pt, long modifiers)
{
    const long i = repler_shortcuts_at(*x->shortcuts, pt.x, pt.y);
    if (i < 0)
        return;
    // A reference into the list: shortcut_menu may delete this record, so sc must not be read
    // after that call.
    const repler_shortcut &sc = x->shortcuts->list[static_cast<size_t>(i)];
    if (i == x->shortcuts->highlighted) {
        if (!(modifiers & kContextClick)) {
            remove_prefix(x, sc.text);
            x->shortcuts->highlighted = -1;
        } else if (!sc.fixed) {
            shortcut_menu(x, view, i);
        }
        select_line(x);
        jbox_redraw(&x->box);
        return;
    }
    // Tested before highlight, so that the "+" button does not put its own text into the line.
    if (is_plus(sc)) {
        show_receiver_menu(x, view, i);
        return;
    }
    highlight(x, i);
}

}
