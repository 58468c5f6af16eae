/*
 * Turns the JSON interface definition into commands, menus, the menu bar, controls and toolbars,
 * and runs the start-up around it. interface_init finds the folder, loads the colours, reads the
 * definition, loads the themes and queues the installing of the bar. Reading goes from
 * jmenu_interface_fromfile, which checks the file type, to jmenu_interface_fromjsonfile, which
 * keeps the "interface" section in s_interface, and on to jmenu_interface_fromdictionary, which
 * hands each entry to its builder. The builders share the interned keys and the small getters that
 * supply a default for a missing value.
 */
#include "app/interface/interface_file.h"
#include "app/plugin/plugin_build.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "app/interface/menubar_box_layer.h"
#include "app/interface/neighbour_stubs.h"
#include "app/object/translation.h"
#include "app/themes/themes.h"
#include "database/docs/topics.h"
#include "core/object/messages/dispatch.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysmenu.h"
#include "zov/utils.h"

#include <cstring>
#include <string>

namespace {

// Set once by jmenu_init and not cleared again, so the classes and tables are made a single time.
bool s_initialised = false;
// Owned here. A second successful read frees the old dictionary and puts the new one in its place.
t_dictionary *s_interface = nullptr;
// Stays null until a definition with a "menubar" section is read, and in a plug-in build it is not
// set at all.
t_jmenubar *s_menubar = nullptr;
// The application's snap-to-grid flag, read by name through
// "g_zov_snaptogrid".
t_atom_long s_snaptogrid = 0;

constexpr uint32_t kTypeText = 0x54455854; // 'TEXT'
constexpr uint32_t kTypeJson = 0x4a534f4e; // 'JSON'

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Joins and interns a key name: "commands" with "_runtime" gives the symbol "commands_runtime".
t_symbol *key_with(t_symbol *key, const char *suffix)
{
    return gensym((std::string(key->s_name) + suffix).c_str());
}

// The keys of the file, interned once: every entry reads most of them.
struct file_keys {
    t_symbol *message = gensym("message");
    t_symbol *label = gensym("label");
    t_symbol *label_mac = gensym("label_mac");
    t_symbol *target = gensym("target");
    t_symbol *enumtarget = gensym("enumtarget");
    t_symbol *enummsg = gensym("enummsg");
    t_symbol *invmsg = gensym("invmsg");
    t_symbol *invlabel = gensym("invlabel");
    t_symbol *invlabel_mac = gensym("invlabel_mac");
    t_symbol *shortcut = gensym("shortcut");
    t_symbol *shortcut_mac = gensym("shortcut_mac");
    t_symbol *flags = gensym("flags");
    t_symbol *flags_mac = gensym("flags_mac");
    t_symbol *navkey = gensym("navkey");
    t_symbol *icon = gensym("icon");
    t_symbol *downicon = gensym("downicon");
    t_symbol *caption = gensym("caption");
    t_symbol *downcaption = gensym("downcaption");
    t_symbol *cluename = gensym("cluename");
    t_symbol *color = gensym("color");
    t_symbol *topics = gensym("topics");
    t_symbol *attributes = gensym("attributes");
    t_symbol *id = gensym("id");
    t_symbol *classname = gensym("classname");
    t_symbol *updatemessage = gensym("updatemessage");
    t_symbol *length = gensym("length");
    t_symbol *initial = gensym("initial");
    t_symbol *min = gensym("min");
    t_symbol *zez = gensym("zez");
    t_symbol *minlength = gensym("minlength");
    t_symbol *enabler = gensym("enabler");
    t_symbol *extra = gensym("extra");
    t_symbol *commands = gensym("commands");
    t_symbol *toolbar = gensym("toolbar");
    t_symbol *toptoolbar = gensym("toptoolbar");
    t_symbol *lefttoolbar = gensym("lefttoolbar");
    t_symbol *righttoolbar = gensym("righttoolbar");
    t_symbol *defaultcommand = gensym("defaultcommand");
    t_symbol *insertid = gensym("insertid");
    t_symbol *menus_runtime = gensym("menus_runtime");
    // Defaults of values.
    t_symbol *empty = gensym("");
    t_symbol *zov = gensym("zov");
    t_symbol *update = gensym("update");
    t_symbol *owner = gensym("owner");
    t_symbol *getptr = gensym("getptr");
};

// A static inside the function, so the symbols are interned at the first call and not while the
// program's globals are being constructed.
const file_keys &keys()
{
    static const file_keys k;
    return k;
}

// A symbol value, or def when the key is missing or holds no symbol.
t_symbol *get_sym(t_dictionary *d, t_symbol *key, t_symbol *def)
{
    t_symbol *value = nullptr;
    // The dictionary getters return non-zero on failure. An empty symbol still counts as a value,
    // so it is returned and not replaced by def.
    if (dictionary_getsym(d, key, &value) || !value)
        return def;
    return value;
}

// The plain key, else its "_mac" form.
t_symbol *get_sym_mac(t_dictionary *d, t_symbol *key, t_symbol *mac, t_symbol *def)
{
    // The presence of the plain key decides, not its type: a plain key that holds a number gives
    // def, even when the "_mac" key holds a symbol.
    return get_sym(d, dictionary_hasentry(d, key) ? key : mac, def);
}

// Lets null through, because a missing caption is passed on as null and must not reach symbol_tr.
t_symbol *translated(t_symbol *s)
{
    return s ? symbol_tr(s) : nullptr;
}

t_atom_long get_long(t_dictionary *d, t_symbol *key, t_atom_long def)
{
    // The error code is ignored: value starts as def, and the code counts on a failed lookup
    // leaving it alone.
    t_atom_long value = def;
    dictionary_getlong(d, key, &value);
    return value;
}

t_atom_long get_long_mac(t_dictionary *d, t_symbol *key, t_symbol *mac, t_atom_long def)
{
    return get_long(d, dictionary_hasentry(d, key) ? key : mac, def);
}

double get_float(t_dictionary *d, t_symbol *key, double def)
{
    double value = def;
    dictionary_getfloat(d, key, &value);
    return value;
}

// The first byte of the "navkey" text as a number: "F" gives 70. A missing key and an empty text
// both give 0. The cast to unsigned keeps bytes above 127 from turning negative.
long navkey(t_dictionary *d)
{
    t_symbol *s = get_sym(d, keys().navkey, nullptr);
    return s ? static_cast<unsigned char>(s->s_name[0]) : 0;
}

// A copy of an array value (topics), or null.
t_object *copied_array(t_dictionary *d, t_symbol *key)
{
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, key, &array) || !array)
        return nullptr;
    // A copy is needed because the command frees its topics in command_release, while the original
    // array stays with the dictionary.
    return reinterpret_cast<t_object *>(atomarray_duplicate(reinterpret_cast<t_atomarray *>(array)));
}

