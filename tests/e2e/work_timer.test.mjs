// The task timer against the real binary and a work-service model: the start gate from a managed
// policy with consents saved through set_settings, the tray mirror and tray start, a stop that
// posts its active time, the offline queue and a permanent refusal, and a resume after a reload
// and after a restart of the binary.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  QUEUE_KEY,
  TIMER_KEY,
  activity,
  itemId,
  pickAndStart,
  resumedAt,
  resumedRun,
  start,
  stopButton,
  stored,
  timeout,
  tray,
  trayMenuWith,
  trayUntil,
} from './work_timer_support.mjs';

test('Work.TheGateSavesEachConsentAndStartsOnceNothingBlocks', { timeout }, () =>
  start({ policy: { require_screenshots: true, require_activity_counts: true, require_browser_urls: true } }, async (h, { requirements }) => {
    await pickAndStart(h, 'Homepage');
    const gate = h.page.locator('dialog.timer-capture-gate');
    await gate.waitFor();
    const rows = () => gate.locator('.timer-capture-gate__row h3').allInnerTexts();
    assert.deepEqual(await rows(), ['Screenshots', 'Keyboard activity counts', 'Chrome URLs']);
    // No tab sampler on Linux: the browser row is a plain hint without buttons.
    assert.equal(await gate.locator('[data-row="browser"] button').count(), 0);
    await h.screenshot('work-gate-blocked');

    await gate.getByRole('button', { name: 'Allow screenshots' }).click();
    await gate.locator('[data-row="screenshots"]').waitFor({ state: 'detached' });
    await gate.getByRole('button', { name: 'Allow activity counts' }).click();
    await gate.locator('[data-row="activity"]').waitFor({ state: 'detached' });
    const saved = h.bridge.callsOf('set_settings').map((c) => c.args.value);
    assert.equal(saved.at(-1).screenshot_consented, true);
    assert.equal(saved.at(-1).activity_counts_consented, true);

    // The admin drops the browser requirement; coming back to the window re-checks.
    requirements.require_browser_urls = false;
    await h.page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await gate.getByText('Required permissions are ready. You can start the timer.').waitFor();
    await h.screenshot('work-gate-ready');
    await gate.getByRole('button', { name: 'Start timer' }).click();
    await gate.waitFor({ state: 'detached' });
    await h.page.locator('.vm-timer.is-running').waitFor();
    assert.equal((await stored(h, TIMER_KEY)).taskId !== undefined, true);
  }));

test('Work.AStartMirrorsToTheTrayAndATrayPickStartsOrBringsTheWindow', { timeout }, () =>
  start({}, async (h, { homepage }) => {
    await h.page.locator('.vm-timer select').waitFor();
    await h.bridge.waitForCall('set_tray_tasks');
    const id = itemId(await trayMenuWith(h, homepage.id), homepage.id);
    assert.match(id, /^timer:start:\d+:/);
    await h.app.value('test:tray_click', { id });
    await h.page.locator('.vm-timer.is-running').waitFor();
    await trayMenuWith(h, 'timer:stop');
    await h.screenshot('work-tasks-running');

    await h.page.locator('.tray-trigger').click();
    assert.deepEqual(await h.page.locator('.tray-item').allInnerTexts(), ['Tasks', 'Stop timer']);
    await h.screenshot('work-status-menu');
    await h.page.getByRole('menuitem', { name: 'Stop timer' }).click();
    await h.page.locator('.vm-timer:not(.is-running)').waitFor();
    await h.page.getByText('Less than a minute of active time was recorded, so nothing was logged.').waitFor();
  }));

test('Work.AStartFromTheTrayThatMeetsBlockersShowsTheWindowAndTheGate', { timeout }, () =>
  start({ policy: { require_screenshots: true } }, async (h, { homepage }) => {
    await h.page.locator('.vm-timer select').waitFor();
    const id = itemId(await trayMenuWith(h, homepage.id), homepage.id);
    await h.app.value('test:window_event', { event: 'close' });
    assert.equal((await h.app.value('test:window')).visible, false);
    await h.app.value('test:tray_click', { id });
    await h.page.locator('dialog.timer-capture-gate').waitFor();
    await h.bridge.waitForCall('show_main_window');
    assert.equal((await h.app.value('test:window')).visible, true);
  }));

