// Old-format text makes an object with a "#N" record and leaves it as the
// newest object for the next "#P newobj" record to take into a box. One
// that no box takes (the file ends, another "#N" record comes first) is
// held by nothing: the loader follows the file's records and frees it.
#pragma once

#include "zov/types.h"

namespace zov_loader {

class unadopted_watch {
public:
    // Follows the records of one old-format file until destroyed; an inner
    // file's watch stands in for this one while it loads.
    unadopted_watch();
    ~unadopted_watch();
    unadopted_watch(const unadopted_watch &) = delete;
    unadopted_watch &operator=(const unadopted_watch &) = delete;

    // Told each record's receiver as the file is evaluated.
    static void on_record(void *watch, void *receiver);
    // The file has ended: a waiting object that is not the load's result
    // is freed.
    void finish(void *result);

private:
    void take_made();
    void forget();
    void drop_waiting();

    unadopted_watch *outer_;
    bool after_new_ = false;
    t_object *waiting_ = nullptr;
    t_object *watcher_ = nullptr;

    friend void unadopted_taken(t_object *box);
};

// A box an old record made: when it hosts the waiting object, that object
// is taken.
void unadopted_taken(t_object *box);

} // namespace zov_loader
