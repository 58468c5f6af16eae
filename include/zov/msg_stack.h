/* The message stack and the message debugger: while tracing is on, each
   main-thread send is recorded on the sending thread's stack, and the
   debugger may stop a send before its patch cord in a nested event loop,
   holding the sends made meanwhile in its queue. Valid C and C++. */
#ifndef ZOV_MSG_STACK_H
#define ZOV_MSG_STACK_H

#include "zov/atom.h"
#include "zov/obex.h"
#include "zov/systhread.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* At most this many arguments are kept for a message. */
#define MSG_STACK_MAX_ARGS 256

typedef struct _msg_stack_node {
    t_object n_ob;
    struct _msg_stack_node *n_older;
    struct _msg_stack_node *n_newer;
    t_symbol *n_selector;
    long n_argc;
    t_atom *n_argv;          /* null when the copy could not be had */
    t_object *n_src;         /* the sending outlet's owner */
    t_object *n_dst;         /* an inlet's owner in place of the inlet */
    long n_outlet;           /* from the owner's first outlet, at 0 */
    long n_linearg;          /* the inlet the cord goes in by, from 0 */
    long n_watchpoint;       /* of the highlighted cord, 0 when none */
} t_msg_stack_node;

typedef struct _msg_stack {
    t_object s_ob;
    t_systhread s_thread;
    t_atom_long s_clients;
    t_msg_stack_node *s_base;
    t_msg_stack_node *s_top;
    t_systhread_mutex s_mutex;
    char s_autocontinue;     /* no more stops until the stack empties */
    char s_breakatnext;
    char s_paused;           /* illustration stepping paused */
} t_msg_stack;

typedef struct _traceloop {
    t_object t_ob;
    t_object *t_qelem;       /* display-rate poll */
    double t_deadline;       /* milliseconds */
    t_msg_stack *t_stack;
    t_object *t_line;        /* the highlighted cord; attached to */
    t_object *t_src;
    t_atom_long t_evnum;
    char t_suspended;
    char t_otherevent;
    double t_remaining;
    char t_mode;             /* 0 stopped at a break, 1 illustration */
    char t_step;
    char t_running;
} t_traceloop;

ZOV_API void msg_stack_init(void);
ZOV_API t_object *msg_stack_current(void);
ZOV_API t_msg_stack_node *msg_stack_push(t_object *stack, t_object *dst, t_symbol *s, long ac, t_atom *av);
ZOV_API long msg_stack_contains_object(t_object *x);
ZOV_API t_object *msg_stack_getline(t_msg_stack_node *node);
ZOV_API t_object *msg_stack_node_hilite(t_msg_stack_node *node, long mode, long paused);
ZOV_API t_msg_stack_node *msg_stack_node_new(t_object *dst, t_symbol *s, long ac, t_atom *av);
ZOV_API t_atom_long evnum_get(void);
ZOV_API long outlet_ordinal(void *outlet);

ZOV_API void msg_debug_step(void);
ZOV_API void *msg_debug_continue(void);
ZOV_API void msg_debug_autocontinue(void);
ZOV_API void msg_debug_abort(void);
ZOV_API void msg_debug_pause(void);
ZOV_API void msg_debug_setautostep(void *flag);
ZOV_API t_traceloop *msg_debug_canstep(void);
ZOV_API long msg_debug_canpause(void);
ZOV_API long msg_debug_intraceloop(void);
ZOV_API long msg_debug_illustrationpaused(void);
ZOV_API long message_debug_should_break(t_msg_stack *stack, t_msg_stack_node *node, t_dll *connection, char *mode);
ZOV_API void msg_stack_traceloop(t_msg_stack *stack, t_dll *connection, char mode);
ZOV_API void msg_debug_pollautostep(t_traceloop *x);

/* Milliseconds between the steps of a stop that steps by itself. */
ZOV_API extern t_atom_long g_msg_debug_autostepinterval;
ZOV_API extern long s_msg_debug_wantspause;
ZOV_API extern long s_msg_debug_autostep;
/* Set while the application quits. */
ZOV_API extern long g_zov_quit;

/* The debugger's queue of held outlet calls. */
ZOV_API t_object *debugqueue_getinstance(void);
ZOV_API void debugqueue_initclass(void);
ZOV_API void debugqueue_pop(t_object *queue);

ZOV_EXTERN_C_END

#endif
