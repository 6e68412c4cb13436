// The way out to the caller: what is written, in order, however the
// connection takes it; when it waits for room; and what a failed write
// means. The connection is scripted: each write takes what its script says.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/connection/TelnetConnection.h"
#include "runner/output/CallerOutput.h"

namespace {

using colourpager::CallerOutput;
using colourpager::Charset;
using colourpager::Clock;
using colourpager::FlushPolicy;
using colourpager::ReadOutcome;
using colourpager::WriteOutcome;

// One write's answer: take at most this many bytes, or none because the
// output is full, or fail with an error.
struct ScriptedWrite {
    size_t takes = SIZE_MAX;
    bool full = false;
    int error = 0;
};

class ScriptedConnection final : public colourpager::Connection {
public:
    explicit ScriptedConnection(std::vector<ScriptedWrite> script) : script_(script.begin(), script.end()) {}

    int InputDescriptor() const override { return -1; }
    int OutputDescriptor() const override { return -1; }
    colourpager::ReadResult Read(uint8_t*, size_t) override { return {}; }
    WriteOutcome Write(std::string_view bytes) override
    {
        ++writes;
        ScriptedWrite next;
        if (!script_.empty()) {
            next = script_.front();
            script_.pop_front();
        }
        if (next.error != 0)
            return {.written = 0, .full = false, .error = next.error};
        if (next.full)
            return {.written = 0, .full = true, .error = 0};
        const size_t taken = std::min(next.takes, bytes.size());
        written.append(bytes.substr(0, taken));
        return {.written = taken, .full = false, .error = 0};
    }
    bool MeansCallerGone(int error) const override { return error == EPIPE; }
    std::string_view OutputName() const override { return "standard output"; }
    colourpager::WireForm DataWireForm() const override { return wireForm; }

