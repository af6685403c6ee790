// Windows: no SIGPIPE to ignore; a write to a pipe whose reader has gone
// fails instead. A pipe nobody drains would block WriteFile, and nothing
// like poll() tells beforehand, so a thread of its own does the writing and
// the caller only queues: a full queue drops the line.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "lib/stdout_write.h"

namespace {

// Lines waiting for the writer; beyond this the output is taken as stuck.
const std::size_t kQueuedLines = 64;

class Writer {
public:
    bool queue(const char* bytes, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lines_.size() >= kQueuedLines) return false;
        lines_.emplace_back(bytes, size);
        if (!thread_started_) {
            // Never joined: it may wait on a stuck pipe until the process ends.
            std::thread([this] { run(); }).detach();
            thread_started_ = true;
        }
        ready_.notify_one();
        return true;
    }

    // Waits, at most `limit`, for what is queued to be written.
    void drain(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        drained_.wait_for(lock, limit, [this] { return lines_.empty(); });
    }

private:
    void run() {
        const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        for (;;) {
            std::string line;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !lines_.empty(); });
                line = std::move(lines_.front());
            }
            DWORD written = 0;
            WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.pop_front();  // only now: a line being written still counts
            if (lines_.empty()) drained_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable drained_;
    std::deque<std::string> lines_;
    bool thread_started_ = false;
};

}  // namespace

void ignore_broken_pipes() {}

bool write_at_once(const char* bytes, std::size_t size) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
    // Lives as long as the process: its thread may still be writing at exit.
    static Writer* const writer = [] {
        auto* made = new Writer;
        // The last lines ("Close End") go out before the process ends,
        // unless the output is stuck.
        std::atexit([] { writer->drain(std::chrono::milliseconds(1000)); });
        return made;
    }();
    return writer->queue(bytes, size);
}
