// The browser's storage as the program sees it: the directory it runs in, and the
// program's file system once its script has made it (saved_pictures.js mounts it).
export const STORE = '/duvo';

let FS = null;

// The program's file system; null before it exists.
export function fileSystem() {
  return FS;
}

export function setFileSystem(fs) {
  FS = fs;
}
