#include "ui/lists/section_layout.h"

namespace zov_lists {

void select_next(const section_moves &m)
{
    if (m.count == 0)
        return;
    bool wrapped = false;
    int candidate = m.start;
    for (;;) {
        ++candidate;
        if (candidate >= m.count) {
            if (!m.circular || m.goToTop() || wrapped)
                return;
            wrapped = true;
            candidate = 0;
        }
        if (m.isStop(candidate)) {
            m.select(candidate);
            return;
        }
        if (candidate == m.start)
            return;
    }
}

void select_previous(const section_moves &m)
{
    if (m.count == 0)
        return;
    const int last = m.count - 1;
    bool wrapped = false;
    int current = m.start;
    int candidate = -1;
    // Past the top: the top takes it, or the move wraps once.
    auto wrap = [&]() {
        if (m.goToTop() || !m.circular || wrapped)
            return false;
        wrapped = true;
        candidate = last;
        return true;
    };
    if (m.start == -1) {
        if (!m.circular)
            return;
        candidate = last;
    } else if (current == 0) {
        if (!wrap())
            return;
    } else {
        candidate = current - 1;
        if (candidate == 0 && m.firstRowIsBlockedHeader(0) && !wrap())
            return;
    }
    for (;;) {
        if (m.isStop(candidate)) {
            m.select(candidate);
            return;
        }
        if (candidate == m.start)
            return;
        current = candidate;
        if (current == 0) {
            if (!wrap())
                return;
            continue;
        }
        candidate = current - 1;
        if (candidate == 0 && m.firstRowIsBlockedHeader(0) && !wrap())
            return;
    }
}

}
