// The plug-in wrapper: creation from the scan list or the plug-in file,
// freeing, the class with its attributes, parameters and programs.
#include "audio/plugins/jpluginwrapper.h"
#include "audio/plugins/jpluginwrapper_record.h"
#include "audio/plugins/plugin_editorview.h"
#include "audio/plugins/plugin_formats.h"
#include "audio/plugins/plugin_interface.h"
#include "audio/plugins/plugin_perform.h"
#include "audio/plugins/plugin_presets.h"
#include "audio/plugins/plugin_scanlist.h"
#include "audio/plugins/plugin_window.h"

#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstddef>
#include <memory>
#include <new>

// Each record hosts one JUCE plug-in. Creation finds a description, first in the scan list and
// then through the identifier or a file, instantiates it and stores the instance in the record's
// atomic pointer. Later calls load that pointer and do nothing or give a neutral result when it is
// null. Some attributes ask the live instance at each read, others return fields copied at
// creation. Freeing takes the pointer out first, detaches the listener, then deletes.
// jpluginwrapper_initclass must run before any creation, since records are allocated from the
// class stored here.
t_class *s_jpluginwrapper_class = nullptr;

namespace {

const juce::String s_audiounit_prefix = "AudioUnit:";

// A null pointer becomes an empty string, so callers can test isNotEmpty alone.
juce::String text_of(const char *s)
{
    return juce::String::fromUTF8(s ? s : "");
}

// The named file in the folder of the path id.
juce::File file_in_folder(short path, const char *name)
{
    char system_name[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    // The folder and name are joined first, then turned into a native path. A failed step, or a
    // result that is not absolute, gives an empty File, which jpluginwrapper_new recognises by
    // comparing with juce::File().
    if (path_topathname(path, name ? name : "", system_name) != 0
        || path_nameconform(system_name, native, pathstyle_native, pathform_boot) != 0 || native[0] != '/')
        return {};
    return juce::File(juce::String::fromUTF8(native));
}

juce::AudioProcessorParameter *parameter_at(t_jpluginwrapper *x, long index)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance || index < 0)
        return nullptr;
    const auto &parameters = instance->getParameters();
    // The index is compared as a long before it is narrowed to int, so a huge value cannot wrap
    // into range. With 10 parameters, index 9 gives the last one and index 10 gives null.
    return index < parameters.size() ? parameters[static_cast<int>(index)] : nullptr;
}

void copy_text(char *buffer, long size, const juce::String &text)
{
    // Text longer than the buffer is cut to fit with its terminating zero. A null buffer or a size
    // of 0 or less writes nothing.
    if (buffer && size > 0)
        strncpy_zero(buffer, text.toRawUTF8(), size);
}

// Everything the wrapper owns besides the instance.
void release_members(t_jpluginwrapper *x)
{
    // The listener may be deleted only once the instance no longer refers to it, so
    // jpluginwrapper_free detaches it before calling this. Each pointer is nulled after its
    // release.
    delete x->pluginfile;
    x->pluginfile = nullptr;
    delete x->listener;
    x->listener = nullptr;
    if (x->idtab)
        object_free(x->idtab);
    x->idtab = nullptr;
}

void destroy_record(t_jpluginwrapper *x)
{
    using atomic_instance = std::atomic<juce::AudioPluginInstance *>;
    using atomic_flag = std::atomic<char>;
    // The record's memory comes from object_alloc, so no C++ destructor runs by itself. These
    // calls pair with the placement news in jpluginwrapper_new: a C++ member added to the record
    // needs a line in both places. The aliases give the atomic types a name that an explicit
    // destructor call can use.
    x->plugin.~atomic_instance();
    x->performing.~atomic_flag();
    x->prepared.~atomic_flag();
    x->sparefloat.~vector();
    x->sparedouble.~vector();
    x->floatchannels.~vector();
    x->doublechannels.~vector();
}

// A failed creation leaves nothing behind.
void *fail(t_jpluginwrapper *x)
{
    // object_free runs jpluginwrapper_free on the record, so this may be called only after the
    // atomics and vectors are constructed and the pointers are set. Before that point the free
    // would read raw memory.
    object_free(x);
    return nullptr;
}

