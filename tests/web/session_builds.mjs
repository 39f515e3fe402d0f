// One session file, every build: the session checker's table of scripted runs
// (tests/sessions/cross_build/) recorded by the desktop's build and replayed by the
// page's program under node, and the other way round, every frame's hash and the
// time-lapse compared.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { check } from './page_driver.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SCRIPT = path.join(HERE, '..', 'sessions', 'cross_build', 'cross_build.sh');

export function sessionBuildsCases({ native, web, data }) {
  return [['one session file, every build: the desktop\'s runs replayed by the page and the page\'s by the desktop', () => {
    check(native && web, 'run.mjs needs --session-check and --session-check-web');
    let said;
    try {
      said = execFileSync('bash', [SCRIPT, native, data, web], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      check(false, `the builds part ways:\n${(e.stdout || '').split('\n').filter((l) => /FAILED|differs|not replayed/.test(l)).join('\n')}`);
    }
    check(!/differs|not replayed/.test(said), said);
  }]];
}
