// The application object's scheduler, timing and display settings: overdrive
// and its locks, the event interval, the slop and throttles, the refresh
// rate, the menu bar and cursor, default patcher size, text-editing flags,
// image buffering, named colours, styles and themes.
#include "app/object/zov_handlers.h"
#include "app/object/zov_object.h"
#include "app/object/zov_reply.h"
#include "app/object/zov_sched_settings.h"
#include "app/dialogs/file_dialogs.h"
#include "app/interface/app_commands.h"
#include "app/platform/gui/window_order.h"
#include "app/platform/system_queries.h"
#include "app/prefs/preferences_options.h"
#include "app/themes/themes.h"

#include "core/sched/timing/sched_poll.h"
#include "database/packages/startup_doload.h"
#include "patcher/styles/style.h"
#include "ui/editing/fontpanel_least.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jinput.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <cstdint>
#include <cstring>

// Services of the window layer, present when the toolkit is linked in.
#pragma weak cocoa_utils_hidecursor
#pragma weak cocoa_utils_showcursor
#pragma weak jmouse_setposition_global
#pragma weak fontpanel_addfavorite

namespace {

constexpr uint32_t k_type_theme = 0x7a765354;  // 'zvST'
constexpr uint32_t k_type_syntax = 0x7a764354; // 'zvCT'
constexpr char k_default_theme[] = "default.zovtheme";

// What the messages below hold between calls. The initial values are the start-up state, which
// zov_sched_settings_reset brings back by assigning a fresh instance.
struct settings {
    uint8_t locks = 0;
    // The overdrive state found by the first lock; it has a meaning only while locks is above 0.
    char savedoverdrive = 0;
    bool consoleinmenu = true;
    bool cursorhidden = false;
    short patcherwidth = 600;
    short patcherheight = 400;
    double importfontscale = 1.0;
    bool buffercords = false;
    long maxbuffersize = 4096;
};

settings s_settings;

// Any non-zero attribute value counts as 1, so that callers can compare the result with 1.
long overdrive_state(t_object *x)
{
    return object_attr_getlong(x, _sym_overdrive) ? 1 : 0;
}

// Through the attribute's setter, which switches the scheduler.
void set_overdrive(t_object *x, long on)
{
    object_attr_setlong(x, _sym_overdrive, on ? 1 : 0);
}

// On the main thread now, else queued for it.
void on_main(t_object *x, void (*fn)(t_object *, t_symbol *, short, t_atom *))
{
    // On the main thread fn has finished when this returns; from another thread it has only been
    // queued, so a caller can't rely on its effect yet.
    if (systhread_ismainthread())
        fn(x, nullptr, 0, nullptr);
    else
        defer(x, fn_cast<method>(fn), nullptr, 0, nullptr);
}

void refresh_now(t_object *, t_symbol *, short, t_atom *)
{
    zov_refreshall();
}

void hidecursor_now(t_object *, t_symbol *, short, t_atom *)
{
    // Repeated hides reach the platform once, so a single show undoes them all. The flag is tested
    // here, on the main thread, and not when the message arrives.
    if (s_settings.cursorhidden)
        return;
    s_settings.cursorhidden = true;
    if (cocoa_utils_hidecursor)
        cocoa_utils_hidecursor();
}

void showcursor_now(t_object *, t_symbol *, short, t_atom *)
{
    if (!s_settings.cursorhidden)
        return;
    s_settings.cursorhidden = false;
    if (cocoa_utils_showcursor)
        cocoa_utils_showcursor();
}

void move_pointer(long x, long y)
{
    if (jmouse_setposition_global)
        jmouse_setposition_global(static_cast<int>(x), static_cast<int>(y));
}

// Values above 100 in the low 16 bits, read as signed.
void store_size(short *slot, long value)
{
    // 65736 keeps only its low bits and is stored as 200; 40000 reads as -25536 and is dropped, as
    // is 100 itself. The slot then keeps its earlier size.
    auto low = static_cast<int16_t>(static_cast<uint16_t>(value & 0xffff));
    if (low > 100)
        *slot = low;
}

// The "themes" folder inside the system folder "interfaces"; 0 when either
// is missing.
short themes_folder()
{
    // The path calls return non-zero on failure; a folder number of 0 is treated as missing as
    // well.
    short interfaces = 0, themes = 0;
    if (path_sysnameinpath("interfaces", &interfaces) || !interfaces)
        return 0;
    if (path_getpath(interfaces, "themes", &themes))
        return 0;
    return themes;
}

// The folder and name of a theme file to write; false when a dialog was
// cancelled.
bool theme_destination(long argc, t_atom *argv, uint32_t type, char *name, short *folder)
{
    *folder = 0;
    // Three ways lead to a destination: a symbol that resolves to a path gives folder and name,
    // any other symbol is taken as a plain file name, and without a symbol the user is asked. A
    // folder still 0 at the end is replaced by the themes folder.
    name[0] = 0;
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL) {
        const char *text = atom_getsym(argv)->s_name;
        if (path_frompotentialpathname(text, folder, name) != 0) {
            *folder = 0;
            std::strncpy(name, text, MAX_PATH_CHARS - 1);
            // strncpy writes no terminator when the text fills the buffer, so the last byte is set
            // by hand; name must hold MAX_PATH_CHARS.
            name[MAX_PATH_CHARS - 1] = 0;
        }
    } else {
        // Set before the dialog opens, as the file name it starts with.
        std::strcpy(name, k_default_theme);
        uint32_t chosen = 0;
        // Non-zero means cancelled. The type parameter is this function's own copy, and its
        // address serves as a list of one type.
        if (saveasdialog_extended(name, folder, &chosen, &type, 1))
            return false;
    }
    if (!*folder)
        *folder = themes_folder();
    return true;
}

