// Showing the window again after it let its page go: the time from the show (the tray's Open,
// here the test port's "show") to the rebuilt page's first contentful paint, in the real window
// under Xvfb, personal mode. The page is let go 1 s after each close (test seam) instead of
// minutes. Median of BENCH_RUNS (5) shows in one process.
import { setTimeout as sleep } from 'node:timers/promises';
import { Profile } from '../../tests/e2e/support/profile.mjs';
import { WindowApp } from '../../tests/e2e/support/window_app.mjs';
import { FIRST_SCREEN } from '../../tests/e2e/window/screens.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);

async function until(condition, what, timeoutMs = 30_000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline; await sleep(20)) {
    if (await condition()) return;
  }
  throw new Error(`${what} did not happen in ${timeoutMs} ms`);
}

const paintScript = `
  const found = () => performance.getEntriesByName('first-contentful-paint')[0];
  const paint = found() ?? await new Promise((resolve) => {
    new PerformanceObserver(() => found() && resolve(found())).observe({ type: 'paint', buffered: true });
    setTimeout(() => resolve(null), 20000);
  });
  return paint ? { origin: performance.timeOrigin, painted: performance.timeOrigin + paint.startTime } : null;`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (values) => values.map((v) => v.toFixed(0)).join(', ');

const profile = new Profile();
profile.writeSettings(FIRST_SCREEN.settings);
const app = await WindowApp.start(profile, 'http://127.0.0.1:9');
const painted = [], navigated = [], mapped = [];
try {
  await app.waitFor(FIRST_SCREEN.ready);
  await app.control('test:page_release', { afterMs: 1000 });
  for (let run = 0; run < RUNS; run++) {
    const released = app.events.filter((e) => e.event === 'page-released').length;
    await app.control('test:window_event', { event: 'close' });
    await until(() => app.events.filter((e) => e.event === 'page-released').length > released, 'the release');
    await sleep(2000); // the old web processes end
    const shown = Date.now();
    await app.control('test:window_event', { event: 'show' });
    await app.waitFor(FIRST_SCREEN.ready);
    const page = await app.evaluate(paintScript);
    if (page === null) continue;
    painted.push(page.painted - shown);
    navigated.push(page.origin - shown);
    mapped.push(app.events.filter((e) => e.event === 'window-mapped').at(-1).wall_ms - shown);
  }
} finally {
  await app.close();
  profile.remove();
}
if (!painted.length) {
  console.log('shown again: the web view reports no first-contentful-paint entry');
  process.exit(1);
}
console.log(`first contentful paint after a show that builds the page again: median ${median(painted).toFixed(0)} ms ` +
  `over ${painted.length} shows (${ms(painted)} ms; target < 400 ms); navigation began at ${ms(navigated)} ms, ` +
  `the window mapped at ${ms(mapped)} ms`);
