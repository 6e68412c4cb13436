// The telnet layer of a door connection: takes the telnet protocol out of the
// caller's bytes, leaving keys, follows the client's window size, and (for a
// telnet service) negotiates with the client as a bulletin board would.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct telnet_t;

namespace colourpager {

// A window size reported by the client. A column count of 0 means the
// client does not know its width.
struct WindowSize {
    int columns;
    int rows;
};

// Built on libtelnet. Outgoing data is not its concern: the output
// translator doubles 0xFF in the caller's data; this layer only produces the
// bytes of its own negotiation, to be sent as they are.
class TelnetFilter {
public:
    enum class Mode {
        // A socket door: the BBS has negotiated already and owns the
        // negotiation, so every command and negotiation arriving is dropped
        // unanswered. Window-size reports are still followed.
        Data,
        // A telnet service (--telnet): we offer what the service's option
        // table in TelnetFilter.cpp says (echo, go-ahead suppression,
        // binary, window-size reports), accept the client's requests for
        // what it lists and refuse every other.
        Service,
    };

    explicit TelnetFilter(Mode mode);
    ~TelnetFilter();
    // libtelnet holds this object's address for its events, so it stays put.
    TelnetFilter(const TelnetFilter&) = delete;
    TelnetFilter& operator=(const TelnetFilter&) = delete;

    // Service mode: queues our offers, in the option table's order, for
    // TakeOutgoing. Data mode: nothing.
    void Offer();

    // Bytes from the connection, in any pieces: appends the caller's keys to
    // keys. CR LF, CR NUL and a lone CR are each one Enter (13), sent as soon
    // as the CR comes; every other data byte is a key as it stands. A
    // subnegotiation is never keys, however long: past
    // LongestSubnegotiation bytes the rest of it is dropped up to its
    // IAC SE, and the whole of it is ignored.
    void Receive(std::string_view raw, std::string& keys);

    // The most of one subnegotiation kept (a window-size report is 4 bytes,
    // a terminal type or an environment a few dozen); well within what
    // libtelnet buffers, which takes whatever passes its own limit as data.
    static constexpr size_t LongestSubnegotiation = 4096;

    // The negotiation bytes owed to the client since the last call.
    std::string TakeOutgoing();

    // The latest window size reported since the last call, if any. A report
    // of 0 rows (size unknown) gives nothing.
    std::optional<WindowSize> TakeWindowSize();

    // Whether the client has answered every offer and, when it agreed to
    // report its window size, sent its first report (even one of unknown
    // size): then the first page need not wait for it any longer. Always
    // true in data mode, where nothing is asked.
    bool NegotiationSettled() const;

private:
    struct Events;
    friend struct Events;

    struct TelnetFree {
        void operator()(telnet_t* telnet) const;
    };
    using TelnetHandle = std::unique_ptr<telnet_t, TelnetFree>;

    // Where the client's byte stream stands, as libtelnet's parser sees it,
    // so a subnegotiation's length can be kept in bounds before it gets there.
    enum class Stream {
        Data,
        Command,           // after IAC
        Option,            // after IAC WILL, WONT, DO or DONT
        SubOption,         // after IAC SB
        Subnegotiation,    // in a subnegotiation's data
        SubnegotiationIac, // after an IAC in it
    };

    // The next state after IAC and the byte.
    static Stream AfterCommand(unsigned char byte);

    // One read's bytes on their way to libtelnet: those before passFrom have
    // been handed to it or dropped.
    struct Incoming {
        std::string_view raw;
        size_t passFrom = 0;
    };

    // Follows the stream from the byte at, as libtelnet will; where to go on from.
    size_t Follow(Incoming& incoming, size_t at);
    size_t FollowSubnegotiationData(Incoming& incoming, size_t at);
    // The byte after an IAC in a subnegotiation.
    void FollowSubnegotiationCommand(Incoming& incoming, size_t at, unsigned char byte);

    // Hands libtelnet what comes before from, and drops the bytes up to to.
    void Drop(Incoming& incoming, size_t from, size_t to);

    // Hands libtelnet the end of a cut subnegotiation in place of the byte
    // at, and ignores the shortened one it reports.
    void EndCutSubnegotiation(Incoming& incoming, size_t at, unsigned char command);

    // Hands libtelnet's reader bytes as they come.
    void Parse(std::string_view bytes);

    void TakeData(std::string_view data);
    void NoteNegotiation(unsigned char command, unsigned char option);
    void TakeSubnegotiation(unsigned char option, std::string_view data);

    Mode mode_;
    // Parses what the client sends and reports every part of it, answering
    // nothing. In service mode it is the only way to see a refusal of one of
    // our offers: the negotiator, by libtelnet's design, takes a refusal of
    // a pending offer silently.
    TelnetHandle reader_;
    // Service mode only: fed the negotiations the reader parsed, it answers
    // the client's requests by its option table and sends our offers; only
    // the bytes it sends are used.
    TelnetHandle negotiator_;
    Stream stream_ = Stream::Data;
    size_t subnegotiationLength_ = 0;     // the data bytes of the current subnegotiation so far
    bool cuttingSubnegotiation_ = false;  // its bytes past the longest are being dropped
    bool ignoringSubnegotiation_ = false; // the one libtelnet reports now was cut
    std::string* keys_ = nullptr;         // where Receive puts keys, while it runs
    bool afterCarriageReturn_ = false;    // the latest data byte was a CR, already an Enter
    std::string outgoing_;
    std::optional<WindowSize> windowSize_;
    uint32_t offersAnswered_ = 0;       // bit i: the client has answered the option table's entry i
    bool clientWillReportSize_ = false; // the client's latest word on NAWS was WILL
    bool sizeReported_ = false;         // a NAWS report has come
};

} // namespace colourpager
