// The telnet layer of a door connection, on libtelnet.
#include "runner/telnet/TelnetFilter.h"

// libtelnet's header uses size_t without including its definition.
#include <cstddef>
#include <libtelnet.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <new>

namespace colourpager {

namespace {

// Which side of the connection an option is about.
enum class Side {
    Ours,   // we do it: we send WILL, the client answers DO or DONT
    Client, // the client does it: we send DO, it answers WILL or WONT
};

// What a telnet service does about an option on one side.
enum class Stance {
    Offered,  // offered at the start, and agreed to when the client asks
    Accepted, // agreed to when the client asks, not offered
};

struct ServiceOption {
    unsigned char option;
    Side side;
    Stance stance;
};

// What a telnet service negotiates, in the order its offers go out. Every
// option and side not here is refused.
constexpr ServiceOption ServiceOptions[] = {
    // We echo: the caller's terminal must not, or every key shows twice.
    {TELNET_TELOPT_ECHO, Side::Ours, Stance::Offered},
    // Go-ahead suppressed both ways: keys come one by one, not a line at a time.
    {TELNET_TELOPT_SGA, Side::Ours, Stance::Offered},
    {TELNET_TELOPT_SGA, Side::Client, Stance::Accepted},
    // 8-bit data both ways: code page 437 text, and the caller's 0x80 and up keys.
    {TELNET_TELOPT_BINARY, Side::Ours, Stance::Offered},
    {TELNET_TELOPT_BINARY, Side::Client, Stance::Offered},
    // The client's window-size reports.
    {TELNET_TELOPT_NAWS, Side::Client, Stance::Offered},
};
static_assert(std::size(ServiceOptions) <= 32, "the answered offers are one bit each of 32");

constexpr bool Agrees(unsigned char option, Side side)
{
    for (const ServiceOption& entry : ServiceOptions)
        if (entry.option == option && entry.side == side)
            return true;
    return false;
}

// Whether the entry is the first of its option's (an option has one entry per side).
constexpr bool FirstOfItsOption(size_t entry)
{
    for (size_t at = 0; at < entry; ++at)
        if (ServiceOptions[at].option == ServiceOptions[entry].option)
            return false;
    return true;
}

constexpr size_t OptionCount()
{
    size_t count = 0;
    for (size_t at = 0; at < std::size(ServiceOptions); ++at)
        count += FirstOfItsOption(at) ? 1 : 0;
    return count;
}

// libtelnet's option table, made from ours: for each option, what it
// answers a request about either side. libtelnet refuses every option not
// in it. The last entry ends the table.
constexpr std::array<telnet_telopt_t, OptionCount() + 1> LibtelnetOptions()
{
    std::array<telnet_telopt_t, OptionCount() + 1> table{};
    size_t filled = 0;
    for (size_t at = 0; at < std::size(ServiceOptions); ++at) {
        if (!FirstOfItsOption(at))
            continue;
        const unsigned char option = ServiceOptions[at].option;
        table[filled++] = {option, static_cast<unsigned char>(Agrees(option, Side::Ours) ? TELNET_WILL : TELNET_WONT),
                           static_cast<unsigned char>(Agrees(option, Side::Client) ? TELNET_DO : TELNET_DONT)};
    }
    table[filled] = {-1, 0, 0};
    return table;
}

constexpr auto ServiceTelopts = LibtelnetOptions();

// The command that offers the entry.
constexpr unsigned char OfferCommand(const ServiceOption& entry)
{
    return entry.side == Side::Ours ? TELNET_WILL : TELNET_DO;
}

// The side a client's negotiation is about: its DO and DONT answer or ask
// about ours, its WILL and WONT about its own.
constexpr Side SideOf(unsigned char command)
{
    return command == TELNET_DO || command == TELNET_DONT ? Side::Ours : Side::Client;
}

constexpr unsigned char CarriageReturn = 13;
constexpr unsigned char LineFeed = 10;
constexpr unsigned char Nul = 0;

// A window-size report: width then height, 16 bits each, big-endian.
constexpr size_t WindowSizeReportLength = 4;

telnet_t* InitTelnet(const telnet_telopt_t* options, telnet_event_handler_t handler, unsigned char flags, void* owner)
{
    telnet_t* telnet = telnet_init(options, handler, flags, owner);
    if (telnet == nullptr)
        throw std::bad_alloc();
    return telnet;
}

int BigEndian16(std::string_view bytes)
{
    return static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
}

} // namespace

// libtelnet's event handlers, one per parser.
struct TelnetFilter::Events {
    static void FromReader(telnet_t*, telnet_event_t* event, void* owner)
    {
        auto& filter = *static_cast<TelnetFilter*>(owner);
        switch (event->type) {
        case TELNET_EV_DATA:
            filter.TakeData({event->data.buffer, event->data.size});
            break;
        case TELNET_EV_WILL:
            filter.NoteNegotiation(TELNET_WILL, event->neg.telopt);
            break;
        case TELNET_EV_WONT:
            filter.NoteNegotiation(TELNET_WONT, event->neg.telopt);
            break;
        case TELNET_EV_DO:
            filter.NoteNegotiation(TELNET_DO, event->neg.telopt);
            break;
        case TELNET_EV_DONT:
            filter.NoteNegotiation(TELNET_DONT, event->neg.telopt);
            break;
        case TELNET_EV_SUBNEGOTIATION:
            if (!filter.ignoringSubnegotiation_)
                filter.TakeSubnegotiation(event->sub.telopt, {event->sub.buffer, event->sub.size});
            break;
        default:
            // Other commands are dropped, and a client's protocol error
            // costs at most the bytes libtelnet could not make sense of.
            break;
        }
    }