// The scheduler's throttle accessors: a new value and the old one; -1
// only reads.
using throttle_fn = void (*)(long value, long *old);

// Zero and negative values must stop here: -1 would be taken by the accessor as a request to read,
// with a null pointer for the answer.
void set_throttle(throttle_fn fn, long n)
{
    if (n > 0)
        fn(n, nullptr);
}

void reply_throttle(throttle_fn fn, t_symbol *receiver)
{
    long n = 0;
    fn(-1, &n);
    zov_reply_long(receiver, n);
}

void dispatch_refresh(t_object *x)
{
    on_main(x, refresh_now);
}

} // namespace

// Counts locks, not the overdrive state: a lock may hold overdrive on or off.
long zov_overdrive_lockcount()
{
    return s_settings.locks;
}

bool zov_console_inwindowmenu()
{
    return s_settings.consoleinmenu;
}

bool zov_cursor_hiddenbymessage()
{
    return s_settings.cursorhidden;
}

short zov_defaultpatcherwidth()
{
    return s_settings.patcherwidth;
}

short zov_defaultpatcherheight()
{
    return s_settings.patcherheight;
}

// The preferences "autoboxedit_patching" and "selecttextonclick_patching"
// hold these same bytes.
bool zov_autoboxedit_get()
{
    // Read from the preference on each call with no copy kept here, so the message and the
    // preference can't disagree.
    return g_prefs.autoboxedit_patching != 0;
}

void zov_autoboxedit_set(bool on)
{
    g_prefs.autoboxedit_patching = on ? 1 : 0;
}

bool zov_selecttextonclick_get()
{
    return g_prefs.selecttextonclick_patching != 0;
}

void zov_selecttextonclick_set(bool on)
{
    g_prefs.selecttextonclick_patching = on ? 1 : 0;
}

bool zov_autofixwidth_get()
{
    return g_prefs.autofixwidth != 0;
}

bool zov_segpatchcords_get()
{
    return g_prefs.segpatchcords != 0;
}

