#include "core/object/interfaces/zovcore_interface.h"

#include "core/object/interfaces/post.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::log_line;
using zov_test::log_session;

namespace {

// Records which slot was called, with what, and answers with a marker.
class recording_interface final : public zovcore_interface {
public:
    int slot = -1;
    std::vector<const void *> args;
    long number = 0;
    std::string text;

    void hit(int s, std::vector<const void *> a = {}, long n = 0)
    {
        slot = s;
        args = std::move(a);
        number = n;
    }
    template <class T> T *mark() { return reinterpret_cast<T *>(static_cast<uintptr_t>(0x1000 + slot)); }

    long attribute_isstyleattr(t_object *a) override { return hit(0, {a}), 100; }
    long class_buildprototype(zovclass *c) override { return hit(1, {c}), 101; }
    dictionary *class_cloneprototype(zovclass *c) override { return hit(2, {c}), mark<dictionary>(); }
    long class_parameter_init(zovclass *c) override { return hit(3, {c}), 103; }
    long dictionary_copyunique_defaults(dictionary *d, zovclass *c) override { return hit(4, {d, c}), 104; }
    t_object *event_getproject(t_object **p) override { return hit(5, {p}), mark<t_object>(); }
    short event_locatefile_collectiveload(char *f, short *p, uint32_t *t, const uint32_t *l, short n) override
    {
        return hit(6, {f, p, t, l}, n), 106;
    }
    short external_load(const char *f, short p, symbol *s) override { return hit(7, {f, s}, p), 107; }
    void filepreferences_update() override { hit(8); }
    long isnewex(t_object *x) override { return hit(9, {x}), 109; }
    t_object *jbox_get_object(t_object *b) override { return hit(10, {b}), mark<t_object>(); }
    void loadbang_clearqueue() override { hit(11); }
    void loadbang_dequeue() override { hit(12); }
    long loader_setdisablesetoldreadatom(long w) override { return hit(13, {}, w), 113; }
    void loader_setpath(uint32_t t, short p) override { hit(14, {}, static_cast<long>(t) * 1000 + p); }
    void *zov_unlockoverdrive(t_object *x, long w) override { return hit(15, {x}, w), mark<void>(); }
    void object_consolepurge(t_object *x) override { hit(16, {x}); }
    long object_parameter_alloc(t_object *x) override { return hit(17, {x}), 117; }
    void object_poststring(t_object *x, long kind, long flags, const char *t) override
    {
        hit(18, {x, t}, kind * 100 + flags);
        text = t ? t : "";
    }
    void *object_refpage_get_class_info_fromclassname(symbol *s) override { return hit(19, {s}), mark<void>(); }
    t_object *object_reveal(t_object *x, long o) override { return hit(20, {x}, o), mark<t_object>(); }
    void ouchstring(const char *fmt, va_list args) override
    {
        hit(21, {fmt});
        format(fmt, args);
    }
    void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override
    {
        hit(22, {x, fmt});
        format(fmt, args);
    }
    short packages_getpackagepath_caseinsensitive(const char *n) override { return hit(23, {n}), 123; }
    const char **packages_getsearchpaths() override { return hit(24), mark<const char *>(); }
    void packages_path_build() override { hit(25); }
    void packages_resume_startup() override { hit(26); }
    long packages_suspend_startup() override { return hit(27), 127; }
    void packages_handlesupportfolder(short p) override { hit(28, {}, p); }
    void parameter_free() override { hit(29); }
    void parameter_map_global_midievent(_midi_eventnotification *e) override { hit(30, {e}); }
    t_object *primload(const char *f, short p) override { return hit(31, {f}, p), mark<t_object>(); }
    long single_check() override { return hit(32), 132; }
    short textpreferences_default(short p) override { return hit(33, {}, p), 133; }
    int wiretap_redraw() override { return hit(34), 134; }
    void zovwindow_showoutput(t_object *x) override { hit(35, {x}); }
    t_object *popup_new() override { return hit(36), mark<t_object>(); }
    void popup_free(t_object *p) override { hit(37, {p}); }
    void popup_show(t_object *p, t_object *x, const char *t) override { hit(38, {p, x, t}); }
    void zovwindowcontroller_showstandalone() override { hit(39); }
    void zovwindowcontroller_showstandalone_frominterface() override { hit(40); }
    long class_attr_dynamiccolor_init(zovclass *c, symbol *s, long f) override { return hit(41, {c, s}, f), 141; }
    void object_dynamiccolor_postprocess(t_object *x, dictionary *d) override { hit(42, {x, d}); }

private:
    void format(const char *fmt, va_list args) __attribute__((format(printf, 2, 0)))
    {
        char buf[64];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        text = buf;
    }
};

// Registers a table for one test and puts the built-in one back after it.
struct registered {
    explicit registered(zovcore_interface *t) { zovcore_set_interface(t); }
    ~registered() { zovcore_set_interface(nullptr); }
};

template <class T> T *fake(uintptr_t n)
{
    return reinterpret_cast<T *>(n);
}

TEST(zovcore_interface, forwarders_reach_their_slots_with_arguments_unchanged)
{
    recording_interface rec;
    registered reg(&rec);
    auto *x = fake<t_object>(0x10);
    auto *y = fake<t_object>(0x20);
    auto *c = fake<zovclass>(0x30);
    auto *d = fake<dictionary>(0x40);
    auto *s = fake<symbol>(0x50);
    auto *e = fake<_midi_eventnotification>(0x60);
    t_object *out = nullptr;
    char name[] = "file.zovpat";
    struct row {
        int slot;
        std::function<long()> call; // the forwarder's result, as a number
        std::vector<const void *> args;
        long number;
        long result;
    };
    auto as_long = [](const void *p) { return static_cast<long>(reinterpret_cast<uintptr_t>(p)); };
    const row rows[] = {
        {0, [&] { return zovcore_attribute_isstyleattr(x); }, {x}, 0, 100},
        {1, [&] { return zovcore_class_buildprototype(c); }, {c}, 0, 101},
        {2, [&] { return as_long(zovcore_class_cloneprototype(c)); }, {c}, 0, 0x1002},
        {3, [&] { return zovcore_class_parameter_init(c); }, {c}, 0, 103},
        {4, [&] { return zovcore_dictionary_copyunique_defaults(d, c); }, {d, c}, 0, 104},
        {5, [&] { return as_long(zovcore_event_getproject(&out)); }, {&out}, 0, 0x1005},
        {7, [&] { return long{zovcore_external_load(name, -3, s)}; }, {name, s}, -3, 107},
        {9, [&] { return zovcore_isnewex(x); }, {x}, 0, 109},
        {10, [&] { return as_long(zovcore_jbox_get_object(x)); }, {x}, 0, 0x100a},
        {14, [&] { return zovcore_loader_setpath(7, 12), 0L; }, {}, 7012, 0},
        {16, [&] { return zovcore_object_consolepurge(x), 0L; }, {x}, 0, 0},
        {17, [&] { return zovcore_object_parameter_alloc(x); }, {x}, 0, 117},
        {18, [&] { return zovcore_object_poststring(x, 2, 23, name), 0L; }, {x, name}, 223, 0},
        {19, [&] { return as_long(zovcore_object_refpage_get_class_info_fromclassname(s)); }, {s}, 0, 0x1013},
        {20, [&] { return as_long(zovcore_object_reveal(x, 1)); }, {x}, 1, 0x1014},
        {26, [&] { return zovcore_packages_resume_startup(), 0L; }, {}, 0, 0},
        {28, [&] { return zovcore_packages_handlesupportfolder(-9), 0L; }, {}, -9, 0},
        {29, [&] { return zovcore_parameter_free(); }, {}, 0, 0},
        {30, [&] { return zovcore_parameter_map_global_midievent(e), 0L; }, {e}, 0, 0},
        {34, [&] { return long{zovcore_wiretap_redraw()}; }, {}, 0, 134},
        {35, [&] { return zovcore_zovwindow_showoutput(x), 0L; }, {x}, 0, 0},
        {36, [&] { return as_long(zovcore_popup_new()); }, {}, 0, 0x1024},
        {37, [&] { return zovcore_popup_free(x), 0L; }, {x}, 0, 0},
        {38, [&] { return zovcore_popup_show(x, y, name), 0L; }, {x, y, name}, 0, 0},
        {39, [&] { return zovcore_zovwindowcontroller_showstandalone(), 0L; }, {}, 0, 0},
        {41, [&] { return zovcore_class_attr_dynamiccolor_init(c, s, 5); }, {c, s}, 5, 141},
        {42, [&] { return zovcore_object_dynamiccolor_postprocess(x, d), 0L; }, {x, d}, 0, 0},
    };
    for (const auto &r : rows) {
        rec.hit(-1);
        EXPECT_EQ(r.call(), r.result) << "slot " << r.slot;
        EXPECT_EQ(rec.slot, r.slot);
        EXPECT_EQ(rec.args, r.args) << "slot " << r.slot;
        EXPECT_EQ(rec.number, r.number) << "slot " << r.slot;
    }
}

TEST(zovcore_interface, slots_without_forwarders_keep_their_places)
{
    recording_interface rec;
    registered reg(&rec);
    zovcore_interface *t = zovcore_get_interface();
    ASSERT_EQ(t, &rec);
    struct row {
        int slot;
        std::function<void()> call;
    };
    const row rows[] = {
        {6, [t] { t->event_locatefile_collectiveload(nullptr, nullptr, nullptr, nullptr, 0); }},
        {8, [t] { t->filepreferences_update(); }},
        {11, [t] { t->loadbang_clearqueue(); }},
        {12, [t] { t->loadbang_dequeue(); }},
        {13, [t] { t->loader_setdisablesetoldreadatom(1); }},
        {15, [t] { t->zov_unlockoverdrive(nullptr, 0); }},
        {23, [t] { t->packages_getpackagepath_caseinsensitive("p"); }},
        {24, [t] { t->packages_getsearchpaths(); }},
        {25, [t] { t->packages_path_build(); }},
        {27, [t] { t->packages_suspend_startup(); }},
        {31, [t] { t->primload("f", 0); }},
        {32, [t] { t->single_check(); }},
        {33, [t] { t->textpreferences_default(0); }},
        {40, [t] { t->zovwindowcontroller_showstandalone_frominterface(); }},
    };
    for (const auto &r : rows) {
        r.call();
        EXPECT_EQ(rec.slot, r.slot);
    }
}

TEST(zovcore_interface, variable_arguments_reach_the_application_unformatted)
{
    recording_interface rec;
    registered reg(&rec);
    auto *x = fake<t_object>(0x10);
    static const char alert[] = "alert %d %s";
    static const char broken[] = "broken %s";
    zovcore_ouchstring(alert, 3, "now");
    EXPECT_EQ(rec.slot, 21);
    EXPECT_EQ(rec.args, std::vector<const void *>{alert});
    EXPECT_EQ(rec.text, "alert 3 now");
    zovcore_object_error_obtrusive(x, broken, "cord");
    EXPECT_EQ(rec.slot, 22);
    EXPECT_EQ(rec.args, (std::vector<const void *>{x, broken}));
    EXPECT_EQ(rec.text, "broken cord");
}

TEST(zovcore_interface, posting_goes_through_the_registered_table)
{
    recording_interface rec;
    {
        registered reg(&rec);
        console_capture cap;
        error("to %s", "the application");
        EXPECT_EQ(rec.slot, 18);
        EXPECT_EQ(rec.number, POST_KIND_ERROR * 100 + POST_ROWFLAGS_FORMATTED);
        EXPECT_EQ(cap.size(), 0u);
    }
    console_capture cap;
    rec.hit(-1);
    post("back to the built-in table");
    EXPECT_EQ(rec.slot, -1);
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"back to the built-in table"});
    EXPECT_NE(zovcore_get_interface(), nullptr);
}

