/*
 * Works on the plain list of buttons and on the line's text, without touching the box or the
 * screen. Adding and deleting keep the highlighted index on the same button while others move
 * around it. The layout writes the rectangles that the hit test reads, so it has to run again
 * after the list changes.
 */
#include "ui/console/repler_shortcuts.h"

namespace {

constexpr size_t k_saved_max = 1000;

// A line shorter than the prefix compares unequal, and an empty prefix matches any line.
bool starts_with(const std::string &line, const std::string &prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0;
}

}

long repler_shortcuts_find(const repler_shortcuts &s, const std::string &name)
{
    for (size_t i = 0; i < s.list.size(); ++i)
        if (s.list[i].name == name)
            return static_cast<long>(i);
    return -1;
}

long repler_shortcuts_add(repler_shortcuts &s, const std::string &name, const std::string &text,
                          const std::string &icon, const std::string &label, bool fixed, bool saved)
{
    if (!fixed) {
        const long found = repler_shortcuts_find(s, name);
        if (found >= 0)
            return found;
    }
    repler_shortcut sc;
    sc.name = name;
    sc.text = text;
    sc.icon = icon;
    sc.label = label;
    sc.fixed = fixed;
    sc.saved = saved;
    if (fixed || s.list.empty()) {
        s.list.push_back(sc);
        return static_cast<long>(s.list.size()) - 1;
    }
    // With a and "+" in the list, a new b goes in at index 1, giving a, b, "+". A highlight on "+"
    // moves from 1 to 2 with its button, while one on a stays at 0.
    const long at = static_cast<long>(s.list.size()) - 1;
    s.list.insert(s.list.begin() + at, sc);
    if (s.highlighted >= at)
        ++s.highlighted;
    return at;
}

bool repler_shortcuts_delete(repler_shortcuts &s, const std::string &name)
{
    const long i = repler_shortcuts_find(s, name);
    if (i < 0 || s.list[static_cast<size_t>(i)].fixed)
        return false;
    // With index 3 highlighted, deleting index 1 moves the highlight to 2; deleting the
    // highlighted button itself leaves none.
    if (s.highlighted == i)
        s.highlighted = -1;
    else if (s.highlighted > i)
        --s.highlighted;
    s.list.erase(s.list.begin() + i);
    return true;
}

// Left and top edges belong to a button, right and bottom edges do not. A rectangle not yet laid
// out has no size and is never hit.
long repler_shortcuts_at(const repler_shortcuts &s, double x, double y)
{
    for (size_t i = 0; i < s.list.size(); ++i) {
        const double *r = s.list[i].rect;
        if (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3])
            return static_cast<long>(i);
    }
    return -1;
}

void repler_shortcuts_layout(repler_shortcuts &s, double w, double h,
                             const std::function<double(const std::string &)> &text_width)
{
    // With w 8 and h 20, a text button 30 wide starts at 12, an icon button after it at 54, and
    // the next at 86.
    double x = 1.5 * w;
    for (repler_shortcut &sc : s.list) {
        const double width = sc.icon.empty() ? text_width(sc.name) : h;
        sc.rect[0] = x;
        sc.rect[1] = 12;
        sc.rect[2] = width;
        sc.rect[3] = h;
        x += width + 1.5 * w;
    }
}

std::vector<std::string> repler_shortcuts_savedtexts(const repler_shortcuts &s)
{
    std::vector<std::string> out;
    for (const repler_shortcut &sc : s.list) {
        // Counts the texts collected, not the buttons passed, so unsaved buttons do not use up the
        // limit.
        if (out.size() == k_saved_max)
            break;
        if (sc.saved)
            out.push_back(sc.text);
    }
    return out;
}

std::string repler_prefix_insert(const std::string &line, const std::string &prefix)
{
    if (starts_with(line, prefix))
        return line;
    return prefix + " " + line;
}

std::string repler_prefix_remove(const std::string &line, const std::string &prefix)
{
    if (!starts_with(line, prefix))
        return line;
    size_t cut = prefix.size();
    // The size is checked first, for a line that is just the prefix. With the prefix "::a", "::a
    // bang" becomes "bang" and "::a" becomes empty; of two blanks the second stays.
    if (line.size() > prefix.size() && line[cut] == ' ')
        ++cut;
    return line.substr(cut);
}
