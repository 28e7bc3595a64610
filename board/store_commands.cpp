/*
 * Turns the board's command-line options into one action on its store: a backup, a name ban, or
 * hiding or showing a run. IsStoreCommand must hold before RunStoreCommand is called, because its
 * last branch takes hide or unhide as given without checking. Success is told on stdout and
 * failure on stderr, and the result serves as the exit status.
 */
#include "board/store_commands.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "board/name_rules.h"
#include "board/store.h"

bool IsStoreCommand(const BoardOptions& o) {
    return !o.backup.empty() || !o.hide.empty() || !o.unhide.empty() || !o.banName.empty();
}

int RunStoreCommand(const BoardOptions& o, const std::string& location) {
    try {
        // A mistyped --data folder is said so, not made into a new empty store.
        struct stat there {};
        // The 7 skips "sqlite:", so "sqlite:/srv/b.db" is looked up as "/srv/b.db"; a PostgreSQL
        // address names no file and goes straight to OpenStore.
        if (location.starts_with("sqlite:") && ::stat(location.c_str() + 7, &there) != 0) {
            std::fprintf(stderr, "farrowick-board: there is no board's store at %s (--data)\n", location.c_str() + 7);
            return 1;
        }
        std::unique_ptr<Store> store = OpenStore(location);
        // One command per call: backup goes before ban, ban before hide, hide before unhide, and
        // the others given are ignored.
        if (!o.backup.empty()) {
            store->Backup(o.backup);
            std::printf("farrowick-board: the store is backed up into %s\n", o.backup.c_str());
        } else if (!o.banName.empty()) {
            std::string why;
            const std::optional<std::string> name = BoardName(o.banName, why);
            if (!name) {
                std::fprintf(stderr, "farrowick-board: '%s' is no name the board takes (%s): nothing to ban\n",
                             o.banName.c_str(), why.c_str());
                return 1;
            }
            // The skeleton comes from the name as BoardName returned it, not from the raw option.
            store->BanName(NameSkeleton(*name));
            std::printf("farrowick-board: the name %s, and names that look like it, are banned; its runs left the "
                        "boards\n",
                        name->c_str());
        } else {
            const bool hide = !o.hide.empty();
            const std::string& id = hide ? o.hide : o.unhide;
            if (!store->SetHidden(id, hide)) {
                std::fprintf(stderr, "farrowick-board: there is no run %s\n", id.c_str());
                return 1;
            }
            std::printf("farrowick-board: run %s is %s\n", id.c_str(), hide ? "hidden" : "shown again");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "farrowick-board: %s\n", e.what());
        return 1;
    }
}
