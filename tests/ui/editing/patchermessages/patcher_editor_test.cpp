// The editor's patcher messages: toolbar changes and their saving, the
// toolbar id, the dirty state, box selection for editing, the old window
// message, naming the newest box and the context menu outside a box.
#include "ui/editing/patchermessages/patcher_editor.h"
#include "ui/editing/dependencies/patcher_dependencies.h"

#include "tests/ui/editing/editing_fixture.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zov_test;

// Interned symbols are unique per name, so the tests may compare them by pointer, as in
// jbox_get_varname(newest) == S("fresh").
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null list reads as an empty one. The record's toolbar lists can be null, so a caller can
// compare the result with an expected vector without testing the pointer first.
std::vector<std::string> symbols_of(linklist *l)
{
    std::vector<std::string> out;
    for (long i = 0, n = l ? static_cast<long>(linklist_getsize(l)) : 0; i < n; ++i)
        out.push_back(static_cast<t_symbol *>(linklist_getindex(l, i))->s_name);
    return out;
}

// A missing key gives an empty vector, the same as a key with no atoms. Where that difference
// matters, the tests ask dictionary_hasentry as well.
std::vector<std::string> saved(t_dictionary *d, const char *key)
{
    std::vector<std::string> out;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, S(key), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getsym(av + i)->s_name);
    return out;
}

class patcher_editor_test : public editing_test {
protected:
    t_jpatcher *rec() const { return fixture->record(); }
};

