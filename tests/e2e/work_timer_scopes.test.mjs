// The task timer's scopes against the real binary: each workspace keeps its own stored run and
// queue, sign-out stops the running timer before the session ends, and outside task mode the
// status menu follows the process's real pause.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { USER_ID } from './support/profile.mjs';
import { WorkModel } from './support/work_model.mjs';
import {
  QUEUE_KEY,
  TEAM,
  TIMER_KEY,
  activity,
  activityOf,
  done,
  resumedAt,
  resumedRun,
  servePolicy,
  start,
  stopButton,
  stored,
  timeout,
  trayMenuWith,
  trayUntil,
} from './work_timer_support.mjs';

const OTHER = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b6d';
const twoTeams = [
  { id: TEAM, name: 'Acme', kind: 'team', role: 'employee' },
  { id: OTHER, name: 'Beta', kind: 'team', role: 'employee' },
];
const scopeKeys = (business) => {
  const at = JSON.stringify([USER_ID, business]);
  return { timer: `vemto.timer:v2:${at}`, queue: `vemto.timerQueue:v2:${at}` };
};

test('Work.EachWorkspaceKeepsItsOwnTimerAndQueue', { timeout }, () => {
  const acme = new WorkModel({ businessId: TEAM });
  const beta = new WorkModel({ businessId: OTHER });
  const homepage = acme.task('Homepage');
  const launch = beta.task('Launch');
  const [keysA, keysB] = [scopeKeys(TEAM), scopeKeys(OTHER)];
  return withApp(
    {
      settings: done,
      session: { business_id: TEAM, workspaces: twoTeams },
      prepare: async (h) => {
        await servePolicy(h, {});
        await h.service.json('GET', '/v1/memberships', 200, { workspaces: twoTeams });
        await WorkModel.installAll(h.service, [acme, beta]);
        await activityOf(TEAM)(h);
        await activityOf(OTHER)(h);
      },
    },
    async (h) => {
      const picker = h.page.locator('.account-workspace select');
      const use = async (business) => {
        await picker.selectOption(business);
        await h.page.getByRole('button', { name: 'Use workspace' }).click();
      };
      // Beta holds a run of its own from earlier; Acme's run resumes and ends offline, queued.
      await h.page.locator('.vm-timer select').waitFor();
      const startedB = Date.now() - 6 * 60_000;
      await h.page.evaluate(
        ([key, timer]) => localStorage.setItem(key, JSON.stringify(timer)),
        [keysB.timer, { taskId: launch.id, title: 'Launch', project: null, startedAt: startedB, clientUuid: 'run-b' }],
      );
      await resumedRun(h, homepage, { clientUuid: 'run-a' });
      assert.equal(await picker.isDisabled(), true);
      acme.offline = true;
      await stopButton(h).click();
      await h.page.getByText(/^Logged [34]m on Homepage\.$/).waitFor();
      assert.deepEqual((await stored(h, keysA.queue)).map((e) => e.client_uuid), ['run-a']);
      assert.equal((await stored(h, keysB.timer)).clientUuid, 'run-b');

      // In Beta, Beta's own run resumes in the process's Beta capture, and its stop posts there.
      let from = h.bridge.seq;
      await use(OTHER);
      await h.page.locator('.vm-timer.is-running').getByText('Launch').waitFor();
      const resume = await resumedAt(h, startedB, from);
      assert.equal(resume.args.expectedBusinessId, OTHER);
      await trayMenuWith(h, `:${launch.id}`);
      assert.equal(await picker.isDisabled(), true);
      await stopButton(h).click();
      await h.page.getByText(/^Logged [34]m on Launch\.$/).waitFor();
      await h.page.locator('tr[data-entry]', { hasText: 'Launch' }).waitFor();
      assert.deepEqual(beta.posted.map((e) => e.client_uuid), ['run-b']);
      assert.deepEqual(acme.posted, []);
      assert.deepEqual((await stored(h, keysA.queue)).map((e) => e.client_uuid), ['run-a']);

      // Back in Acme, its queue is uploaded to Acme; no run is left in either workspace.
      acme.offline = false;
      from = h.bridge.seq;
      await use(TEAM);
      await h.page.locator('.vm-timer:not(.is-running) select').waitFor();
      await h.page.locator('tr[data-entry]', { hasText: 'Homepage' }).waitFor();
      assert.deepEqual(acme.posted.map((e) => e.client_uuid), ['run-a']);
      assert.deepEqual(await stored(h, keysA.queue), []);
      assert.equal(await stored(h, keysA.timer), null);
      assert.equal(await stored(h, keysB.timer), null);
      assert.equal(h.bridge.callsOf('start_task_capture').filter((c) => c.seq > from).length, 0);
    },
  );
});

