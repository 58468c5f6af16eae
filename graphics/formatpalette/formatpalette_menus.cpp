// The palette's popup menus: styles, font names and font sizes.
#include "graphics/formatpalette/formatpalette_internal.h"
#include "graphics/formatpalette/palette_boxes.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/style.h"
#include "ui/editing/fontpanel_least.h"
#include "patcher/styles/style_define.h"
#include "patcher/styles/style_inheritab.h"
#include "patcher/styles/style_menu.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A name list from the style tables, freed with it.
struct names {
    // The list stays null until one of the style_get...names calls fills it, and the destructor
    // frees only the array, not the symbols in it. An index outside 0 to count - 1 gives null from
    // at(), so a menu id with no matching name leads to no action.
    long count = 0;
    t_symbol **list = nullptr;
    ~names() { sysmem_freeptr(list); }
    t_symbol *at(long i) const { return i >= 0 && i < count ? list[i] : nullptr; }
};

// A name counts as present only when the lookup succeeds and the stored value is not null. A null
// table gives false.
bool in_table(hashtab *t, t_symbol *name)
{
    void *v = nullptr;
    return t && hashtab_lookup(t, name, &v) == 0 && v;
}

// Never returns null: without an object or a value it gives _sym_nothing, so callers can compare
// the result and read its s_name directly.
t_symbol *current_style(t_object *f)
{
    t_symbol *s = f ? object_attr_getsym(f, _sym_style) : nullptr;
    return s ? s : _sym_nothing;
}

// The format is translated before it is filled in, so a translation has to keep the single %s.
// Results longer than 1023 characters are cut off.
std::string format(const char *fmt, t_symbol *name)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, str_tr(fmt), name->s_name);
    return buf;
}

void add(t_jpopupmenu *menu, int id, const std::string &text, bool enabled, bool ticked = false)
{
    jpopupmenu_additem(menu, id, text.c_str(), nullptr, ticked ? 1 : 0, enabled ? 0 : 1, nullptr);
}

// An item carries two ids: menuid is the popup's id for the choice, itemid is the one stored in
// the item itself. The item is appended to x->menuitems, so that list must exist before the first
// call, and the item lives until free_menuitems.
void add_deletable(t_formatpalette *x, t_jpopupmenu *menu, int menuid, long itemid, const char *title, bool ticked,
                   t_symbol *data)
{
    t_deleteableitem *item = deleteableitem_new(&x->ob, title, itemid, ticked ? 1 : 0, data);
    if (!item)
        return;
    linklist_append(x->menuitems, item);
    jpopupmenu_addownerdrawitem(menu, menuid, &item->ob);
}

// The list owns its items.
void free_menuitems(t_formatpalette *x)
{
    if (!x->menuitems)
        return;
    object_free(x->menuitems);
    x->menuitems = nullptr;
}

// Setting goes through the palette's own attribute setter, not straight to one object. A null name
// is turned into _sym_nothing, which is also how the callers clear a style.
void apply_style(t_formatpalette *x, t_symbol *name)
{
    t_atom a;
    atom_setsym(&a, name ? name : _sym_nothing);
    formatpalette_attr_setvalueof(x, _sym_style, 0, 1, &a);
}

// Copies the pointers out so that the atom array can be freed here. The objects are borrowed: the
// vector neither keeps them alive nor frees them.
std::vector<t_object *> target_objects(t_formatpalette *x)
{
    std::vector<t_object *> out;
    long ac = 0;
    t_atom *av = nullptr;
    if (x->targets)
        objectlist_toatoms(x->targets, &ac, &av);
    for (long i = 0; i < ac; ++i)
        out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    sysmem_freeptr(av);
    return out;
}

// Only x and y of the screen rectangle are written, so the caller sets width and height itself.
// Without a view the canvas coordinates, cut to whole numbers, serve as the screen position.
void menu_point(t_formatpalette *x, double left, double top, t_rect *screen)
{
    long sx = static_cast<long>(left), sy = static_cast<long>(top);
    if (x->view)
        patcherview_canvas_to_screen(x->view, left, top, &sx, &sy);
    screen->x = static_cast<double>(sx);
    screen->y = static_cast<double>(sy);
}

}

