// Runs inside the program's module, after Emscripten's runtime: the status
// that main returns reaches the page (Module.onExit) and Node. Emscripten
// 3.1.6 drops it when main returns after a wait for real time (ASYNCIFY):
// main's return then comes back from the rewind of its wait, and the
// runtime ends with status 0, so that a run-time error (status 1) looked
// like a run that ended well. When a rewind runs through to main's end (no
// wait left to unwind to), what it returns is main's status.
(function () {
  var rewind = Asyncify.doRewind;
  Asyncify.doRewind = function (ptr) {
    var returned = rewind(ptr);
    if (!Asyncify.currData && typeof returned === 'number') EXITSTATUS = returned;
    return returned;
  };
})();
