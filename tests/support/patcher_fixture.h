// A least patcher with boxes of a test interface class and a view that
// records the box notifications it receives.
#pragma once

#include "patcher/record/jpatcher.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"

#include <string>
#include <vector>

namespace zov_test {

// A test interface box: the box record, then what it received.
struct test_box {
    t_jbox box;
    std::vector<std::string> *received; // "selector atoms", owned by the box
    std::vector<std::string> *updates;  // "patchlineupdate" calls: "type outlet inlet"
    long refuse;                        // its "checkin" refuses every connection while set
};

// A box class named name, set up with the box flags, whose instances make
// the given inlets (after the first) and outlets; outlets of the given type
// (null: any message; a typed outlet asks its receivers' "checkin"). Made
// once per name.
t_class *test_box_class(const char *name, long flags, long inlets = 0, long outlets = 0,
                        const char *outlettype = nullptr);

// A box view: records "what" for each "boxnotify" it receives.
struct recording_view {
    t_object ob;
    std::vector<std::string> *words;
    std::vector<t_object *> *boxes;
};

class patcher_fixture {
public:
    // A patcher with the given count of visible views and no views yet.
    explicit patcher_fixture(int visibleviews = 0);
    ~patcher_fixture();
    patcher_fixture(const patcher_fixture &) = delete;
    patcher_fixture &operator=(const patcher_fixture &) = delete;

    t_object *patcher() const { return &p_->p_ob; }
    t_jpatcher *record() const { return p_; }
    void set_visible_views(int n) const;
    void set_loadbang_serial(t_atom_long serial) const;

    // A box of the class from a box dictionary given as JSON-like pairs of
    // key and text (the text parsed to atoms), or from the class prototype.
    t_jbox *make(const char *classname, t_dictionary *d = nullptr) const;
    // A box of the class at (x, y), 50 by 20.
    t_jbox *make_at(const char *classname, double x, double y) const;
    // A cord from src (or none) to dst (or none), from the outlet to the
    // inlet (port 0 at both ends unless given).
    t_object *cord(t_jbox *src, t_jbox *dst, long outlet = 0, long inlet = 0) const;
    // A view linked to the patcher; the patcher does not free it.
    recording_view *add_view();
    // Boxes in list order, back to front.
    std::vector<t_jbox *> boxes() const;

private:
    t_jpatcher *p_;
    std::vector<recording_view *> views_;
};

// A dictionary from keys and texts: each text is parsed into atoms, except
// that a key written "text" takes its value as a string.
t_dictionary *box_dictionary(const std::vector<std::pair<std::string, std::string>> &entries);

// Serves the main-thread queue until it is empty.
void pump_low_priority_queue();

}
