/*
 * Checks the object layer through a small probe class and the built-in matrix class: objects are
 * made by class name, then driven by messages. Private methods take raw arguments and answer at
 * once, while deferred ones wait until the test pumps the low-priority queue. The probe reports
 * what reaches it through a log that the test lends it, so a test sets that pointer after creation
 * and keeps the vector alive until the probe is freed. The suite's setup registers both classes
 * before any test looks them up.
 */
#include "zov/vidra.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The object header comes first, so a pointer to the probe is also a pointer to its t_object. The
// log is borrowed: null means silent, and the probe never frees it.
struct t_probe {
    t_object ob;
    long value;
    std::vector<std::string> *log;
};

// Constructor arguments arrive raw, here as a pointer to the start value. A null pointer is
// allowed and gives -1.
void *probe_new(long *start)
{
    auto *x = static_cast<t_probe *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_probe"))));
    x->value = start ? *start : -1;
    x->log = nullptr;
    return x;
}

void probe_free(t_probe *) {}

// Both adds and answers the new sum, so a caller can check the argument and the result in one
// call.
long probe_add(t_probe *x, long *by)
{
    x->value += *by;
    return x->value;
}

void probe_later(t_probe *x, t_symbol *s, long ac, t_atom *av)
{
    // The count is tested before the first atom is read, since a message without arguments may
    // bring no atoms. With the single atom 42 the line is "later 1 42".
    if (x->log)
        x->log->push_back(std::string(s->s_name) + " " + std::to_string(ac) + " "
                          + std::to_string(ac ? atom_getlong(av) : 0));
}

t_zov_err probe_notify(t_probe *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // A null sender is marked in the line, so an exact comparison of the log also proves that a
    // sender was passed.
    if (x->log)
        x->log->push_back(std::string(msg->s_name) + (sender ? "" : " (no sender)"));
    return ERR_NONE;
}

// The methods have many signatures but are stored as one type; the step through void (*)() keeps
// compilers from warning about it. The flags given at registration decide how each is called
// later.
template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

