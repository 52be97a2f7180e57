// Main-thread time of the page per tick of the running task clock, with Tasks showing 500 tasks
// and 300 entries: Chromium's own script, style and layout durations over 20 s with the timer
// running, less the same over 20 s idle on the same screen, divided by the ticks. Target < 2 ms
// per tick, measured after the one-off pulse of the status pill when tracking starts; also lists
// the page's command calls meanwhile (no set_tray_tasks expected).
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
    const cdp = await h.context.newCDPSession(h.page);
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const busy = (a, b) => (b.ScriptDuration + b.RecalcStyleDuration + b.LayoutDuration - a.ScriptDuration - a.RecalcStyleDuration - a.LayoutDuration) * 1000;
    const parts = (a, b) => ['ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration'].map((k) => `${k} ${(((b[k] - a[k]) * 1000) / SECONDS).toFixed(2)}`).join(', ');
    const window = async () => {
      const before = await metrics();
      await new Promise((r) => setTimeout(r, SECONDS * 1000));
      const after = await metrics();
      console.log(`  ${parts(before, after)} ms/s`);
      return busy(before, after);
    };
    const idle = await window();
    await h.page.locator('.vm-timer select').selectOption({ index: 1 });
    await h.page.locator('.vm-timer').getByRole('button', { name: 'Start' }).click();
    await h.page.locator('.vm-timer.is-running').waitFor();
    // The status pill pulses a few times when tracking starts; ticks are measured once it is still.
    await h.page.waitForFunction(() => document.getAnimations().length === 0, null, { timeout: 30_000 });
    await new Promise((r) => setTimeout(r, 1500));
    const seqBefore = h.bridge.seq;
    const running = await window();
    const calls = h.bridge.calls.filter((c) => c.seq > seqBefore).map((c) => c.cmd);
    console.log(`timer tick with 500 tasks and 300 entries: ${((running - idle) / SECONDS).toFixed(2)} ms main-thread ` +
      `per tick (script+style+layout ${(running / SECONDS).toFixed(2)} ms/s running, ${(idle / SECONDS).toFixed(2)} ms/s idle); target < 2 ms`);
    console.log(`commands called during ${SECONDS} s: ${calls.length ? calls.join(', ') : 'none'}`);
  },
);
