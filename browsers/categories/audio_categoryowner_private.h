// The audio owner's record and what its listing and its preview share.
#pragma once

#include "browsers/categories/categoryowner.h"

#include "zov/qelem.h"
#include "zov/zstring.h"

typedef struct _audio_categoryowner {
    t_object ob;
    t_atom_long rowheight;
    t_symbol *label;
    t_symbol *description;
    t_symbol *omnistring;
    t_symbol *prefix;
    t_symbol *kind;
    t_object *previewpatcher;
    t_object *stereoplayer, *monoplayer;
    t_object *activeplayer;
    t_object *dacobject;
    t_object *positionbox;
    t_object *durationslider;
    t_object *donebox;
    t_symbol *previewfile;
    t_symbol *cmd;
    t_symbol *classnamespace;
    double previewpos;
    double previewlength;
    long previewchannels;
    t_object *previewresults;
    hashtab *metatable;
    t_qelem *updateqelem;
    char basedone;
    char switching;
    char factorycontent;
    char multiselect;
    char canpreview;
    char isautopreviewing;
    long lorange, hirange;
    t_object *browser;
    t_object *builtincheck, *builtinlabel;
    t_object *durationcheck, *durationlabel, *rangelabel;
    t_object *autopreviewcheck, *autopreviewlabel;
    linklist *categories;
    linklist *categorylabels;
    t_string *rangetext;
    t_symbol *rangetextname;
    char useduration;
    t_atom_long detailsheight;
    hashtab *seen;
    t_dictionary *recentdrags;
} t_audio_categoryowner;

// Shared by every audio owner; the last change in any browser wins.
extern char s_audio_categoryowner_factorycontent;
extern char s_audio_categoryowner_useduration;
extern char s_audio_categoryowner_autopreview;
extern long s_audio_categoryowner_lorange;
extern long s_audio_categoryowner_hirange;

// The hidden patcher of players, output, position sampler and end notifier,
// with the update qelem and the range text.
void audio_categoryowner_makepreview(t_audio_categoryowner *x);
void audio_categoryowner_freepreview(t_audio_categoryowner *x);
// "resume", "pause", "notify", "close", "option_layout".
void audio_categoryowner_addpreviewmethods(t_class *c);
// "bbbang": one "bang" that notifies "bbbang" to the attached objects.
void audio_categoryowner_bbbang_initclass();
