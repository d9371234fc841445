// morvask-records-hostile: runs hostile clients against the records server,
// one case after another, each on a server of its own, and says which the
// server withstood. `--size full` uses the sizes the server is promised to
// withstand; the default is small enough for every test run.

#include "Hostile.h"
#include "ServerProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    THostileSetup setup;
    setup.Server = BuiltServerProgram();
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A --size whose next argument is neither ci nor full fails this test and, because it
        // starts with a dash, falls through to the usage message.
        if (argument == "--size" && i + 1 < argc && (std::string(argv[i + 1]) == "ci" || std::string(argv[i + 1]) == "full")) {
            setup.Size = std::string(argv[++i]) == "full" ? THostileSize::Full : THostileSize::Ci;
        } else if (argument == "--server" && i + 1 < argc) {
            setup.Server = argv[++i];
        } else if (!argument.starts_with("-")) {
            wanted.push_back(argument);
        } else {
            // Any other dash argument, --help included, lists the cases with their descriptions
            // and exits with 2 before any server is started.
            std::fprintf(stderr, "usage: %s [--size ci|full] [--server PROGRAM] [CASE...]\ncases:\n", argv[0]);
            for (const auto& hostile : HostileCases()) {
                std::fprintf(stderr, "  %-15s %s\n", hostile.Name, hostile.What);
            }
            return 2;
        }
    }
    RaiseFileLimit();

    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/morvask-hostile-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setup.Folder = folderTemplate;

    int failed = 0;
    int run = 0;
    for (const auto& hostile : HostileCases()) {
        // An empty list runs every case in table order; the loop walks the table, so a name given
        // twice still runs once.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), hostile.Name) == wanted.end()) {
            continue;
        }
        ++run;
        const auto start = std::chrono::steady_clock::now();
        THostileOutcome outcome;
        try {
            // A case that throws becomes a failed outcome, so the remaining cases still run.
            outcome = hostile.Run(setup);
        } catch (const std::exception& error) {
            outcome = {false, std::string("could not run: ") + error.what()};
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-15s %s (%.1f s) %s\n", hostile.Name, outcome.Passed ? "PASS" : "FAIL", seconds,
                    outcome.Detail.c_str());
        // Flushing prints each result as its case finishes, even when stdout is a pipe.
        std::fflush(stdout);
        failed += outcome.Passed ? 0 : 1;
    }
    if (run == 0) {
        std::fputs("no such case\n", stderr);
        return 2;
    }
    if (failed == 0) {
        // The folder is kept after any failure so its databases and server logs can be inspected.
        std::filesystem::remove_all(setup.Folder);
    } else {
        std::printf("%d of %d cases failed (databases and server logs kept in %s)\n", failed, run, setup.Folder.c_str());
    }
    return failed == 0 ? 0 : 1;
}