extern "C" {

// Tells whether one style can describe the targets. None gives 0 and a single one gives 1. Several
// need at least one that reports a style, and targets of the same class must then agree with each
// other. For example, two objects of class A and one of class B pass if the two As are
// style-identical; the lone B is not compared with anything.
long formatpalette_definestyle_enable(t_formatpalette *x)
{
    const std::vector<t_object *> targets = target_objects(x);
    if (targets.empty())
        return 0;
    if (targets.size() == 1)
        return 1;
    bool styled = false;
    std::map<t_symbol *, std::vector<t_object *>> groups;
    for (t_object *o : targets) {
        styled |= object_hasstyle(o) != 0;
        groups[object_classname(o)].push_back(o);
    }
    if (!styled)
        return 0;
    bool paired = false;
    for (const auto &[cls, group] : groups)
        paired |= group.size() >= 2;
    if (!paired)
        return 1;
    for (auto &[cls, group] : groups)
        if (group.size() >= 2 && !object_style_identical(static_cast<long>(group.size()), group.data()))
            return 0;
    return 1;
}

// Builds the menu without showing it; null means that no target has a style attribute. The caller
// destroys the menu. The ids are a contract with formatpalette_handlestylemenu: 1 to 6 are
// commands, 8 removes unused styles, 9 to 999 are the patcher's styles, 1000 on factory, 2000 on
// greenroom and 3000 on library styles. Change a range in both places.
t_jpopupmenu *formatpalette_makestylemenu(t_formatpalette *x, long option)
{
    t_object *f = formatpalette_firsttarget(x, _sym_style);
    if (!f)
        return nullptr;
    t_symbol *cur = current_style(f);
    const bool empty = cur == _sym_nothing || !cur->s_name[0];
    // A style from either built-in table cannot be redefined, renamed or copied to the library
    // from this menu.
    const bool factory = in_table(style_factorytable(), cur) || in_table(style_greenroomtable(), cur);
    const bool found = !empty && style_lookup(f, cur);
    const bool candefine = formatpalette_definestyle_enable(x) != 0;
    // Local means that at least one attribute of the first target is not inherited, and mod that
    // such changes sit on top of a named style.
    const bool local = !object_attr_allinherited(f);
    const bool mod = !empty && local;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Items of an earlier menu are dropped before the new list is made, since the list pointer is
    // overwritten on the next line.
    free_menuitems(x);
    x->menuitems = linklist_new();
    add(menu, 1, str_tr("Define New Style"), candefine);
    if (empty) {
        add(menu, 2, str_tr("Redefine"), false);
        add(menu, 3, str_tr("Revert"), false);
    } else if (mod && !factory && found) {
        add(menu, 2, format("Redefine %s", cur), candefine);
        add(menu, 3, format("Revert to %s", cur), true);
    } else {
        // This branch takes the remaining named styles. A changed factory style shows a grey
        // "Redefine" but an active "Revert to" with its name. An unchanged style has local and mod
        // false, so both commands are grey.
        add(menu, 2, str_tr("Redefine"), candefine && local && !factory);
        add(menu, 3, mod ? format("Revert to %s", cur) : std::string(str_tr("Revert")), mod);
    }
    add(menu, 4, str_tr("Rename"), !empty && found && !factory);
    add(menu, 5, str_tr("Clear Style"), !empty);
    jpopupmenu_addseparator(menu);
    // Only a named, unchanged, known style outside the built-in tables can be copied. With local
    // changes pending it must first be redefined or reverted.
    if (mod || factory || !found || empty)
        add(menu, 6, str_tr("Copy to Library"), false);
    else
        add(menu, 6, format("Copy %s to Library", cur), true);
    names library;
    // A null object asks for the library's names; the same call with f further down asks for those
    // that belong with the target.
    style_getnames(nullptr, &library.count, &library.list);
    if (library.count == 0) {
        add(menu, 7, str_tr("Library"), false);
    } else {
        t_jpopupmenu *sub = jpopupmenu_create();
        jpopupmenu_setstandardstyle(sub, 1, 0, 0);
        for (long i = 0; i < library.count; ++i) {
            char *title = nullptr;
            style_menutitle(nullptr, library.list[i], &title);
            // Library items use the same number for both ids, so the third one is 3002 in the menu
            // and in the item.
            add_deletable(x, sub, static_cast<int>(3000 + i), 3000 + i, title, false, library.list[i]);
        }
        jpopupmenu_addsubmenu_owned(menu, str_tr("Library"), sub, 0);
    }
    names local_styles;
    style_getnames(f, &local_styles.count, &local_styles.list);
    if (local_styles.count > 0) {
        jpopupmenu_addseparator(menu);
        add(menu, 8, str_tr("Remove Unused Styles"), true);
        jpopupmenu_addseparator(menu);
        for (long i = 0; i < local_styles.count; ++i) {
            char *title = nullptr;
            style_menutitle(f, local_styles.list[i], &title);
            // Here the two ids differ by one: the first style is 9 in the menu, because 8 is taken
            // by the command above, but 8 inside the item. The handler counts from the menu id.
            add_deletable(x, menu, static_cast<int>(9 + i), 8 + i, title, local_styles.list[i] == cur,
                          local_styles.list[i]);
        }
    }
    names factorynames;
    style_getfactorynames(&factorynames.count, &factorynames.list);
    if (factorynames.count > 0) {
        jpopupmenu_addseparator(menu);
        // The headings 8000 and 9000 fall into the range the handler reads as library styles, so
        // they have to stay disabled.
        add(menu, 8000, str_tr("Factory Styles"), false);
        for (long i = 0; i < factorynames.count; ++i)
            add(menu, static_cast<int>(1000 + i), factorynames.list[i]->s_name, true, factorynames.list[i] == cur);
    }
    // The greenroom section appears only on request; formatpalette_showstylemenu asks for it
    // through bit 8 of the modifiers.
    if (option) {
        names greenroom;
        style_getfactorygreenroomnames(&greenroom.count, &greenroom.list);
        if (greenroom.count > 0) {
            jpopupmenu_addseparator(menu);
            add(menu, 9000, str_tr("Factory Greenroom Styles"), false);
            for (long i = 0; i < greenroom.count; ++i)
                add(menu, static_cast<int>(2000 + i), greenroom.list[i]->s_name, true, greenroom.list[i] == cur);
        }
    }
    // The handler looks at deletedstyle before the id, so a leftover from an earlier menu would
    // turn the next choice into a deletion.
    x->deletedstyle = nullptr;
    return menu;
}

// Carries out the choice from formatpalette_makestylemenu, or the deletion made through an item's
// cross while the menu was open. The name lists are fetched again and indexed by position, so they
// must still have the order they had when the menu was built.
void formatpalette_handlestylemenu(t_formatpalette *x, long id)
{
    t_object *f = formatpalette_firsttarget(x, _sym_style);
    // A deletion wins over the id, which then only tells the library from the patcher. The field
    // is cleared first so that the same deletion cannot run twice.
    if (t_symbol *deleted = x->deletedstyle) {
        x->deletedstyle = nullptr;
        // The targets let go of the style before it is removed, so they are not left naming a
        // style that is gone.
        if (f && current_style(f) == deleted)
            apply_style(x, _sym_nothing);
        // A library item's cross removes the library style and its file.
        if (id > 2999)
            style_remove(nullptr, deleted, 1);
        else
            style_removeowned(x->targetpatcher, deleted);
        formatpalette_refillstyle(x);
        return;
    }
    // An id of 0 means nothing was chosen. It leaves before the refill at the end, which every
    // other id reaches.
    if (!x->targets || id == 0)
        return;
    if (id == 8) {
        style_removeunused(x->targetpatcher, 0);
    } else if (f) {
        t_symbol *cur = current_style(f);
        std::vector<t_object *> targets = target_objects(x);
        const long count = static_cast<long>(targets.size());
        if (id == 1) {
            // The flag for the unique name is set when several targets of different classes are to
            // share the new style.
            const bool multi = count > 1 && !objectlist_sameclass(x->targets);
            style_define(count, targets.data(), style_makeuniquename(f, multi ? 1 : 0));
            // The style is defined under a generated name before the renamer opens, so closing the
            // renamer without typing leaves it under that name.
            formatpalette_renamestyle(x, 0);
        } else if (id == 2) {
            style_define(count, targets.data(), cur);
        } else if (id == 3) {
            // Reverting is done by applying the current style once more.
            apply_style(x, cur);
        } else if (id == 4) {
            formatpalette_renamestyle(x, 1);
        } else if (id == 5) {
            apply_style(x, _sym_nothing);
        } else if (id == 6) {
            style_addtolibrary(x->targetview, f, cur);
        } else if (id >= 9 && id <= 999) {
            names local;
            style_getnames(f, &local.count, &local.list);
            // Id 9 is the first name, so 11 gives index 2, the third style. An index past the end
            // gives null and nothing is applied.
            if (t_symbol *s = local.at(id - 9))
                apply_style(x, s);
        } else if (id >= 1000 && id <= 1999) {
            names factory;
            style_getfactorynames(&factory.count, &factory.list);
            if (t_symbol *s = factory.at(id - 1000))
                apply_style(x, s);
        } else if (id >= 2000 && id <= 2999) {
            names greenroom;
            style_getfactorygreenroomnames(&greenroom.count, &greenroom.list);
            if (t_symbol *s = greenroom.at(id - 2000))
                apply_style(x, s);
        } else if (id >= 3000) {
            names library;
            style_getnames(nullptr, &library.count, &library.list);
            if (t_symbol *s = library.at(id - 3000)) {
                // The style is merged in from the library before it is applied. Its name is passed
                // by address, so the call is able to change which name the next line applies.
                style_merge(f, &s);
                apply_style(x, s);
            }
        }
    }
    formatpalette_refillstyle(x);
}

}