// The entries of an "array of objects" section that are objects.
template <typename Fn> void each_object(t_dictionary *section, const char *key, Fn fn)
{
    // A missing section is skipped quietly. Whatever fn returns is dropped, which is why
    // jmenu_fromdictionary can be passed as it is.
    t_object *array = nullptr;
    if (dictionary_getatomarray(section, sym(key), &array) || !array)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &ac, &av);
    for (long i = 0; i < ac; ++i)
        if (atomisdictionary(av + i))
            fn(static_cast<t_dictionary *>(atom_getobj(av + i)));
}

// Every value has a default, so an entry is not rejected for a missing key. The new command is not
// kept here, since jcommand_new files it in the tables of jcommand.cpp.
void build_command(t_dictionary *d)
{
    const file_keys &k = keys();
    long attrc = 0;
    t_atom *attrv = nullptr;
    t_object *attrs = nullptr;
    // The attribute atoms are borrowed from the dictionary and are not freed here; without the
    // key, attrc stays 0 and no check attributes are added.
    if (!dictionary_getatomarray(d, k.attributes, &attrs) && attrs)
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(attrs), &attrc, &attrv);
    t_symbol *empty = k.empty;
    jcommand_new(get_sym(d, k.message, empty), translated(get_sym_mac(d, k.label, k.label_mac, empty)),
                 get_sym(d, k.target, k.zov), get_sym(d, k.enumtarget, nullptr), get_sym(d, k.enummsg, empty),
                 get_sym(d, k.invmsg, empty), translated(get_sym_mac(d, k.invlabel, k.invlabel_mac, empty)),
                 get_sym_mac(d, k.shortcut, k.shortcut_mac, empty), get_long_mac(d, k.flags, k.flags_mac, 0), navkey(d),
                 get_sym(d, k.icon, nullptr), get_sym(d, k.downicon, nullptr),
                 translated(get_sym(d, k.caption, nullptr)), translated(get_sym(d, k.downcaption, nullptr)),
                 get_sym(d, k.cluename, empty), get_sym(d, k.color, empty), copied_array(d, k.topics), attrc, attrv);
}

