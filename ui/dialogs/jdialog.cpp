// The exported dialog wrappers, mostly over the shell's native dialogs.
#include "ui/dialogs/least_shell_dialogs.h"
#include "ui/dialogs/name_and_password.h"
#include "ui/dialogs/native_dialog_window.h"

#include "app/dialogs/alerts.h"
#include "app/ui/modal_editor.h"
#include "app/platform/file_panels.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jdialog.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

// The box editor window is the shell's: a program without it has no editor.
// Weak, with the type its own header gives it.
extern decltype(modal_editor_window_run) modal_editor_window_run __attribute__((weak));

namespace {

// Added to the flags of the text dialog when a toggle label is given.
constexpr long k_checkbox = 0x20;
// Size that the caller's name and password buffers must each have, ending zero included.
constexpr size_t k_credential_bytes = 512;
// The four characters packed with 'f' in the highest byte, giving 0x666f6c64.
constexpr uint32_t k_folder_type = 'f' << 24 | 'o' << 16 | 'l' << 8 | 'd';

bool suppressed()
{
    return g_zov_testing_dialogsuppress != 0;
}

// The shell hands the chosen items back as a list, which is an object.
long open_multiple(t_object **list, short start, const uint32_t *types, short count, long flags)
{
    // *list is written whatever the result, so a caller sees null when the panel hands back no
    // list. A caller that passes no list has none requested.
    linklist *chosen = nullptr;
    const short result = cocoa_utils_openmultiplefiledialog("", start, list ? &chosen : nullptr, nullptr, types, count,
                                                            flags);
    if (list)
        *list = reinterpret_cast<t_object *>(chosen);
    return result;
}

// At most size - 1 bytes and a zero, never cutting a UTF-8 character.
void copy_whole_characters(const juce::String &text, char *out, size_t size)
{
    // size must be at least 1, since size - 1 would wrap around at 0.
    const char *utf8 = text.toRawUTF8();
    size_t n = std::strlen(utf8);
    if (n > size - 1) {
        n = size - 1;
        // A byte of the form 10xxxxxx at the cut means that the cut falls inside a character, so n
        // moves back to that character's first byte, which is then dropped as well. With size 4,
        // "abé" is the bytes 61 62 c3 a9: n starts at 3, moves to 2, and "ab" is kept.
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xc0) == 0x80)
            --n;
    }
    std::memcpy(out, utf8, n);
    out[n] = '\0';
}

// Sends a message whose last argument is the place for the answer. The result is null if the
// receiver writes nothing there, and the view argument is sent only when there is one.
juce::Component *component_answer(t_object *x, const char *message, t_object *view)
{
    juce::Component *c = nullptr;
    if (view)
        object_method(x, gensym(message), view, &c);
    else
        object_method(x, gensym(message), &c);
    return c;
}

// Both buffers are read for the starting texts and written with the answer, so they must hold
// valid strings on entry. Returns 1 when the user confirms and 0 otherwise.
long name_and_password(char *name, char *password, long *remember)
{
    if (!name || !password)
        return 0;
    // The dialog edits these local copies through references. Cancelling therefore leaves the
    // caller's buffers and flag untouched.
    juce::String n = juce::String::fromUTF8(name);
    juce::String p = juce::String::fromUTF8(password);
    bool r = remember && *remember;
    // The content lives on the stack and the window does not own it; the call below returns only
    // when the modal run is over. Without a remember pointer the label is empty and no check box
    // appears.
    NameAndPasswordContentComponent content(n, p, r, remember ? "Remember Me" : "");
    const int result = NativeDialogWindow::showModalDialog("", &content, nullptr, juce::Colour(0xffe0e0e0), false,
                                                           false, false);
    // Only Connect or the Return key gives 1; Cancel, Escape and the window's close button give 0.
    if (result != 1)
        return 0;
    copy_whole_characters(n, name, k_credential_bytes);
    copy_whole_characters(p, password, k_credential_bytes);
    if (remember)
        *remember = r ? 1 : 0;
    return 1;
}

} // namespace

extern "C" {

// While dialogs are suppressed, returns 0 at once and leaves *text alone.
long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text)
{
    if (suppressed())
        return 0;
    return cocoa_utils_textdialog(prompt, deftext, nullptr, flags, text, nullptr);
}

long jdialog_showtext_withtoggle(const char *prompt, const char *deftext, const char *togglelabel, long flags,
                                 char **text, long *togglestate)
{
    if (suppressed())
        return 0;
    // The label alone turns the check box on, so callers need not pass the flag.
    if (togglelabel)
        flags |= k_checkbox;
    return cocoa_utils_textdialog(prompt, deftext, togglelabel, flags, text, togglestate);
}

