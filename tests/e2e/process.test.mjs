// The program as a process: a start that cannot open its window fails loudly with status 101.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { BINARY, makeHome } from './harness.mjs';
import { rm } from 'node:fs/promises';

test('without a display the program prints why and exits with status 101', async () => {
  const home = await makeHome();
  try {
    const env = { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: `${home}/data`, XDG_CACHE_HOME: `${home}/cache`, NO_AT_BRIDGE: '1' };
    const r = spawnSync(BINARY, [], { env, encoding: 'utf8', timeout: 30000 });
    assert.equal(r.status, 101, `status ${r.status}, stderr: ${r.stderr}`);
    assert.match(r.stderr, /\S/, 'a message on standard error');
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});
