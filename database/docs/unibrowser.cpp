// The documentation browser's configurations: for documentation, the
// package manager, the file browser and the other documentation, a page
// server bound to its receive name, a remembered window rectangle and open
// state (preferences), and the base address of its pages on disk; with the
// last address of each documentation section. Browser windows are asked
// for by making a "unibrowser", which yields none here. Main thread.
#include "database/docs/unibrowser.h"

#include "app/object/translation.h"
#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/charset.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps one record for each row of k_configs, found by name through s_configs, and offers its
// port, base address, window rectangle and open state. unibrowser_initclass registers the classes,
// makes the records, looks for the pages on disk and then builds the section addresses from the
// "docs" base address; each step uses what an earlier one made. A preference reaches its record
// only through the preference's own name. unibrowser_reset drops the records, page servers and
// tables but leaves the classes registered.
struct t_unibrowser_config {
    t_object ob;
    t_symbol *name;
    double rect[4];
    char version[64];
    // A pointer, because object_alloc gives plain memory and runs no C++ constructor: make_configs
    // creates the string and config_free deletes it. It is empty until a page is found.
    std::string *basepath;
    t_object *browser;
    const char *folder;
    t_symbol *rectpref;
    t_symbol *openpref;
    t_symbol *title;
    // The page server is held only in this symbol's s_thing, where unibrowser_reset finds it to
    // free it.
    t_symbol *receive;
    char open;
    long port;
};

struct t_notifier {
    t_object ob;
    t_symbol *selector;
    long argc;
    // Borrowed from the message being handled; a client must copy what it wants to keep.
    t_atom *argv;
};

// A name must have exactly four characters, since config_of_pref cuts that many out of the
// preference's name.
struct config_row {
    const char *name, *folder, *title, *receive;
    long port;
};

// In the order the page servers are made.
constexpr config_row k_configs[] = {
    {"docs", "docs", "Documentation", "##nesvara_docs##", 17474},
    {"pman", "package", "Package Manager", "##nesvara_pman##", 17478},
    {"file", "file", "File Browser", "##nesvara_file##", 17476},
    {"odoc", "odoc", "Documentation", "##nesvara_odoc##", 17480},
};

t_class *s_config_class = nullptr;
t_class *s_browser_class = nullptr;
t_class *s_notifier_class = nullptr;
t_hashtab *s_configs = nullptr;
t_hashtab *s_lastsections = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_unibrowser_config *config_named(t_symbol *name)
{
    void *o = nullptr;
    if (!s_configs || !name || hashtab_lookup(s_configs, name, &o) != 0)
        return nullptr;
    return static_cast<t_unibrowser_config *>(o);
}

// The configuration of a preference: the four characters after
// "unibrowser_".
t_unibrowser_config *config_of_pref(t_object *attr)
{
    t_symbol *name = attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr;
    // The prefix has 11 characters, so 15 is the shortest name that holds four more:
    // "unibrowser_docsrect" gives "docs" from positions 11 to 14.
    if (!name || std::strlen(name->s_name) < 15)
        return nullptr;
    return config_named(sym(std::string(name->s_name + 11, 4).c_str()));
}

t_zov_err answer(long *ac, t_atom **av, long n)
{
    if (!ac || !av)
        return -1;
    // A buffer of n atoms or more is used as it is, otherwise atom_alloc_array is asked. After a
    // result of 0 the caller must fill all n atoms.
    if (!*ac || !*av || *ac < n) {
        char alloc = 0;
        if (atom_alloc_array(n, ac, av, &alloc) != 0)
            return -4;
    }
    *ac = n;
    return 0;
}

t_zov_err rect_get(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_unibrowser_config *c = config_of_pref(attr);
    if (!c)
        return -1;
    if (const t_zov_err err = answer(ac, av, 4))
        return err;
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, c->rect[i]);
    return 0;
}

t_zov_err rect_set(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_unibrowser_config *c = config_of_pref(attr);
    // Fewer than four values or an unknown configuration change nothing and still return 0, so a
    // rectangle is never half set.
    if (c && ac >= 4 && av)
        for (int i = 0; i < 4; ++i)
            c->rect[i] = atom_getfloat(av + i);
    return 0;
}

t_zov_err open_get(t_object *, t_object *attr, long *ac, t_atom **av)
{
    t_unibrowser_config *c = config_of_pref(attr);
    if (!c)
        return -1;
    if (const t_zov_err err = answer(ac, av, 1))
        return err;
    atom_setlong(*av, c->open);
    return 0;
}

void open_deferred(t_object *, t_symbol *name, short, t_atom *)
{
    unibrowser_newbrowser(nullptr, name);
}

