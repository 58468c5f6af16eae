/*
 * Installs a post hook that collects console rows in a mutex-guarded vector, and reads them back
 * as copies taken under the same lock. The constructor keeps the hook and context it displaced and
 * the destructor puts them back, so nested captures must end in reverse order of their creation.
 */
#include "support/console_capture.h"

namespace zov_test {

void PrintTo(const console_row &row, std::ostream *os)
{
    *os << "{kind " << row.kind << ", flags " << row.flags << ", object " << row.object << ", name \""
        << row.name << "\", text \"" << row.text << "\"}";
}

console_capture::console_capture()
{
    previous_hook_ = zovcore_default_set_posthook(hook, this, &previous_context_);
}

console_capture::~console_capture()
{
    zovcore_default_set_posthook(previous_hook_, previous_context_, nullptr);
}

void console_capture::hook(void *context, t_object *x, long kind, long flags, const char *name, const char *text)
{
    auto *self = static_cast<console_capture *>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Name and text are copied into strings here, while the object stays a bare pointer that may
    // dangle once the poster is freed.
    self->rows_.push_back({kind, flags, x, name, text});
}

std::vector<console_row> console_capture::rows() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
}

std::vector<std::string> console_capture::texts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto &r : rows_)
        out.push_back(r.text);
    return out;
}

size_t console_capture::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_.size();
}

void console_capture::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    rows_.clear();
}

}
