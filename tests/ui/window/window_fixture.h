// A stand-in patcher view as the owner of window objects: it stores the
// attributes a window object reads and writes, answers the close and save
// questions as a test sets them, logs what it is sent, and frees its
// window object when told to close, as a patcher view does.
#pragma once

#include "ui/ui_services_fixture.h"
#include "ui/window/jwind.h"

#include "support/builtin_tables.h"
#include "support/x_errors.h"

#include "core/object/interfaces/wind_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include <cstdarg>
#include <cstdio>
#include "zov/class.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zov_test {

// Gives window tests a fake owner that records what its window object sends it and answers from
// fields the test sets. The suite setup registers the view classes, each test's setup installs
// scripted window and dialog tables, and make_view creates a view and then a window object around
// it. Calls on the view end up as strings in the fixture's log, in the order they arrive. A view
// owns its window object, so freeing the views at teardown frees the windows with them.
struct t_testview {
    t_object ob;
    char dirty;
    t_symbol *title;
    t_symbol *filename;
    t_symbol *name;
    t_symbol *filepath;
    t_symbol *savefilepath;
    t_object *patcher;
    // Storage of an array attribute of at most four doubles; windowrectcount is registered beside
    // it as the attribute's element count. The rect pair works the same way.
    double windowrect[4];
    long windowrectcount;
    double rect[4];
    long rectcount;
    t_atom_long inhibit;
    // What the test decides.
    long forbid;
    short okclose_answer;
    long refcountoverride;
    long saveto_result;
    // Borrowed from the fixture, so a view must be freed before the fixture goes. With null here,
    // nothing is recorded.
    std::vector<std::string> *log;
    // Owned: freed by testview_close or testview_free, whichever comes first.
    t_object *wind;
};

// Returns a reference to the static slot, so testview_classes can fill it and the constructors can
// read it. Both slots are null until testview_classes has run, so no view can be created before
// that.
inline t_class *&testview_class(bool with_okclose)
{
    static t_class *plain = nullptr;
    static t_class *asking = nullptr;
    return with_okclose ? asking : plain;
}

inline void testview_note(t_testview *x, const std::string &what)
{
    if (x->log)
        x->log->push_back(what);
}

inline long testview_refcountoverride(t_testview *x)
{
    return x->refcountoverride;
}

inline long testview_forbidclose(t_testview *x)
{
    testview_note(x, "forbidclose");
    return x->forbid;
}

inline void testview_okclose(t_testview *x, char *prompt, short *answer)
{
    testview_note(x, std::string("okclose ") + prompt);
    *answer = x->okclose_answer;
}

inline void testview_close(t_testview *x)
{
    testview_note(x, "close");
    if (t_object *w = x->wind) {
        // Cleared before the free, so a second close, or testview_free later, finds null and does
        // not free the window object twice.
        x->wind = nullptr;
        object_free(w);
    }
}

inline void testview_close_canceled(t_testview *x)
{
    testview_note(x, "close_canceled");
}

inline long testview_saveto(t_testview *x, const char *file, t_atom_long folder, t_atom_long flag)
{
    // The folder is logged as 0 or 1, not as its number, so expected strings do not depend on the
    // id. File "a" with folder 7 and flag 1 gives "saveto a 1 1".
    testview_note(x, std::string("saveto ") + file + " " + std::to_string(folder != 0) + " " + std::to_string(flag));
    return x->saveto_result;
}

inline void *testview_new()
{
    auto *x = static_cast<t_testview *>(object_alloc(testview_class(false)));
    x->okclose_answer = 0;
    return x;
}

inline void *testview_new_asking()
{
    return object_alloc(testview_class(true));
}

inline void testview_free(t_testview *x)
{
    // Covers a view that was never told to close; after testview_close the pointer is already
    // null.
    if (t_object *w = x->wind) {
        x->wind = nullptr;
        object_free(w);
    }
}

