// The text of the last message that passed through a cord, as probes and
// the message animation show it.
#include "ui/patcherview/cords/patchline_component.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>

namespace {

constexpr long shown_atoms = 10;

// Gives an empty string for no atoms or a failed conversion. The text is copied into the result
// before its buffer is freed.
juce::String text_of(long ac, t_atom *av, long flags)
{
    long size = 0;
    char *text = nullptr;
    juce::String out;
    if (ac > 0 && atom_gettext(ac, av, &size, &text, flags) == ERR_NONE && text)
        out = juce::String::fromUTF8(text);
    sysmem_freeptr(text);
    return out;
}

}

juce::String PatchlineComponent::getProbeValues(PatchlineComponent *c)
{
    t_object *line = c ? c->getObject() : nullptr;
    t_symbol *selector = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    // The answer is the truncation flag of eventprobe_getdata; the message itself comes back
    // through the three pointers, and the atoms are then this method's to free.
    const bool cut = line && object_method(line, gensym("eventprobe_getdata"), &selector, &ac, &av) != nullptr;
    if (!selector) {
        sysmem_freeptr(av);
        return juce::String::fromUTF8(str_tr("no data"));
    }
    juce::String text;
    // These selectors are implied by their values: an int message of 5 reads "5", while a message
    // "set 5" keeps its selector and reads "set 5".
    if (selector != gensym("int") && selector != gensym("float") && selector != gensym("list")) {
        t_atom s;
        atom_setsym(&s, selector);
        text = text_of(1, &s, 0);
        if (ac > 0)
            text << " ";
    }
    text << text_of(std::min(ac, shown_atoms), av, TEXTFLAG_PRECISION_LOW);
    if (cut)
        text << " ...";
    sysmem_freeptr(av);
    return text;
}
