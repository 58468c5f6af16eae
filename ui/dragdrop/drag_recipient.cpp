/*
 * Each toolkit callback here becomes a message to one receiver object. Drags from inside the
 * program carry their drag as text in the description; dropped text is first rewritten to such a
 * description and then takes the same path, while file lists are looked up as a keyed drag. The
 * handlers fill in the receiver and reference before they send. The interest test collects the
 * actions the receiver offers, and their count later decides whether a drop is sent as "dragdrop"
 * or "dragfail". If nothing is offered on entry, a timer repeats the move message until an exit or
 * a drop stops it.
 */
#include "ui/dragdrop/drag_recipient.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "ui/clue/jclue.h"
#include "zov/charset.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/linklist.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The timer repeats at this period and keeps running even after the receiver has begun to offer
// actions.
constexpr int k_hover_interval_ms = 500;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_atom_long answer(void *r)
{
    return reinterpret_cast<t_atom_long>(r);
}

// Sends the interest questions; the drag's actions are those the receiver
// just offered. True when either answered yes.
bool ask(t_object *receiver, t_object *drag, void *reference)
{
    // A yes to the first question ends the exchange, so "couldacceptdrag" is sent only after a
    // refusal.
    if (answer(object_method(receiver, _sym_acceptsdrag, drag, reference)))
        return true;
    return answer(object_method(receiver, S("couldacceptdrag"), drag, reference)) != 0;
}

// The file's kind and the folder it is in (0 when not found).
t_symbol *file_kind(const char *name)
{
    short path = 0;
    char file[MAX_PATH_CHARS] = {};
    if (path_frompathname(name, &path, file) != 0 || !path) {
        // The parse failed or gave no folder, so the search starts again from the whole name and a
        // zero path; nothing the parse left in either is used.
        zov_dragdrop::copy_utf8(file, name, sizeof file);
        uint32_t type = 0;
        path = 0;
        locatefile_extended(file, &path, &type, nullptr, 0);
    }
    t_symbol *kind = nullptr;
    filekind_getname(file, path, &kind);
    // Callers get a symbol even when no kind was filled in, never null.
    return kind ? kind : _sym_nothing;
}

// A file on the search path, found in its own folder, drops as its bare name.
void shorten_names(t_object *drag)
{
    for (long i = 0; i < jdrag_itemcount(drag); ++i) {
        t_object *item = jdrag_getobject(drag, i);
        t_symbol *name = zov_dragdrop::item_name(item);
        short path = 0;
        char file[MAX_PATH_CHARS] = {};
        if (path_frompathname(name->s_name, &path, file) != 0) {
            path = 0;
            zov_dragdrop::copy_utf8(file, name->s_name, sizeof file);
        }
        if (!file[0])
            continue;
        char found[MAX_PATH_CHARS];
        // The search works on a copy, so whatever it does to its name buffer, the item is set to
        // the name taken from the path itself. Both buffers have the same size.
        std::strcpy(found, file);
        short foundpath = 0;
        uint32_t type = 0;
        // The folders must agree, because a bare name is resolved by search later. If /a/x.wav is
        // dropped and the search finds x.wav in /b first, the item keeps its full name; otherwise
        // the bare name would lead to the wrong file.
        if (locatefile_extended_flags(found, &foundpath, &type, nullptr, 0, 9) == 0 && foundpath == path &&
            my_object_getmethod(item, S("setname")))
            object_method(item, S("setname"), gensym(file));
    }
}

unsigned hex_value(const juce::String &text)
{
    const int at = text.indexOf("color: ");
    if (at < 0)
        return 0;
    // The marker is seven characters long, hence the 7. Reading stops at the first character that
    // is not a hex digit, and text with no digits gives 0.
    return static_cast<unsigned>(std::strtoul(text.substring(at + 7).toRawUTF8(), nullptr, 16));
}

}