TEST(zovcore_default_interface, logs_console_rows_at_their_kind_s_level)
{
    log_session log;
    console_capture cap;
    zovcore_object_poststring(nullptr, POST_KIND_POST, 7, "a post\r\n\n");
    zovcore_object_poststring(nullptr, POST_KIND_ERROR, 7, "an error");
    zovcore_object_poststring(nullptr, POST_KIND_WARNING, 7, "a warning");
    zovcore_object_poststring(nullptr, POST_KIND_BUG, 23, "a bug");
    zovcore_object_poststring(nullptr, POST_KIND_INFO, 7, "information");
    zovcore_object_poststring(nullptr, POST_KIND_ERROR, 7, nullptr);
    EXPECT_EQ(log.finish(), (std::vector<log_line>{{"info", "a post"},
                                                   {"error", "an error"},
                                                   {"warning", "a warning"},
                                                   {"error", "a bug"},
                                                   {"info", "information"}}));
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{0, 7, nullptr, "", "a post\r\n\n"},
                                                    {1, 7, nullptr, "", "an error"},
                                                    {2, 7, nullptr, "", "a warning"},
                                                    {3, 23, nullptr, "", "a bug"},
                                                    {4, 7, nullptr, "", "information"}}));
}

// An object of a class with the given name, laid out as the object system
// keeps it: the class record in the entry before the one the header points to.
struct fake_object {
    explicit fake_object(const char *classname)
    {
        name.s_name = classname;
        cls.c_sym = &name;
        entries[0].m_sym = reinterpret_cast<symbol *>(&cls);
        header.o_messlist = &entries[1];
        header.o_magic = OB_MAGIC;
    }
    symbol name{};
    zovclass cls{};
    messlist entries[2]{};
    object header{};
};

