// Setting states: event-context entries of kind 9 whose object is a record
// (or, for the end of a preset restore, the host device) and whose flags
// hold a code. The nearest entry for the object decides, per thread, so
// that no value change echoes back to where it came from.
#pragma once

#include "zov/eventcontext.h"
#include "zov/types.h"

struct t_param_object;

enum e_param_state : long {
    PARAM_STATE_PATCHER = 0x900,
    PARAM_STATE_HOST = 0x901,
    PARAM_STATE_VALUEOF = 0x902,
    PARAM_STATE_WRITING = 0x903,
    PARAM_STATE_CONVERT = 0x904,
    PARAM_STATE_ENDPRESET = 0x905,
    PARAM_STATE_ENDRESTORE = 0x906,
    PARAM_STATE_REPORT = 0x10000000
};

// The nearest kind-9 entry of the calling thread for the object, or null.
t_eventcontext *param_find_setting_state(const void *object);
// Its code without the report bit, or -1 without an entry.
long param_state_code(const t_eventcontext *e);

extern "C" {

// 1 when the record's nearest state has the report bit or there is none.
ZOV_API long param_get_notify_state(t_param_object *x);
// 0x900 + k for k in -1..4 (-1 gives 0x900), else 0x902; with the report
// bit when report is set. Null when no entry could be had.
ZOV_API t_eventcontext *param_begin_setting_state(t_param_object *x, long k, long report);
ZOV_API void param_end_setting_state(t_eventcontext *e);

}

// Begins a state with a full code (report bit included) on any object.
t_eventcontext *param_begin_setting_code(const void *object, long code);

// A state for the life of the scope: every begin ends on every path.
class param_state_scope {
public:
    param_state_scope(const void *object, long code) : e_(param_begin_setting_code(object, code)) {}
    ~param_state_scope() { param_end_setting_state(e_); }
    param_state_scope(const param_state_scope &) = delete;
    param_state_scope &operator=(const param_state_scope &) = delete;

private:
    t_eventcontext *e_;
};
