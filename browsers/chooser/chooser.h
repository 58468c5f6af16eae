// "chooser": a one-column scrolling list of text items in a box, shown by a
// data grid. Items come from messages, the saved `items` attribute or a
// named dictionary; selecting one sends its index and the item out.
#pragma once

#include "zov/jbox.h"
#include "zov/clock.h"
#include "zov/fileformat.h"
#include "zov/jdataview.h"
#include "zov/qelem.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

extern "C" {

ZOV_API void chooser_initclass(void);

}

namespace zov_chooser {

struct item {
    std::string text;
    short path = 0; // folder the item was found in; 0 for none
    bool disabled = false;
};

struct t_chooser {
    t_jbox box;
    t_jrgba bgcolor;
    t_jrgba stripecolor;
    t_jrgba textcolor;
    t_jrgba selectioncolor;
    char useselectioncolor;
    void *dumpoutlet;
    void *previewoutlet;
    void *indexoutlet;
    void *dblindexoutlet;
    void *itemoutlet;
    void *dblitemoutlet;
    t_jdataview *dataview;
    std::vector<item> *itemlist; // guarded by mutex: patchers may send from the scheduler thread
    long margin;
    long textmargin;
    long headerheight;
    t_symbol *headerlabel;
    char enabledrag;
    long currentindex;
    char selecting; // set while the chooser itself changes the grid's selection
    char measurepending;
    long prefix_mode;
    double rowheight;
    char multiselect;
    std::mutex *mutex;
    std::atomic<bool> *updatepending; // one view update queued serves every change before it runs
    std::vector<long> *selected; // the last selection, for when no view holds one (guarded by mutex)
    char selectedclick;
    double lastselecttime;
    char keynavigate;
    char preview;
    t_object *listener;
    // Filling from files.
    char autopopulate;
    char showdotfiles;
    t_symbol *prefix; // a folder's path name ending with the separator once resolved
    short pathid;     // the folder named by prefix; 0 for none
    long depth;
    t_filetypelist typelist;
    t_symbol *filtertext;
    t_symbol *collection;
    t_symbol *filekind;
    char factorycontent;
    // Preview through a linked player.
    char playing;
    char previewkind; // 1 matrix-engine movie, 2 other movie, 3 sound-file player
    double playprogress;
    long previewrow;
    t_object *player;
    t_clock *previewclock;
    t_qelem *previewqelem;
    t_symbol *openmessage;
};

// The item list as text, one entry an item, for tests.
std::vector<std::string> chooser_texts(t_object *box);
// The grid of a chooser box, null for any other box.
t_jdataview *chooser_grid(t_object *box);

// Filling from files (chooser_files.cpp): the file attributes, and what an
// item sends (its text, or a path made with the chooser's folder).
void chooser_files_addattributes(t_class *c);
void chooser_files_init(t_chooser *x);
// A saved attribute of the "Files" category with its label and style.
void chooser_add_file_attr(t_class *c, const char *name, t_symbol *type, long offset, method set,
                           const char *label, const char *style, method get = nullptr);
// The item's message: a selector and at most one argument.
void chooser_item_message(t_chooser *x, const item &it, t_symbol **selector, t_atom *arg, short *argc);
// The item as one symbol: its full path name in prefix mode 0 with a folder,
// else its text.
t_symbol *chooser_item_symbol(t_chooser *x, const item &it);
// Adds one item under the mutex (no view update).
void chooser_additem(t_chooser *x, item it);
// Refills the list when autopopulate is on.
void chooser_repopulate(t_chooser *x);
// The name passes the filter text: one character, names beginning with it;
// more, names containing it.
bool chooser_filter_matches(t_symbol *filter, const char *name);

// Filling from the file database (chooser_db.cpp).
void chooser_db_addattributes(t_class *c);
// The search text for key and value: the value quoted when it holds a
// blank, then " factory:true" with factory content.
std::string chooser_query_text(t_chooser *x, const char *key, const char *value);
// Clears the list and appends the files the search finds; their count.
long chooser_dbpopulate(t_chooser *x);
void chooser_schedule_update(t_chooser *x);

// The drag object of a row (chooser_drag.cpp): none when the row has no
// item or its name matches no file kind.
t_object *chooser_getrowobject(t_chooser *x, t_rowref rr);

// Preview (chooser_preview.cpp).
void chooser_preview_init(t_chooser *x);
void chooser_preview_free(t_chooser *x);
void chooser_preview_addmethods(t_class *c);
// The player's "free" and "update"; true when the sender was the player.
bool chooser_preview_notify(t_chooser *x, t_symbol *msg, void *sender);
// A click at pt (cell coordinates) in row index: true when it paused or
// resumed the previewed row, which ends the click's handling.
bool chooser_preview_click(t_chooser *x, long index, t_pt pt);

// Drawing of one row (chooser_paint.cpp).
void chooser_paintitem(t_chooser *x, t_object *pv, t_symbol *col, t_rowref rr, long width, long height,
                       long selected);
// The box font's line height, measured.
double chooser_lineheight(t_chooser *x);
// The colour attribute as the box shows it: its own value, else its style's.
t_jrgba chooser_colour(t_chooser *x, const char *name);
// The grid's row height and the text margin from the box font.
void chooser_measure_rows(t_chooser *x);

// Answers to the grid's views (chooser_view.cpp): focus, tooltips, mouse
// entry and painting over the grid.
void chooser_view_addmethods(t_class *c);

}
