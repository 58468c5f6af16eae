/*
 * Three values per peer sit in one table shared by the whole program. Setters go through make,
 * which adds an entry on first use; getters go through find, which adds none and so falls back to
 * no colour, an empty file or not edited. With a null peer a setter does nothing and a getter
 * gives those same defaults.
 */
#include "ui/window/peer_extras.h"

#include <map>

namespace {

struct extras {
    std::optional<juce::Colour> titlebar;
    juce::File file;
    bool edited = false;
};

// By the peer's unique id: a new peer at a freed one's address starts empty.
std::map<juce::uint32, extras> &table()
{
    static std::map<juce::uint32, extras> t;
    return t;
}

extras *find(juce::ComponentPeer *peer)
{
    if (!peer)
        return nullptr;
    auto it = table().find(peer->getUniqueID());
    return it == table().end() ? nullptr : &it->second;
}

extras *make(juce::ComponentPeer *peer)
{
    // Indexing adds an entry with default values, so setting just the colour leaves the file empty
    // and the edited mark false.
    return peer ? &table()[peer->getUniqueID()] : nullptr;
}

}

void zov_peer_settitlebarcolour(juce::ComponentPeer *peer, std::optional<juce::Colour> colour)
{
    if (extras *e = make(peer))
        e->titlebar = colour;
}

std::optional<juce::Colour> zov_peer_gettitlebarcolour(juce::ComponentPeer *peer)
{
    const extras *e = find(peer);
    return e ? e->titlebar : std::nullopt;
}

void zov_peer_setrepresentedfile(juce::ComponentPeer *peer, const juce::File &file)
{
    if (extras *e = make(peer))
        e->file = file;
}

juce::File zov_peer_getrepresentedfile(juce::ComponentPeer *peer)
{
    const extras *e = find(peer);
    return e ? e->file : juce::File();
}

void zov_peer_setdocumentedited(juce::ComponentPeer *peer, bool edited)
{
    if (extras *e = make(peer))
        e->edited = edited;
}

bool zov_peer_getdocumentedited(juce::ComponentPeer *peer)
{
    const extras *e = find(peer);
    return e && e->edited;
}