void zov_segpatchcords_set(bool on)
{
    g_prefs.segpatchcords = on ? 1 : 0;
}

double zov_importfontscale()
{
    return s_settings.importfontscale;
}

bool zov_buffercordstoimage_get()
{
    return s_settings.buffercords;
}

long zov_maxbuffertoimagesize_get()
{
    return s_settings.maxbuffersize;
}

// Covers only what s_settings holds. The flags kept in g_prefs stay as they are, and so does the
// overdrive state when locks are dropped this way.
void zov_sched_settings_reset()
{
    s_settings = settings{};
}

// --- scheduler and timing ---

void zov_preempt(t_object *x, long on)
{
    set_overdrive(x, on);
}

// Takes one lock and forces the state: non-zero n turns overdrive on; 0 turns it off, unless an
// earlier lock exists and overdrive is on. From an unlocked state with overdrive on, "0" saves 1
// and switches off, a following "1" switches on, and another "0" leaves it on. Three unlocks then
// bring back the saved 1.
void zov_lockoverdrive(t_object *x, long n)
{
    const long state = overdrive_state(x);
    const uint8_t count = s_settings.locks;
    // Only the first lock saves. A nested one would record the state forced by the lock before it,
    // and the last unlock would restore that.
    if (count == 0)
        s_settings.savedoverdrive = static_cast<char>(state);
    // Uses the count from before this lock, so that count > 0 means that another lock was already
    // held.
    const long next = n ? 1 : (state == 1 && count > 0 ? 1 : 0);
    // Stops at 255, since wrapping to 0 would make the next lock look like the first and overwrite
    // the saved state.
    if (count < UINT8_MAX)
        s_settings.locks = static_cast<uint8_t>(count + 1);
    set_overdrive(x, next);
}

// Without a lock there is nothing to release (the count would wrap and keep
// the command disabled); while other locks remain the state stays as the
// lock left it.
void zov_unlockoverdrive(t_object *x, long)
{
    if (s_settings.locks == 0)
        return;
    // With two locks held, the first unlock only lowers the count to 1; the second reaches 0 and
    // writes the saved state back.
    if (--s_settings.locks == 0)
        set_overdrive(x, s_settings.savedoverdrive);
}

void zov_checkpreempt(t_object *x, t_symbol *receiver)
{
    zov_reply_long(receiver, overdrive_state(x));
}

void zov_seteventinterval(t_object *x, long ms)
{
    // Negative intervals are stored as 0.
    object_attr_setlong(x, gensym("eventinterval"), ms > 0 ? ms : 0);
}

void zov_geteventinterval(t_object *x, t_symbol *receiver)
{
    zov_reply_long(receiver, object_attr_getlong(x, gensym("eventinterval")));
}

void zov_setslop(t_object *, double ms)
{
    // Smaller values are ignored, which also keeps a -1 from the sender from being taken as the
    // read request that zov_getslop makes.
    if (ms >= 1)
        sched_setslop(nullptr, ms);
}

void zov_getslop(t_object *, t_symbol *receiver)
{
    double slop = 0;
    // The argument order is the reverse of the throttle accessors: the pointer for the old value
    // comes first, and -1 as the new value only reads.
    sched_setslop(&slop, -1);
    zov_reply_float(receiver, slop);
}

void zov_setpollthrottle(t_object *, long n)
{
    set_throttle(sched_setpollthrottle, n);
}

void zov_getpollthrottle(t_object *, t_symbol *receiver)
{
    reply_throttle(sched_setpollthrottle, receiver);
}

void zov_setqueuethrottle(t_object *, long n)
{
    set_throttle(sched_setqueuethrottle, n);
}

void zov_getqueuethrottle(t_object *, t_symbol *receiver)
{
    reply_throttle(sched_setqueuethrottle, receiver);
}

void zov_setsysqelemthrottle(t_object *, long n)
{
    set_throttle(sysqelem_setthrottle, n);
}

