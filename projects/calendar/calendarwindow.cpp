#include "projects/calendar/calendarwindow.h"

#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <juce_core/juce_core.h>

// The popup is not built yet: the toolbar item toggles nothing.
extern "C" long calendarwindow_show(t_object *)
{
    return 0;
}

extern "C" long calendarwindow_isshowing(t_object *)
{
    return 0;
}

std::vector<t_calendarmenuline> calendarwindow_menulines(long year, long month, long day)
{
    static const struct {
        const char *kind;
        const char *header;
    } groups[] = {{"completed_lesson", "Completed Lessons"},
                  {"lesson", "Lessons"},
                  {"document", "Documents"},
                  {"project", "Projects"},
                  {"helpfile", "Help Files"}};
    std::vector<t_calendarmenuline> lines;
    const std::vector<t_datedevent *> events = calendar_dayevents(year, month, day);
    long id = 0;
    for (const auto &g : groups) {
        t_symbol *kind = gensym(g.kind);
        bool headed = false;
        for (t_datedevent *e : events) {
            if (e->kind != kind)
                continue;
            if (!headed) {
                lines.push_back({juce::translate(g.header).toStdString(), nullptr, 0});
                headed = true;
            }
            lines.push_back({e->name, e, ++id});
        }
    }
    return lines;
}

t_jpopupmenu *calendarwindow_calendarmenu(long year, long month, long day, std::map<long, t_datedevent *> &items)
{
    items.clear();
    const std::vector<t_calendarmenuline> lines = calendarwindow_menulines(year, month, day);
    if (lines.empty())
        return nullptr;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    t_jrgba header{0.5, 0.5, 0.5, 1}, success{0, 0.6, 0, 1};
    jcolor_getcolor(gensym("patcher_circle_fill"), &header, nullptr);
    jcolor_getcolor(gensym("calendar_success"), &success, nullptr);
    jpopupmenu_setheadercolor(menu, header);
    for (const t_calendarmenuline &l : lines) {
        if (!l.event) {
            jpopupmenu_addheader(menu, l.text.c_str());
            continue;
        }
        const bool completed = l.event->kind == gensym("completed_lesson");
        jpopupmenu_additem(menu, static_cast<int>(l.id), l.text.c_str(), completed ? &success : nullptr, 0, 0,
                           nullptr);
        items[l.id] = l.event;
    }
    return menu;
}
