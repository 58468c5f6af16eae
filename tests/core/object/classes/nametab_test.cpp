/*
 * Exercises the name table, which ties object names to their files and help names, along with the
 * help categories, the class finder and the aliases made during an installation. Entries added by
 * a test are not removed afterwards, so the tests keep apart by using names of their own. Arrays
 * of symbols come back allocated and are freed by the caller. The alias tests depend on an order:
 * c_setup opens an installation, a class is registered, names are queued, and c_install closes it,
 * after which the aliases can be looked up.
 */
#include "zov/nametab.h"

#include "core/object/classes/legacy_class.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using zov_test::console_capture;

namespace {

class NameTab : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        atomarray_init();
    }
};

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Lists a file's names through the index interface. nametab_objectcount counts the file itself as
// one more, hence the minus one; an unlisted file counts 1 and gives an empty vector.
std::vector<std::string> names_of(const char *file)
{
    std::vector<std::string> out;
    t_symbol *name = nullptr;
    for (long i = 0; i < nametab_objectcount(file) - 1; ++i) {
        nametab_objectname_index(file, i, &name);
        out.push_back(name->s_name);
    }
    return out;
}

// With a count of 0 the array is not touched, so it may be null.
std::vector<std::string> texts_of(t_symbol **array, long count)
{
    std::vector<std::string> out;
    for (long i = 0; i < count; ++i)
        out.push_back(array[i]->s_name);
    return out;
}

// Expects the list to hold bare symbols.
std::vector<std::string> texts_of(t_linklist *list)
{
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        out.push_back(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name);
    return out;
}

TEST_F(NameTab, an_object_named_like_its_file_has_one_entry)
{
    nametab_add(s("nt_same"), s("nt_same"), ps_, nullptr);
    EXPECT_EQ(names_of("nt_same"), (std::vector<std::string>{"nt_same"}));
    // The one entry plus one for the file itself.
    EXPECT_EQ(nametab_objectcount("nt_same"), 2);
}

TEST_F(NameTab, a_second_objectfile_replaces_the_entry_in_its_file)
{
    nametab_add(s("nt_obj"), s("nt_file.zvo"), ps_, nullptr);
    // Same name and file again, now with help: the newer help name and tab must be answered while
    // the file still lists the name once.
    nametab_add(s("nt_obj"), s("nt_file.zvo"), s("nt_help"), s("nt_tab"));
    EXPECT_EQ(names_of("nt_file.zvo"), (std::vector<std::string>{"nt_obj"}));
    char help[256] = "";
    EXPECT_EQ(nametab_helpname(help, s("nt_obj")), 1);
    EXPECT_STREQ(help, "nt_help");
    EXPECT_EQ(nametab_helptab(s("nt_obj")), s("nt_tab"));
}

