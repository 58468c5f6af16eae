/* The system clipboard: one UTF-8 text, put and read by plain functions,
   and the data types the "clipboard" class sees in it. Main thread only.
   Valid C. */
#ifndef ZOV_CLIPBOARD_H
#define ZOV_CLIPBOARD_H

#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Bits of the "clipboard" object's "datatypes" answer. */
enum e_clipboard_datatype {
    CLIPBOARD_TEXT = 1,           /* text of any kind */
    CLIPBOARD_PATCHER_TEXT = 2,   /* old patcher text */
    CLIPBOARD_PATCHER_JSON = 4,   /* patcher JSON, compressed or not */
    CLIPBOARD_IMAGE = 8,
    CLIPBOARD_ATTRIBUTE_JSON = 16
};

/* The patcher the following calls run for; one, not a stack. */
ZOV_API void systemclip_beginpatchercontext(t_object *patcher);
ZOV_API void systemclip_endpatchercontext(t_object *patcher);

/* Replaces the text with exactly length bytes (a null text or a length
   below 1 puts an empty text); 0. */
ZOV_API long systemclip_puttext(const char *text, t_ptr_size length);
ZOV_API long systemclip_puttext_open(const char *text, int32_t length);
/* Stores the text's length up to its first zero byte (when length is
   given) and, with a handle, resizes it to length + 1 and copies the text
   with its zero: 0. Without a handle, or when the handle cannot grow, -1. */
ZOV_API long systemclip_gettext(long *length, t_handle text);
/* 0 when the clipboard holds an image (with an address, a new surface the
   caller destroys), else -1 and *surface is left alone. */
ZOV_API long systemclip_getimage(void **surface);
/* Grows with every change of the clipboard. */
ZOV_API long systemclip_changenumber(void);
/* The change number as the current patcher context sees it: the same. */
ZOV_API long systemclip_privatechangenumber(void);
/* Nothing changes; -1. */
ZOV_API long systemclip_clear(void);

/* The "datatypes" answer of a new "clipboard" object (nobox); 0 when
   there is no such class. */
ZOV_API long jclipboard_datatypes(void);

ZOV_EXTERN_C_END

#endif
