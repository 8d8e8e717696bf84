// Runs before the program: the browser's storage folder is mounted and read back first, so
// the high-score table saved on an earlier visit is there when the game reads it. A browser
// that refuses its storage (blocked site data, a frame of another site) leaves the folder in
// memory: the game plays, and the page tells the player that the table will not be kept.
// SPDX-License-Identifier: GPL-2.0-or-later
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/save');
  function refused(why) {
    err('Brunolt: the browser storage is not available: ' + why);
    if (Module['brunoltStorageFailed']) Module['brunoltStorageFailed']();
  }
  var storage = null;
  try {
    storage = typeof indexedDB !== 'undefined' ? indexedDB : null;
  } catch (error) {  // reading it at all may be refused
    refused(error);
    return;
  }
  if (!storage) {
    refused('no IndexedDB');
    return;
  }
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('brunolt-storage');
  FS.syncfs(true, function(error) {
    if (error) refused(error);
    removeRunDependency('brunolt-storage');
  });
});
