/* Loading patcher files: the entry points that find a file by name, load
   it by its type and content, pass arguments and hold the patchers'
   load-bang back until the outermost load is complete; object creation
   from box text. Main thread only. Valid C and C++. */
#ifndef ZOV_LOADER_H
#define ZOV_LOADER_H

#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* 1 while an outermost load runs; nested loads leave load-bang to it. */
ZOV_API extern char g_loader_inlowload;
/* Depth of nested JSON patcher loads. */
ZOV_API extern long g_jpatcher_loaddepth;

/* Loads by type and content; the flag opens a file that is no patcher in
   the text editor. The patcher, or null. */
ZOV_API void *lowload_type(const char *name, short path, uint32_t type, long argc, t_atom *argv, long openastext);
ZOV_API void *fileload(const char *name, short path);
ZOV_API void *fileload_type(const char *name, short path, uint32_t type);
ZOV_API void *fileload_unique(const char *name, short path, uint32_t type, long unique);
/* A type of 0 asks the file; *out (may be null) receives 0. */
ZOV_API void *fileload_extended(const char *name, short path, uint32_t type, long argc, t_atom *argv, short *out);
ZOV_API void *primload(const char *name, short path);
ZOV_API void *intload(const char *name, short path, long ignored, long argc, t_atom *argv, long openastext);
/* 1 when something was loaded. */
ZOV_API long startupfile(const char *name, short path, uint32_t type);
ZOV_API void *nameload(const char *name, long argc, t_atom *argv, long visible);
ZOV_API void *nameload_unique(const char *name, long argc, t_atom *argv, long visible, long unique);
ZOV_API void *nameload_unique_internal(const char *name, short path, uint32_t type, long argc, t_atom *argv,
                                       long visible, long unique);
ZOV_API void *stringload(const char *name);
ZOV_API void *stringload_unique(const char *name, long unique);
/* Ten symbol atoms "#0" to "#9": arguments that stay unsubstituted. */
ZOV_API void crosshatch(t_atom *av);
ZOV_API t_object *loader_findtoplevelwindow(const char *name, short path);
/* The patcher of the first window, front to back, titled so; null without one. */
ZOV_API t_object *jpatcher_find_title(t_symbol *title);

ZOV_API void *jpatcher_load(const char *name, short path, long argc, t_atom *argv);
ZOV_API void *jpatcher_load_namespace(const char *name, short path, long argc, t_atom *argv, t_symbol *name_space);
ZOV_API void *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, long argc,
                                       t_atom *argv);
ZOV_API void *jpatcher_load_frombuffer_namespace(const char *name, short path, const char *text, long length,
                                                 long argc, t_atom *argv, t_symbol *name_space);
ZOV_API void *jpatcher_load_fromdictionary(const char *name, short path, t_object *document, long argc,
                                           t_atom *argv);
ZOV_API void *jpatcher_load_fromdictionary_namespace(const char *name, short path, t_object *document, long argc,
                                                     t_atom *argv, t_symbol *name_space);
ZOV_API void *lowload_jpatcher_frombuffer(const char *text, long length);
ZOV_API void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_hashtab *prototype);
ZOV_API void jpatcher_bulk_load_begin(void);
ZOV_API void jpatcher_bulk_load_end(void);

/* Load-bang suspension: the new depth. The last resume outside a load
   sends what was queued meanwhile. */
ZOV_API long loadbang_suspend(void);
ZOV_API long loadbang_resume(void);
ZOV_API long loader_setdisablesetoldreadatom(long way);

/* Object creation from box text: the "anything" of the "#N" receiver. */
ZOV_API void *newload(t_symbol *name, long argc, t_atom *argv);
ZOV_API void *newload_internal(t_symbol *name, long argc, t_atom *argv, long setclass);
ZOV_API void *extload(const char *filename, short path, t_symbol *name, long argc, t_atom *argv, void *ignored);
/* The next creation uses this file location instead of searching. */
ZOV_API void loader_setpath(uint32_t type, short path);
ZOV_API void loader_initdeprecated(void);
/* Adds newload to the "#N" class (a class-registration hook). */
ZOV_API void qnew_register_zovpatcher(t_class *c);

ZOV_EXTERN_C_END

#endif
