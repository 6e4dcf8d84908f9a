/*
 * Passes a file range to a callback in pieces and, once one of its reads proves slow, starts a
 * second thread that reads the following pieces early. The two share only Progress: the calling
 * thread counts the pieces it has read, and the helper waits on that count to keep its lead
 * bounded. Each has its own stream, and the helper is joined before the function returns.
 */
#include "base/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/platform.h"

namespace {

// How far the reader may run ahead of the user, in pieces.
const uint64_t pieces_ahead = 4;

struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t used = 0;  // pieces the user has had
    bool stop = false;
};

// Reads pieces `first`, `first` + 1, ... (counted from the range's start) into
// the cache, at most pieces_ahead ahead of the user.
void warm_pieces(Progress& progress, const std::wstring& path, uint64_t first, uint64_t offset, uint64_t count,
                 size_t piece) {
    lower_this_threads_priority();
    ReadStream* stream = open_read_stream(path);
    if (!stream)
        return;  // the user's own reads still go on, only slower
    std::vector<char> scratch(piece);
    for (uint64_t at = first; count > 0; ++at) {
        {
            std::unique_lock<std::mutex> lock(progress.mutex);
            // With used at 1 the reader may go on through piece 4, and waits before piece 5 until
            // used grows.
            progress.changed.wait(lock, [&] { return progress.stop || at < progress.used + pieces_ahead; });
            if (progress.stop)
                break;
        }
        size_t want = (size_t)std::min<uint64_t>(count, piece), got = 0;
        if (!read_stream_at(stream, offset, scratch.data(), want, &got) || got != want)
            break;  // the user's read meets the same fault and says so
        offset += want, count -= want;
    }
    close_read_stream(stream);
}

}  // namespace

// piece must be above 0, or count would never fall. With a count of 0, a file that opens gives
// whole without a call to use.
ReadAheadEnd read_ahead(const std::wstring& path, uint64_t offset, uint64_t count, size_t piece,
                        const std::function<bool(const char* bytes, size_t count)>& use,
                        double slow_read_seconds_per_mib) {
    ReadStream* stream = open_read_stream(path);
    if (!stream)
        return ReadAheadEnd::read_failed;
    Progress progress;
    std::thread reader;
    std::vector<char> bytes(piece);
    ReadAheadEnd end = ReadAheadEnd::whole;
    for (uint64_t pieces = 1; count > 0; ++pieces) {
        size_t want = (size_t)std::min<uint64_t>(count, piece), got = 0;
        auto started = std::chrono::steady_clock::now();
        if (!read_stream_at(stream, offset, bytes.data(), want, &got) || got != want) {
            end = ReadAheadEnd::read_failed;
            break;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // For a 4 MiB piece the default limit is 0.004 s. The last piece starts no reader, as
        // nothing is left to warm. Pieces are numbered from 0, so pieces is already the next one's
        // number.
        if (!reader.joinable() && count > want && seconds > slow_read_seconds_per_mib * ((double)want / (1 << 20)))
            reader = std::thread(warm_pieces, std::ref(progress), path, pieces, offset + want, count - want, piece);
        {
            std::lock_guard<std::mutex> lock(progress.mutex);
            ++progress.used;
        }
        progress.changed.notify_all();
        if (!use(bytes.data(), got)) {
            end = ReadAheadEnd::stopped;
            break;
        }
        offset += want, count -= want;
    }
    {
        // stop must be set before the join: a reader waiting for used to grow would otherwise
        // never end.
        std::lock_guard<std::mutex> lock(progress.mutex);
        progress.stop = true;
    }
    progress.changed.notify_all();
    if (reader.joinable())
        reader.join();
    close_read_stream(stream);
    return end;
}
