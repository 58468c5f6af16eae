// The framework's constant symbols, interned when the bundle is loaded.
#pragma once

#include "zov/types.h"

namespace orv::min {

#define ORV_MIN_SYMBOLS(X)                                                                                    \
    X(box, "box") X(nobox, "nobox") X(empty, "") X(pound_b, "#B") X(pound_d, "#D") X(pound_p, "#P")          \
    X(float, "float") X(float32, "float32") X(float64, "float64") X(getmatrix, "getmatrix") X(long, "long") \
    X(modified, "modified") X(symbol, "symbol") X(list, "list") X(bang, "bang") X(getname, "getname")       \
    X(zov, "zov") X(preset, "_preset") X(size, "size") X(time, "time") X(value, "value")                    \
    X(attr_modified, "attr_modified") X(globalsymbol_binding, "globalsymbol_binding")                        \
    X(binding, "binding") X(globalsymbol_unbinding, "globalsymbol_unbinding") X(unbinding, "unbinding")      \
    X(buffer_modified, "buffer_modified") X(surface_bg, "surface_bg") X(control_bg, "control_bg")           \
    X(control_text_bg, "control_text_bg") X(control_fg, "control_fg") X(control_fg_on, "control_fg_on")     \
    X(control_fg_off, "control_fg_off") X(control_selection, "control_selection")                            \
    X(control_zombie, "control_zombie") X(value_arc, "value_arc") X(value_bar, "value_bar")                  \
    X(active_automation, "active_automation") X(inactive_automation, "inactive_automation")                  \
    X(macro_assigned, "macro_assigned") X(contrast_frame, "contrast_frame")                                  \
    X(key_assignment, "key_assignment") X(midi_assignment, "midi_assignment")                                \
    X(macro_assignment, "macro_assignment") X(assignment_text_bg, "assignment_text_bg")                      \
    X(control_fg_zombie, "control_fg_zombie") X(value_arc_zombie, "value_arc_zombie")                        \
    X(numbox_triangle, "numbox_triangle") X(macro_title, "macro_title") X(selection, "selection")            \
    X(led_bg, "led_bg") X(meter_bg, "meter_bg") X(surface_frame, "surface_frame")                           \
    X(control_fg_off_zombie, "control_fg_off_zombie") X(control_fg_on_zombie, "control_fg_on_zombie")        \
    X(focus_frame, "focus_frame") X(dial_triangle, "dial_triangle") X(dial_fg, "dial_fg")                   \
    X(dial_needle, "dial_needle") X(dial_fg_zombie, "dial_fg_zombie")                                        \
    X(dial_needle_zombie, "dial_needle_zombie") X(control_text_zombie, "control_text_zombie")                \
    X(control_text_selection, "control_text_selection") X(control_fill_handle, "control_fill_handle")        \
    X(lcd_bg, "lcd_bg") X(lcd_frame, "lcd_frame") X(lcd_control_fg, "lcd_control_fg")                       \
    X(lcd_control_fg_alt, "lcd_control_fg_alt") X(lcd_control_fg_zombie, "lcd_control_fg_zombie")            \
    X(freeze_color, "freeze_color") X(threshold_line_color, "threshold_line_color")                          \
    X(gain_reduction_line_color, "gain_reduction_line_color") X(input_curve_color, "input_curve_color")      \
    X(input_curve_outline_color, "input_curve_outline_color") X(output_curve_color, "output_curve_color")    \
    X(output_curve_outline_color, "output_curve_outline_color")                                              \
    X(spectrum_default_color, "spectrum_default_color")                                                      \
    X(spectrum_alternative_color, "spectrum_alternative_color") X(spectrum_grid_lines, "spectrum_grid_lines") \
    X(retro_display_scale_text, "retro_display_scale_text")

#define ORV_MIN_DECLARE_SYMBOL(id, text) extern t_symbol *k_sym_##id;
ORV_MIN_SYMBOLS(ORV_MIN_DECLARE_SYMBOL)
#undef ORV_MIN_DECLARE_SYMBOL

// Interns them again when the bundle's load came before the kernel's start
// (a program that holds the framework itself): a symbol table that does
// not exist yet gives null.
void intern_symbols();
inline void ensure_symbols()
{
    if (!k_sym_empty)
        intern_symbols();
}

} // namespace orv::min
