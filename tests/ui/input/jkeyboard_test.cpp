/*
 * Checks the conversions between the toolkit's key presses and the program's own modifier bits,
 * key codes and characters. Modifiers and key codes convert both ways, but not every value returns
 * as it left: the popup bit is added to some modifiers and letters lose their case. Auto-repeat
 * has no toolkit modifier flag, so it travels beside the flags as an argument of its own. The
 * functions keep nothing between calls that these tests depend on, so the tests can run in any
 * order.
 */
#include "ui/input/keyboard_conversion.h"
#include "zov/jinput.h"

#include <gtest/gtest.h>

namespace {

using juce::KeyPress;
using juce::ModifierKeys;

TEST(jkeyboard, modifiers_map_between_program_bits_and_toolkit_flags)
{
    // Linux: command is Ctrl, control is Super (the toolkit's flag 8).
    struct {
        // Raw toolkit flags, including ones written as plain numbers. Flag 8 and the right button
        // each bring ePopupMenu along with their own bit.
        long juce;
        long program;
    } const cases[] = {
        {ModifierKeys::ctrlModifier, eCommandKey},
        {ModifierKeys::shiftModifier, eShiftKey},
        {8, eControlKey | ePopupMenu},
        {ModifierKeys::altModifier, eAltKey},
        {ModifierKeys::leftButtonModifier, eLeftButton},
        {ModifierKeys::rightButtonModifier, eRightButton | ePopupMenu},
        {ModifierKeys::middleButtonModifier, eMiddleButton},
        {1024, eCapsLock},
        {2048, 1024},
        {32768, 16384},
    };
    // The second argument is the auto-repeat state; 0 leaves eAutoRepeat out of the result.
    for (const auto &c : cases)
        EXPECT_EQ(zov_modifiers_from_juce_modifier_keys(c.juce, 0), c.program) << c.juce;

    // Only the bits that survive a round trip. eControlKey and eRightButton are absent because
    // they come back with ePopupMenu added.
    const long plain[] = {eCommandKey, eShiftKey, eAltKey, eLeftButton, eMiddleButton, eCapsLock, 1024, 16384};
    for (long bits : plain)
        EXPECT_EQ(zov_modifiers_from_juce_modifier_keys(juce_modifiers_from_zov_modifiers(bits), 0), bits) << bits;
}

TEST(jkeyboard, contextual_click_converts_to_right_button_and_control)
{
    // One program bit becomes two toolkit flags. On the way back the right button gives
    // eRightButton and flag 8 gives eControlKey, each with ePopupMenu, so three bits return for
    // the one sent.
    const long juce = juce_modifiers_from_zov_modifiers(ePopupMenu);
    EXPECT_EQ(juce, ModifierKeys::rightButtonModifier | 8);
    EXPECT_EQ(zov_modifiers_from_juce_modifier_keys(juce, 0), ePopupMenu | eControlKey | eRightButton);
}

TEST(jkeyboard, repeat_is_a_program_bit_only)
{
    EXPECT_EQ(zov_modifiers_from_juce_modifier_keys(ModifierKeys::shiftModifier, 1), eShiftKey | eAutoRepeat);
    // With no flag to stand for it, the repeat bit is dropped and nothing else is set.
    EXPECT_EQ(juce_modifiers_from_zov_modifiers(eAutoRepeat), 0);
}

TEST(jkeyboard, key_presses_carry_repeat_and_hardware_code_and_match_whatever_caps_lock)
{
    const KeyPress plain('s', ModifierKeys(ModifierKeys::ctrlModifier), 's');
    const KeyPress capslocked('s', ModifierKeys(ModifierKeys::ctrlModifier | ModifierKeys::capsLockModifier), 's');
    EXPECT_EQ(plain, capslocked);
    // Only caps lock is left out of the comparison; an extra Super still makes a different key
    // press.
    EXPECT_NE(plain, KeyPress('s', ModifierKeys(ModifierKeys::ctrlModifier | ModifierKeys::superModifier), 's'));
    // Returns a changed copy: the original still reports no repeat below. The two compare equal,
    // so a held key matches the same shortcuts as its first press.
    const KeyPress repeated = plain.withNativeDetails(true, 39);
    EXPECT_TRUE(repeated.isAutoRepeat());
    EXPECT_EQ(repeated.getHardwareKeyCode(), 39);
    EXPECT_FALSE(plain.isAutoRepeat());
    EXPECT_EQ(repeated, plain);
    EXPECT_EQ(zov_modifiers_from_juce_modifier_keys(repeated.getModifiers().getRawFlags(), repeated.isAutoRepeat()),
              eCommandKey | eAutoRepeat);
}

TEST(jkeyboard, key_codes_follow_the_table)
{
    struct {
        // Special keys have negative program codes, which keeps them apart from characters such as
        // '5' that stand for themselves. Each row is checked in both directions.
        long juce;
        long program;
    } const cases[] = {
        {KeyPress::spaceKey, -2},      {KeyPress::escapeKey, -3},     {KeyPress::returnKey, -4},
        {KeyPress::tabKey, -5},        {KeyPress::deleteKey, -6},     {KeyPress::backspaceKey, -7},
        {KeyPress::insertKey, -8},     {KeyPress::upKey, -9},         {KeyPress::endKey, -16},
        {KeyPress::F1Key, -17},        {KeyPress::F16Key, -32},       {KeyPress::numberPad0, -33},
        {KeyPress::numberPad9, -42},   {KeyPress::numberPadDelete, -50}, {KeyPress::rewindKey, -54},
        {'5', '5'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zov_keycode_from_juce_keycode(c.juce), c.program) << c.juce;
        EXPECT_EQ(juce_keycode_from_zov_keycode(c.program), c.juce) << c.program;
    }
    // Letters are outside the table because case is lost one way only: 'A' becomes 'a' going to
    // the program, while 'Q' going to the toolkit stays 'Q'.
    EXPECT_EQ(zov_keycode_from_juce_keycode('A'), 'a');
    EXPECT_EQ(zov_keycode_from_juce_keycode('a'), 'a');
    EXPECT_EQ(juce_keycode_from_zov_keycode('a'), 'a');
    EXPECT_EQ(juce_keycode_from_zov_keycode('Q'), 'Q');
}

TEST(jkeyboard, characters_of_key_presses)
{
    // Keys without text give control codes, such as 30 for up. With flag 8 a letter gives its
    // place in the alphabet, so both 'A' and 'a' give 1; adding alt, or using Ctrl instead, leaves
    // the plain 'a'.
    struct {
        KeyPress key;
        long character;
    } const cases[] = {
        {KeyPress(KeyPress::upKey), 30},
        {KeyPress(KeyPress::rightKey), 29},
        {KeyPress(KeyPress::deleteKey), 127},
        {KeyPress(KeyPress::pageDownKey), 12},
        {KeyPress(KeyPress::F12Key), 16},
        {KeyPress('a', ModifierKeys(), 'a'), 'a'},
        // Control is Super here; with option it is no control character.
        {KeyPress('A', ModifierKeys(8), 'a'), 1},
        {KeyPress('a', ModifierKeys(8), 'a'), 1},
        {KeyPress('a', ModifierKeys(8 | ModifierKeys::altModifier), 'a'), 'a'},
        {KeyPress('a', ModifierKeys(ModifierKeys::ctrlModifier), 'a'), 'a'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zov_character_from_juce_keypress(c.key), c.character) << c.key.getKeyCode();

    // The codes that stand for keys must not turn into text: 30, which the up key gives above,
    // becomes 0 here, while 'x' passes through.
    for (long none : {1, 4, 11, 12, 16, 28, 29, 30, 31, 127})
        EXPECT_EQ(juce_textcharacter_from_zov_character(none), 0) << none;
    EXPECT_EQ(juce_textcharacter_from_zov_character('x'), 'x');
}

} // namespace
