// Packets the link sends, read back with an independent OSC codec for the
// tests' messages.
#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace remote_test {

// A packet as "address tags values", strings quoted: "/p/load s 'soft'".
inline std::string describe(const std::vector<std::uint8_t> &bytes)
{
    osc::ReceivedPacket p(reinterpret_cast<const char *>(bytes.data()),
                          static_cast<osc::osc_bundle_element_size_t>(bytes.size()));
    osc::ReceivedMessage m(p);
    std::ostringstream out;
    out << m.AddressPattern() << " ";
    for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a)
        out << a->TypeTag();
    for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a) {
        if (a->IsDouble())
            out << " " << a->AsDouble();
        else if (a->IsString())
            out << " '" << a->AsString() << "'";
        else if (a->IsInt64())
            out << " " << a->AsInt64();
    }
    return out.str();
}

} // namespace remote_test
