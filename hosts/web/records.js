// Runs inside the program's module, before main: the records folder kept in
// the browser's IndexedDB, read in before the game starts (not for a program
// run aside, see site/program.js). The game's own
// safe save flushes it (fsync) so a record is kept at once.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The program run beside the page's for a moment (a share link) has none.
  if (Module.farrowickAside) return;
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
  // A browser whose storage fails or never answers still gets a game, without
  // its old records; the folder is then the page's memory only, so that a
  // save does not put the shipped records in place of those the storage may hold.
  function withoutStorage(why) {
    if (done) return;
    try {
      FS.unmount('/records');
    } catch (e) {
      /* not mounted */
    }
    ready(why + ': the old records are not here, and new ones are not kept.');
  }
  FS.syncfs(true, function (err) {
    if (err) withoutStorage('This browser\u2019s storage could not be read (' + err + ')');
    else ready('');
  });
  setTimeout(function () {
    withoutStorage('This browser\u2019s storage did not answer');
  }, 3000);
});
