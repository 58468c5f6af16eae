// Retired operations: each says so, forwards, or answers a fixed value.
#include "zov/deprecated.h"

#include "core/sched/timing/sched_poll.h"
#include "zov/post.h"

#include <atomic>

namespace {

// Hands result straight back, so a stub can report and answer in one return statement; each caller
// picks its own failure value.
long unsupported(const char *name, long result)
{
    bug("%s: unsupported in this version", name);
    return result;
}

} // namespace

extern "C" {

long qtimage_open(const char *, short, void **, void *) { return unsupported("qtimage_open", -1); }
long qtimage_getrect(const char *, short, void *) { return unsupported("qtimage_getrect", -1); }

void *qti_extra_new(void)
{
    // The helper's long is dropped here; the caller gets the null pointer below.
    unsupported("qti_extra_new", 0);
    return nullptr;
}

void qti_extra_free(void *) { unsupported("qti_extra_free", 0); }
// The pointer parameters here and in the getters below are unnamed and never written through:
// after a -1 the caller's variable still holds its earlier value.
long qti_extra_matrix_get(void *, void *) { return unsupported("qti_extra_matrix_get", -1); }
long qti_extra_matrix_set(void *, void *) { return unsupported("qti_extra_matrix_set", -1); }
long qti_extra_pixelformat_get(void *, long *) { return unsupported("qti_extra_pixelformat_get", -1); }
long qti_extra_pixelformat_set(void *, long) { return unsupported("qti_extra_pixelformat_set", -1); }
long qti_extra_rect_get(void *, void *) { return unsupported("qti_extra_rect_get", -1); }
long qti_extra_rect_set(void *, void *) { return unsupported("qti_extra_rect_set", -1); }
long qti_extra_scalemode_get(void *, long *) { return unsupported("qti_extra_scalemode_get", -1); }
long qti_extra_scalemode_set(void *, long) { return unsupported("qti_extra_scalemode_set", -1); }
long qti_extra_time_get(void *, double *) { return unsupported("qti_extra_time_get", -1); }
long qti_extra_time_set(void *, double) { return unsupported("qti_extra_time_set", -1); }
// Both flags calls answer 0 where their neighbours answer -1, so the return value alone does not
// show that nothing was done.
long qti_extra_flags_get(void *, long *) { return unsupported("qti_extra_flags_get", 0); }
long qti_extra_flags_set(void *, long) { return unsupported("qti_extra_flags_set", 0); }
long handle2tempfile(t_handle, char *, short *) { return unsupported("handle2tempfile", -1); }

void plug_setloopfun(void *, method) { bug("plug_setloopfun: no longer supported in zov 5."); }
void CopyFromGWorld(void *, void *, void *, void *) { bug("CopyFromGWorld: no longer supported"); }
void GWorldFromPict(void *, void **) { bug("GWorldFromPict: no longer supported"); }
void drawstr(const char *) { bug("drawstr: no longer supported"); }
void post_displayrecent(void) { bug("post_displayrecent: deprecated and no longer supported"); }

long textpreferences_default(void *)
{
    bug("textprefernces_default: not longer supported");
    return -1;
}

// The char pointer and the variable arguments are ignored, so a caller's buffer keeps its old
// contents.
void assist_string(long, long, long, long, long, char *, ...)
{
    object_error(nullptr, "assist_string: function no longer supported");
}

void *ed_new(void *)
{
    object_error(nullptr, "ed_new: no longer supported");
    return nullptr;
}

// The handle is neither kept nor freed; it stays with the caller.
void ed_settext(void *, t_handle, long) { object_error(nullptr, "ed_settext: no longer supported"); }
void ed_vis(void *) { object_error(nullptr, "ed_vis: no longer supported"); }

// Answers 0 whatever is passed, so the result never reflects the requested state.
long inisr_set(long)
{
    object_post(nullptr, "inisr_set: not supported!");
    return 0;
}

long isr_set(long)
{
    object_post(nullptr, "isr_set: not supported!");
    return 0;
}

// The handle comes from sysmem, so it has to go back through disposhandle or sysmem_freehandle,
// not free().
t_handle newhandle(t_ptr_size size) { return sysmem_newhandle(size); }

// Folds every nonzero result into -1: an error code of 4, say, reaches the caller as -1.
long growhandle(t_handle h, t_ptr_size size)
{
    return sysmem_resizehandle(h, size) == 0 ? 0 : -1;
}

void disposhandle(t_handle h) { sysmem_freehandle(h); }

long clock_xdelay(t_clock *c, long delay) { return clock_delay(c, delay); }
void clock_xset(t_clock *c, long time) { clock_set(c, time); }
int clock_xunset(t_clock *c) { return clock_unset(c); }

uint64_t serialno(void)
{
    // The counter is a plain variable, so atomic_ref makes this one load atomic. Relaxed order
    // gives a whole value but orders no other memory around it.
    return std::atomic_ref<uint64_t>(g_zov_serialno).load(std::memory_order_relaxed);
}

void post_getpos(short *row, short *col)
{
    // Either pointer may be null when the caller wants only one of the two; the position reported
    // is always 0, 0.
    if (row)
        *row = 0;
    if (col)
        *col = 0;
}

// From here on the stubs are silent: they post nothing and ignore their arguments. Only this one
// signals failure.
long rescopy(uint32_t, short) { return -1; }
long clock_getextfmt(void) { return 0; }
long lockout_set(long) { return 0; }
long errorcount_get(void) { return 0; }
void notify_free(void *) {}
void inspector_open(void *, void *, void *) {}
void helpstring(void *, const char *) {}
void plug_init(void *) {}
void plug_free(void *) {}
void sched_suspend(void) {}
void sched_resume(void) {}
// The value is discarded: after errorcount_set(5), errorcount_get() still answers 0.
void errorcount_set(long) {}

}
