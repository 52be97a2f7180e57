// Main-thread time of the Dashboard's poll in the page (both answers taken from the bridge, the
// derived timeline and series, the render), in Chromium against the real binary, with a day of one
// activity row per minute over twelve applications for today and the day before. Chromium's own
// counters of script, style and layout time over BENCH_POLLS (10) polls, divided by the polls; the
// shell's other pollers and the test clock are included, so the figure errs high. Painting and
// the test bridge's relay are printed apart. Run: ORV_BUILD_DIR=build node bench/ui/dashboard_poll_page.mjs
import { withApp } from '../../tests/e2e/support/harness.mjs';
import { PERSONAL } from '../../tests/e2e/personal_support.mjs';

const POLLS = Number(process.env.BENCH_POLLS ?? 10);
const now = new Date();
now.setHours(23, 58, 0, 0);
const midnight = new Date(now);
midnight.setHours(0, 0, 0, 0);
const dayStart = midnight.getTime() / 1000;

const apps = Array.from({ length: 12 }, (_, i) => `Application ${i + 1}`);
const day = (start) =>
  Array.from({ length: 1439 }, (_, m) => ({
    ts: start + m * 60,
    app_name: apps[(m * 7) % apps.length],
    window_title: 'Window',
    pid: 1,
    duration_s: 55,
  }));

await withApp(
  {
    settings: PERSONAL,
    timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    clock: { time: now.getTime() },
    seed: { capture: null, activity: [...day(dayStart), ...day(dayStart - 86_400)] },
  },
  async (h) => {
    await h.page.locator('.vm-byapp__row').first().waitFor({ timeout: 60_000 });
    const cdp = await h.context.newCDPSession(h.page);
    await cdp.send('Performance.enable');
    const metrics = async () =>
      Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const polls = () => h.bridge.callsOf('dashboard_data').filter((c) => c.ok).length / 2;
    const firstPolls = polls();
    const before = await metrics();
    while (polls() < firstPolls + POLLS) await h.bridge.waitForCall('dashboard_data', { fromSeq: h.bridge.calls.length });
    await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const after = await metrics();
    const perPoll = (name) => (((after[name] - before[name]) * 1000) / (polls() - firstPolls)).toFixed(2);
    const own = ['ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration'];
    const sum = own.reduce((total, name) => total + Number(perPoll(name)), 0);
    console.log(
      `dashboard poll in the page: ${sum.toFixed(2)} ms per poll of script, style and layout (target < 8 ms): ` +
        own.map((name) => `${name} ${perPoll(name)}`).join(', ') +
        `; all main-thread tasks, with painting and the test bridge: ${perPoll('TaskDuration')} ms`,
    );
  },
);