TEST(zovcore_default_interface, names_rows_after_the_class_of_a_valid_object)
{
    fake_object toggle("toggle"), patcher("jpatcher");
    fake_object broken("toggle");
    broken.header.o_magic = 0x1234; // a live block whose check word is wrong
    struct row {
        t_object *x;
        const char *name;
    };
    const row rows[] = {
        {&toggle.header, "toggle"},
        {&patcher.header, "patcher"},
        {&broken.header, ""},
        {nullptr, ""},
    };
    for (const auto &r : rows) {
        console_capture cap;
        object_warn(r.x, "w");
        EXPECT_EQ(cap.rows(), (std::vector<console_row>{{2, 7, r.x, r.name, "w"}}));
    }
}

TEST(zovcore_default_interface, answers_none_until_the_application_registers)
{
    ASSERT_NE(zovcore_get_interface(), nullptr);
    auto *x = fake<t_object>(0x10);
    t_object *project = x;
    EXPECT_EQ(zovcore_event_getproject(&project), nullptr);
    EXPECT_EQ(project, nullptr);
    EXPECT_EQ(zovcore_event_getproject(nullptr), nullptr);
    EXPECT_EQ(zovcore_object_refpage_get_class_info_fromclassname(nullptr), nullptr);
    EXPECT_EQ(zovcore_external_load("x", 0, nullptr), -1);
    EXPECT_EQ(zovcore_isnewex(x), 0);
    EXPECT_EQ(zovcore_jbox_get_object(nullptr), nullptr);
    EXPECT_EQ(zovcore_object_reveal(x, 1), nullptr);
    EXPECT_EQ(zovcore_popup_new(), nullptr);
    EXPECT_EQ(zovcore_parameter_free(), 0);
    EXPECT_EQ(zovcore_wiretap_redraw(), 0);
    zovcore_interface *t = zovcore_get_interface();
    std::vector<std::string> names;
    for (const char **n = t->packages_getsearchpaths(); n && *n; ++n)
        names.emplace_back(*n);
    EXPECT_EQ(names, (std::vector<std::string>{"devices", "examples", "extensions", "externals", "patchers", "help",
                                               "interfaces", "java-classes", "jsextensions", "jsui", "media",
                                               "misc", "docs", "lessons", "clippings", "javascript", "code",
                                               "extras", "tours", "object-icons", "ad"}));
    EXPECT_EQ(t->packages_getpackagepath_caseinsensitive("any"), 0);
    EXPECT_EQ(t->packages_suspend_startup(), -1);
    char name[] = "f";
    EXPECT_EQ(t->event_locatefile_collectiveload(name, nullptr, nullptr, nullptr, 0), 1);
}