void build_control(t_dictionary *d)
{
    const file_keys &k = keys();
    t_symbol *id = get_sym(d, k.id, nullptr);
    t_symbol *classname = get_sym(d, k.classname, nullptr);
    // An entry without an id or a class name is skipped; the other values have defaults, such as a
    // length of 100 and the target "owner". Unlike a command's label, a control's label is passed
    // on untranslated.
    if (!id || !classname)
        return;
    jcontrol_new(id, get_sym(d, k.label, nullptr), classname, get_sym(d, k.updatemessage, k.update),
                 get_sym(d, k.target, k.owner), get_long(d, k.length, 100), get_float(d, k.initial, 0),
                 get_float(d, k.min, 0), get_float(d, k.zez, 1), get_long(d, k.minlength, 100),
                 get_sym(d, k.enabler, k.empty), get_sym(d, k.color, nullptr), get_long(d, k.flags, 0),
                 get_sym(d, k.extra, k.empty), copied_array(d, k.topics));
}

void build_commandgroup(t_dictionary *d)
{
    const file_keys &k = keys();
    t_symbol *id = get_sym(d, k.id, nullptr);
    if (!id)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // Reads the plain "commands" key only, with no platform variants, and borrows the atoms, so
    // nothing is freed afterwards as build_toolbar has to do.
    dictionary_getatoms(d, k.commands, &ac, &av);
    jcommandgroup_new(id, ac, av);
}

void build_toolbar(t_dictionary *d)
{
    const file_keys &k = keys();
    long ac = 0;
    t_atom *av = nullptr;
    // A toolbar with no commands is not made. An empty list still comes back with an allocated
    // block, so av is released on this way out too.
    if (jmenu_readlist(d, k.commands, true, &ac, &av) || !ac) {
        sysmem_freeptr(av);
        return;
    }
    t_jtoolbar *bar = jtoolbar_new(get_sym(d, k.id, k.empty), ac, av);
    sysmem_freeptr(av);
    // The flags are overwritten only when the entry has the key; otherwise the value jtoolbar_new
    // chose stands.
    if (bar && dictionary_hasentry(d, k.flags))
        bar->flags = get_long(d, k.flags, 0);
}

void build_toolbargroup(t_dictionary *d)
{
    const file_keys &k = keys();
    t_symbol *id = get_sym(d, k.id, nullptr);
    // The id is required, while each of the four bars may be missing and is then passed as null.
    if (!id)
        return;
    jtoolbargroup_new(id, get_sym(d, k.toolbar, nullptr), get_sym(d, k.toptoolbar, nullptr),
                      get_sym(d, k.lefttoolbar, nullptr), get_sym(d, k.righttoolbar, nullptr));
}