t_zov_err open_set(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_unibrowser_config *c = config_of_pref(attr);
    if (!c || ac < 1 || !av)
        return 0;
    c->open = static_cast<char>(atom_getlong(av));
    // Opening waits until the current work is done. The configuration travels by name, so the
    // queue holds no pointer to a record.
    if (c->open)
        defer_low(nullptr, fn_cast<method>(open_deferred), c->name, 0, nullptr);
    return 0;
}

void config_free(t_unibrowser_config *x)
{
    delete x->basepath;
    x->basepath = nullptr;
}

// A documentation browser window: none in this system.
void *browser_new(t_symbol *, long, t_atom *)
{
    return nullptr;
}

void notifier_store(t_notifier *x, t_symbol *s, long ac, t_atom *av)
{
    x->selector = s;
    x->argc = ac;
    x->argv = av;
    // Clients read selector, argc and argv during this call; the arguments are cleared after it
    // because they belong to the sender.
    object_notify(x, sym("outlet"), nullptr);
    x->argc = 0;
    x->argv = nullptr;
}

void notifier_list(t_notifier *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    t_symbol *selector = atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : sym("list");
    notifier_store(x, selector, ac - 1, av + 1);
}

void *notifier_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_notifier *>(object_alloc(s_notifier_class));
    if (x) {
        x->selector = nullptr;
        x->argc = 0;
        x->argv = nullptr;
    }
    return x;
}

void make_configs()
{
    // Without the page server class nothing is made and s_configs stays null, so a later
    // unibrowser_initclass tries again.
    if (s_configs || !class_findbyname(sym("nobox"), sym("nesvara")))
        return;
    s_configs = hashtab_new(5);
    // The table only refers to the records, which is why unibrowser_reset frees each of them
    // itself.
    hashtab_flags(s_configs, CONTAINER_FLAG_REF);
    for (const config_row &r : k_configs) {
        auto *c = static_cast<t_unibrowser_config *>(object_alloc(s_config_class));
        if (!c)
            continue;
        c->name = sym(r.name);
        c->rect[0] = c->rect[1] = 100;
        c->rect[2] = 800;
        c->rect[3] = 600;
        c->version[0] = 0;
        c->basepath = new std::string;
        c->browser = nullptr;
        c->folder = r.folder;
        c->rectpref = sym((std::string("unibrowser_") + r.name + "rect").c_str());
        c->openpref = sym((std::string("unibrowser_") + r.name + "open").c_str());
        c->title = gensym_tr(r.title);
        c->receive = sym(r.receive);
        c->open = 0;
        c->port = r.port;
        t_atom args[2];
        atom_setlong(args, r.port);
        atom_setlong(args + 1, 1); // loopback only
        // A configuration whose server cannot be made is kept all the same, and its receive symbol
        // is left as it was.
        if (auto *server = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("nesvara"), 2, args)))
            c->receive->s_thing = server;
        // Stored before the preferences are defined, because their getters and setters find the
        // record through s_configs; a setter called earlier would drop its value.
        hashtab_store(s_configs, c->name, &c->ob);
        char label[256];
        std::snprintf(label, sizeof label, "%s Window Location", c->title->s_name);
        preferences_define(c->rectpref->s_name, "atom", label, "rect", "", 0, fn_cast<method>(rect_get),
                           fn_cast<method>(rect_set), 1);
        std::snprintf(label, sizeof label, "%s Open State", c->title->s_name);
        preferences_define(c->openpref->s_name, "long", label, nullptr, "", 0, fn_cast<method>(open_get),
                           fn_cast<method>(open_set), 1);
    }
}

short subfolder(short parent, const char *name)
{
    // 0 stands for no folder both as parent and as result, so a missing step carries through to
    // the end of a chain.
    short found = 0;
    if (!parent || path_getpath(parent, name, &found) != 0)
        return 0;
    return found;
}

std::string file_url(short folder, const char *file)
{
    char name[MAX_PATH_CHARS] = "", slashed[MAX_PATH_CHARS] = "";
    if (path_topathname(folder, file, name) != 0 || path_nameconform(name, slashed, 3, 3) != 0)
        return {};
    // Percent-encoding turns one byte into at most three characters, so 10 bytes need up to 30 and
    // one more for the end.
    std::vector<char> encoded(3 * std::strlen(slashed) + 1);
    if (charset_urlencode(slashed, encoded.data()) != 0)
        return {};
    return std::string("file://") + encoded.data();
}

