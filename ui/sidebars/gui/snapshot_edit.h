// Changes to a snapshot list made from the side bar run inside this event
// context, so that the snapshot object records them as the user's undoable
// snapshot-list edits.
#pragma once

#include "zov/eventcontext.h"

class SnapshotEdit {
public:
    explicit SnapshotEdit(t_object *snapshots) { eventcontext_begin(2, 772, 0, snapshots); }
    ~SnapshotEdit() { eventcontext_end(); }
    SnapshotEdit(const SnapshotEdit &) = delete;
    SnapshotEdit &operator=(const SnapshotEdit &) = delete;
};