t_object *getFileDrag(const juce::StringArray &files, t_symbol **key, char *isnew)
{
    // A zero byte between paths, so that different lists never join alike.
    std::string joined;
    // Without the separator, the lists {"ab", "c"} and {"a", "bc"} would both join as "abc" and
    // share one key.
    for (int i = 0; i < files.size(); ++i) {
        if (i)
            joined.push_back('\0');
        joined += files[i].toStdString();
    }
    char *digest = nullptr;
    t_symbol *k = _sym_nothing;
    // The length is passed because the joined text holds zero bytes. The key depends on the paths
    // and their order, not on what the files contain, so the same files in another order make a
    // new drag.
    if (md5_hash(joined.data(), static_cast<long>(joined.size()), &digest) == ERR_NONE && digest)
        k = gensym(digest);
    sysmem_freeptr(digest);
    if (key)
        *key = k;
    char fresh = 1;
    t_object *drag = jdrag_newhash(k, &fresh);
    if (isnew)
        *isnew = fresh;
    return drag;
}

void makeFilenames(const juce::StringArray &files, long *count, t_atom **names)
{
    // Both results are cleared first, so each early return leaves a count of 0 and a null array.
    // The real count is written last, once every atom is set.
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (files.isEmpty() || !names)
        return;
    *names = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(files.size() * sizeof(t_atom))));
    if (!*names)
        return;
    for (int i = 0; i < files.size(); ++i) {
        const juce::String &path = files[i];
        const char *text = path.toRawUTF8();
        char *composed = nullptr;
        long size = 0;
        if (zovstring_conform(text, static_cast<long>(std::strlen(text)), &composed, &size))
            text = composed;
        char cut[MAX_PATH_CHARS];
        // The text may point into the composed buffer, so it is copied out before that buffer is
        // freed.
        zov_dragdrop::copy_utf8(cut, text, sizeof cut);
        sysmem_freeptr(composed);
        char conformed[MAX_PATH_CHARS];
        // A name that cannot be conformed is kept as it was, cut to the buffer size.
        if (path_nameconform(cut, conformed, 3, 3) != 0)
            std::strcpy(conformed, cut);
        atom_setsym(*names + i, gensym(conformed));
    }
    if (count)
        *count = files.size();
}

bool DragRecipient::fillReceiver()
{
    // A receiver, once found, is kept, while the reference is read again on each call and may
    // differ between events.
    if (!receiver)
        receiver = getDragReceiver();
    if (!receiver)
        return false;
    reference = getDragReference();
    return true;
}

t_object *DragRecipient::getDrag(const juce::String &description)
{
    // A non-null result means that the receiver and reference are filled, so callers use both
    // without testing them again.
    if (!fillReceiver())
        return nullptr;
    return jdrag_fromstring(description.toRawUTF8());
}

bool DragRecipient::isInterestedInDragSource(const SourceDetails &details)
{
    t_object *drag = getDrag(details.description.toString());
    if (!drag || !my_object_getmethod(receiver, _sym_acceptsdrag))
        return false;
    // Old actions go before the question is put. What is in the list afterwards comes from this
    // receiver alone, and the drop relies on that count.
    jdrag_clearactions(drag);
    return ask(receiver, drag, reference);
}

void DragRecipient::startHover(t_object *drag, juce::Component *source)
{
    if (jdrag_actioncount(drag) > 0)
        return;
    // The source is held through a weak reference, so if the component is deleted during the
    // hover, the timer passes null instead of a stale pointer.
    hoverSource = source;
    hoveredDrag = drag;
    startTimer(k_hover_interval_ms);
}

void DragRecipient::itemDragEnter(const SourceDetails &details)
{
    t_object *drag = getDrag(details.description.toString());
    if (!drag)
        return;
    juce::Component *source = details.sourceComponent.get();
    object_method(receiver, _sym_dragenter, drag, reference, source, static_cast<t_atom_long>(details.localPosition.x),
                  static_cast<t_atom_long>(details.localPosition.y));
    startHover(drag, source);
}

