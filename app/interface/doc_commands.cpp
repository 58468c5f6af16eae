// Documentation pages are URL fragments ("#...") of the browser, the nobox
// class "unibrowser", made with (page, section or null, new-window flag).
// Without that class nothing opens.
#include "app/interface/doc_commands.h"

#include "app/interface/app_commands.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "objects/control/system/patcher_control.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/charset.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jinput.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstdint>
#include <cstring>
#include <string>

#ifndef ZOV_RELEASE_NOTES_URL
#define ZOV_RELEASE_NOTES_URL ""
#endif
#ifndef ZOV_SUPPORT_URL
#define ZOV_SUPPORT_URL ""
#endif
#ifndef ZOV_LEARN_URL
#define ZOV_LEARN_URL ""
#endif

// The modifier keys come with the toolkit.
#pragma weak jkeyboard_getcurrentmodifiers

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Option asks for a new window. Without the toolkit the function's address is null and the answer
// is false, as if the key were up.
bool option_held()
{
    return jkeyboard_getcurrentmodifiers && (jkeyboard_getcurrentmodifiers() & eAltKey);
}

void open_browser(t_symbol *page, t_symbol *section, bool newwindow)
{
    if (!class_findbyname(_sym_nobox, sym("unibrowser")))
        return;
    // A null page becomes the empty symbol, while a null section is passed on as it is. The flag
    // is widened to pointer size because object_new takes a variable argument list, where a bare
    // bool would travel as an int.
    if (auto *b = static_cast<t_object *>(object_new(_sym_nobox, sym("unibrowser"), page ? page : sym(""), section,
                                                     reinterpret_cast<void *>(static_cast<intptr_t>(newwindow)))))
        (void)b; // the browser owns its window and frees itself with it
}

// Gives the empty symbol and not null when there is no usable argument, so callers can read s_name
// without a test.
t_symbol *first_symbol(long argc, t_atom *argv)
{
    return argc > 0 && argv && atom_gettype(argv) == ATOM_SYMBOL ? atom_getsym(argv) : sym("");
}

void launch(t_object *x, const std::string &url)
{
    if (url.empty())
        return;
    t_atom a;
    atom_setsym(&a, sym(url.c_str()));
    object_method_typed(x, sym("launchbrowser"), 1, &a, nullptr);
}

void reference(t_object *x, t_symbol *s, long, t_atom *)
{
    // The active window comes first: if it has a reference method it gets the message name and no
    // browser is opened. With no active window, or none that understands this, the general
    // reference page opens.
    auto *window = static_cast<t_object *>(object_attr_getobj(x, sym("activewindow")));
    if (window && zgetfn(window, sym("reference"))) {
        object_method(window, sym("reference"), s);
        return;
    }
    open_browser(sym("#/reference"), sym("reference"), option_held());
}

void showlastrefpage(t_object *, t_symbol *, long, t_atom *)
{
    open_browser(sym("#/reference"), sym("reference"), option_held());
}

void userguide(t_object *, t_symbol *, long, t_atom *)
{
    open_browser(sym("#/userguide"), sym("userguide"), option_held());
}

void showuserguide(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return;
    // The argument completes the path: intro gives #/userguide/intro. A first argument that is not
    // a symbol counts as empty and gives #/userguide/ alone.
    open_browser(sym(("#/userguide/" + std::string(first_symbol(argc, argv)->s_name)).c_str()), nullptr,
                 option_held());
}

void showunibrowser(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    open_browser(first_symbol(argc, argv), nullptr, s == sym("openunibrowser") || option_held());
}

void docintro(t_object *, t_symbol *, long, t_atom *)
{
    open_browser(sym(""), nullptr, option_held());
}

// The page is named after the message itself: shortcuts opens #documentation/shortcuts.zovvig.xml.
// tut_page does the same with its own ending.
void vig_page(t_object *, t_symbol *s, long, t_atom *)
{
    open_browser(sym(("#documentation/" + std::string(s->s_name) + ".zovvig.xml").c_str()), nullptr, option_held());
}

void tut_page(t_object *, t_symbol *s, long, t_atom *)
{
    open_browser(sym(("#documentation/" + std::string(s->s_name) + ".zovtut.xml").c_str()), nullptr, option_held());
}

void doctesting(t_object *x, t_symbol *, long, t_atom *)
{
    launch(x, ZOV_RELEASE_NOTES_URL);
}

