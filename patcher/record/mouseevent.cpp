// Accessors of the extended mouse event; a null event reads as zeros.
#include "zov/mouseevent.h"

namespace {

// Returns a reference to either the caller's event or a shared static one, so each getter below
// can read its field without a null test of its own. Null is the one bad input handled; another
// pointer must refer to a live event.
const t_mouseevent &event_or_zero(const t_mouseevent *e)
{
    // Static storage keeps the reference valid after the return, where a local object would be
    // gone before the getter read it.
    static const t_mouseevent zero{};
    return e ? *e : zero;
}

}

extern "C" {

int32_t mouseevent_gettype(const t_mouseevent *e)
{
    return event_or_zero(e).type;
}

int64_t mouseevent_getindex(const t_mouseevent *e)
{
    return event_or_zero(e).index;
}

t_pt mouseevent_getposition(const t_mouseevent *e)
{
    return event_or_zero(e).position;
}

int32_t mouseevent_getmodifiers(const t_mouseevent *e)
{
    return event_or_zero(e).modifiers;
}

double mouseevent_getpressure(const t_mouseevent *e)
{
    return event_or_zero(e).pressure;
}

double mouseevent_getorientation(const t_mouseevent *e)
{
    return event_or_zero(e).orientation;
}

double mouseevent_getrotation(const t_mouseevent *e)
{
    return event_or_zero(e).rotation;
}

double mouseevent_gettiltX(const t_mouseevent *e)
{
    return event_or_zero(e).tiltX;
}

double mouseevent_gettiltY(const t_mouseevent *e)
{
    return event_or_zero(e).tiltY;
}

t_pt mouseevent_getscreenposition(const t_mouseevent *e)
{
    return event_or_zero(e).screenposition;
}

t_rect mouseevent_getcontactrect(const t_mouseevent *e)
{
    return event_or_zero(e).contactrect;
}

}
