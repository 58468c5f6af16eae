// Rows on their way from the posting threads to the main thread: a ring
// of row pointers with one reader (the main thread, without the lock) and
// any number of writers, which take the lock for the copy. With size N it
// holds N - 1 rows.
#pragma once

#include "ui/console/postrow.h"

#include <atomic>
#include <mutex>
#include <vector>

class Postqueue {
public:
    explicit Postqueue(long size);

    /** Any thread: queues the rows in order; false (nothing queued) when they do not fit. */
    bool enqueue(Postrow *const *rows, long count);
    /** Reader only: up to `most` rows, oldest first, into rows; the count taken. */
    long dequeue(Postrow **rows, long most);
    /** Reader only: the number of rows waiting. */
    long ready() const noexcept;
    /** Reader only: a new size (rows that no longer fit stay queued until read). */
    void setSize(long size);
    long getSize() const noexcept { return static_cast<long>(buffer.size()); }

private:
    long freeSpaceLocked() const noexcept;

    std::mutex writers;
    std::vector<Postrow *> buffer;
    std::atomic<long> readIndex{0};
    std::atomic<long> writeIndex{0};
};
