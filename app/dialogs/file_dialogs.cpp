/*
 * Runs the open, save and folder dialogs through a service that may be absent, and remembers
 * folders under four-character keys. Callers prepare a dialog with setters: the start folder, the
 * key and the selected type are meant for one dialog and used up by it, while prompts, messages
 * and the extension switch stay until changed. The array forms build a type list and share the
 * same implementation as the list forms. The remembered folders are read from a preferences file
 * at start and written back by fileutils_saveprefs. The state is global and has no lock.
 */
#include "app/dialogs/file_dialogs.h"

#include "app/object/zov_config.h"
#include "app/shell/sched_notify.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textpreferences.h"
#include "zov/zstring.h"

#include <cstring>
#include <vector>

// The dialog service the dialogs run (its window layer shows the panels).
// While it is not linked in, every dialog answers as cancelled.
#pragma weak jdialog_getfile_filetypelist
#pragma weak jdialog_savefile_filetypelist
#pragma weak jdialog_choosefolder

// The testing switch of "testing_dialogsuppress": no dialog is shown.
long g_zov_testing_dialogsuppress = 0;

namespace {

constexpr const char *kFileName = "zovdialogpaths.txt";
constexpr uint32_t kFolderKey = 0x666f6c64; // 'fold'
constexpr uint32_t kText = 0x54455854;      // 'TEXT'
constexpr uint32_t kBinary = 0x7a6f7662;    // 'zovb'

// The last outcome for one key. Folder 0 means none is known.
struct t_dialogpath {
    uint32_t key;
    short folder;
    char cancelled;
};

std::vector<t_dialogpath> &s_dialogpath_list()
{
    static std::vector<t_dialogpath> list;
    return list;
}

// The key for the next open or save dialog; 0 means its outcome is not remembered.
uint32_t g_file_dialogkey = 0;
short s_file_open_pathset = 0;
short s_file_saveas_pathset = 0;
uint32_t s_file_saveas_selectedtype = 0;
char *s_file_open_promptset = nullptr;
char *s_file_open_messageset = nullptr;
char *s_file_save_promptset = nullptr;
char *s_file_save_messageset = nullptr;
char s_file_saveas_autoextension = 1;

t_dialogpath *fileutils_findpathkey(uint32_t key)
{
    for (t_dialogpath &e : s_dialogpath_list())
        if (e.key == key)
            return &e;
    return nullptr;
}

// Adds an empty entry when the key is new. The reference points into the vector, so it holds only
// until another entry is added.
t_dialogpath &entry_for(uint32_t key)
{
    if (t_dialogpath *e = fileutils_findpathkey(key))
        return *e;
    s_dialogpath_list().push_back({key, 0, 0});
    return s_dialogpath_list().back();
}

// The first four characters, padded with spaces, first one most significant.
uint32_t key_from_text(const char *text)
{
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 4 && text[i]; ++i)
        c[i] = text[i];
    // Each byte passes through unsigned char, so one above 0x7f does not spread its sign over the
    // others. "ab" gives 0x61622020.
    return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | static_cast<unsigned char>(c[3]);
}

// From the most significant byte down; a space ends the text.
void key_to_text(uint32_t key, char *out)
{
    // Needs room for five bytes. 0x61622020 gives "ab" again, the padding being dropped.
    int n = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((key >> shift) & 0xff);
        if (c == ' ')
            break;
        out[n++] = c;
    }
    out[n] = 0;
}

// Each slot owns its copy; null text clears it. The returned pointer still belongs to the slot and
// ends with the next change.
char *replace_text(char **slot, const char *text)
{
    if (*slot)
        freestring(*slot);
    *slot = text ? newstr(text) : nullptr;
    return *slot;
}

// Command-period does not stop the scheduler while a dialog runs.
struct ignore_cmdperiod {
    // Restores the earlier value rather than 0, so a dialog opened inside another does not switch
    // command-period back on too soon.
    ignore_cmdperiod() : saved_(s_sched_ignorecmdperiod) { s_sched_ignorecmdperiod = 1; }
    ~ignore_cmdperiod() { s_sched_ignorecmdperiod = saved_; }
    char saved_;
};

// A folder set by opendialog_pathset wins; otherwise the pending key's remembered folder is used,
// and 0 means no preference. Whatever was chosen is cleared from the setting, so it serves one
// dialog.
short start_folder_for_open()
{
    short start = s_file_open_pathset;
    if (g_file_dialogkey && !start) {
        if (t_dialogpath *e = fileutils_findpathkey(g_file_dialogkey)) {
            start = e->folder;
            s_file_open_pathset = start;
        }
    }
    if (start)
        s_file_open_pathset = 0;
    return start;
}

