// The metadata pass: files whose descriptive data costs more than a crawl
// affords per file (plug-in information, sound files, device files,
// snippets, snapshots) are queued by the insertion and read here, one file
// per transaction, into `_meta` (and the search row where it shows).
#pragma once

#include "database/index/zovdb_crawl.h"

extern "C" {

// Queues the file of the insertion record and wakes the worker.
void zovdb_metadata_schedule(const zovdb_insert_record *record);
// Drains the queue taken at the call on this thread; 1 when there was one.
long zovdb_metadata_harvest_thread(void);

}
