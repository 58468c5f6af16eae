// The menu bar box "menubar": the description its script builds (the About
// text, File and Edit items, own menus 5..count with their items, the
// standard commands' numbers), its errors, its outlets, the choices it
// reports and the script it saves; installed, it builds its menus through
// the application's menu layer and shows them in place of the standard bar.
#include "objects/control/menus/menubar.h"

#include "objects/control/menus/menubar_layer.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr long kMenus = 64;
constexpr long kFirstOwn = 5;
constexpr size_t kTextLimit = 255;

struct mbitem {
    long menu; // 0-based menu number
    t_atom_long number;
    std::string text;
    char shortcut;
    bool enabled;
    bool transient;
    bool pending; // transient, not built yet
};

struct menu_entry {
    std::vector<mbitem> items;
    bool has_items = false;
    bool present = false;
    void *outlet = nullptr;
    std::vector<t_jcommand *> commands; // built for the items, removed at the next build
    t_symbol *menuname = nullptr;       // the menu object's name in the menu layer
    t_jmenu *own = nullptr;             // an own menu's object, made by "menutitle"
    std::string title;
};

struct menubar_description {
    menu_entry menus[kMenus];
    // Item id in the menu layer to (0-based menu, item number).
    std::unordered_map<t_atom_long, std::pair<long, t_atom_long>> table;
};

struct t_menubar {
    t_object ob;
    t_symbol *about;
    t_atom_long open;
    t_atom_long newitem;
    t_atom_long saveas;
    t_atom_long close;
    menubar_description *d;
    t_atom_long count;
    t_atom_long flags;
    t_jmenubar *bar;
    char active;
    char reading;
    t_object *patcher;
};

t_class *s_class = nullptr;
t_class *s_receiver_class = nullptr;
t_object *s_receiver = nullptr;
const menubar_layer *s_layer = nullptr;
// The standard bar while a custom one is shown: one for all boxes.
void *s_standard = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *pound_x()
{
    static t_symbol *s = gensym("#X");
    return s;
}

t_symbol *closetarget()
{
    static t_symbol *s = gensym("closetarget");
    return s;
}

std::string words(long argc, const t_atom *argv)
{
    long size = 0;
    char *text = nullptr;
    if (argc < 1 || atom_gettext(argc, argv, &size, &text, TEXTFLAG_SYMBOL_PLAIN) != ERR_NONE || !text)
        return {};
    std::string out = text;
    sysmem_freeptr(text);
    return out;
}

// "(" disables the item; a last "/X" is its shortcut.
mbitem make_item(long menu, t_atom_long number, long argc, const t_atom *argv, bool transient)
{
    mbitem it{menu, number, words(argc, argv).substr(0, kTextLimit), 0, true, transient, false};
    if (!it.text.empty() && it.text[0] == '(') {
        it.enabled = false;
        it.text.erase(0, 1);
    }
    const size_t n = it.text.size();
    if (n > 2 && it.text[n - 2] == '/' && std::isprint(static_cast<unsigned char>(it.text[n - 1]))) {
        it.shortcut = it.text[n - 1];
        it.text.erase(n - 2);
    }
    return it;
}

bool not_reading(t_menubar *x, t_symbol *s)
{
    if (x->reading)
        return false;
    object_error(x, "%s: not reading a script", s->s_name);
    return true;
}

bool bad_arguments(t_menubar *x, t_symbol *s, bool bad)
{
    if (bad)
        object_error(x, "%s: bad or missing arguments", s->s_name);
    return bad;
}

void menubar_about(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    if (bad_arguments(x, s, argc < 1))
        return;
    x->reading = 1;
    x->about = sym(words(argc, argv).c_str());
}

void add_standard(t_menubar *x, t_symbol *s, long argc, t_atom *argv, long menu)
{
    if (not_reading(x, s) || bad_arguments(x, s, argc < 2 || atom_gettype(argv) != ATOM_LONG))
        return;
    x->d->menus[menu].items.push_back(make_item(menu, atom_getlong(argv), argc - 1, argv + 1, false));
}

void menubar_file(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    add_standard(x, s, argc, argv, 1);
}

void menubar_edit(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    add_standard(x, s, argc, argv, 2);
}

void menubar_insertmenus(t_menubar *x);
void menubar_restore(t_menubar *x);

