// OSC messages and bundles: layouts and lengths, building and wrapping,
// checked against liblo as an independent codec both ways.
#include "hlx_log.h"
#include "hlx_osc.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Serialises in two calls: with a null buffer the library only reports the size in n, and the
// second call fills a buffer of just that size. Tests compare the result's size, so it must not be
// rounded up.
std::vector<uint8_t> serialize(const HLXOSCMessage *m)
{
    size_t n = 0;
    HLXOSCMessage_Serialize(m, nullptr, &n);
    std::vector<uint8_t> bytes(n);
    EXPECT_EQ(HLXOSCMessage_Serialize(m, bytes.data(), &n), 0);
    return bytes;
}

std::vector<uint8_t> serialize(const HLXOSCBundle *b)
{
    size_t n = 0;
    HLXOSCBundle_Serialize(b, nullptr, &n);
    std::vector<uint8_t> bytes(n);
    EXPECT_EQ(HLXOSCBundle_Serialize(b, bytes.data(), &n), 0);
    return bytes;
}

// Holds one reference to a message under construction and gives it back when the scope ends, also
// when an ASSERT leaves the test early.
struct Message {
    HLXOSCMessage *m = HLXOSCMessage_CreateMutable(nullptr);
    ~Message() { HLXOSCMessage_Release(m); }
};

// An empty message meant to be wrapped around a finished packet instead of being built up. It is
// released by scope like the one above.
struct Wrapped {
    HLXOSCMessage *m = HLXOSCMessage_Alloc();
    ~Wrapped() { HLXOSCMessage_Release(m); }
};

TEST(hlx_osc, lengths_of_arguments_follow_the_padding_rules)
{
    // The base of 8 is the address "/" and the tag string, each padded to 4. Strings take at least
    // one zero, so 3 characters need 4 bytes and 4 need 8. A blob has a 4-byte count before its
    // padded data: 5 bytes take 4 + 8 = 12. Three tags make ",hhh" plus a zero, which pads to 8
    // and lifts the base to 12.
    const struct {
        const char *what;
        void (*add)(HLXOSCMessage *);
        size_t length;
    } cases[] = {
        {"no arguments", [](HLXOSCMessage *) {}, 8},
        {"string of 3", [](HLXOSCMessage *m) { HLXOSCMessage_AddString(m, "abc"); }, 8 + 4},
        {"string of 4", [](HLXOSCMessage *m) { HLXOSCMessage_AddString(m, "abcd"); }, 8 + 8},
        {"empty blob", [](HLXOSCMessage *m) { HLXOSCMessage_AddBlob(m, "", 0); }, 8 + 4},
        {"blob of 5", [](HLXOSCMessage *m) { HLXOSCMessage_AddBlob(m, "12345", 5); }, 8 + 12},
        {"three numbers", [](HLXOSCMessage *m) {
             HLXOSCMessage_AddInt64(m, 1);
             HLXOSCMessage_AddDouble(m, 2);
             HLXOSCMessage_AddInt64(m, 3);
         }, 12 + 24},
    };
    for (const auto &c : cases) {
        Message msg;
        c.add(msg.m);
        const std::vector<uint8_t> bytes = serialize(msg.m);
        EXPECT_EQ(bytes.size(), c.length) << c.what;
        // The length is also worked out from the bytes alone, so writer and reader have to agree
        // on the padding.
        EXPECT_EQ(HLXOSC_MessageLength(bytes.data(), bytes.size()), static_cast<int64_t>(c.length)) << c.what;
    }
    Message empty;
    const std::vector<uint8_t> bytes = serialize(empty.m);
    // The length 8 is given because the text contains zeros and would otherwise end after the
    // slash.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("/\0\0\0,\0\0\0", 8));
}

