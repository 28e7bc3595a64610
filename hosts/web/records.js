// Runs inside the program's module, before main: the records folder kept in
// the browser's IndexedDB, read in before the game starts. The game's own
// safe save flushes it (fsync) so a record is kept at once.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/records');
  FS.mount(IDBFS, {}, '/records');
  addRunDependency('records');
  var done = false;
  function ready(note) {
    if (done) return;
    done = true;
    if (note && Module.farrowickPage) Module.farrowickPage.recordsNote(note);
    removeRunDependency('records');
  }
  FS.syncfs(true, function (err) { ready(err ? 'The records could not be read from this browser: ' + err : ''); });
  // A browser whose storage never answers still gets a game, without its old records.
  setTimeout(function () { ready('This browser\u2019s storage did not answer: the old records are not here.'); }, 3000);
});
