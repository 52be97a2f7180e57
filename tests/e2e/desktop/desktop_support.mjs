// Shared by the browser tests whose binary records the test's own X display.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const PERSONAL_STORE = ['captures', 'personal'];

// Rows of the personal store as sqlite3 reads them from disk (read-only, beside the running binary).
// None while the store does not exist yet.
export async function storeRows(h, sql) {
  const file = h.profile.file(...PERSONAL_STORE, 'data.db');
  if (!existsSync(file)) return [];
  const { stdout } = await run('sqlite3', ['-readonly', '-json', file, sql]);
  return stdout.trim() ? JSON.parse(stdout) : [];
}

// The names of the files in the personal store's screenshot folder (none before the first).
export function screenshotFiles(h) {
  try {
    return readdirSync(h.profile.file(...PERSONAL_STORE, 'screenshots')).sort();
  } catch (error) {
    if (error.code === 'ENOENT') return [];
    throw error;
  }
}

// Polls `probe` until it returns something truthy, moving the pointer meanwhile so that the
// display never counts as idle; fails with `what` after `timeoutMs`.
export async function whileWorking(h, what, probe, timeoutMs = 150_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    await h.desktop.nudgePointer();
    const found = await probe();
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  assert.fail(`${what} within ${timeoutMs / 1000} s`);
}

// A new user's set-up as "Just me", with the screen-recording permission granted, up to the app.
export async function walkSetupAsJustMe(h) {
  await h.page.locator('.persona-card.focal').click();
  await h.page.getByText('STEP 1 OF 3').waitFor();
  await h.page.locator('.capture-next').click();
  await h.page.getByText('STEP 2 OF 3').waitFor();
  await h.page.locator('.capture-next').click();
  await h.page.locator('.perm-row', { hasText: 'Screen recording' }).locator('.perm-granted').waitFor();
  await h.page.locator('.capture-next').click();
  await h.page.locator('.app').waitFor();
}
