// nimbo-server: our own backend for the client kit (see backend/ServerApp.h and `nimbo-server --help`).
#include <cstdio>
#include <string_view>

#include "backend/Options.h"
#include "backend/ServerApp.h"

int main(int argc, char** argv) {
    std::string error;
    if (argc > 1 && std::string_view(argv[1]) == "backup") {
        Nimbo::BackupOptions backup;
        switch (Nimbo::ParseBackupOptions(argc - 1, argv + 1, backup, error)) {
            case Nimbo::ParseOutcome::Help:
                std::fputs(Nimbo::UsageText().c_str(), stdout);
                return 0;
            case Nimbo::ParseOutcome::Error:
                std::fprintf(stderr, "nimbo-server backup: %s\n", error.c_str());
                return 2;
            case Nimbo::ParseOutcome::Run:
                break;
        }
        return Nimbo::RunBackup(backup);
    }
    Nimbo::Options options;
    switch (Nimbo::ParseOptions(argc, argv, options, error)) {
        case Nimbo::ParseOutcome::Help:
            std::fputs(Nimbo::UsageText().c_str(), stdout);
            return 0;
        case Nimbo::ParseOutcome::Error:
            std::fprintf(stderr, "nimbo-server: %s\n", error.c_str());
            return 2;
        case Nimbo::ParseOutcome::Run:
            break;
    }
    return Nimbo::RunServer(std::move(options));
}
