// What is made from a text once a process and kept for good: class set-up
// hands the same texts over again and again (attribute descriptions and
// values), most of them literals at one address each.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

// Values are never freed, so a reader never holds a stale one; make the
// memo itself with new and keep it, so that it outlives every reader. A
// text seen again at its address is found without a lock. A text built at
// run time may reuse an address, so unless the caller says its text is a
// literal, the text is compared as well.
template <typename T>
class text_memo {
public:
    // The value made from TEXT, by MAKE(text as std::string) the first time;
    // null when MAKE answers null (asked again next time) or memory runs out.
    template <typename Make>
    const T *find(const char *text, bool literal, Make make)
    {
        std::atomic<const known *> &slot = m_recent[(reinterpret_cast<uintptr_t>(text) >> 3) % k_slots];
        if (const known *k = slot.load(std::memory_order_acquire); k && k->at == text && (literal || *k->text == text))
            return k->value;
        std::lock_guard<std::mutex> guard(m_lock);
        try {
            auto [it, fresh] = m_made.try_emplace(text, nullptr);
            if (!it->second)
                it->second = make(it->first);
            if (it->second)
                slot.store(&m_kept.emplace_back(known{text, &it->first, it->second}), std::memory_order_release);
            return it->second;
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }

private:
    struct known {
        const char *at;
        const std::string *text;
        const T *value;
    };
    static constexpr size_t k_slots = 256;

    std::mutex m_lock;
    std::unordered_map<std::string, const T *> m_made;
    std::deque<known> m_kept; // what the slots point at; a deque never moves it
    std::atomic<const known *> m_recent[k_slots]{};
};
