// A caller who comes in by SSH: OpenSSH's sshd on a loopback port of the
// test's own, with colourpager as the account's ForceCommand, and the ssh
// client in a tmux window of 80 by 25. The caller gets pages behind the More
// prompt on the bottom row, in UTF-8 as the locale the client sends says (a
// line's "é" shows as itself only then).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/e2e/Child.h"
#include "tests/e2e/Loopback.h"
#include "tests/e2e/Tmux.h"

namespace e2e {
namespace {

std::string NewsLine(int number)
{
    return "Line " + std::to_string(number) + " of the news, read through ssh at the caf\xc3\xa9.";
}

// sshd of the test's own: its keys, its configuration and its log in a
// folder of the test's, listening on 127.0.0.1 only; ended with the object.
// Its Match block is the README's for the bulletin account, for root (whose
// shell is a real one, which sshd runs the ForceCommand through) and with a
// key in place of the password, so the test makes no account of its own.
class LoopbackSshd {
public:
    LoopbackSshd(const std::string& forceCommand) : place_("", "keep.txt")
    {
        folder_ = place_.Path().substr(0, place_.Path().rfind('/')) + "/ssh";
        std::filesystem::create_directory(folder_);
        ::chmod(folder_.c_str(), 0700);
        // sshd refuses to start without its privilege separation folder.
        std::filesystem::create_directories("/run/sshd");
        for (const char* key : {"host", "caller"})
            Quietly({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", folder_ + "/" + key});
        std::filesystem::copy_file(folder_ + "/caller.pub", folder_ + "/authorized_keys");
        port_ = FreeLoopbackPort();
        std::ofstream(folder_ + "/sshd_config") << "Port " << port_ << "\n"
                                                << "ListenAddress 127.0.0.1\n"
                                                   "HostKey "
                                                << folder_ << "/host\n"
                                                << "PidFile none\n"
                                                   "AuthorizedKeysFile "
                                                << folder_ << "/authorized_keys\n"
                                                << "StrictModes no\n"
                                                   "UsePAM no\n"
                                                   "PasswordAuthentication no\n"
                                                   "KbdInteractiveAuthentication no\n"
                                                   "PermitRootLogin prohibit-password\n"
                                                   "Match User root\n"
                                                   "    AcceptEnv LANG LC_*\n"
                                                   "    ForceCommand "
                                                << forceCommand << "\n"
                                                << "    DisableForwarding yes\n"
                                                   "    PermitUserRC no\n"
                                                   "    PermitTTY yes\n";
        errors_ = folder_ + "/sshd.log";
        pid_ = StartProgram({"/usr/sbin/sshd", "-D", "-e", "-f", folder_ + "/sshd_config", "-E", errors_},
                            ChildStart().OwnProcessGroup());
    }
    ~LoopbackSshd()
    {
        ::kill(-pid_, SIGTERM);
        WaitForExitOf(pid_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    LoopbackSshd(const LoopbackSshd&) = delete;
    LoopbackSshd& operator=(const LoopbackSshd&) = delete;

    bool AwaitListening() const
    {
        return WaitUntil([&] { return TryConnect(port_).has_value(); });
    }

    // The ssh command line of a caller of this sshd, who sends LANG.
    std::string Client() const
    {
        return "env LANG=C.UTF-8 ssh -F /dev/null -i " + folder_ +
               "/caller -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR "
               "-o SendEnv=LANG -t -p " +
               std::to_string(port_) + " root@127.0.0.1";
    }

    std::string Log() const
    {
        std::ifstream in(errors_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static void Quietly(const std::vector<std::string>& command) { WaitForExitOf(StartProgram(command)); }

    TempFile place_;
    std::string folder_;
    std::string errors_;
    int port_ = 0;
    pid_t pid_ = -1;
};

TEST(SshCaller, GetsPagesBehindTheMorePromptOnTheBottomRow)
{
    if (::geteuid() != 0 || FindProgram("tmux").empty() || FindProgram("ssh").empty() ||
        !std::filesystem::exists("/usr/sbin/sshd"))
        GTEST_SKIP() << "needs root, tmux, ssh and sshd (scripts/install-deps installs them)";
    std::string text;
    for (int number = 1; number <= 100; ++number)
        text += NewsLine(number) + "\n";
    TempFile file(text);
    LoopbackSshd sshd(std::string{COLOURPAGER_BINARY} + " --seed 1 " + file.Path());
    ASSERT_TRUE(sshd.AwaitListening()) << sshd.Log();

    Tmux tmux;
    tmux.Run({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25", sshd.Client()});
    // 24 lines a page in the client's 25 rows, the prompt on the last.
    const auto pageShown = [&](int firstLine) {
        return tmux.WaitForScreen([&](const std::vector<std::string>& rows) {
            return rows.size() > 25 && rows[1] == NewsLine(firstLine) && rows[24] == NewsLine(firstLine + 23) &&
                   rows[25].find("MoRe") != std::string::npos;
        });
    };
    ASSERT_TRUE(pageShown(1)) << tmux.Run({"capture-pane", "-p", "-t", "door"}) << sshd.Log();
    tmux.Run({"send-keys", "-t", "door", "y"});
    EXPECT_TRUE(pageShown(25)) << tmux.Run({"capture-pane", "-p", "-t", "door"});
    tmux.Run({"send-keys", "-t", "door", "n"});
    EXPECT_TRUE(WaitUntil([&] { return tmux.Run({"list-sessions"}).empty(); })) << "ssh did not end with the session";
}

} // namespace
} // namespace e2e