// Copies the values that the stored attributes return. They are a snapshot from creation;
// jpluginwrapper_refreshparameters later takes the parameter count again. The synth flag comes
// from the plug-in description, passed in by the caller, not from the instance.
void read_instance(t_jpluginwrapper *x, juce::AudioPluginInstance &instance, bool issynth)
{
    x->producesmidi = instance.producesMidi() ? 1 : 0;
    x->acceptsmidi = instance.acceptsMidi() ? 1 : 0;
    x->parametercount = static_cast<int32_t>(instance.getParameters().size());
    x->programcount = instance.getNumPrograms();
    x->haseditor = instance.hasEditor() ? 1 : 0;
    x->initialdelay = instance.getLatencySamples();
    x->uniqueid = instance.getPluginDescription().deprecatedUid;
    x->issynth = issynth ? 1 : 0;
}

// Attribute getters over the current instance.
template <typename Value>
t_zov_err give_long(long *ac, t_atom **av, Value value)
{
    char alloc = 0;
    // A failed allocation is reported with the same error as a null argument, and *av is not
    // written in either case.
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_BAD_POINTER;
    atom_setlong(*av, static_cast<t_atom_long>(value));
    return ERR_NONE;
}

t_zov_err get_acceptsmidi(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    return give_long(ac, av, instance && instance->acceptsMidi() ? 1 : 0);
}

t_zov_err get_initialdelay(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    // Read from the instance each time, because a plug-in may change its latency after creation,
    // and so may jpluginwrapper_setlatency.
    return give_long(ac, av, instance ? instance->getLatencySamples() : 0);
}

t_zov_err get_presetcount(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    // The presets are counted only when savesUserPresets accepts the instance; otherwise the count
    // is 0.
    return give_long(ac, av, instance && savesUserPresets(*instance) ? getNumUserPresets(*instance) : 0);
}

t_zov_err get_numinputs(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    // This is the total over the enabled input buses, while "nummaininputs" counts the first bus
    // alone. A stereo main bus with a stereo side-chain gives 4 here and 2 there.
    return give_long(ac, av, instance ? instance->getTotalNumInputChannels() : 0);
}

t_zov_err get_numoutputs(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    return give_long(ac, av, instance ? instance->getTotalNumOutputChannels() : 0);
}

int main_bus_channels(t_jpluginwrapper *x, bool input)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    // getBus gives null when the plug-in has no bus in that direction, as with the input of many
    // synths, and the count is then 0.
    juce::AudioProcessor::Bus *bus = instance ? instance->getBus(input, 0) : nullptr;
    return bus ? bus->getNumberOfChannels() : 0;
}

t_zov_err get_nummaininputs(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    return give_long(ac, av, main_bus_channels(x, true));
}

t_zov_err get_nummainoutputs(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av)
{
    return give_long(ac, av, main_bus_channels(x, false));
}

// The first bus's layout for n channels, else for the largest count below
// it the bus supports.
t_zov_err set_channels(t_jpluginwrapper *x, long ac, t_atom *av, bool input)
{
    if (ac < 1 || !av)
        return -1;
    const long n = static_cast<long>(atom_getlong(av));
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    juce::AudioProcessor::Bus *bus = instance ? instance->getBus(input, 0) : nullptr;
    // A missing bus, or one that takes no channels at all, has nothing to set, and this counts as
    // success.
    if (!bus || bus->getMaxSupportedChannels(64) == 0)
        return 0;
    // When the plug-in does not accept even the layout it has now, its buses are left as they are.
    if (!instance->checkBusesLayoutSupported(instance->getBusesLayout()))
        return 0;
    // supportedLayoutWithChannels gives a disabled set when no layout has that many channels, so
    // it has to be tested before it is applied; applying it would switch the bus off.
    const juce::AudioChannelSet wanted = bus->supportedLayoutWithChannels(static_cast<int>(n));
    if (!wanted.isDisabled() && bus->setCurrentLayout(wanted))
        return 0;
    // Counts down until a layout is accepted. Asking for 6 on a bus that takes 1 or 2 passes over
    // 6, 5, 4 and 3 and sets 2. With n below 1 the loop does not run, and the request ends in the
    // message and -1.
    for (long k = n; k >= 1; --k)
        if (bus->isNumberOfChannelsSupported(static_cast<int>(k))
            && bus->setCurrentLayout(bus->supportedLayoutWithChannels(static_cast<int>(k))))
            return 0;
    cpost("could not set %ld %s\n", n, input ? "inputs" : "outputs");
    return -1;
}

t_zov_err set_numinputs(t_jpluginwrapper *x, t_object *, long ac, t_atom *av)
{
    return set_channels(x, ac, av, true);
}

