#pragma once
// The engine's key/value preferences store: typed string, int and float entries kept in memory and
// written to one file, "prefs.dat", in the persistent data folder when Save() is called.
//
// Durability: Save() writes a temporary file beside the store file, fsyncs it, renames it over the
// old one and fsyncs the folder, so a crash at any instant leaves either the old or the new complete
// contents. A store file that cannot be read at start (truncated, damaged, unreadable) is moved aside
// as "prefs.dat.corrupt" (or "prefs.dat.corrupt.N" when that name is taken), a warning is logged and
// the store starts empty.
//
// Background saves: SaveInBackground() hands a snapshot of the entries to the store's writer thread and
// returns; the writer performs the same durable flush, always of the newest snapshot (one it has not
// started yet is replaced by a newer one). Save(), Load(), FinishSaves() and the end of the process wait
// for it, so a synchronous save never races a background one and the file is only ever replaced whole.
// A background write the disk refused leaves the entries marked, for the next save of either kind, and
// its reason in LastSaveError().
//
// Held saves: between HoldSaves() and the matching ReleaseSaves() a Save() writes nothing; the release
// flushes once what every held Save() asked for. Start-up and the quit order hold their saves, so a start
// pays for one durable write instead of one per service. While saves are held the file on disk is the last
// one flushed, whole: a crash then loses only what the held saves were about to write.
#include <string>

namespace Engine {

/// Process-wide preferences store (static). Main thread; calls are serialised by a lock, so a stray
/// call from another thread is safe but ordering between threads is the caller's business.
/// Ownership: owns the in-memory entries; the file on disk is written only by Save().
class Preferences {
public:
    /// The string entry at `key`, or `defaultValue` when there is none or the entry is an int/float.
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    /// The int entry at `key`, or `defaultValue` when there is none or the entry is a string/float.
    static int GetInt(const std::string& key, int defaultValue = 0);
    /// The float entry at `key`, or `defaultValue` when there is none or the entry is a string/int.
    static float GetFloat(const std::string& key, float defaultValue = 0.f);

    /// Stores a string entry at `key`, replacing any entry of any type. In memory until Save().
    static void SetString(const std::string& key, const std::string& value);
    /// Stores an int entry at `key`, replacing any entry of any type. In memory until Save().
    static void SetInt(const std::string& key, int value);
    /// Stores a float entry at `key` (bit-exact across a save and reload), replacing any entry.
    static void SetFloat(const std::string& key, float value);

    /// True when an entry of any type exists at `key`.
    static bool HasKey(const std::string& key);
    /// Removes the entry at `key`, if any.
    static void DeleteKey(const std::string& key);
    /// Removes every entry.
    static void DeleteAll();

    /// Flushes the entries to permanent storage atomically (see the file comment). Skips the write
    /// when nothing changed since the last load or save. While saves are held (HoldSaves) it only notes
    /// that a flush is owed and answers true. Returns false (and logs) when the disk
    /// refused; the entries stay in memory and the next Save() tries again. Blocks for one write and
    /// two fsyncs.
    static bool Save();
    /// Queues the durable flush of the entries as they are now on the writer thread and returns at once
    /// (nothing is queued when nothing changed). While saves are held it only notes that a flush is owed.
    /// The writer starts on the first call; at exit it writes what is still queued. Main thread.
    static void SaveInBackground();
    /// Blocks until every background save asked for so far has been written or refused; answers whether
    /// the last write succeeded (LastSaveError() is empty). Any thread.
    static bool FinishSaves();
    /// Holds every Save() until the matching ReleaseSaves() (holds nest). Main thread.
    static void HoldSaves();
    /// Ends one hold. When it was the last one and a Save() was held meanwhile, flushes now (as Save()
    /// does) and answers whether that flush succeeded; otherwise answers true and writes nothing.
    static bool ReleaseSaves();
    /// True while a hold is in force.
    static bool SavesHeld();
    /// For other files written beside the store while saves are held: true when the sync that makes a
    /// rename into `folder` survive a power cut is left to the last ReleaseSaves (one sync of each folder,
    /// after the store's own flush), false when nothing is held and the caller syncs `folder` itself.
    /// Any thread.
    static bool DeferFolderSync(const std::string& folder);

    /// Why the last write of the store failed, by Save() or by the writer thread (what it could not do,
    /// the path and the system's reason), or "" when the last write succeeded or none failed yet.
    static std::string LastSaveError();

    /// Discards the in-memory entries (unsaved changes included) and reads the store file again.
    /// Called implicitly by the first use of any other operation.
    static void Load();

    /// Points the store at `folder` instead of the persistent data folder (empty: back to it) and
    /// loads it now, discarding the in-memory entries and any hold. For tests and tools.
    static void ResetForTests(const std::string& folder);

    /// Full path of the store file in use ("<folder>/prefs.dat").
    static std::string FilePath();
};

}  // namespace Engine