void menubar_menutitle(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    if (not_reading(x, s) || bad_arguments(x, s, argc < 2 || atom_gettype(argv) != ATOM_LONG))
        return;
    const t_atom_long n = atom_getlong(argv);
    if (n < kFirstOwn) {
        object_error(x, "menutitle: index must be >= 5 (was %ld)", static_cast<long>(n));
        return;
    }
    if (n > x->count) {
        object_error(x, "menutitle: index must be <= %ld (was %ld)", static_cast<long>(x->count),
                     static_cast<long>(n));
        return;
    }
    menu_entry &m = x->d->menus[n - 1];
    m.title = words(argc - 1, argv + 1);
    m.present = true;
    if (!s_layer)
        return;
    // A menu on the shown bar is taken off it before it goes.
    const bool reshow = m.own && x->active;
    if (reshow)
        menubar_restore(x);
    if (m.own)
        s_layer->menu_free(m.own);
    m.own = s_layer->menu_new(m.menuname, sym(m.title.c_str()));
    if (reshow)
        menubar_insertmenus(x);
}

bool two_numbers(long argc, const t_atom *argv)
{
    return argc >= 3 && (atom_gettype(argv) == ATOM_LONG || atom_gettype(argv + 1) == ATOM_LONG);
}

void menubar_item(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    if (not_reading(x, s) || bad_arguments(x, s, !two_numbers(argc, argv)))
        return;
    const t_atom_long n = atom_getlong(argv);
    if (n < kFirstOwn || n > x->count) {
        object_error(x, "item: %ld illegal as item number", static_cast<long>(n));
        return;
    }
    menu_entry &m = x->d->menus[n - 1];
    if (!m.present) {
        object_error(x, "item: menu %ld not initialized with menutitle message", static_cast<long>(n));
        return;
    }
    m.items.push_back(make_item(n - 1, atom_getlong(argv + 1), argc - 2, argv + 2, false));
}

// Builds one item into the menu object: its command, the item, the table entry.
void build_item(t_menubar *x, menu_entry &m, t_jmenu *menu, const mbitem &it)
{
    t_jcommand *c = s_layer->command_new(sym(it.text.c_str()), it.shortcut);
    if (!c)
        return;
    const t_atom_long id = s_layer->command_add(menu, c, it.enabled);
    m.commands.push_back(c);
    x->d->table[id] = {it.menu, it.number};
}

void remove_commands(menu_entry &m, t_jmenu *menu)
{
    for (t_jcommand *c : m.commands)
        s_layer->command_free(menu, c);
    m.commands.clear();
}

// Transient items are built once: while pending, or at once by "append".
void rebuild_menu(t_menubar *x, menu_entry &m, t_jmenu *menu)
{
    remove_commands(m, menu);
    s_layer->menu_reshortcut(menu);
    for (mbitem &it : m.items) {
        if (it.pending)
            it.pending = false;
        else if (it.transient)
            continue;
        build_item(x, m, menu, it);
    }
}

void menubar_build(t_menubar *x)
{
    if (s_layer->command_exists(sym("customabout")))
        s_layer->command_setlabel(sym("customabout"), x->about);
    if (x->bar)
        s_layer->bar_free(x->bar);
    x->bar = s_layer->bar_build(symbol_unique());
    x->d->table.clear();
    if (t_jmenu *file = s_layer->menu_lookup(x->d->menus[1].menuname)) {
        s_layer->command_enable(sym("close"), x->close == 1);
        rebuild_menu(x, x->d->menus[1], file);
    }
    if (t_jmenu *edit = s_layer->menu_lookup(x->d->menus[2].menuname))
        rebuild_menu(x, x->d->menus[2], edit);
    for (long n = kFirstOwn; n <= kMenus; ++n) {
        menu_entry &m = x->d->menus[n - 1];
        t_jmenu *menu = m.present ? s_layer->menu_lookup(m.menuname) : nullptr;
        if (!menu)
            continue;
        rebuild_menu(x, m, menu);
        if (x->bar)
            s_layer->bar_addmenu(x->bar, menu);
    }
    if (!x->bar)
        return;
    // Added last, so that they follow the own menus. The Window menu keeps
    // its Console item: this platform has no status item to reach it by.
    for (const char *name : {"windowmenu", "customhelpmenu"})
        if (t_jmenu *menu = s_layer->menu_lookup(sym(name))) {
            s_layer->menu_reshortcut(menu);
            s_layer->bar_addmenu(x->bar, menu);
        }
}