TEST_F(NameTab, a_file_with_other_names_is_listed_first_once)
{
    nametab_add(s("nt_a"), s("nt_lib.zvo"), ps_, nullptr);
    nametab_add(s("nt_b"), s("nt_lib.zvo"), s("nt_lib.zvo"), nullptr);
    nametab_add(s("nt_c"), s("nt_lib.zvo"), s("nt_lib.zvo"), nullptr);
    // The file's own entry stands ahead of nt_a, although nt_a was added first, and further
    // additions bring no second one.
    EXPECT_EQ(names_of("nt_lib.zvo"), (std::vector<std::string>{"nt_lib.zvo", "nt_a", "nt_b", "nt_c"}));
    // Index 0 is the file's own entry. Its help name is the file name, though the first addition
    // gave an empty one, and its tab is the empty symbol and not null.
    auto *own = static_cast<t_nametab_entry *>(linklist_getindex(nametab_oblist("nt_lib.zvo", nullptr), 0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->filename, s("nt_lib.zvo"));
    EXPECT_EQ(own->helpname, s("nt_lib.zvo"));
    EXPECT_EQ(own->helptab, ps_);
}

TEST_F(NameTab, indices_list_the_names_then_the_file)
{
    for (const char *name : {"nt_one", "nt_two", "nt_three"})
        nametab_add(s(name), s("nt_three.zovpat"), ps_, nullptr);
    // Three names and the file.
    EXPECT_EQ(nametab_objectcount("nt_three.zovpat"), 4);
    struct row {
        const char *file;
        long index;
        long result;
        const char *name;
    };
    // Index 3 is the place behind the names and answers the stripped file name. 4 and -1 are out
    // of range: the result is 0, yet the stripped name is still written. An unlisted file fails
    // even at index 0, although it counts 1.
    const row rows[] = {
        {"nt_three.zovpat", 0, 1, "nt_one"},  {"nt_three.zovpat", 2, 1, "nt_three"},
        {"nt_three.zovpat", 3, 1, "nt_three"}, {"nt_three.zovpat", 4, 0, "nt_three"},
        {"nt_three.zovpat", -1, 0, "nt_three"}, {"nt_unlisted.zvo", 0, 0, "nt_unlisted"},
    };
    for (const row &r : rows) {
        t_symbol *name = nullptr;
        EXPECT_EQ(nametab_objectname_index(r.file, r.index, &name), r.result) << r.file << " " << r.index;
        EXPECT_EQ(name, s(r.name)) << r.file << " " << r.index;
    }
    t_symbol *first = nullptr;
    // Answers like index 0, with the same fallback to the stripped name.
    EXPECT_EQ(nametab_objectname("nt_three.zovpat", &first), 1);
    EXPECT_EQ(first, s("nt_one"));
    EXPECT_EQ(nametab_objectname("nt_unlisted.zvo", &first), 0);
    EXPECT_EQ(first, s("nt_unlisted"));
    EXPECT_EQ(nametab_objectcount("nt_unlisted.zvo"), 1);
}

TEST_F(NameTab, strips_patcher_and_external_suffixes)
{
    struct row {
        const char *file;
        const char *stripped;
    };
    // zovhelp and zvf are not among the stripped suffixes, and a name without a suffix stays as it
    // is.
    const row rows[] = {
        {"nt_x.zvo", "nt_x"},   {"nt_x.zovpat", "nt_x"},     {"nt_x.txt", "nt_x"},
        {"nt_x.pat", "nt_x"},   {"nt_x.zovhelp", "nt_x.zovhelp"}, {"nt_x.zvf", "nt_x.zvf"},
        {"nt_x", "nt_x"},
    };
    for (const row &r : rows) {
        t_symbol *stripped = nullptr;
        // No objects are listed for these files, so the list is null, but the stripped name is
        // still delivered.
        EXPECT_EQ(nametab_oblist(r.file, &stripped), nullptr) << r.file;
        EXPECT_EQ(stripped, s(r.stripped)) << r.file;
    }
}

TEST_F(NameTab, answers_file_and_help_names)
{
    nametab_add(s("nt_known"), s("nt_known_file.zvo"), ps_, nullptr);
    nametab_add(s("nt_nameless"), ps_, ps_, nullptr);
    char file[512];
    EXPECT_EQ(nametab_filename(file, s("nt_known")), 1);
    EXPECT_STREQ(file, "nt_known_file.zvo");
    // An unknown name returns 0 and is itself copied out as the file name.
    EXPECT_EQ(nametab_filename(file, s("nt_unknown")), 0);
    EXPECT_STREQ(file, "nt_unknown");
    // 600 characters into a buffer of 512: 511 are kept, which leaves room for the terminating
    // zero.
    std::string long_name(600, 'n');
    EXPECT_EQ(nametab_filename(file, s(long_name.c_str())), 0);
    EXPECT_EQ(std::string(file), long_name.substr(0, 511));

    char help[256] = "untouched";
    EXPECT_EQ(nametab_helpname(help, s("nt_known")), 1);
    EXPECT_STREQ(help, "nt_known_file.zvo") << "the file stands in for a missing help name";
    std::strcpy(help, "untouched");
    // This entry exists but has neither help name nor file: the call reports 1 and leaves the
    // buffer alone, as the marker text shows. An unknown name, in contrast, returns 0 and empties
    // the buffer.
    EXPECT_EQ(nametab_helpname(help, s("nt_nameless")), 1);
    EXPECT_STREQ(help, "untouched");
    EXPECT_EQ(nametab_helpname(help, s("nt_unknown")), 0);
    EXPECT_STREQ(help, "");
    EXPECT_EQ(nametab_helptab(s("nt_unknown")), nullptr);
}

TEST_F(NameTab, records_sixteen_files_per_help_name)
{
    // One file more than a help name can hold: numbers 0 to 15 are kept and nt_shared_16.zvo is
    // dropped.
    for (int i = 0; i < 17; ++i) {
        std::string name = "nt_shared_" + std::to_string(i);
        nametab_add(s(name.c_str()), s((name + ".zvo").c_str()), s("nt_shared_help"), nullptr);
    }
    // Another object from a file already recorded; the count has to stay at 16.
    nametab_add(s("nt_shared_0b"), s("nt_shared_0.zvo"), s("nt_shared_help"), nullptr);
    t_nametab_filenames *files = nametab_filenames_for_helpname(s("nt_shared_help"));
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->count, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(files->names[i], s(("nt_shared_" + std::to_string(i) + ".zvo").c_str()));
    EXPECT_EQ(nametab_filenames_for_helpname(s("nt_no_such_help")), nullptr);
}

TEST_F(NameTab, only_a_given_help_name_lists_the_file)
{
    nametab_add(s("nt_helpless"), s("nt_helpless_file.zvo"), ps_, nullptr);
    nametab_add(s("nt_helpless_too"), s("nt_helpless_file2.zvo"), nullptr, nullptr);
    EXPECT_EQ(nametab_filenames_for_helpname(s("nt_helpless_file.zvo")), nullptr);
    EXPECT_EQ(nametab_filenames_for_helpname(s("nt_helpless_file2.zvo")), nullptr);
    EXPECT_EQ(nametab_filenames_for_helpname(ps_), nullptr);

    // A help name equal to the file name counts as given, so here the file is recorded.
    nametab_add(s("nt_selfhelp"), s("nt_selfhelp.zvo"), s("nt_selfhelp.zvo"), nullptr);
    t_nametab_filenames *files = nametab_filenames_for_helpname(s("nt_selfhelp.zvo"));
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->count, 1);
    EXPECT_EQ(files->names[0], s("nt_selfhelp.zvo"));
}

