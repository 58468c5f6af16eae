// Which drop actions a patcher offers for a drag: the first rule matching
// what is dragged decides, by the patcher's locked state and its domain.
#include "ui/editing/gui/patcher_drag.h"
#include "ui/editing/gui/snippet_drop.h"

#include "patcher/record/jpatcher_internal.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jdrag.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The selector is the only link between an offered action and the code that carries it out, so it
// has to be spelled exactly as jpatcher_drag_handlers_register adds it.
struct drop_action {
    const char *selector;
    const char *description;
    const char *extra; // handed to the handler as a symbol; null for none
};

// A rule offers its actions for a role, when its condition (if any) holds.
struct drop_rule {
    // Several rules may name the same role. Their order and their conditions then decide between
    // them, as with the two attribute rules.
    const char *role;
    std::vector<drop_action> actions;
    // Written as nullptr in the tables for no condition. Calling an empty std::function throws, so
    // run_rules tests it first.
    std::function<bool(t_object *patcher, t_object *drag)> when;
};

bool has_role(t_object *drag, const char *role)
{
    return jdrag_matchdragrole(drag, S(role), 1) != 0;
}

// Adds the actions in the order given. once selects how the handler is run: an iterated action
// gets a run and an index for each item, while one added once has to walk the items itself, as
// drag_pexo_audiofile_buffer does.
void add_actions(t_object *patcher, t_object *drag, const std::vector<drop_action> &actions, bool once = false,
                 const char *name = nullptr)
{
    for (const drop_action &a : actions) {
        // The drag fills "%s" with the first item's name when it shows the
        // label; a rule that names something else fills it here.
        std::string label = a.description;
        if (name) {
            // The text is translated while it still contains "%s" and filled in afterwards,
            // because a translation can only be found for the fixed text. snprintf cuts a longer
            // label at 2047 characters.
            char text[2048];
            std::snprintf(text, sizeof text, str_tr(a.description), name);
            label = text;
        }
        // Passed as a symbol, which drag_file_message uses as the selector of its message. Null
        // stays null, for handlers that ignore the argument.
        void *extra = a.extra ? S(a.extra) : nullptr;
        if (once)
            jdrag_add(drag, patcher, S(a.selector), label.c_str(), extra);
        else
            jdrag_add_iterated(drag, patcher, S(a.selector), label.c_str(), extra);
    }
}

// Only the first item is asked. The answer separates the two attribute rules: with getformat the
// message box can show arguments or values, without it the second rule offers the bare name.
bool answers_getformat(t_object *, t_object *drag)
{
    t_object *o = jdrag_getobject(drag, 0);
    return o && zgetfn(o, S("getformat"));
}

// The first item's name without its first character, when it names a
// registered dictionary object.
std::string dictionary_name(t_object *drag)
{
    const char *name = jdrag_getitemstring(drag, 0, 0, 0);
    if (!name || !name[0])
        return "";
    // For an item called "$prices" the name looked up is "prices". The object found under it may
    // be of another class, so the class name is compared as well before the name is accepted.
    std::string rest = name + 1;
    t_object *o = static_cast<t_object *>(object_findregistered(S("dictionary"), S(rest.c_str())));
    return o && object_classname(o) == S("dictionary") ? rest : "";
}

