/*
 * Works out which date belongs in each of the 42 cells of a month page, and draws and drives a box
 * showing that page. Painting and mouse-down both go through calendargrid_cell, so a click finds
 * the day that was drawn. The box stores no events: it asks the object in its model attribute for
 * a day's state and menu, and sends the chosen item back. Painting also records the arrow
 * rectangles and whether they are enabled, which mouse-up reads, so paging depends on an earlier
 * paint. calendargrid_initclass has to run before a box is made.
 */
#include "projects/calendar/calendargrid.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/symbol.h"
#include "zov/systime.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstddef>
#include <cstdio>

// Gives the weekday of the 1st (0 for Sunday to 6 for Saturday) and the lengths of the previous
// and the given month. For March 2021 that is 1, 28 and 31. Any output may be null; a month
// outside 1 to 12 is treated as January.
extern "C" void calendargrid_firstdayofmonth(long year, long month, long *first, long *previousdays, long *days)
{
    using namespace std::chrono;
    const auto y = std::chrono::year(static_cast<int>(year));
    const auto m = std::chrono::month(static_cast<unsigned>(month < 1 || month > 12 ? 1 : month));
    const auto length = [](std::chrono::year yy, std::chrono::month mm) {
        return static_cast<long>(static_cast<unsigned>(year_month_day_last(yy, month_day_last(mm)).day()));
    };
    if (first)
        *first = static_cast<long>(weekday(sys_days(year_month_day(y, m, day(1)))).c_encoding());
    if (previousdays) {
        // year_month arithmetic carries into the year, so the month before January 2021 is
        // December 2020.
        const auto before = year_month(y, m) - months(1);
        *previousdays = length(before.year(), before.month());
    }
    if (days)
        *days = length(y, m);
}

// Cells run row by row from 0. For March 2021 with Sunday first, one cell precedes the 1st: cell 0
// is 28 February, cells 1 to 31 are March and cell 32 is 1 April. Neighbouring days carry their
// own month and year, with inmonth false.
t_calendarcell calendargrid_cell(long year, long month, long firstweekday, long i)
{
    long first = 0, previous = 0, days = 0;
    calendargrid_firstdayofmonth(year, month, &first, &previous, &days);
    long m = first;
    // 2 means the week starts on Monday; other values leave Sunday first. The count of leading
    // cells moves down by one, and a month starting on Sunday gets 6. At most 6 + 31 = 37 cells
    // are needed, so 42 always hold the month.
    if (firstweekday == 2)
        m = first == 0 ? 6 : first - 1;
    t_calendarcell c{0, year, month, false};
    if (i < m) {
        c.day = previous - m + i + 1;
        c.month = month == 1 ? 12 : month - 1;
        c.year = month == 1 ? year - 1 : year;
    } else if (i < m + days) {
        c.day = i - m + 1;
        c.inmonth = true;
    } else {
        c.day = i - m - days + 1;
        c.month = month == 12 ? 1 : month + 1;
        c.year = month == 12 ? year + 1 : year;
    }
    return c;
}

bool calendargrid_prevenabled(long year, long month)
{
    // January 2009 is the earliest page: February 2009 can still go back, January cannot.
    return year > 2009 || (year == 2009 && month > 1);
}

bool calendargrid_nextenabled(long year, long month, long limityear, long limitmonth)
{
    // The limit month itself is the last page, so the step is allowed only from an earlier month.
    return year < limityear || (year == limityear && month < limitmonth);
}