TEST_F(patcher_editor_test, toolbar_changes_cancel_each_other_and_save_only_what_is_listed)
{
    struct step {
        const char *op; // "+" include, "-" exclude
        const char *item;
    };
    struct row {
        const char *name;
        std::vector<step> steps;
        std::vector<std::string> additions, exclusions;
    } rows[] = {
        {"exclusion cancels addition", {{"+", "a"}, {"-", "a"}}, {}, {}},
        {"inclusion cancels exclusion", {{"-", "a"}, {"+", "a"}}, {}, {}},
        {"excluding twice lists twice", {{"-", "b"}, {"-", "b"}}, {}, {"b", "b"}},
        {"independent items keep their order", {{"+", "x"}, {"+", "y"}, {"-", "z"}}, {"x", "y"}, {"z"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one patcher record, so both lists are dropped before a row starts.
        // Otherwise the two "b" exclusions of the third row would still stand in front of "z" in
        // the fourth. The exchange clears the field before the list is freed, so the record never
        // points at a freed list.
        for (linklist **l : {&rec()->p_toolbarincludes, &rec()->p_toolbarexcludes})
            if (*l)
                object_free(std::exchange(*l, nullptr));
        for (const step &s : r.steps) {
            if (s.op[0] == '+')
                jpatcher_includetoolbaritem(patcher(), S(s.item));
            else
                jpatcher_excludetoolbaritem(patcher(), S(s.item));
        }
        // In the first row "+a" adds a to the additions and "-a" takes it out again instead of
        // listing it as an exclusion, so both lists end empty. In the third row there is no
        // addition to cancel, so "-b" appends both times and b is listed twice.
        EXPECT_EQ(symbols_of(rec()->p_toolbarincludes), r.additions);
        EXPECT_EQ(symbols_of(rec()->p_toolbarexcludes), r.exclusions);
        t_dictionary *d = dictionary_new();
        jpatcher_toolbarmods_appendtodictionary(patcher(), d);
        // An empty list must leave its key out of the dictionary altogether. The comparison of
        // saved() below can't show that, because it also returns an empty vector for an absent
        // key.
        EXPECT_EQ(dictionary_hasentry(d, S("toolbaradditions")) != 0, !r.additions.empty());
        EXPECT_EQ(dictionary_hasentry(d, S("toolbarexclusions")) != 0, !r.exclusions.empty());
        EXPECT_EQ(saved(d, "toolbaradditions"), r.additions);
        EXPECT_EQ(saved(d, "toolbarexclusions"), r.exclusions);
        object_free(d);
    }
}

TEST_F(patcher_editor_test, toolbar_restore_never_duplicates_and_survives_a_document_round_trip)
{
    // The record already holds mixer before the restore, and the saved list names mixer once and
    // grid twice. The result mixer, grid shows that restoring skips items the record has as well
    // as repeats within the saved list itself, unlike excluding an item twice by hand.
    jpatcher_includetoolbaritem(patcher(), S("mixer"));
    t_atom items[3];
    atom_setsym(items, S("mixer"));
    atom_setsym(items + 1, S("grid"));
    atom_setsym(items + 2, S("grid"));
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, S("toolbaradditions"), 3, items);
    jpatcher_toolbarmods_fromdictionary(patcher(), d);
    object_free(d);
    EXPECT_EQ(symbols_of(rec()->p_toolbarincludes), (std::vector<std::string>{"mixer", "grid"}));

    t_dictionary *doc = dictionary_new();
    jpatcher_appendtodictionary(patcher(), doc);
    t_dictionary *inner = nullptr;
    // The toolbar keys sit in the dictionary under "patcher", not at the top of the document. The
    // inner dictionary belongs to doc, so it is read before doc is freed and is not freed by
    // itself.
    dictionary_getdictionary(doc, S("patcher"), reinterpret_cast<t_object **>(&inner));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(saved(inner, "toolbaradditions"), (std::vector<std::string>{"mixer", "grid"}));
    EXPECT_FALSE(dictionary_hasentry(inner, S("toolbarexclusions")));
    object_free(doc);
}

TEST_F(patcher_editor_test, toolbarid_notifies_only_a_change_and_drops_the_status_bar_with_the_toolbar)
{
    // The id is set once before the log is cleared, so the second set gives the value the patcher
    // already has, and any notification left in the log could come only from that repeat.
    object_attr_setsym(patcher(), S("toolbarid"), S("mine"));
    view->log->clear();
    object_attr_setsym(patcher(), S("toolbarid"), S("mine"));
    EXPECT_TRUE(log_with(view, "patchernotify toolbarid").empty());
    // Setting the attribute with no atoms is refused with -1 instead of being taken as a request
    // to clear the id.
    EXPECT_EQ(object_attr_setvalueof(patcher(), S("toolbarid"), 0, nullptr), -1);

    // The field holds 2 here, a value that neither a reset to 0 nor a plain on value of 1 would
    // leave behind, so reading 2 again proves it was not touched.
    rec()->p_statusbarvisible = 2;
    object_attr_setsym(patcher(), S("toolbarid"), S("other"));
    EXPECT_EQ(rec()->p_statusbarvisible, 2);
    EXPECT_EQ(log_with(view, "patchernotify toolbarid").size(), 1u);
    object_attr_setsym(patcher(), S("toolbarid"), S(""));
    EXPECT_EQ(rec()->p_statusbarvisible, 0);

    // A definition whose flags leave bit 0 clear drops it too; one with it set keeps it.
    jpatcher_toolbarflags_set([](t_symbol *id) -> long {
        // The function returns flags for an id. The -1 given for an unknown id has bit 0 set too,
        // so "unknown" keeps the bar like "full", and only "bare" with 0 drops it.
        return id == gensym("bare") ? 0 : id == gensym("full") ? 1 : -1;
    });
    struct row {
        const char *id;
        char expected;
    } rows[] = {{"full", 2}, {"bare", 0}, {"unknown", 2}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.id);
        // Going back to "other" first makes the id under test a real change. The bar is set to 2
        // after that, because the "bare" row leaves it at 0 and the next row has to start from 2
        // again.
        object_attr_setsym(patcher(), S("toolbarid"), S("other"));
        rec()->p_statusbarvisible = 2;
        object_attr_setsym(patcher(), S("toolbarid"), S(r.id));
        EXPECT_EQ(rec()->p_statusbarvisible, r.expected);
    }
    // The flags function is not tied to this patcher, so it is taken out again before the test
    // ends; left in place it would go on answering for toolbar ids in later tests.
    jpatcher_toolbarflags_set(nullptr);
}

TEST_F(patcher_editor_test, dirty_is_one_hidden_record_that_marks_until_cleaned)
{
    EXPECT_NE(object_attr_getlong(class_attr_get(object_class(patcher()), S("dirty")), S("invisible")), 0);
    // The patcher must be savable before anything else is checked: with p_cansave at 0 the
    // attribute reads 0 whatever has happened, as the last lines of this test show.
    rec()->p_cansave = 1;
    EXPECT_EQ(object_attr_getlong(patcher(), S("dirty")), 0);
    object_attr_setlong(patcher(), S("dirty"), 1);
    EXPECT_EQ(object_attr_getlong(patcher(), S("dirty")), 1);
    object_method(patcher(), S("clean"));
    EXPECT_EQ(object_attr_getlong(patcher(), S("dirty")), 0);

    t_object *box = box_at(10, 10);
    // No one sets dirty here. The move is made inside a transaction, so it becomes an undo step,
    // and the attribute has to read 1 from that alone after the earlier clean.
    jpatchercontroller_begintransaction(controller(), "move");
    set_rect(box, 30, 30);
    jpatchercontroller_endtransaction(controller());
    EXPECT_EQ(object_attr_getlong(patcher(), S("dirty")), 1) << "an edit moves the undo position";
    char flag = 0;
    // The function reports the state twice, as its result and through the char it is given, and
    // both have to agree with the attribute.
    EXPECT_EQ(jpatcher_getdirty_fun(patcher(), &flag), 1);
    EXPECT_EQ(flag, 1);
    // The edit above is still not saved, so the patcher would read 1; clearing p_cansave alone
    // turns the answer to 0.
    rec()->p_cansave = 0;
    EXPECT_EQ(object_attr_getlong(patcher(), S("dirty")), 0) << "a patcher that can't be saved is never dirty";
}