TEST(zovcore_default_interface, turns_alerts_and_obtrusive_errors_into_error_rows)
{
    object ob{};
    console_capture cap;
    zovcore_ouchstring("Choose Resume to restart the %s.", "scheduler");
    zovcore_object_error_obtrusive(&ob, "missing %d", 2);
    zovcore_ouchstring("%s", std::string(400, 'o').c_str());
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{1, 7, nullptr, "", "Choose Resume to restart the scheduler."},
                                                    {1, 7, &ob, "", "missing 2"},
                                                    {1, 7, nullptr, "", std::string(255, 'o')}}));
}

TEST(zovcore_default_interface, reports_the_retired_text_preferences)
{
    console_capture cap;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(zovcore_get_interface()->textpreferences_default(0), -1);
    EXPECT_EQ(cap.rows(), (std::vector<console_row>(2, {3, 7, nullptr, "", "textprefernces_default: not longer supported"})));
}

TEST(zovcore_default_interface, a_nested_capture_gives_the_rows_back_to_the_outer_one)
{
    std::vector<std::string> seen;
    {
        console_capture cap;
        post("inside");
        seen = cap.texts();
    }
    console_capture later;
    {
        console_capture nested;
        post("nested");
        EXPECT_EQ(nested.texts(), std::vector<std::string>{"nested"});
    }
    post("after nesting");
    EXPECT_EQ(seen, std::vector<std::string>{"inside"});
    EXPECT_EQ(later.texts(), std::vector<std::string>{"after nesting"});
}