// The text of an object atom that answers "getptr" (a string object).
const char *object_text(t_object *o)
{
    t_symbol *getptr = keys().getptr;
    // The method is looked up before it is called, so an object of another kind gives null and its
    // atom is left as it was by jmenu_readlist.
    if (!o || !zgetfn(o, getptr))
        return nullptr;
    return static_cast<const char *>(object_method(o, getptr));
}

// Only adapts jmenu_startup to the argument list that defer_low calls with.
void install_bar(void *, t_symbol *, short, t_atom *)
{
    jmenu_startup();
}

}

// Finds the most specific list for a key. For "commands" the order is "commands_runtime",
// "commands_runtime_mac", "commands", "commands_mac"; the first array found wins and the lists are
// not merged. The array still belongs to the dictionary.
t_zov_err jmenu_platform_getatomarray(t_dictionary *d, t_symbol *key, t_object **array)
{
    // This local array hides the keys() function inside this body.
    const t_symbol *keys[] = {key_with(key, "_runtime"), key_with(key, "_runtime_mac"), key, key_with(key, "_mac")};
    t_zov_err err = ERR_FAILED;
    for (const t_symbol *k : keys) {
        t_object *found = nullptr;
        err = dictionary_getatomarray(d, const_cast<t_symbol *>(k), &found);
        if (!err && found) {
            *array = found;
            return ERR_NONE;
        }
    }
    // The error is that of the last key tried. A lookup that succeeded but gave no array is turned
    // into a failure, so ERR_NONE means that *array is set.
    return err != ERR_NONE ? err : static_cast<t_zov_err>(ERR_FAILED);
}

// Copies a list into a block that the caller frees with sysmem_freeptr. On failure *atoms is null
// and *count is 0, so callers may ignore the error and treat the list as empty. With platform set,
// the key's variants are tried as well.
t_zov_err jmenu_readlist(t_dictionary *d, t_symbol *key, bool platform, long *count, t_atom **atoms)
{
    *count = 0;
    *atoms = nullptr;
    t_object *array = nullptr;
    t_zov_err err = platform ? jmenu_platform_getatomarray(d, key, &array) : dictionary_getatomarray(d, key, &array);
    if (err || !array)
        return err != ERR_NONE ? err : static_cast<t_zov_err>(ERR_FAILED);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &ac, &av);
    *atoms = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * (ac > 0 ? ac : 1)));
    // Room for at least one atom was asked for, so null means that memory ran out and not that the
    // list is empty.
    if (!*atoms)
        return ERR_NO_MEMORY;
    for (long i = 0; i < ac; ++i) {
        (*atoms)[i] = av[i];
        // String objects become symbols, because readers such as jmenubar_fromdictionary accept
        // only atoms of type ATOM_SYMBOL. Other objects stay as copied atoms that point at the
        // same object.
        if (atom_gettype(av + i) == ATOM_OBJECT)
            if (const char *text = object_text(static_cast<t_object *>(atom_getobj(av + i))))
                atom_setsym(*atoms + i, gensym(text));
    }
    *count = ac;
    return ERR_NONE;
}

t_jmenu *jmenu_fromdictionary(t_dictionary *d)
{
    const file_keys &k = keys();
    long ac = 0;
    t_atom *av = nullptr;
    // The result is ignored on purpose of the defaults: when there is no list, ac is 0 and av
    // null, and the menu is made without items.
    jmenu_readlist(d, k.commands, true, &ac, &av);
    t_symbol *empty = k.empty;
    t_jmenu *menu = jmenu_new(get_sym(d, k.id, empty), translated(get_sym_mac(d, k.label, k.label_mac, empty)),
                              get_sym(d, k.enabler, empty), get_sym(d, k.icon, nullptr),
                              get_sym(d, k.downicon, nullptr), translated(get_sym(d, k.caption, nullptr)),
                              translated(get_sym(d, k.downcaption, nullptr)), get_sym(d, k.defaultcommand, nullptr),
                              navkey(d), get_long(d, k.flags, 0), ac, av);
    sysmem_freeptr(av);
    return menu;
}