    std::string written;
    colourpager::WireForm wireForm = nullptr;
    int writes = 0;

private:
    std::deque<ScriptedWrite> script_;
};

struct FlushCase {
    const char* name;
    std::vector<ScriptedWrite> script;
    bool roomComes; // what waiting for room answers
    CallerOutput::Flushed outcome;
    std::string written;
    int roomWaits;
    std::string problem;
};

// Thirteen bytes: an entry that takes 5 leaves exactly "Hello" written, which the cases with a
// cut-off output expect.
constexpr std::string_view Text = "Hello, caller";

bool RoomAlwaysComes(std::optional<Clock::duration>)
{
    return true;
}

class Flushing : public testing::TestWithParam<FlushCase> {};

TEST_P(Flushing, WritesInOrderAndNamesWhatWentWrong)
{
    const FlushCase& c = GetParam();
    ScriptedConnection connection(c.script);
    CallerOutput output(connection, Charset::Cp437, [] {});
    output.Send(Text);
    int roomWaits = 0;
    // The first callback says whether to drop the output, here never; the second is asked for
    // room, and its count shows how often Flush had to wait.
    const auto outcome = output.Flush(FlushPolicy::AsLongAsItTakes([] { return false; },
                                                                   [&](std::optional<Clock::duration>) {
                                                                       ++roomWaits;
                                                                       return c.roomComes;
                                                                   }));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(connection.written, c.written);
    EXPECT_EQ(roomWaits, c.roomWaits);
    EXPECT_EQ(output.Problem(), c.problem);
    // Holds for every outcome: what could not be written is dropped, not kept for a later flush.
    EXPECT_FALSE(output.HasPending());

    // After a failed write nothing more goes out; otherwise the output goes on.
    const int writesBefore = connection.writes;
    output.Send("!");
    output.Flush(FlushPolicy::AsLongAsItTakes([] { return false; }, RoomAlwaysComes));
    // The scripts are used up by now, so a write of "!" would succeed. One more write means an
    // open output; after CallerGone or Failed the count must stand still, while Dropped leaves the
    // output open.
    const bool ended = c.outcome == CallerOutput::Flushed::CallerGone || c.outcome == CallerOutput::Flushed::Failed;
    EXPECT_EQ(connection.writes, ended ? writesBefore : writesBefore + 1);
}

const ScriptedWrite Full{.full = true};
// Succeeds with zero bytes, without full or an error, which is a different answer from Full: a run
// of 16 of these counts as a failure.
const ScriptedWrite TakesNothing{.takes = 0};

std::vector<ScriptedWrite> Repeated(ScriptedWrite write, int times)
{
    return std::vector<ScriptedWrite>(static_cast<size_t>(times), write);
}

std::vector<ScriptedWrite> Then(std::vector<ScriptedWrite> first, ScriptedWrite last)
{
    first.push_back(last);
    return first;
}

// Short writes are followed by another write without a wait, while each full or empty write costs
// one wait. Sixteen empty writes in a row are the limit: the first 15 are each followed by a wait
// and the 16th fails at once, hence 15 waits and not 16. The neighbouring case, 15 empty writes
// and then a good one, waits as often but gets everything out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Flushing,
    testing::Values(
        FlushCase{"AllAtOnce", {}, true, CallerOutput::Flushed::All, std::string(Text), 0, ""},
        FlushCase{"PiecesKeepTheirOffset", Repeated({.takes = 3}, 5), true, CallerOutput::Flushed::All,
                  std::string(Text), 0, ""},
        FlushCase{"AFullOutputWaitsForRoom",
                  {{.takes = 5}, Full, Full},
                  true,
                  CallerOutput::Flushed::All,
                  std::string(Text),
                  2,
                  ""},
        FlushCase{"NoRoomDropsTheRest", {{.takes = 5}, Full}, false, CallerOutput::Flushed::Dropped, "Hello", 1, ""},
        FlushCase{"ABrokenPipeIsTheCallerGone",
                  {{.takes = 5}, {.error = EPIPE}},
                  true,
                  CallerOutput::Flushed::CallerGone,
                  "Hello",
                  0,
                  ""},
        FlushCase{"AFullDiskFails",
                  {{.error = ENOSPC}},
                  true,
                  CallerOutput::Flushed::Failed,
                  "",
                  0,
                  "writing standard output: No space left on device"},
        FlushCase{"SixteenEmptyWritesFail", Repeated(TakesNothing, 16), true, CallerOutput::Flushed::Failed, "", 15,
                  "writing standard output: nothing was taken"},
        FlushCase{"FifteenEmptyWritesThenAGoodOne", Then(Repeated(TakesNothing, 15), {}), true,
                  CallerOutput::Flushed::All, std::string(Text), 15, ""}),
    [](const testing::TestParamInfo<FlushCase>& param) { return std::string{param.param.name}; });

// The empty script would take everything, so zero writes come from the drop question alone, which
// Flush must ask before its first write.
TEST(Flushing, AskedToDropWritesNothing)
{
    ScriptedConnection connection({});
    CallerOutput output(connection, Charset::Cp437, [] {});
    output.Send(Text);
    EXPECT_EQ(output.Flush(FlushPolicy::AsLongAsItTakes([] { return true; }, RoomAlwaysComes)),
              CallerOutput::Flushed::Dropped);
    EXPECT_EQ(connection.writes, 0);
    EXPECT_FALSE(output.HasPending());
}