t_zov_err set_numoutputs(t_jpluginwrapper *x, t_object *, long ac, t_atom *av)
{
    return set_channels(x, ac, av, false);
}

// fn_cast drops the function's signature, so the compiler cannot check later calls by name: the
// sender must pass just the arguments the function declares.
void add(t_class *c, method fn, const char *name)
{
    class_addmethod(c, fn, name, ATOM_PRIVATE, 0);
}

// The value is read and written straight at the offset, so the type symbol must match the field's
// C type: _sym_char for a char, _sym_int32 for an int32_t.
void add_stored(t_class *c, const char *name, t_symbol *type, long flags, long offset)
{
    class_addattr(c, attr_offset_new(name, type, flags, nullptr, nullptr, offset));
}

// No offset is given, so the value comes from the getter. Without a setter argument, null is
// passed on.
void add_computed(t_class *c, const char *name, t_symbol *type, method get, method set = nullptr)
{
    class_addattr(c, attribute_new(name, type, 514, get, set));
}

} // namespace

extern "C" {

// Looks for the plug-in in turn in the scan list, through pathoridentifier as an Audio Unit
// identifier or an absolute path, and as name in the folder path. Returns null on failure; the
// caller owns the record otherwise.
void *jpluginwrapper_new(t_symbol *formatname, const char *name, short path, t_object *owner,
                         const char *pathoridentifier, t_atom_long uniqueid)
{
    const char *formattext = formatname ? formatname->s_name : "";
    juce::AudioPluginFormat *format = plugin_formats_find(formattext);
    t_presetformatinfo *presetformat = jpluginwrapper_presetformat(formatname);
    // Tested before the allocation, so there is no record to free yet.
    if (!format) {
        object_error(owner, "%s: not a valid plug-in format", formattext);
        return nullptr;
    }
    auto *x = static_cast<t_jpluginwrapper *>(object_alloc(s_jpluginwrapper_class));
    if (!x)
        return nullptr;
    // Construction comes before anything that can call fail, because freeing the record exchanges
    // the instance pointer, loads the flags and destroys the vectors.
    new (&x->plugin) std::atomic<juce::AudioPluginInstance *>(nullptr);
    new (&x->performing) std::atomic<char>(0);
    new (&x->prepared) std::atomic<char>(0);
    new (&x->sparefloat) std::vector<float>();
    new (&x->sparedouble) std::vector<double>();
    new (&x->floatchannels) std::vector<float *>();
    new (&x->doublechannels) std::vector<double *>();
    x->sparechannels = 0;
    x->spareframes = 0;
    x->owner = owner;
    x->formatname = formatname;
    x->format = format;
    x->presetformat = presetformat;
    const juce::String path_or_id = text_of(pathoridentifier);
    const juce::String plugin_name = text_of(name);
    // The title is the identifier if there is one, else the name. gensym keeps the text, so the
    // title does not depend on the caller's strings.
    x->title = gensym(path_or_id.isNotEmpty() ? pathoridentifier : (name ? name : ""));
    x->listener = nullptr;
    x->pluginfile = nullptr;
    x->window = nullptr;
    x->editor = nullptr;
    x->dirty = 0;
    x->listwindow = 1;
    x->idtab = nullptr;
    x->idtabasked = 0;
    x->acceptsmidi = x->producesmidi = x->haseditor = x->issynth = x->savesuserpresets = 0;
    x->parametercount = x->programcount = x->initialdelay = 0;
    x->uniqueid = 0;

    // Narrowed to int because deprecatedUid, which it is compared with, is an int. 0 stands for no
    // particular id.
    const int id = static_cast<int>(uniqueid);
    // The array owns its descriptions, which is why the hit is released into it. chosen points
    // into this array, so it must last until the instance is made.
    juce::OwnedArray<juce::PluginDescription> candidates;
    bool fromscanlist = false;
    if (path_or_id.isNotEmpty())
        if (auto hit = jpluginwrapper_getdescriptionfromxmlfile(*format, path_or_id, plugin_name, id)) {
            candidates.add(hit.release());
            fromscanlist = true;
        }
    // A hit in the scan list skips the whole file search, so pluginfile stays null for it.
    if (candidates.isEmpty()) {
        juce::File candidate_file;
        if (path_or_id.isNotEmpty()) {
            // Such an identifier is no file path, so the format is asked about it directly. If
            // that finds nothing, candidate_file is still empty and the search goes on with name
            // in the folder.
            if (path_or_id.startsWith(s_audiounit_prefix))
                format->findAllTypesForFile(candidates, path_or_id);
            else if (juce::File::isAbsolutePath(path_or_id) && juce::File(path_or_id).exists())
                candidate_file = juce::File(path_or_id);
        }
        if (candidates.isEmpty()) {
            // An empty File means that the identifier named no existing file.
            if (candidate_file == juce::File()) {
                candidate_file = file_in_folder(path, name);
                if (candidate_file == juce::File() || !candidate_file.exists()) {
                    object_error(nullptr, str_tr("%s: plugin file not found"), name ? name : "");
                    return fail(x);
                }
            }
            // Kept in the record before the file is searched. If the search finds nothing, fail
            // releases it with the rest.
            x->pluginfile = new juce::File(candidate_file);
            if (id != 0)
                findFirstTypeForFileAndId(*format, candidates, candidate_file.getFullPathName(), id);
            else
                findFirstTypeForFile(*format, candidates, candidate_file.getFullPathName());
        }
        if (candidates.isEmpty()) {
            object_error(nullptr, str_tr("%s: no format %s exists"), name ? name : "", formattext);
            return fail(x);
        }
    }
    const juce::PluginDescription *chosen = candidates[0];
    // Without a match the first candidate stays chosen. With ids 10, 20 and 30, id 20 takes the
    // second and id 99 keeps the first. A scan-list hit is the sole candidate and needs no choice.
    if (!fromscanlist && id != 0)
        for (const auto *d : candidates)
            if (d->deprecatedUid == id) {
                chosen = d;
                break;
            }
    // A description that came from the scan list is not added to it again.
    if (!fromscanlist)
        jpluginwrapper_adddescriptiontoxmlfile(*format, *chosen);

    juce::String error;
    // 44100 and 256 are the initial sample rate and block size that the factory call asks for. On
    // failure it returns null and puts the reason in error.
    std::unique_ptr<juce::AudioPluginInstance> instance =
        plugin_formats_manager().createPluginInstance(*chosen, 44100.0, 256, error);
    if (!instance) {
        object_error(nullptr, str_tr("%s (format %s): failed to instantiate, error: %s"), name ? name : "",
                     formattext, error.toRawUTF8());
        return fail(x);
    }
    // The record owns the instance from here on, and jpluginwrapper_free deletes it.
    juce::AudioPluginInstance *made = instance.release();
    x->plugin.store(made);
    jpluginwrapper_makeidtab(x, candidates, *chosen, fromscanlist, path_or_id);
    // One object serves as both listener and play head. The instance holds plain pointers to it,
    // so both have to be undone before it is deleted.
    x->listener = new WrapperInterface(owner);
    made->addListener(x->listener);
    made->setPlayHead(x->listener);
    read_instance(x, *made, candidates[0]->isInstrument);
    // Buses that are off by default, often side-chains, are switched on, so "numinputs" and
    // "numoutputs" include their channels.
    made->enableAllBuses();
    x->savesuserpresets = savesUserPresets(*made) ? 1 : 0;
    // Registration comes last, so the record cannot be found by name while it is half built, and a
    // failed creation has never been registered.
    object_register(gensym("nobox"), symbol_unique(), x);
    return x;
}

void jpluginwrapper_free(t_jpluginwrapper *x)
{
    // Out first, so that no perform starts on it; then wait for one running.
    juce::AudioPluginInstance *instance = x->plugin.exchange(nullptr);
    // This spins until the running perform lowers its flag. Freeing from inside a perform would
    // therefore never return.
    while (x->performing.load())
        juce::Thread::yield();
    if (x->window) {
        // Closing needs the instance only to exist, not to be reachable.
        jpluginwrapper_closeeditor(x);
    }
    if (instance) {
        // Resources are released only if they were prepared, and while the instance still exists.
        if (x->prepared.load())
            instance->releaseResources();
        // Both links to the listener are cut before release_members deletes it, since the instance
        // outlives it by a moment and must not call it while being destroyed.
        instance->setPlayHead(nullptr);
        if (x->listener)
            instance->removeListener(x->listener);
    }
    x->prepared.store(0);
    release_members(x);
    delete instance;
    // Last, because the steps above still use the record's atomics. The vectors go here too.
    destroy_record(x);
}

long jpluginwrapper_updatecommand(t_jpluginwrapper *, t_symbol *)
{
    return 0;
}

void jpluginwrapper_setpower(t_jpluginwrapper *, long)
{
}

void jpluginwrapper_refreshparameters(t_jpluginwrapper *x)
{
    if (juce::AudioPluginInstance *instance = jpluginwrapper_instance(x)) {
        // Refreshing may replace the parameter objects, so a parameter pointer must not be kept
        // across this call. The methods below fetch theirs anew through parameter_at or
        // getParameters.
        instance->refreshParameterList();
        x->parametercount = static_cast<int32_t>(instance->getParameters().size());
    }
}

void jpluginwrapper_setparameter(t_jpluginwrapper *x, long index, double value)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance)
        return;
    // The call by index is deprecated in JUCE, so its warning is silenced for this one line. The
    // value is in the normalised range 0 to 1, and listeners, the wrapper's own included, are told
    // of the change.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    instance->setParameterNotifyingHost(static_cast<int>(index), static_cast<float>(value));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void jpluginwrapper_setprogram(t_jpluginwrapper *x, long index)
{
    // The index is passed on as it is; valid ones run from 0 to programcount - 1.
    if (juce::AudioPluginInstance *instance = jpluginwrapper_instance(x))
        instance->setCurrentProgram(static_cast<int>(index));
}

