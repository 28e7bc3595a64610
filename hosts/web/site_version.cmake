# Writes the site's service worker with the version of the site's files in
# it, so that a browser sees a new version whenever any of them changed.
# Run as: cmake -DSITE=... -DTEMPLATE=... -P site_version.cmake
set(hashes "")
foreach(file index.html page.js page.css share.js clip_worker.js farrowick.js farrowick.wasm manifest.webmanifest favicon.png icon-192.png icon-512.png)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${hash}")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
