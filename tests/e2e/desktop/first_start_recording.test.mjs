// A first start as a new user on a real X display: once "Just me" and onboarding are done, the
// window in front is recorded into the personal store and shows on the dashboard.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from '../support/harness.mjs';
import { settingsOf } from '../setup_support.mjs';
import { storeRows, walkSetupAsJustMe, whileWorking } from './desktop_support.mjs';

const EDITOR_ROWS = "SELECT ts, app_name, window_title, pid, duration_s FROM activity_sample WHERE app_name = 'Editor'";

test('FirstStart.RecordsTheWindowInFrontOnceSetUp', { timeout: 240_000 }, () =>
  withApp({ display: true }, async (h) => {
    const editor = await h.desktop.open({ appClass: 'Editor', title: 'notes.txt', width: 600, height: 400 });
    const viewer = await h.desktop.open({ appClass: 'Viewer', title: 'photo.png', width: 600, height: 400 });
    await h.desktop.activate(editor);
    await h.page.locator('.persona-card.focal').waitFor();
    const setupStarted = Math.floor(Date.now() / 1000);
    await walkSetupAsJustMe(h);
    const saved = settingsOf(h);
    assert.deepEqual([saved.local_only, saved.onboarding_completed, saved.consented], [true, true, true]);

    // A switch to another window cuts the row (as a minute in the same window would); nothing was
    // recorded before setup began.
    const [row] = await whileWorking(h, 'no activity row for the window in front', async () => {
      await h.desktop.activate(editor);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await h.desktop.activate(viewer);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const rows = await storeRows(h, EDITOR_ROWS);
      return rows.length > 0 && rows;
    });
    assert.equal(row.window_title, 'notes.txt');
    assert.equal(row.pid, process.pid);
    assert.ok(row.ts >= setupStarted, `row from ${row.ts}, setup began at ${setupStarted}`);
    assert.ok(row.duration_s > 0 && row.duration_s <= 60, `duration ${row.duration_s}`);

    await h.page.locator('.vm-byapp__row', { hasText: 'Editor' }).waitFor({ timeout: 30_000 });
    await h.screenshot('desktop-first-start-dashboard');
  }));