// Order matters here: the popup blocks until a choice is made, the menu is destroyed while the
// items it refers to still exist, and then the items are freed. The handler needs only the id and
// x->deletedstyle, so it can run last.
void formatpalette_showstylemenu(t_formatpalette *x, long modifiers)
{
    t_jpopupmenu *menu = formatpalette_makestylemenu(x, modifiers & 8);
    if (!menu)
        return;
    t_rect at{0, 0, 140, 20};
    // Only the position comes from the palette, with the left edge 20 further right at patcher
    // level; the 140 by 20 size is fixed.
    menu_point(x, x->patcherlevel ? 28 : 8, 7, &at);
    const long id = jpopupmenu_popup_belowrect(menu, at, 0);
    jpopupmenu_destroy(menu);
    free_menuitems(x);
    formatpalette_handlestylemenu(x, id);
}

namespace {

// The fonts the name menu lists, sorted, and the first target's font.
struct font_lists {
    std::vector<t_symbol *> recent, favorites;
    t_symbol *current = nullptr;
};

// Returns a copy of the keys, empty for a null dictionary or a failed call. The order is by byte
// value, so "Zapf" comes before "arial".
std::vector<t_symbol *> sorted_keys(t_dictionary *d)
{
    std::vector<t_symbol *> names;
    long count = 0;
    t_symbol **keys = nullptr;
    if (d && dictionary_getkeys(d, &count, &keys) == ERR_NONE) {
        names.assign(keys, keys + count);
        dictionary_freekeys(d, count, keys);
    }
    std::sort(names.begin(), names.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return names;
}

// Called both when the menu is built and when its choice is handled, so that a position means the
// same font in both. The sorting is what keeps the positions stable between the two calls.
font_lists fonts_for(t_formatpalette *x)
{
    font_lists lists;
    t_object *f = formatpalette_firsttarget(x, sym("fontname"));
    if (f)
        lists.current = object_attr_getsym(f, sym("fontname"));
    // The first target decides which recent list is used, the fixed-width one or the other;
    // without a target it is 0.
    const long fixed = f ? static_cast<long>(object_attr_getlong(f, sym("fontpanel_isfixedwidth"))) : 0;
    lists.recent = sorted_keys(fontpanel_getrecent(fixed));
    lists.favorites = sorted_keys(fontpanel_getfavorites());
    return lists;
}

}

t_jpopupmenu *formatpalette_makefontmenu(t_formatpalette *x)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    add(menu, 1, str_tr("Show Fonts"), true);
    const font_lists lists = fonts_for(x);
    char text[512];
    if (!lists.recent.empty()) {
        jpopupmenu_addseparator(menu);
        std::snprintf(text, sizeof text, "%s:", str_tr("Recently Used"));
        jpopupmenu_addheader(menu, text);
        // Ids start at 2 because 1 is "Show Fonts". The font already in use is greyed here but
        // stays selectable among the favourites.
        for (size_t i = 0; i < lists.recent.size(); ++i)
            add(menu, static_cast<int>(2 + i), lists.recent[i]->s_name, lists.recent[i] != lists.current);
    }
    if (!lists.favorites.empty()) {
        jpopupmenu_addseparator(menu);
        std::snprintf(text, sizeof text, "%s:", str_tr("Favorites"));
        jpopupmenu_addheader(menu, text);
        for (size_t i = 0; i < lists.favorites.size(); ++i)
            add(menu, static_cast<int>(1000 + i), lists.favorites[i]->s_name, true);
    }
    const bool favourite =
        std::find(lists.favorites.begin(), lists.favorites.end(), lists.current) != lists.favorites.end();
    // The command is offered only for a named font that is not yet a favourite. The separator is
    // needed only when a favourites section stands above it.
    if (lists.current && *lists.current->s_name && !favourite) {
        if (!lists.favorites.empty())
            jpopupmenu_addseparator(menu);
        sprintf_tr(text, "Add %s to Favorites", lists.current->s_name);
        add(menu, 2000, text, true);
    }
    return menu;
}

