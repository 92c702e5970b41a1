// Starting the bridge process with its input and output piped, and its line protocol.
#include "browser_bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "test_clock.h"

namespace {

// The longest wait for the server and browser to be ready (more than the bridge's own limit on
// its engine's start), and for the bridge to end.
const int READY_MS = 120000;
const int END_MS = 30000;
const size_t READ_CHUNK = 1 << 16;
const size_t ERROR_TAIL = 2000; // the end of the bridge's error output that a failure quotes

} // namespace

// Forks node with pipes for its input and output and an unlinked file for its errors.
BrowserBridge::BrowserBridge(const std::string &script, const std::string &site, const std::string &engine)
    : engine_(engine)
{
    int in[2], out[2];
    char err_name[] = "/tmp/arcade-bridge-XXXXXX";
    err_fd_ = mkstemp(err_name);
    if (err_fd_ >= 0)
        unlink(err_name);
    if (pipe(in) != 0 || pipe(out) != 0) {
        broken_ = std::string("no pipe for the bridge: ") + std::strerror(errno);
        return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The bridge ends with the test program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (err_fd_ >= 0)
            dup2(err_fd_, 2);
        close(in[1]);
        close(out[0]);
        execlp("node", "node", script.c_str(), site.c_str(), engine.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    signal(SIGPIPE, SIG_IGN);
    if (pid_ < 0) {
        broken_ = "the bridge could not be started";
        return;
    }
    std::string line;
    if (!read_line(&line, READY_MS))
        broken_ = "the bridge (node " + script + ", " + engine + ") did not say it was ready within " +
                  std::to_string(READY_MS / 1000) + " s; it wrote: " + error_output();
    else if (line.rfind("ready ", 0) != 0)
        broken_ = "the bridge could not start: " + line + "; it wrote: " + error_output();
}

// Closes the bridge's input and reaps it, killing it if it lingers.
BrowserBridge::~BrowserBridge()
{
    if (to_ >= 0)
        close(to_);
    if (pid_ > 0) {
        int status;
        const bool ended = wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, END_MS);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (from_ >= 0)
        close(from_);
    if (err_fd_ >= 0)
        close(err_fd_);
}

// Reads until a whole line is there, the bridge ends or time runs out.
bool BrowserBridge::read_line(std::string *line, int timeout_ms)
{
    const double end = now_ms() + timeout_ms;
    for (;;) {
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            *line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        const int left = static_cast<int>(end - now_ms());
        if (left <= 0)
            return false;
        pollfd p{from_, POLLIN, 0};
        const int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buf[READ_CHUNK];
        const ssize_t n = read(from_, buf, sizeof buf);
        if (n <= 0)
            return false;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

// Writes the command and reads its answer line.
BridgeAnswer BrowserBridge::ask(const std::string &command, int timeout_ms)
{
    BridgeAnswer a;
    if (!broken_.empty()) {
        a.text = "the bridge is broken: " + broken_;
        return a;
    }
    std::string line = command;
    for (char &c : line)
        if (c == '\n')
            c = ' ';
    line += '\n';
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        broken_ = "the bridge no longer reads its commands (it wrote: " + error_output() + ")";
        a.text = broken_;
        return a;
    }
    std::string reply;
    if (!read_line(&reply, timeout_ms)) {
        broken_ = "the bridge gave no answer to \"" + command.substr(0, 60) + "\" within " +
                  std::to_string(timeout_ms / 1000) + " s (it wrote: " + error_output() + ")";
        a.text = broken_;
        return a;
    }
    a.ok = reply.rfind("ok", 0) == 0;
    const size_t space = reply.find(' ');
    a.text = space == std::string::npos ? "" : reply.substr(space + 1);
    return a;
}

// Reads the end of the bridge's error file.
std::string BrowserBridge::error_output() const
{
    if (err_fd_ < 0)
        return "";
    std::string all;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(err_fd_, buf, sizeof buf, at)) > 0; at += n)
        all.append(buf, static_cast<size_t>(n));
    return all.size() > ERROR_TAIL ? all.substr(all.size() - ERROR_TAIL) : all;
}

// Four characters of 6 bits make three bytes.
std::string decode_base64(const std::string &text)
{
    static const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int value[256];
    for (int &v : value)
        v = -1;
    for (size_t i = 0; i < ALPHABET.size(); i++)
        value[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    unsigned int bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0)
            break;
        bits = (bits << 6) | static_cast<unsigned int>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return bytes;
}
