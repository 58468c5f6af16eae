// The shortcut buttons of a command line: an ordered list whose "+" button
// stays last, at most one highlighted, and the prefix each puts in front of
// the line.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct repler_shortcut {
    std::string name;  // shown text of a text button; the key it is found by
    std::string label; // hint text
    std::string text;  // the prefix, and what is saved
    std::string icon;  // SVG icon name; empty for a text button
    bool visible = true;
    bool fixed = false; // cannot be deleted
    bool saved = false;
    double rect[4] = {}; // x, y, width, height inside the box
};

struct repler_shortcuts {
    std::vector<repler_shortcut> list;
    long highlighted = -1; // index into list, or -1
};

// Index of the first shortcut named so, or -1.
long repler_shortcuts_find(const repler_shortcuts &s, const std::string &name);

// A shortcut that is not fixed and whose name exists is that one. A fixed
// one is appended; any other goes before the last one. Answers its index.
long repler_shortcuts_add(repler_shortcuts &s, const std::string &name, const std::string &text,
                          const std::string &icon, const std::string &label, bool fixed, bool saved);

// Deletes the first shortcut of that name unless it is fixed; true when deleted.
bool repler_shortcuts_delete(repler_shortcuts &s, const std::string &name);

// Index of the first shortcut whose rectangle holds the point, or -1.
long repler_shortcuts_at(const repler_shortcuts &s, double x, double y);

// Lays the buttons out left to right: em width w and height h of the button
// font; text_width measures a text button's name.
void repler_shortcuts_layout(repler_shortcuts &s, double w, double h,
                             const std::function<double(const std::string &)> &text_width);

// The texts of the saved shortcuts in list order, at most 1,000.
std::vector<std::string> repler_shortcuts_savedtexts(const repler_shortcuts &s);

// The line with the prefix put in front ("prefix " + line) unless it already
// starts with it.
std::string repler_prefix_insert(const std::string &line, const std::string &prefix);
// The line without a leading prefix and the one blank after it.
std::string repler_prefix_remove(const std::string &line, const std::string &prefix);