// Each range is checked against the length of its list. With three recent fonts, ids 2 to 4 choose
// one, while 5 matches no branch and does nothing, as does 0 from a dismissed popup.
void formatpalette_handlefontmenu(t_formatpalette *x, long id)
{
    const font_lists lists = fonts_for(x);
    t_symbol *chosen = nullptr;
    if (id == 1) {
        formatpalette_showfonts(x);
    } else if (id >= 2 && id - 2 < static_cast<long>(lists.recent.size())) {
        chosen = lists.recent[static_cast<size_t>(id - 2)];
    } else if (id >= 1000 && id - 1000 < static_cast<long>(lists.favorites.size())) {
        chosen = lists.favorites[static_cast<size_t>(id - 1000)];
    } else if (id == 2000 && lists.current) {
        fontpanel_addfavorite(lists.current);
    }
    if (chosen) {
        t_atom a;
        atom_setsym(&a, chosen);
        formatpalette_attr_setvalueof(x, sym("fontname"), 0, 1, &a);
    }
}

// The menu hangs below the font name box, so without that box nothing is shown.
void formatpalette_showfontmenu(t_formatpalette *x)
{
    if (!x->fontnamescreen)
        return;
    t_jpopupmenu *menu = formatpalette_makefontmenu(x);
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(x->fontnamescreen, &r);
    t_rect at{0, 0, r.width, r.height};
    menu_point(x, r.x, r.y, &at);
    const long id = jpopupmenu_popup_belowrect(menu, at, 0);
    jpopupmenu_destroy(menu);
    formatpalette_handlefontmenu(x, id);
}