void DragRecipient::dragMoveInternal(t_object *drag, juce::WeakReference<juce::Component> source, int x, int y)
{
    // The timer comes here without going through getDrag, so the receiver and reference have to be
    // filled here too.
    if (!drag || !fillReceiver())
        return;
    t_atom_long again = 0;
    object_method(receiver, _sym_dragmove, drag, reference, source.get(), static_cast<t_atom_long>(x),
                  static_cast<t_atom_long>(y), &again);
    // The receiver sets this through the pointer passed last. The old actions are cleared before
    // it is asked again, or they would be listed twice. The answer itself is not used; the action
    // count shows the outcome.
    if (again) {
        jdrag_clearactions(drag);
        object_method(receiver, _sym_acceptsdrag, drag, reference);
    }
}

void DragRecipient::itemDragMove(const SourceDetails &details)
{
    if (t_object *drag = getDrag(details.description.toString()))
        dragMoveInternal(drag, details.sourceComponent, details.localPosition.x, details.localPosition.y);
}

void DragRecipient::timerCallback()
{
    if (!hoveredDrag || !recipientComponent)
        return;
    // A timer tick brings no position, so the mouse is read in screen coordinates and converted; a
    // null source component means the screen.
    const juce::Point<int> mouse = juce::Desktop::getMousePosition();
    const juce::Point<int> local = recipientComponent->getLocalPoint(nullptr, mouse);
    dragMoveInternal(hoveredDrag, hoverSource, local.x, local.y);
}

void DragRecipient::itemDragExit(const SourceDetails &details)
{
    // The timer stops before any early return, so no hover message follows the exit.
    stopTimer();
    t_object *drag = getDrag(details.description.toString());
    if (!drag)
        return;
    object_method(receiver, _sym_dragexit, drag, reference, details.sourceComponent.get());
    jclue_clear(0, 0);
}

void DragRecipient::itemDropped(const SourceDetails &details)
{
    stopTimer();
    t_object *drag = getDrag(details.description.toString());
    if (!drag)
        return;
    if (jdrag_actioncount(drag) == 0) {
        object_method(receiver, S("dragfail"), drag, reference);
        return;
    }
    // The screen point is stored in the drag before the message goes out, so it is there while the
    // receiver handles the drop. The message itself carries the local position.
    if (recipientComponent) {
        const juce::Point<int> screen = dropPointToScreen(details.localPosition);
        jdrag_setglobalcoords(drag, screen.x, screen.y);
    }
    object_method(receiver, _sym_dragdrop, drag, reference, details.sourceComponent.get(),
                  static_cast<t_atom_long>(details.localPosition.x), static_cast<t_atom_long>(details.localPosition.y));
}

t_object *DragRecipient::fileDrag(const juce::StringArray &files)
{
    t_symbol *key = nullptr;
    char isnew = 0;
    t_object *drag = getFileDrag(files, &key, &isnew);
    // The toolkit hands over the whole list at each event. Only the first call for a list builds
    // items; later moves with the same paths get the same drag back, with its items and actions
    // intact.
    if (!isnew)
        return drag;
    filedrag_initclass();
    long count = 0;
    t_atom *names = nullptr;
    makeFilenames(files, &count, &names);
    for (long i = 0; i < count; ++i) {
        t_symbol *name = atom_getsym(names + i);
        // The drag frees its file items at its next reset.
        if (t_object *item = filedrag_new(key, name, file_kind(name->s_name)))
            zov_dragdrop::drag_append_item(zov_dragdrop::drag_cast(drag), item, nullptr, 0);
    }
    sysmem_freeptr(names);
    return drag;
}

bool DragRecipient::isInterestedInFileDrag(const juce::StringArray &files)
{
    if (!fillReceiver())
        return false;
    t_object *drag = fileDrag(files);
    t_jdrag *x = zov_dragdrop::drag_cast(drag);
    if (!x || !my_object_getmethod(receiver, _sym_acceptsdrag))
        return false;
    // A refusal gives the drag back the actions it held before.
    t_linklist *aside = x->actions;
    // The receiver answers into an empty list. On a yes the old list is freed and the new one
    // stays; on a no, anything added while asking is freed and the old list returns.
    x->actions = linklist_new();
    if (ask(receiver, drag, reference)) {
        object_free(aside);
        return true;
    }
    object_free(x->actions);
    x->actions = aside;
    return false;
}

