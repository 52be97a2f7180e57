// Main-thread time of the page per tick of the running task clock, with Tasks showing 500 tasks
// and 300 entries: Chromium's own task and script durations over 20 s of a running timer, divided
// by the ticks. Target < 2 ms per tick; also counts the page's command calls meanwhile (none
// expected besides the screen's own polls, and no set_tray_tasks).
import { withApp } from '../../tests/e2e/support/harness.mjs';
import { WorkModel } from '../../tests/e2e/support/work_model.mjs';

const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b70';
const SECONDS = 20;
const model = new WorkModel({ businessId: TEAM });
for (let i = 0; i < 500; i++) model.task(`Task number ${i}`, { project_name: `Project ${i % 7}`, logged_s: i * 97 });
const today = new Date().toISOString().slice(0, 10);
for (let i = 0; i < 300; i++) {
  const task = model.ctx.tasks[i % 500];
  model.entries.push({ id: `e-${i}`, day: today, task_id: task.id, task_title: task.title, project_name: task.project_name, duration_s: 600, source: 'timer', note: '', invoice_id: null });
}

await withApp(
  {
    settings: { onboarding_completed: true, capture_consent_version: 1, consented: true },
    session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'employee' }] },
    prepare: async (h) => {
      await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
      await model.install(h.service);
    },
  },
  async (h) => {
    await h.page.locator('tr[data-entry]').nth(299).waitFor();
    await h.page.locator('.vm-timer select').selectOption({ index: 1 });
    await h.page.locator('.vm-timer').getByRole('button', { name: 'Start' }).click();
    await h.page.locator('.vm-timer.is-running').waitFor();
    const cdp = await h.context.newCDPSession(h.page);
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const seqBefore = h.bridge.seq;
    const before = await metrics();
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    const after = await metrics();
    const calls = h.bridge.calls.filter((c) => c.seq > seqBefore).map((c) => c.cmd);
    const task = ((after.TaskDuration - before.TaskDuration) * 1000) / SECONDS;
    const script = ((after.ScriptDuration - before.ScriptDuration) * 1000) / SECONDS;
    const layout = ((after.LayoutDuration - before.LayoutDuration) * 1000) / SECONDS;
    console.log(`timer tick with 500 tasks and 300 entries: ${task.toFixed(2)} ms main-thread per tick ` +
      `(script ${script.toFixed(2)} ms, layout ${layout.toFixed(2)} ms); target < 2 ms`);
    console.log(`commands called during ${SECONDS} s: ${calls.length ? calls.join(', ') : 'none'}`);
  },
);