inline void testview_classes()
{
    for (bool asking : {false, true}) {
        t_class *&slot = testview_class(asking);
        // A slot already filled is skipped, so several suites in one program can call this without
        // registering a class twice.
        if (slot)
            continue;
        t_class *c = class_new(asking ? "testpatcherview_asking" : "testpatcherview",
                               fn_cast<method>(asking ? testview_new_asking : testview_new),
                               fn_cast<method>(testview_free), sizeof(t_testview), nullptr, 0);
        auto add = [c](const char *name, const char *type, size_t offset) {
            // No accessors are passed, just the field's offset, so the type name given must match
            // the field's C type.
            class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, static_cast<long>(offset)));
        };
        add("dirty", "char", offsetof(t_testview, dirty));
        add("title", "symbol", offsetof(t_testview, title));
        add("filename", "symbol", offsetof(t_testview, filename));
        add("name", "symbol", offsetof(t_testview, name));
        add("filepath", "symbol", offsetof(t_testview, filepath));
        add("savefilepath", "symbol", offsetof(t_testview, savefilepath));
        add("patcher", "object", offsetof(t_testview, patcher));
        add("inhibitosboundsconstraints", "long", offsetof(t_testview, inhibit));
        class_addattr(c, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(t_testview, windowrectcount),
                                               offsetof(t_testview, windowrect)));
        class_addattr(c, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(t_testview, rectcount), offsetof(t_testview, rect)));
        class_addmethod(c, fn_cast<method>(testview_refcountoverride), "refcountoverride", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(testview_forbidclose), "forbidclose", ATOM_PRIVATE, 0);
        // The plain class leaves this method out, so tests can also cover an owner that does not
        // understand okclose.
        if (asking)
            class_addmethod(c, fn_cast<method>(testview_okclose), "okclose", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(testview_close), "close", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(testview_close_canceled), "close_canceled", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(testview_saveto), "saveto", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        slot = c;
    }
}

// The save-changes question answered from a script, its prompts kept.
struct scripted_questions final : wind_table {
    std::vector<long> answers;
    std::vector<std::string> prompts;
    short wind_advise_explain(t_object *, const char *message, const char *, const char *, const char *,
                              const char *) override
    {
        prompts.emplace_back(message);
        // Once the script runs out the answer is 3. With answers {2, 1} the first question gets 2,
        // the second 1 and later ones 3.
        if (answers.empty())
            return 3;
        const long a = answers.front();
        answers.erase(answers.begin());
        return static_cast<short>(a);
    }
};

}

// The save-changes question goes to the scripted window table: these programs
// answer the application's wind_advise themselves.
extern "C" long wind_advise(t_object *wind, const char *fmt, ...)
{
    char prompt[2048];
    va_list args;
    va_start(args, fmt);
    // Bounded by the buffer: a prompt longer than 2047 characters is cut, not overrun.
    std::vsnprintf(prompt, sizeof prompt, fmt, args);
    va_end(args);
    const long answer = interface_wind_advise_explain(wind, prompt, "", "Save", "Don't Save", "Cancel");
    // Results other than 1 and 2 count as 3, the Cancel button, so a 0 also becomes 3.
    return answer == 1 || answer == 2 ? answer : 3;
}

namespace zov_test {

// Open dialogs answer cancelled.
struct cancelled_dialogs final : dialog_table {
    short open_dialog(char *, short *, uint32_t *, const uint32_t *, short) override { return 1; }
};

class window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A failed assertion returns from this function at once, so the set-up below it is
        // skipped.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        ignore_x_errors();
        ui_services_init();
        jwind_initclass();
        testview_classes();
    }

    void SetUp() override
    {
        // The tables are members of the fixture, so TearDown has to uninstall them before they are
        // destroyed.
        set_wind_interface(&questions);
        set_dialog_interface(&dialogs);
    }

    void TearDown() override
    {
        set_wind_interface(nullptr);
        set_dialog_interface(nullptr);
        // Newest first; each view's free function also frees the window object it still holds.
        for (auto it = views.rbegin(); it != views.rend(); ++it)
            object_free(*it);
        views.clear();
    }

    // A view and its window object.
    t_testview *make_view(bool asking = false)
    {
        auto *v = static_cast<t_testview *>(object_new(gensym("nobox"), gensym(asking ? "testpatcherview_asking"
                                                                                          : "testpatcherview")));
        // Set before the window object is created, so messages sent during its construction are
        // logged too.
        v->log = &log;
        v->title = gensym("");
        v->filename = v->name = v->filepath = v->savefilepath = gensym("");
        views.push_back(&v->ob);
        t_atom a;
        atom_setobj(&a, v);
        // The window object receives its view as its single argument, and the view keeps the
        // result so that it can free it.
        v->wind = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
        return v;
    }

    static t_jwind *wind_of(t_testview *v) { return reinterpret_cast<t_jwind *>(v->wind); }

    // Reads from the window object, not the view, so it must not be used once the view has closed
    // and wind is null.
    static long attr(t_testview *v, const char *name) { return object_attr_getlong(v->wind, gensym(name)); }

    std::vector<std::string> log;
    std::vector<t_object *> views;
    scripted_questions questions;
    cancelled_dialogs dialogs;
};

}
