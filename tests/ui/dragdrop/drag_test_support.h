// What the drag tests share: items with a role and a name, and a receiver
// that logs the drag messages it gets and answers as it is told.
#pragma once

#include "ui/dragdrop/jdrag.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zov_test {

// An item object: a role (the empty symbol: none) and a name.
struct drag_test_item {
    // Has to stay the first field: the object system treats a pointer to the struct as a pointer
    // to its header, and the struct is handed out as &x->ob.
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    std::vector<std::string> *log; // "selectdropped", "dragobjectcreated"; may be null
    // Nonzero makes "selectdropped" answer that the dropped object should not be selected.
    long keepunselected;
};

inline void drag_test_item_getname(drag_test_item *x, t_symbol **name)
{
    *name = x->name;
}

// Writes to the out argument only to turn selection off. Otherwise the caller's own starting value
// stands, so that value has to be set before the call.
inline void drag_test_item_selectdropped(drag_test_item *x, t_atom_long *select)
{
    if (x->log)
        x->log->push_back("selectdropped");
    if (x->keepunselected)
        *select = 0;
}

// Logs the class of the object made from the drop, or "none" when the pointer is null.
inline void drag_test_item_created(drag_test_item *x, t_object *made)
{
    if (x->log)
        x->log->push_back(std::string("dragobjectcreated ") + (made ? object_classname(made)->s_name : "none"));
}

// With a role attribute unless `roleless`.
inline t_object *drag_test_item_new(const char *role, const char *name, std::vector<std::string> *log = nullptr)
{
    // The class is built once, on the first call, and shared by later ones, so the kernel must be
    // running before the first item is made. It has no constructor, which is why the fields are
    // filled in by hand below.
    static t_class *c = [] {
        t_class *k = class_new("dragtestitem", nullptr, nullptr, sizeof(drag_test_item), nullptr, 0, 0);
        // The attribute reads the struct field directly through its offset, so no getter is
        // needed.
        class_addattr(k, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(drag_test_item, dragrole))));
        class_addmethod(k, fn_cast<method>(drag_test_item_getname), "getname", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(drag_test_item_selectdropped), "selectdropped", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(drag_test_item_created), "dragobjectcreated", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<drag_test_item *>(object_alloc(c));
    // A null role leaves the field null, while a null name becomes the empty symbol.
    x->dragrole = role ? gensym(role) : nullptr;
    x->name = gensym(name ? name : "");
    // The log is borrowed from the caller and has to outlive the item.
    x->log = log;
    x->keepunselected = 0;
    return &x->ob;
}

// The receiver's log lines and answers.
struct drag_test_receiver {
    t_object ob;
    // Held by pointer because the object system allocates the struct as plain memory and runs no
    // C++ constructors or destructors. The receiver owns it, and it has to be deleted by hand
    // before the object is freed.
    std::vector<std::string> *log;
    long accepts;     // the answer of "acceptsdrag"
    long could;       // the answer of "couldacceptdrag"
    long askagain;    // set by "dragmove"
    long offers;      // actions "testaction" added when asked "acceptsdrag"
    long perItem;     // the offered actions run once per item
    long processes;   // "dragdrop" carries out the drop
    long freesitself; // "dragdrop" frees the receiver
};

inline void receiver_note(drag_test_receiver *x, const std::string &s)
{
    x->log->push_back(s);
}

// Logs the action count before adding anything, so "acceptsdrag 0" means that the drag came with
// its actions cleared. With offers at 2 it adds "Action 0 %s" and "Action 1 %s"; the plain kind
// carries its number as the argument, the per-item kind a null one.
inline long receiver_acceptsdrag(drag_test_receiver *x, t_object *drag, void *)
{
    receiver_note(x, "acceptsdrag " + std::to_string(jdrag_actioncount(drag)));
    for (long i = 0; i < x->offers; ++i) {
        const std::string label = "Action " + std::to_string(i) + " %s";
        if (x->perItem)
            jdrag_add_iterated(drag, &x->ob, gensym("testaction"), label.c_str(), nullptr);
        else
            jdrag_add(drag, &x->ob, gensym("testaction"), label.c_str(), reinterpret_cast<void *>(i));
    }
    return x->accepts;
}