void supportpage(t_object *x, t_symbol *, long, t_atom *)
{
    launch(x, ZOV_SUPPORT_URL);
}

void learnpage(t_object *x, t_symbol *, long, t_atom *)
{
    launch(x, ZOV_LEARN_URL);
}

void nothing(t_object *, t_symbol *, long, t_atom *) {}

// The part of openhelp that runs later. An empty name leaves the choice of file to
// classname_openhelp; otherwise the file is searched for by name, so foo looks for foo.zovhelp.
void openhelp_now(t_object *, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    t_symbol *classname = atom_getsym(argv);
    t_symbol *name = argc > 1 ? atom_getsym(argv + 1) : sym("");
    if (name == sym("")) {
        classname_openhelp(classname->s_name);
        return;
    }
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s.zovhelp", name->s_name);
    short folder = 0;
    uint32_t type = 0;
    if (locatefile_extended(file, &folder, &type, nullptr, 0) != 0) {
        error("no help file found for %s", classname->s_name);
        return;
    }
    fileload_unique(file, folder, type, 1);
}

// Queues the work at low priority with both names packed as atoms. A null name becomes the empty
// symbol, which openhelp_now takes as none given.
void openhelp(t_object *x, t_symbol *classname, t_symbol *name)
{
    t_atom a[2];
    atom_setsym(a, classname);
    atom_setsym(a + 1, name ? name : sym(""));
    defer_low(x, fn_cast<method>(openhelp_now), nullptr, 2, a);
}

void showdoc(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    zov_showdoc(x, s, argc, argv);
}

// https: needs its own entry, since the text http: does not occur in it. zov_showdoc asks this
// only after the file search has failed.
bool has_scheme(const std::string &name)
{
    for (const char *scheme : {"http:", "https:", "file:", "ftp:"})
        if (name.find(scheme) != std::string::npos)
            return true;
    return false;
}

} // namespace

extern "C" {

void zov_showbrowserwindow(t_object *section, t_symbol *s, long argc, t_atom *argv)
{
    (void)section;
    open_browser(first_symbol(argc, argv), sym("lesson"), s == sym("openunibrowser") || option_held());
}

void zov_showpackagebrowser(t_symbol *package)
{
    if (!package || package == sym("")) {
        open_browser(sym(""), sym("pman"), option_held());
        return;
    }
    // URL encoding turns one byte into at most three characters, as a blank into %20. The name
    // must be shorter than MAX_PATH_CHARS, so the result and its final zero fit. A longer name, or
    // one that fails to encode, opens nothing.
    char encoded[MAX_PATH_CHARS * 3 + 1] = "";
    if (std::strlen(package->s_name) >= MAX_PATH_CHARS || charset_urlencode(package->s_name, encoded) != ERR_NONE)
        return;
    open_browser(sym(("#/store/packages/" + std::string(encoded)).c_str()), sym("pman"), option_held());
}

void zov_showonlinedocsbrowser(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    open_browser(first_symbol(argc, argv), sym("odoc"), s == sym("openunibrowser") || option_held());
}

// Tries user guide paths first, then files, then web addresses. It returns -1 for unusable
// arguments or a name that is none of these, and 0 otherwise, which does not promise that a page
// opened.
long zov_showdoc(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL) {
        error("zov showdoc needs URL/filename and optional style arg");
        return -1;
    }
    const bool newwindow = s == sym("opendoc") || option_held();
    std::string name = atom_getsym(argv)->s_name;
    // Matches only at the start of the name: /userguide/intro becomes the page #/userguide/intro,
    // with no file search.
    if (name.rfind("/userguide/", 0) == 0) {
        open_browser(sym(("#" + name).c_str()), nullptr, newwindow);
        return 0;
    }
    // The search gets a writable copy, cut to the buffer's size; name keeps the full text for the
    // page built below.
    char file[MAX_PATH_CHARS];
    strncpy_zero(file, name.c_str(), sizeof file);
    short folder = 0;
    uint32_t type = 0;
    if (locatefile_extended(file, &folder, &type, nullptr, 0) != 0) {
        if (!has_scheme(name))
            return -1;
        launch(x, name);
        return 0;
    }
    // The file was found, but without something bound to this symbol no page opens, and the answer
    // is still 0.
    if (!sym("##nesvara_docs##")->s_thing)
        return 0;
    if (argc > 2 && atom_gettype(argv + 2) == ATOM_SYMBOL)
        name += "#" + std::string(atom_getsym(argv + 2)->s_name);
    std::string page;
    // The ending is cut out of the middle so that an anchor added above survives: foo.zovref.xml
    // with the third argument bar becomes #zovobject/foo#bar. Other files keep their ending, as in
    // #documentation/foo.zovtut.xml#bar.
    if (size_t cut = name.find(".zovref.xml"); cut != std::string::npos)
        page = "#zovobject/" + name.substr(0, cut) + name.substr(cut + std::strlen(".zovref.xml"));
    else
        page = "#documentation/" + name;
    open_browser(sym(page.c_str()), nullptr, newwindow);
    return 0;
}

