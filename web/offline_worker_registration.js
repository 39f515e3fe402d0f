// The offline worker (offline_worker.js) registered once the program runs, so that
// every file of this visit has come before a new build can take over; the bar says
// when one has been taken.
import { say } from './bar_status.js';

let registered = false;
let version = null;

export function offlineVersion() {
  return version;
}

export function startOfflineWorker() {
  if (!('serviceWorker' in navigator)) return;
  // A page that came from an older build sees the new one take over.
  const fromOlder = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('message', (e) => {
    if (!e.data) return;
    if (e.data.version) version = e.data.version;
    if (e.data.taken) {
      version = e.data.taken;
      say(fromOlder ? 'A new version of duvo has been taken; it starts at the next visit.'
                    : 'duvo is kept in this browser: it now starts without the network too.');
    }
  });
  if (fromOlder) navigator.serviceWorker.controller.postMessage('version');
}

// Called as the program's display opens: the page's own files have all come.
export function registerOfflineWorker() {
  if (registered || !('serviceWorker' in navigator) || !window.isSecureContext) return;
  registered = true;
  navigator.serviceWorker.register('offline_worker.js', { updateViaCache: 'none' })
    .catch((e) => console.warn('duvo: no offline worker: ' + e));
}