void jpluginwrapper_setlatency(t_jpluginwrapper *x, long samples)
{
    // The "initialdelay" attribute shows the new value, as it asks the instance; the record's
    // field of that name keeps the one from creation.
    if (juce::AudioPluginInstance *instance = jpluginwrapper_instance(x))
        instance->setLatencySamples(static_cast<int>(samples));
}

void jpluginwrapper_getparameter(t_jpluginwrapper *x, long index, double *value)
{
    // The value is normalised from 0 to 1. A missing instance or parameter gives 0.0, which a
    // caller cannot tell from a real 0.
    if (value) {
        juce::AudioProcessorParameter *p = parameter_at(x, index);
        *value = p ? p->getValue() : 0.0;
    }
}

void jpluginwrapper_getparameterdefault(t_jpluginwrapper *x, long index, double *value)
{
    if (value) {
        juce::AudioProcessorParameter *p = parameter_at(x, index);
        *value = p ? p->getDefaultValue() : 0.0;
    }
}

void jpluginwrapper_getparametername(t_jpluginwrapper *x, long index, char *buffer, long size)
{
    juce::AudioProcessorParameter *p = parameter_at(x, index);
    // 1024 is the longest name asked of the plug-in; copy_text then cuts it to the buffer. A
    // missing parameter gives an empty string.
    copy_text(buffer, size, p ? p->getName(1024) : juce::String());
}