test('Work.SignOutStopsTheRunningTimerBeforeTheSessionEnds', { timeout }, () =>
  start({ prepare: activity }, async (h, { model, homepage }) => {
    await resumedRun(h, homepage);
    await h.page.getByRole('button', { name: 'Sign out' }).click();
    await h.page.locator('[data-gate="welcome"]').waitFor();
    const [stop] = h.bridge.callsOf('stop_task_capture').filter((c) => c.args.taskId === homepage.id);
    const [logout] = h.bridge.callsOf('logout');
    assert.ok(stop.ok && stop.value.total_active_s >= 180, JSON.stringify(stop));
    assert.ok(stop.seq < logout.seq, 'the timer stopped before the logout');
    // The run's time is not lost: uploaded before the session ended, or queued for its identity.
    const queued = (await stored(h, QUEUE_KEY)).map((e) => e.client_uuid);
    assert.deepEqual([...model.posted.map((e) => e.client_uuid), ...queued], ['e2e-run-1']);
    assert.equal(await stored(h, TIMER_KEY), null);
  }));

// The page's status menu: [label, enabled] of each item.
async function statusMenu(h) {
  await h.page.locator('.tray-trigger').click();
  const items = h.page.locator('.tray-item');
  const shown = [];
  for (const item of await items.all()) shown.push([await item.innerText(), await item.isEnabled()]);
  await h.page.keyboard.press('Escape');
  return shown;
}

test('Work.OutsideTaskModeTheStatusMenuFollowsTheRealPause', { timeout }, () =>
  withApp(
    { settings: done, session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Home', kind: 'family', role: 'employee' }] } },
    async (h) => {
      const trigger = h.page.locator('.tray-trigger');
      await h.page.locator('.tray-trigger[aria-label="Status: Tracking"]').waitFor();
      assert.deepEqual(await statusMenu(h), [['Start tracking', false], ['Stop tracking', true]]);

      await trigger.click();
      await h.page.getByRole('menuitem', { name: 'Stop tracking' }).click();
      await h.page.locator('.tray-trigger[aria-label="Status: Paused"]').waitFor();
      assert.equal(await h.app.value('tracking_state'), 'paused');
      const paused = await trayUntil(h, (shown) => shown.items.find((i) => i.id === 'start')?.enabled, 'offered Start');
      assert.equal(paused.items.find((i) => i.id === 'stop').enabled, false);
      assert.deepEqual(await statusMenu(h), [['Start tracking', true], ['Stop tracking', false]]);
      await trigger.click();
      await h.screenshot('work-status-paused');
      await h.page.keyboard.press('Escape');

      // Resumed from the tray, the page's menu follows the process.
      await h.app.value('test:tray_click', { id: 'start' });
      await h.page.locator('.tray-trigger[aria-label="Status: Tracking"]').waitFor();
      assert.deepEqual(await statusMenu(h), [['Start tracking', false], ['Stop tracking', true]]);
      assert.notEqual(await h.app.value('tracking_state'), 'paused');
    },
  ));