// Lists the sizes the first target's attribute enumerates; null means that no target has a font
// size. The caller destroys the menu.
t_jpopupmenu *formatpalette_makesizemenu(t_formatpalette *x)
{
    t_object *f = formatpalette_firsttarget(x, sym("fontsize"));
    if (!f)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(f, sym("fontsize"), &ac, &av);
    const double current = object_attr_getfloat(f, sym("fontsize"));
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    for (long i = 0; i < ac; ++i) {
        char text[64];
        formatpalette_fontsizetext(atom_getfloat(av + i), text, sizeof text);
        // Ids are the index plus one, which keeps 0 free for no choice. The tick needs an exact
        // match, so a size between two listed ones leaves the menu without a tick.
        add(menu, static_cast<int>(i + 1), text, true, atom_getfloat(av + i) == current);
    }
    sysmem_freeptr(av);
    return menu;
}

// Fetches the sizes again and picks by position: id 3 sets the third atom, av + 2. The atom is
// passed from inside the array, so the array is freed only after the setter returns.
void formatpalette_handlesizemenu(t_formatpalette *x, long id)
{
    t_object *f = formatpalette_firsttarget(x, sym("fontsize"));
    if (!f || id < 1)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(f, sym("fontsize"), &ac, &av);
    if (id <= ac)
        formatpalette_attr_setvalueof(x, sym("fontsize"), 0, 1, av + id - 1);
    sysmem_freeptr(av);
}

void formatpalette_showsizemenu(t_formatpalette *x)
{
    t_jpopupmenu *menu = formatpalette_makesizemenu(x);
    if (!menu || !x->fontsizescreen) {
        jpopupmenu_destroy(menu);
        return;
    }
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(x->fontsizescreen, &r);
    t_rect at{0, 0, r.width, r.height};
    menu_point(x, r.x, r.y, &at);
    const long id = jpopupmenu_popup_belowrect(menu, at, 0);
    jpopupmenu_destroy(menu);
    formatpalette_handlesizemenu(x, id);
}

// Reached through the renamer's "stylerenamed" message. An empty name, no styled target or a
// failing rename leaves everything as it was.
void formatpalette_stylerenamed(t_formatpalette *x, t_symbol *newname)
{
    if (!newname || newname == _sym_nothing || !newname->s_name[0])
        return;
    t_object *f = formatpalette_firsttarget(x, _sym_style);
    if (!f || style_rename(f, current_style(f), newname, 1) != 0)
        return;
    // The name the style got (it may have been made unique).
    t_symbol *stored = current_style(f);
    const std::vector<t_object *> targets = target_objects(x);
    for (size_t i = 1; i < targets.size(); ++i)
        if (object_attr_get(targets[i], _sym_style))
            object_attr_setsym(targets[i], _sym_style, stored);
    formatpalette_refillstyle(x);
}