// The bar's menus from "menus_runtime"; lists under keys that begin with an
// underscore become hidden submenus, in key order.
t_jmenubar *jmenubar_fromdictionary(t_dictionary *d)
{
    const file_keys &k = keys();
    long ac = 0;
    t_atom *av = nullptr;
    get_long(d, k.insertid, 0);
    jmenu_readlist(d, k.menus_runtime, true, &ac, &av);
    t_jmenubar *bar = jmenubar_new(get_sym(d, k.id, k.empty), 0, ac, av);
    sysmem_freeptr(av);
    long nkeys = 0;
    t_symbol **keys = nullptr;
    // With no bar there is nothing to add submenus to, and when the keys cannot be read the bar is
    // returned with its visible menus alone.
    if (!bar || dictionary_getkeys_ordered(d, &nkeys, &keys))
        return bar;
    for (long k = 0; k < nkeys; ++k) {
        // The underscore test runs first, so the list is read only for keys that pass it. A failed
        // read leaves av null, so skipping to the next key leaks nothing. The key is taken
        // literally, without platform variants.
        if (keys[k]->s_name[0] != '_' || jmenu_readlist(d, keys[k], false, &ac, &av))
            continue;
        // Each symbol names a menu that must exist already; names that jmenu_lookup does not find
        // are passed over.
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_SYMBOL)
                if (t_jmenu *m = jmenu_lookup(atom_getsym(av + i)))
                    jmenubar_addmenu(bar, m, -1);
        sysmem_freeptr(av);
    }
    dictionary_freekeys(d, nkeys, keys);
    return bar;
}

t_jmenubar *jmenubar_get()
{
    return s_menubar;
}

// Builds everything from one "interface" dictionary. With a null dictionary it still sets up the
// classes and reports success.
t_zov_err jmenu_interface_fromdictionary(t_dictionary *d)
{
    jmenu_init();
    if (!d)
        return ERR_NONE;
    each_object(d, "commands", build_command);
    // Inside a host the menus and the menu bar are the host's.
    if (!zov_plugin_build()) {
        // The menus come before the bar, because the bar's underscore lists find their menus with
        // jmenu_lookup and drop the ones that do not exist.
        each_object(d, "menus", jmenu_fromdictionary);
        t_object *bar = nullptr;
        if (!dictionary_getdictionary(d, sym("menubar"), &bar) && bar)
            s_menubar = jmenubar_fromdictionary(reinterpret_cast<t_dictionary *>(bar));
    }
    each_object(d, "controls", build_control);
    each_object(d, "commandgroups", build_commandgroup);
    each_object(d, "toolbars", build_toolbar);
    each_object(d, "toolbargroups", build_toolbargroup);
    return ERR_NONE;
}

// Reads the file and takes over its "interface" section. When the file cannot be read, the earlier
// definition stays in use.
t_zov_err jmenu_interface_fromjsonfile(const char *filename, short folder)
{
    t_dictionary *file = nullptr;
    t_zov_err err = dictionary_read(filename, folder, &file);
    if (err || !file)
        return err;
    t_object *found = nullptr;
    // A readable file without the section returns the read's own result, which is ERR_NONE here,
    // and leaves s_interface unchanged.
    if (dictionary_getdictionary(file, sym("interface"), &found) || !found) {
        object_free(file);
        return err;
    }
    // Kept for the process: other readers take it from here.
    dictionary_chuckentry(file, sym("interface"));
    object_free(file);
    // Pointers obtained earlier from jmenu_interface_getdictionary become invalid here.
    if (s_interface)
        object_free(s_interface);
    s_interface = reinterpret_cast<t_dictionary *>(found);
    jmenu_interface_fromdictionary(s_interface);
    return ERR_NONE;
}

// Null until a definition has been read. The dictionary is lent: callers must not free it or hold
// on to it across another read.
t_dictionary *jmenu_interface_getdictionary()
{
    return s_interface;
}

