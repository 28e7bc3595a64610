// The service worker keeps the site for playing offline, registered once the
// title is in view so that it never slows the first picture. A new version
// is taken as soon as it is there: a reload runs it, and Play again reloads.
//
// state: the page's state (offlineReady, a promise once the worker is
// ready); showUpdate: the note that a new version has come.
export function createOffline({ state, showUpdate }) {
  let newVersion = false,
    registered = false;
  if ('serviceWorker' in navigator) {
    const cameWithOne = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!cameWithOne || newVersion) return;
      newVersion = true;
      showUpdate('A new version of the game has come: it starts at the next Play again or reload.');
    });
  }
  function afterTitle() {
    if (!('serviceWorker' in navigator) || registered) return;
    registered = true;
    navigator.serviceWorker
      .register('sw.js', { updateViaCache: 'none' })
      .then((registration) => {
        registration.update().catch(() => {});
        state.offlineReady = navigator.serviceWorker.ready.then(() => true);
      })
      .catch(() => {
        /* no offline play, the game plays all the same */
      });
  }
  return { afterTitle, newVersion: () => newVersion };
}
