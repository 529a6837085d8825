// Computing a sweep's rows on several threads and streaming them out in
// order; finding where an interrupted table ends; merging shards.
#include <stdio.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/cli_error.h"
#include "cli/stop_signal.h"
#include "cli/sweep.h"
#include "cli/whole_number.h"

namespace {

// Workers take chunks of this many rows, and the writer writes and flushes chunk by chunk.
constexpr unsigned long long CHUNK_ROWS = 64;
// How many chunks past the last written one may be handed out, per thread: with 4 threads, take
// stops 8 chunks ahead of the writer, which bounds the finished text held in memory.
constexpr unsigned long long CHUNKS_AHEAD_PER_THREAD = 2;

void show_progress(unsigned long long done, unsigned long long total)
{
    constexpr int WIDTH = 40;
    const int filled = total > 0 ? static_cast<int>(done * WIDTH / total) : WIDTH;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %llu/%llu", filled,
                 "########################################", WIDTH - filled, "",
                 total > 0 ? static_cast<int>(done * 100 / total) : 100, done, total);
    std::fflush(stderr);
}

// Chunks of rows handed out to the workers and taken back in order.
class ChunkQueue {
public:
    ChunkQueue(unsigned long long chunks, unsigned long long ahead)
        : chunks_(chunks), ahead_(ahead)
    {
    }

    // The next chunk to compute, or false when there is none or work stops.
    bool take(unsigned long long& chunk)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A worker waits while it is ahead chunks in front of the writer; it wakes when the writer
        // advances, when work stops or when no chunks remain.
        changed_.wait(lock, [&] {
            return stopping_ || next_ >= chunks_ || next_ < written_ + ahead_;
        });
        if (stopping_ || next_ >= chunks_) {
            return false;
        }
        chunk = next_++;
        return true;
    }

    void finish(unsigned long long chunk, std::string text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Chunks may finish out of order; the map keeps each one by its number until the writer
        // reaches it.
        finished_[chunk] = std::move(text);
        changed_.notify_all();
    }

    void fail(std::exception_ptr error)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first error is kept. Setting stopping_ makes every waiting and later take
        // return false, so all workers end.
        if (!error_) {
            error_ = error;
        }
        stopping_ = true;
        changed_.notify_all();
    }

    void stop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }

    // The next chunk in order when it is ready within the wait; false when
    // it is not (yet).
    bool next_in_order(std::string& text, std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits at most wait for chunk written_, and also wakes on an error so the writer need not
        // sit out the wait. A timeout returns false, which lets the caller poll the stop signal
        // and draw progress.
        changed_.wait_for(lock, wait, [&] { return finished_.count(written_) > 0 || error_; });
        const auto ready = finished_.find(written_);
        if (ready == finished_.end()) {
            return false;
        }
        text = std::move(ready->second);
        finished_.erase(ready);
        ++written_;
        changed_.notify_all();
        return true;
    }

    std::exception_ptr error()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<unsigned long long, std::string> finished_;
    unsigned long long chunks_;
    unsigned long long ahead_;
    unsigned long long next_ = 0;
    unsigned long long written_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace

