#include "disc/disc_check.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "base/background_work.h"
#include "base/give_way.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/read_ahead.h"
#include "base/text.h"
#include "disc/disc_hash_cache.h"
#include "hashes/sha1.h"

namespace {

// One image's hashing, shared between the UI thread and its worker. The
// worker writes `hashes` and `read_failed` before it sets `done`.
struct HashJob {
    BackgroundTask worker;
    std::atomic<int> permille{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> look_ended{false};  // the look's outcome is written
    std::atomic<bool> done{false};        // the hash has ended
    bool hash_at_once = false;  // a hash the look asks for follows it on the same worker
    std::atomic<bool> hash_follows{false};  // ...and it does (written before look_ended)
    bool waiting = false;  // ready, its worker not started yet
    bool looking = false;  // the look's worker runs, or its outcome waits (UI thread only)
    bool hash_needed = false;  // the look's outcome: a hash decides (written before look_ended)
    DiscCheck looked;          // the look's verdict (written before look_ended)
    DiscLogLine log;
    bool read_failed = false;
    std::wstring path;
    uint64_t size = 0;
    int64_t modified = 0;
    DiscFacts facts;
    GoodDumps dumps;
    HashPlan plan;
    ImageHashes hashes;  // what was kept already, then what the worker made

    ~HashJob() {
        cancel = true;
        wait_for_task(worker);
    }
};

// Slot 0: the chosen image; slot 1: baserom\'s.
HashJob& job(int slot) {
    static HashJob jobs[2];
    return jobs[slot];
}

const size_t piece_size = 4 * 1024 * 1024;
// Hashed between two looks at the frames on a machine with few cores: half a
// millisecond of hashing.
const size_t give_way_size = 1024 * 1024;

// The window's first frames are its slowest (the driver builds its shaders
// then); a hash asked for at start waits until they are out, as on a
// two-core machine it would stretch them.
const int32_t hash_start_frame = 10;

// Feeds `count` bytes from `offset` to `hash`, read a piece ahead of the
// hash; false when reading failed or the job was cancelled.
bool hash_range(HashJob& j, uint64_t offset, uint64_t count, Sha1* hash, uint64_t* done_bytes,
                uint64_t total) {
    ReadAheadEnd end = read_ahead(j.path, offset, count, piece_size, [&](const char* bytes, size_t got) {
        for (size_t at = 0; at < got; at += give_way_size) {
            if (j.cancel)
                return false;
            give_way_to_frames();
            sha1_update(*hash, bytes + at, std::min(give_way_size, got - at));
        }
        *done_bytes += got;
        j.permille = total ? (int)(*done_bytes * 1000 / total) : 1000;
        return true;
    });
    if (end == ReadAheadEnd::read_failed)
        j.read_failed = true;
    return end == ReadAheadEnd::whole;
}

void hash_image(HashJob& j) {
    uint64_t total = 0, done_bytes = 0;
    bool whole = j.plan.whole && j.hashes.whole.empty();
    if (whole)
        total += j.size;
    for (const DiscFile& file : j.plan.files)
        if (!j.hashes.files.count(file.path))
            total += file.size;
    if (whole) {
        Sha1 hash;
        if (!hash_range(j, 0, j.size, &hash, &done_bytes, total))
            return;
        j.hashes.whole = sha1_hex(hash);
    }
    // A listed dump byte for byte needs no look at its files.
    if (whole_is_listed(j.facts, j.dumps, j.hashes.whole))
        return;
    std::vector<DiscFile> files = j.plan.files;
    std::sort(files.begin(), files.end(), [](const DiscFile& a, const DiscFile& b) { return a.offset < b.offset; });
    for (const DiscFile& file : files) {
        if (j.hashes.files.count(file.path))
            continue;
        Sha1 hash;
        if (!hash_range(j, file.offset, file.size, &hash, &done_bytes, total))
            return;
        j.hashes.files[file.path] = sha1_hex(hash);
    }
}

std::wstring cache_path() { return root_path(L"saves\\disc_checks.txt"); }

// A cancelled check: the image stays chosen, not verified.
void mark_cancelled(DiscCheck& check) {
    check.status = DiscStatus::not_verified;
    check.line = "The check was cancelled: this image is not verified against the port's list.";
}

void finish_job(int slot, DiscCheck& check) {
    HashJob& j = job(slot);
    if (j.cancel) {
        mark_cancelled(check);
        return;
    }
    if (j.read_failed) {
        check.status = DiscStatus::unreadable;
        check.line = "Could not read the disc image.";
        return;
    }
    std::wstring path = check.path;
    check = final_verdict(j.facts, j.dumps, j.hashes);
    check.path = path;
}

// On the worker, once its hashes are made: the next check of the same file
// needs none (a file written on the UI thread would hold a frame).
void keep_hashes(const HashJob& j) {
    static std::mutex kept_file;  // the two slots' workers
    std::lock_guard<std::mutex> lock(kept_file);
    std::vector<CachedImage> kept = parse_disc_cache(read_whole_file(cache_path()));
    CachedImage image;
    image.path = utf16_to_utf8(j.path);
    image.size = j.size;
    image.modified = j.modified;
    image.hashes = j.hashes;
    remember_image(&kept, image);
    create_folder(root_path(L"saves"));
    write_file_replacing(cache_path(), disc_cache_text(kept));
}

// The worker's hash, its result kept; `done` once it has ended.
void hash_and_keep(HashJob& j) {
    lower_this_threads_priority();
    hash_image(j);
    if (!j.cancel && !j.read_failed)
        keep_hashes(j);
    j.done = true;
    restore_this_threads_priority();  // the thread serves other work next
}

void start_worker(HashJob& j) {
    j.waiting = false;
    wait_for_task(j.worker);
    run_task(j.worker, [&j] { hash_and_keep(j); });
}

// Starts a waiting job's worker once the first frames are out, or at once.
void start_waiting(int slot, int32_t frame, bool at_once) {
    HashJob& j = job(slot);
    if (j.waiting && (at_once || frame >= hash_start_frame))
        start_worker(j);
}

void stop_job(int slot) {
    HashJob& j = job(slot);
    j.waiting = false;
    j.looking = false;
    j.cancel = true;
    wait_for_task(j.worker);
    j.cancel = false;
    j.look_ended = false;
    j.hash_follows = false;
    j.done = false;
}

GoodDumps* load_good_dumps(GoodDumps* dumps, const DiscLogLine& log) {
    std::wstring list = root_path(L"launcher\\discs.txt");
    if (!path_exists(list))
        return nullptr;
    *dumps = parse_good_dumps(read_whole_file(list));
    for (const std::string& line : dumps->skipped)
        log(line);
    // A list without a single record (empty, or saved as UTF-16) is no list:
    // it would refuse every disc, the right one too.
    if (dumps->discs.empty() && dumps->files.empty()) {
        log(no_records_line);
        return nullptr;
    }
    return dumps;
}

}  // namespace

const char* const no_records_line =
    "launcher\\discs.txt holds no disc or file line (is it saved as UTF-8?): disc images are not checked against it.";

const char* const looking_line = "Looking at the disc image...";

namespace {

// The look before any hash, on the job's worker: what kind of file, its
// structure, the list's verdict, a kept result. Its outcome waits in the job
// for the UI thread (take_look).
void look_at(HashJob& j) {
    DiscFacts facts;
    DiscCheck check = quick_disc_check(j.path, &facts);
    j.hash_needed = false;
    if (check.status == DiscStatus::fine && load_good_dumps(&j.dumps, j.log)) {
        check = quick_verdict(facts, &j.dumps, &j.plan);
        if (check.status == DiscStatus::checking) {
            j.facts = facts;
            j.hashes = ImageHashes();
            if (!file_size_and_time(j.path, &j.size, &j.modified)) {
                check.status = DiscStatus::unreadable;
                check.line = "Could not read the disc image.";
            } else {
                std::vector<CachedImage> kept = parse_disc_cache(read_whole_file(cache_path()));
                if (const CachedImage* known = find_cached(kept, utf16_to_utf8(j.path), j.size, j.modified))
                    j.hashes = known->hashes;
                if (hashes_decide(facts, j.dumps, j.plan, j.hashes))
                    check = final_verdict(facts, j.dumps, j.hashes);
                else
                    j.hash_needed = true;
            }
        }
    }
    check.path = j.path;
    j.looked = check;
}

// The look has ended: its verdict becomes the slot's, and a hash it asks
// for waits for its frame (unless it already runs, following the look).
void take_look(int slot, DiscCheck& check, int32_t frame) {
    HashJob& j = job(slot);
    j.looking = false;
    j.look_ended = false;
    if (j.cancel) {
        mark_cancelled(check);
        return;
    }
    check = j.looked;
    if (!j.hash_needed || j.hash_follows)
        return;
    j.read_failed = false;
    j.permille = 0;
    j.waiting = true;
    start_waiting(slot, frame, false);
}

}  // namespace

void start_slot_check(DiscSlot slot, const std::wstring& path, DiscCheck& check, const DiscLogLine& log,
                      int32_t frame) {
    stop_job(slot);
    check = DiscCheck();
    if (path.empty())
        return;
    // Nothing of the image is read on the caller's thread: a crafted or slow
    // file never holds a frame. The page says "Looking..." until the look ends.
    check.status = DiscStatus::checking;
    check.path = path;
    check.line = looking_line;
    HashJob& j = job(slot);
    j.path = path;
    j.log = log;
    j.looking = true;
    j.done = false;
    // Past the first frames the hash follows the look on its worker: one
    // hand-over to a thread, not two.
    j.hash_at_once = frame >= hash_start_frame;
    run_task(j.worker, [&j] {
        look_at(j);
        bool hash_now = j.hash_needed && j.hash_at_once && !j.cancel;
        if (hash_now) {
            j.read_failed = false;
            j.permille = 0;
        }
        j.hash_follows = hash_now;
        j.look_ended = true;
        if (hash_now)
            hash_and_keep(j);
    });
}

DiscFacts read_disc_facts(const std::wstring& path) {
    DiscFacts facts;
    ReadStream* stream = open_read_stream(path);
    int64_t modified = 0;
    if (!stream || !file_size_and_time(path, &facts.size, &modified)) {
        close_read_stream(stream);
        facts.layout.read_failed = true;
        return facts;
    }
    ReadAt read = [stream](uint64_t offset, size_t count, std::string* bytes) {
        bytes->assign(count, '\0');
        size_t got = 0;
        bool ok = count == 0 || read_stream_at(stream, offset, &(*bytes)[0], count, &got);
        bytes->resize(got);
        return ok;
    };
    std::string head, tail;
    bool ok = read(0, (size_t)std::min<uint64_t>(facts.size, container_head_size), &head);
    uint64_t tail_size = std::min<uint64_t>(facts.size, 64 * 1024);
    if (ok && head.size() >= 4 && head.compare(0, 2, "PK") == 0)
        ok = read(facts.size - tail_size, (size_t)tail_size, &tail);
    if (!ok) {
        close_read_stream(stream);
        facts.layout.read_failed = true;
        return facts;
    }
    facts.container = identify_container(head, tail, utf16_to_utf8(file_name_of(path)), facts.size);
    if (facts.container.container == DiscContainer::gamecube) {
        facts.layout = read_disc_layout(read);
        // Whatever its table says, no GameCube disc is larger than a whole one.
        if (facts.layout.sound && facts.size > full_disc_size) {
            facts.layout.sound = false;
            facts.layout.damage = "it is larger than a GameCube disc";
        }
    }
    close_read_stream(stream);
    return facts;
}

DiscCheck quick_disc_check(const std::wstring& path, DiscFacts* facts_out) {
    DiscFacts facts = read_disc_facts(path);
    HashPlan no_plan;
    DiscCheck check = quick_verdict(facts, nullptr, &no_plan);
    check.path = path;
    if (facts_out)
        *facts_out = facts;
    return check;
}

void poll_slot_check(DiscSlot slot, DiscCheck& check, int32_t frame, bool at_once) {
    if (check.status != DiscStatus::checking)
        return;
    HashJob& j = job(slot);
    if (j.looking) {
        if (j.look_ended)
            take_look(slot, check, at_once ? hash_start_frame : frame);
        return;
    }
    start_waiting(slot, frame, at_once);
    if (j.done) {
        finish_job(slot, check);
        j.done = false;
        return;
    }
    check.percent = j.permille / 10;
    check.line = "Checking the disc image... " + std::to_string(check.percent) + " %";
}

void cancel_slot_check(DiscSlot slot, DiscCheck& check) {
    if (check.status != DiscStatus::checking)
        return;
    HashJob& j = job(slot);
    j.waiting = false;
    j.cancel = true;
    wait_for_task(j.worker);  // the look is short, a hash stops at its next piece
    if (j.looking)
        take_look(slot, check, 0);
    else
        finish_job(slot, check);
    j.cancel = false;
    j.look_ended = false;
    j.hash_follows = false;
    j.done = false;
}

void stop_slot_check(DiscSlot slot) { stop_job(slot); }

bool slot_is_looking(DiscSlot slot) { return job(slot).looking; }

bool slot_hash_waiting(DiscSlot slot) { return job(slot).waiting; }
