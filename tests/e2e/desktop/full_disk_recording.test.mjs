// A new user's data folder fills up while recording (a small tmpfs of the test's own: this file
// runs in a mount namespace of its own, see cmake/e2e.cmake). The page says recording is held and
// how much room is needed; once room is made, the windows worked in meanwhile are all in the store,
// in order and once.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, openSync, rmSync, writeSync } from 'node:fs';
import { test } from 'node:test';
import { withApp } from '../support/harness.mjs';
import { storeRows, walkSetupAsJustMe, whileWorking } from './desktop_support.mjs';

const ROWS = "SELECT id, ts, app_name FROM activity_sample WHERE app_name IN ('Editor', 'Viewer') ORDER BY id";

function mountSmallDisk(h) {
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=8m,mode=0700', 'tmpfs', h.profile.appDataDir]);
  h.cleanups.push(() => execFileSync('umount', ['-l', h.profile.appDataDir]));
}

// Writes a file until the file system refuses more.
function fillDisk(h) {
  const fd = openSync(h.profile.file('filler'), 'a');
  const block = Buffer.alloc(4096, 'f');
  try {
    for (;;) writeSync(fd, block);
  } catch (error) {
    if (error.code !== 'ENOSPC') throw error;
  }
  try {
    for (;;) writeSync(fd, block, 0, 1);
  } catch (error) {
    if (error.code !== 'ENOSPC') throw error;
  } finally {
    closeSync(fd);
  }
}

test('FullDisk.RecordingIsHeldAndSavedInOrderOnceThereIsRoom', { timeout: 300_000 }, () =>
  withApp({ display: true, prepare: mountSmallDisk }, async (h) => {
    const editor = await h.desktop.open({ appClass: 'Editor', title: 'notes.txt', width: 600, height: 400 });
    const viewer = await h.desktop.open({ appClass: 'Viewer', title: 'photo.png', width: 600, height: 400 });
    await h.desktop.activate(editor);
    await h.page.locator('.persona-card.focal').waitFor();
    await walkSetupAsJustMe(h);

    // One switch recorded before the disk fills: the store is open and writing.
    let front = editor;
    let switchesWhileFull = 0;
    const switchWindow = async () => {
      front = front === editor ? viewer : editor;
      await h.desktop.activate(front);
    };
    await whileWorking(h, 'no row before the disk filled', async () => {
      await switchWindow();
      await new Promise((resolve) => setTimeout(resolve, 1500));
      return (await storeRows(h, ROWS)).length > 0;
    });
    const before = await storeRows(h, ROWS);

    fillDisk(h);
    const switchWhileFull = async () => {
      switchesWhileFull += 1;
      await switchWindow();
    };
    const notice = h.page.getByText('what you record now is held in memory, not yet saved. Free up at least');
    await whileWorking(h, 'no notice that recording is held', async () => {
      await switchWhileFull();
      await new Promise((resolve) => setTimeout(resolve, 1500));
      return notice.isVisible();
    });
    await h.screenshot('desktop-full-disk-held');
    // More switches while the disk stays full: each closes a row that must not be lost.
    for (let i = 0; i < 6; i += 1) {
      await h.desktop.nudgePointer();
      await switchWhileFull();
      await new Promise((resolve) => setTimeout(resolve, 1500));
    }
    const switchedWhileFull = (await storeRows(h, ROWS)).length;

    rmSync(h.profile.file('filler'));
    // Each switch closed a row (two switches within one of the recorder's seconds close one; then
    // the row cut after a minute in the same window makes up the count).
    const rows = await whileWorking(h, 'the rows held never reached the store', async () => {
      await new Promise((resolve) => setTimeout(resolve, 500));
      const now = await storeRows(h, ROWS);
      return now.length >= before.length + switchesWhileFull && now;
    });
    await notice.waitFor({ state: 'detached', timeout: 30_000 });

    assert.ok(switchedWhileFull < rows.length, `${switchedWhileFull} rows while full, ${rows.length} after`);
    // In order (ids follow the times), each row once, the two windows taking turns.
    const times = rows.map((row) => row.ts);
    assert.deepEqual(times, [...times].sort((a, b) => a - b));
    assert.equal(new Set(times).size, times.length, `a row written twice: ${JSON.stringify(rows)}`);
    rows.slice(1).forEach((row, i) => assert.notEqual(row.app_name, rows[i].app_name, JSON.stringify(rows)));
  }));