TEST_F(patcher_editor_test, selectbox_highlights_the_region_or_waits_for_a_view)
{
    t_object *box = box_at(10, 10);
    struct row {
        std::vector<long> region; // none: the box alone
        std::string expected;
    } rows[] = {{{}, "seteditboxhighlightedregion i0 i-1"}, {{2}, "seteditboxhighlightedregion i0 i-1"},
                {{2, 5}, "seteditboxhighlightedregion i2 i5"}};
    for (const row &r : rows) {
        view->log->clear();
        // The box is always the first atom and the region follows it, so the message carries one,
        // two or three atoms.
        std::vector<t_atom> a(1 + r.region.size());
        atom_setobj(a.data(), box);
        for (size_t i = 0; i < r.region.size(); ++i)
            atom_setlong(&a[i + 1], r.region[i]);
        object_method_typed(patcher(), S("selectbox"), static_cast<long>(a.size()), a.data(), nullptr);
        EXPECT_EQ(log_with(view, "begineditbox").size(), 1u);
        EXPECT_EQ(log_with(view, "seteditboxhighlightedregion"), std::vector<std::string>{r.expected});
    }

    // With no view linked the message can't be carried out, so the patcher keeps it as an
    // invocation in p_visactions. The test checks that exactly one is waiting and that it is
    // selectbox itself.
    unlink_view(view);
    t_atom a;
    atom_setobj(&a, box);
    object_method_typed(patcher(), S("selectbox"), 1, &a, nullptr);
    ASSERT_NE(rec()->p_visactions, nullptr);
    ASSERT_EQ(linklist_getsize(rec()->p_visactions), 1);
    auto *pending = static_cast<t_invocation *>(linklist_getindex(rec()->p_visactions, 0));
    EXPECT_EQ(invocation_getmessage(pending), S("selectbox"));
    free_view(view);
    view = link_view(patcher());
    // The pending message is run by hand, after a new view is linked. It then acts on that view as
    // if just sent, with the default region 0 to -1 because only the box was passed.
    invocation_invoke(pending);
    EXPECT_EQ(log_with(view, "seteditboxhighlightedregion"),
              std::vector<std::string>{"seteditboxhighlightedregion i0 i-1"});
}

TEST_F(patcher_editor_test, window_stores_settings_forwards_to_a_view_or_waits_for_one)
{
    t_atom a[2];
    atom_setsym(a, S("linecount"));
    atom_setlong(a + 1, 7);
    object_method_typed(patcher(), S("window"), 2, a, nullptr);
    // linecount is a setting the patcher record holds itself, so the value is read from the record
    // and not from the view's log. The flags message below goes to the view instead.
    EXPECT_EQ(rec()->p_linecount, 7);

    atom_setsym(a, S("flags"));
    atom_setsym(a + 1, S("nogrow"));
    object_method_typed(patcher(), S("window"), 2, a, nullptr);
    EXPECT_EQ(log_with(view, "window"), std::vector<std::string>{"window s:flags s:nogrow"});

    unlink_view(view);
    // A question is of no use later, so getsize without a view leaves the waiting list unmade.
    // exec is an action and is kept until a view comes.
    atom_setsym(a, S("getsize"));
    object_method_typed(patcher(), S("window"), 1, a, nullptr);
    EXPECT_EQ(rec()->p_visactions, nullptr) << "getsize is answered at once, by no one here";
    atom_setsym(a, S("exec"));
    object_method_typed(patcher(), S("window"), 1, a, nullptr);
    ASSERT_NE(rec()->p_visactions, nullptr);
    EXPECT_EQ(linklist_getsize(rec()->p_visactions), 1);
    atom_setlong(a, 3);
    // The count is still 1 from the exec message, so an unchanged 1 means that the message
    // starting with the number 3 was neither run nor queued.
    object_method_typed(patcher(), S("window"), 1, a, nullptr);
    EXPECT_EQ(linklist_getsize(rec()->p_visactions), 1) << "a first atom that is no symbol does nothing";
    // The unlinked view is freed and replaced by a linked one, so the view member does not stay
    // pointing at freed memory when the test ends.
    free_view(view);
    view = link_view(patcher());
}