void DragRecipient::fileDragEnter(const juce::StringArray &files, int x, int y)
{
    if (!fillReceiver())
        return;
    t_object *drag = fileDrag(files);
    object_method(receiver, _sym_dragenter, drag, reference, nullptr, static_cast<t_atom_long>(x),
                  static_cast<t_atom_long>(y));
    startHover(drag, nullptr);
}

void DragRecipient::fileDragMove(const juce::StringArray &files, int x, int y)
{
    if (fillReceiver())
        dragMoveInternal(fileDrag(files), nullptr, x, y);
}

void DragRecipient::fileDragExit(const juce::StringArray &files)
{
    stopTimer();
    if (!fillReceiver())
        return;
    object_method(receiver, _sym_dragexit, fileDrag(files), reference, nullptr);
    jclue_clear(0, 0);
}

void DragRecipient::filesDropped(const juce::StringArray &files, int x, int y)
{
    stopTimer();
    if (!fillReceiver())
        return;
    t_object *drag = fileDrag(files);
    if (jdrag_actioncount(drag) == 0) {
        object_method(receiver, S("dragfail"), drag, reference);
        return;
    }
    const juce::Point<int> at = dropPointToScreen({x, y});
    jdrag_setglobalcoords(drag, at.x, at.y);
    // Names are shortened only once the drop is certain to be delivered, and before the message,
    // so the receiver reads the short names.
    shorten_names(drag);
    // Handling the drop may delete the receiver. The watcher is made before the message and read
    // before it is freed; the exit message is sent only to a receiver that still exists. Drops
    // from inside the program send no such exit.
    t_objectdeletionwatcher *watch = objectdeletionwatcher_new(receiver);
    object_method(receiver, _sym_dragdrop, drag, reference, nullptr, static_cast<t_atom_long>(x),
                  static_cast<t_atom_long>(y));
    const bool gone = objectdeletionwatcher_wasobjectdeleted(watch);
    object_free(watch);
    if (!gone)
        fileDragExit(files);
}

juce::String DragRecipient::interpretText(const juce::String &text)
{
    if (text.startsWith("color:")) {
        const unsigned v = hex_value(text);
        // The value holds alpha, red, green and blue from the high byte down. For "color:
        // 80FF0000", shift 16 gives 0xFF, so red is 1.0; green and blue are 0; shift 24 gives
        // 0x80, so alpha is 128/255, about 0.5.
        const auto part = [v](int shift) { return static_cast<double>((v >> shift) & 0xFF) / 255.0; };
        return juce::String::fromUTF8(
            jdrag_color_tostring(_sym_nothing, 0, _sym_nothing, 0, part(16), part(8), part(0), part(24)));
    }
    return juce::String::fromUTF8(jdrag_url_tostring(text.toRawUTF8()));
}

bool DragRecipient::isInterestedInTextDrag(const juce::String &text)
{
    // The text is interpreted anew at every text event. This works because the same content gives
    // the same drag again; a fresh drag each time would lose the actions offered here before the
    // drop.
    return isInterestedInDragSource(SourceDetails(interpretText(text), nullptr, {}));
}

void DragRecipient::textDragEnter(const juce::String &text, int x, int y)
{
    itemDragEnter(SourceDetails(interpretText(text), nullptr, {x, y}));
}

void DragRecipient::textDragMove(const juce::String &text, int x, int y)
{
    itemDragMove(SourceDetails(interpretText(text), nullptr, {x, y}));
}

void DragRecipient::textDragExit(const juce::String &text)
{
    itemDragExit(SourceDetails(interpretText(text), nullptr, {}));
}

void DragRecipient::textDropped(const juce::String &text, int x, int y)
{
    itemDropped(SourceDetails(interpretText(text), nullptr, {x, y}));
}
