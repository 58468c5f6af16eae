// Lets one thread close a descriptor that others may be blocked on: the
// closer wakes them, waits until every one has left its system call, and
// only then closes, so no call ever reaches a descriptor number that
// another file has taken in the meantime.
#pragma once

#include <condition_variable>
#include <mutex>

class io_guard {
public:
    // False once closing has begun; a true result needs a leave().
    bool enter()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_)
            return false;
        ++users_;
        return true;
    }

    void leave()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--users_ == 0)
            idle_.notify_all();
    }

    // True for the one caller that begins closing.
    bool begin_close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_)
            return false;
        closing_ = true;
        return true;
    }

    // After waking the users: returns when none is left inside.
    void wait_idle()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return users_ == 0; });
    }

    bool closing()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return closing_;
    }

    // Open again after a completed close.
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int users_ = 0;
    bool closing_ = false;
};

// One system call's stay inside the guard.
class io_scope {
public:
    explicit io_scope(io_guard &g) : guard_(g), entered_(g.enter()) {}
    ~io_scope()
    {
        if (entered_)
            guard_.leave();
    }
    io_scope(const io_scope &) = delete;
    io_scope &operator=(const io_scope &) = delete;
    explicit operator bool() const { return entered_; }

private:
    io_guard &guard_;
    bool entered_;
};
