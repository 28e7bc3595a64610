// The program under Node works on the real file system (NODERAWFS), whose
// files have no mount of their own to sync: fsync goes to Node's.
mergeInto(LibraryManager.library, {
  fd_sync: function (fd) {
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    try {
      require('fs').fsyncSync(stream.nfd);
    } catch (e) {
      // A folder cannot be flushed everywhere; the file is written all the same.
    }
    return 0;
  },
});