void menubar_insertmenus(t_menubar *x)
{
    if (!s_layer || x->active)
        return;
    if (!s_standard)
        s_standard = s_layer->bar_current();
    s_layer->bar_clear();
    menubar_build(x);
    closetarget()->s_thing = &x->ob;
    s_layer->bar_install(s_layer->bar_current());
    x->active = 1;
    object_attach_byptr(x, s_receiver);
}

void menubar_restore(t_menubar *x)
{
    if (!s_layer || !x->active)
        return;
    object_detach_byptr(x, s_receiver);
    x->active = 0;
    // Whichever box restores, the standard bar asks the front window again.
    closetarget()->s_thing = nullptr;
    if (!s_standard)
        return;
    void *custom = s_layer->bar_current();
    s_layer->bar_clear();
    if (custom != s_standard)
        s_layer->bar_destroy(custom);
    s_layer->bar_install(s_standard);
    s_standard = nullptr;
}

void menubar_stop(t_menubar *x)
{
    menubar_restore(x);
}

void menubar_doint(t_menubar *x, t_symbol *, short argc, t_atom *argv)
{
    if (argc > 0 && atom_getlong(argv))
        menubar_insertmenus(x);
    else
        menubar_restore(x);
}

void menubar_int(t_menubar *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    defer(x, fn_cast<method>(menubar_doint), nullptr, 1, &a);
}

// Menu 1 is the File menu and menu 2 the Edit menu here (entries 2 and 3 of
// the description): the menu objects the build fills, by their menu names.
t_jmenu *addressed_menu(t_menubar *x, t_atom_long n)
{
    if (!s_layer)
        return nullptr;
    if (n == 1 || n == 2)
        return s_layer->menu_lookup(x->d->menus[n].menuname);
    if (n >= kFirstOwn && n <= x->count)
        return s_layer->menu_lookup(x->d->menus[n - 1].menuname);
    return nullptr;
}

template <typename Fn> void set_item(t_menubar *x, long argc, t_atom *argv, Fn fn)
{
    if (argc < 3)
        return;
    t_jmenu *menu = addressed_menu(x, atom_getlong(argv));
    if (!menu)
        return;
    (s_layer->*fn)(menu, static_cast<long>(atom_getlong(argv + 1)), static_cast<long>(atom_getlong(argv + 2)));
    if (x->active)
        s_layer->bar_refresh();
}

void menubar_checkitem(t_menubar *x, t_symbol *, long argc, t_atom *argv)
{
    set_item(x, argc, argv, &menubar_layer::menu_checkitem);
}

void menubar_enableitem(t_menubar *x, t_symbol *, long argc, t_atom *argv)
{
    set_item(x, argc, argv, &menubar_layer::menu_enableitem);
}

void append_item(t_menubar *x, t_symbol *s, long argc, t_atom *argv, bool transient)
{
    if (bad_arguments(x, s, !two_numbers(argc, argv)))
        return;
    const t_atom_long n = atom_getlong(argv);
    if (n < kFirstOwn || n > x->count) {
        object_error(x, "append: %d illegal as item number", static_cast<int>(n));
        return;
    }
    menu_entry &m = x->d->menus[n - 1];
    if (!m.has_items) {
        object_error(x, "append: menu %d not initialized", static_cast<int>(n));
        return;
    }
    m.items.push_back(make_item(n - 1, atom_getlong(argv + 1), argc - 2, argv + 2, transient));
    mbitem &it = m.items.back();
    it.pending = transient && !x->active;
    if (!x->active || !s_layer)
        return;
    if (t_jmenu *menu = s_layer->menu_lookup(m.menuname)) {
        build_item(x, m, menu, it);
        s_layer->bar_refresh();
    }
}

void menubar_append(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    append_item(x, s, argc, argv, true);
}

void menubar_appendpermanent(t_menubar *x, t_symbol *s, long argc, t_atom *argv)
{
    append_item(x, s, argc, argv, false);
}

void menubar_markitem(t_menubar *x, t_symbol *, long, t_atom *)
{
    object_error(x, "markitem no longer supported");
}

