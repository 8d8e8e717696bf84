// The page's loader: starts the program, tells the player in the player's language what went wrong (a
// browser without WebAssembly, a file that did not arrive, storage refused) and registers the
// service worker that keeps the game for offline play.
// SPDX-License-Identifier: GPL-2.0-or-later
(function() {
  'use strict';
  var statusLine = document.getElementById('status');
  var files = ['brunolt.wasm', 'brunolt.data', 'brunolt.js'];
  var failed = false;

  // The first failure is the one that explains the rest; later ones follow from it.
  function fail(text) {
    if (failed) return;
    failed = true;
    statusLine.textContent = text;
    document.title = BRUNOLT_SAY.errorTitle;
  }
  function failFor(what) {
    var message = String(what && what.message || what || '');
    for (var i = 0; i < files.length; ++i) {
      if (message.indexOf(files[i]) >= 0) {
        fail(BRUNOLT_SAY.missingFile.replace('{file}', files[i]));
        return;
      }
    }
    fail(BRUNOLT_SAY.unexpected);
  }

  if (typeof WebAssembly !== 'object') {
    fail(BRUNOLT_SAY.noWebAssembly);
    return;
  }

  window.addEventListener('error', function(event) { failFor(event.error || event.message); });
  window.addEventListener('unhandledrejection', function(event) {
    // The browser's audio refusing to start before the first key is no failure of the game.
    if (event.reason && event.reason.name === 'NotAllowedError') return;
    failFor(event.reason);
  });
  Module.onAbort = failFor;

  // Without the browser's storage the game still plays; the player learns that the high-score
  // table will not outlive the page (the line stays after the sound hint has gone).
  var storageNotice = BRUNOLT_SAY.storageRefused;
  Module.brunoltStorageFailed = function() {
    Module.brunoltStorageRefused = true;
    if (!failed) statusLine.textContent = storageNotice;
  };
  var monitor = Module.monitorRunDependencies;
  Module.monitorRunDependencies = function(left) {
    if (failed) return;
    monitor(left);
    if (!left && Module.brunoltStorageRefused) statusLine.textContent = storageNotice;
  };

  var program = document.createElement('script');
  program.src = 'brunolt.js';
  program.onerror = function() { failFor('brunolt.js'); };
  document.body.appendChild(program);

  // Kept for offline play once the page has loaded; a host that refuses it (a file:// page, a
  // frame without storage) simply plays online.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function() {});
    });
  }
})();
