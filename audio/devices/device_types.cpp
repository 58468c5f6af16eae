/*
 * Holds the process's one list of audio device types and a parallel array of their name symbols.
 * device_types_make fills both from the toolkit's manager, and adding a type rebuilds the names so
 * that index i means the same in each. Pointers handed out stay owned here and end with
 * device_types_delete.
 */
#include "audio/devices/device_types.h"

#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

std::unique_ptr<juce::AudioDeviceManager> s_jaudiowrapper_data;
std::vector<std::unique_ptr<juce::AudioIODeviceType>> s_types;
t_symbol **s_jaudiowrapper_typenames = nullptr;

void rename_all()
{
    const auto n = static_cast<t_ptr_size>(s_types.size());
    auto *names = static_cast<t_symbol **>(sysmem_newptr(n * sizeof(t_symbol *)));
    // The array is replaced whole, so a pointer got earlier from device_types_names is stale after
    // a type is added.
    sysmem_freeptr(s_jaudiowrapper_typenames);
    s_jaudiowrapper_typenames = names;
    if (!names)
        return;
    for (t_ptr_size i = 0; i < n; ++i)
        names[i] = gensym(s_types[i]->getTypeName().toRawUTF8());
}

} // namespace

void device_types_make()
{
    if (s_jaudiowrapper_data)
        return;
    s_jaudiowrapper_data = std::make_unique<juce::AudioDeviceManager>();
    juce::OwnedArray<juce::AudioIODeviceType> types;
    s_jaudiowrapper_data->createAudioDeviceTypes(types);
    for (auto *type : types)
        s_types.emplace_back(type);
    // Passing false drops the pointers without deleting the types, which s_types owns by now.
    types.clear(false);
    rename_all();
}

void device_types_delete()
{
    while (!s_types.empty())
        s_types.pop_back();
    s_jaudiowrapper_data.reset();
    sysmem_freeptr(s_jaudiowrapper_typenames);
    s_jaudiowrapper_typenames = nullptr;
}

long device_types_count()
{
    return static_cast<long>(s_types.size());
}

juce::AudioIODeviceType *device_types_get(long index)
{
    return index >= 0 && index < device_types_count() ? s_types[static_cast<size_t>(index)].get() : nullptr;
}

t_symbol **device_types_names()
{
    return s_jaudiowrapper_typenames;
}

void device_types_add(std::unique_ptr<juce::AudioIODeviceType> type)
{
    if (!type)
        return;
    s_types.push_back(std::move(type));
    rename_all();
}
