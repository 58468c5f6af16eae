/*
 * Turns parameter values into text for display or editing, and typed text back into numbers. For
 * display, the linear value is clamped, mapped to its real value, formatted by unit style and,
 * where custom units are set, passed through them. Edit text comes from the owner's own method if
 * it has one, else from the same steps without units. One way back reads a plain number and
 * returns a clamped linear value; the other understands units and item names and gives the number
 * as typed. Text lands in the record's display_buffer unless the caller asks for a buffer, so a
 * later call overwrites it.
 */
#include "parameters/text/param_text.h"

#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "parameters/text/param_utils.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The formatters are told only this size, so display_buffer must hold at least as many bytes.
constexpr size_t kTextSize = 256;
constexpr int kStyleInt = 0;
constexpr int kStyleFloat = 1;
// Styles 9 and 10 have no number format of their own: effective_style swaps them for one that fits
// the parameter type.
constexpr int kStyleCustom = 9;
constexpr int kStyleNative = 10;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

int effective_style(const t_param_object *x)
{
    if (x->parameter_type == PARAM_TYPE_ENUM)
        return kStyleNative;
    int style = x->parameter_unitstyle;
    // An integer parameter with style 9 is formatted as style 0. The result no longer says that
    // custom units apply, so callers that need to know test parameter_unitstyle itself.
    if (style != kStyleCustom && style != kStyleNative)
        return style;
    switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
        return kStyleFloat;
    case PARAM_TYPE_INT:
        return kStyleInt;
    default:
        return kStyleNative;
    }
}

double shown_value(const t_param_object *x, double linear)
{
    double lo = param_object_parameter_do_mmin_get(x);
    double hi = param_object_parameter_do_mmax_get(x);
    // The clamp comes before the mapping, in linear terms. A NaN fails both comparisons and comes
    // out as lo.
    return param_object_linear2real(x, std::max(lo, std::min(linear, hi)));
}

// Truncated toward zero within what a 32-bit integer holds (typed text may
// say -inf or more digits than that).
double truncated32(double v)
{
    // Without this test NaN would pass through the clamp as -2147483648, because comparisons with
    // it are false.
    if (std::isnan(v))
        return 0;
    // Clamping first keeps the result within range: -3.7 gives -3, and 1e12 gives 2147483647.
    return std::trunc(std::max(-2147483648.0, std::min(v, 2147483647.0)));
}

void native_error(const t_param_object *x)
{
    object_error(x->owner, "error in native unit style resolution");
}

// "%.2f unit" below 10, "%.1f" below 100, "%.0f" below 1,000; above, the
// value in thousands with the larger unit.
void scaled(char *out, double v, const char *unit, const char *thousands)
{
    // The magnitude before rounding picks the format, so negative values scale alike: 1500 with
    // "Hz" and "kHz" gives "1.50 kHz", -1500 gives "-1.50 kHz", and 9.999 gives "10.00 Hz".
    double a = std::fabs(v);
    if (a < 10)
        std::snprintf(out, kTextSize, "%.2f %s", v, unit);
    else if (a < 100)
        std::snprintf(out, kTextSize, "%.1f %s", v, unit);
    else if (a < 1000)
        std::snprintf(out, kTextSize, "%.0f %s", v, unit);
    else if (a < 10000)
        std::snprintf(out, kTextSize, "%.2f %s", v / 1000, thousands);
    else
        std::snprintf(out, kTextSize, "%.1f %s", v / 1000, thousands);
}

void enum_item(const t_param_object *x, double v, char *out)
{
    long i = static_cast<long>(param_round(v));
    // An index outside the items, or a record without items, leaves the text empty.
    out[0] = 0;
    if (i < 0 || i >= x->enum_count || !x->enum_items)
        return;
    const t_atom *a = &x->enum_items[i];
    if (atom_gettype(a) == ATOM_SYMBOL)
        std::snprintf(out, kTextSize, "%s", atom_getsym(a)->s_name);
    else
        std::snprintf(out, kTextSize, "%s", param_atom_symbol(a, kTextSize - 1)->s_name);
}

