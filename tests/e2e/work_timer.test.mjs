// The task timer against the real binary and a work-service model: the start gate from a managed
// policy with consents saved through set_settings, the tray mirror and tray start, a stop that
// posts its active time, the offline queue and a permanent refusal, and a resume after a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { USER_ID } from './support/profile.mjs';
import { WorkModel } from './support/work_model.mjs';

const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b6c';
const timeout = 180_000;
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const session = { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'employee' }] };
const scope = JSON.stringify([USER_ID, TEAM]);
const TIMER_KEY = `vemto.timer:v2:${scope}`;
const QUEUE_KEY = `vemto.timerQueue:v2:${scope}`;

// The policy the service serves; tests change `requirements` while running.
function servePolicy(h, requirements) {
  return h.service.handle('GET', '/v1/policy', () => ({
    status: 200,
    json: { managed: true, kind: 'team', screenshot_interval_s: 300, ...requirements },
  }));
}

async function start(options, body) {
  const model = new WorkModel({ businessId: TEAM });
  const homepage = model.task('Homepage', { project_name: '' });
  const requirements = { require_screenshots: false, require_activity_counts: false, require_browser_urls: false, ...options.policy };
  return withApp(
    {
      settings: { ...done, ...options.settings },
      session,
      prepare: async (h) => {
        await servePolicy(h, requirements);
        await model.install(h.service);
        if (options.prepare) await options.prepare(h);
      },
    },
    (h) => body(h, { model, homepage, requirements }),
  );
}

const tray = (h) => h.app.value('test:tray');
// The tray menu once it holds `text` (it is rebuilt by the tray's own updater).
async function trayMenuWith(h, text) {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const menu = JSON.stringify((await tray(h)).items);
    if (menu.includes(text)) return JSON.parse(menu);
    if (Date.now() > deadline) throw new Error(`the tray menu never held ${text}: ${menu}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}
const itemId = (menu, suffix) =>
  menu.flatMap((item) => [item, ...(item.children ?? [])]).find((item) => item.id?.endsWith(suffix)).id;
const stored = (h, key) => h.page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);

async function pickAndStart(h, title) {
  const select = h.page.locator('.vm-timer select');
  await select.waitFor();
  await select.selectOption({ label: title });
  await h.page.locator('.vm-timer').getByRole('button', { name: 'Start' }).click();
}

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

// A run that began five minutes ago with four minutes of recorded activity, resumed by a reload.
async function resumedRun(h, homepage) {
  const startedAt = Date.now() - 5 * 60_000;
  await h.page.locator('.vm-timer select').waitFor();
  await h.page.evaluate(
    ([key, timer]) => localStorage.setItem(key, JSON.stringify(timer)),
    [TIMER_KEY, { taskId: homepage.id, title: 'Homepage', project: null, startedAt, clientUuid: 'e2e-run-1' }],
  );
  await h.page.reload();
  await h.page.locator('.vm-timer.is-running').waitFor();
  const resume = await h.bridge.waitForCall('start_task_capture');
  assert.equal(resume.args.resumeStartedAtMs, startedAt);
  assert.equal(resume.value.started_at_ms, startedAt);
  return startedAt;
}

const activity = (h) => {
  const now = Math.floor(Date.now() / 1000);
  return h.profile.seed({
    capture: { backend_url: h.service.baseUrl, user_id: USER_ID, business_id: TEAM },
    activity: [0, 1, 2, 3].map((i) => ({ ts: now - 240 + i * 60, app_name: 'Editor', window_title: 'notes', pid: 7, duration_s: 60 })),
  });
};

test('Work.AReloadResumesFromTheFirstStartAndTheStopPostsTheActiveTime', { timeout }, () =>
  start({ prepare: activity }, async (h, { model, homepage }) => {
    const startedAt = await resumedRun(h, homepage);
    await h.page.locator('.vm-timer').getByRole('button', { name: 'Stop' }).click();
    await h.page.getByText(/^Logged [34]m on Homepage\.$/).waitFor();
    await h.page.locator('tr[data-entry]').first().waitFor();
    assert.equal(model.posted.length, 1);
    const entry = model.posted[0];
    assert.equal(entry.client_uuid, 'e2e-run-1');
    assert.equal(entry.task_id, homepage.id);
    assert.equal(entry.source, 'timer');
    assert.equal(entry.started_at, new Date(startedAt).toISOString());
    assert.ok(entry.duration_s >= 180 && entry.duration_s <= 240, `duration ${entry.duration_s}`);
    assert.deepEqual(await stored(h, QUEUE_KEY), []);
    assert.equal(await stored(h, TIMER_KEY), null);
  }));

test('Work.OfflineTheEntryWaitsForFocusAndARefusalIsSetAside', { timeout }, () =>
  start({ prepare: activity }, async (h, { model, homepage }) => {
    await resumedRun(h, homepage);
    model.offline = true;
    await h.page.locator('.vm-timer').getByRole('button', { name: 'Stop' }).click();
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
  }));