TEST_F(patcher_editor_test, objectname_names_the_newest_box_and_contextmenu_offers_nothing_at_the_top)
{
    // An older box is made first, so that naming the newest one can be told from naming the only
    // one.
    box_at(10, 10);
    t_object *newest = box_at(40, 40);
    t_atom a;
    atom_setsym(&a, S("fresh"));
    object_method_typed(patcher(), S("objectname"), 1, &a, nullptr);
    EXPECT_EQ(jbox_get_varname(newest), S("fresh"));

    long count = 0;
    char *labels[2] = {nullptr, nullptr};
    jpatcher_contextmenu(patcher(), &count, labels);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(labels[0], nullptr);
}

TEST_F(patcher_editor_test, a_subpatcher_offers_its_original_or_nothing_and_keeps_its_background)
{
    // A function-local static is initialised once in the process, so the setup runs a single time
    // even if this test is repeated.
    static const bool internals = (zov_patcher_internals_init(), true);
    (void)internals;
    t_object *box = newobject_sprintf(patcher(), "@zovclass newobj @text \"p inner\" @patching_position 10 10");
    ASSERT_NE(box, nullptr);
    t_jpatcher *sub = jpatcher_cast(jbox_get_object(box));
    ASSERT_NE(sub, nullptr);
    // The fields are set by hand, which makes the embedded patcher count as an abstraction without
    // any file on disk.
    sub->p_abstraction = 1;
    sub->p_name = S("[inner]");
    long count = 0;
    char *labels[2] = {nullptr, nullptr};
    jpatcher_contextmenu(&sub->p_ob, &count, labels);
    ASSERT_EQ(count, 1);
    // The menu text is built from p_name with the brackets removed, so "[inner]" becomes "inner".
    // The caller owns the label and has to free it with sysmem_freeptr.
    EXPECT_STREQ(labels[0], "Open Original \"inner\"") << "the name without its brackets";
    sysmem_freeptr(labels[0]);

    sub->p_editedabstraction = 1;
    // Both outputs are reset, since labels[0] still holds the address just freed and count still
    // says 1 from the call before.
    count = 0;
    labels[0] = nullptr;
    jpatcher_contextmenu(&sub->p_ob, &count, labels);
    EXPECT_EQ(count, 0) << "an edited abstraction whose box shows no view offers nothing";

    t_jrgba c{0.2, 0.4, 0.6, 1};
    // The override works on the caller's colour in place, so unchanged components are the sign
    // that it did nothing.
    jpatcher_bgcolor_override(&sub->p_ob, &c);
    EXPECT_EQ(c.alpha, 1) << "a box that shows no view leaves the colour";
    EXPECT_EQ(c.red, 0.2);
}

// A class with the patcher's hooks applied in the given order.
t_class *hooked_class(const char *name, std::vector<void (*)(t_class *)> hooks)
{
    // The class gets no constructor and is not instantiated here; only its message table is read.
    // The distinct names keep the three classes apart.
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_jpatcher), nullptr, 0, 0);
    for (auto hook : hooks)
        hook(c);
    return c;
}

TEST_F(patcher_editor_test, the_dependency_messages_are_the_dependency_modules_in_any_hook_order)
{
    // This class has the dependency hook alone and serves as the reference for the two that also
    // have the editor hook.
    t_class *own = hooked_class("pe_dependencies_only", {jpatcher_register_dependencies});
    t_class *before = hooked_class("pe_editor_first", {jpatcher_register_editor, jpatcher_register_dependencies});
    t_class *after = hooked_class("pe_editor_last", {jpatcher_register_dependencies, jpatcher_register_editor});
    for (const char *name : {"getdependencylist", "dependency", "updatedependencies"}) {
        SCOPED_TRACE(name);
        const messlist *m = class_mess(own, S(name));
        ASSERT_NE(m, nullptr);
        for (t_class *c : {before, after}) {
            const messlist *other = class_mess(c, S(name));
            ASSERT_NE(other, nullptr);
            // If the editor hook registered one of these messages too, its function would take the
            // place of the dependency one in one of the two orders. Comparing the function and
            // first argument type for both orders catches that whichever registration wins.
            EXPECT_EQ(other->m_fun, m->m_fun);
            EXPECT_EQ(other->m_type[0], m->m_type[0]);
        }
    }
}

}