unsigned long long write_sweep_rows(const SweepRequest& request, std::FILE* out,
                                    unsigned long long first)
{
    const unsigned long long rows = shard_size(request);
    // first is the number of the shard's rows already written; left counts the rest, and is 0 when
    // first is at or past the end.
    const unsigned long long left = rows > first ? rows - first : 0;
    // Rounded up: 130 rows left give (130 + 63) / 64 = 3 chunks, the last of them holding 2 rows.
    const unsigned long long chunks = (left + CHUNK_ROWS - 1) / CHUNK_ROWS;
    const int threads = request.threads > 0 ? request.threads : 1;
    ChunkQueue queue(chunks, CHUNKS_AHEAD_PER_THREAD * static_cast<unsigned long long>(threads));

    auto work = [&]() {
        try {
            for (unsigned long long chunk; queue.take(chunk);) {
                std::string text;
                // Positions count from first, so chunk 0 begins with the first row not yet
                // written; end is clipped to the shard's row count.
                const unsigned long long begin = first + chunk * CHUNK_ROWS;
                const unsigned long long end = std::min(rows, begin + CHUNK_ROWS);
                for (unsigned long long position = begin; position < end; ++position) {
                    // Position p of the shard is combination shard_index + p * shard_count:
                    // position 3 of shard index 1 of 4 is 1 + 3 * 4 = 13.
                    const unsigned long long combination =
                        static_cast<unsigned long long>(request.shard_index) +
                        position * static_cast<unsigned long long>(request.shard_count);
                    text += sweep_row(request, combination) + "\n";
                }
                queue.finish(chunk, std::move(text));
            }
        } catch (...) {
            // Any exception from sweep_row is stored and stops the queue; the calling thread
            // rethrows it after joining the workers.
            queue.fail(std::current_exception());
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }

    unsigned long long written = 0;
    bool failed = false;
    auto last_progress = std::chrono::steady_clock::now();
    // The loop ends when all chunks are written, a write fails or a stop signal is recorded; whole
    // chunks only are ever written.
    for (unsigned long long chunk = 0; chunk < chunks && !failed && stop_signal_received() == 0;) {
        std::string text;
        if (queue.next_in_order(text, std::chrono::milliseconds(100))) {
            // Flushing after each chunk keeps every complete row in the file even when the process
            // ends afterwards.
            failed = std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
                     std::fflush(out) != 0;
            // The last chunk may be short: with 130 rows left, chunk 2 counts min(64, 130 - 128) =
            // 2 rows.
            written += std::min(CHUNK_ROWS, left - chunk * CHUNK_ROWS);
            ++chunk;
        } else if (queue.error()) {
            break;
        }
        if (request.progress &&
            std::chrono::steady_clock::now() - last_progress > std::chrono::milliseconds(100)) {
            show_progress(first + written, rows);
            last_progress = std::chrono::steady_clock::now();
        }
    }
    // stop wakes any worker blocked in take so the joins cannot hang; a worker busy on a chunk
    // finishes it first.
    queue.stop();
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (request.progress) {
        show_progress(first + written, rows);
        std::fputc('\n', stderr);
    }
    // A worker's error is rethrown ahead of a write failure; the rows already written stay in out.
    if (std::exception_ptr error = queue.error()) {
        std::rethrow_exception(error);
    }
    if (failed) {
        throw CliError(EXIT_OUTPUT, std::string("cannot write the sweep table: ") +
                                        std::strerror(errno));
    }
    return written;
}

namespace {

// Reads one line without its end; false at the end of the file. complete
// tells whether it ended with a line end.
bool read_line(std::FILE* file, std::string& line, bool& complete)
{
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&buffer, &capacity, file);
    // A zero or negative length means end of file or a read error, and both end the reading.
    if (length <= 0) {
        std::free(buffer);
        line.clear();
        complete = false;
        return false;
    }
    // A last line with no line end comes back with complete false, so callers can tell a row cut
    // off mid-write.
    complete = buffer[length - 1] == '\n';
    line.assign(buffer, static_cast<std::size_t>(length) - (complete ? 1 : 0));
    std::free(buffer);
    return true;
}

// The row number at the start of a row.
bool row_number(const std::string& line, unsigned long long& number)
{
    long long value = 0;
    const std::string::size_type comma = line.find(',');
    if (comma == std::string::npos ||
        !parse_whole_number(line.substr(0, comma), 0, static_cast<long long>(MAX_SWEEP_ROWS), value)) {
        return false;
    }
    number = static_cast<unsigned long long>(value);
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

ResumePoint find_resume_point(const SweepRequest& request, const std::string& path)
{
    ResumePoint point;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return point;  // nothing yet: the whole shard
    }
    const std::string identity =
        sweep_identity(request, request.shard_index, request.shard_count);
    const std::string header = sweep_header(request);
    std::string line;
    bool complete = false;
    if (!read_line(file.get(), line, complete)) {
        return point;  // empty
    }
    const auto refuse = [&](const std::string& why) {
        throw CliError(EXIT_USAGE, "--resume " + path + ": " + why +
                                       "; remove it or leave out --resume to start again");
    };
    if (!complete || line != identity) {
        refuse("it is not a table of this sweep and shard (its first line differs)");
    }
    if (!read_line(file.get(), line, complete) || !complete || line != header) {
        refuse("its header is not this sweep's");
    }
    // length is the file position after the last complete line, so a half-written last row lies
    // beyond it.
    point.length = std::ftell(file.get());
    // Reading ends at end of file or at a line with no line end; such a partial last row is
    // neither counted nor checked.
    while (read_line(file.get(), line, complete) && complete) {
        unsigned long long number = 0;
        // Row k of shard index i of n must be numbered i + k * n: shard index 1 of 3 holds rows 1,
        // 4, 7 and so on.
        const unsigned long long expected =
            static_cast<unsigned long long>(request.shard_index) +
            point.rows * static_cast<unsigned long long>(request.shard_count);
        if (!row_number(line, number) || number != expected) {
            refuse("row " + std::to_string(point.rows + 1) + " is not the row this shard has there");
        }
        ++point.rows;
        point.length = std::ftell(file.get());
    }
    if (point.rows > shard_size(request)) {
        refuse("it has more rows than this shard");
    }
    return point;
}

namespace {

// "# valdoric-cli sweep: id X, rows T, shard K/N" -> X, T, K, N.
struct Identity {
    std::string id;
    unsigned long long rows = 0;
    long long shard = 0, shards = 0;
};

bool read_identity(const std::string& line, Identity& identity)
{
    char id[17] = {};
    unsigned long long rows = 0;
    long long shard = 0, shards = 0;
    int used = 0;
    // %16[0-9a-f] reads at most 16 lowercase hex digits, leaving id's 17th byte for the
    // terminator; %n records how much was matched (it is not counted in the 4), so trailing text
    // is refused.
    if (std::sscanf(line.c_str(), "# valdoric-cli sweep: id %16[0-9a-f], rows %llu, shard %lld/%lld%n",
                    id, &rows, &shard, &shards, &used) != 4 ||
        used != static_cast<int>(line.size()) || shard < 1 || shards < 1 || shard > shards ||
        shards > MAX_SHARDS || rows > MAX_SWEEP_ROWS) {
        return false;
    }
    identity = Identity{id, rows, shard, shards};
    return true;
}

}  // namespace

void merge_sweep_tables(const std::vector<std::string>& parts, std::FILE* out)
{
    const auto refuse = [](const std::string& why) { throw CliError(EXIT_USAGE, "merge: " + why); };
    // Each Part owns its open file; by_shard has one slot per shard, indexed by shard number minus
    // one.
    struct Part {
        std::string path;
        File file;
        Identity identity;
        std::string header;
    };
    std::vector<Part> by_shard;
    Identity sweep;
    std::string header;
    for (const std::string& path : parts) {
        File file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            refuse(path + ": cannot be read: " + std::strerror(errno));
        }
        std::string line;
        bool complete = false;
        Identity identity;
        if (!read_line(file.get(), line, complete) || !complete || !read_identity(line, identity)) {
            refuse(path + ": not a sweep table (its first line is not a sweep's identity)");
        }
        if (!read_line(file.get(), line, complete) || !complete) {
            refuse(path + ": no header row");
        }
        // The first table fixes the id, row count, shard count and header that every later table
        // must match, and it sizes by_shard to its shard count.
        if (by_shard.empty()) {
            sweep = identity;
            header = line;
            by_shard.resize(static_cast<std::size_t>(identity.shards));
        } else if (identity.id != sweep.id || identity.rows != sweep.rows ||
                   identity.shards != sweep.shards || line != header) {
            refuse(path + ": a shard of another sweep than " + parts.front());
        }
        Part& slot = by_shard[static_cast<std::size_t>(identity.shard - 1)];
        // A slot's file is set only when the slot is filled, so an open file marks a shard that
        // was already given.
        if (slot.file) {
            refuse(path + ": shard " + std::to_string(identity.shard) + "/" +
                   std::to_string(identity.shards) + " is given twice (also " + slot.path + ")");
        }
        slot = Part{path, std::move(file), identity, line};
    }
    // by_shard is empty here only when parts is empty, since the first table resizes it to at
    // least one slot.
    if (by_shard.empty()) {
        refuse("no tables given");
    }
    for (std::size_t k = 0; k < by_shard.size(); ++k) {
        if (!by_shard[k].file) {
            refuse("shard " + std::to_string(k + 1) + "/" + std::to_string(by_shard.size()) +
                   " is missing");
        }
    }
    char identity[160];
    // The merged table is shard 1/1 of the same id and row count, which is the line sweep_identity
    // gives the unsharded request, because the id does not depend on the shard.
    std::snprintf(identity, sizeof identity, "# valdoric-cli sweep: id %s, rows %llu, shard 1/1\n",
                  sweep.id.c_str(), sweep.rows);
    std::fputs(identity, out);
    std::fputs((header + "\n").c_str(), out);
    // Row r is the next row of shard r % N.
    std::string line;
    // With 3 shards, rows 0, 1 and 2 come from shards 1, 2 and 3, and row 3 comes from shard 1
    // again.
    for (unsigned long long r = 0; r < sweep.rows; ++r) {
        Part& part = by_shard[r % by_shard.size()];
        bool complete = false;
        unsigned long long number = 0;
        if (!read_line(part.file.get(), line, complete) || !complete) {
            refuse(part.path + ": rows missing (row " + std::to_string(r) + " is not there)");
        }
        // Each row's leading number must equal r, which catches rows that are out of place within
        // a shard.
        if (!row_number(line, number) || number != r) {
            refuse(part.path + ": row " + std::to_string(r) + " expected, found \"" +
                   line.substr(0, 40) + "\"");
        }
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
    }
    // After all sweep.rows rows, every shard must be at its end; any further line, even one
    // without a line end, is refused.
    for (const Part& part : by_shard) {
        bool complete = false;
        if (read_line(part.file.get(), line, complete)) {
            refuse(part.path + ": more rows than its shard has");
        }
    }
}
