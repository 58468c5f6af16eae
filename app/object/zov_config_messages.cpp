// The configuration messages that start-up files send the application
// object: object files, formats, conditional messages by system and mode,
// options, jargon, the build stage and the flags other modules read.
#include "app/object/zov_config.h"
#include "app/object/zov_handlers.h"
#include "app/object/zov_object.h"
#include "app/object/zov_reply.h"
#include "app/dialogs/file_dialogs.h"
#include "app/startup/startup_stubs.h"
#include "ui/console/viewer/zovwindowcontroller.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher.h"
#include "ui/clue/jclue.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/legacy.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <climits>

// The console window comes with the toolkit.
#pragma weak zovwindow_mayshow

#ifndef ZOV_DOWNLOAD_URL
#define ZOV_DOWNLOAD_URL "https://zov.example.org/download"
#endif

// Handles messages that either set a piece of state or answer a question about it. State kept here
// is the build stage, the jargon dictionary and two flags; other settings are passed straight to
// the module that owns them. The system and runtime messages act as filters: when their first atom
// fits, the remaining atoms are sent back to the application object as a new message, so a
// conditional line can carry an ordinary one. Questions are answered either through a reply to a
// receiver symbol or by a plain return value.
long g_zov_dovastartup = 0;
long g_zov_setdlgtofilepath = 0;

namespace {

// Stays null until a stage is set; zov_getpbs then answers "production".
t_symbol *s_pbs = nullptr;
// Made by the first definition and dropped by zov_killjargon, so each user has to allow for null.
t_dictionary *s_jargon = nullptr;

// The kinds a format may carry; more are left out.
constexpr long kMaxKinds = 16;

bool is_symbol(const t_atom *a)
{
    return atom_gettype(a) == ATOM_SYMBOL;
}

// The selector of the second atom with the atoms after it, to the application
// object itself.
void perform_rest(t_object *x, long argc, t_atom *argv)
{
    // With "macintosh setoption overdrive 1" argc is 4: "setoption" becomes the selector and the
    // two atoms after it its arguments. The count is passed as a short, so a longer list is
    // dropped whole instead of being sent with a wrapped count.
    if (argc >= 2 && is_symbol(argv + 1) && argc - 2 <= SHRT_MAX)
        typedmess(x, atom_getsym(argv + 1), static_cast<short>(argc - 2), argv + 2);
}

} // namespace

extern "C" {

t_symbol *zov_getpbs(void)
{
    return s_pbs ? s_pbs : gensym("production");
}

const char *zov_jargon_definition(t_symbol *word)
{
    const char *text = nullptr;
    // A missing dictionary, a null word and an unknown word all give null, so callers need one
    // test only.
    if (!s_jargon || !word || dictionary_getstring(s_jargon, word, &text) != ERR_NONE)
        return nullptr;
    return text;
}

void jclue_settext(t_symbol *title, const char *text)
{
    // Null title or text is written as an empty string.
    jclue_writetext(0, nullptr, title ? title->s_name : "", text ? text : "");
}

}

void zov_objectfile(t_object *, t_symbol *objectname, t_symbol *filename, t_symbol *helpname, t_symbol *helptab)
{
    // An empty help name or tab is passed as null, so the name table sees it as not given.
    nametab_add(objectname, filename, helpname && helpname->s_name[0] ? helpname : nullptr,
                helptab && helptab->s_name[0] ? helptab : nullptr);
}

void zov_fileformat(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !argv || !is_symbol(argv) || !is_symbol(argv + 1))
        return;
    // suffix, type, optional flags and description, then the kinds.
    long head = 2;
    // Both optional atoms are recognised by type alone: a long here is the flags, and the next
    // symbol is taken as the description. A sender that leaves out the description therefore has
    // its first kind counted as one.
    if (head < argc && atom_gettype(argv + head) == ATOM_LONG)
        ++head;
    if (head < argc && is_symbol(argv + head))
        ++head;
    // Only the count is cut. With flags, a description and 20 kinds, argc is 24 and head is 4, so
    // 20 atoms are passed on and the last four kinds are ignored.
    fileformat_message(argc - head > kMaxKinds ? head + kMaxKinds : argc, argv);
}

void zov_midi(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // The binding is looked up for every message, so the object may appear or go at any time; with
    // nothing bound, the message is dropped.
    auto *midi = static_cast<t_object *>(gensym("#SM")->s_thing);
    if (midi && argc > 0 && is_symbol(argv))
        object_method_typed(midi, atom_getsym(argv), argc - 1, argv + 1, nullptr);
}

// Takes an option's name and its value. Names that match no branch are ignored without a note.
void zov_setoption(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !is_symbol(argv))
        return;
    t_symbol *option = atom_getsym(argv);
    const long value = static_cast<long>(atom_getlong(argv + 1));
    if (option == gensym("cantclosetoplevelpatchers")) {
        g_cantclosetoplevelpatchers = value;
    } else if (option == gensym("usesearchpath")) {
        // Zero does not take the folder out again; it just adds nothing.
        if (value)
            path_addpath(path_getapppath(), 1, 0);
    } else if (option == gensym("noloadbangdisable")) {
        noloadbangdisable_set(value);
    } else if (option == gensym("searchformissingfiles")) {
        // The sense is reversed: searching on (1) stores 0, searching off (0) stores 1.
        g_collective_exclusive = value == 0;
    } else if (option == gensym("overdrive")) {
        // Set through the object's attribute, so whatever the attribute does on a change happens
        // here too.
        object_attr_setlong(x, gensym("overdrive"), value);
    } else if (option == gensym("zovwindowvisible")) {
        // The attribute is set before the window is asked to show. The window function is a weak
        // symbol and is null in a program without the toolkit, hence the test.
        object_attr_setlong(x, gensym("zovatstartup"), value);
        if (zovwindow_mayshow)
            zovwindow_mayshow();
    }
}