// A flush bounded in time: how long it lets the room wait take, and a
// failed write that does not end the output (the next flush meets it again).
struct BoundedCase {
    const char* name;
    std::optional<Clock::duration> grace; // none: not at all
    std::vector<ScriptedWrite> script;
    bool roomComes;
    CallerOutput::Flushed outcome;
    std::string written;
    int roomWaits;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// dumping the struct's bytes.
void PrintTo(const BoundedCase& value, std::ostream* out)
{
    *out << value.name;
}

// Far longer than a test run, so the grace cannot run out by itself; the callback answers at once.
constexpr Clock::duration AnHour = std::chrono::hours{1};

class BoundedFlushing : public testing::TestWithParam<BoundedCase> {};

TEST_P(BoundedFlushing, WaitsNoLongerThanTheGraceAndLeavesTheOutputOpen)
{
    const BoundedCase& c = GetParam();
    ScriptedConnection connection(c.script);
    CallerOutput output(connection, Charset::Cp437, [] {});
    output.Send(Text);
    int roomWaits = 0;
    const auto waitForRoom = [&](std::optional<Clock::duration> left) {
        ++roomWaits;
        // A bounded flush must pass on the time left: present, above zero and no more than the
        // grace it started with. NotAtAll is given no callback, so its cases do not get here.
        EXPECT_TRUE(left && *left > Clock::duration::zero() && *left <= AnHour);
        return c.roomComes;
    };
    const auto outcome = output.Flush(c.grace ? FlushPolicy::Within(*c.grace, waitForRoom) : FlushPolicy::NotAtAll());
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(connection.written, c.written);
    EXPECT_EQ(roomWaits, c.roomWaits);
    EXPECT_FALSE(output.HasPending());

    const int writesBefore = connection.writes;
    output.Send("!");
    output.Flush(FlushPolicy::AsLongAsItTakes([] { return false; }, RoomAlwaysComes));
    // Unlike in Flushing, one more write is due in every case, also after Failed: a failed write
    // under a bounded flush drops the rest of Text but does not close the output.
    EXPECT_EQ(connection.writes, writesBefore + 1);
}

// The two NotAtAll cases still write what the connection takes, but a full output drops the rest
// without asking for room: roomComes is true there and the waits stay 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedFlushing,
    testing::Values(
        BoundedCase{
            "NotAtAllWritesWhatGoesAtOnce", std::nullopt, {}, true, CallerOutput::Flushed::All, std::string(Text), 0},
        BoundedCase{"NotAtAllDropsWhatAFullOutputLeaves",
                    std::nullopt,
                    {{.takes = 5}, Full},
                    true,
                    CallerOutput::Flushed::Dropped,
                    "Hello",
                    0},
        BoundedCase{"WithinAGraceWaitsForRoom",
                    AnHour,
                    {{.takes = 5}, Full, Full},
                    true,
                    CallerOutput::Flushed::All,
                    std::string(Text),
                    2},
        BoundedCase{"WithinAGraceAWaitGivenUpDropsTheRest",
                    AnHour,
                    {{.takes = 5}, Full},
                    false,
                    CallerOutput::Flushed::Dropped,
                    "Hello",
                    1},
        BoundedCase{"AFailedWriteDropsTheRestOnly",
                    AnHour,
                    {{.takes = 5}, {.error = ENOSPC}},
                    true,
                    CallerOutput::Flushed::Failed,
                    "Hello",
                    0}),
    [](const testing::TestParamInfo<BoundedCase>& param) { return std::string{param.param.name}; });

// A byte 0xFF of the file, sent whole and byte by byte: a telnet
// connection's doubling wins over anything else; a connection that sends
// bytes as they are (a stdio door's) sends it as a space where asked; UTF-8
// has no byte 0xFF at all.
struct FFCase {
    const char* name;
    colourpager::WireForm wireForm;
    colourpager::FFByte ffByte;
    Charset charset;
    std::string written;
};

void PrintTo(const FFCase& value, std::ostream* out)
{
    *out << value.name;
}

class FFByteWritten : public testing::TestWithParam<FFCase> {};

TEST_P(FFByteWritten, AsTheConnectionAndTheRunSay)
{
    const FFCase& c = GetParam();
    for (const bool byteByByte : {false, true}) {
        ScriptedConnection connection({});
        connection.wireForm = c.wireForm;
        CallerOutput output(
            connection, c.charset, [] {}, c.ffByte);
        const std::string_view moduleBytes = "a\xff\xff b";
        if (byteByByte)
            for (const char byte : moduleBytes)
                output.SendByte(static_cast<uint8_t>(byte));
        else
            output.Send(moduleBytes);
        EXPECT_EQ(output.Flush(FlushPolicy::NotAtAll()), CallerOutput::Flushed::All);
        EXPECT_EQ(connection.written, c.written) << (byteByByte ? "byte by byte" : "whole");
    }
}

using colourpager::FFByte;
using colourpager::TelnetDataWireForm;

