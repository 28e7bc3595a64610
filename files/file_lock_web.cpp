// The browser's lock of a save: one Web Lock for all the files, shared by
// every tab of the site, in place of the flock beside it. Each tab keeps its
// files in memory and in the site's IndexedDB, so the lock also reads in
// what another tab saved before the save looks at the file, and writes this
// tab's files back before it lets go; the other tabs are then told.
// Under Node (the real files, one program at a time) the lock is held at once.
#include "files/file_lock.h"

#include <emscripten.h>

#include <cerrno>

namespace {

// Whether this program can wait for a Web Lock: a page's program with the
// site's IndexedDB files. Under Node, and in the clip's worker (its files in
// memory only, and a program that never waits), the lock is held at once.
EM_JS(int, web_locks_here, (), {
    return typeof navigator !== 'undefined' && navigator.locks && typeof IDBFS !== 'undefined' &&
           typeof Asyncify !== 'undefined' ? 1 : 0;
});

// Takes the lock of path; returns its number (1 and up), 0 with no Web Locks
// here, or -1 when the browser refused it.
EM_ASYNC_JS(int, web_lock_take, (const char* pathText), {
    if (typeof navigator === 'undefined' || !navigator.locks || typeof IDBFS === 'undefined') return 0;
    const path = UTF8ToString(pathText);
    const locks = (Module.farrowickLocks = Module.farrowickLocks || { next: 1, held: new Map() });
    const number = locks.next++;
    try {
        await new Promise((acquired, refused) => {
            navigator.locks.request('farrowick-files', () => new Promise((release) => {
                locks.held.set(number, { path, release });
                acquired();
            })).catch(refused);
        });
    } catch (e) {
        return -1;
    }
    // What the other tabs saved, in before the save reads the file.
    await new Promise((done) => FS.syncfs(true, () => done()));
    return number;
});

// Writes the files back, tells the other tabs, and lets the lock go.
EM_ASYNC_JS(void, web_lock_release, (int number), {
    const locks = Module.farrowickLocks;
    const lock = locks && locks.held.get(number);
    if (!lock) return;
    locks.held.delete(number);
    await new Promise((done) => FS.syncfs(false, () => done()));
    try {
        const channel = new BroadcastChannel('farrowick-records');
        channel.postMessage({ saved: lock.path });
        channel.close();
    } catch (e) {
        // A browser without BroadcastChannel: the other tabs see it at their next save.
    }
    lock.release();
});

} // namespace

std::string LockPathOf(const std::string& path) { return path + ".lock"; }

FileLock::~FileLock() {
    if (fd > 0) web_lock_release(fd);
}

int FileLock::take(const std::string& path) {
    if (fd >= 0) return 0;
    if (web_locks_here() == 0) {
        fd = 0;
        return 0;
    }
    const int number = web_lock_take(path.c_str());
    if (number < 0) return ENOLCK;
    fd = number;
    return 0;
}