TEST_F(NameTab, matches_names_by_pattern_and_mode)
{
    for (const char *name : {"ntm_alpha", "ntm_alpine", "xntm_al", "ntm_beta"})
        nametab_add(s(name), s("ntm_file.zvo"), ps_, nullptr);
    struct row {
        const char *pattern;
        // 1 takes names that begin with the pattern, 2 those that contain it further in, and 0
        // both. xntm_al has ntm_al at offset 1, so it matches in modes 2 and 0 but not in 1.
        long mode;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {"ntm_al", 1, {"ntm_alpha", "ntm_alpine"}},
        {"ntm_al", 2, {"xntm_al"}},
        {"ntm_al", 0, {"ntm_alpha", "ntm_alpine", "xntm_al"}},
        {"pine", 1, {}},
        {"pine", 2, {"ntm_alpine"}},
        {"ntm_zz", 0, {}},
    };
    for (const row &r : rows) {
        long count = -1;
        t_symbol **array = nullptr;
        nametab_getmatches(r.pattern, &count, &array, r.mode);
        std::vector<std::string> got = texts_of(array, count);
        // Sorting makes the comparison independent of the order in which matches arrive.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, r.expected) << r.pattern << " " << r.mode;
        // No match means a null array, which is then passed to sysmem_freeptr as well.
        EXPECT_EQ(array == nullptr, r.expected.empty()) << r.pattern << " " << r.mode;
        sysmem_freeptr(array);
    }
    long count = 99;
    // A one-letter pattern is turned down with both outputs left alone, although the letter occurs
    // in several names; the preset count and pointer show that.
    t_symbol *sentinel[1];
    t_symbol **array = sentinel;
    nametab_getmatches("a", &count, &array, 0);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(array, sentinel);
}

