#include "projects/calendar/calendargrid.h"

#include <chrono>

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
        const auto before = year_month(y, m) - months(1);
        *previousdays = length(before.year(), before.month());
    }
    if (days)
        *days = length(y, m);
}

t_calendarcell calendargrid_cell(long year, long month, long firstweekday, long i)
{
    long first = 0, previous = 0, days = 0;
    calendargrid_firstdayofmonth(year, month, &first, &previous, &days);
    long m = first;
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
    return year > 2009 || (year == 2009 && month > 1);
}

bool calendargrid_nextenabled(long year, long month, long limityear, long limitmonth)
{
    return year < limityear || (year == limityear && month < limitmonth);
}