TEST(hlx_osc, liblo_reads_every_kind_of_argument_we_build)
{
    Message msg;
    const uint8_t blob[] = {1, 2, 3, 4, 5};
    // This value does not fit in 32 bits, so a truncated integer would show.
    HLXOSCMessage_AddInt64(msg.m, -1234567890123LL);
    HLXOSCMessage_AddDouble(msg.m, 2.5);
    HLXOSCMessage_AddString(msg.m, "hello");
    HLXOSCMessage_AddSymbol(msg.m, "sym");
    HLXOSCMessage_AddBlob(msg.m, blob, sizeof blob);
    std::vector<uint8_t> bytes = serialize(msg.m);

    int result = 0;
    lo_message lo = lo_message_deserialise(bytes.data(), bytes.size(), &result);
    ASSERT_NE(lo, nullptr) << result;
    // The tags in the order added: h is a 64-bit integer, d a double, s a string, S a symbol and b
    // a blob.
    EXPECT_STREQ(lo_message_get_types(lo), "hdsSb");
    lo_arg **argv = lo_message_get_argv(lo);
    EXPECT_EQ(argv[0]->h, -1234567890123LL);
    EXPECT_EQ(argv[1]->d, 2.5);
    EXPECT_STREQ(&argv[2]->s, "hello");
    EXPECT_STREQ(&argv[3]->S, "sym");
    lo_blob b = reinterpret_cast<lo_blob>(argv[4]);
    ASSERT_EQ(lo_blob_datasize(b), 5u);
    EXPECT_EQ(std::memcmp(lo_blob_dataptr(b), blob, 5), 0);
    // argv and the blob point into the liblo message, so it is freed only after the last check.
    lo_message_free(lo);
}

TEST(hlx_osc, packets_liblo_builds_wrap_into_atoms)
{
    lo_message lo = lo_message_new();
    const uint8_t data[] = {9, 8, 7};
    lo_blob blob = lo_blob_new(sizeof data, data);
    lo_message_add_int64(lo, 42);
    lo_message_add_double(lo, -0.125);
    lo_message_add_string(lo, "text");
    lo_message_add_symbol(lo, "name");
    lo_message_add_blob(lo, blob);
    size_t n = 0;
    // With a null target liblo allocates the packet itself, and the caller has to free it.
    void *bytes = lo_message_serialise(lo, "/", nullptr, &n);

    Wrapped w;
    ASSERT_NE(HLXOSCMessage_WrapAroundData(w.m, bytes, n), nullptr);
    ASSERT_EQ(w.m->tagCount, 5);
    HLXAtom atoms[4];
    // The last argument is the number of leading tags to skip. With 1 the integer 42 is left out
    // and atoms[0] is the double, so four atoms are enough for five tags; with 0, as below, the
    // array needs all five.
    HLXInitAtomsFromOSC(w.m, atoms, 1);
    EXPECT_EQ(HLXAtom_GetDouble(&atoms[0]), -0.125);
    EXPECT_STREQ(HLXAtom_GetString(&atoms[1]), "text");
    EXPECT_EQ(HLXAtom_GetType(&atoms[2]), HLX_SYMBOL);
    EXPECT_STREQ(HLXAtom_GetString(&atoms[2]), "name");
    ASSERT_EQ(atoms[3].length, 3u);
    // Atoms give a blob's length separately, since its bytes have no terminator.
    EXPECT_EQ(std::memcmp(atoms[3].value.b, data, 3), 0);
    HLXAtom all[5];
    HLXInitAtomsFromOSC(w.m, all, 0);
    EXPECT_EQ(HLXAtom_GetInt(&all[0]), 42);
    EXPECT_STREQ(HLXAtom_GetString(&all[2]), "text");
    EXPECT_TRUE(HLXOSCMessage_IsSane(bytes, n));

    // The copy is mutable and serialises to the same packet.
    HLXOSCMessage *copy = HLXOSCMessage_Copy(w.m, nullptr);
    const std::vector<uint8_t> again = serialize(copy);
    // Comparing whole packets covers padding and tag order too, which reading the values back
    // would not.
    EXPECT_EQ(again, std::vector<uint8_t>(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + n));
    HLXOSCMessage_Release(copy);

    free(bytes);
    lo_blob_free(blob);
    lo_message_free(lo);
}

TEST(hlx_osc, growing_the_argument_buffer_moves_every_location)
{
    Message msg;
    // 248 bytes used; a string that pads to 8 reaches 256 and must grow it.
    for (int i = 0; i < 31; ++i)
        HLXOSCMessage_AddInt64(msg.m, i);
    // Thirty-one integers of 8 bytes use 248 of the 256, so the buffer has not grown yet.
    EXPECT_EQ(msg.m->argCapacity, 256u);
    HLXOSCMessage_AddString(msg.m, "1234567");
    // The string brings the use to exactly 256, and that already doubles the capacity: the buffer
    // grows on reaching its limit, not only on passing it.
    EXPECT_EQ(msg.m->argCapacity, 512u);
    EXPECT_EQ(msg.m->tagCount, 32);
    HLXAtom atoms[32];
    HLXInitAtomsFromOSC(msg.m, atoms, 0);
    // Each earlier argument is read again after the growth, because a location left pointing into
    // the old buffer would show up here.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(HLXAtom_GetInt(&atoms[i]), i);
    EXPECT_STREQ(HLXAtom_GetString(&atoms[31]), "1234567");
}

