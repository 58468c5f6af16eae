// Holds a controller's undo manager in the state of a running undo (or
// redo) for the scope, as the manager itself does while it invokes a list.
#pragma once

#include "ui/editing/undo_records.h"
#include "zov/jpatchercontroller.h"

namespace zov_test {

class undo_running {
public:
    explicit undo_running(t_object *controller, bool redo = false)
        : manager(jpatchercontroller_getundomanager(controller)), counter(redo ? &manager->redoing : &manager->undoing)
    {
        ++*counter;
    }
    ~undo_running() { --*counter; }
    undo_running(const undo_running &) = delete;
    undo_running &operator=(const undo_running &) = delete;

private:
    t_undomanager *manager;
    unsigned char *counter;
};

}