// Returns 0 straight away; the choice arrives later through fn, as 1 for the first button and 0
// for anything else. fn may be null, and context is handed back untouched.
long jdialog_show2button_async(void *context, const char *title, const char *message, const char *button1,
                               const char *button2, t_jdialog_callback fn, void **component)
{
    // The colours go into the default look and feel, so later alert windows that use it show them
    // too. They are looked up on each call and so follow the current colour settings.
    auto &look = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::Colour background, off, text;
    jcolor_getjucecolors(gensym("inspector_background"), background, off);
    jcolor_getjucecolors(gensym("zovwindow_posttext"), text, off);
    look.setColour(juce::AlertWindow::backgroundColourId, background);
    look.setColour(juce::AlertWindow::textColourId, text);
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::NoIcon, juce::String::fromUTF8(title ? title : ""),
                                       juce::String::fromUTF8(message ? message : ""),
                                       juce::String::fromUTF8(button1 ? button1 : ""),
                                       juce::String::fromUTF8(button2 ? button2 : ""), nullptr,
                                       juce::ModalCallbackFunction::create([context, fn](int result) {
                                           if (fn)
                                               fn(context, result == 1 ? 1 : 0);
                                       }));
    // The box was just shown and is now the modal component, so this has to come after
    // showOkCancelBox.
    if (component)
        *component = juce::Component::getCurrentlyModalComponent();
    return 0;
}

// Ends every modal component in the program, not just a box opened by the function above.
void jdialog_cancel_async(void)
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

// Edits a box's text in a window placed by the box's component. Returns 0 when the text was
// accepted and -1 otherwise, and *outtext is written only in the first case.
long jdialog_boxeditorwindow(t_object *box, t_object *patcherview, const char *title, const char *text, long flags,
                             char **outtext)
{
    if (suppressed() || !box)
        return -1;
    t_object *view = patcherview;
    // Without a given view, the first view of the box's patcher is used; a patcher with no view
    // ends in -1.
    if (!view) {
        t_object *patcher = jbox_get_patcher(box);
        view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    }
    if (!view || !component_answer(view, "patchercomponent", nullptr))
        return -1;
    // The view knows its boxes' components.
    juce::Component *boxcomponent = component_answer(view, "boxcomponent", box);
    if (!boxcomponent)
        return -1;
    std::string edited;
    // The address of an undefined weak function is null, so it has to be tested before the call.
    // Only the lowest bit of flags is passed on.
    if (!modal_editor_window_run || !modal_editor_window_run(boxcomponent, text ? text : "", title ? title : "", flags & 1, edited))
        return -1;
    // The copy includes the ending zero and belongs to the caller, who must free it with sysmem.
    if (outtext) {
        *outtext = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(edited.size() + 1)));
        std::memcpy(*outtext, edited.c_str(), edited.size() + 1);
    }
    return 0;
}

short jdialog_getfile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list, short start,
                                   const char *, const char *prompt)
{
    if (suppressed())
        return -1;
    return cocoa_utils_openfiledialog_filetypelist(prompt, start, name, path, type, list, 0);
}

short jdialog_savefile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list, short start,
                                    const char *defaultname, const char *prompt, const char *message,
                                    char autoextension)
{
    if (suppressed())
        return -1;
    return cocoa_utils_savedialog_filetypelist(nullptr, name, path, type, list, start, defaultname, prompt, message,
                                               autoextension);
}

// Uses the open-file dialog with a last argument of 1 where jdialog_getfile_filetypelist passes 0.
// The dialog also needs places for a name and a type; both are local and dropped, so only path
// reaches the caller.
short jdialog_choosefolder(short *path, short start)
{
    if (suppressed())
        return -1;
    char name[512] = "";
    t_filetype type{};
    return cocoa_utils_openfiledialog_filetypelist("", start, name, path, &type, nullptr, 1);
}

// Each folder type adds 2 to the mode and each other type adds 1, so a list with 'fold' and one
// file type gives 3. A missing or empty list gives 5.
long jdialog_open_dialog_multi(t_object **list, short start, const uint32_t *types, short count)
{
    long mode = 0;
    for (short i = 0; types && i < count; ++i)
        mode |= types[i] == k_folder_type ? 2 : 1;
    if (!types || count <= 0)
        mode = 5;
    return open_multiple(list, start, types, count, mode);
}

long jdialog_choosefilesandfolders(t_object **list, short start)
{
    return open_multiple(list, start, nullptr, 0, 7);
}

long jdialog_getnameandpasswordandremember(char *name, char *password, long *remember)
{
    return name_and_password(name, password, remember);
}

// The null remember pointer leaves out the check box.
long jdialog_getnameandpassword(char *name, char *password)
{
    return name_and_password(name, password, nullptr);
}

}