void search_place(short place)
{
    if (!place)
        return;
    // A folder of this version is preferred; without one the pages are looked for in place itself.
    if (const short versioned = subfolder(place, "9.0.9"))
        place = versioned;
    const short pages = subfolder(place, "unibrowser");
    if (!pages)
        return;
    for (const config_row &r : k_configs) {
        t_unibrowser_config *c = config_named(sym(r.name));
        // The first place that has a page wins, and later searches fill only addresses that are
        // still empty.
        if (!c || !c->basepath->empty())
            continue;
        const short folder = subfolder(pages, c->folder);
        if (!folder)
            continue;
        // For "pman" the candidates are unibrowser/package/index.html and then
        // unibrowser/package/docs/index.html; with neither, the address stays empty.
        if (path_exists(folder, "index.html")) {
            *c->basepath = file_url(folder, "index.html");
        } else if (const short docs = subfolder(folder, "docs"); docs && path_exists(docs, "index.html")) {
            *c->basepath = file_url(docs, "index.html");
        }
    }
}

} // namespace

extern "C" {

void unibrowser_getbasepaths(void)
{
    if (!s_configs)
        return;
    // The order decides: pages under "Updates" are taken before those of the docs folder.
    short prefs = 0;
    if (preferences_path("", 0, &prefs) == 0 && prefs)
        search_place(subfolder(prefs, "Updates"));
    short docs = 0;
    if (translation_getdocspath(&docs) == 0)
        search_place(docs);
}

void unibrowser_initlastsectionurls(void)
{
    if (!s_lastsections) {
        s_lastsections = hashtab_new(5);
        hashtab_flags(s_lastsections, CONTAINER_FLAG_DATA);
    }
    // The section addresses need the "docs" base address, so the search is run here too, for a
    // caller that has not done it.
    unibrowser_getbasepaths();
    t_unibrowser_config *docs = config_named(sym("docs"));
    if (!docs)
        return;
    // A base address that ends in index.html gives one ending in index.html#/reference. Another
    // call puts these sections back to their start addresses.
    for (const char *section : {"reference", "userguide", "packages"}) {
        char url[2048];
        std::snprintf(url, sizeof url, "%s#/%s", docs->basepath->c_str(), section);
        hashtab_store(s_lastsections, sym(section), sym(url));
    }
}

void unibrowser_initclass(void)
{
    // One test stands for all three classes, so they are made together; the steps after the block
    // run on each call.
    if (!s_browser_class) {
        t_class *c = class_new("unibrowser", fn_cast<method>(browser_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_VARARGS, 0);
        class_register(sym("nobox"), c);
        s_browser_class = c;
        c = class_new("notifier", fn_cast<method>(notifier_new), nullptr, sizeof(t_notifier), nullptr, ATOM_VARARGS,
                      0);
        class_addmethod(c, fn_cast<method>(notifier_store), "anything", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(notifier_list), "list", ATOM_VARARGS, 0);
        class_register(sym("box"), c);
        s_notifier_class = c;
        // Not registered: made directly.
        s_config_class = class_new("unibrowser_config", nullptr, fn_cast<method>(config_free),
                                   sizeof(t_unibrowser_config), nullptr, 0);
    }
    make_configs();
    unibrowser_getbasepaths();
    unibrowser_initlastsectionurls();
}

void unibrowser_newbrowser(t_object *, t_symbol *config)
{
    t_atom args[2];
    atom_setsym(args, sym(""));
    // The second argument names the configuration. The first is the place to show, empty here and
    // a search in bridge_package_openinfilebrowser.
    atom_setsym(args + 1, config ? config : sym(""));
    if (auto *browser = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("unibrowser"), 2, args)))
        object_free(browser);
}

void unibrowser_section_getlasturl(t_symbol *section, t_symbol **url)
{
    void *o = nullptr;
    if (s_lastsections && section && url && hashtab_lookup(s_lastsections, section, &o) == 0 && o)
        *url = static_cast<t_symbol *>(o);
}

long unibrowser_config_port(t_symbol *config)
{
    t_unibrowser_config *c = config_named(config);
    return c ? c->port : 0;
}

const char *unibrowser_config_basepath(t_symbol *config)
{
    t_unibrowser_config *c = config_named(config);
    // The text belongs to the record: it lasts until the address changes or unibrowser_reset runs,
    // and is empty while no page was found.
    return c ? c->basepath->c_str() : nullptr;
}

void unibrowser_reset(void)
{
    if (s_configs) {
        for (const config_row &r : k_configs) {
            if (t_unibrowser_config *c = config_named(sym(r.name))) {
                // The server is freed and its receive name cleared, so that no reply goes to a
                // freed object. Freeing the record then runs config_free.
                if (t_object *server = static_cast<t_object *>(c->receive->s_thing))
                    object_free(server);
                c->receive->s_thing = nullptr;
                object_free(c);
            }
        }
        object_free(s_configs);
    }
    // With no table, the preference getters answer -1 and the setters ignore what they are given.
    s_configs = nullptr;
    if (s_lastsections)
        object_free(s_lastsections);
    s_lastsections = nullptr;
}

}