// The order is the priority, as run_rules stops at the first match. The attribute rule with a
// condition has to stay ahead of the one without, which would otherwise take every attribute. The
// list is built on the first call and lives until exit, so the returned reference stays valid.
const std::vector<drop_rule> &box_rules()
{
    static const std::vector<drop_rule> rules = {
        {"attribute",
         {{"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
          {"drag_attr_dollarargs", "Create a message box with this attribute", nullptr},
          {"drag_attr_values", "Create a message box with this attribute's current values", nullptr}},
         answers_getformat},
        {"attribute",
         {{"drag_attr_attrui", "Create an attrui object with this attribute", nullptr},
          {"drag_attr_noargs", "Create a message box with this attribute name", nullptr}},
         nullptr},
        {"message", {{"drag_message", "Create a message box with this message name", nullptr}}, nullptr},
        {"patcher",
         {{"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
          {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
          {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
          {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
          {"drag_patcher_open", "Open %s in a new window", nullptr}},
         nullptr},
        {"patcherdictionary", {{"drag_patcher_dictionary", "Insert the contents into the patcher", nullptr}}, nullptr},
        {"object", {{"drag_object_new", "Create a new instance of %s", nullptr}}, nullptr},
        {"prototype", {{"drag_prototype", "Create a new instance of the %s prototype", nullptr}}, nullptr},
        {"clipping", {{"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr}}, nullptr},
        {"snippetfile",
         {{"drag_snippet", "Insert the contents of %s into the patcher", nullptr}},
         [](t_object *p, t_object *d) { return jpatcher_wantsdrag_snippet(p, d) != 0; }},
        {"imagefile",
         {{"drag_image_fpic", "Create an fpic object that loads %s", nullptr},
          {"drag_image_embedded", "Create an embedded image from %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}},
         nullptr},
        {"audiofile",
         {{"drag_audiofile_sound", "Create a playlist~ object with %s", nullptr},
          {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
          {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'open %s'", "open"}},
         nullptr},
        {"pfft_patcher", {{"drag_patcher_pfft", "Create a pfft~ object with %s", nullptr}}, nullptr},
        {"poly_patcher", {{"drag_patcher_poly", "Create a poly~ object with %s", nullptr}}, nullptr},
        {"audioplugin",
         {{"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'plug %s'", "plug"}},
         nullptr},
        {"moviefile",
         {{"drag_movie_playlist", "Create a vdr.playlist object with %s", nullptr},
          {"drag_movie_qtmovie", "Create an vdr.movie object that loads %s", nullptr},
          {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}},
         nullptr},
        {"javascript",
         {{"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
          {"drag_javascript_js", "Create a js object that loads %s", nullptr}},
         nullptr},
        {"textfile",
         {{"drag_text_text", "Create a text object that loads %s", nullptr},
          {"drag_file_message", "Create a message box with 'read %s'", "read"}},
         nullptr},
        {"shader",
         {{"drag_shader_slab", "Create a vdr.gl.slab object that loads %s", nullptr},
          {"drag_shader_shader", "Create a vdr.gl.shader object that loads %s", nullptr}},
         nullptr},
        {"pass", {{"drag_pass", "Create a vdr.gl.pass object that loads %s", nullptr}}, nullptr},
        {"model", {{"drag_model", "Create a vdr.gl.model object that loads %s", nullptr}}, nullptr},
        {"material", {{"drag_material", "Create a vdr.gl.material object that loads %s", nullptr}}, nullptr},
        {"tarndsp", {{"drag_tarndsp", "Create a tarn~ object with %s", nullptr}}, nullptr},
        {"tarnvdr",
         {{"drag_tarnvdr", "Create a vdr.tarn object with %s", nullptr},
          {"drag_vdrglpix", "Create a vdr.gl.pix object with %s", nullptr}},
         nullptr},
        {"pexopat", {{"drag_pexo", "Create a pexo~ object with %s", nullptr}}, nullptr},
        {"zovfordova", {{"drag_zovfordova", "Create an zdev~ object with %s", nullptr}}, nullptr},
        {"webpage", {{"drag_webpage_veza", "Create a web browser object that loads %s", nullptr}}, nullptr},
    };
    return rules;
}

// Kept apart because box_namespace tries a registered dictionary between the two lists. A drag
// with both the imagefile and the file role gets the image actions, since box_rules() has matched
// before this list is reached.
const std::vector<drop_rule> &box_rules_after_dictionary()
{
    static const std::vector<drop_rule> rules = {
        {"folder",
         {{"drag_folder_umenu", "Create a umenu object populated with the contents of %s", nullptr},
          {"drag_folder_folder", "Create a folder object that loads %s", nullptr}},
         nullptr},
        {"file", {{"drag_file_message", "Create a message box with 'read %s'", "read"}}, nullptr},
        {"color",
         {{"drag_color_bg", "Set the background color", nullptr},
          {"drag_color_editingbg", "Set the editing background color", nullptr}},
         nullptr},
        {"url",
         {{"drag_url", "Do something with this URL", nullptr}},
         [](t_object *p, t_object *d) { return jpatcher_wantsdrag_url(p, d) != 0; }},
    };
    return rules;
}

// Runs the rules in order; a rule whose role matches but whose condition
// fails lets the next ones try.
long run_rules(t_object *patcher, t_object *drag, const std::vector<drop_rule> &rules, bool describe, bool *decided)
{
    // decided is written only on a match and never cleared, so the caller has to start it as
    // false.
    for (const drop_rule &r : rules) {
        if (!has_role(drag, r.role) || (r.when && !r.when(patcher, drag)))
            continue;
        // When only describing, the match is still reported but the drag stays unchanged.
        if (!describe)
            add_actions(patcher, drag, r.actions);
        *decided = true;
        return 1;
    }
    return 0;
}

// Tries three stages in turn: the main rules, a registered dictionary, and then the folder, file,
// color and url rules. The first stage that matches ends the search, so a drag never collects
// actions from two of them.
long box_namespace(t_object *patcher, t_object *drag, bool describe)
{
    bool decided = false;
    if (long r = run_rules(patcher, drag, box_rules(), describe, &decided); decided)
        return r;
    if (std::string name = dictionary_name(drag); !name.empty()) {
        // The label shows the dictionary's name without the item's first character. That is why
        // the name is handed over here and "%s" isn't left for the drag to fill from the item.
        if (!describe)
            add_actions(patcher, drag, {{"drag_dict_playlist", "Create a playlist object with %s", nullptr}}, false,
                        name.c_str());
        return 1;
    }
    return run_rules(patcher, drag, box_rules_after_dictionary(), describe, &decided);
}

// The object, clipping, snippetfile and url roles are tested first and each of them returns at
// once. A drag with one of these roles never reaches the tests for a particular name space, even
// when it is refused with 0.
long other_namespace(t_object *patcher, t_object *drag, t_symbol *ns, bool describe)
{
    // Gives 1 when only describing too, so a test below can return the result directly as its
    // answer.
    auto offer = [&](std::vector<drop_action> actions, bool once = false) {
        if (!describe)
            add_actions(patcher, drag, actions, once);
        return 1L;
    };
    if (has_role(drag, "object")) {
        std::string name = jdrag_getitemstring(drag, 0, 0, 0);
        // Cut the same way as in drag_object_new, so the class checked here is the one created
        // there: "in~ 1" is checked as "in~".
        name = name.substr(0, std::min(name.find(' '), static_cast<size_t>(255)));
        // The class must exist in this patcher's own name space. The box rules make no such test
        // and offer to create any object.
        if (!class_findbyname(ns, S(name.c_str())))
            return 0;
        return offer({{"drag_object_new", "Create a new instance of %s", nullptr}});
    }
    if (has_role(drag, "clipping"))
        return offer({{"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr}});
    if (has_role(drag, "snippetfile"))
        return jpatcher_wantsdrag_snippet(patcher, drag)
                   ? offer({{"drag_snippet", "Insert the contents of %s into the patcher", nullptr}})
                   : 0;
    if (has_role(drag, "url"))
        return jpatcher_wantsdrag_url(patcher, drag) ? offer({{"drag_url", "Do something with this URL", nullptr}})
                                                      : 0;
    if (ns == S("dsp.tarn"))
        return has_role(drag, "tarndsp") ? offer({{"drag_tarndsp", "Create a tarn~ object with %s", nullptr}}) : 0;
    if (ns == S("vdr.tarn"))
        return has_role(drag, "tarnvdr") ? offer({{"drag_tarnvdr", "Create a vdr.tarn object with %s", nullptr},
                                                  {"drag_vdrglpix", "Create a vdr.gl.pix object with %s", nullptr}})
                                         : 0;
    // The first matching role decides here as well: a drag that is both pexopat and audiofile
    // offers the pexo~ object and no buffer~.
    if (ns == S("pexo")) {
        if (has_role(drag, "pexopat"))
            return offer({{"drag_pexo", "Create a pexo~ object with %s", nullptr}});
        if (has_role(drag, "attribute"))
            return offer({{"drag_pexo_attrset", "Create a set object with this attribute", nullptr}});
        // Added once because the handler makes the boxes for all items itself. As an iterated
        // action it would make the complete set again for each item.
        if (has_role(drag, "audiofile"))
            return offer({{"drag_pexo_audiofile_buffer", "Create a buffer~ object with %s", nullptr}}, true);
    }
    return 0;
}

bool view_or_patcher_locked(t_jpatcher *x, t_object *view)
{
    // With a view its own lock decides and p_locked isn't looked at. Without one p_locked is all
    // there is, and jpatcher_couldacceptdrag depends on that.
    return view ? object_attr_getlong(view, _sym_locked) != 0 : x->p_locked != 0;
}

// The box that holds the patcher: its enclosing box, else the one it was
// made for.
t_object *holding_box(t_jpatcher *x)
{
    if (x->p_box)
        return x->p_box;
    // Remains null when the lookup finds no box either, so the caller has to test the result.
    t_object *box = nullptr;
    object_obex_lookup(&x->p_ob, S("#B"), &box);
    return box;
}

}

extern "C" {

long jpatcher_wantsdrag_url(t_object *, t_object *)
{
    return 0;
}

long jpatcher_acceptsdrag(t_object *patcher, t_object *drag, t_object *view)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !drag)
        return 0;
    // A nonzero p_dragstate turns the call into a pure question: the answer is the same 1 or 0,
    // but no action is added to the drag.
    const bool describe = x->p_dragstate != 0;
    // A locked patcher takes nothing but the two module roles, and this branch always returns, so
    // the name space plays no part in it.
    if (view_or_patcher_locked(x, view)) {
        if (has_role(drag, "module")) {
            if (!describe)
                add_actions(patcher, drag, {{"drag_module", "Insert the contents of %s in module mode", nullptr}});
            return 1;
        }
        if (has_role(drag, "patchermodule")) {
            if (!describe)
                add_actions(patcher, drag,
                            {{"drag_patchermodule", "Create a bpatcher with %s in module mode", nullptr}});
            return 1;
        }
        return 0;
    }
    t_symbol *ns = x->p_classnamespace;
    // No name space, an empty one and "box" all mean an ordinary patcher. The null test has to
    // come before s_name is read.
    if (!ns || ns == _sym_nothing || !ns->s_name[0] || ns == _sym_box)
        return box_namespace(patcher, drag, describe);
    return other_namespace(patcher, drag, ns, describe);
}

// Tells whether a locked patcher would take the drag if it were unlocked. One that is already
// unlocked gets 0, as does one with p_noedit or p_abstraction set.
long jpatcher_couldacceptdrag(t_object *patcher, t_object *drag)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || x->p_noedit || x->p_abstraction || !x->p_locked)
        return 0;
    t_object *box = holding_box(x);
    // Both calls must give a nonzero answer for the refusal, and the second is made only when the
    // first has agreed.
    if (box && jboxview_can_display_containingview(box) && jboxview_display_containingview(box))
        return 0;
    // Both fields are changed just for the question: p_locked at 0 gets past the lock test, and
    // p_dragstate at 1 keeps actions from being added. No return may come between here and the
    // lines that put them back, or the patcher would stay unlocked.
    const char locked = x->p_locked, state = x->p_dragstate;
    x->p_locked = 0;
    x->p_dragstate = 1;
    // The view is null on purpose of the test: given a view, jpatcher_acceptsdrag would ask that
    // view for its lock and miss the p_locked value set above.
    const long answer = jpatcher_acceptsdrag(patcher, drag, nullptr);
    x->p_locked = locked;
    x->p_dragstate = state;
    return answer;
}

}
