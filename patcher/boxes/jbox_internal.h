// What the box modules share: the box's patcher record, its text field and
// the small attribute helpers.
#pragma once

#include "core/object/interfaces/textfield_interface.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/record/jpatcher.h"
#include "zov/jbox.h"

#include <atomic>
#include <optional>
#include <string>

// The symbol of a literal, looked up once per place it is written: box
// construction and saving ask for dozens of names per box.
#define JBOX_SYM(text) ([]() {                       \
    static t_symbol *const interned_ = gensym(text); \
    return interned_;                                \
}())

inline t_jpatcher *jbox_patcher_record(const t_jbox *b)
{
    return b ? reinterpret_cast<t_jpatcher *>(b->b_patcher) : nullptr;
}

// Marks of the box's own, beside the exported ones: while a box takes the
// ports of a patcher it hosts (imbed), their moves wait for one layout; a
// box whose text field waits for its first reader, and whether its class's
// field settings wait with it.
constexpr char JBOX_MARK_IMBEDDING = 0x10;
constexpr char JBOX_MARK_PORTS_MOVED = 0x20;
constexpr char JBOX_MARK_FIELD_WAITING = 0x40;
constexpr char JBOX_MARK_FIELD_SETUP = static_cast<char>(0x80);

// The box's text field, made on first use: a box read from a file keeps
// only its text as atoms until something shows, edits, measures or saves
// it. Null for a box without one.
t_object *jbox_textfield(t_jbox *b);

// A box class's own settings of its boxes' text fields: run on the field
// now when it is made, else when it is (kept once per class).
using jbox_field_setup = void (*)(t_jbox *b, t_object *field);
void jbox_textfield_setup(t_jbox *b, jbox_field_setup fn);

// The field's justification flags for a box justification (0 left, 1
// centre, 2 right).
void jbox_field_justify(t_object *field, char justification);

// A new text field owned by the box.
t_object *jbox_textfield_new(t_jbox *b);

// Whether the box has a text field, made or waiting.
inline bool jbox_has_textfield(const t_jbox *b)
{
    return b->b_textfield || (b->b_mark & JBOX_MARK_FIELD_WAITING);
}

inline _textfield *jbox_field(t_jbox *b)
{
    return reinterpret_cast<_textfield *>(jbox_textfield(b));
}

// The visible-view count, changed by views on any thread.
inline int32_t jpatcher_visviews(t_jpatcher *p)
{
    return std::atomic_ref<int32_t>(p->p_visviews).load(std::memory_order_acquire);
}


inline bool jbox_deferred(const t_jbox *b)
{
    return b->b_mark & JBOX_MARK_DEFERRED_LAYOUT;
}

// The hosted object, or the box itself.
inline t_object *jbox_target(t_jbox *b)
{
    return b->b_firstin ? b->b_firstin : &b->b_ob;
}

// Attribute attributes from a short text: entries split by '|', each a key
// alone (the number 1) or "key:value".
void jbox_attr_describe(t_class *c, const char *attr, const char *meta);

// Tells the box's patcher (a no-op without one).
void jbox_tell(t_jbox *b, const char *what);
void jbox_tell(t_jbox *b, t_symbol *what);

// Answers one atom, or count atoms, from an attribute getter.
t_zov_err jbox_answer_atoms(long *ac, t_atom **av, long count);
t_zov_err jbox_answer_long(long *ac, t_atom **av, t_atom_long v);
t_zov_err jbox_answer_sym(long *ac, t_atom **av, t_symbol *s); // null answers the empty symbol
t_zov_err jbox_answer_obj(long *ac, t_atom **av, void *o);
t_zov_err jbox_answer_rect(long *ac, t_atom **av, const t_rect &r); // x, y, width, height

// Replaces an owned text by a copy of text (null: none); the old text stays
// when no copy can be made.
t_zov_err jbox_replace_text(char **slot, const char *text);

// The box flags of the class jbox_initclass set up last: its class hooks,
// which run inside it, read them.
long jbox_initclass_flags();

// A font value set directly no longer follows the box's style.
void jbox_clear_inherited(t_jbox *b, t_symbol *attrname);

// Counts the box in (1) or out (-1) of the existing boxes and their bytes,
// and publishes both to the debug output.
void jbox_count(t_jbox *b, long delta);

// The box's atoms as its field shows them, or none when they write no text.
std::optional<std::string> atoms_text(const t_jbox *b);

// jbox_updatetextfield for a box whose atoms were read from TEXT: when they
// write back as exactly TEXT, the field takes TEXT without writing it again.
void jbox_updatetextfield_read(t_jbox *b, const char *text);

// The sizes recorded before a font change, so the box keeps its look.
struct jbox_fontchange_record {
    bool valid;
    bool presentation; // the presentation rectangle was measured too
    long lines[2];     // patching, presentation
    double ratio[2];
};

extern "C" {
ZOV_API void jbox_prepareforfontchanges(t_jbox *b, jbox_fontchange_record *record);
ZOV_API void jbox_updatesizeafterfontchanges(t_jbox *b, const jbox_fontchange_record *record);
}

// jbox_new, handing back the key set it read the box dictionary into (empty
// without a dictionary), so that a box class building on it need not walk
// the dictionary again.
t_zov_err jbox_new_keyed(t_jbox *b, long flags, long argc, t_atom *argv, std::optional<dictionary_keyset> &keys);
