/*
 * Exercises the list of error messages a patcher keeps for its window: filing, reading,
 * dismissing, and choosing the patcher and place where an error appears. The tests use small
 * recording classes, one for the objects an entry names and one for views, and compare what these
 * heard with the entries left in the list. Entries are addressed by index, so each dismissal
 * shifts the ones after it. Owners are told when their entry goes, also when the patcher is freed,
 * so the log they write to must still exist then.
 */
#include "patcher/record/jpatcher_obtrusive.h"

#include "core/object/messages/dispatch.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::L;
using zov_test::patcher_fixture;
using zov_test::S;
using strings = std::vector<std::string>;

// Objects an entry names: an owner records "errordismissed" with its param.
struct watched {
    t_object ob;
    // Borrowed from the test, which must keep the vector alive for as long as an entry can still
    // report to this object.
    std::vector<long> *dismissed;
};

void watched_errordismissed(watched *x, void *param)
{
    // The param travels as a pointer-sized message argument and is turned back into the number it
    // was filed with.
    x->dismissed->push_back(static_cast<long>(reinterpret_cast<t_ptr_int>(param)));
}

t_class *watched_class()
{
    static t_class *c = [] {
        t_class *k = class_new("obtrusivewatched", nullptr, nullptr, sizeof(watched), nullptr, 0);
        class_addmethod(k, fn_cast<method>(watched_errordismissed), "errordismissed", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

watched *new_watched(std::vector<long> *log)
{
    auto *x = static_cast<watched *>(object_alloc(watched_class()));
    x->dismissed = log;
    return x;
}

// A view: shown when visible is set, with a window frame when framed is.
struct window_view {
    t_object ob;
    // A t_atom_long because the "visible" attribute reads it straight from its offset as a long; a
    // narrower type would read neighbouring bytes.
    t_atom_long visible;
    long framed;
    long raised;        // "vis" calls
    long notifications; // "patchernotify" "obtrusiveerror"
};

void *view_frame(window_view *x)
{
    // The caller only needs to know if there is a frame, so the view returns itself as a non-null
    // answer.
    return x->framed ? x : nullptr;
}

void view_vis(window_view *x)
{
    ++x->raised;
}

void view_patchernotify(window_view *x, t_symbol *, long argc, t_atom *argv)
{
    // Views get other patcher notifications through the same message. The first argument carries
    // the name, and an empty list is ignored before argv is read.
    if (argc > 0 && atom_getsym(argv) == _sym_obtrusiveerror)
        ++x->notifications;
}

t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("obtrusiveview", nullptr, nullptr, sizeof(window_view), nullptr, 0);
        class_addattr(k, attr_offset_new("visible", _sym_long, 0, nullptr, nullptr, offsetof(window_view, visible)));
        class_addmethod(k, fn_cast<method>(view_frame), "getframecomponent_nosearch", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_vis), "vis", 0);
        class_addmethod(k, fn_cast<method>(view_patchernotify), "patchernotify", ATOM_VARARGS, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// A view linked to a patcher for the life of the object.
class linked_view {
public:
    // Appends itself directly to the patcher's list of views. The counters are not set here; the
    // tests count from the zeros object_alloc leaves. Declare it after its patcher, so that it is
    // destroyed first.
    linked_view(t_object *patcher, bool visible, bool framed) : patcher_(patcher)
    {
        v_ = static_cast<window_view *>(object_alloc(view_class()));
        v_->visible = visible;
        v_->framed = framed;
        linklist_append(reinterpret_cast<t_jpatcher *>(patcher)->p_views, v_);
    }
    ~linked_view()
    {
        // Taken off the list without being freed by it, then freed once here. In the other order
        // the patcher would briefly list a dead view.
        linklist_chuckobject(reinterpret_cast<t_jpatcher *>(patcher_)->p_views, v_);
        object_free(v_);
    }
    // A copy would unlink and free the same view a second time in its destructor.
    linked_view(const linked_view &) = delete;
    linked_view &operator=(const linked_view &) = delete;
    window_view *operator->() const { return v_; }

private:
    t_object *patcher_;
    window_view *v_;
};

std::string message_at(t_object *patcher, long index)
{
    const char *text = nullptr;
    // A failed read and an entry without text give different words, so a comparison shows which of
    // the two happened.
    if (jpatcher_get_obtrusiveerror(patcher, index, nullptr, &text, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
        return "<none>";
    return text ? text : "<null>";
}

strings messages_of(t_object *patcher)
{
    strings out;
    for (long i = 0; i < jpatcher_obtrusiveerror_count(patcher); ++i)
        out.push_back(message_at(patcher, i));
    return out;
}

class jpatcher_obtrusive_test : public ::testing::Test {
protected:
    patcher_fixture p;
    // Declared after p and so destroyed before it. Freeing the patcher tells the owners of
    // remaining entries, so a test has to clear its entries or free their owners before it ends,
    // or they would write into a vector that is gone.
    std::vector<long> dismissed;
};

TEST_F(jpatcher_obtrusive_test, a_text_is_queued_once_and_posted_once)
{
    zov_test::console_capture console;
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p.patcher()), 0);
    jpatcher_error_obtrusive(p.patcher(), nullptr, "bad thing", nullptr, nullptr, nullptr);
    // Only the text decides whether an entry is a repeat: another link and identity don't make it
    // new. The comparison respects case, so the "bad thinG" below is a second entry. Three calls
    // leave two entries and two console rows.
    jpatcher_error_obtrusive(p.patcher(), nullptr, "bad thing", "other link", nullptr, gensym("other"));
    jpatcher_error_obtrusive(p.patcher(), nullptr, "bad thinG", nullptr, nullptr, nullptr);
    EXPECT_EQ(messages_of(p.patcher()), (strings{"bad thing", "bad thinG"}));
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console.texts(), (strings{"bad thing", "bad thinG"}));
    EXPECT_EQ(console.rows()[0].kind, 1);

    // Nothing is filed on a null patcher or without a text.
    jpatcher_error_obtrusive(nullptr, nullptr, "lost", nullptr, nullptr, nullptr);
    jpatcher_error_obtrusive(p.patcher(), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p.patcher()), 2);
    EXPECT_EQ(jpatcher_obtrusiveerror_count(nullptr), 0);
}

TEST_F(jpatcher_obtrusive_test, an_error_a_window_shows_is_not_also_a_console_row)
{
    const struct {
        bool visible;
        bool framed;
        size_t rows;
    } cases[] = {
        {true, true, 0},   // in the window's message bar
        {false, true, 1},  // hidden window: the console keeps it
        {true, false, 1},  // a view without a window
    };
    for (const auto &c : cases) {
        patcher_fixture q;
        linked_view view(q.patcher(), c.visible, c.framed);
        zov_test::console_capture console;
        jpatcher_error_obtrusive(q.patcher(), nullptr, "shown or posted", nullptr, nullptr, nullptr);
        EXPECT_EQ(messages_of(q.patcher()), (strings{"shown or posted"}));
        EXPECT_EQ(console.size(), c.rows) << c.visible << c.framed;
        jpatcher_clear_obtrusiveerror(q.patcher(), 0);
    }
}

TEST_F(jpatcher_obtrusive_test, reading_an_entry_hands_out_what_was_asked)
{
    // Object and owner are separate so that swapped outputs would be noticed.
    watched *object = new_watched(&dismissed);
    watched *owner = new_watched(&dismissed);
    jpatcher_error_obtrusive_owner(p.patcher(), &object->ob, "full", &owner->ob, 42, "Open", "https://example.org",
                                   gensym("full-id"));

    t_object *o = nullptr, *w = nullptr;
    const char *message = nullptr, *link = nullptr, *target = nullptr;
    long param = 0;
    t_symbol *id = nullptr;
    ASSERT_EQ(jpatcher_get_obtrusiveerror(p.patcher(), 0, &o, &message, &w, &param, &link, &target, &id), 0);
    EXPECT_EQ(o, &object->ob);
    EXPECT_EQ(w, &owner->ob);
    EXPECT_EQ(param, 42);
    EXPECT_STREQ(message, "full");
    EXPECT_STREQ(link, "Open");
    EXPECT_STREQ(target, "https://example.org");
    EXPECT_EQ(id, gensym("full-id"));

    // Owner and param only come with the object.
    w = nullptr;
    param = 0;
    ASSERT_EQ(jpatcher_get_obtrusiveerror(p.patcher(), 0, nullptr, &message, &w, &param, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(param, 0);

    // A bad index clears the object and message outputs.
    o = &object->ob;
    message = "stale";
    // With one entry, index 1 is the first one out of range. The outputs hold old values
    // beforehand, so the nulls show that the failing call wrote them.
    EXPECT_EQ(jpatcher_get_obtrusiveerror(p.patcher(), 1, &o, &message, nullptr, nullptr, nullptr, nullptr, nullptr),
              -1);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(jpatcher_get_obtrusiveerror(p.patcher(), -1, &o, &message, nullptr, nullptr, nullptr, nullptr, nullptr),
              -1);
    EXPECT_EQ(jpatcher_get_obtrusiveerror(nullptr, 0, &o, &message, nullptr, nullptr, nullptr, nullptr, nullptr), -1);

    // Dismissed while the owner is still alive, and before both objects are freed.
    jpatcher_clear_obtrusiveerror(p.patcher(), 0);
    object_free(object);
    object_free(owner);
}

TEST_F(jpatcher_obtrusive_test, dismissing_tells_the_owner_and_the_views)
{
    linked_view view(p.patcher(), false, false);
    watched *owner = new_watched(&dismissed);
    jpatcher_error_obtrusive_owner(p.patcher(), nullptr, "first", &owner->ob, 7, nullptr, nullptr, nullptr);
    jpatcher_error_obtrusive_owner(p.patcher(), nullptr, "second", &owner->ob, 8, nullptr, nullptr, nullptr);
    jpatcher_error_obtrusive(p.patcher(), nullptr, "third", nullptr, nullptr, nullptr);
    // One notification for each error filed, although this view is hidden and has no frame.
    // Visibility decides where the text is shown, not whether views are told.
    EXPECT_EQ(view->notifications, 3);

    // Index 1 is "second", filed with param 8, so the owner hears 8 and only that. "third" moves
    // down into index 1.
    jpatcher_clear_obtrusiveerror(p.patcher(), 1);
    EXPECT_EQ(dismissed, (std::vector<long>{8}));
    EXPECT_EQ(messages_of(p.patcher()), (strings{"first", "third"}));
    EXPECT_EQ(view->notifications, 4);

    // The views hear of it even when there was no such entry.
    jpatcher_clear_obtrusiveerror(p.patcher(), 5);
    EXPECT_EQ(view->notifications, 5);
    // Index 1 now holds "third", which was filed without an owner, so the log of dismissed params
    // stays as it was.
    jpatcher_clear_obtrusiveerror(p.patcher(), 1); // no owner: nobody is told
    EXPECT_EQ(dismissed, (std::vector<long>{8}));
    EXPECT_EQ(messages_of(p.patcher()), (strings{"first"}));
    EXPECT_EQ(view->raised, 0) << "a hidden view is not brought forward";

    jpatcher_clear_obtrusiveerror(p.patcher(), 0);
    // The log follows the order of dismissal, not of filing: 8 came first, then 7.
    EXPECT_EQ(dismissed, (std::vector<long>{8, 7}));
    object_free(owner);
}

TEST_F(jpatcher_obtrusive_test, freed_objects_read_as_null_and_freed_owners_are_not_told)
{
    watched *object = new_watched(&dismissed);
    watched *owner = new_watched(&dismissed);
    jpatcher_error_obtrusive_owner(p.patcher(), &object->ob, "outlived", &owner->ob, 3, nullptr, nullptr, nullptr);
    // Both go while the entry still names them. The entry has to survive that and must not hand
    // out or call the dead objects later.
    object_free(object);
    object_free(owner);

    // Starting from a non-null value proves that the call writes null, where an output left
    // untouched would look the same if it had started as null.
    t_object *o = reinterpret_cast<t_object *>(1);
    t_object *w = reinterpret_cast<t_object *>(1);
    const char *message = nullptr;
    ASSERT_EQ(jpatcher_get_obtrusiveerror(p.patcher(), 0, &o, &message, &w, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(w, nullptr);
    EXPECT_STREQ(message, "outlived");

    jpatcher_clear_obtrusiveerror(p.patcher(), 0);
    EXPECT_TRUE(dismissed.empty());
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p.patcher()), 0);
}

TEST_F(jpatcher_obtrusive_test, patcher_messages_file_errors_from_their_words)
{
    struct row {
        const char *selector;
        std::vector<t_atom> words;
        const char *message; // null: nothing filed
        const char *linktext;
        const char *id;
    };
    // "error" uses all its words for the message and quotes one that contains a space. The other
    // two take the last word off first, as identity or link text, and join the rest without
    // quotes. A number as identity becomes a symbol, so 12 reads back as "12". Without any words
    // those two file nothing.
    const row rows[] = {
        {"error", {S("cannot"), S("open this"), L(3)}, "cannot \"open this\" 3", nullptr, nullptr},
        {"errorhideable", {S("plain"), S("two words"), S("hide-me")}, "plain two words", nullptr, "hide-me"},
        {"errorhideable", {S("numbered"), L(12)}, "numbered", nullptr, "12"},
        {"errorwithlink", {S("see"), S("the docs"), S("Read more")}, "see the docs", "Read more", nullptr},
        {"errorhideable", {}, nullptr, nullptr, nullptr},
        {"errorwithlink", {}, nullptr, nullptr, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.selector);
        patcher_fixture q;
        // A copy, because the call takes a pointer to non-const atoms and the table is const.
        std::vector<t_atom> words = r.words;
        object_method_typed(q.patcher(), gensym(r.selector), static_cast<long>(words.size()), words.data(), nullptr);
        if (!r.message) {
            EXPECT_EQ(jpatcher_obtrusiveerror_count(q.patcher()), 0);
            continue;
        }
        ASSERT_EQ(jpatcher_obtrusiveerror_count(q.patcher()), 1);
        t_object *o = reinterpret_cast<t_object *>(1);
        const char *message = nullptr, *link = nullptr;
        t_symbol *id = nullptr;
        jpatcher_get_obtrusiveerror(q.patcher(), 0, &o, &message, nullptr, nullptr, &link, nullptr, &id);
        EXPECT_EQ(o, nullptr);
        EXPECT_STREQ(message, r.message);
        EXPECT_STREQ(link, r.linktext);
        EXPECT_EQ(id, r.id ? gensym(r.id) : nullptr);
    }
}

TEST_F(jpatcher_obtrusive_test, dismissing_by_identity_takes_the_first_match_once)
{
    // The temporary vector lives until the end of the full statement, so its data stays valid
    // during the call.
    object_method_typed(p.patcher(), gensym("errorhideable"), 2, std::vector<t_atom>{S("one"), S("kind")}.data(),
                        nullptr);
    object_method_typed(p.patcher(), gensym("errorhideable"), 2, std::vector<t_atom>{S("two"), S("kind")}.data(),
                        nullptr);
    // Two entries share the identity "kind". Each call removes just the first match and returns 0,
    // leaving "two" after the first call; the third finds none and returns -1, as does a null
    // patcher.
    EXPECT_EQ(jpatcher_clear_obtrusiveerror_matching_dontshowid(p.patcher(), gensym("kind")), 0);
    EXPECT_EQ(messages_of(p.patcher()), (strings{"two"}));
    EXPECT_EQ(jpatcher_clear_obtrusiveerror_matching_dontshowid(p.patcher(), gensym("kind")), 0);
    EXPECT_EQ(jpatcher_clear_obtrusiveerror_matching_dontshowid(p.patcher(), gensym("kind")), -1);
    EXPECT_EQ(jpatcher_clear_obtrusiveerror_matching_dontshowid(nullptr, gensym("kind")), -1);
}

TEST_F(jpatcher_obtrusive_test, an_error_goes_to_the_nearest_patcher_with_a_window)
{
    struct row {
        const char *name;
        bool child_window;  // the subpatcher shows a visible framed view
        bool parent_window; // its parent does
        long noshow;
        bool in_parent;     // where the error lands
        long child_raised;
        long parent_raised;
    };
    // The search starts at the patcher the error was filed on and climbs to its parent only if it
    // has no visible framed view itself. With no window anywhere the error stays where it was
    // filed. The noshow option stops a patcher from raising its own window, but has no effect once
    // the error has moved up: in the third row the parent is raised once although noshow is 1.
    const row rows[] = {
        {"own window", true, true, 0, false, 1, 0},
        {"own window, noshow", true, false, 1, false, 0, 0},
        {"parent's window, noshow ignored", false, true, 1, true, 0, 1},
        {"no window anywhere", false, false, 0, false, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        patcher_fixture parent;
        patcher_fixture child;
        // This link is what the search climbs, so it has to be set before the error is filed.
        child.record()->p_loadparent = parent.patcher();
        // Each patcher also gets a view that has only one of the two properties. If either counted
        // as a window, rows would land in the wrong patcher or raise the wrong view.
        linked_view hidden(child.patcher(), false, true); // hidden views never count
        linked_view unframed(parent.patcher(), true, false);
        linked_view child_view(child.patcher(), r.child_window, r.child_window);
        linked_view parent_view(parent.patcher(), r.parent_window, r.parent_window);

        jpatcher_error_obtrusive_owner_options(child.patcher(), nullptr, "routed", nullptr, 0, nullptr, nullptr,
                                               nullptr, r.noshow);
        EXPECT_EQ(jpatcher_obtrusiveerror_count(parent.patcher()), r.in_parent ? 1 : 0);
        EXPECT_EQ(jpatcher_obtrusiveerror_count(child.patcher()), r.in_parent ? 0 : 1);
        EXPECT_EQ(child_view->raised, r.child_raised);
        EXPECT_EQ(parent_view->raised, r.parent_raised);
        EXPECT_EQ(hidden->raised + unframed->raised, 0);
        // The link is taken out before the two patchers are destroyed, so neither is freed while
        // still tied to the other.
        child.record()->p_loadparent = nullptr;
    }
}

TEST_F(jpatcher_obtrusive_test, only_links_of_the_application_scheme_reach_the_application)
{
    // The record is global and may hold messages from earlier tests.
    zov_test::g_received.clear();
    {
        zov_test::named_receiver app("zov");
        // The text after the scheme is split into a message and its arguments, so "zov:traceenable
        // 1" arrives as traceenable with the integer 1, recorded as "i1". The others send nothing:
        // one has the scheme only in the middle, one has no message after the colon, and one has
        // no target.
        jpatcher_obtrusiveerror_linkclicked(p.patcher(), "Fix", "zov:traceenable 1");
        jpatcher_obtrusiveerror_linkclicked(p.patcher(), "Web", "https://example.org/zov:traceenable");
        jpatcher_obtrusiveerror_linkclicked(p.patcher(), "Empty", "zov:");
        jpatcher_obtrusiveerror_linkclicked(p.patcher(), "None", nullptr);
    }
    EXPECT_EQ(zov_test::g_received, (strings{"zov traceenable i1"}));
}

TEST_F(jpatcher_obtrusive_test, freeing_the_patcher_dismisses_every_entry_in_order)
{
    // Made outside the inner block, because the patcher tells it about the entries while being
    // destroyed at the end of that block.
    watched *owner = new_watched(&dismissed);
    {
        patcher_fixture q;
        for (long i = 1; i <= 3; ++i)
            jpatcher_error_obtrusive_owner(q.patcher(), nullptr, ("entry " + std::to_string(i)).c_str(), &owner->ob,
                                           i, nullptr, nullptr, nullptr);
    }
    // No entry was cleared by hand, so these calls come from freeing the patcher, oldest entry
    // first.
    EXPECT_EQ(dismissed, (std::vector<long>{1, 2, 3}));
    object_free(owner);
}

}