void jpluginwrapper_getparametertext(t_jpluginwrapper *x, long index, char *buffer, long size)
{
    juce::AudioProcessorParameter *p = parameter_at(x, index);
    copy_text(buffer, size, p ? p->getCurrentValueAsText() : juce::String());
}

void jpluginwrapper_getparameterlabel(t_jpluginwrapper *x, long index, char *buffer, long size)
{
    juce::AudioProcessorParameter *p = parameter_at(x, index);
    copy_text(buffer, size, p ? p->getLabel() : juce::String());
}

long jpluginwrapper_getparameterindex(t_jpluginwrapper *x, t_symbol *name)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance || !name)
        return -1;
    const juce::String wanted = juce::String::fromUTF8(name->s_name);
    const auto &parameters = instance->getParameters();
    const int count = static_cast<int32_t>(instance->getParameters().size());
    // Names are compared exactly, case included, and the first match wins: with "Gain", "Mix",
    // "Mix", the name "Mix" gives 1. The limit of 1024 is the one jpluginwrapper_getparametername
    // uses, so both see the same name.
    for (int i = 0; i < count && i < parameters.size(); ++i)
        if (parameters[i] && parameters[i]->getName(1024) == wanted)
            return i;
    return -1;
}

long jpluginwrapper_getparameterautomatable(t_jpluginwrapper *x, long index)
{
    if (!jpluginwrapper_instance(x))
        return 0;
    juce::AudioProcessorParameter *p = parameter_at(x, index);
    // An unknown index counts as automatable, unlike a missing instance: with 8 parameters, index
    // 20 gives 1.
    return !p || p->isAutomatable() ? 1 : 0;
}

