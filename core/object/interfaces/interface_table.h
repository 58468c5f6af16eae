// The process-wide pointer of one core-to-application table: the table the
// application registered, else the kernel's built-in one. Registration
// happens at early start-up, before other threads exist; forwarders on any
// thread read the pointer without a lock.
#pragma once

#include <atomic>

template <class Table>
class interface_table {
public:
    constexpr explicit interface_table(Table *builtin) : builtin_(builtin) {}
    interface_table(const interface_table &) = delete;
    interface_table &operator=(const interface_table &) = delete;

    // Null puts the built-in table back.
    void set(Table *t) { registered_.store(t, std::memory_order_release); }
    Table *get() const
    {
        Table *t = registered_.load(std::memory_order_acquire);
        return t ? t : builtin_;
    }
    Table *builtin() const { return builtin_; }

private:
    std::atomic<Table *> registered_{nullptr};
    Table *builtin_;
};