// The box class "calendargrid": painting and the pointer.
namespace {

struct t_calendargrid {
    t_jbox box;
    t_jrgba color, elementcolor, bgcolor;
    long year, month;
    // The latest month that can be shown: the one in which the box was made.
    long limityear, limitmonth;
    // Index of the cell whose menu is open, or -1 for none; painting gives that cell the selection
    // colour.
    long selectedcell;
    // Arrow positions within the box, renewed at each paint and used by grid_mouseup for hit
    // testing.
    t_rect prevrect, nextrect;
    // Set through the "model" attribute and not freed by the grid. While it is null, no day has a
    // state and clicks on days do nothing.
    t_object *model;
    char firstweekday;
    char menushown;
    char prevenabled, nextenabled;
};

t_class *s_gridclass = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_jrgba theme(const char *name)
{
    // The mid grey is what remains if the lookup does not write a colour.
    t_jrgba c{0.5, 0.5, 0.5, 1};
    jcolor_getcolor(S(name), &c, nullptr);
    return c;
}

void source(t_jgraphics *g, const char *name)
{
    const t_jrgba c = theme(name);
    jgraphics_set_source_rgba(g, c.red, c.green, c.blue, c.alpha);
}

long state_of(t_calendargrid *x, const t_calendarcell &c)
{
    // Days of the neighbouring months always count as empty and the model is not asked, which also
    // keeps them from being clickable. That is why x->year and x->month are right for every cell
    // that gets past this test.
    if (!c.inmonth || !x->model)
        return 0;
    long state = 0;
    object_method(x->model, S("getdaystate"), reinterpret_cast<void *>(x->year), reinterpret_cast<void *>(x->month),
                  reinterpret_cast<void *>(c.day), &state);
    return state;
}

bool is_today(const t_calendarcell &c)
{
    // Reads the system clock on each call, so the mark moves on at the first repaint after
    // midnight. A cell from a neighbouring month can be today as well, since it carries its own
    // month and year.
    t_datetime now{};
    systime_datetime(&now);
    return c.year == static_cast<long>(now.year) && c.month == static_cast<long>(now.month) &&
           c.day == static_cast<long>(now.day);
}

void *grid_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_calendargrid *>(zov_uiboxes::box_alloc(s_gridclass, 0, argc, argv));
    if (!x)
        return nullptr;
    t_datetime now{};
    systime_datetime(&now);
    // The box opens on the current month, which is also its limit, so the forward arrow starts out
    // disabled.
    x->year = x->limityear = now.year;
    x->month = x->limitmonth = now.month;
    x->firstweekday = static_cast<char>(sysdateformat_getfirstweekday());
    x->selectedcell = -1;
    x->menushown = 0;
    x->model = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void grid_free(t_calendargrid *x)
{
    jbox_free(&x->box);
}

void text(t_jgraphics *g, const char *s, t_jfont *font, double x, double y, double w, double h, const char *colour)
{
    t_jtextlayout *l = jtextlayout_create();
    jtextlayout_set(l, s, font, x, y, w, h, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    const t_jrgba c = theme(colour);
    jtextlayout_settextcolor(l, &c);
    jtextlayout_draw(l, g);
    jtextlayout_destroy(l);
}

void triangle(t_jgraphics *g, double x0, double y0, double x1, double y1, double x2, double y2)
{
    jgraphics_move_to(g, x0, y0);
    jgraphics_line_to(g, x1, y1);
    jgraphics_line_to(g, x2, y2);
    jgraphics_close_path(g);
    jgraphics_fill(g);
}

void grid_paint(t_calendargrid *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    // Seven bands share the height, one for the title and six for weeks; seven columns share the
    // width. A box of 200 by 200 has cells about 28.57 wide and high.
    const double W = r.width, H = r.height, band = H / 7, cell = W / 7;
    source(g, "browser_background");
    jgraphics_rectangle(g, 0, 0, W, H);
    jgraphics_fill(g);
    source(g, "toolbar_enabled_off");
    jgraphics_set_line_width(g, 1);
    for (int k = 0; k <= 6; ++k) {
        jgraphics_move_to(g, k * W / 7, band);
        jgraphics_line_to(g, k * W / 7, H);
        jgraphics_move_to(g, 0, k * band);
        jgraphics_line_to(g, W, k * band);
    }
    jgraphics_stroke(g);
    // The header is filled after the lines are stroked, so it covers the part of them that reaches
    // into the title band.
    source(g, "inspector_header_background");
    jgraphics_rectangle(g, 0, 0, W, band);
    jgraphics_fill(g);
    source(g, "inspector_headerline");
    jgraphics_rectangle(g, 0, 0, W, 1);
    jgraphics_fill(g);

    t_symbol *fontname = jbox_get_fontname(&x->box.b_ob);
    const char *family = fontname && fontname->s_name[0] ? fontname->s_name : "Lato";
    t_jfont *regular = jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    t_jfont *bold = jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 12);
    t_jfont *big = jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 14);
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    char title[64];
    std::snprintf(title, sizeof title, "%s %ld",
                  x->month >= 1 && x->month <= 12 ? str_tr(months[x->month - 1]) : "", x->year);
    text(g, title, big, 0, 0, W, band, "zovwindow_posttext");
    double tw = 0, th = 0;
    jfont_text_measure(big, title, &tw, &th);
    // The arrows stand around a fixed span of 105, not around the measured title, so they stay put
    // while the month names change length. At a width of 200, fx is 47.5, the left arrow starts at
    // 25.5 and the right one at 166.5.
    const double fx = (W - 105) / 2, fy = (band - th) / 2;
    x->prevrect = t_rect{fx - 22, fy + 3, 6, th - 6};
    x->nextrect = t_rect{fx + 105 + 14, fy + 3, 6, th - 6};
    // Stored for grid_mouseup, so that a click follows the arrows as they were last painted.
    x->prevenabled = calendargrid_prevenabled(x->year, x->month) ? 1 : 0;
    x->nextenabled = calendargrid_nextenabled(x->year, x->month, x->limityear, x->limitmonth) ? 1 : 0;
    const t_rect &p = x->prevrect, &n = x->nextrect;
    source(g, x->prevenabled ? "toolbar_enabled_off" : "toolbar_disabled_active");
    triangle(g, p.x, p.y + p.height / 2, p.x + p.width, p.y, p.x + p.width, p.y + p.height);
    source(g, x->nextenabled ? "toolbar_enabled_off" : "toolbar_disabled_active");
    triangle(g, n.x + n.width, n.y + n.height / 2, n.x, n.y, n.x, n.y + n.height);