long jpluginwrapper_getparametervalue_fromtext(t_jpluginwrapper *x, long index, const char *text, double *value)
{
    juce::AudioProcessorParameter *p = parameter_at(x, index);
    if (!p)
        return -1;
    // Only converts the text to a normalised value; the parameter itself does not change. A null
    // text is read as empty.
    if (value)
        *value = p->getValueForText(text_of(text));
    return 0;
}

void jpluginwrapper_getprogramname(t_jpluginwrapper *x, long index, const char **name)
{
    if (!name)
        return;
    // The name is interned with gensym because the juce::String is a temporary: a pointer into it
    // would dangle once the statement ends. The caller must not free the result.
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    *name = instance ? gensym(instance->getProgramName(static_cast<int>(index)).toRawUTF8())->s_name : nullptr;
}

void jpluginwrapper_setprogramname(t_jpluginwrapper *x, t_symbol *name)
{
    // Only the current program can be renamed; to rename another, select it first with
    // jpluginwrapper_setprogram.
    if (juce::AudioPluginInstance *instance = jpluginwrapper_instance(x); instance && name)
        instance->changeProgramName(instance->getCurrentProgram(), juce::String::fromUTF8(name->s_name));
}

void jpluginwrapper_getpluginname(t_jpluginwrapper *x, const char **name)
{
    if (!name)
        return;
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    *name = instance ? gensym(instance->getName().toRawUTF8())->s_name : nullptr;
}

// Makes JUCE's generic editor, not the plug-in's own. The view's viewport takes ownership of it.
// The editor holds a reference to the instance, so the view has to be freed before the wrapper.
t_jpluginwrapper_editorview *jpluginwrapper_geteditor(t_jpluginwrapper *x)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    return instance ? jpluginwrapper_editorview_new(new juce::GenericAudioProcessorEditor(*instance)) : nullptr;
}

