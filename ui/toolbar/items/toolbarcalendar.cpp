#include "ui/toolbar/items/toolbarcalendar.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "projects/calendar/calendar.h"
#include "projects/calendar/calendargrid.h"
#include "projects/calendar/calendarwindow.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systime.h"

namespace {

t_class *s_class = nullptr;

void *calendar_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarcalendar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    return x;
}

void calendar_free(t_toolbarcalendar *) {}

void calendar_createcomponent(t_toolbarcalendar *x, juce::Component **out)
{
    x->component = new ToolbarCalendarComponent(x->owner, &x->ob, x->control);
    *out = x->component;
}

void calendar_clicked(t_toolbarcalendar *x)
{
    if (t_object *view = x->owner ? x->owner->getActivePatcherview() : nullptr)
        calendarwindow_show(view);
}

}

juce::Rectangle<int> ToolbarCalendarComponent::dayRect(int width, int height, int first, int day)
{
    const int cell = first + day - 1;
    const int column = cell % 7, row = cell / 7;
    return {width / 2 - 10 + 3 * column, height / 2 - 9 + 4 * row, 2, 3};
}

int ToolbarCalendarComponent::firstColumn(int first, long firstweekday)
{
    if (firstweekday != 2)
        return first;
    return first - 1 < 0 ? 6 : first - 1;
}

void ToolbarCalendarComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu() || e.mods.isAltDown() || !isEnabled())
        return;
    object_method(object, gensym("clicked"));
    repaint();
}

void ToolbarCalendarComponent::paintMonth(juce::Graphics &g, const juce::Time &date)
{
    long first = 0, previous = 0, days = 0;
    calendargrid_firstdayofmonth(date.getYear(), date.getMonth() + 1, &first, &previous, &days);
    const int column = firstColumn(static_cast<int>(first), sysdateformat_getfirstweekday());
    juce::Colour on, off;
    getEnabledColors(on, off);
    t_object *view = item ? item->getActivePatcherview() : nullptr;
    const juce::Colour base = view && calendarwindow_isshowing(view) ? on : off;
    juce::Colour today = base.withAlpha(0.8f);
    if (isToolbarWindowActive()) {
        const long special = calendar_todayisspecial();
        if (special == 2)
            jcolor_getjucecolor(gensym("calendar_success"), today);
        else if (special == 1)
            jcolor_getjucecolor(gensym("lesson_step_circle"), today);
    }
    for (int day = 1; day <= days; ++day) {
        g.setColour(day == date.getDayOfMonth() ? today : base);
        g.fillRect(dayRect(getWidth(), getHeight(), column, day));
    }
}

void ToolbarCalendarComponent::paint(juce::Graphics &g)
{
    paintMonth(g, juce::Time::getCurrentTime());
}

extern "C" void toolbarcalendar_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbarcalendar", fn_cast<method>(calendar_new), fn_cast<method>(calendar_free),
                           sizeof(t_toolbarcalendar), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(calendar_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(calendar_clicked), "clicked", 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