TEST_F(NameTab, help_categories_collect_pairs_of_files_and_items)
{
    // Two pages for one category and a third under another, which must not show up in the result.
    nametab_definehelpnameforcategory(nullptr, s("ntc_math"), s("ntc_math.zovhelp"), s("ntc_basics"));
    nametab_definehelpnameforcategory(nullptr, s("ntc_math"), s("ntc_more.zovhelp"), s("ntc_advanced"));
    nametab_definehelpnameforcategory(nullptr, s("ntc_lists"), s("ntc_lists.zovhelp"), s("ntc_intro"));

    t_linklist *files = linklist_new();
    t_linklist *items = linklist_new();
    // Set before filling: the lists will hold shared symbols, which must survive the object_free
    // calls below.
    linklist_flags(files, CONTAINER_FLAG_DATA);
    linklist_flags(items, CONTAINER_FLAG_DATA);
    nametab_entriesforcategory(s("ntc_never_defined"), files, items);
    EXPECT_EQ(linklist_getsize(files), 0);
    EXPECT_EQ(linklist_getsize(items), 0);
    // Files and items are filled in step: entry i of one belongs to entry i of the other.
    nametab_entriesforcategory(s("ntc_math"), files, items);
    EXPECT_EQ(texts_of(files), (std::vector<std::string>{"ntc_math.zovhelp", "ntc_more.zovhelp"}));
    EXPECT_EQ(texts_of(items), (std::vector<std::string>{"ntc_basics", "ntc_advanced"}));
    object_free(files);
    object_free(items);
}

struct help_box {
    t_object ob;
};

// What the box's generalhelpname method answers; a variable, so that one box can serve the
// different rows.
t_symbol *help_box_generalhelp = nullptr;

void help_box_generalhelpname(help_box *, t_symbol **name)
{
    *name = help_box_generalhelp;
}

TEST_F(NameTab, help_for_a_box_comes_from_its_class_and_general_help_name)
{
    // A static local, so repeated runs in one process reuse the class.
    static t_class *c = [] {
        t_class *made = class_new("ntc_box", nullptr, nullptr, sizeof(help_box), nullptr, 0);
        // The cast drops the parameter types, so whoever sends the message has to pass the box and
        // a symbol pointer, as the function expects.
        class_addmethod(made, reinterpret_cast<method>(reinterpret_cast<void (*)()>(help_box_generalhelpname)),
                        "generalhelpname", ATOM_PRIVATE, 0);
        return made;
    }();
    nametab_definehelpnameforcategory(nullptr, s("ntc_boxes"), s("ntc_boxes.zovhelp"), s("ntc_box_item"));
    nametab_definehelpnameforcategory(nullptr, s("ntc_general"), s("ntc_general.zovhelp"), s("ntc_general_item"));
    // Two steps lead to a page: class name to category here, then category to file and item as
    // defined above. A box of class ntc_box thus reaches ntc_boxes.zovhelp with ntc_box_item.
    nametab_defineclassnamehelpcategory(nullptr, s("ntc_box"), s("ntc_boxes"));
    nametab_definegeneralhelpcategory(nullptr, s("ntc_generalname"), s("ntc_general"));
    auto *box = static_cast<t_object *>(object_alloc(c));

    struct row {
        t_symbol *generalhelp;
        std::vector<std::string> files;
        std::vector<std::string> items;
    };
    // Help from the class comes first, then help from the general name. A null name and a name
    // tied to no category both add nothing.
    const row rows[] = {
        {nullptr, {"ntc_boxes.zovhelp"}, {"ntc_box_item"}},
        {s("ntc_generalname"), {"ntc_boxes.zovhelp", "ntc_general.zovhelp"}, {"ntc_box_item", "ntc_general_item"}},
        {s("ntc_no_category"), {"ntc_boxes.zovhelp"}, {"ntc_box_item"}},
    };
    for (const row &r : rows) {
        help_box_generalhelp = r.generalhelp;
        long count = -1;
        t_symbol **files = nullptr;
        t_symbol **items = nullptr;
        nametab_generalhelpforbox(box, &count, &files, &items);
        EXPECT_EQ(texts_of(files, count), r.files);
        EXPECT_EQ(texts_of(items, count), r.items);
        sysmem_freeptr(files);
        sysmem_freeptr(items);
        // Either output may be left out.
        nametab_generalhelpforbox(box, &count, nullptr, nullptr);
        EXPECT_EQ(count, static_cast<long>(r.files.size()));
    }
    object_free(box);
}

// An object box and its text field, as the patcher model makes them.
struct text_field {
    t_object ob;
    // Borrowed: the string must outlive its use through the message.
    const char *text;
};

// The reported size includes the terminating zero, so "ntc_word 1 2" gives 13.
void text_field_gettextptr(text_field *x, const char **text, long *size)
{
    *text = x->text;
    *size = static_cast<long>(std::strlen(x->text)) + 1;
}

struct object_box {
    t_object ob;
    t_object *textfield;
};

struct tagged_patcher {
    t_object ob;
    t_symbol *tags;
};

