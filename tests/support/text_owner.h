// An owner for text documents: it answers every document hook, records
// each call as "hook detail", and keeps a stand-in patcher under "#P" whose
// "dirty" attribute the document sets.
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "ui/text/jed_window.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zov_test {

// The attribute is bound to dirty by offset, without getter or setter, so what a document sets can
// be read straight from the struct.
struct text_patcher {
    t_object ob;
    char dirty;
};

// The two vectors and the patcher belong to the owner and go in text_owner_free. The answers are
// plain fields, so a test can change them between calls.
struct text_owner {
    t_object ob;
    void *obex;
    std::vector<std::string> *calls;
    std::vector<const char *> *suffixes; // "textfile_extensions"
    short didread_answer;
    short okclose_answer; // -1 leaves the document's answer
    short edcansave_answer;
    short edsave_answer;
    text_patcher *patcher;
};

// The hooks that record do so before they answer, which keeps the entries in the order the calls
// came in.
inline void text_owner_record(text_owner *x, const std::string &call)
{
    x->calls->push_back(call);
}

inline short text_owner_didread(text_owner *x, t_object *doc)
{
    const char *text = textfile_gettext(doc);
    text_owner_record(x, std::string("didread ") + (text ? text : "(null)"));
    return x->didread_answer;
}

// The answer is passed in and out. The entry shows the value that came in, before any override:
// with 0 coming in and okclose_answer at 2, "okclose 0" is recorded and 2 is handed back.
inline void text_owner_okclose(text_owner *x, t_object *, char *, short *answer)
{
    text_owner_record(x, "okclose " + std::to_string(*answer));
    if (x->okclose_answer >= 0)
        *answer = x->okclose_answer;
}

inline short text_owner_edcansave(text_owner *x, t_object *, t_handle, long, const char *name, short)
{
    text_owner_record(x, std::string("edcansave ") + (name ? name : "(null)"));
    return x->edcansave_answer;
}

// The length comes before the name, so 12 characters for a.js are recorded as "edsave 12 a.js".
// The text itself is not looked at.
inline short text_owner_edsave(text_owner *x, t_handle, long length, const char *name, short)
{
    text_owner_record(x, "edsave " + std::to_string(length) + " " + (name ? name : "(null)"));
    return x->edsave_answer;
}

inline long text_owner_getfiletypelist(text_owner *x, void *)
{
    text_owner_record(x, "getfiletypelist");
    return 1;
}

inline void text_owner_eddidsave(text_owner *x, short, const char *name)
{
    text_owner_record(x, std::string("eddidsave ") + name);
}

inline long text_owner_edclose(text_owner *x, void *, void *)
{
    text_owner_record(x, "edclose");
    return 0;
}

// Hands out the vector's own storage, not a copy: the list holds only until suffixes changes or
// the owner is freed. Unlike the other hooks, this one leaves no entry in calls.
inline void text_owner_extensions(text_owner *x, t_object *, long *count, const char ***list)
{
    *count = static_cast<long>(x->suffixes->size());
    *list = x->suffixes->data();
}

// Runs as the class's free method from object_free. No hook may run afterwards, since recording
// writes to calls.
inline void text_owner_free(text_owner *x)
{
    delete x->calls;
    delete x->suffixes;
    object_free(x->patcher);
}

inline t_class *text_patcher_class()
{
    static t_class *c = [] {
        t_class *k = class_new("i21textpatcher", nullptr, nullptr, sizeof(text_patcher), nullptr, 0);
        class_addattr(k, attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr, offsetof(text_patcher, dirty)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A new owner (free it with object_free).
inline text_owner *text_owner_new()
{
    static t_class *c = [] {
        t_class *k = class_new("i21textowner", nullptr, fn_cast<method>(text_owner_free), sizeof(text_owner),
                               nullptr, 0);
        // Tells the class where the obex pointer lies, which storing the patcher under "#P" relies
        // on.
        class_obexoffset_set(k, offsetof(text_owner, obex));
        class_addmethod(k, fn_cast<method>(text_owner_didread), "textfile_didread", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_okclose), "textfile_okclose", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_edcansave), "textfile_edcansave", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_edsave), "textfile_edsave", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_eddidsave), "textfile_eddidsave", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_getfiletypelist), "getfiletypelist", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_edclose), "textfile_edclose", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(text_owner_extensions), "textfile_extensions", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<text_owner *>(object_alloc(c));
    x->calls = new std::vector<std::string>;
    x->suffixes = new std::vector<const char *>;
    // Has to be set to -1 explicitly, because 0 already counts as an answer and would replace the
    // document's own.
    x->okclose_answer = -1;
    x->edcansave_answer = 1;
    x->patcher = static_cast<text_patcher *>(object_alloc(text_patcher_class()));
    object_obex_store(x, gensym("#P"), &x->patcher->ob);
    return x;
}

// Starts the kernel with the document and editor classes, in one HOME for
// the program (the temporary folder is set up once a run).
inline void text_documents_init()
{
    kernel_init();
    // Created before the two classes are set up, so HOME already points into the temporary folder
    // when they start. Being static, it lasts until the program ends; later calls reuse it but run
    // both class setups again.
    static temp_home home;
    textfile_initclass();
    jed_initclass();
}

// The text an editor answers to "gettext", "(null)" without one.
inline std::string editor_text(t_object *editor)
{
    // Stays null when the editor does not fill it in, which gives "(null)". The text is copied
    // into a string before its buffer is freed.
    char *text = nullptr;
    object_method(editor, gensym("gettext"), &text);
    std::string out = text ? text : "(null)";
    sysmem_freeptr(text);
    return out;
}

// Documents of one owner, freed with it at the end of each test.
class text_document_test : public testing::Test {
protected:
    static void SetUpTestSuite() { text_documents_init(); }
    void TearDown() override
    {
        // Documents go before the owner, because they were made with a pointer to it and its hooks
        // need the vectors it deletes. A test that frees a document itself must also take it out
        // of docs, or it is freed twice here.
        for (t_object *d : docs)
            object_free(d);
        object_free(owner);
    }
    // Syntax "js"; null file name and name are passed as null.
    t_object *make(const char *filename, const char *name = nullptr, t_dictionary *d = nullptr, long flags = 0)
    {
        t_object *doc = textfile_new(&owner->ob, filename ? gensym(filename) : nullptr, gensym("js"),
                                     name ? gensym(name) : nullptr, d, flags);
        // A document that could not be made is returned as null and not kept, so TearDown sees
        // only real ones.
        if (doc)
            docs.push_back(doc);
        return doc;
    }

    // GoogleTest builds the fixture anew for each test, after SetUpTestSuite, so the kernel is
    // running by now and every test starts with an empty call record.
    text_owner *owner = text_owner_new();
    std::vector<t_object *> docs;
};

}
