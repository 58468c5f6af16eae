// The text editor window object's record and the helpers its files share.
#pragma once

#include "zov/dictionary.h"
#include "zov/class.h"
#include "zov/types.h"

#include <vector>

struct t_jed {
    t_object ob;
    void *obex;
    t_object *owner;   // the object whose text this is; null for free-standing texts
    t_object *editor;  // the back end
    t_symbol *filename;
    t_symbol *title;
    short path;
    double rect[4];
    char dirty;
    unsigned char visible; // 255 while shown
    char scratch;
    t_symbol *fontname;
    double fontsize;
    char fontstyle; // 0 plain, 1 bold, 2 italic, 3 bold italic
    t_symbol *syntax;
    std::vector<t_dictionary *> *errors; // re-added after a rebuild
    double dummycolor[4];
};

namespace zov_jed {

t_symbol *jed_getsyntax(t_jed *x);
void jed_reconstructeditor(t_jed *x);
void jed_setfont(t_jed *x);
void jed_show(t_jed *x);
void jed_savelocation(t_jed *x, t_symbol *key);
void jed_restorelocation(t_jed *x);
t_object *jed_window(t_jed *x);
bool jed_shows(t_jed *x);
void jed_setname(t_jed *x, const char *name, short path);
long jed_settextwithlength(t_jed *x, const char *text, long length, t_symbol *encoding);
long jed_saveto(t_jed *x, const char *name, short path);
void jed_openwindow(t_jed *x);
void jed_close(t_jed *x);
void jed_addcommands(t_class *c);
char *jed_fetchtext(t_jed *x);

}
