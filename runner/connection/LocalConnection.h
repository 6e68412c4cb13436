// The caller on standard input and output: a local terminal (held in raw
// mode), a pseudo-terminal a BBS started us on, or pipes.
#pragma once

#include "runner/connection/Connection.h"
#include "runner/connection/NonBlockingReader.h"
#include "runner/connection/TerminalMode.h"

namespace colourpager {

// Who reads the output when it is a pseudo-terminal (BbsTerminal.h).
enum class PtyReader {
    Emulator, // a terminal emulator, reading for as long as the terminal stands
    Bbs,      // a BBS bridging a stdio door, which may stop the moment the door exits
};

class LocalConnection : public Connection {
public:
    LocalConnection(int input, int output, SignalKeys signalKeys, PtyReader ptyReader);

    int InputDescriptor() const override { return reader_.Descriptor(); }
    int OutputDescriptor() const override { return writer_.Descriptor(); }
    ReadResult Read(uint8_t* keys, size_t room) override;
    WriteOutcome Write(std::string_view bytes) override { return writer_.Write(bytes); }
    bool MeansCallerGone(int error) const override;
    std::string_view OutputName() const override { return "standard output"; }
    std::optional<int> Rows() const override;
    std::optional<int> Columns() const override;
    bool OutputIsTerminal() const override { return outputIsTerminal_; }
    bool OnBbsPseudoTerminal() const override { return onBbsPseudoTerminal_; }
    void AwaitDelivery(WaitPlace& place) override;
    void Suspend() override { rawMode_.Suspend(); }
    void Resume() override { rawMode_.Resume(); }
    void Restore() override { rawMode_.Restore(); }

private:
    NonBlockingReader reader_;
    bool outputIsTerminal_;
    bool outputIsSocket_;
    bool onBbsPseudoTerminal_;
    RawMode rawMode_;
    NonBlockingWriter writer_;
};

} // namespace colourpager
