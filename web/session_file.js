// What the page and the player say of a session file: whether bytes are one (its
// first bytes are duvo's own mark, whatever its name) and, plainly, why one is not
// played or where its record stops, from the program's words on its error stream.
const MAGIC = [0x7f, 0x44, 0x55, 0x56, 0x4f, 0x52, 0x45, 0x43];

export function looksLikeSession(bytes) {
  return bytes.length >= MAGIC.length && MAGIC.every((b, i) => bytes[i] === b);
}

export function notASession(name) {
  return `${name} is not a duvo session: a session file begins with duvo's own mark.`;
}

export const CUT_SHORT = 'The record is cut short here: the run was not recorded to its end.';

// The program's words as said to a person; null for the rest of what it writes.
export function plainly(text) {
  if (!/cut short|not a session|empty session|cannot read|stops here|left its record/.test(text)) {
    return null;
  }
  if (text.includes('cut short')) return CUT_SHORT;
  return text.replace(/^duvo: /, '').replace(/: \/session\.duvo$/, '');
}
