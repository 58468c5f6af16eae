// The menu bar box "menubar": the description its script builds (the About
// text, File and Edit items, own menus 5..count with their items, the
// standard commands' numbers), its errors, its outlets, the choices it
// reports and the script it saves. Showing the menus is the menu layer's.
#include "objects/control/menus/menubar.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <string>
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
};

struct menu_entry {
    std::vector<mbitem> items;
    bool has_items = false;
    bool present = false;
    void *outlet = nullptr;
    std::string title;
};

struct menubar_description {
    menu_entry menus[kMenus];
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
    char reading;
};

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *pound_x()
{
    static t_symbol *s = gensym("#X");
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
    mbitem it{menu, number, words(argc, argv).substr(0, kTextLimit), 0, true, transient};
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
        object_method(app, sym(message));
}

// Choices the receiver of "menubar" passes on.
void menubar_notify(t_menubar *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == sym("customabout"))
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
    } else if (msg == sym("customsaveas") && x->saveas) {
        send_out(x, 2, x->saveas);
    } else if (msg == sym("customsave") && x->saveas) {
        send_out(x, 2, x->saveas - 1);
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

void menubar_save(t_menubar *x, t_binbuf *b)
{
    if (!b)
        return;
    binbuf_vinsert(b, "ssll", sym("#N"), sym("menubar"), static_cast<long>(x->count), static_cast<long>(x->flags));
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

void *menubar_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_menubar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->d = new menubar_description;
    x->about = sym("About Zov");
    x->open = x->newitem = x->saveas = 0;
    x->close = 1;
    const t_atom_long count = argc > 0 ? atom_getlong(argv) : 0;
    x->count = count < kFirstOwn ? 4 : std::min<t_atom_long>(count, kMenus);
    x->flags = argc > 1 ? atom_getlong(argv + 1) : 0;
    x->reading = 0;
    static const char *const kTitles[] = {"Application", "File", "Edit", "Window"};
    for (long m = 0; m < 4; ++m) {
        x->d->menus[m].present = true;
        x->d->menus[m].title = kTitles[m];
    }
    for (long m = 1; m < x->count; ++m)
        x->d->menus[m].has_items = m != 3;
    // Outlets are made right to left: the last menu's first.
    for (long m = x->count; m >= 1; --m)
        x->d->menus[m - 1].outlet = outlet_new(x, "int");
    pound_x()->s_thing = &x->ob;
    return x;
}

void menubar_free(t_menubar *x)
{
    // A script left without "end" must not leave "#X" on this object.
    if (pound_x()->s_thing == &x->ob)
        pound_x()->s_thing = nullptr;
    delete x->d;
    x->d = nullptr;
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
}
