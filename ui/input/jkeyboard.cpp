// The program's modifier bits, key codes and characters from the toolkit's.
// Linux has no command key: the program's command is Ctrl and its control
// is Super, which our build of the toolkit reports in the flag it keeps for
// command on other systems (8), as it reports caps lock in 1024.
#include "ui/input/keyboard_conversion.h"

#include "zov/jinput.h"

#include <array>
#include <utility>

namespace {

// The toolkit's raw flag bits by name. The two conversions below test or set them singly, so a
// toolkit that numbers its flags differently must be matched here.
constexpr long juce_shift = 1;
constexpr long juce_ctrl = 2;
constexpr long juce_alt = 4;
constexpr long juce_super = juce::ModifierKeys::superModifier;
// These three bits have the same value in the program and in the toolkit, so both conversions copy
// them with one mask.
constexpr long juce_buttons = 16 | 32 | 64;
// Also one of juce_buttons: a right press therefore arrives as bit 32 and, besides, as ePopupMenu.
constexpr long juce_right = 32;
constexpr long juce_capslock = juce::ModifierKeys::capsLockModifier;

// The range is given in program bits; the toolkit's bit is one place higher. Program 1024 pairs
// with toolkit 2048 and program 16384 with 32768, so the toolkit's 1024, caps lock, stays outside
// the range.
constexpr long passed_through_first = 1024; // program bits 1024 .. 16384
constexpr long passed_through_last = 16384;

// Program code, toolkit code.
using key_pair = std::pair<long, long>;

// One table serves both directions, searched from the front. It is built on the first call and
// shared after that. The program's codes here are all negative, -2 to -54, so they cannot be
// mistaken for a character.
const std::array<key_pair, 53> &key_table()
{
    using juce::KeyPress;
    static const std::array<key_pair, 53> table = {{
        {-2, KeyPress::spaceKey},         {-3, KeyPress::escapeKey},       {-4, KeyPress::returnKey},
        {-5, KeyPress::tabKey},           {-6, KeyPress::deleteKey},       {-7, KeyPress::backspaceKey},
        {-8, KeyPress::insertKey},        {-9, KeyPress::upKey},           {-10, KeyPress::downKey},
        {-11, KeyPress::leftKey},         {-12, KeyPress::rightKey},       {-13, KeyPress::pageUpKey},
        {-14, KeyPress::pageDownKey},     {-15, KeyPress::homeKey},        {-16, KeyPress::endKey},
        {-17, KeyPress::F1Key},           {-18, KeyPress::F2Key},          {-19, KeyPress::F3Key},
        {-20, KeyPress::F4Key},           {-21, KeyPress::F5Key},          {-22, KeyPress::F6Key},
        {-23, KeyPress::F7Key},           {-24, KeyPress::F8Key},          {-25, KeyPress::F9Key},
        {-26, KeyPress::F10Key},          {-27, KeyPress::F11Key},         {-28, KeyPress::F12Key},
        {-29, KeyPress::F13Key},          {-30, KeyPress::F14Key},         {-31, KeyPress::F15Key},
        {-32, KeyPress::F16Key},          {-33, KeyPress::numberPad0},     {-34, KeyPress::numberPad1},
        {-35, KeyPress::numberPad2},      {-36, KeyPress::numberPad3},     {-37, KeyPress::numberPad4},
        {-38, KeyPress::numberPad5},      {-39, KeyPress::numberPad6},     {-40, KeyPress::numberPad7},
        {-41, KeyPress::numberPad8},      {-42, KeyPress::numberPad9},     {-43, KeyPress::numberPadAdd},
        {-44, KeyPress::numberPadSubtract}, {-45, KeyPress::numberPadMultiply}, {-46, KeyPress::numberPadDivide},
        {-47, KeyPress::numberPadSeparator}, {-48, KeyPress::numberPadDecimalPoint},
        {-49, KeyPress::numberPadEquals}, {-50, KeyPress::numberPadDelete}, {-51, KeyPress::playKey},
        {-52, KeyPress::stopKey},         {-53, KeyPress::fastForwardKey}, {-54, KeyPress::rewindKey},
    }};
    return table;
}

// ASCII letters alone; the key code conversions settle these before they search the table.
bool is_letter(long c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// Tries three sources in order: the key's own entry, a control character, then the text the
// toolkit supplies. Control here is the program's, the Super key: Super with 'c' (99) is raised to
// 67 and gives 3, while Ctrl with 'c' falls through to the text character.
long zov_character_from_juce_keypress(const juce::KeyPress &key)
{
    using juce::KeyPress;
    const int code = key.getKeyCode();
    const std::pair<int, long> navigation[] = {
        {KeyPress::upKey, 30},     {KeyPress::downKey, 31},     {KeyPress::leftKey, 28},
        {KeyPress::rightKey, 29},  {KeyPress::deleteKey, 127},  {KeyPress::homeKey, 1},
        {KeyPress::endKey, 4},     {KeyPress::pageUpKey, 11},   {KeyPress::pageDownKey, 12},
        {KeyPress::F1Key, 16},     {KeyPress::F2Key, 16},       {KeyPress::F3Key, 16},
        {KeyPress::F4Key, 16},     {KeyPress::F5Key, 16},       {KeyPress::F6Key, 16},
        {KeyPress::F7Key, 16},     {KeyPress::F8Key, 16},       {KeyPress::F9Key, 16},
        {KeyPress::F10Key, 16},    {KeyPress::F11Key, 16},      {KeyPress::F12Key, 16},
    };
    // Searched before the modifiers are looked at, so an arrow held with control still gives its
    // arrow character.
    for (const auto &[juce_code, character] : navigation)
        if (code == juce_code)
            return character;
    const long mods = zov_modifiers_from_juce_modifier_keys(key.getModifiers().getRawFlags(), 0);
    if ((mods & eControlKey) && !(mods & eAltKey)) {
        const long upper = (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code;
        // The whole range maps to 0 .. 31: '@' (64) gives 0 and '[' (91) gives 27. A digit such as
        // '1' (49) lies below it and keeps its text character.
        if (upper >= 64 && upper <= 95)
            return upper - 64;
    }
    return static_cast<long>(key.getTextCharacter());
}

extern "C" {

// Auto-repeat comes as its own argument because the toolkit's flags passed in m hold no bit that
// is read for it.
long zov_modifiers_from_juce_modifier_keys(long m, long repeat)
{
    long bits = 0;
    if (m & juce_ctrl)
        bits |= eCommandKey;
    if (m & juce_shift)
        bits |= eShiftKey;
    if (m & juce_super)
        bits |= eControlKey;
    if (m & juce_alt)
        bits |= eAltKey;
    bits |= m & juce_buttons;
    // Super asks for the popup menu just as the right button does, so Super alone sets both
    // eControlKey and ePopupMenu.
    if ((m & juce_right) || (m & juce_super))
        bits |= ePopupMenu;
    if (m & juce_capslock)
        bits |= eCapsLock;
    if (repeat)
        bits |= eAutoRepeat;
    // Shifts the remaining flags down one place: toolkit 4096 becomes program 2048.
    for (long b = passed_through_first; b <= passed_through_last; b <<= 1)
        if (m & (b << 1))
            bits |= b;
    return bits;
}

// Not an exact inverse of the conversion above. Super (8) goes out as control and popup menu and
// comes back as 8 | 32, with the right button added. eAutoRepeat has no toolkit flag and is
// dropped.
long juce_modifiers_from_zov_modifiers(long bits)
{
    long m = 0;
    if (bits & eCommandKey)
        m |= juce_ctrl;
    if (bits & eShiftKey)
        m |= juce_shift;
    if (bits & eControlKey)
        m |= juce_super;
    if (bits & eAltKey)
        m |= juce_alt;
    m |= bits & juce_buttons;
    if (bits & ePopupMenu)
        m |= juce_right | juce_super;
    if (bits & eCapsLock)
        m |= juce_capslock;
    for (long b = passed_through_first; b <= passed_through_last; b <<= 1)
        if (bits & b)
            m |= b << 1;
    return m;
}

long jkeyboard_getcurrentmodifiers(void)
{
    return zov_modifiers_from_juce_modifier_keys(juce::ModifierKeys::getCurrentModifiers().getRawFlags(), 0);
}

long zov_keycode_from_juce_keycode(long code)
{
    // Capitals are folded to small letters, so 'A' (65) and 'a' (97) both give 97 and the case has
    // to be read from the shift bit.
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 'a';
    if (is_letter(code))
        return code;
    for (const auto &[program, toolkit] : key_table())
        if (toolkit == code)
            return program;
    // A code outside the table, such as a digit, is the same on both sides.
    return code;
}

// Letters keep their case here, unlike in the other direction: 'A' goes out as 65 but would come
// back as 97.
long juce_keycode_from_zov_keycode(long code)
{
    if (is_letter(code))
        return code;
    for (const auto &[program, toolkit] : key_table())
        if (program == code)
            return toolkit;
    return code;
}

long juce_textcharacter_from_zov_character(long c)
{
    // These are the characters that zov_character_from_juce_keypress gives to navigation keys;
    // they are not text, so the toolkit gets 0. The origin is not known here: a 1 made by control
    // and 'a' also becomes 0, while 13 passes unchanged. A character added to that function's list
    // belongs here too.
    switch (c) {
    case 1: case 4: case 11: case 12: case 16: case 28: case 29: case 30: case 31: case 127:
        return 0;
    default:
        return c;
    }
}

}