TEST_F(NameTab, help_for_a_box_comes_from_its_first_word_and_its_patchers_tag)
{
    static t_class *field_class = [] {
        t_class *made = class_new("ntc_textfield", nullptr, nullptr, sizeof(text_field), nullptr, 0);
        class_addmethod(made, reinterpret_cast<method>(reinterpret_cast<void (*)()>(text_field_gettextptr)),
                        "gettextptr", ATOM_PRIVATE, 0);
        return made;
    }();
    static t_class *box_class = [] {
        t_class *made = class_new("newobj", nullptr, nullptr, sizeof(object_box), nullptr, 0);
        // The attribute exposes the member at this offset. object_box is private to this test, so
        // the text has to be reached by name: through this attribute and the field's gettextptr
        // message.
        class_addattr(made, attr_offset_new("textfield", gensym("object"), 0, nullptr, nullptr,
                                            offsetof(object_box, textfield)));
        return made;
    }();
    static t_class *patcher_class = [] {
        t_class *made = class_new("jpatcher", nullptr, nullptr, sizeof(tagged_patcher), nullptr, 0);
        class_addattr(made, attr_offset_new("tags", gensym("symbol"), 0, nullptr, nullptr,
                                            offsetof(tagged_patcher, tags)));
        return made;
    }();
    nametab_definehelpnameforcategory(nullptr, s("ntc_words"), s("ntc_words.zovhelp"), s("ntc_word_item"));
    nametab_definehelpnameforcategory(nullptr, s("ntc_tagged"), s("ntc_tagged.zovhelp"), s("ntc_tag_item"));
    // The first word and the tag are tied to separate categories, so a result shows which route
    // was taken.
    nametab_definetexthelpcategory(nullptr, s("ntc_word"), s("ntc_words"));
    nametab_definetaghelpcategory(nullptr, s("ntc_tag"), s("ntc_tagged"));

    auto *field = static_cast<text_field *>(object_alloc(field_class));
    auto *box = static_cast<object_box *>(object_alloc(box_class));
    box->textfield = &field->ob;
    // 1509 characters, to check that a long text still yields its first word.
    const std::string long_text = "ntc_word " + std::string(1500, 'x');
    struct row {
        std::string text;
        std::vector<std::string> files;
    };
    // A space or a tab ends the first word, and it has to match as a whole: ntc_wordy and an empty
    // text find nothing.
    const row rows[] = {
        {"ntc_word 1 2", {"ntc_words.zovhelp"}},
        {"ntc_word\targ", {"ntc_words.zovhelp"}},
        {long_text, {"ntc_words.zovhelp"}},
        {"ntc_wordy", {}},
        {"", {}},
    };
    for (const row &r : rows) {
        // Points into the row's string, which lives through the loop.
        field->text = r.text.c_str();
        long count = -1;
        t_symbol **files = nullptr;
        nametab_generalhelpforbox(&box->ob, &count, &files, nullptr);
        EXPECT_EQ(texts_of(files, count), r.files) << r.text.substr(0, 20);
        sysmem_freeptr(files);
    }

    auto *patcher = static_cast<tagged_patcher *>(object_alloc(patcher_class));
    // The defined tag finds its page; the empty symbol and a tag without a category give empty
    // results.
    for (t_symbol *tag : {s("ntc_tag"), ps_, s("ntc_other_tag")}) {
        patcher->tags = tag;
        long count = -1;
        t_symbol **files = nullptr;
        t_symbol **items = nullptr;
        nametab_generalhelpforbox(&patcher->ob, &count, &files, &items);
        EXPECT_EQ(texts_of(files, count),
                  tag == s("ntc_tag") ? std::vector<std::string>{"ntc_tagged.zovhelp"} : std::vector<std::string>{});
        EXPECT_EQ(texts_of(items, count),
                  tag == s("ntc_tag") ? std::vector<std::string>{"ntc_tag_item"} : std::vector<std::string>{});
        sysmem_freeptr(files);
        sysmem_freeptr(items);
    }
    object_free(patcher);
    object_free(box);
    object_free(field);
}

