/* Watchpoints: each sits on one patch cord, counts and keeps what passes it
   while tracing is on, can post it and can make the debugger stop there.
   Valid C and C++. */
#ifndef ZOV_WIRETAP_H
#define ZOV_WIRETAP_H

#include "zov/atom.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Flags of a watchpoint. */
enum { WIRETAP_WATCH = 1, WIRETAP_BREAK = 2, WIRETAP_PRINT = 4 };

#define WIRETAP_MAX_ID 1000
#define HISTORY_DEFAULT_CAPACITY 2048

/* A ring of atoms: it fills from 0, then overwrites the oldest. */
typedef struct _history {
    t_object h_ob;
    long h_capacity;
    long h_start;
    long h_count;
    t_atom *h_atoms;
    long h_reserved;
} t_history;

typedef struct _wiretap {
    t_object w_ob;
    t_symbol *w_srcclass;
    t_object *w_patcher;
    t_object *w_src;
    t_object *w_dst;
    t_object *w_line;
    void *w_outlet;
    t_atom_long w_id;
    long w_argc;
    t_atom *w_argv;          /* the last message */
    void *w_target;          /* the connection's target */
    t_atom_long w_count;
    t_history *w_history;
    long w_historyon;
    int32_t w_flags;
} t_wiretap;

/* Every watchpoint, by id. */
ZOV_API extern struct linklist *s_wiretap_list;

ZOV_API void wiretap_initclass(void);
ZOV_API t_wiretap *wiretap_new(void *outlet, t_object *src, t_object *dst, void *target, t_object *patcher,
                               t_object *line, t_atom_long id, long flags);
ZOV_API void wiretap_remove(t_wiretap *x);
ZOV_API void wiretap_info(t_wiretap *x, t_object **src, t_atom_long *id);
ZOV_API void wiretap_monitor(t_wiretap *x, t_symbol *s, long ac, t_atom *av);
ZOV_API void wiretap_set_flags(t_wiretap *x, long flags);
ZOV_API long wiretap_get_flags(t_wiretap *x);
ZOV_API t_atom_long wiretap_get_id(t_wiretap *x);
ZOV_API long wiretap_count(void);
ZOV_API void wiretap_redraw(void);
ZOV_API t_history *history_new(long capacity);
ZOV_API void history_append(t_history *x, const t_atom *a);
/* n atoms from the oldest, as text; *size 0 asks for a new block. */
ZOV_API t_zov_err history_totext_count(t_history *x, long n, long flags, long *size, char **text);

/* The Watchpoints window, where the program has one. */
/* Opens the window, making it when there is none. */
ZOV_API void tapcontroller_show(void);
/* Adds a row for the watchpoint to the viewer (null: the current one);
   nothing without a viewer. */
ZOV_API void tapviewer_addwiretap(t_wiretap *x, t_object *viewer);
/* Opens the history's text in a new text window titled with the class name;
   nothing for an empty history. */
ZOV_API void history_open(t_history *x, t_symbol *classname);

ZOV_EXTERN_C_END

#endif
