// Main-thread time of the Dashboard's poll in the page (both answers taken from the bridge, the
// derived timeline and series, the render), in Chromium against the real binary, with a day of one
// activity row per minute over twelve applications for today and the day before, over BENCH_POLLS
// (10) polls: first polls whose answers equal the shown ones, then polls whose answers each bring
// a longer last activity row (the screen derives and renders anew). The test bridge relays each
// answer through Playwright, which the window's own bridge does not (it hands the page a parsed
// value), so the page's own work is told apart from the relay by a CPU profile: script samples
// whose innermost script frame is the page's bundle (a built-in counts for its caller) are the
// page's; Playwright's relay and test clock and the garbage collector are printed apart. Style
// and layout come from Chromium's counters and are all the page's; polls are measured once the
// Live badge's pulses at load are over. The binary's own time per `dashboard_data` answer (call
// to answer, as the relay sees it) is printed too.
// With BENCH_PROFILE_DIR set, each measure's CPU profile is written there (open it in DevTools).
// Run: ORV_BUILD_DIR=build node bench/ui/dashboard_poll_page.mjs
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { withApp, APP_ORIGIN } from '../../tests/e2e/support/harness.mjs';
import { PERSONAL } from '../../tests/e2e/personal_support.mjs';

const POLLS = Number(process.env.BENCH_POLLS ?? 10);
const SAMPLE_US = 100;
const now = new Date();
// Late enough for a full day, early enough that the run ends before midnight.
now.setHours(23, 50, 0, 0);
const midnight = new Date(now);
midnight.setHours(0, 0, 0, 0);
const dayStart = midnight.getTime() / 1000;

const apps = Array.from({ length: 12 }, (_, i) => `Application ${i + 1}`);
const day = (start) =>
  Array.from({ length: 23 * 60 + 50 }, (_, m) => ({
    ts: start + m * 60,
    app_name: apps[(m * 7) % apps.length],
    window_title: 'Window',
    pid: 1,
    duration_s: 55,
  }));

// The page logger's methods: their time is mostly the console's, which DevTools (attached by the
// test) makes dear by sending every line out.
const LOGGER = ['debug', 'info', 'warn', 'error'];

// Milliseconds of profile samples by who ran: the page's bundle (its logger apart), other script
// (the test's relay and clock), the garbage collector; idle and native work outside script are
// left out.
function scriptTimeByOwner(profile) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const ownerOf = new Map();
  const owner = (id) => {
    if (ownerOf.has(id)) return ownerOf.get(id);
    const { functionName, url, lineNumber } = byId.get(id).callFrame;
    let result;
    if (url.startsWith(APP_ORIGIN)) result = LOGGER.includes(functionName) ? 'console' : 'page';
    else if (functionName === '(garbage collector)') result = 'gc';
    else if (['(root)', '(program)', '(idle)'].includes(functionName)) result = undefined;
    else if (url === '' && lineNumber < 0 && parent.has(id)) result = owner(parent.get(id));
    else result = 'harness';
    ownerOf.set(id, result);
    return result;
  };
  const ms = { page: 0, console: 0, harness: 0, gc: 0 };
  profile.samples.forEach((id, i) => {
    const who = owner(id);
    if (who) ms[who] += (profile.timeDeltas[i + 1] ?? SAMPLE_US) / 1000;
  });
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const f = (ms) => ms.toFixed(2);

await withApp(
  {
    settings: PERSONAL,
    timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    clock: { time: now.getTime() },
    seed: { capture: null, activity: [...day(dayStart), ...day(dayStart - 86_400)] },
  },
  async (h) => {
    const answerMs = [];
    const call = h.app.call.bind(h.app);
    h.app.call = async (cmd, args) => {
      const started = performance.now();
      const reply = await call(cmd, args);
      if (cmd === 'dashboard_data') answerMs.push(performance.now() - started);
      return reply;
    };
    await h.page.locator('.vm-byapp__row').first().waitFor({ timeout: 60_000 });
    await h.page.waitForFunction(() => document.getAnimations().length === 0, null, { timeout: 30_000 });
    const cdp = await h.context.newCDPSession(h.page);
    await cdp.send('Performance.enable');
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: SAMPLE_US });
    const metrics = async () =>
      Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const polls = () => h.bridge.callsOf('dashboard_data').filter((c) => c.ok).length / 2;

    const measure = async (label) => {
      const firstPolls = polls();
      await cdp.send('Profiler.start');
      const before = await metrics();
      while (polls() < firstPolls + POLLS) await h.bridge.waitForCall('dashboard_data', { fromSeq: h.bridge.calls.length });
      await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const after = await metrics();
      const { profile } = await cdp.send('Profiler.stop');
      if (process.env.BENCH_PROFILE_DIR) {
        const name = `dashboard-poll-${label.replaceAll(' ', '-')}.cpuprofile`;
        writeFileSync(path.join(process.env.BENCH_PROFILE_DIR, name), JSON.stringify(profile));
      }
      const count = polls() - firstPolls;
      const perPoll = (ms) => ms / count;
      const counter = (name) => perPoll((after[name] - before[name]) * 1000);
      const script = scriptTimeByOwner(profile);
      const style = counter('RecalcStyleDuration');
      const layout = counter('LayoutDuration');
      const own = perPoll(script.page + script.console) + style + layout;
      console.log(
        `dashboard poll, ${label}, the page's own work: ${f(own)} ms per poll (target < 8 ms): ` +
          `script ${f(perPoll(script.page))}, its log lines ${f(perPoll(script.console))}, style ${f(style)}, ` +
          `layout ${f(layout)}`,
      );
      console.log(
        `  apart: the test's relay and clock ${f(perPoll(script.harness))} ms, GC ${f(perPoll(script.gc))} ms; ` +
          `Chromium's counters: script ${f(counter('ScriptDuration'))}, all main-thread tasks ` +
          `${f(counter('TaskDuration'))} ms per poll (${count} polls)`,
      );
    };

    answerMs.length = 0;
    await measure('answers unchanged');
    // From here on each answer for today ends in a row one second longer than the one before.
    let longer = 0;
    h.bridge.script('dashboard_data', async (args) => {
      const reply = await h.app.call('dashboard_data', args);
      if (!reply.ok) throw reply.error;
      if (args.fromTs !== dayStart || reply.value.timeline.length === 0) return reply.value;
      longer += 1;
      const timeline = reply.value.timeline;
      const last = timeline[timeline.length - 1];
      timeline[timeline.length - 1] = { ...last, duration_s: last.duration_s + longer };
      return { ...reply.value, total_active_s: reply.value.total_active_s + longer };
    });
    await measure('each answer new');
    console.log(
      `  dashboard_data, call to answer at the binary's end of the relay: median ${f(median(answerMs))} ms, ` +
        `slowest ${f(Math.max(...answerMs))} ms over ${answerMs.length} answers (target < 5 ms each)`,
    );
  },
);