void menubar_open(t_menubar *x, t_atom_long n)
{
    x->open = n;
}

void menubar_newitem(t_menubar *x, t_atom_long n)
{
    x->newitem = n;
}

void menubar_saveas(t_menubar *x, t_atom_long n)
{
    x->saveas = n;
}

void menubar_closeitem(t_menubar *x, t_symbol *, long argc, t_atom *argv)
{
    x->close = argc < 1 || atom_getlong(argv) != 0 ? 1 : -1;
}

void menubar_end(t_menubar *x)
{
    if (pound_x()->s_thing == &x->ob)
        pound_x()->s_thing = nullptr;
    x->reading = 0;
}

long menubar_enableclose(t_menubar *x)
{
    return x->close == 1 ? 1 : 0;
}

void send_out(t_menubar *x, long menu, t_atom_long n)
{
    if (menu >= 1 && menu <= x->count)
        outlet_int(x->d->menus[menu - 1].outlet, n);
}

void to_application(const char *message)
{
    if (auto *app = static_cast<t_object *>(sym("zov")->s_thing))
        object_method_typed(app, sym(message), 0, nullptr, nullptr);
}

// The standard saving goes to what the command's window shows.
void to_window(const char *message)
{
    t_object *window = s_layer ? s_layer->target_window() : nullptr;
    if (!window || !zgetfn(window, sym("getassoc")))
        return;
    if (auto *assoc = static_cast<t_object *>(object_method(window, sym("getassoc"))))
        object_method_typed(assoc, sym(message), 0, nullptr, nullptr);
}

void restore_later(t_menubar *x, t_symbol *, short, t_atom *)
{
    menubar_restore(x);
}

// Choices the receiver of "menubar" passes on.
void menubar_notify(t_menubar *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == sym("itemchosen")) {
        auto it = x->d->table.find(reinterpret_cast<t_atom_long>(data));
        if (it != x->d->table.end() && it->second.first < kMenus && x->d->menus[it->second.first].present)
            send_out(x, it->second.first + 1, it->second.second);
    } else if (msg == sym("customabout"))
        send_out(x, 1, 1);
    else if (msg == sym("customnew")) {
        if (x->newitem)
            send_out(x, 2, x->newitem);
        else
            to_application("newjpatcher");
    } else if (msg == sym("customopen")) {
        if (x->open)
            send_out(x, 2, x->open);
        else
            to_application("jopen");
    } else if (msg == sym("customsaveas")) {
        if (x->saveas)
            send_out(x, 2, x->saveas);
        else
            to_window("windsaveas");
    } else if (msg == sym("customsave")) {
        if (x->saveas)
            send_out(x, 2, x->saveas - 1);
        else
            to_window("windsave");
    } else if (msg == sym("backtozov")) {
        defer_low(x, fn_cast<method>(restore_later), nullptr, 0, nullptr);
    } else if (msg == sym("windowmenuindex")) {
        send_out(x, 4, reinterpret_cast<t_atom_long>(data));
    }
}

void assist_text(t_menubar *x, long side, long index, char *text)
{
    if (side == control_assist::kInlet) {
        control_assist::write(text, "1 Enables Menus, 0 Disables Menus");
        return;
    }
    const long menu = index + 1;
    if (menu >= 1 && menu <= kMenus && (menu <= 4 || x->d->menus[menu - 1].present) &&
        !x->d->menus[menu - 1].title.empty())
        control_assist::write(text, "%s Menu Item Index Chosen", x->d->menus[menu - 1].title.c_str());
    else
        control_assist::write(text, "Menu %ld Item Index Chosen", menu);
}

void menubar_assist(t_menubar *x, void *, long side, long index, char *text)
{
    assist_text(x, side, index, text);
}

std::string item_words(const mbitem &it)
{
    std::string w = (it.enabled ? "" : "(") + it.text;
    if (it.shortcut)
        w += std::string("/") + it.shortcut;
    return w;
}

void insert_record(t_binbuf *b, std::vector<t_atom> head, const std::string &text)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!text.empty())
        atom_setparse(&ac, &av, text.c_str());
    head.insert(head.end(), av, av + ac);
    if (av)
        sysmem_freeptr(av);
    binbuf_insert(b, nullptr, static_cast<short>(head.size()), head.data());
}