void format_display(const t_param_object *x, double v, int style, char *out)
{
    switch (style) {
    case 0:
        std::snprintf(out, kTextSize, "%ld", static_cast<long>(param_round(v)));
        break;
    case 1:
        std::snprintf(out, kTextSize, "%.2f", v);
        break;
    case 2:
        scaled(out, v, "ms", "s");
        break;
    case 3:
        scaled(out, v, "Hz", "kHz");
        break;
    case 4:
        // The order of the tests matters: -6 gives "-6.0 dB", -12.4 gives "-12 dB", and -70 or
        // less falls through to "-inf dB".
        if (std::fabs(v) < 10)
            std::snprintf(out, kTextSize, "%.1f dB", v);
        else if (v > -70)
            std::snprintf(out, kTextSize, "%.0f dB", v);
        else
            std::snprintf(out, kTextSize, "-inf dB");
        break;
    case 5:
        if (x->parameter_type == PARAM_TYPE_INT)
            std::snprintf(out, kTextSize, "%ld %%", static_cast<long>(v));
        else if (std::fabs(v) < 10)
            std::snprintf(out, kTextSize, "%.2f %%", v);
        else if (std::fabs(v) < 100)
            std::snprintf(out, kTextSize, "%.1f %%", v);
        else
            std::snprintf(out, kTextSize, "%.0f %%", v);
        break;
    case 6: {
        // Adding 0.5 to the magnitude before the cast rounds both sides alike: -12.6 gives "13L",
        // 12.6 gives "13R", and 0.4 gives "C".
        long n = static_cast<long>(std::fabs(v) + 0.5);
        if (n == 0)
            std::snprintf(out, kTextSize, "C");
        else if (v < 0)
            std::snprintf(out, kTextSize, "%ldL", n);
        else
            std::snprintf(out, kTextSize, "%ldR", static_cast<long>(v + 0.5));
        break;
    }
    case 7:
        // The cast drops the fraction toward zero, so the half is subtracted below zero and added
        // above: -2.6 becomes -3.1 and then "-3 st", 2.5 becomes "+3 st".
        if (v < 0)
            std::snprintf(out, kTextSize, "%ld st", static_cast<long>(v - 0.5));
        else if (v == 0)
            std::snprintf(out, kTextSize, "0 st");
        else
            std::snprintf(out, kTextSize, "+%ld st", static_cast<long>(v + 0.5));
        break;
    case 8:
        param_utils_parameter_cnote2str(static_cast<long>(param_round(v)), out, kTextSize, 0);
        break;
    default:
        if (x->parameter_type == PARAM_TYPE_ENUM)
            enum_item(x, v, out);
        else
            native_error(x);
        break;
    }
}

// The units text as a "sprintf" format: each of its arguments takes the
// text so far (a symbol), the value (a float) or the rounded value (an
// integer). Without the class or its arguments the units are appended.
void apply_custom_units(const t_param_object *x, double v, char *out)
{
    // The caller has checked that the units are neither null nor empty.
    t_atom units;
    atom_setsym(&units, x->parameter_units);
    auto *formatter = static_cast<t_object *>(object_new_typed(_sym_box, sym("sprintf"), 1, &units));
    long ac = 0;
    t_atom *av = nullptr;
    if (formatter)
        object_method(formatter, sym("getargs"), &ac, &av);
    if (!formatter || ac <= 0 || !av) {
        // Here "12" with the units "bpm" becomes "12 bpm", cut off where the buffer ends.
        size_t used = std::strlen(out);
        std::snprintf(out + used, kTextSize - used, " %s", x->parameter_units->s_name);
    } else {
        // The text so far is kept as a symbol, since out is overwritten further down while the
        // arguments still need it.
        t_symbol *so_far = sym(out);
        for (long i = 0; i < ac; ++i) {
            // The type an argument already has tells what its slot expects. For the value 2.6 a
            // float slot gets 2.6 and an integer slot gets 3.
            if (atom_gettype(&av[i]) == ATOM_SYMBOL)
                atom_setsym(&av[i], so_far);
            else if (atom_gettype(&av[i]) == ATOM_FLOAT)
                atom_setfloat(&av[i], v);
            else if (atom_gettype(&av[i]) == ATOM_LONG)
                atom_setlong(&av[i], static_cast<t_atom_long>(param_round(v)));
        }
        // Zero-filled, so an "eval" that writes nothing gives empty text. It is longer than out,
        // so the copy of a fixed 255 bytes stays inside it; the last byte of out is then set to
        // end the text.
        std::vector<char> buffer(4096, 0);
        object_method(formatter, sym("eval"), buffer.data(), ac, av);
        std::memcpy(out, buffer.data(), kTextSize - 1);
        out[kTextSize - 1] = 0;
    }
    // The arguments are released here on both paths, also when the count was zero.
    if (av)
        sysmem_freeptr(av);
    if (formatter)
        object_free(formatter);
}

