/*
 * Serves an answer built from a watched file and swaps in a new one when the file changes. Answer
 * lets one request per interval compare the file's stamp with m_stamp and call Rebuild, which
 * parses the file and has the subclass's Build make the resources. A successful rebuild publishes
 * the pointer together with a new version number. Request threads keep pointers by version, so
 * they take m_answerMutex only when the version is new to them. Load has to succeed before the
 * first Answer.
 */
#include "backend/Content/ContentSource.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>
#include <sstream>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"

namespace Nimbo {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;

constexpr int64_t LOOK_INTERVAL_MS = 1000;
// Answers a request thread keeps pointers to.
constexpr std::size_t MAX_HELD = 8;

uint64_t NextVersion() {
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1);
}

}  // namespace

// Counterpart of ServedRecordTable, which puts the five skipped keys back from the row's columns.
// A table that cannot be encoded yields "{}".
std::string RecordBodyText(const JsonTable& record) {
    JsonTable body;
    for (const auto& [key, value] : record) {
        if (key == "object_id" || key == "object_type" || key == "deleted_on" || key == "created_on" ||
            key == "updated_on") {
            continue;
        }
        body.Set(key, value);
    }
    return ZDCore::Utils::JsonSerializer::JsonEncode(JsonValue(std::move(body))).value_or("{}");
}

JsonTable ServedRecordTable(const RecordRow& row) {
    JsonTable record{{"object_id", JsonValue(row.objectId)},
                     {"object_type", JsonValue(row.objectType)},
                     {"deleted_on", JsonValue(row.deletedOn)},
                     {"created_on", JsonValue(row.createdOn)},
                     {"updated_on", JsonValue(row.updatedOn)}};
    JsonValue body = ZDCore::Utils::JsonSerializer::JsonDecode(row.bodyJson);
    // A body that is not a JSON object adds nothing, and the record then has only its identity and
    // time keys.
    if (JsonTable* members = body.TryTable()) {
        for (auto& [key, value] : members->Release()) record.Set(std::move(key), std::move(value));
    }
    return record;
}

ContentSource::ContentSource(std::string path, std::string description)
    : m_path(std::move(path)), m_description(std::move(description)) {}

ContentSource::Stamp ContentSource::Look() const {
    Stamp stamp;
    struct stat st {};
    // A failed stat gives the default stamp, which means "no file" and leads Rebuild to call Build
    // with a null document.
    if (::stat(m_path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Runs with m_reloadMutex held. On failure the answer, its version and m_stamp stay as they were.
bool ContentSource::Rebuild(const Stamp& stamp, int64_t nowMs, std::string& error) {
    std::shared_ptr<const PreparedResources> answer;
    if (!stamp.exists) {
        answer = Build(nullptr, nowMs, error);
    } else {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that could not be opened has failbit set without eofbit and is caught here.
        if (!in.good() && !in.eof()) {
            error = "cannot read the " + m_description + " " + m_path;
            return false;
        }
        bool ok = false;
        const JsonValue document = ZDCore::Utils::JsonSerializer::JsonDecode(text.str(), ok);
        if (!ok) {
            error = "the " + m_description + " " + m_path + " is not valid JSON";
            return false;
        }
        answer = Build(&document, nowMs, error);
        if (!answer && !error.empty()) error = m_description + " " + m_path + ": " + error;
    }
    if (!answer) return false;
    // The stamp was taken before the file was read, so an edit made in between differs from it and
    // is picked up at the next look.
    m_stamp = stamp;
    std::lock_guard lock(m_answerMutex);
    m_answer = std::move(answer);
    // Stored under the same lock as the pointer, so a reader holding m_answerMutex sees a matching
    // pair.
    m_version.store(NextVersion(), std::memory_order_release);
    return true;
}

// Needed even when there is no file: the initial m_stamp equals a missing file's stamp, so Answer
// would see no change and build nothing.
bool ContentSource::Load(int64_t nowMs, std::string& error) { return Reload(nowMs, error); }

bool ContentSource::Reload(int64_t nowMs, std::string& error) {
    std::lock_guard lock(m_reloadMutex);
    // Puts off the next look by an interval, as the file is being read now anyway.
    m_nextLookMs.store(nowMs + LOOK_INTERVAL_MS, std::memory_order_relaxed);
    return Rebuild(Look(), nowMs, error);
}

std::shared_ptr<const PreparedResources> ContentSource::Answer(int64_t nowMs) {
    int64_t next = m_nextLookMs.load(std::memory_order_relaxed);
    // One request per interval wins the exchange and looks at the file; the others serve the current answer.
    if (nowMs >= next && m_nextLookMs.compare_exchange_strong(next, nowMs + LOOK_INTERVAL_MS)) {
        // When a reload is already running, this request does not wait for it and serves the
        // current answer.
        std::unique_lock lock(m_reloadMutex, std::try_to_lock);
        if (lock.owns_lock()) {
            const Stamp stamp = Look();
            if (!(stamp == m_stamp)) {
                std::string error;
                if (Rebuild(stamp, nowMs, error)) {
                    Debugger::Log("reloaded the " + m_description + " " + m_path, Subsystem::Server);
                } else {
                    // Keep serving the last good answer, and warn once per version of the broken file.
                    m_stamp = stamp;
                    Debugger::Warning(error + " (still serving the previous version)", Subsystem::Server);
                }
            }
        }
    }
    struct Held {
        uint64_t version = 0;
        std::shared_ptr<const PreparedResources> answer;
    };
    thread_local std::vector<Held> held;  // one entry per version this thread serves (a handful of sources)
    // Read without the lock; if a rebuild slips in after this, the request may still serve the
    // answer it replaced.
    const uint64_t version = m_version.load(std::memory_order_acquire);
    for (Held& h : held) {
        if (h.version == version) return h.answer;
    }
    std::shared_ptr<const PreparedResources> current;
    uint64_t currentVersion = 0;
    {
        std::lock_guard lock(m_answerMutex);
        current = m_answer;
        currentVersion = m_version.load(std::memory_order_relaxed);
    }
    // Versions are unique in the process, so entries of several sources share the list; an outdated entry
    // simply ages out (oldest first).
    if (held.size() >= MAX_HELD) held.erase(held.begin());
    // Filed under the version read with the pointer, not the one loaded earlier, which a rebuild
    // may have outdated in the meantime.
    held.push_back({currentVersion, current});
    return current;
}

ApiResult ContentEndpoint::Get(const ApiRequest& request) {
    if (!request.object.empty()) return Fail(404, "no such resource");
    ApiAnswer answer;
    // Shares the prepared table instead of copying it; `resources` stays empty because it is
    // unused when `prepared` is set.
    answer.prepared = m_source->Answer(request.nowMs);
    return answer;
}

}  // namespace Nimbo