short open_dialog_impl(char *name, short *path, t_filetype *type, t_filetypelist *list)
{
    // Returns before any setting is read, so a suppressed dialog leaves the start folder and key
    // pending.
    if (g_zov_testing_dialogsuppress)
        return 1;
    ignore_cmdperiod guard;
    const short start = start_folder_for_open();
    short result = 1;
    // A weak symbol that is not linked in has a null address; the result then stays 1, as for a
    // cancelled dialog.
    if (jdialog_getfile_filetypelist)
        result = jdialog_getfile_filetypelist(name, path, type, list, start, s_file_open_messageset,
                                              s_file_open_promptset);
    // The key is used up whether or not a file was chosen, so each dialog that should remember its
    // folder needs its own dialog_setkey.
    if (g_file_dialogkey) {
        t_dialogpath &e = entry_for(g_file_dialogkey);
        e.folder = *path;
        e.cancelled = result != 0;
        g_file_dialogkey = 0;
    }
    return result;
}

short saveasdialog_extended_impl(char *name, short *path, t_filetype *type, t_filetypelist *list)
{
    if (g_zov_testing_dialogsuppress)
        return 1;
    // Without types the dialog offers plain text, calling itself once with a one-entry list. The
    // record is a local one, so the caller's type is neither needed nor changed, and any failure
    // becomes 1.
    if (!list || list->ftl_count == 0) {
        t_filetypelist text = {};
        text.ftl_count = 1;
        text.ftl_entries[0].ft_kind = 0;
        text.ftl_entries[0].ft_u.ft_type = kText;
        t_filetype record = text.ftl_entries[0];
        return saveasdialog_extended_impl(name, path, &record, &text) ? 1 : 0;
    }
    ignore_cmdperiod guard;
    const short start = s_file_saveas_pathset;
    // Cleared before the dialog runs, so the folder serves this one only.
    s_file_saveas_pathset = 0;
    const char autoextension = s_file_saveas_autoextension ? 1 : 0;
    // A preselected type overrides the one handed in, once.
    if (s_file_saveas_selectedtype) {
        type->ft_kind = 0;
        type->ft_u.ft_type = s_file_saveas_selectedtype;
        s_file_saveas_selectedtype = 0;
    }
    short result = -1;
    if (jdialog_savefile_filetypelist)
        result = jdialog_savefile_filetypelist(name, path, type, list, start, name, s_file_save_promptset,
                                               s_file_save_messageset, autoextension);
    if (g_file_dialogkey) {
        t_dialogpath &e = entry_for(g_file_dialogkey);
        // A cancelled save also forgets the folder remembered under this key.
        e.folder = result == 0 ? *path : 0;
        e.cancelled = result != 0;
        g_file_dialogkey = 0;
    }
    return result;
}

// The array form: a list from the types, a record holding the type handed in.
template <typename Run>
short with_types(uint32_t *type, const uint32_t *types, short count, Run run)
{
    // The list is made and freed here, around the run. If it cannot be made, the result is 1 and
    // the caller's type stays as it was.
    t_filetypelist *list = filetypelist_from_types(types, count);
    if (!list)
        return 1;
    t_filetype record = {};
    record.ft_kind = 0;
    record.ft_u.ft_type = type ? *type : 0;
    const short result = run(&record, list);
    // ft_type is read only while ft_kind is 0; for another kind the caller gets 0.
    if (type)
        *type = record.ft_kind == 0 ? record.ft_u.ft_type : 0;
    sysmem_freeptr(list);
    return result;
}

void fileutils_savepref(const t_dialogpath &e, t_binbuf *b)
{
    char folder[MAX_PATH_CHARS];
    // Only a folder that was really chosen and still has a path is written. The cancelled mark
    // itself is not stored.
    if (e.cancelled || !e.folder || path_topathname(e.folder, "", folder))
        return;
    // Four characters and the terminator.
    char key[5];
    key_to_text(e.key, key);
    textpreferences_add(b, "sss", gensym("setdialogpath"), gensym(key), gensym(folder));
}

}

extern "C" {

void fileutils_init(void)
{
    // The function's address is put on the symbol, so code that knows the name can reach it
    // without linking to it.
    gensym("dialog_setkey")->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(&dialog_setkey));
    // Emptied before the read; doing it afterwards would throw away entries added meanwhile.
    s_dialogpath_list().clear();
    textpreferences_read(kFileName, 0, 0);
}

