// Showing the window again after it let its page go, in the real window under Xvfb, personal mode.
// The page is let go 1 s after each close (test seam) instead of minutes. From the show (the tray's
// Open, here the test port's "show"), each run gives:
// - live: until the rebuilt page has painted its first screen: the page's "page-painted" mark, set
//   two animation frames after the screen was rendered into the page, just before it tells the
//   shell, which then takes the picture of the last screen away (wall clock:
//   performance.timeOrigin + the mark);
// - picture: until the window mapped, showing the picture of the screen it had when it closed;
// - and the steps of the live page: its navigation began (its web process is up), its document was
//   parsed, its first contentful paint (under the picture: the loading view); and the page's own
//   part, from its navigation to its first screen painted.
// Median of BENCH_RUNS (5) shows in one process. Each figure is printed beside its target; one
// over it is said "over its budget" with the load (scripts/run-benchmarks lists those lines at
// the end) and does not fail the run: a busy machine delays both the web process and the page.
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { Profile } from '../../tests/e2e/support/profile.mjs';
import { WindowApp } from '../../tests/e2e/support/window_app.mjs';
import { FIRST_SCREEN } from '../../tests/e2e/window/screens.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
// The whole show, and the page's own part of it: what the whole leaves once the new web process is
// up, which on a quiet machine takes ~150 ms after the show.
const LIVE_TARGET_MS = 400;
const PAGE_TARGET_MS = 250;

async function until(condition, what, timeoutMs = 30_000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline; await sleep(20)) {
    if (await condition()) return;
  }
  throw new Error(`${what} did not happen in ${timeoutMs} ms`);
}

const stepsScript = `
  const found = () => performance.getEntriesByName('page-painted')[0];
  const ready = found() ?? await new Promise((resolve) => {
    const poll = setInterval(() => found() && resolve(found()), 10);
    setTimeout(() => resolve(clearInterval(poll)), 20000);
  });
  if (!ready) return null;
  const at = (ms) => performance.timeOrigin + ms;
  const [navigation] = performance.getEntriesByType('navigation');
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  return {
    navigation: performance.timeOrigin,
    parsed: at(navigation.domContentLoadedEventEnd),
    contentful: paint ? at(paint.startTime) : null,
    live: at(ready.startTime),
  };`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const list = (values) => values.map((v) => (v === null ? '-' : v.toFixed(0))).join(', ');

// Prints each figure beside its target. The page's own part, from its navigation to its first
// screen painted, is what is left once the web process is up, and less tied than the whole to how
// long a loaded machine keeps that process waiting to start.
function report(runs) {
  if (!runs.length) {
    console.log('shown again: the rebuilt page never set its "page-painted" mark');
    process.exitCode = 1;
    return;
  }
  const column = (key) => runs.map((r) => r[key]);
  const pagePart = runs.map((r) => r.live - r.navigation);
  const live = median(column('live'));
  const page = median(pagePart);
  console.log(`a show that builds the page again, to its first screen painted: median ${live.toFixed(0)} ms ` +
    `over ${runs.length} shows (${list(column('live'))} ms; target < ${LIVE_TARGET_MS} ms); the window mapped with the picture of ` +
    `the last screen at ${list(column('picture'))} ms; the new page's navigation began at ${list(column('navigation'))} ms, ` +
    `its document was parsed at ${list(column('parsed'))} ms, ` +
    `first contentful paint at ${list(column('contentful'))} ms`);
  console.log(`the page's own part, from its navigation to its first screen painted: median ${page.toFixed(0)} ms ` +
    `(${list(pagePart)} ms; target < ${PAGE_TARGET_MS} ms)`);
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  for (const [what, ms, target] of [['a show that builds the page again', live, LIVE_TARGET_MS], ["the page's own part of it", page, PAGE_TARGET_MS]]) {
    if (ms >= target) console.log(`${what}: ${ms.toFixed(0)} ms, over its budget of ${target} ms (measured at load ${load})`);
  }
}

const profile = new Profile();
profile.writeSettings(FIRST_SCREEN.settings);
const runs = [];
try {
  const app = await WindowApp.start(profile, 'http://127.0.0.1:9');
  try {
    await app.waitFor(FIRST_SCREEN.ready);
    // A window is pictured at its close only once it has shown.
    await until(() => app.events.some((e) => e.event === 'window-mapped'), 'the first show');
    await sleep(500);
    await app.control('test:page_release', { afterMs: 1000 });
    for (let run = 0; run < RUNS; run++) {
      const released = app.events.filter((e) => e.event === 'page-released').length;
      await app.control('test:window_event', { event: 'close' });
      await until(() => app.events.filter((e) => e.event === 'page-released').length > released, 'the release');
      await sleep(2000); // the old web processes end
      const shown = Date.now();
      await app.control('test:window_event', { event: 'show' });
      await app.waitFor(FIRST_SCREEN.ready);
      const steps = await app.evaluate(stepsScript);
      if (steps === null) continue;
      const mapped = app.events.filter((e) => e.event === 'window-mapped').at(-1).wall_ms;
      const since = (wall) => (wall === null ? null : wall - shown);
      runs.push({ picture: since(mapped), ...Object.fromEntries(Object.entries(steps).map(([k, v]) => [k, since(v)])) });
    }
  } finally {
    await app.close();
  }
  // Said before the profile goes: the web engine's processes may still be writing into it.
  report(runs);
} finally {
  profile.remove();
}
