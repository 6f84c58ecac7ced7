#pragma once
// nimbo-server as a whole: builds the request-answering core (ServerCore.h) behind the HTTP layer, listens, prints "listening on ADDR:PORT" as the first line of stdout, and serves until SIGINT or SIGTERM.
#include "backend/Options.h"

namespace Nimbo {

/// Runs the server with the parsed options; returns the process exit status (0 after a clean shutdown,
/// 1 when start-up failed). Call from main before any other thread exists (it sets the signal mask).
int RunServer(Options options);

/// `nimbo-server backup`: copies a SQLite database (and its server secret FILE.key) while servers use it.
/// Returns the exit status (0 when the copy is complete and on disk).
int RunBackup(const BackupOptions& options);

}  // namespace Nimbo