void fileutils_saveprefs(void)
{
    short prefs = 0;
    // Without a preferences folder nothing is opened or written.
    if (preferences_path("", 1, &prefs))
        return;
    t_binbuf *b = textpreferences_open();
    for (const t_dialogpath &e : s_dialogpath_list())
        fileutils_savepref(e, b);
    textpreferences_close(b, kFileName, prefs);
}

void fileutils_setdialogpath(const char *key, const char *folder)
{
    short path = 0;
    char name[MAX_PATH_CHARS];
    // The path must name a folder: any part left over in name means it does not, and the call is
    // ignored. An unresolved path changes nothing either.
    if (!key || !folder || path_frompathname(folder, &path, name) || name[0] || !path)
        return;
    t_dialogpath &e = entry_for(key_from_text(key));
    e.folder = path;
    e.cancelled = 0;
}

// An unknown key gives folder 0 and a cancelled mark of 0, so it looks the same as an entry that
// has no folder yet.
short fileutils_dialogpath(uint32_t key, char *cancelled)
{
    t_dialogpath *e = fileutils_findpathkey(key);
    if (cancelled)
        *cancelled = e ? e->cancelled : 0;
    return e ? e->folder : 0;
}

void dialog_setkey(long key)
{
    g_file_dialogkey = static_cast<uint32_t>(key);
}

void opendialog_pathset(short folder)
{
    s_file_open_pathset = folder;
}

void saveasdialog_pathset(short folder, short force)
{
    // Without force the folder is taken only while g_zov_setdlgtofilepath is on; otherwise the
    // earlier setting stays.
    if (force || g_zov_setdlgtofilepath)
        s_file_saveas_pathset = folder;
}

char *open_promptset(const char *text)
{
    return replace_text(&s_file_open_promptset, text);
}

char *open_messageset(const char *text)
{
    return replace_text(&s_file_open_messageset, text);
}

char *saveas_promptset(const char *text)
{
    return replace_text(&s_file_save_promptset, text);
}

char *saveas_messageset(const char *text)
{
    return replace_text(&s_file_save_messageset, text);
}

// Stays in force for later save dialogs, unlike the selected type.
void saveas_autoextension(char on)
{
    s_file_saveas_autoextension = on;
}

void saveas_setselectedtype(uint32_t type)
{
    s_file_saveas_selectedtype = type;
}

short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count)
{
    return with_types(type, types, count,
                      [&](t_filetype *record, t_filetypelist *list) { return open_dialog_impl(name, path, record, list); });
}

short open_dialog_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list)
{
    return open_dialog_impl(name, path, type, list);
}

short saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types, short count)
{
    return with_types(type, types, count, [&](t_filetype *record, t_filetypelist *list) {
        return saveasdialog_extended_impl(name, path, record, list);
    });
}

short saveasdialog_extended_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list)
{
    return saveasdialog_extended_impl(name, path, type, list);
}

// With binflag both formats are offered, and its incoming value picks the first selection; without
// it only text is. On success it becomes 2 for binary and 0 otherwise. Every failure returns 1 and
// leaves it unchanged.
short saveas_dialog(char *name, short *path, short *binflag)
{
    const uint32_t text_only[] = {kText};
    const uint32_t both[] = {kBinary, kText};
    uint32_t type = binflag && *binflag ? kBinary : kText;
    const short result = binflag ? saveasdialog_extended(name, path, &type, both, 2)
                                 : saveasdialog_extended(name, path, &type, text_only, 1);
    if (result)
        return 1;
    if (binflag)
        *binflag = type == kBinary ? 2 : 0;
    return 0;
}

short getfolder(short *path)
{
    if (g_zov_testing_dialogsuppress)
        return 1;
    // The start folder is the one set for open dialogs, then the pending key's, then the one last
    // chosen here, kept under kFolderKey.
    short start = s_file_open_pathset;
    if (g_file_dialogkey && !start) {
        if (t_dialogpath *e = fileutils_findpathkey(g_file_dialogkey)) {
            start = e->folder;
            s_file_open_pathset = start;
        }
    }
    if (start) {
        s_file_open_pathset = 0;
    } else if (t_dialogpath *e = fileutils_findpathkey(kFolderKey)) {
        start = e->folder;
    }
    short result = 1;
    {
        // The block ends the guard as soon as the panel closes.
        ignore_cmdperiod guard;
        if (jdialog_choosefolder)
            result = jdialog_choosefolder(path, start);
    }
    // A cancelled choice returns here, so the last chosen folder is still the start for next time.
    if (result)
        return result;
    t_dialogpath &e = entry_for(kFolderKey);
    e.folder = *path;
    e.cancelled = 0;
    return 0;
}

}