// Makes a locked patcher around one web box and returns it without sending vis, which zov_showweb
// does. Null when the address is null or the settings or the patcher cannot be made.
t_object *zov_makewebpatcher(t_symbol *url)
{
    if (!url)
        return nullptr;
    // The window settings are patcher attributes: they are read as a
    // settings dictionary, not as a box's text.
    t_dictionary *settings = dictionary_fromtext(
        "@defrect 50.0 50.0 600.0 700.0 @title \"Web Page\" @bgcolor 1.0 1.0 1.0 1.0 @noedit 1 @presentation 0 "
        "@workspacedisabled 1 @lefttoolbarpinned 2 @righttoolbarpinned 2 @toptoolbarpinned 2 "
        "@bottomtoolbarpinned 2");
    if (!settings)
        return nullptr;
    t_atom a;
    atom_setobj(&a, settings);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 1, &a));
    // The settings are needed only while the patcher is made, so they are freed before its result
    // is tested and on both outcomes.
    object_free(settings);
    if (!patcher)
        return nullptr;
    object_attr_setchar(patcher, sym("locked"), 1);
    // The address goes in as one symbol: in the box text a blank would
    // split it and an "@word" in it would add an attribute.
    if (t_dictionary *box =
            dictionary_fromtext("@zovclass veza @patching_rect 0.0 0.0 600.0 700.0 @scrollbars 1 @autosize 1")) {
        dictionary_appendsym(box, sym("url"), url);
        newobject_fromdictionary(patcher, box);
        object_free(box);
    }
    return patcher;
}

void zov_showweb(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL) {
        error("zov showweb needs URL/filename");
        return;
    }
    if (t_object *patcher = zov_makewebpatcher(atom_getsym(argv)))
        object_method(patcher, sym("vis"));
}

}

void zov_documentation(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    userguide(x, s, argc, argv);
}

// Some handlers act on the message name they are called by: opendoc and openunibrowser ask for a
// new window, and vig_page and tut_page turn the name into a page. Renaming a message here changes
// what it does.
void interface_adddoccommands(t_class *c)
{
    interface_addlistmessages(c, fn_cast<method>(reference), {"reference"});
    interface_addlistmessages(c, fn_cast<method>(showlastrefpage), {"showlastrefpage"});
    interface_addlistmessages(c, fn_cast<method>(userguide), {"showlastuserguidepage"});
    interface_addlistmessages(c, fn_cast<method>(showuserguide), {"showuserguide"});
    interface_addlistmessages(c, fn_cast<method>(showunibrowser), {"showunibrowser", "openunibrowser"});
    interface_addlistmessages(c, fn_cast<method>(showdoc), {"showdoc", "opendoc"});
    interface_addlistmessages(c, fn_cast<method>(zov_showweb), {"openweb"});
    interface_addlistmessages(c, fn_cast<method>(docintro), {"docintro"});
    interface_addlistmessages(c, fn_cast<method>(vig_page), {"docnew", "docdova", "shortcuts", "keycommands"});
    interface_addlistmessages(c, fn_cast<method>(tut_page), {"zovindex", "sonraindex", "vdrindex"});
    interface_addlistmessages(c, fn_cast<method>(doctesting), {"doctesting"});
    interface_addlistmessages(c, fn_cast<method>(supportpage), {"supportpage"});
    interface_addlistmessages(c, fn_cast<method>(learnpage), {"learnpage"});
    interface_addlistmessages(c, fn_cast<method>(nothing), {"showwelcomescreen", "checkforupdates"});
    // The one entry with typed arguments: a class name and an optional second symbol, so openhelp
    // takes two symbols and not a list of atoms.
    class_addmethod(c, fn_cast<method>(openhelp), "openhelp", ATOM_SYMBOL, ATOM_DEFAULT_SYMBOL, 0);
}