test('Work.AReloadAndARestartResumeFromTheFirstStartAndTheStopPostsTheActiveTime', { timeout }, () =>
  start({ prepare: activity }, async (h, { model, homepage }) => {
    const startedAt = await resumedRun(h, homepage);

    // The process forgets its gate when it quits; the page's stored run re-opens it.
    const from = h.bridge.seq;
    await h.restartApp();
    await h.page.locator('.vm-timer.is-running').waitFor();
    await resumedAt(h, startedAt, from);
    assert.match(await h.page.locator('.vm-timer [role="timer"]').innerText(), /^00:0[5-9]:\d\d$/);
    await trayUntil(h, (shown) => /00:0[5-9]:\d\d · Homepage/.test(shown.tooltip), 'showed the resumed run');

    await stopButton(h).click();
    await h.page.getByText(/^Logged [34]m on Homepage\.$/).waitFor();
    await h.page.locator('tr[data-entry]').first().waitFor();
    assert.equal(model.posted.length, 1);
    const entry = model.posted[0];
    assert.equal(entry.client_uuid, 'e2e-run-1');
    assert.equal(entry.task_id, homepage.id);
    assert.equal(entry.source, 'timer');
    assert.equal(entry.started_at, new Date(startedAt).toISOString());
    // The activity recorded before the restart still counts.
    assert.ok(entry.duration_s >= 180 && entry.duration_s <= 240, `duration ${entry.duration_s}`);
    assert.deepEqual(await stored(h, QUEUE_KEY), []);
    assert.equal(await stored(h, TIMER_KEY), null);
  }));

test('Work.OfflineTheEntryWaitsForFocusAndARefusalIsSetAside', { timeout }, () =>
  start({ prepare: activity }, async (h, { model, homepage }) => {
    await resumedRun(h, homepage);
    model.offline = true;
    await stopButton(h).click();
    await h.page.getByText(/^Logged [34]m on Homepage\.$/).waitFor();
    await h.page.getByText("Can't reach the server. Check your connection and try again.").waitFor();
    assert.equal((await stored(h, QUEUE_KEY)).length, 1);
    assert.deepEqual(model.posted, []);
    await h.screenshot('work-tasks-offline');

    model.offline = false;
    model.refuseNext('POST', 'entries', 422, 'This task is closed.');
    await h.page.evaluate(() => window.dispatchEvent(new Event('online')));
    const alert = h.page.locator('.auth-err[role="alert"]');
    await alert.getByText('This task is closed.').waitFor();
    assert.deepEqual(await stored(h, QUEUE_KEY), []);
    const rejected = await stored(h, `${QUEUE_KEY}:rejected`);
    assert.equal(rejected.length, 1);
    assert.match(rejected[0].error, /^rejected: backend returned 422/);

    await alert.getByRole('button').click();
    await alert.waitFor({ state: 'detached' });
    await h.page.reload();
    await h.page.locator('.vm-timer select').waitFor();
    assert.equal(await alert.count(), 0);
    assert.equal((await stored(h, `${QUEUE_KEY}:rejected`)).length, 1);

    // Once a queued run went up, the task's logged time and the week agree without a reload.
    const day = new Date().toISOString().slice(0, 10);
    const late = { task_id: homepage.id, day, duration_s: 600, source: 'timer', started_at: `${day}T08:00:00.000Z`, ended_at: `${day}T08:10:00.000Z`, client_uuid: 'e2e-late', note: '' };
    await h.page.evaluate(([key, entry]) => localStorage.setItem(key, JSON.stringify([entry])), [QUEUE_KEY, late]);
    await h.page.evaluate(() => window.dispatchEvent(new Event('online')));
    await h.page.locator(`tr[data-task="${homepage.id}"] td:nth-child(3)`, { hasText: /^10m$/ }).waitFor();
    await h.page.locator('tr[data-entry] td.num', { hasText: /^10m$/ }).waitFor();
    assert.deepEqual(await stored(h, QUEUE_KEY), []);
  }));