    for (long i = 0; i < 42; ++i) {
        // The added band skips the title: cell 8 is in column 1 of the second week, so its top
        // edge lies at two bands.
        const double cx = static_cast<double>(i % 7) * cell, cy = static_cast<double>(i / 7) * band + band;
        const t_calendarcell c = calendargrid_cell(x->year, x->month, x->firstweekday, i);
        const long state = state_of(x, c);
        if (state != 0) {
            // The selection colour takes precedence over the colour of the state; below it, state
            // 2 and the other nonzero states have a colour each.
            source(g, i == x->selectedcell ? "inspector_selectedrow"
                                          : state == 2 ? "calendar_success" : "calendar_activity");
            // Inset by half a unit on each side so that the fill leaves the grid lines visible.
            jgraphics_rectangle(g, cx + 0.5, cy + 0.5, cell - 1, cell - 1);
            jgraphics_fill(g);
            source(g, "toolbar_enabled_off");
            // A small triangle pointing down marks the days that may offer a menu.
            triangle(g, cx + 0.4 * cell, cy + 0.75 * cell, cx + 0.6 * cell, cy + 0.75 * cell, cx + 0.5 * cell,
                     cy + 0.85 * cell);
        }
        char day[8];
        std::snprintf(day, sizeof day, "%ld", c.day);
        text(g, day, state != 0 ? bold : regular, cx, cy, cell, cell,
             c.inmonth ? "zovwindow_posttext" : "toolbar_disabled_active");
        // Drawn last in the cell, so the outline lies on top of the fill and the number.
        if (is_today(c)) {
            source(g, "toolbar_enabled_off");
            jgraphics_set_line_width(g, 2);
            jgraphics_rectangle(g, cx + 1, cy + 1, cell - 2, cell - 2);
            jgraphics_stroke(g);
        }
    }
    // The three fonts are made anew for each paint and must all be released; the only early return
    // comes before they exist.
    jfont_destroy(regular);
    jfont_destroy(bold);
    jfont_destroy(big);
}

bool inside(const t_rect &r, t_pt p)
{
    // Four units of slack on each side make the arrows, only 6 wide, easier to hit: one starting
    // at 25.5 reacts from 21.5 up to, but not including, 35.5.
    return p.x >= r.x - 4 && p.x < r.x + r.width + 4 && p.y >= r.y - 4 && p.y < r.y + r.height + 4;
}

