# The site's files, listed here alone: those copied from site/, and those
# the build makes (the program, the program of Save clip, its GIF encoder).
# site_version.cmake versions all of them and writes site_files.json, from
# which the service worker keeps them all for playing offline, and the page
# learns their sizes for its loading bar.
set(FARROWICK_SITE_SOURCES index.html main.js page.js share.js keys.js options.js loading.js page.css
    clip_worker.js manifest.webmanifest favicon.png icon-192.png icon-512.png
    board.html board.js board_client.js board_run.js board.css)
set(FARROWICK_SITE_BUILT farrowick.js farrowick.wasm farrowick_clip.js farrowick_clip.wasm omggif.js)
set(FARROWICK_SITE_FILES ${FARROWICK_SITE_SOURCES} ${FARROWICK_SITE_BUILT})