void zov_system(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc >= 1 && is_symbol(argv) && atom_getsym(argv) == gensym("macintosh"))
        perform_rest(x, argc, argv);
}

void zov_runtime(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    // The condition must be a nonzero long; a float or a symbol in its place drops the whole
    // message.
    if (argc >= 1 && atom_gettype(argv) == ATOM_LONG && atom_getlong(argv) != 0)
        perform_rest(x, argc, argv);
}

void zov_getsystem(t_object *, t_symbol *receiver)
{
    zov_reply_bare(receiver, gensym("macintosh"));
}

void zov_getarch(t_object *, t_symbol *receiver)
{
    zov_reply_bare(receiver, gensym("x64"));
}

void zov_getruntime(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, 1);
}

void zov_jargon(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1)
        return;
    // Anything that is not a word, such as a number, clears the window just as "clear" does. A
    // word without a definition leaves the window as it was.
    if (!is_symbol(argv) || atom_getsym(argv) == gensym("clear")) {
        jclue_clear(0, 0);
        return;
    }
    t_symbol *word = atom_getsym(argv);
    if (const char *text = zov_jargon_definition(word))
        jclue_settext(word, text);
}

void zov_definejargon(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // "clear" is refused as a word because zov_jargon takes it as a command, so its definition
    // could never be shown.
    if (argc < 2 || !is_symbol(argv) || atom_getsym(argv) == gensym("clear"))
        return;
    long size = 0;
    char *text = nullptr;
    // The atoms after the word are joined into one text, allocated by the call and freed here on
    // every way out. An empty text defines nothing.
    if (atom_gettext(argc - 1, argv + 1, &size, &text, 2) != ERR_NONE || !text || !text[0]) {
        sysmem_freeptr(text);
        return;
    }
    if (!s_jargon)
        s_jargon = dictionary_new();
    if (!s_jargon)
        error("could not initialize jargon dictionary");
    else
        dictionary_appendstring(s_jargon, atom_getsym(argv), text);
    sysmem_freeptr(text);
}

void zov_killjargon(t_object *)
{
    if (s_jargon)
        object_free(s_jargon);
    // Reset so that lookups find no dictionary and the next definition makes a new one.
    s_jargon = nullptr;
}

void zov_setpbs(t_object *, t_symbol *stage)
{
    // Any stage other than "development", null included, becomes "production".
    s_pbs = stage == gensym("development") ? stage : gensym("production");
}

t_symbol *zov_getpbs_message(t_object *)
{
    return zov_getpbs();
}

long zov_gettargetflags(t_object *)
{
    return zov_target_flags_get();
}

long zov_gettargeteditor(t_object *)
{
    // The masked bits are returned as they are, so callers should test for nonzero and not compare
    // with 1. The same goes for the other target messages.
    return zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR;
}

long zov_gettargetrtapp(t_object *)
{
    return zov_target_flags_get() & ZOV_TARGET_RTAPP;
}

long zov_gettargetrtany(t_object *)
{
    return zov_target_flags_get() & ZOV_TARGET_RUNTIME;
}

long zov_gettargetzfd(t_object *)
{
    return zov_target_flags_get() & ZOV_TARGET_ZFD;
}

long zov_getdovastartup(t_object *)
{
    return g_zov_dovastartup;
}

const char *zov_getpattr_separator(t_object *)
{
    return "::";
}

long zov_appsupport_path(t_object *)
{
    return path_appsupport_zovfolder();
}

void zov_getenablepathcache(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, 1);
}

void zov_useslowbutcompletesearching(t_object *, long on)
{
    locatefile_setslowbutcomplete(on);
}

void zov_sortpatcherdictonsave(t_object *, long on)
{
    jpatcher_save_setsortdictionary(on != 0);
}

void zov_setdlgtofilepath(t_object *, long on)
{
    // Reduced to 0 or 1, which is what the reply below reports; zov_safemode keeps its number as
    // given.
    g_zov_setdlgtofilepath = on != 0;
}

void zov_getsetdlgtofilepath(t_object *, t_symbol *receiver)
{
    zov_reply_long(receiver, g_zov_setdlgtofilepath);
}

void zov_setdialogpath(t_object *, t_symbol *key, t_symbol *folder)
{
    fileutils_setdialogpath(key->s_name, folder->s_name);
}

void zov_safemode(t_object *, long on)
{
    g_zov_safemode = on;
}

t_zov_err zov_loadbangsuspend(t_object *, t_symbol *, long, t_atom *, t_atom *rv)
{
    // The result is set to 0 for callers that pass a place for it; null is allowed.
    if (rv)
        atom_setlong(rv, 0);
    loadbang_suspend();
    return ERR_NONE;
}

t_zov_err zov_loadbangresume(t_object *, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    loadbang_resume();
    return ERR_NONE;
}

long zov_checkpatcherversion(t_object *, long major, long, long)
{
    const long version = zovversion();
    // The version holds one hexadecimal digit per part: 0x863 gives 8 here, then 6 and 3 in the
    // post below.
    const long running = (version >> 8) & 0xf;
    // Only the major number counts, so a patcher from a newer minor version brings no note. The
    // note is advice: the result is 0 either way.
    if (running >= major)
        return 0;
    post("You are opening a patcher or device created with Zov %ld in an older", major);
    post("version of the software (%ld.%ld.%ld). It's possible that everything", running, (version >> 4) & 0xf,
         version & 0xf);
    post("will work just fine, but please be aware that some functionality");
    post("may not be backward-compatible. The newest version of the software");
    post("is available at %s.", ZOV_DOWNLOAD_URL);
    return 0;
}
