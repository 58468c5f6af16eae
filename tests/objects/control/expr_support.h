// Compiling and evaluating expression texts in the tests of the evaluator
// and of the objects built on it.
#pragma once

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/registration.h"
#include "zov/expr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {

// An expression compiled from one text; null when it did not compile.
class compiled_expr {
public:
    explicit compiled_expr(const char *text)
    {
        t_atom a = S(text);
        x_ = expr_new(1, &a, types_);
    }
    ~compiled_expr()
    {
        if (x_)
            object_free(x_);
    }
    compiled_expr(const compiled_expr &) = delete;
    compiled_expr &operator=(const compiled_expr &) = delete;

    void *get() const { return x_; }
    long slot_type(int i) const { return types_[i].a_type; }
    // True when evaluated; the result in *out.
    bool eval(std::vector<t_atom> args, t_atom *out) const
    {
        return expr_eval(x_, static_cast<long>(args.size()), args.data(), out) == 1;
    }

private:
    void *x_ = nullptr;
    t_atom types_[9] = {};
};

// The result as atom_text_of spells it ("i5", "d2.5", "s:name"), or
// "nocompile" and "fail".
inline std::string eval_text(const char *text, std::vector<t_atom> args = {})
{
    compiled_expr e(text);
    if (!e.get())
        return "nocompile";
    t_atom r{};
    if (!e.eval(std::move(args), &r))
        return "fail";
    return atom_text_of(r);
}

// The table class lies outside the system: this one answers the two
// messages and counts its "modified" notifications.
struct tabledata_ob {
    t_object ob;
    t_atom_long *entries;
    long size;
    int modified;
};

inline void *tabledata_gettabhandle(tabledata_ob *x)
{
    return &x->entries;
}

inline void *tabledata_getsize(tabledata_ob *x)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->size));
}

inline void tabledata_notify(tabledata_ob *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("modified"))
        ++x->modified;
}

inline t_class *tabledata_class()
{
    static t_class *c = [] {
        t_class *k = class_new("tabledata", nullptr, nullptr, sizeof(tabledata_ob), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(tabledata_gettabhandle), "gettabhandle", ATOM_PRIVATE, 0);
        class_addmethod(k, reinterpret_cast<method>(tabledata_getsize), "getsize", ATOM_PRIVATE, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(tabledata_notify)), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A table bound to its name for as long as it lives.
class bound_table {
public:
    bound_table(const char *name, std::vector<t_atom_long> values) : name_(gensym(name)), values_(std::move(values))
    {
        x_ = static_cast<tabledata_ob *>(object_alloc(tabledata_class()));
        x_->entries = values_.data();
        x_->size = static_cast<long>(values_.size());
        name_->s_thing = x_;
        object_obex_autostimulate_set(x_, 1);
    }
    ~bound_table()
    {
        name_->s_thing = nullptr;
        object_free(x_);
    }
    const std::vector<t_atom_long> &values() const { return values_; }
    tabledata_ob *ob() const { return x_; }

private:
    t_symbol *name_;
    std::vector<t_atom_long> values_;
    tabledata_ob *x_;
};

}
