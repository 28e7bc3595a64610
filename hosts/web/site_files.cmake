# The site's files, listed here alone: those copied from site/, those written
# from site/ with the built files' names in them, and those the build makes
# (the program, the program of Save clip, its GIF encoder), which the site
# holds under names with their content's hash in them (farrowick.3f2a9c1d5e6b7a80.wasm),
# so that a browser may keep them for ever and an upgrade never meets a
# stale copy. site_version.cmake names them, writes the site's list of files
# (site_files.json), from which the service worker keeps them all for playing
# offline and the page learns their sizes for its loading bar, and compresses
# what compresses.
set(FARROWICK_SITE_SOURCES main.js page.js page_contract.js view.js input.js sound.js panels.js offline.js program.js
    settings.js share.js keys.js options.js loading.js page.css
    manifest.webmanifest favicon.png icon-192.png icon-512.png
    board.html board.js board_client.js board_run.js board.css)
set(FARROWICK_SITE_NAMING index.html clip_worker.js)
set(FARROWICK_SITE_BUILT farrowick.js farrowick.wasm farrowick_clip.js farrowick_clip.wasm omggif.js)
# The kinds of file that gain from gzip and brotli.
set(FARROWICK_SITE_COMPRESSED_KINDS html js css wasm json webmanifest svg txt data)