void zov_getsysqelemthrottle(t_object *, t_symbol *receiver)
{
    reply_throttle(sysqelem_setthrottle, receiver);
}

// The rate is the preference's value itself, written past the preference's
// clamp (the message keeps any rate but 0); the touch tells the attached
// objects, the display queue's pacer among them.
void zov_refreshrate(t_object *x, double fps)
{
    if (fps == 0)
        return;
    t_symbol *name = gensym("refreshrate");
    auto *attr = reinterpret_cast<t_attr *>(class_attr_get(zov_class(), name));
    // The setter is called by hand below, so an attribute that is missing or has none ends the
    // message before anything is touched.
    if (!attr || !attr->set)
        return;
    t_atom a;
    atom_setfloat(&a, fps);
    // Calling the setter directly goes round the usual attribute-setting call, and with it the
    // notification; that is why the touch has to follow.
    fn_cast<t_zov_err (*)(t_object *, t_attr *, long, t_atom *)>(attr->set)(x, attr, 1, &a);
    object_attr_touch(x, name);
}

void zov_getrefreshrate(t_object *x, t_symbol *receiver)
{
    zov_reply_float(receiver, object_attr_getfloat(x, gensym("refreshrate")));
}

// --- display, cursor and menu bar ---

void zov_refresh(t_object *x)
{
    dispatch_refresh(x);
}

void zov_updateclippings(t_object *)
{
    jmenu_command_invalidate(_sym_pastefrom, nullptr, nullptr);
}

void zov_hidemenubar(t_object *)
{
    cocoa_utils_showmenubar(0);
}

void zov_showmenubar(t_object *)
{
    cocoa_utils_showmenubar(1);
}

void zov_zovinwmenu(t_object *, long on)
{
    s_settings.consoleinmenu = on != 0;
}

void zov_hidecursor(t_object *x)
{
    on_main(x, hidecursor_now);
}

void zov_showcursor(t_object *x)
{
    on_main(x, showcursor_now);
}

void zov_movecursor(t_object *, long x, long y)
{
    // Each coordinate is cut to a signed 16-bit value, so 65535 moves the pointer to -1.
    // zov_pupdate passes its coordinates on without this cut.
    auto low = [](long v) { return static_cast<long>(static_cast<int16_t>(static_cast<uint16_t>(v & 0xffff))); };
    move_pointer(low(x), low(y));
}

void zov_pupdate(t_object *, long x, long y)
{
    move_pointer(x, y);
}

void zov_setdefaultpatcherwidth(t_object *, long w)
{
    store_size(&s_settings.patcherwidth, w);
}

void zov_getdefaultpatcherwidth(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, s_settings.patcherwidth);
}

void zov_setdefaultpatcherheight(t_object *, long h)
{
    store_size(&s_settings.patcherheight, h);
}

void zov_getdefaultpatcherheight(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, s_settings.patcherheight);
}

void zov_buffercordstoimage(t_object *, long on)
{
    // Made a bool before the comparison, so that 2 after 1 counts as no change and posts nothing.
    const bool value = on != 0;
    if (value == s_settings.buffercords)
        return;
    s_settings.buffercords = value;
    post("buffer cords to image set, reload patcher to take effect");
}

void zov_maxbuffertoimagesize(t_object *, long size)
{
    s_settings.maxbuffersize = size;
}

void zov_debugrepaints(t_object *, long)
{
    error("debugrepaints message is no longer supported!");
}

void zov_coalescerepaintrectangles(t_object *, long)
{
    error("coalescerepaintrectangles message is no longer supported!");
}

void zov_triggerrepaintsfrommainthread(t_object *, long)
{
    error("triggerrepaintsfrommainthread message is no longer supported!");
}

// --- text editing and old patchers ---

void zov_autoboxedit(t_object *, long on)
{
    // This message and "autoboxedit_patching" set one and the same preference, so the later of the
    // two wins, and both "get" messages report it.
    zov_autoboxedit_set(on != 0);
}