TEST(hlx_osc, fixed_messages_take_numbers_into_their_slots_only)
{
    // A fixed message starts with all its slots as integers of value 0. Filling a slot may change
    // its tag from h to d but cannot change the number of slots.
    HLXOSCMessage *fixed = HLXOSCMessage_Create(3, nullptr);
    HLXAtom atoms[3];
    HLXAtom_SetDouble(&atoms[0], 1.5);
    HLXAtom_SetString(&atoms[1], "ignored");
    HLXAtom_SetInt(&atoms[2], 7);
    // Arguments are the count, the atoms and the first slot to fill. This writes slots 1 and 2:
    // the string is passed over, leaving slot 1 at 0, and 7 lands in slot 2. Slot 0 is filled
    // afterwards, so the order of the calls does not matter.
    HLXAddArgsToMsg(fixed, 2, &atoms[1], 1);
    HLXAddArgsToMsg(fixed, 1, &atoms[0], 0);
    HLXOSCMessage_AddInt64(fixed, 99); // not mutable: nothing
    EXPECT_EQ(fixed->tagCount, 3);
    EXPECT_STREQ(fixed->tags, "dhh");

    int result = 0;
    // The packet of a fixed message can be read directly, without serialising it first.
    lo_message lo = lo_message_deserialise(const_cast<uint8_t *>(fixed->packet), fixed->packetLength, &result);
    ASSERT_NE(lo, nullptr);
    lo_arg **argv = lo_message_get_argv(lo);
    EXPECT_EQ(argv[0]->d, 1.5);
    EXPECT_EQ(argv[1]->h, 0);
    EXPECT_EQ(argv[2]->h, 7);
    lo_message_free(lo);
    HLXOSCMessage_Release(fixed);
}