t_atom A(t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return a;
}

t_atom A(t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    return a;
}

void write_script(t_menubar *x, t_binbuf *b, bool with_creation)
{
    if (with_creation)
        binbuf_vinsert(b, "ssll", sym("#N"), sym("menubar"), static_cast<long>(x->count),
                       static_cast<long>(x->flags));
    t_symbol *X = pound_x();
    insert_record(b, {A(X), A(sym("about"))}, x->about->s_name);
    if (x->open)
        insert_record(b, {A(X), A(sym("open")), A(x->open)}, "");
    if (x->newitem)
        insert_record(b, {A(X), A(sym("newitem")), A(x->newitem)}, "");
    if (x->saveas)
        insert_record(b, {A(X), A(sym("saveas")), A(x->saveas)}, "");
    if (x->close == -1)
        insert_record(b, {A(X), A(sym("closeitem")), A(t_atom_long{0})}, "");
    else if (x->close == 1)
        insert_record(b, {A(X), A(sym("closeitem"))}, "");
    for (long menu : {1L, 2L})
        for (const mbitem &it : x->d->menus[menu].items)
            if (!it.transient)
                insert_record(b, {A(X), A(sym(menu == 1 ? "file" : "edit")), A(it.number)}, item_words(it));
    for (long m = kFirstOwn; m <= x->count; ++m) {
        const menu_entry &e = x->d->menus[m - 1];
        if (!e.present)
            continue;
        insert_record(b, {A(X), A(sym("menutitle")), A(t_atom_long{m})}, e.title);
        for (const mbitem &it : e.items)
            if (!it.transient)
                insert_record(b, {A(X), A(sym("item")), A(t_atom_long{m}), A(it.number)}, item_words(it));
    }
    binbuf_vinsert(b, "ss", X, sym("end"));
}

void menubar_save(t_menubar *x, t_binbuf *b)
{
    if (b)
        write_script(x, b, true);
}

// The description as a new box has it; the outlets stay.
void describe_fresh(t_menubar *x)
{
    x->about = sym("About Zov");
    x->open = x->newitem = x->saveas = 0;
    x->close = 1;
    x->reading = 0;
    static const char *const kTitles[] = {"Application", "File", "Edit", "Window"};
    for (long m = 0; m < kMenus; ++m) {
        menu_entry &e = x->d->menus[m];
        e.items.clear();
        e.present = m < 4;
        e.title = m < 4 ? kTitles[m] : "";
        e.has_items = m >= 1 && m < x->count && m != 3;
        e.menuname = m == 1 ? sym("customfilemenu") : m == 2 ? sym("customeditmenu") : symbol_unique();
    }
    x->d->table.clear();
}

// Takes the built commands out of the menus and frees the own menus and the
// custom bar.
void clear_built(t_menubar *x)
{
    if (!s_layer)
        return;
    for (long m = 0; m < kMenus; ++m) {
        menu_entry &e = x->d->menus[m];
        if (!e.commands.empty())
            remove_commands(e, s_layer->menu_lookup(e.menuname));
        if (e.own)
            s_layer->menu_free(e.own);
        e.own = nullptr;
    }
    if (x->bar)
        s_layer->bar_free(x->bar);
    x->bar = nullptr;
}

void *menubar_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_menubar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->d = new menubar_description;
    const t_atom_long count = argc > 0 ? atom_getlong(argv) : 0;
    x->count = count < kFirstOwn ? 4 : std::min<t_atom_long>(count, kMenus);
    x->flags = argc > 1 ? atom_getlong(argv + 1) : 0;
    x->bar = nullptr;
    x->active = 0;
    x->patcher = static_cast<t_object *>(sym("#P")->s_thing);
    describe_fresh(x);
    // Outlets are made right to left: the last menu's first.
    for (long m = x->count; m >= 1; --m)
        x->d->menus[m - 1].outlet = outlet_new(x, "int");
    pound_x()->s_thing = &x->ob;
    return x;
}

void menubar_free(t_menubar *x)
{
    menubar_restore(x);
    clear_built(x);
    if (closetarget()->s_thing == &x->ob)
        closetarget()->s_thing = nullptr;
    // A script left without "end" must not leave "#X" on this object.
    if (pound_x()->s_thing == &x->ob)
        pound_x()->s_thing = nullptr;
    delete x->d;
    x->d = nullptr;
}