void jpluginwrapper_initclass(void)
{
    // A second call would otherwise build and register the class again.
    if (s_jpluginwrapper_class)
        return;
    t_class *c = class_new("jpluginwrapper", fn_cast<method>(jpluginwrapper_new), fn_cast<method>(jpluginwrapper_free),
                           sizeof(t_jpluginwrapper), nullptr, ATOM_PRIVATE, 0);
    add(c, fn_cast<method>(jpluginwrapper_setsamplerateandvectorsize), "setsamplerateandvectorsize");
    add(c, fn_cast<method>(jpluginwrapper_perform), "perform");
    add(c, fn_cast<method>(jpluginwrapper_perform64), "perform64");
    add(c, fn_cast<method>(jpluginwrapper_canperform64), "canperform64");
    add(c, fn_cast<method>(jpluginwrapper_usingperform64), "usingperform64");
    add(c, fn_cast<method>(jpluginwrapper_prepare), "prepare");
    add(c, fn_cast<method>(jpluginwrapper_openeditor), "openeditor");
    add(c, fn_cast<method>(jpluginwrapper_floateditor), "floateditor");
    add(c, fn_cast<method>(jpluginwrapper_geteditor), "geteditor");
    add(c, fn_cast<method>(jpluginwrapper_closeeditor), "closeeditor");
    add(c, fn_cast<method>(jpluginwrapper_getcomponent), "getcomponent");
    add(c, fn_cast<method>(jpluginwrapper_updatecommand), "updatecommand");
    add(c, fn_cast<method>(jpluginwrapper_setpower), "setpower");
    add(c, fn_cast<method>(jpluginwrapper_getidtab), "getidtab");
    add(c, fn_cast<method>(jpluginwrapper_notifyclose), "notifyclose");
    add(c, fn_cast<method>(jpluginwrapper_refreshparameters), "refreshparameters");
    add(c, fn_cast<method>(jpluginwrapper_setparameter), "setparameter");
    add(c, fn_cast<method>(jpluginwrapper_setprogram), "setprogram");
    add(c, fn_cast<method>(jpluginwrapper_setlatency), "setlatency");
    add(c, fn_cast<method>(jpluginwrapper_getparameter), "getparameter");
    add(c, fn_cast<method>(jpluginwrapper_getparametername), "getparametername");
    add(c, fn_cast<method>(jpluginwrapper_getparametertext), "getparametertext");
    add(c, fn_cast<method>(jpluginwrapper_getparameterlabel), "getparameterlabel");
    add(c, fn_cast<method>(jpluginwrapper_getparameterindex), "getparameterindex");
    add(c, fn_cast<method>(jpluginwrapper_getparameterautomatable), "getparameterautomatable");
    add(c, fn_cast<method>(jpluginwrapper_getparameterdefault), "getparameterdefault");
    add(c, fn_cast<method>(jpluginwrapper_getparametervalue_fromtext), "getparametervalue_fromtext");
    add(c, fn_cast<method>(jpluginwrapper_getprogramname), "getprogramname");
    add(c, fn_cast<method>(jpluginwrapper_setprogramname), "setprogramname");
    add(c, fn_cast<method>(jpluginwrapper_getpresetname), "getpresetname");
    add(c, fn_cast<method>(jpluginwrapper_getpluginname), "getpluginname");
    add(c, fn_cast<method>(jpluginwrapper_savepresetfile), "savepresetfile");
    add(c, fn_cast<method>(jpluginwrapper_loadpresetfile), "loadpresetfile");
    add(c, fn_cast<method>(jpluginwrapper_presetfiletypes), "presetfiletypes");
    // The two blob messages are spelled without the underscore that the function names have before
    // base64.
    add(c, fn_cast<method>(jpluginwrapper_getpresetblob_base64), "getpresetblobbase64");
    add(c, fn_cast<method>(jpluginwrapper_setpresetblob_base64), "setpresetblobbase64");
    add(c, fn_cast<method>(jpluginwrapper_canclose), "canclose");
    class_addmethod(c, fn_cast<method>(jpluginwrapper_close), "close", ATOM_VARARGS, 0);

    add_stored(c, "title", _sym_symbol, 0, offsetof(t_jpluginwrapper, title));
    add_stored(c, "dirty", _sym_char, 0, offsetof(t_jpluginwrapper, dirty));
    add_stored(c, "listwindow", _sym_char, 0, offsetof(t_jpluginwrapper, listwindow));
    // No field of the record backs the rectangle: its offset is 0, so reading and writing rest on
    // the getter and setter given here.
    class_addattr(c, attr_offset_array_new("windowrect", _sym_float64, 4, 0,
                                           fn_cast<method>(jpluginwrapper_attr_getwindowrect),
                                           fn_cast<method>(jpluginwrapper_attr_setwindowrect), 0, 0));
    // Computed, so it follows the instance, while "producesmidi" below returns what was read at
    // creation.
    add_computed(c, "acceptsmidi", _sym_char, fn_cast<method>(get_acceptsmidi));
    add_stored(c, "producesmidi", _sym_char, 514, offsetof(t_jpluginwrapper, producesmidi));
    add_stored(c, "parametercount", _sym_int32, 514, offsetof(t_jpluginwrapper, parametercount));
    add_stored(c, "programcount", _sym_int32, 514, offsetof(t_jpluginwrapper, programcount));
    add_computed(c, "presetcount", _sym_int32, fn_cast<method>(get_presetcount));
    add_stored(c, "haseditor", _sym_char, 514, offsetof(t_jpluginwrapper, haseditor));
    add_stored(c, "issynth", _sym_char, 514, offsetof(t_jpluginwrapper, issynth));
    add_stored(c, "uniqueid", _sym_long, 514, offsetof(t_jpluginwrapper, uniqueid));
    add_computed(c, "initialdelay", _sym_int32, fn_cast<method>(get_initialdelay));
    add_stored(c, "savesuserpresets", _sym_char, 514, offsetof(t_jpluginwrapper, savesuserpresets));
    add_computed(c, "numinputs", _sym_int32, fn_cast<method>(get_numinputs), fn_cast<method>(set_numinputs));
    add_computed(c, "numoutputs", _sym_int32, fn_cast<method>(get_numoutputs), fn_cast<method>(set_numoutputs));
    add_computed(c, "nummaininputs", _sym_int32, fn_cast<method>(get_nummaininputs));
    add_computed(c, "nummainoutputs", _sym_int32, fn_cast<method>(get_nummainoutputs));

    class_register(gensym("nobox"), c);
    s_jpluginwrapper_class = c;
    // Instances and editors need the toolkit's message thread: this one.
    juce::MessageManager::getInstance();
    // The view class has to be registered before jpluginwrapper_geteditor can allocate a view.
    jpluginwrapper_editorview_initclass();
    plugin_formats_manager();
    jpluginwrapper_initpresetformatinfo();
}

} // extern "C"