TEST(hlx_osc, wrapping_refuses_what_is_not_a_whole_message)
{
    // Each case breaks one rule and keeps the rest. The lengths are written out because the
    // packets contain zeros. A blob count of 0xffffffff rounded up to a multiple of four wraps to
    // 0 in 32 bits, so a check made after such rounding would let it through.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"another address", std::string("/abc\0\0\0\0,\0\0\0", 12)},
        {"no comma", std::string("/\0\0\0h\0\0\0", 8)},
        {"short", std::string("/\0\0\0", 4)},
        {"tag string without its zero", std::string("/\0\0\0,hhh", 8)},
        {"integer past the end", std::string("/\0\0\0,h\0\0\0\0\0\0", 12)},
        {"string without its zero", std::string("/\0\0\0,s\0\0abcd", 12)},
        {"blob count past the end", std::string("/\0\0\0,b\0\0\0\0\0\x10", 12)},
        {"blob count near 2^32", std::string("/\0\0\0,b\0\0\xff\xff\xff\xff", 12)},
    };
    for (const auto &c : cases) {
        Wrapped w;
        EXPECT_EQ(HLXOSCMessage_WrapAroundData(w.m, c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        // A refused wrap must leave the message without tags, so that nobody reads arguments from
        // a packet that failed. The length and sanity functions have to reject the same bytes.
        EXPECT_EQ(w.m->tagCount, 0) << c.what;
        EXPECT_EQ(HLXOSC_MessageLength(c.bytes.data(), c.bytes.size()), -1) << c.what;
        EXPECT_FALSE(HLXOSCMessage_IsSane(c.bytes.data(), c.bytes.size())) << c.what;
    }
}

TEST(hlx_osc, sanity_needs_one_to_32000_tags)
{
    const auto packet = [](size_t tags) {
        Message msg;
        // A T tag carries no argument data, so only the number of tags grows and the limit is
        // tested by itself.
        for (size_t i = 0; i < tags; ++i)
            HLXOSCMessage_AddData(msg.m, "", 0, 'T');
        return serialize(msg.m);
    };
    EXPECT_FALSE(HLXOSCMessage_IsSane(packet(0).data(), packet(0).size()));
    const std::vector<uint8_t> one = packet(1), most = packet(32000), over = packet(32001);
    EXPECT_TRUE(HLXOSCMessage_IsSane(one.data(), one.size()));
    EXPECT_TRUE(HLXOSCMessage_IsSane(most.data(), most.size()));
    EXPECT_FALSE(HLXOSCMessage_IsSane(over.data(), over.size()));
}

TEST(hlx_osc, bundles_serialise_messages_and_skip_nested_bundles)
{
    HLXOSCBundle *empty = HLXOSCBundle_Create(0);
    // Eight bytes of "#bundle" with its zero and eight of time tag.
    EXPECT_EQ(serialize(empty).size(), 16u);
    HLXOSCBundle_Free(empty);

    const hlx_timetag tag = hlx_timetag_from_unix(0, 500000);
    // The seconds go into the low half and the fraction into the high half. In the packet the
    // seconds still come first, as the liblo check below reads them.
    HLXOSCBundle *bundle = HLXOSCBundle_Create(static_cast<uint64_t>(tag.fraction) << 32 | tag.seconds);
    HLXOSCMessage *a = HLXOSCMessage_CreateMutable(nullptr);
    HLXOSCMessage_AddInt64(a, 1);
    HLXOSCMessage *b = HLXOSCMessage_Create(2, nullptr);
    HLXOSCBundle_AddMessage(bundle, a);
    HLXOSCBundle_AddMessage(bundle, b);
    // Both messages are released before the bundle is serialised, so the bundle has to keep them
    // alive or hold what it needs itself.
    HLXOSCMessage_Release(a);
    HLXOSCMessage_Release(b);
    const std::vector<uint8_t> bytes = serialize(bundle);
    HLXOSCBundle_Free(bundle);
    // The header of 16, then each message after its 4-byte count: one integer gives 8 + 8 = 16,
    // two give 8 + 16 = 24.
    EXPECT_EQ(bytes.size(), 16u + 4 + 16 + 4 + 24);

    // liblo reads the header's time tag and each element as a message.
    lo_timetag t;
    std::memcpy(&t, bytes.data() + 8, 8);
    EXPECT_EQ(lo_otoh32(t.sec), 2208988800u);
    EXPECT_EQ(lo_otoh32(t.frac), 2147483647u);
    // The first message starts at 16 + 4 = 20, the second at 20 + 16 + 4 = 40.
    for (const auto &[at, types] : {std::pair<size_t, const char *>{20, "h"}, {40, "hh"}}) {
        int result = 0;
        lo_message m = lo_message_deserialise(const_cast<uint8_t *>(bytes.data() + at), at == 20 ? 16 : 24, &result);
        ASSERT_NE(m, nullptr) << result;
        EXPECT_STREQ(lo_message_get_types(m), types);
        lo_message_free(m);
    }

    // A bundle inside a bundle is skipped; the message after it is not.
    std::vector<uint8_t> outer(bytes.begin(), bytes.begin() + 16);
    // Appends one element as the format wants it: a big-endian 32-bit count, then the bytes.
    const auto element = [&](const std::vector<uint8_t> &e) {
        const uint32_t n = static_cast<uint32_t>(e.size());
        for (int s = 24; s >= 0; s -= 8)
            outer.push_back(static_cast<uint8_t>(n >> s));
        outer.insert(outer.end(), e.begin(), e.end());
    };
    // The header alone is a complete empty bundle, which serves as the nested one. The message
    // that follows is the one-integer message cut from offset 20.
    element(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
    element(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 36));
    std::vector<int32_t> seen;
    EXPECT_EQ(HLXOSCBundle_Iterate(outer.data(), outer.size(),
                                   [](HLXOSCMessage *m, size_t index, void *data) {
                                       // Packs index and tag count into one number. The expected
                                       // 101 means index 1 with one tag, so the skipped bundle
                                       // still uses up index 0.
                                       static_cast<std::vector<int32_t> *>(data)->push_back(
                                           static_cast<int32_t>(index) * 100 + m->tagCount);
                                   },
                                   &seen),
              0);
    EXPECT_EQ(seen, std::vector<int32_t>{101});
}

std::string logged;
void record(int, const char *format, va_list args)
{
    char line[2048];
    vsnprintf(line, sizeof line, format, args);
    logged += line;
}

TEST(hlx_osc, a_bundle_whose_elements_overrun_it_is_malformed)
{
    HLXInitialize();
    HLXError_SetLogFunc(record);
    HLXError_SetLogLevel(1);
    std::string bytes("#bundle\0\0\0\0\0\0\0\0\0", 16);
    bytes += std::string("\0\0\0\x10/\0\0\0,\0\0\0", 12); // announces 16, holds 8
    logged.clear();
    // No element is whole, so the callback is not reached and may be null here.
    EXPECT_EQ(HLXOSCBundle_Iterate(bytes.data(), bytes.size(), nullptr, nullptr), -1);
    EXPECT_EQ(logged, "HLXOSCBundleIterator Malformed OSC bundle--total size of bundle elements greater than size "
                      "of bundle\n");
    // The log settings are shared, so they are put back before the next test.
    HLXError_SetLogLevel(0);
    HLXError_SetLogFunc(nullptr);
    HLXTerminate();
}

TEST(hlx_osc, time_tags_count_from_1900_in_fractions_of_2_to_the_32)
{
    const hlx_timetag half = hlx_timetag_from_unix(0, 500000);
    // 2208988800 is the number of seconds from 1900 to 1970, the start of Unix time.
    EXPECT_EQ(half.seconds, 2208988800u);
    // Half a second gives 2147483647, one unit short of 2^31, so this is no typing slip.
    EXPECT_EQ(half.fraction, 2147483647u);
    // The difference is the first tag minus the second: one unit of fraction is 1 / 2^32 second,
    // and an earlier first tag gives a negative result.
    EXPECT_EQ(hlx_timetag_diff({5, 11}, {5, 10}), 1.0 / 4294967296.0);
    EXPECT_EQ(hlx_timetag_diff({4, 0}, {5, 0}), -1.0);
    hlx_timetag now{};
    hlx_timetag_now(&now);
    EXPECT_GT(now.seconds, 3976214400u - 2208988800u * 0); // after 2026 in 1900 seconds
}

TEST(hlx_osc, dumps_print_each_argument_on_its_line)
{
    Message msg;
    HLXOSCMessage_AddInt64(msg.m, -3);
    HLXOSCMessage_AddDouble(msg.m, 0.5);
    HLXOSCMessage_AddString(msg.m, "x");
    HLXOSCMessage_AddData(msg.m, "", 0, 'T');
    // The length counts the characters without an ending zero. A string of n characters has room
    // for one more zero at its end, so the printer may write it there.
    const size_t n = HLXOSCMessage_PrintLen(msg.m);
    std::string text(n, '\0');
    EXPECT_EQ(HLXOSCMessage_PrettySPrint(msg.m, text.data()), n);
    EXPECT_EQ(text, "OSC Message, types: hdsT\n\ti64: -3\n\td:  0.500000\n\ts:   x\n\tTRUE\n");

    // A string longer than the scratch line is cut, not overrun.
    Message big;
    const std::string huge(40000, 'a');
    HLXOSCMessage_AddString(big.m, huge.c_str());
    std::string dump(HLXOSCMessage_PrintLen(big.m), '\0');
    HLXOSCMessage_PrettySPrint(big.m, dump.data());
    // The argument's line is cut to 31999 characters, its label included, which is a 32000-byte
    // scratch line less the ending zero. The heading is not part of that limit.
    EXPECT_EQ(dump.size(), std::string("OSC Message, types: s\n").size() + 31999);
}

TEST(hlx_osc, bundle_dumps_say_what_is_no_bundle)
{
    testing::internal::CaptureStdout();
    HLXOSCBundle_PrettyPrint("nothing!", 8);
    // A bare header whose time tag holds the big-endian numbers 1 and 2, printed below as seconds
    // and fraction.
    const std::string bundle("#bundle\0\0\0\0\x01\0\0\0\x02", 16);
    HLXOSCBundle_PrettyPrint(bundle.data(), bundle.size());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HLXOSCBundle: Invalid bundle\nHLXOSCBundle: Timetag -- 1 2\n");
}

TEST(hlx_osc, retain_and_release_free_on_the_last_reference)
{
    // The sanitized tree's leak check holds this to its word.
    HLXOSCMessage *m = HLXOSCMessage_CreateMutable(nullptr);
    HLXOSCMessage_Retain(m);
    HLXOSCMessage_Release(m);
    // One of two references is left, so the message can still be read; the next release frees it.
    EXPECT_EQ(m->refCount, 1);
    HLXOSCMessage_Release(m);
    void *store = HLXOSCMessageStore_Create();
    HLXOSCMessage *owned = HLXOSCMessageStore_CreateOSCMessageWithSignature(store);
    // A message made from a store points back to it, so it is released while the store still
    // exists.
    EXPECT_EQ(owned->owner, store);
    EXPECT_TRUE(owned->isMutable);
    HLXOSCMessage_Release(owned);
    HLXOSCMessageStore_Free(store);
}

} // namespace
