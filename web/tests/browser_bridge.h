#pragma once
// The test program's end of web/tests/browser_bridge.mjs: a Node.js process that serves the site
// on 127.0.0.1 and drives one browser engine (Chromium, Firefox or WebKit), spoken to a line at a time. Every answer is awaited
// for a bounded time; a bridge that does not answer in time is taken as broken, and every later
// command fails at once naming the one that hung.

#include <sys/types.h>

#include <string>

// The answer to one command: whether it was carried out, and its text (or why not).
struct BridgeAnswer {
    bool ok = false;
    std::string text;
};

// One bridge process for the whole test program.
class BrowserBridge {
public:
    // Starts `node` on the bridge's script, serving the site's folder in the engine (chromium,
    // firefox or webkit), and waits for it to be ready.
    BrowserBridge(const std::string &script, const std::string &site, const std::string &engine = "chromium");
    // The engine it drives.
    const std::string &engine() const { return engine_; }
    // Closes its input, which has it close the browser and end, and waits for it a while.
    ~BrowserBridge();
    BrowserBridge(const BrowserBridge &) = delete;
    BrowserBridge &operator=(const BrowserBridge &) = delete;

    // True once the bridge said it was ready; otherwise why it is not.
    bool ready() const { return broken_.empty(); }
    const std::string &failure() const { return broken_; }
    // Sends one command (one line) and waits up to timeout_ms for its answer.
    BridgeAnswer ask(const std::string &command, int timeout_ms = ANSWER_MS);

    // The longest wait for an answer: longer than the bridge's own limit on any command.
    static constexpr int ANSWER_MS = 60000;

private:
    // Reads one line from the bridge within timeout_ms; false on time out or its end.
    bool read_line(std::string *line, int timeout_ms);
    // What the bridge wrote on its error output so far, for a failure message.
    std::string error_output() const;

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1, err_fd_ = -1;
    std::string pending_; // read but not yet taken as a line
    std::string broken_;
    std::string engine_;
};

// Decodes base64 text into bytes; stops at the first character that is not base64.
std::string decode_base64(const std::string &text);
