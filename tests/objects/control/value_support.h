// The value tests' fixture: the kernel, value, send and receive, and a
// probe standing in for the editor's "dblclick" of the named bindings.
#pragma once

#include "objects/control/routing/send_receive.h"
#include "objects/control/routing/through.h"
#include "objects/control/routing/value.h"
#include "tests/objects/control/box_support.h"
#include "zov/class.h"

#include <mutex>

namespace zov_test {

class value_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            value_initclass();
            send_initclass();
            receive_initclass();
        });
    }
    void SetUp() override { box_object::take(); }
};

// Counts the "dblclick" messages the bindings get while it lives.
class binding_dblclick_probe {
public:
    explicit binding_dblclick_probe(t_through *binding) : class_(object_class(binding))
    {
        auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(class_, gensym("dblclick")));
        saved_ = mo ? mo->messlist_entry.m_fun : nullptr;
        s_count = 0;
        class_addmethod(class_, as_method(counted), "dblclick", ATOM_PRIVATE, 0);
    }
    ~binding_dblclick_probe() { class_addmethod(class_, saved_, "dblclick", ATOM_PRIVATE, 0); }
    binding_dblclick_probe(const binding_dblclick_probe &) = delete;
    binding_dblclick_probe &operator=(const binding_dblclick_probe &) = delete;

    long count() const { return s_count; }

private:
    static void counted(t_through *) { ++s_count; }
    static inline long s_count = 0;
    t_class *class_;
    method saved_;
};

}