inline long receiver_couldacceptdrag(drag_test_receiver *x, t_object *, void *)
{
    receiver_note(x, "couldacceptdrag");
    return x->could;
}

inline void receiver_dragenter(drag_test_receiver *x, t_object *, void *, void *, t_atom_long px, t_atom_long py)
{
    receiver_note(x, "dragenter " + std::to_string(px) + " " + std::to_string(py));
}

// The answer is written on every move, so a test can switch askagain on and off between moves.
inline void receiver_dragmove(drag_test_receiver *x, t_object *, void *, void *, t_atom_long px, t_atom_long py,
                              t_atom_long *again)
{
    receiver_note(x, "dragmove " + std::to_string(px) + " " + std::to_string(py));
    *again = x->askagain;
}

inline void receiver_dragexit(drag_test_receiver *x, t_object *, void *, void *)
{
    receiver_note(x, "dragexit");
}

// The order is fixed: log first, then carry out the drop, which needs the receiver alive, and free
// last. Once freesitself has taken effect, neither the receiver nor its log may be touched, by
// this method or by the test.
inline void receiver_dragdrop(drag_test_receiver *x, t_object *drag, void *ref, void *, t_atom_long px,
                              t_atom_long py)
{
    receiver_note(x, "dragdrop " + std::to_string(px) + " " + std::to_string(py));
    if (x->processes)
        jdrag_process_drop(drag, &x->ob, static_cast<t_object *>(ref), gensym("dropaction"), nullptr,
                           static_cast<double>(px), static_cast<double>(py));
    if (x->freesitself) {
        delete x->log;
        object_free(&x->ob);
    }
}

inline void receiver_dragfail(drag_test_receiver *x, t_object *, void *)
{
    receiver_note(x, "dragfail");
}

// The first number is the index passed in when the action runs, the second the argument stored
// when it was added, so a test can tell which offered action ran and for which turn.
inline void receiver_testaction(drag_test_receiver *x, t_object *, long index, t_object *, void *argument)
{
    receiver_note(x, "testaction " + std::to_string(index) + " " + std::to_string(reinterpret_cast<long>(argument)));
}

// `asks`: the receiver has "acceptsdrag" (and "couldacceptdrag").
inline drag_test_receiver *drag_test_receiver_new(bool asks = true)
{
    // Builds one of two classes that differ only in whether they can be asked about a drag. The
    // name has to differ too, as each is a class of its own.
    static auto make = [](const char *name, bool with) {
        t_class *k = class_new(name, nullptr, nullptr, sizeof(drag_test_receiver), nullptr, 0, 0);
        if (with) {
            class_addmethod(k, fn_cast<method>(receiver_acceptsdrag), "acceptsdrag", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(receiver_couldacceptdrag), "couldacceptdrag", ATOM_PRIVATE, 0);
        }
        class_addmethod(k, fn_cast<method>(receiver_dragenter), "dragenter", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(receiver_dragmove), "dragmove", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(receiver_dragexit), "dragexit", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(receiver_dragdrop), "dragdrop", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(receiver_dragfail), "dragfail", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(receiver_testaction), "testaction", ATOM_PRIVATE, 0);
        return k;
    };
    // Both classes are made on the first call, whichever kind is wanted, and kept for the rest of
    // the run.
    static t_class *asking = make("dragtestreceiver", true);
    static t_class *mute = make("dragtestmute", false);
    auto *x = static_cast<drag_test_receiver *>(object_alloc(asks ? asking : mute));
    x->log = new std::vector<std::string>;
    // By default the receiver accepts and offers one action, so a test sets only the answers it
    // wants to differ.
    x->accepts = 1;
    x->could = 0;
    x->askagain = 0;
    x->offers = 1;
    x->perItem = 0;
    x->processes = 0;
    x->freesitself = 0;
    return x;
}

// Not for a receiver that has freed itself in "dragdrop", as its log and object are already gone.
inline void drag_test_receiver_free(drag_test_receiver *x)
{
    delete x->log;
    object_free(&x->ob);
}

// The log since the last call.
inline std::vector<std::string> take_log(drag_test_receiver *x)
{
    std::vector<std::string> out;
    // The swap leaves the receiver with an empty log, so each call returns just the lines added
    // since the one before.
    out.swap(*x->log);
    return out;
}

}
