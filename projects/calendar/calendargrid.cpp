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