class VidraClass : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_matrix_initclass();
        void *c = vdr_class_new("vdr_test_probe", to_method(probe_new), to_method(probe_free), sizeof(t_probe),
                                VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(c, to_method(probe_add), "add", VDR_METHOD_PRIVATE, 0);
        // This flag puts the message on the low-priority queue. The other two methods are private:
        // they are called directly with raw arguments.
        vdr_class_addmethod(c, to_method(probe_later), "later", VDR_METHOD_DEFER_LOW, 0);
        vdr_class_addmethod(c, to_method(probe_notify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
};

TEST_F(VidraClass, classes_live_in_their_own_name_space)
{
    EXPECT_NE(vdr_class_findbyname(gensym("vdr_test_probe")), nullptr);
    EXPECT_NE(vdr_class_findbyname(gensym("vdr_matrix")), nullptr);
    EXPECT_EQ(vdr_class_findbyname(gensym("vdr_no_such_class")), nullptr);
    EXPECT_EQ(vdr_object_new(gensym("vdr_no_such_class")), nullptr);
    // Passes a null start value, which takes the constructor's other branch and must still give an
    // object.
    EXPECT_EQ(vdr_object_new(gensym("vdr_test_probe"), nullptr) == nullptr, false);
}

TEST_F(VidraClass, private_methods_get_raw_arguments_and_missing_ones_answer_zero)
{
    long start = 5, by = 3;
    void *x = vdr_object_new(gensym("vdr_test_probe"), &start);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(vdr_object_classname(x), gensym("vdr_test_probe"));
    // Method results travel as pointers, so the number is cast back: 5 + 3 = 8.
    EXPECT_EQ(reinterpret_cast<long>(vdr_object_method(x, gensym("add"), &by)), 8);
    EXPECT_EQ(vdr_object_getmethod(x, gensym("missing")), nullptr);
    // A null result alone could also be a method that answered zero; the getmethod check above
    // shows that the method really is absent.
    EXPECT_EQ(vdr_object_method(x, gensym("missing"), &by), nullptr);
    vdr_object_free(x);
}

TEST_F(VidraClass, deferred_low_messages_run_from_the_main_queue)
{
    long start = 0;
    auto *x = static_cast<t_probe *>(vdr_object_new(gensym("vdr_test_probe"), &start));
    std::vector<std::string> log;
    x->log = &log;
    t_atom a;
    atom_setlong(&a, 42);
    vdr_object_method_typed(x, gensym("later"), 1, &a, nullptr);
    // Still empty: the message has been queued, not run. Pumping the queue is what delivers it.
    EXPECT_TRUE(log.empty());
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(log, std::vector<std::string>{"later 1 42"});
    vdr_object_free(x);
}

TEST_F(VidraClass, registration_by_name_and_errors_as_plain_text)
{
    long start = 1;
    void *x = vdr_object_new(gensym("vdr_test_probe"), &start);
    t_symbol *name = vdr_symbol_unique();
    EXPECT_NE(name, vdr_symbol_unique());
    vdr_object_register(x, name);
    EXPECT_EQ(vdr_object_findregistered(name), x);
    vdr_object_unregister(x);
    EXPECT_EQ(vdr_object_findregistered(name), nullptr);

    zov_test::console_capture console;
    vdr_object_error(x, "geom kind %s not accepted by %s", "path", "100%");
    // The percent sign comes in as an argument and must appear as plain text. If the finished line
    // were used as a format again, it would be misread.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"geom kind path not accepted by 100%"});
    vdr_object_free(x);
}

TEST_F(VidraClass, attached_clients_hear_notifications_until_detached)
{
    long start = 0;
    void *source = vdr_object_new(gensym("vdr_test_probe"), &start);
    auto *client = static_cast<t_probe *>(vdr_object_new(gensym("vdr_test_probe"), &start));
    std::vector<std::string> log;
    client->log = &log;
    t_symbol *name = vdr_symbol_unique();
    vdr_object_register(source, name);
    // Attaching goes by name and answers the object registered under it, so the source has to be
    // registered first.
    EXPECT_EQ(vdr_object_attach(name, client), source);
    vdr_object_notify(source, gensym("vdr_geometry"), name);
    vdr_object_detach(name, client);
    vdr_object_notify(source, gensym("after"), nullptr);
    // One line proves two things: the notice sent after detaching did not arrive, and the first
    // one carried its sender.
    EXPECT_EQ(log, std::vector<std::string>{"vdr_geometry"});
    vdr_object_free(source);
    vdr_object_free(client);
}

TEST_F(VidraClass, attribute_arguments_start_at_the_first_at_sign)
{
    // The offset counts the atoms before the first attribute name. Without one it equals the
    // number of atoms, as in "plain", where it is 2. A lone "@" counts as an ordinary argument, so
    // the last row gives 1.
    struct {
        const char *what;
        std::vector<const char *> words; // "#5" is the number 5
        long offset;
    } rows[] = {
        {"none", {}, 0},
        {"plain", {"#3", "abc"}, 2},
        {"after one", {"#3", "@name", "x"}, 1},
        {"first", {"@enable", "#0"}, 0},
        {"bare at sign is no attribute", {"@", "@name"}, 1},
    };
    for (const auto &r : rows) {
        std::vector<t_atom> av(r.words.size());
        for (size_t i = 0; i < r.words.size(); ++i) {
            // Words beginning with "#" become numbers, so "#3" is the integer 3; the others become
            // symbols.
            if (r.words[i][0] == '#')
                atom_setlong(&av[i], std::atol(r.words[i] + 1));
            else
                atom_setsym(&av[i], gensym(r.words[i]));
        }
        EXPECT_EQ(zov_vdr_attr_args_offset(short(av.size()), av.data()), r.offset) << r.what;
    }
    t_atom a;
    atom_setlong(&a, 7);
    EXPECT_EQ(vdr_atom_getlong(&a), 7);
    EXPECT_EQ(vdr_atom_getfloat(&a), 7.0);
    atom_setsym(&a, gensym("x"));
    EXPECT_EQ(vdr_atom_getsym(&a), gensym("x"));
}

TEST_F(VidraClass, matrix_objects_answer_their_messages)
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym("float32");
    info.planecount = 3;
    info.dimcount = 1;
    info.dim[0] = 2;
    void *a = vdr_object_new(gensym("vdr_matrix"), &info);
    ASSERT_NE(a, nullptr);
    // An empty dimension is accepted: the object is made but holds no data.
    info.dim[0] = 0;
    void *b = vdr_object_new(gensym("vdr_matrix"), &info);
    ASSERT_NE(b, nullptr);

    // Starts as a non-null pointer, so the null checked below must have been written by "getdata".
    void *data = &info;
    vdr_object_method(b, gensym("getdata"), &data);
    EXPECT_EQ(data, nullptr);
    vdr_object_method(a, gensym("getdata"), &data);
    ASSERT_NE(data, nullptr);
    // Value 4 is plane 1 of cell 1, since 4 = 1 × 3 + 1, and lies within the matrix's 2 × 3 = 6
    // values.
    static_cast<float *>(data)[4] = 2.5f;

    t_vdr_matrix_info got;
    vdr_object_method(a, gensym("getinfo"), &got);
    // Gives b the shape of a before the copy. Its data pointer is therefore asked for again
    // afterwards, as the earlier one was null.
    EXPECT_EQ(vdr_object_method(b, gensym("setinfo_ex"), &got), nullptr); // ERR_NONE
    EXPECT_EQ(vdr_object_method(b, gensym("frommatrix"), a, nullptr), nullptr);
    vdr_object_method(b, gensym("getdata"), &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<float *>(data)[4], 2.5f);

    long start = 0;
    void *probe = vdr_object_new(gensym("vdr_test_probe"), &start);
    EXPECT_EQ(reinterpret_cast<t_zov_err>(vdr_object_method(b, gensym("frommatrix"), probe, nullptr)), ERR_BAD_POINTER);
    // Zero planes are refused, unlike the zero dimension above, both when an object is made and
    // when an existing one is given new info.
    info.planecount = 0;
    EXPECT_EQ(vdr_object_new(gensym("vdr_matrix"), &info), nullptr);
    EXPECT_EQ(reinterpret_cast<t_zov_err>(vdr_object_method(a, gensym("setinfo"), &info)), ERR_FAILED);
    vdr_object_free(probe);
    vdr_object_free(a);
    vdr_object_free(b);
}

} // namespace