void zov_autoboxedit_patching(t_object *, long on)
{
    zov_autoboxedit_set(on != 0);
}

void zov_selecttextonclick_patching(t_object *, long on)
{
    zov_selecttextonclick_set(on != 0);
}

void zov_getautoboxedit(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, zov_autoboxedit_get());
}

void zov_getautoboxedit_patching(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, zov_autoboxedit_get());
}

void zov_getselecttextonclick_patching(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, zov_selecttextonclick_get());
}

void zov_getimportfontscale(t_object *, t_symbol *receiver)
{
    zov_reply_float(receiver, s_settings.importfontscale);
}

// --- colours, styles and themes ---

void zov_setcolor(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // Takes exactly a colour name and four components; any other count is ignored. Only the name's
    // type is checked, since atom_getfloat also converts integers.
    if (argc != 5 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_jrgba c;
    jrgba_set(&c, atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3),
              atom_getfloat(argv + 4));
    jcolor_setcolor(atom_getsym(argv), &c, nullptr);
}

void zov_setdefaultstylecolor(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1)
        return;
    // The first atom names the value and the rest are the value itself; a name alone passes a
    // count of 0.
    style_setdefaultvalue(atom_getsym(argv), argc - 1, argv + 1);
}

void zov_resetdefaultstyle(t_object *, t_symbol *, long, t_atom *)
{
    style_resetdefault();
}

void zov_savetheme(t_object *, t_symbol *, long argc, t_atom *argv)
{
    char name[MAX_PATH_CHARS];
    short folder = 0;
    // A cancelled dialog gives false, and then nothing is saved.
    if (theme_destination(argc, argv, k_type_theme, name, &folder))
        jcolor_savetheme(name, folder, 6);
}

void zov_savesyntaxcolors(t_object *, t_symbol *, long argc, t_atom *argv)
{
    char name[MAX_PATH_CHARS];
    short folder = 0;
    // The second atom is optional and defaults to 0. It is passed on even when the first was no
    // symbol and the dialog supplied the name.
    if (theme_destination(argc, argv, k_type_syntax, name, &folder))
        jcolor_savesyntaxcolorset(name, folder, argc > 1 ? atom_getlong(argv + 1) : 0);
}

// Tries the system's themes folder first, then the "themes" folder inside each "interfaces" folder
// that the packages list, up to the first that loads. A theme in the system folder therefore hides
// a package's theme of the same name.
void zov_loadtheme(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    const char *name = k_default_theme;
    // An empty symbol is treated like no argument and loads the default theme.
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv)->s_name[0])
        name = atom_getsym(argv)->s_name;
    if (jcolor_loadtheme(name, themes_folder(), 2) != ERR_NONE) {
        linklist *folders = packages_createsubpathlist_ext("interfaces", 0, nullptr);
        const t_atom_long n = folders ? linklist_getsize(folders) : 0;
        for (t_atom_long i = 0; i < n; ++i) {
            // The list holds folder numbers stored in its pointer slots, not objects, hence the
            // cast back through an integer.
            auto interfaces = static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(folders, i)));
            short themes = 0;
            // A package without a "themes" folder, or whose folder lacks the file, is passed over
            // without a load attempt.
            if (path_getpath(interfaces, "themes", &themes) || !path_exists(themes, name))
                continue;
            // A file that exists but fails to load doesn't end the search; the next package still
            // gets its turn.
            if (jcolor_loadtheme(name, themes, 2) == ERR_NONE)
                break;
        }
        if (folders)
            object_free(folders);
    }
    // Runs whether or not a theme was loaded, and is queued when the message came from another
    // thread.
    dispatch_refresh(x);
}

void zov_favoritefont(t_object *, t_symbol *name)
{
    // A null or empty name is ignored, and so is the message when the font panel isn't linked in,
    // as the weak function's address is then null.
    if (name && name->s_name[0] && fontpanel_addfavorite)
        fontpanel_addfavorite(name);
}