void grid_mousedown(t_calendargrid *x, t_object *view, t_pt p, long)
{
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    const double band = r.height / 7, cellw = r.width / 7;
    const long row = static_cast<long>(p.y / band);
    // Row 0 is the title band, whose arrows are handled on mouse-up; rows 1 to 6 are the weeks.
    if (row < 1 || row > 6 || !x->model)
        return;
    const long column = static_cast<long>(p.x / cellw);
    // In a box of 200 by 200, a click at (70, 100) is in column 2 and row 3, so the cell is 2 + 7
    // * 2 = 16.
    const long cell = column + 7 * (row - 1);
    const t_calendarcell c = calendargrid_cell(x->year, x->month, x->firstweekday, cell);
    // Only days drawn with a state react, by the same test that painting uses.
    if (!c.inmonth || state_of(x, c) == 0)
        return;
    t_datetime date{};
    date.year = static_cast<uint32_t>(x->year);
    date.month = static_cast<uint32_t>(x->month);
    date.day = static_cast<uint32_t>(c.day);
    t_jpopupmenu *menu = nullptr;
    // The model builds the menu for the date and may leave it null, in which case nothing is
    // shown. A menu handed over here is destroyed below.
    object_method(x->model, S("calendarmenu"), &date, &menu);
    if (!menu)
        return;
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
    // The clicked cell in screen coordinates. The row still counts the title band, so the origin
    // of the box needs no extra offset.
    const t_rect screen{static_cast<double>(sx) + static_cast<double>(column) * cellw,
                        static_cast<double>(sy) + static_cast<double>(row) * band, cellw, band};
    // Set before the menu opens, so that a repaint meanwhile shows the cell as selected.
    x->selectedcell = cell;
    jbox_redraw(&x->box);
    const int chosen = jpopupmenu_popup_belowrect(menu, screen, -1);
    // 0 means nothing was chosen. The model is tested again because it may have been cleared while
    // the menu was up.
    if (chosen && x->model)
        object_method(x->model, S("menuresult"), reinterpret_cast<void *>(static_cast<t_atom_long>(chosen)));
    jpopupmenu_destroy(menu);
    x->selectedcell = -1;
    x->menushown = 1;
    // The mouse-up that ended the menu went to the menu, not to the grid:
    // the day goes back to its own colour now.
    jbox_redraw(&x->box);
}

void grid_mouseup(t_calendargrid *x, t_object *, t_pt p, long)
{
    if (x->prevenabled && inside(x->prevrect, p)) {
        x->month = x->month == 1 ? 12 : x->month - 1;
        // The year is judged by the month already changed: from January 2021 the month becomes 12
        // and the year 2020. Stepping back gives 12 only from January, so no other step changes
        // the year.
        x->year = x->month == 12 ? x->year - 1 : x->year;
        jbox_redraw(&x->box);
    } else if (x->nextenabled && inside(x->nextrect, p)) {
        x->month = x->month == 12 ? 1 : x->month + 1;
        // In the same way, a month of 1 after stepping forward can only come from December, so the
        // year goes up.
        x->year = x->month == 1 ? x->year + 1 : x->year;
        jbox_redraw(&x->box);
    } else if (x->menushown) {
        x->menushown = 0;
        jbox_redraw(&x->box);
    }
}

long grid_notify(t_calendargrid *, t_symbol *, t_symbol *, void *, void *)
{
    return 0;
}

} // namespace

extern "C" void calendargrid_initclass(void)
{
    if (s_gridclass)
        return;
    // ATOM_VARARGS matches the count and atom list that grid_new takes and passes on to the box
    // helpers.
    t_class *c = class_new("calendargrid", fn_cast<method>(grid_new), fn_cast<method>(grid_free),
                           sizeof(t_calendargrid), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(grid_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(grid_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(grid_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(grid_mouseup), "mouseup", ATOM_PRIVATE, 0);
    // Each entry becomes an attribute of four doubles written straight into the t_jrgba at the
    // given offset, so these fields must stay of that type.
    const struct {
        const char *name;
        const char *label;
        size_t offset;
    } colours[] = {{"color", "Event 1 Color", offsetof(t_calendargrid, color)},
                   {"elementcolor", "Event 2 Color", offsetof(t_calendargrid, elementcolor)},
                   {"bgcolor", "Background Color", offsetof(t_calendargrid, bgcolor)}};
    for (const auto &col : colours) {
        class_addattr(c, attr_offset_array_new(col.name, _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(col.offset)));
        class_attr_addattr_parse(c, S(col.name), "style", _sym_symbol, 0, "rgba");
        class_attr_addattr_format(c, S(col.name), "label", _sym_symbol, 0, "s", gensym(col.label));
        class_attr_addattr_parse(c, S(col.name), "paint", _sym_long, 0, "1");
    }
    // The value goes directly into the field without a setter, so setting a model does not repaint
    // the grid by any code here.
    class_addattr(c, attr_offset_new("model", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_calendargrid, model))));
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    // Set after registration; it serves both as the guard above and as the class grid_new
    // allocates from.
    s_gridclass = c;
}

// For tests: the grid's displayed month and selected cell.
void calendargrid_shown(t_object *grid, long *year, long *month, long *selected)
{
    // The cast is unchecked: the object has to be a calendargrid box, and all three outputs must
    // be given.
    auto *x = reinterpret_cast<t_calendargrid *>(grid);
    *year = x->year;
    *month = x->month;
    *selected = x->selectedcell;
}
