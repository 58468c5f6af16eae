// A box's "keyfilter" sees each key its text field's editor is about to
// handle, in the engine's terms, and may change or swallow it.
#include "ui/patcherview/boxes/box_component.h"

#include "core/object/messages/dispatch.h"
#include "ui/input/keyboard_conversion.h"
#include "zov/jinput.h"
#include "zov/object.h"
#include "zov/symbol.h"

bool BoxComponent::keyPressedFilter(juce::KeyPress &key)
{
    method m = box ? zgetfn(box, gensym("keyfilter")) : nullptr;
    if (!m)
        return true;
    const bool repeat = key.isAutoRepeat();
    long code = zov_keycode_from_juce_keycode(key.getKeyCode());
    long modifiers = zov_modifiers_from_juce_modifier_keys(key.getModifiers().getRawFlags(), repeat ? 1 : 0);
    long character = zov_character_from_juce_keypress(key);
    const long answer =
        fn_cast<long (*)(t_object *, t_object *, long *, long *, long *)>(m)(box, getView(), &code, &modifiers, &character);
    key = juce::KeyPress(static_cast<int>(juce_keycode_from_zov_keycode(code)),
                         juce::ModifierKeys(static_cast<int>(juce_modifiers_from_zov_modifiers(modifiers))),
                         static_cast<juce::juce_wchar>(juce_textcharacter_from_zov_character(character)))
              .withNativeDetails(repeat, 0);
    return answer != 0;
}
