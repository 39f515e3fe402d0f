// Files opened with the installed duvo (the manifest's file handlers, launchQueue):
// the first is read at once and handed to the program when its first menu waits for
// a click, where it loads as a dropped file does (a file dropped during the title
// would be forgotten as stray input); a session file is replayed at that moment.
import { say } from './bar_status.js';
import { storeFile, takenAsSession } from './bring_in.js';
import { fileLimitBytes } from './storage_room.js';

let launched = null;

export function startLaunchFiles() {
  if (!('launchQueue' in window)) return;
  window.launchQueue.setConsumer((params) => {
    const handle = params.files && params.files[0];
    if (!handle) return;
    handle.getFile().then((file) => {
      if (file.size > fileLimitBytes()) {
        say(file.name + ' is larger than ' + (fileLimitBytes() >> 20) + ' MiB; not opened.');
        return;
      }
      return file.arrayBuffer().then((b) => { launched = { name: file.name, bytes: new Uint8Array(b) }; });
    }).catch(() => say('The file opened with duvo could not be read.'));
  });
}

// The path of the launched file, copied into storage, the first time the program
// asks for a dropped file; null otherwise. A session launched is replayed then.
export function takeLaunchedFile() {
  if (launched === null) return null;
  const { name, bytes } = launched;
  launched = null;
  if (!takenAsSession(name, bytes)) return null;
  return storeFile(name, bytes);
}
