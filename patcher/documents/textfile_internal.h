// The text document record and the helpers its files share: the record
// itself (class and accessors in textfile.cpp), reading, locating and
// watching its file (textfile_file.cpp), and the editor protocol
// (textfile_editor.cpp).
#pragma once

#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/textfile.h"
#include "zov/types.h"

#include <cstdint>

struct t_textfile {
    t_object ob;
    t_object *owner;     // its hooks are called
    t_object *editor;    // the "jed" while a window is open
    t_symbol *syntax;
    t_handle text;       // null-terminated UTF-8, owned; may be null
    t_handle previous;   // the text before the last take-over of the editor's
    char autowatch;
    t_object *watcher;
    t_symbol *filename;  // null, "" and "none": no file
    char createdtemp;    // flag 0x2 at creation
    short path;
    t_atom_long flags;
    t_symbol *name;      // key under the patcher's "textfile" dictionary
    char ready;          // "textfile_didread" is called only once set
    char embed;
    t_object *ownerembed; // the owner's own "embed" attribute, when it has one
    char dirtyatclose;
    char closing;
    char tempinuse;
};

constexpr uint32_t TEXTFILE_TYPE_TEXT = 0x54455854; // 'TEXT'

inline t_textfile *textfile_record(t_object *x)
{
    return reinterpret_cast<t_textfile *>(x);
}

// A general event context naming the owner, for what runs on its behalf.
class textfile_ownercontext {
public:
    explicit textfile_ownercontext(const t_textfile *x)
        : ec_(eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, x->owner))
    {
    }
    ~textfile_ownercontext()
    {
        if (ec_)
            eventcontext_end();
    }
    textfile_ownercontext(const textfile_ownercontext &) = delete;
    textfile_ownercontext &operator=(const textfile_ownercontext &) = delete;

private:
    t_eventcontext *ec_;
};

bool textfile_isnofile(const t_symbol *name);
bool textfile_hasfile(const t_textfile *x);
bool textfile_tempmode(const t_textfile *x);
bool textfile_hastext(const t_textfile *x);
// The owner's method of that name, or null (also without owner).
method textfile_hook(const t_textfile *x, const char *name);
// "textfile_didread" when ready and the owner has it; 0 otherwise.
short textfile_didread(t_textfile *x);
void textfile_announceembed(t_textfile *x);
// The owner's patcher (its "#P") gets "dirty" set.
void textfile_markpatcherdirty(t_textfile *x);
// A new handle holding a copy of the text; null when out of memory.
t_handle textfile_texthandle(const char *text);
void textfile_swaptexts(t_textfile *x);
void textfile_freewatcher(t_textfile *x);
// A watcher on the document's file, made when there is none, then started.
void textfile_startwatcher(t_textfile *x);

// The class's messages: the editor protocol's and the file watcher's.
void textfile_addeditormethods(t_class *c);
void textfile_addfilemethods(t_class *c);