TEST_F(NameTab, the_finder_sorts_categories_and_classes_without_case)
{
    // Beta and beta are equal without case but stay two classes, and Beta, added first, is
    // expected first.
    for (const char *name : {"Zeta", "alpha", "Beta", "beta"})
        EXPECT_EQ(finder_symaddclass(nullptr, s("ntf_Math"), s(name)), 0);
    finder_symaddclass(nullptr, s("ntf_audio"), s("ntf_gain"));
    long count = -1;
    t_symbol **classes = nullptr;
    finder_getclasses(s("ntf_Math"), &count, &classes);
    EXPECT_EQ(texts_of(classes, count), (std::vector<std::string>{"alpha", "Beta", "beta", "Zeta"}));
    sysmem_freeptr(classes);
    // An unknown category resets both outputs, so the pointer freed above is not left in classes.
    finder_getclasses(s("ntf_unknown"), &count, &classes);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(classes, nullptr);

    console_capture console;
    finder_test();
    // Without case, ntf_audio precedes ntf_Math; by byte value the capital M would come first. The
    // expected list is complete, so a class that another test adds to the finder would break it.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"cat: ntf_audio", " ntf_gain", "cat: ntf_Math", " alpha",
                                                         " Beta", " beta", " Zeta"}));
}

// An installation from a file registers the file's other names as aliases,
// except names a loaded box class already answers to.
TEST_F(NameTab, aliases_for_the_other_names_of_an_installing_file)
{
    // Registered with capitals, so that nta_taken below collides with it only when case is
    // ignored.
    t_class *taken = class_new("NTA_Taken", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_EQ(class_register(s("box"), taken), ERR_NONE);
    messlist entry = {};
    entry.m_sym = s("nta_file");
    // Opens the installation; the class registered next is the one the file's other names will
    // stand for.
    c_setup(&entry, s("nta_file"), -1, s("nta_file.zvo"));
    t_class *c = class_new("nta_file", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_EQ(class_register(s("box"), c), ERR_NONE);
    for (const char *name : {"nta_other", "nta_taken", ""}) {
        t_nametab_entry e = {s(name), s("nta_file.zvo"), s("nta_file.zvo"), nullptr, 0};
        nametab_makealias(&e);
    }
    nametab_makealias(nullptr);
    // Closes the installation, so the lookups for the aliases come after it.
    c_install(nullptr);

    t_class *alias = class_getifloaded(s("box"), s("nta_other"));
    ASSERT_NE(alias, nullptr);
    EXPECT_NE(alias->c_flags & CLASS_FLAG_ALIAS, 0u);
    // No alias was made, and the lookup itself respects case, so the class in capitals does not
    // answer here.
    EXPECT_EQ(class_getifloaded(s("box"), s("nta_taken")), nullptr);
    EXPECT_EQ(class_getifloaded(s("box"), s("NTA_Taken")), taken);
}

TEST_F(NameTab, alias_adds_a_name_unconditionally_and_answers_the_previous_head)
{
    EXPECT_EQ(alias("ntb_nowhere"), nullptr) << "no installation is open";
    t_class *taken = class_new("NTB_Taken", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_EQ(class_register(s("box"), taken), ERR_NONE);
    messlist entry = {};
    entry.m_sym = s("ntb_file");
    c_setup(&entry, s("ntb_file"), -1, s("ntb_file.zvo"));
    t_class *c = class_new("ntb_file", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_EQ(class_register(s("box"), c), ERR_NONE);
    // Unlike nametab_makealias, this takes the name although a loaded class has it apart from
    // case.
    EXPECT_EQ(alias("ntb_taken"), nullptr) << "the list was empty";
    // Answers the head from before this addition, which is the entry for ntb_taken.
    void *head = alias("ntb_second");
    EXPECT_NE(head, nullptr);
    // With nothing to add, the current head is answered, now the entry for ntb_second; the next
    // check shows that it has moved on from the earlier one.
    EXPECT_EQ(alias(""), alias(nullptr)) << "nothing added";
    EXPECT_NE(alias(nullptr), head);
    c_install(nullptr);

    for (const char *name : {"ntb_taken", "ntb_second"}) {
        t_class *copy = class_getifloaded(s("box"), s(name));
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_NE(copy->c_flags & CLASS_FLAG_ALIAS, 0u) << name;
    }
    // The new alias differs in case and does not displace the class.
    EXPECT_EQ(class_getifloaded(s("box"), s("NTB_Taken")), taken);
    EXPECT_EQ(alias("ntb_after"), nullptr) << "the installation is closed";
}

}