    static void FromNegotiator(telnet_t*, telnet_event_t* event, void* owner)
    {
        auto& filter = *static_cast<TelnetFilter*>(owner);
        if (event->type == TELNET_EV_SEND)
            filter.outgoing_.append(event->data.buffer, event->data.size);
    }
};

void TelnetFilter::TelnetFree::operator()(telnet_t* telnet) const
{
    telnet_free(telnet);
}

TelnetFilter::TelnetFilter(Mode mode) : mode_(mode)
{
    // Proxy mode is libtelnet's way to report negotiations without acting
    // on them.
    reader_.reset(InitTelnet(nullptr, &Events::FromReader, TELNET_FLAG_PROXY, this));
    // libtelnet inflates everything that follows an IAC SB COMPRESS2 IAC SE
    // it receives: a server's mark that its output is compressed from there
    // on, which no client sends. Taken from a caller, it would turn the keys
    // after it into zlib garbage and drop them. A parser that compresses its
    // own output refuses to start inflating, so the reader is set to
    // compress; it never sends anything, so nothing is compressed.
    telnet_begin_compress2(reader_.get());
    if (mode_ == Mode::Service)
        negotiator_.reset(InitTelnet(ServiceTelopts.data(), &Events::FromNegotiator, 0, this));
}

TelnetFilter::~TelnetFilter() = default;

void TelnetFilter::Offer()
{
    if (!negotiator_)
        return;
    for (const ServiceOption& entry : ServiceOptions)
        if (entry.stance == Stance::Offered)
            telnet_negotiate(negotiator_.get(), OfferCommand(entry), entry.option);
}

TelnetFilter::Stream TelnetFilter::AfterCommand(unsigned char byte)
{
    if (byte == TELNET_SB)
        return Stream::SubOption;
    if (byte == TELNET_WILL || byte == TELNET_WONT || byte == TELNET_DO || byte == TELNET_DONT)
        return Stream::Option;
    return Stream::Data; // a doubled IAC (a data byte) or a command without an option
}

void TelnetFilter::Parse(std::string_view bytes)
{
    if (!bytes.empty())
        telnet_recv(reader_.get(), bytes.data(), bytes.size());
}

// libtelnet buffers a subnegotiation up to a limit of its own and then takes
// the rest of it as data: a long one would turn into keys. So the stream is
// followed here as libtelnet follows it, and once a subnegotiation has
// passed the longest kept, its bytes are dropped before libtelnet sees them,
// up to its end. That end still goes to libtelnet, which so leaves the
// subnegotiation where the client does; the shortened one it reports then
// is ignored.
void TelnetFilter::Receive(std::string_view raw, std::string& keys)
{
    keys_ = &keys;
    Incoming incoming{raw};
    size_t at = 0;
    while (at < raw.size())
        at = Follow(incoming, at);
    Parse(raw.substr(incoming.passFrom));
    keys_ = nullptr;
}

size_t TelnetFilter::Follow(Incoming& incoming, size_t at)
{
    const std::string_view raw = incoming.raw;
    const auto byte = static_cast<unsigned char>(raw[at]);
    switch (stream_) {
    case Stream::Data:
        // Data runs up to the next IAC.
        at = std::min(raw.find(static_cast<char>(TELNET_IAC), at), raw.size());
        if (at < raw.size())
            stream_ = Stream::Command;
        break;
    case Stream::Command:
        stream_ = AfterCommand(byte);
        break;
    case Stream::Option:
        stream_ = Stream::Data;
        break;
    case Stream::SubOption:
        stream_ = Stream::Subnegotiation;
        subnegotiationLength_ = 0;
        cuttingSubnegotiation_ = false;
        break;
    case Stream::Subnegotiation:
        return FollowSubnegotiationData(incoming, at);
    case Stream::SubnegotiationIac:
        FollowSubnegotiationCommand(incoming, at, byte);
        break;
    }
    return at + 1;
}

// Its data runs up to the next IAC; a cut one's is dropped, and its IAC held
// back until the next byte tells what it is.
size_t TelnetFilter::FollowSubnegotiationData(Incoming& incoming, size_t at)
{
    const std::string_view raw = incoming.raw;
    const size_t iac = std::min(raw.find(static_cast<char>(TELNET_IAC), at), raw.size());
    if (cuttingSubnegotiation_) {
        Drop(incoming, at, std::min(iac + 1, raw.size()));
    } else {
        const size_t kept = std::min(iac - at, LongestSubnegotiation - subnegotiationLength_);
        subnegotiationLength_ += kept;
        if (subnegotiationLength_ == LongestSubnegotiation) {
            cuttingSubnegotiation_ = true;
            return at + kept;
        }
    }
    if (iac < raw.size())
        stream_ = Stream::SubnegotiationIac;
    return iac + 1;
}

void TelnetFilter::FollowSubnegotiationCommand(Incoming& incoming, size_t at, unsigned char byte)
{
    if (byte == TELNET_IAC) {
        // A doubled IAC: one data byte.
        stream_ = Stream::Subnegotiation;
        if (cuttingSubnegotiation_)
            Drop(incoming, at, at + 1);
        else if (++subnegotiationLength_ == LongestSubnegotiation)
            cuttingSubnegotiation_ = true;
    } else if (byte == TELNET_SE) {
        stream_ = Stream::Data;
        if (cuttingSubnegotiation_)
            EndCutSubnegotiation(incoming, at, byte);
    } else {
        // Any other command ends the subnegotiation for libtelnet too, which
        // then takes the byte as a command.
        if (cuttingSubnegotiation_)
            EndCutSubnegotiation(incoming, at, byte);
        stream_ = AfterCommand(byte);
    }
}

void TelnetFilter::Drop(Incoming& incoming, size_t from, size_t to)
{
    Parse(incoming.raw.substr(incoming.passFrom, from - incoming.passFrom));
    incoming.passFrom = to;
}

void TelnetFilter::EndCutSubnegotiation(Incoming& incoming, size_t at, unsigned char command)
{
    Drop(incoming, at, at + 1);
    const char end[] = {static_cast<char>(TELNET_IAC), static_cast<char>(command)};
    ignoringSubnegotiation_ = true;
    Parse({end, sizeof end});
    ignoringSubnegotiation_ = false;
    cuttingSubnegotiation_ = false;
}

std::string TelnetFilter::TakeOutgoing()
{
    std::string taken;
    taken.swap(outgoing_);
    return taken;
}

std::optional<WindowSize> TelnetFilter::TakeWindowSize()
{
    std::optional<WindowSize> taken;
    taken.swap(windowSize_);
    return taken;
}

bool TelnetFilter::NegotiationSettled() const
{
    if (mode_ == Mode::Data)
        return true;
    for (size_t at = 0; at < std::size(ServiceOptions); ++at)
        if (ServiceOptions[at].stance == Stance::Offered && (offersAnswered_ & 1U << at) == 0)
            return false;
    return !clientWillReportSize_ || sizeReported_;
}

void TelnetFilter::TakeData(std::string_view data)
{
    for (const char byte : data) {
        const auto value = static_cast<unsigned char>(byte);
        // A telnet client ends a line with CR LF or CR NUL; the pair may be
        // split between reads, so the CR is the Enter and its partner, when
        // it comes, is dropped.
        const bool partnerOfCarriageReturn = afterCarriageReturn_ && (value == LineFeed || value == Nul);
        afterCarriageReturn_ = value == CarriageReturn;
        if (!partnerOfCarriageReturn)
            keys_->push_back(byte);
    }
}

void TelnetFilter::NoteNegotiation(unsigned char command, unsigned char option)
{
    const Side side = SideOf(command);
    for (size_t at = 0; at < std::size(ServiceOptions); ++at)
        if (ServiceOptions[at].option == option && ServiceOptions[at].side == side)
            offersAnswered_ |= 1U << at;
    if (option == TELNET_TELOPT_NAWS && side == Side::Client)
        clientWillReportSize_ = command == TELNET_WILL;
    // The negotiator answers negotiations alone, so it is given them as the
    // reader parsed them, not the raw bytes (which would get it inflating).
    if (negotiator_) {
        const char negotiation[] = {static_cast<char>(TELNET_IAC), static_cast<char>(command),
                                    static_cast<char>(option)};
        telnet_recv(negotiator_.get(), negotiation, sizeof negotiation);
    }
}

void TelnetFilter::TakeSubnegotiation(unsigned char option, std::string_view data)
{
    if (option != TELNET_TELOPT_NAWS)
        return;
    sizeReported_ = true;
    if (data.size() != WindowSizeReportLength)
        return;
    const int columns = BigEndian16(data.substr(0, 2));
    const int rows = BigEndian16(data.substr(2, 2));
    if (rows != 0)
        windowSize_ = WindowSize{columns, rows};
}

} // namespace colourpager
