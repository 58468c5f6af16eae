// The wrapper's listener on its instance and the instance's play head: both
// speak to the wrapper's owner, the engine's plug-in object.
#pragma once

#include "zov/object.h"

#include <juce_audio_processors/juce_audio_processors.h>

class WrapperInterface : public juce::AudioProcessorListener, public juce::AudioPlayHead {
public:
    explicit WrapperInterface(t_object *owner) noexcept : owner(owner) {}

    /** Calls the owner's "parameterchanged" directly with the index and value. */
    void audioProcessorParameterChanged(juce::AudioProcessor *, int index, float value) override;
    /** Sends "processorchanged" to the owner. */
    void audioProcessorChanged(juce::AudioProcessor *, const ChangeDetails &) override;
    /** Opens a user-gesture scope. */
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor *, int) override;
    /** Closes the user-gesture scope. */
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor *, int) override;
    /** The owner's "timeupdate" record as a position; audio thread. */
    juce::Optional<PositionInfo> getPosition() const override;

private:
    t_object *owner;
};
