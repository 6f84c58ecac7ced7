#pragma once
// An answer built from a file that operators edit while the server runs (the settings document, the
// cross-promotion list). The answer is built once and shared by every request; when the file changes (its
// size, time or inode, looked at no more than once a second) it is built again. A file that turns unreadable
// or invalid keeps the previous answer.
//
// Ownership: a ContentSource owns its current answer; requests share it through shared_ptr (each request
// thread keeps a copy until the next rebuild), so a reload never pulls an answer from under a request being
// written. Thread-safe.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "backend/Api.h"
#include "backend/Storage/RecordStore.h"

namespace Nimbo {

/// The JSON text of a record's own members: every member but the identity and time keys ("object_id",
/// "object_type", "deleted_on", "created_on", "updated_on"), which the record store owns.
std::string RecordBodyText(const JsonTable& record);

/// A stored record as the client receives it: the identity and time keys first, then its own members.
JsonTable ServedRecordTable(const RecordRow& row);

/// Base of the file-backed answers; a subclass turns the file's JSON into the resource table.
class ContentSource {
public:
    /// `path`: the watched file. `description`: how logs name it ("settings document").
    ContentSource(std::string path, std::string description);
    virtual ~ContentSource() = default;

    /// Builds the first answer. False, with `error` set, when the file exists but cannot be read or built.
    bool Load(int64_t nowMs, std::string& error);
    /// Builds the answer again now, whether or not the file changed. Same result as Load.
    bool Reload(int64_t nowMs, std::string& error);
    /// The current answer (never null after a successful Load), rebuilt first when the file changed.
    std::shared_ptr<const PreparedResources> Answer(int64_t nowMs);
    /// The watched file.
    const std::string& Path() const { return m_path; }

protected:
    /// Makes the answer from the file's top-level value, or from nothing (null pointer) when the file does
    /// not exist. Null, with `error` set, when the content is unusable. Called under the reload lock.
    virtual std::shared_ptr<const PreparedResources> Build(const JsonValue* document, int64_t nowMs,
                                                           std::string& error) = 0;

private:
    /// What identifies a version of the file.
    struct Stamp {
        bool exists = false;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp Look() const;
    bool Rebuild(const Stamp& stamp, int64_t nowMs, std::string& error);

    const std::string m_path;
    const std::string m_description;
    std::mutex m_reloadMutex;  // one rebuild at a time; guards m_stamp
    Stamp m_stamp;
    std::atomic<int64_t> m_nextLookMs{0};
    mutable std::mutex m_answerMutex;  // guards m_answer (held only to copy the pointer)
    std::shared_ptr<const PreparedResources> m_answer;
    // Identifies m_answer's version among every answer of the process, so request threads can keep their
    // own copy of the pointer and take the lock only after a rebuild.
    std::atomic<uint64_t> m_version{0};
};

/// An endpoint whose GET answers a content source's current answer: the shape of the settings and the
/// cross-promotion endpoints. Owns its source.
class ContentEndpoint {
public:
    explicit ContentEndpoint(std::unique_ptr<ContentSource> source) : m_source(std::move(source)) {}

    /// Reads the file at start-up. False, with `error` set, when it is unusable (see ContentSource::Load).
    bool Load(int64_t nowMs, std::string& error) { return m_source->Load(nowMs, error); }
    /// Reads the file again now (admin reload).
    bool Reload(int64_t nowMs, std::string& error) { return m_source->Reload(nowMs, error); }
    /// The GET: the current answer; a path with an object or action is unknown (404).
    ApiResult Get(const ApiRequest& request);

private:
    std::unique_ptr<ContentSource> m_source;
};

}  // namespace Nimbo
