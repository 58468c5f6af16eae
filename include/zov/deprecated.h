/* Retired operations, kept so that older external objects still load. They
   do nothing useful, or forward to the current operation; most say so on the
   console. Arguments are ignored unless noted. Valid C and C++. */
#ifndef ZOV_DEPRECATED_H
#define ZOV_DEPRECATED_H

#include "zov/clock.h"
#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Movie and image calls of a retired media framework. */
ZOV_API long qtimage_open(const char *name, short path, void **image, void *extra);
ZOV_API long qtimage_getrect(const char *name, short path, void *rect);
ZOV_API void *qti_extra_new(void);
ZOV_API void qti_extra_free(void *extra);
ZOV_API long qti_extra_matrix_get(void *extra, void *matrix);
ZOV_API long qti_extra_matrix_set(void *extra, void *matrix);
ZOV_API long qti_extra_pixelformat_get(void *extra, long *format);
ZOV_API long qti_extra_pixelformat_set(void *extra, long format);
ZOV_API long qti_extra_rect_get(void *extra, void *rect);
ZOV_API long qti_extra_rect_set(void *extra, void *rect);
ZOV_API long qti_extra_scalemode_get(void *extra, long *mode);
ZOV_API long qti_extra_scalemode_set(void *extra, long mode);
ZOV_API long qti_extra_time_get(void *extra, double *time);
ZOV_API long qti_extra_time_set(void *extra, double time);
ZOV_API long qti_extra_flags_get(void *extra, long *flags);
ZOV_API long qti_extra_flags_set(void *extra, long flags);
ZOV_API long handle2tempfile(t_handle h, char *name, short *path);

/* Old drawing, editor, console and set-up calls. */
ZOV_API void plug_setloopfun(void *x, method fn);
ZOV_API void CopyFromGWorld(void *world, void *dst, void *srcrect, void *dstrect);
ZOV_API void GWorldFromPict(void *pict, void **world);
ZOV_API void drawstr(const char *s);
ZOV_API void post_displayrecent(void);
ZOV_API long textpreferences_default(void *prefs);
ZOV_API void assist_string(long id, long msg, long arg, long firstin, long firstout, char *dst, ...);
ZOV_API void *ed_new(void *owner);
ZOV_API void ed_settext(void *editor, t_handle text, long length);
ZOV_API void ed_vis(void *editor);
ZOV_API long inisr_set(long flag);
ZOV_API long isr_set(long flag);

/* Old handle calls, forwarding to the current ones. growhandle gives 0, or
   -1 when the handle keeps its old size. */
ZOV_API t_handle newhandle(t_ptr_size size);
ZOV_API long growhandle(t_handle h, t_ptr_size size);
ZOV_API void disposhandle(t_handle h);

/* Old clock calls: clock_delay, clock_set and clock_unset. */
ZOV_API long clock_xdelay(t_clock *c, long delay);
ZOV_API void clock_xset(t_clock *c, long time);
ZOV_API int clock_xunset(t_clock *c);

/* The serial number of main-thread queue runs: each run of the low-priority
   queue and of the display queue raises it by one at its start. */
ZOV_API uint64_t serialno(void);

/* Both out values are set to 0. */
ZOV_API void post_getpos(short *row, short *col);
ZOV_API long rescopy(uint32_t type, short id);
ZOV_API long clock_getextfmt(void);
ZOV_API long lockout_set(long flag);
ZOV_API long errorcount_get(void);
ZOV_API void notify_free(void *x);
ZOV_API void inspector_open(void *x, void *target, void *owner);
ZOV_API void helpstring(void *x, const char *s);
ZOV_API void plug_init(void *x);
ZOV_API void plug_free(void *x);
ZOV_API void sched_suspend(void);
ZOV_API void sched_resume(void);
ZOV_API void errorcount_set(long n);

ZOV_EXTERN_C_END

#endif
