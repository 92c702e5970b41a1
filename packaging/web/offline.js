// Every page's offline part: once the page has loaded, registers the site's service worker, which
// keeps the whole site for play without a network (the page plays without it), and says as a
// console warning why it could not: a registration refused, or the worker's word that it could
// not keep the site (which file, and why).
(function () {
  'use strict';

  // The site's service worker, beside the pages; its scope is their folder.
  var WORKER = 'service-worker.js';
  // What the worker's message says of a failed install.
  var INSTALL_FAILED = 'arcade-offline-install-failed';

  if (!('serviceWorker' in navigator)) {
    return;
  }
  navigator.serviceWorker.addEventListener('message', function (event) {
    if (event.data && event.data.type === INSTALL_FAILED) {
      console.warn(event.data.text);
    }
  });
  navigator.serviceWorker.startMessages();
  addEventListener('load', function () {
    navigator.serviceWorker.register(WORKER).catch(function (error) {
      console.warn('The site cannot be kept for offline play: ' + WORKER + ' was refused (' + error.message + ')');
    });
  });
})();