void format_edit(const t_param_object *x, double v, int style, char *out)
{
    // Keeps the base unit at any size: 1500 Hz, displayed as "1.50 kHz", is edited as "1500".
    auto ranged = [&] {
        if (std::fabs(v) < 10)
            std::snprintf(out, kTextSize, "%.2f", v);
        else if (std::fabs(v) < 100)
            std::snprintf(out, kTextSize, "%.1f", v);
        else
            std::snprintf(out, kTextSize, "%ld", static_cast<long>(param_round(v)));
    };
    switch (style) {
    // These are edited as signed whole numbers, so a value displayed as "13L" is edited as "-13".
    case 0:
    case 6:
    case 7:
    case 8:
        std::snprintf(out, kTextSize, "%ld", static_cast<long>(param_round(v)));
        break;
    case 1:
        std::snprintf(out, kTextSize, "%.2f", v);
        break;
    case 4:
        // Where the display says "-inf dB" the edit text is a number, "-140". Read back by
        // value_get_editstring, it is clamped to the lower bound if that is higher, so a range
        // starting at -70 gives -70.
        if (std::fabs(v) < 10)
            std::snprintf(out, kTextSize, "%.1f", v);
        else if (v > -70)
            std::snprintf(out, kTextSize, "%ld", static_cast<long>(param_round(v)));
        else
            std::snprintf(out, kTextSize, "-140");
        break;
    case 5:
        if (x->parameter_type == PARAM_TYPE_INT)
            std::snprintf(out, kTextSize, "%ld", static_cast<long>(v));
        else
            ranged();
        break;
    case kStyleNative:
        if (x->parameter_type == PARAM_TYPE_ENUM)
            std::snprintf(out, kTextSize, "%ld", static_cast<long>(param_round(v)));
        else
            native_error(x);
        break;
    default: // 2 and 3, and styles without a format of their own
        ranged();
        break;
    }
}

} // namespace

// With text given, the result is a new buffer that nothing here frees, so it passes to the caller.
// With text null the result is the record's own buffer, or a constant empty string without a
// record.
const char *param_object_parameter_string_get(t_param_object *x, char **text, double linear)
{
    char *out = x ? x->display_buffer : nullptr;
    if (text) {
        // A fresh buffer holds no text yet, also when nothing is written into it.
        out = static_cast<char *>(sysmem_newptrclear(kTextSize));
        *text = out;
        if (!out)
            return "";
    }
    if (!x || !x->owner) {
        if (out)
            out[0] = 0;
        return out ? out : "";
    }
    double v = shown_value(x, linear);
    format_display(x, v, effective_style(x), out);
    // Tests the stored style, because effective_style has already replaced style 9. An enum item's
    // text gets the custom units too.
    if (x->parameter_unitstyle == kStyleCustom && x->parameter_units && x->parameter_units->s_name[0])
        apply_custom_units(x, v, out);
    return out;
}

const char *param_object_parameter_editstring_get(t_param_object *x, double linear)
{
    if (!x)
        return "";
    if (!x->owner) {
        x->display_buffer[0] = 0;
        return x->display_buffer;
    }
    using edit_fn = void (*)(t_object *, char *, long, double);
    // The owner's method gets the linear value as it came, neither clamped nor mapped, and must
    // have exactly the signature of edit_fn.
    if (method m = zgetfn(x->owner, sym("valuetoeditstring"))) {
        fn_cast<edit_fn>(m)(x->owner, x->display_buffer, static_cast<long>(kTextSize), linear);
        return x->display_buffer;
    }
    format_edit(x, shown_value(x, linear), effective_style(x), x->display_buffer);
    return x->display_buffer;
}

