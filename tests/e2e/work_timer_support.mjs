// What the task-timer browser tests share: the team workspace with its policy and work model,
// the stored timer and queue of a scope, the resume of a stored run, and the tray as the process
// shows it.
import assert from 'node:assert/strict';
import { withApp } from './support/harness.mjs';
import { USER_ID } from './support/profile.mjs';
import { WorkModel } from './support/work_model.mjs';

export const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b6c';
export const timeout = 180_000;
export const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const session = { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'employee' }] };
const scope = JSON.stringify([USER_ID, TEAM]);
export const TIMER_KEY = `vemto.timer:v2:${scope}`;
export const QUEUE_KEY = `vemto.timerQueue:v2:${scope}`;

// The policy the service serves; tests change `requirements` while running.
export function servePolicy(h, requirements) {
  return h.service.handle('GET', '/v1/policy', () => ({
    status: 200,
    json: { managed: true, kind: 'team', screenshot_interval_s: 300, ...requirements },
  }));
}

export async function start(options, body) {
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

export const tray = (h) => h.app.value('test:tray');
// The tray once `holds(tray)` (it is rebuilt by the tray's own updater, once a second).
export async function trayUntil(h, holds, what) {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const shown = await tray(h);
    if (holds(shown)) return shown;
    if (Date.now() > deadline) throw new Error(`the tray never ${what}: ${JSON.stringify(shown)}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}
// The tray menu once it holds `text`.
export const trayMenuWith = async (h, text) =>
  (await trayUntil(h, (shown) => JSON.stringify(shown.items).includes(text), `held ${text}`)).items;
export const itemId = (menu, suffix) =>
  menu.flatMap((item) => [item, ...(item.children ?? [])]).find((item) => item.id?.endsWith(suffix)).id;
export const stored = (h, key) => h.page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);

export async function pickAndStart(h, title) {
  const select = h.page.locator('.vm-timer select');
  await select.waitFor();
  await select.selectOption({ label: title });
  await h.page.locator('.vm-timer').getByRole('button', { name: 'Start' }).click();
}

// A stored run of `key` for `task` that began `minutes` ago, resumed by a reload of the page.
export async function resumedRun(h, homepage, { key = TIMER_KEY, minutes = 5, clientUuid = 'e2e-run-1' } = {}) {
  const startedAt = Date.now() - minutes * 60_000;
  await h.page.locator('.vm-timer select').waitFor();
  await h.page.evaluate(
    ([k, timer]) => localStorage.setItem(k, JSON.stringify(timer)),
    [key, { taskId: homepage.id, title: homepage.title, project: null, startedAt, clientUuid }],
  );
  const from = h.bridge.seq;
  await h.page.reload();
  await h.page.locator('.vm-timer.is-running').waitFor();
  await resumedAt(h, startedAt, from);
  return startedAt;
}

// The page's resume after `fromSeq` re-opened the process's gate at the stored start.
export async function resumedAt(h, startedAt, fromSeq) {
  const resume = await h.bridge.waitForCall('start_task_capture', { fromSeq });
  assert.equal(resume.args.resumeStartedAtMs, startedAt);
  assert.equal(resume.value.started_at_ms, startedAt);
  return resume;
}

// Four minutes of recorded activity in the capture of `business`, ending now.
export const activityOf = (business) => (h) => {
  const now = Math.floor(Date.now() / 1000);
  return h.profile.seed({
    capture: { backend_url: h.service.baseUrl, user_id: USER_ID, business_id: business },
    activity: [0, 1, 2, 3].map((i) => ({ ts: now - 240 + i * 60, app_name: 'Editor', window_title: 'notes', pid: 7, duration_s: 60 })),
  });
};
export const activity = activityOf(TEAM);

export const stopButton = (h) => h.page.locator('.vm-timer').getByRole('button', { name: 'Stop' });