extern "C" {

// Can be called any number of times; the lookups in jcommand.cpp call it themselves, so they work
// before interface_init has run.
void jmenu_init(void)
{
    if (s_initialised)
        return;
    // Set before the calls below, so that one of them coming back into jmenu_init returns at once
    // instead of starting over.
    s_initialised = true;
    interface_messages_link();
    // The tables are made before the classes, because command lookups go through them without a
    // null test.
    jcommand_tables_init();
    jcommand_initclass();
    jmenu_menu_initclasses();
    jmenu_enum_initclasses();
    jtoolbar_initclasses();
    jm_initclass();
    menubar_box_layer_install();
}

// A ".json" file has no type of its own: it is read as the JSON it is.
t_zov_err jmenu_interface_fromfile(const char *filename, short folder)
{
    jmenu_init();
    t_fileinfo info{};
    // A null name or a file that is not in the folder is a failure, unlike a file of an unsuitable
    // type.
    if (!filename || path_fileinfo(filename, folder, &info))
        return ERR_FAILED;
    uint32_t type = info.type;
    char suffix[MAX_FILENAME_CHARS] = "";
    // The suffix is consulted only when the file has no type: "zovinterface.json" with type 0 has
    // the suffix ".json" and is treated as kTypeJson. The comparison is case-sensitive.
    if (!type && fileformat_suffix(filename, suffix) && std::strcmp(suffix, ".json") == 0)
        type = kTypeJson;
    // Files of other types are ignored without an error, so the caller sees ERR_NONE although
    // nothing was read.
    if (type != kTypeText && type != kTypeJson)
        return ERR_NONE;
    return jmenu_interface_fromjsonfile(filename, folder);
}

short interface_filefolder(const char *filename, short folder)
{
    // A translation that ships its own copy of the file is read instead; a
    // copy that is listed but not at the folder's top is not, so the menus
    // never go missing.
    short translated = 0;
    t_fileinfo info{};
    if (!translation_getinterfacepath(filename, &translated) && translated &&
        !path_fileinfo(filename, translated, &info))
        return translated;
    return folder;
}

void interface_init(void)
{
    // Bound before the folder is looked for, so the flag can be found by name even when start-up
    // stops below. The variable is static, so the pointer stays good.
    gensym("g_zov_snaptogrid")->s_thing = &s_snaptogrid;
    short folder = 0;
    // Without the folder nothing that follows happens: no commands, no themes and no bar are set
    // up.
    if (path_sysnameinpath("interfaces", &folder)) {
        cpost("no interfaces folder, you are in serious trouble!");
        return;
    }
    jmenu_init();
    // Before the themes, which recolour what it defines.
    jcolor_interface_fromfile("zovcolors.json", folder);
    jmenu_interface_fromfile("zovinterface.json", interface_filefolder("zovinterface.json", folder));
    jcolor_initthemes(folder);
    topics_init();
    if (browsercategories_startup)
        browsercategories_startup();
    // These come after the definition has been read, because jmenu_command_setid looks the command
    // up by its message and does nothing when it is not there yet.
    jmenu_command_setid(sym("quit"), 0x71756974);
    jmenu_command_setid(sym("about"), 0x61626f75);
    jmenu_command_setid(sym("preferences"), 0x70726566);
    // The bar is installed by the low-priority queue's first run after start-up;
    // the windows the command line opens before then show it from the start.
    if (!zov_plugin_build())
        jm_setcomingbar(sysmenu_getbar());
    // Queued rather than called, so the bar is installed after this function has returned.
    defer_low(nullptr, fn_cast<method>(install_bar), nullptr, 0, nullptr);
}

void jmenu_startup(void)
{
    // In a plug-in build the windows' bar is left alone, for the reason that the menus were not
    // built.
    if (zov_plugin_build())
        return;
    jmenu_init();
    sysmenu_setbar(sysmenu_getbar());
}
}