double param_object_parameter_value_get_editstring(t_param_object *x, const char *text)
{
    double v = 0;
    // Only a leading number is read, so "12 Hz" gives 12. Text without one returns 0 before the
    // range is looked at.
    if (!x || !x->owner || !text || std::sscanf(text, "%lf", &v) != 1)
        return 0;
    double lo = param_object_parameter_do_mmin_get(x);
    double hi = param_object_parameter_do_mmax_get(x);
    // The typed number is a real value: it is clamped first, then mapped to linear, and rounded
    // last unless the type is float. For an integer range of 0 to 127 with exponent 1, "130" gives
    // 127.
    v = std::max(lo, std::min(v, hi));
    if (x->parameter_exponent != 1)
        v = param_object_real2linear(x, v);
    return x->parameter_type == PARAM_TYPE_FLOAT ? v : param_round(v);
}

extern "C" {

t_zov_err object_parameter_string_get(t_object *owner, char **text, double value)
{
    if (!owner || !object_attr_getlong(owner, sym("parameter_enable")))
        return ERR_FAILED;
    // An enabled owner without a record still returns ERR_NONE, and *text keeps what the caller
    // put there.
    if (t_param_object *x = param_record_of(owner))
        param_object_parameter_string_get(x, text, value);
    return ERR_NONE;
}

// Unlike param_object_parameter_value_get_editstring, this neither clamps the number to the range
// nor maps it to linear.
t_zov_err object_parameter_stringtovalue(t_object *owner, double *value, const char *text)
{
    if (!owner || !object_attr_getlong(owner, sym("parameter_enable")))
        return ERR_FAILED;
    t_param_object *x = param_record_of(owner);
    if (!x || !value)
        return ERR_NONE;
    const char *typed = text ? text : "";
    if (x->parameter_type == PARAM_TYPE_ENUM) {
        *value = -1.0;
        // The match is exact, with case. The first of two equal items wins, and text that matches
        // no item leaves -1.
        for (t_atom_long i = 0; i < x->enum_count; ++i) {
            const t_atom *a = &x->enum_items[i];
            const char *item = atom_gettype(a) == ATOM_SYMBOL ? atom_getsym(a)->s_name
                                                              : param_atom_symbol(a, kTextSize - 1)->s_name;
            if (!std::strcmp(item, typed)) {
                *value = static_cast<double>(i);
                break;
            }
        }
        return ERR_NONE;
    }
    int style = x->parameter_unitstyle;
    bool native = style == kStyleCustom || style == kStyleNative;
    double number = 0;
    // Room for three letters and the closing zero, as "KHZ", the longest unit compared below,
    // needs.
    char unit[4] = {0};
    // Float parameters in style 9 or 10 take the number alone; the unit is read but not used.
    if (native && x->parameter_type == PARAM_TYPE_FLOAT) {
        param_utils_get_value_and_unit(typed, &number, unit);
        *value = number;
        return ERR_NONE;
    }
    if (native && x->parameter_type == PARAM_TYPE_INT)
        style = kStyleInt;
    else if (style == 8) {
        *value = static_cast<double>(param_utils_parameter_note2num(typed));
        return ERR_NONE;
    } else
        style = effective_style(x);
    param_utils_get_value_and_unit(typed, &number, unit);
    switch (style) {
    case 0:
        *value = truncated32(number);
        break;
    // Undoes the display's scaling: 1.5 with the unit "S" gives 1500, while any other unit leaves
    // 1.5. Style 3 does the same with "KHZ".
    case 2:
        *value = !std::strcmp(unit, "S") ? number * 1000 : number;
        break;
    case 3:
        *value = !std::strcmp(unit, "KHZ") ? number * 1000 : number;
        break;
    case 6:
        // The letter decides the side and a typed sign is dropped: "13L" gives -13 and "13R" gives
        // 13. Without a letter the number keeps its own sign.
        if (!std::strcmp(unit, "L"))
            *value = -truncated32(std::fabs(number) + 0.5);
        else if (!std::strcmp(unit, "R"))
            *value = std::fabs(number);
        else
            *value = number;
        break;
    // Enum, float and integer parameters have left this path by now, so just a type that is none
    // of these gets here with style 9 or 10.
    case kStyleNative:
        native_error(x);
        *value = number;
        break;
    // Styles such as 1, 4, 5 and 7 have no larger unit to scale from, so the number is taken as
    // read.
    default:
        *value = number;
        break;
    }
    return ERR_NONE;
}

}