INSTANTIATE_TEST_SUITE_P(
    Cases, FFByteWritten,
    testing::Values(FFCase{"AsASpace", nullptr, FFByte::AsSpace, Charset::Cp437, "a   b"},
                    FFCase{"AsItIs", nullptr, FFByte::AsIs, Charset::Cp437, "a\xff\xff b"},
                    FFCase{"DoubledOnTelnet", &TelnetDataWireForm, FFByte::AsIs, Charset::Cp437, "a\xff\xff\xff\xff b"},
                    FFCase{"DoubledOnTelnetWhateverAsked", &TelnetDataWireForm, FFByte::AsSpace, Charset::Cp437,
                           "a\xff\xff\xff\xff b"},
                    FFCase{"NoBreakSpaceInUtf8", nullptr, FFByte::AsSpace, Charset::Utf8, "a\xc2\xa0\xc2\xa0 b"}),
    [](const testing::TestParamInfo<FFCase>& param) { return std::string{param.param.name}; });

// Once the module's bytes have ended (its session has), whatever the buffer
// holds, none of them goes out, whole or byte by byte, and the host's own
// still do, under the same rules.
class ModuleBytesEnded : public testing::TestWithParam<const char*> {};

TEST_P(ModuleBytesEnded, DropTheModulesBytesOnly)
{
    const std::string before = GetParam();
    ScriptedConnection connection({});
    CallerOutput output(connection, Charset::Cp437, [] {});
    output.Send(before);
    output.EndModuleBytes();
    output.Send(Text);
    output.SendByte('x');
    output.Send("\033[2J");
    output.SendRaw("raw");
    output.SendHostByte('\n');
    output.SendByte('y');
    EXPECT_EQ(output.Flush(FlushPolicy::NotAtAll()), CallerOutput::Flushed::All);
    EXPECT_EQ(connection.written, before + "raw\r\n");
}

INSTANTIATE_TEST_SUITE_P(WhateverIsPending, ModuleBytesEnded, testing::Values("", "a", "an erase begun \033[2"));

// The buffer full: a byte that ends the module's bytes as room is made for
// it (the session ended while it waited) still goes out, the bytes after it
// do not; the host's own make room as the module's did.
TEST(ModuleBytesEnded, AtAFullBufferTheByteOnItsWayStillGoesOut)
{
    ScriptedConnection connection({});
    CallerOutput* made = nullptr;
    int roomsMade = 0;
    CallerOutput output(connection, Charset::Cp437, [&] {
        ++roomsMade;
        made->Flush(FlushPolicy::NotAtAll());
        made->EndModuleBytes();
    });
    made = &output;
    size_t sent = 0;
    while (roomsMade == 0) {
        output.SendByte('a');
        ++sent;
    }
    output.SendByte('b');
    output.Send("bc");
    const std::string host(100000, 'h');
    for (const char byte : host)
        output.SendHostByte(static_cast<uint8_t>(byte));
    output.Flush(FlushPolicy::NotAtAll());
    EXPECT_EQ(connection.written, std::string(sent, 'a') + host);
    EXPECT_GE(roomsMade, 2);
}

// The mark the pace tells output by: it moves with every byte of the
// module's and of the host's display, and with nothing else (the host's raw
// bytes, a flush, a discard), wherever the buffer stands.
TEST(ModuleOutputMark, MovesWithTheModulesBytesOnly)
{
    ScriptedConnection connection({});
    CallerOutput* made = nullptr;
    CallerOutput output(connection, Charset::Cp437, [&] { made->Flush(FlushPolicy::NotAtAll()); });
    made = &output;
    uint64_t mark = output.ModuleOutputMark();
    const auto moved = [&] {
        const uint64_t now = output.ModuleOutputMark();
        const bool did = now != mark;
        EXPECT_GE(now, mark);
        mark = now;
        return did;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        output.SendByte('a');
        EXPECT_TRUE(moved());
        output.Send("bc");
        EXPECT_TRUE(moved());
        output.SendHostByte('d');
        EXPECT_TRUE(moved());
        output.SendRaw("raw");
        EXPECT_FALSE(moved());
        output.Flush(FlushPolicy::NotAtAll());
        EXPECT_FALSE(moved());
        output.SendRaw("more");
        output.Discard();
        EXPECT_FALSE(moved());
        // Past a buffer's worth, through the room made on the way.
        for (int byte = 0; byte < 70000; ++byte)
            output.SendByte('e');
        EXPECT_TRUE(moved());
        output.Send(std::string(70000, 'f'));
        EXPECT_TRUE(moved());
    }
}

} // namespace
