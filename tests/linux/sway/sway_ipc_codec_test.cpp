/*
 * Checks the framing of sway IPC messages both ways: the exact bytes of the encoder, and the
 * decoder's handling of a stream that arrives in pieces. A message is the magic i3-ipc, a 32-bit
 * payload length, a 32-bit type and the payload, so its header takes 14 bytes. Bytes go in through
 * feed() and messages come out of next(), which gives nothing both when more bytes are needed and
 * after an error; failed() tells the two apart.
 */
#include "platform/linux/sway/sway_ipc_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace winhop::linux_host {
namespace {

std::vector<SwayIpcMessage> drain(SwayIpcDecoder& decoder) {
    std::vector<SwayIpcMessage> out;
    while (std::optional<SwayIpcMessage> message = decoder.next()) out.push_back(*message);
    return out;
}

// Builds a header alone, in the machine's byte order, so that a test can announce a length without
// supplying the payload.
std::string header(std::string_view magic, std::uint32_t length, std::uint32_t type) {
    std::string out(magic);
    char bytes[8];
    std::memcpy(bytes, &length, 4);
    std::memcpy(bytes + 4, &type, 4);
    out.append(bytes, 8);
    return out;
}

TEST(SwayIpcCodec, EncodesTheExampleOfTheManual) {
    // sway-ipc(7): "exit" as RUN_COMMAND, on a little-endian machine.
    const std::string bytes = encodeSwayIpcMessage(sway_ipc::RunCommand, "exit");
    // The size is given because a plain literal would end at its first zero byte. The 18 bytes are
    // 14 of header, with the length 4 stored as 04 00 00 00, and 4 of payload.
    EXPECT_EQ(bytes, std::string("i3-ipc\x04\0\0\0\0\0\0\0exit", 18));
}

TEST(SwayIpcCodec, ChunksSplitAnywhereGiveTheSameMessages) {
    const std::vector<SwayIpcMessage> sent = {
        {sway_ipc::GetTree, R"({"id":1,"nodes":[]})"},
        {sway_ipc::BindingEvent, R"({"change":"run"})"},
        {sway_ipc::GetVersion, ""},  // an empty payload is a whole message
        {sway_ipc::TickEvent, std::string("a\0b", 3)},
    };
    std::string stream;
    for (const SwayIpcMessage& m : sent) stream += encodeSwayIpcMessage(m.type, m.payload);

    auto same = [&](const std::vector<SwayIpcMessage>& got) {
        ASSERT_EQ(got.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(got[i].type, sent[i].type);
            EXPECT_EQ(got[i].payload, sent[i].payload);
        }
    };
    // Every split into two and three pieces, with a drain after each piece.
    for (std::size_t a = 0; a <= stream.size(); ++a) {
        // Starting at b = a makes the middle piece empty, which covers the splits in two. From
        // there b moves 7 bytes at a time: with the 94 bytes of this stream, a = 80 gives b = 80,
        // 87 and 94.
        for (std::size_t b = a; b <= stream.size(); b += 7) {
            SwayIpcDecoder decoder;
            std::vector<SwayIpcMessage> got;
            for (auto [from, to] : {std::pair{std::size_t{0}, a}, {a, b}, {b, stream.size()}}) {
                decoder.feed(std::string_view(stream).substr(from, to - from));
                for (SwayIpcMessage& m : drain(decoder)) got.push_back(std::move(m));
            }
            same(got);
            EXPECT_FALSE(decoder.failed());
            EXPECT_EQ(decoder.buffered(), 0u);
        }
    }
    // One byte at a time.
    SwayIpcDecoder decoder;
    std::vector<SwayIpcMessage> got;
    for (char c : stream) {
        // The view points at the loop's own c, which changes on the next turn, so the decoder has
        // to keep a copy of what it is fed.
        decoder.feed(std::string_view(&c, 1));
        for (SwayIpcMessage& m : drain(decoder)) got.push_back(std::move(m));
    }
    same(got);
    EXPECT_TRUE(got[1].isEvent());
    EXPECT_FALSE(got[0].isEvent());
}

TEST(SwayIpcCodec, ABadMagicStopsTheStreamAsSoonAsItShows) {
    SwayIpcDecoder decoder;
    decoder.feed(encodeSwayIpcMessage(sway_ipc::GetTree, "{}"));
    decoder.feed("i3-x");  // the rest of this header never comes
    // The good message fed ahead of the bad bytes still comes out; the error does not take it
    // back.
    ASSERT_EQ(drain(decoder).size(), 1u);
    EXPECT_TRUE(decoder.failed());
    EXPECT_NE(decoder.error().find("i3-ipc"), std::string::npos) << decoder.error();
    EXPECT_EQ(decoder.buffered(), 0u);
    // Nothing more is read, even a good message.
    decoder.feed(encodeSwayIpcMessage(sway_ipc::GetTree, "{}"));
    // A failure is final: the decoder does not look for the next magic to start again from.
    EXPECT_FALSE(decoder.next());
    EXPECT_EQ(decoder.buffered(), 0u);
}

TEST(SwayIpcCodec, ALengthOverTheLimitIsRefusedBeforeItsPayloadComes) {
    SwayIpcDecoder decoder;
    decoder.feed(header("i3-ipc", sway_ipc::kMaxPayload + 1, sway_ipc::GetTree));
    EXPECT_FALSE(decoder.next());
    EXPECT_TRUE(decoder.failed());
    EXPECT_NE(decoder.error().find(std::to_string(sway_ipc::kMaxPayload + 1)), std::string::npos)
        << decoder.error();

    // The largest length the field can hold. Adding the 14 header bytes to it in 32 bits would
    // wrap round to 13 and look small.
    SwayIpcDecoder worst;
    worst.feed(header("i3-ipc", 0xFFFFFFFFu, sway_ipc::GetTree));
    EXPECT_FALSE(worst.next());
    EXPECT_TRUE(worst.failed());
}

TEST(SwayIpcCodec, ALengthAtTheLimitIsRead) {
    // The limit can be set per decoder and is inclusive: 8 bytes pass, and the 9 fed next are
    // refused.
    SwayIpcDecoder decoder(8);
    decoder.feed(encodeSwayIpcMessage(sway_ipc::GetTree, "12345678"));
    std::optional<SwayIpcMessage> message = decoder.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->payload, "12345678");
    decoder.feed(encodeSwayIpcMessage(sway_ipc::GetTree, "123456789"));
    EXPECT_FALSE(decoder.next());
    EXPECT_TRUE(decoder.failed());
}

TEST(SwayIpcCodec, NamesTypesForErrors) {
    EXPECT_EQ(sway_ipc::typeName(sway_ipc::GetTree), "GET_TREE");
    EXPECT_EQ(sway_ipc::typeName(sway_ipc::BarStateUpdateEvent), "bar_state_update event");
    EXPECT_EQ(sway_ipc::typeName(42), "type 42");
    // The event bit is left out of the number shown, so the text says 99.
    EXPECT_EQ(sway_ipc::typeName(sway_ipc::kEventBit | 99), "event type 99");
}

}  // namespace
}  // namespace winhop::linux_host