TEST(zovcore_default_interface, drops_every_trailing_line_break_from_the_logged_row)
{
    struct row {
        const char *text;
        const char *logged;
    };
    const row rows[] = {
        {"plain", "plain"}, {"two\n\n", "two"}, {"crlf\r\n", "crlf"}, {"\n", ""},
        {"inner\nline\r", "inner\nline"}, {"lf then cr\n\r", "lf then cr"},
    };
    for (const auto &r : rows) {
        log_session log;
        zovcore_object_poststring(nullptr, POST_KIND_POST, 7, r.text);
        EXPECT_EQ(log.finish(), (std::vector<log_line>{{"info", r.logged}})) << r.text;
    }
}

// The tests below run on the started kernel, with real classes.

symbol *g_postname = nullptr;

void *answer_postname(void *, symbol **out)
{
    *out = g_postname;
    return nullptr;
}

void *posting_postname(void *x, symbol **out)
{
    object_post(x, "asked");
    *out = gensym("poster");
    return nullptr;
}

TEST(zovcore_default_interface, names_rows_after_the_postname_answer_else_the_class)
{
    zov_test::kernel_init();
    // Classes live as long as the program.
    static t_class *named = class_new("zovcore_named", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(named, reinterpret_cast<method>(answer_postname), "postname", ATOM_PRIVATE, 0);
    static t_class *plain = class_new("zovcore_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    static t_class *poster = class_new("zovcore_poster", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(poster, reinterpret_cast<method>(posting_postname), "postname", ATOM_PRIVATE, 0);
    auto *x = static_cast<t_object *>(object_alloc(named));
    auto *y = static_cast<t_object *>(object_alloc(plain));
    auto *z = static_cast<t_object *>(object_alloc(poster));
    ASSERT_TRUE(x && y && z);
    struct row {
        const char *what;
        t_object *x;
        symbol *answer;
        std::vector<console_row> expected;
    };
    const row rows[] = {
        {"an answer", x, gensym("print"), {{0, 7, x, "print", "p"}}},
        {"the empty symbol", x, gensym(""), {{0, 7, x, "zovcore_named", "p"}}},
        {"no answer", x, nullptr, {{0, 7, x, "zovcore_named", "p"}}},
        {"no postname method", y, nullptr, {{0, 7, y, "zovcore_plain", "p"}}},
        // The row its postname posts is named after the class, not asked again.
        {"a postname that posts", z, nullptr, {{0, 7, z, "zovcore_poster", "asked"}, {0, 7, z, "poster", "p"}}},
    };
    for (const auto &r : rows) {
        g_postname = r.answer;
        console_capture cap;
        object_post(r.x, "p");
        EXPECT_EQ(cap.rows(), r.expected) << r.what;
    }
    for (t_object *o : {x, y, z})
        object_free(o);
}

// A class found to lack "postname" is not asked while it lacks it: the
// answer it gains later names the very next row.
TEST(zovcore_default_interface, a_class_that_gains_postname_after_posts_is_asked_on_the_next)
{
    zov_test::kernel_init();
    static t_class *late = class_new("zovcore_late", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    auto *x = static_cast<t_object *>(object_alloc(late));
    ASSERT_NE(x, nullptr);
    g_postname = gensym("late answer");
    const auto post_twice = [&] {
        console_capture cap;
        object_post(x, "p");
        object_post(x, "p");
        return cap.rows();
    };
    const std::vector<console_row> by_class{{0, 7, x, "zovcore_late", "p"}, {0, 7, x, "zovcore_late", "p"}};
    EXPECT_EQ(post_twice(), by_class) << "before the method";
    class_addmethod(late, reinterpret_cast<method>(answer_postname), "postname", ATOM_PRIVATE, 0);
    const std::vector<console_row> answered{{0, 7, x, "late answer", "p"}, {0, 7, x, "late answer", "p"}};
    EXPECT_EQ(post_twice(), answered) << "after the method";
    object_free(x);
}

TEST(zovcore_default_interface, clones_a_new_empty_prototype_the_caller_owns)
{
    zov_test::kernel_init();
    dictionary *a = zovcore_class_cloneprototype(nullptr);
    dictionary *b = zovcore_class_cloneprototype(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(dictionary_getentrycount(a), 0);
    EXPECT_EQ(a->d_locking, 0) << "a prototype clone is read-only";
    object_free(a);
    object_free(b);
}

t_object *g_made_from = nullptr;
t_class *g_made_class = nullptr;

void *new_from_dictionary(dictionary *d)
{
    g_made_from = &d->d_obj;
    return object_alloc(g_made_class);
}

TEST(zovcore_default_interface, objects_of_dictionary_classes_are_made_without_an_application)
{
    zov_test::kernel_init();
    g_made_class = class_new("zovcore_dictmade", reinterpret_cast<method>(new_from_dictionary), nullptr,
                             sizeof(t_object), nullptr, ATOM_OBJECT, 0);
    ASSERT_NE(g_made_class, nullptr);
    g_made_class->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    ASSERT_EQ(class_register(gensym("nobox"), g_made_class), ERR_NONE);
    void *x = object_new_typed(gensym("nobox"), gensym("zovcore_dictmade"), 0, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_NE(g_made_from, nullptr) << "the constructor received a dictionary";
    object_free(x);
}

TEST(zovcore_default_interface, colour_attributes_without_a_dynamic_colour_follow_no_theme_colour)
{
    zov_test::kernel_init();
    t_class *c = class_new("zovcore_colourclass", nullptr, nullptr, sizeof(t_object) + 32, nullptr, 0, 0);
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           sizeof(t_object)));
    class_register(gensym("nobox"), c);
    zov_test::console_capture console;
    zovcore_class_attr_dynamiccolor_flags(c, "bgcolor");
    EXPECT_EQ(console.size(), 0u);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("bgcolor"), gensym("dynamiccolor_default"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym(""));
    sysmem_freeptr(av);
    zovcore_class_attr_dynamiccolor_flags(c, "nosuch");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "class_attr_addattr: error, class zovcore_colourclass does not have attr nosuch");
}

// The recording table has exactly the slots an application's table has: the
// kernel's own steps for a class's plain colour attributes must end in its
// slot 41, as there is nothing after slot 42 for the kernel to call.
TEST(zovcore_kernel_steps, plain_colour_defaults_are_set_up_through_slot_41_of_the_registered_table)
{
    zov_test::kernel_init();
    t_class *c = class_new("zovcore_layoutcolour", nullptr, nullptr, sizeof(t_object) + 32, nullptr, 0, 0);
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           sizeof(t_object)));
    ASSERT_EQ(class_register(gensym("nobox"), c), ERR_NONE);
    recording_interface rec;
    registered reg(&rec);
    const struct {
        const char *attr;
        const char *row; // what reached the application's console slot first
    } cases[] = {
        {"bgcolor", ""},
        {"nosuch", "class_attr_addattr: error, class zovcore_layoutcolour does not have attr nosuch"},
    };
    for (const auto &k : cases) {
        rec.hit(-1);
        rec.text.clear();
        EXPECT_EQ(zovcore_class_attr_dynamiccolor_flags(c, k.attr), 141) << k.attr;
        EXPECT_EQ(rec.slot, 41) << k.attr;
        EXPECT_EQ(rec.args, (std::vector<const void *>{c, gensym(k.attr)})) << k.attr;
        EXPECT_EQ(rec.number, 0) << k.attr;
        EXPECT_EQ(rec.text, k.row) << k.attr;
    }
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("bgcolor"), gensym("dynamiccolor_default"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym(""));
    sysmem_freeptr(av);
}
}
