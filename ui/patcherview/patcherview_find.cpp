// The patcher view's find: opening the find bar for the view (or, locked,
// for its find master) and the search its queue element runs, with the
// counts the bar shows.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace patcherview_detail {

namespace {

// Both lists are owned by the view. Nulling the pointers and zeroing the counts together lets this
// run repeatedly and keeps a count from outliving its list.
void free_results(view *x)
{
    for (t_atom **list : {&x->findmatches, &x->findsubpatchermatches}) {
        if (*list)
            sysmem_freeptr(*list);
        *list = nullptr;
    }
    x->findmatchcount = x->findsubpatchercount = 0;
}

// The translated text with its one number.
template <typename N>
juce::String format(const char *key, N value)
{
    // The value goes through variable arguments, so its type must match the conversion in the key:
    // long for %ld, long long for %lld. Text beyond 255 bytes is cut off.
    char text[256];
    std::snprintf(text, sizeof text, str_tr(key), value);
    return juce::String::fromUTF8(text);
}

}

void patcherview_find(view *x)
{
    view *root = root_view(x);
    PatcherFrameComponent *f = frame(root);
    if (!f)
        return;
    t_object *master = &x->ob;
    // A locked view searches on behalf of its find master. The bar stays closed unless the master
    // exists and showfind gives back a component.
    if (x->locked) {
        juce::Component *shown = nullptr;
        if (x->findmaster)
            object_method(x->findmaster, S("showfind"), &shown);
        if (!x->findmaster || !shown)
            return;
        master = x->findmaster;
    }
    // A master that doesn't implement find_enableselectall gets select-all by default.
    const long selectall =
        zgetfn(master, S("find_enableselectall"))
            ? static_cast<long>(reinterpret_cast<t_atom_long>(object_method(master, S("find_enableselectall"))))
            : 1;
    f->setFindVisible(true, selectall != 0);
    x->findshownunlocked = 1;
    if (x->locked)
        x->findshownlocked = 1;
    f->setFindMaster(master);
}

// Hands out a new buffer that the caller must release with sysmem_freeptr. Without a frame it
// holds an empty string; if the allocation fails, *text is null.
void patcherview_getfindtext(view *x, char **text)
{
    if (!text)
        return;
    const PatcherFrameComponent *f = any_frame(x);
    const std::string s = f ? f->getFindText().toStdString() : std::string();
    *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(s.size() + 1)));
    if (*text)
        std::memcpy(*text, s.c_str(), s.size() + 1);
}

void patcherview_findqfn(view *x)
{
    if (x->locked || !x->patcher)
        return;
    char *text = nullptr;
    patcherview_getfindtext(x, &text);
    PatcherFrameComponent *f = any_frame(x);
    const long flags = f ? static_cast<long>(f->getFindFlags()) : 0;
    // The old lists must go before the search writes new pointers over them, or they would leak.
    // The index is reset with them, since it would refer to a list that is gone.
    free_results(x);
    x->findindex = -1;
    object_method(x->patcher, S("find"), text ? text : const_cast<char *>(""), reinterpret_cast<void *>(flags),
                  &x->findmatchcount, &x->findmatches, &x->findsubpatchercount, &x->findsubpatchermatches);
    if (text)
        sysmem_freeptr(text);
    if (!f)
        return;
    f->setFindEnablement(x->findmatchcount != 0);
    char first[256];
    // One match reads "1 match", while 0 or 5 read "0 matches" and "5 matches", before
    // translation.
    std::snprintf(first, sizeof first, "%ld %s", x->findmatchcount,
                  str_tr(x->findmatchcount == 1 ? "match" : "matches"));
    f->setFindResult1Text(juce::String::fromUTF8(first));
    // A single subpatcher shows its own number of matches, taken from the second atom of the list.
    // Three subpatchers show "(3 subpatchers have matches)", and none clears the text.
    if (x->findsubpatchercount == 1 && x->findsubpatchermatches)
        f->setFindResult2Text(format("(%lld in a subpatcher)", static_cast<long long>(atom_getlong(x->findsubpatchermatches + 1))));
    else if (x->findsubpatchercount > 1)
        f->setFindResult2Text(format("(%ld subpatchers have matches)", x->findsubpatchercount));
    else
        f->setFindResult2Text({});
}

}
