#include "min/port.h"

namespace orv::min {

void outlet_base::flush()
{
    if (m_pending.empty())
        return;
    if (m_outlet) {
        const short count = static_cast<short>(m_pending.size());
        const short type = m_pending[0].a_type;
        if (type == ATOM_LONG || type == ATOM_FLOAT)
            outlet_list(m_outlet, nullptr, count, m_pending.data());
        else
            outlet_anything(m_outlet, atom_getsym(&m_pending[0]), static_cast<short>(count - 1),
                            count > 1 ? m_pending.data() + 1 : nullptr);
    }
    m_pending.clear();
}

} // namespace orv::min
