/*
 * Keeps a process-wide list of patchers in the order they were queued, each at most once, behind
 * one mutex. It stores bare pointers and owns nothing, so a patcher must be removed before it is
 * freed.
 */
#include "patcher/loadbang_queue.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex s_queue_lock;
std::vector<t_object *> &queue()
{
    static std::vector<t_object *> q;
    return q;
}

}

extern "C" {

void loadbang_queueobject(t_object *patcher)
{
    std::lock_guard<std::mutex> lock(s_queue_lock);
    if (patcher && std::find(queue().begin(), queue().end(), patcher) == queue().end())
        queue().push_back(patcher);
}

void loadbang_deleteobject(t_object *patcher)
{
    std::lock_guard<std::mutex> lock(s_queue_lock);
    std::erase(queue(), patcher);
}

long loadbang_isqueued(t_object *patcher)
{
    std::lock_guard<std::mutex> lock(s_queue_lock);
    return std::find(queue().begin(), queue().end(), patcher) != queue().end() ? 1 : 0;
}

}