std::string script_text(t_menubar *x)
{
    t_binbuf *b = binbuf_new();
    write_script(x, b, false);
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    binbuf_totext(b, h, &size);
    std::string text(*h ? *h : "", static_cast<size_t>(size));
    sysmem_freehandle(h);
    object_free(b);
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// Evaluates the edited script into a fresh description, "#X" on this box
// meanwhile.
void read_script(t_menubar *x, const std::string &text)
{
    t_binbuf *b = binbuf_new();
    t_handle h = sysmem_newhandle(static_cast<long>(text.size()));
    std::copy(text.begin(), text.end(), *h);
    binbuf_text(b, h, static_cast<long>(text.size()));
    sysmem_freehandle(h);
    const bool was_active = x->active;
    menubar_restore(x);
    void *outer = pound_x()->s_thing;
    pound_x()->s_thing = &x->ob;
    clear_built(x);
    describe_fresh(x);
    binbuf_eval(b, 0, nullptr, nullptr);
    pound_x()->s_thing = outer == &x->ob ? nullptr : outer;
    object_free(b);
    if (was_active)
        menubar_insertmenus(x);
}

void menubar_dblclick(t_menubar *x)
{
    if (!s_layer || !s_layer->edit_text)
        return;
    t_object *box = nullptr;
    object_obex_lookup(x, sym("#B"), &box);
    const std::string before = script_text(x);
    char *edited = nullptr;
    if (s_layer->edit_text(box, "menubar script", before.c_str(), &edited) || !edited)
        return;
    const std::string after = edited;
    sysmem_freeptr(edited);
    if (after != before && x->patcher)
        jpatcher_set_dirty(x->patcher, 1);
    read_script(x, after);
}

// The receiver bound to "menubar": the menu layer's choices for the
// installed boxes, passed on to them as notifications.
struct t_mbreceiver {
    t_object ob;
};

void mbreceiver_anything(t_mbreceiver *r, t_symbol *s, long argc, t_atom *argv)
{
    if (argc < 1)
        return;
    static const char *const kStandard[] = {"customabout", "customnew",  "customopen", "customclose",
                                            "customsaveas", "customsave", "backtozov"};
    for (const char *name : kStandard)
        if (s == sym(name)) {
            object_notify(r, s, nullptr);
            return;
        }
    if (atom_gettype(argv) != ATOM_LONG)
        return;
    const t_atom_long n = atom_getlong(argv);
    object_notify(r, s == sym("windowmenuindex") ? s : sym("itemchosen"), reinterpret_cast<void *>(n));
}

void make_receiver()
{
    t_class *c = class_new("mbreceiver", nullptr, nullptr, sizeof(t_mbreceiver), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(mbreceiver_anything), "anything", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
    s_receiver_class = c;
    s_receiver = static_cast<t_object *>(object_alloc(c));
    object_register_unique(gensym("nobox"), gensym("mbreceiver"), s_receiver);
    sym("menubar")->s_thing = s_receiver;
}

}

extern "C" void menubar_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("menubar", fn_cast<method>(menubar_new), fn_cast<method>(menubar_free),
                           sizeof(t_menubar), nullptr, ATOM_VARARGS, 0);
    for (const char *name : {"about", "apple"})
        class_addmethod(c, fn_cast<method>(menubar_about), name, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_file), "file", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_edit), "edit", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_menutitle), "menutitle", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_item), "item", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_append), "append", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_appendpermanent), "appendpermanent", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_markitem), "markitem", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(menubar_checkitem), "checkitem", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_enableitem), "enableitem", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_stop), "stop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(menubar_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(menubar_open), "open", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(menubar_newitem), "newitem", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(menubar_saveas), "saveas", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(menubar_closeitem), "closeitem", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(menubar_end), "end", 0);
    class_addmethod(c, fn_cast<method>(menubar_save), "save", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(menubar_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(menubar_enableclose), "enableclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(menubar_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    s_class = c;
    make_receiver();
}

void menubar_setlayer(const menubar_layer *layer)
{
    s_layer = layer;
}

const menubar_layer *menubar_getlayer()
{
    return s_layer;
}
