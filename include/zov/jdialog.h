/* Dialogs for boxes, the shell and external objects: text prompts, a
   two-button alert answered through a callback, a text editor over a box,
   file and folder panels, and a name-and-password prompt. While the test
   switch g_zov_testing_dialogsuppress is set, the wrappers that honour it
   answer at once without showing anything. Valid C. */
#ifndef ZOV_JDIALOG_H
#define ZOV_JDIALOG_H

#include "zov/fileformat.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API extern long g_zov_testing_dialogsuppress;

/* 1 OK (text in a buffer the shell keeps), 0 cancel, 2 No; 0 suppressed. */
ZOV_API long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text);
ZOV_API long jdialog_showtext_withtoggle(const char *prompt, const char *deftext, const char *togglelabel,
                                         long flags, char **text, long *togglestate);

typedef void (*t_jdialog_callback)(void *context, long result);
/* Calls fn (context, 1 first button, 0 second or dismissed) on closing; 0. */
ZOV_API long jdialog_show2button_async(void *context, const char *title, const char *message,
                                       const char *button1, const char *button2, t_jdialog_callback fn,
                                       void **component);
ZOV_API void jdialog_cancel_async(void);

/* 0 accepted (a new UTF-8 text the caller frees in *text), -1 otherwise. */
ZOV_API long jdialog_boxeditorwindow(t_object *box, t_object *patcherview, const char *title, const char *text,
                                     long flags, char **outtext);

ZOV_API short jdialog_getfile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list,
                                           short start, const char *message, const char *prompt);
ZOV_API short jdialog_savefile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list,
                                            short start, const char *defaultname, const char *prompt,
                                            const char *message, char autoextension);
ZOV_API short jdialog_choosefolder(short *path, short start);
/* 0 with a list of (folder id, name, type) records, 1 cancelled. */
ZOV_API long jdialog_open_dialog_multi(t_object **list, short start, const uint32_t *types, short count);
ZOV_API long jdialog_choosefilesandfolders(t_object **list, short start);

/* 1 Connect (the buffers, 512 bytes each, and the flag written), else 0. */
ZOV_API long jdialog_getnameandpasswordandremember(char *name, char *password, long *remember);
ZOV_API long jdialog_getnameandpassword(char *name, char *password);

ZOV_EXTERN_C_END

#endif
