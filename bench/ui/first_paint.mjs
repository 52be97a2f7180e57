// First screen painted after the window shows, in the real window under xvfb-run: the time from
// the window mapping (reported by the test page port) to the page's first contentful paint. The
// window maps once the page has its first screen (or after a few seconds), and the web view paints
// nothing while unmapped, so the paint entry always follows the map. Median of BENCH_RUNS (5)
// cold starts.
import { setTimeout as sleep } from 'node:timers/promises';
import { FakeService } from '../../tests/e2e/support/fake_service.mjs';
import { Profile } from '../../tests/e2e/support/profile.mjs';
import { WindowApp } from '../../tests/e2e/support/window_app.mjs';
import { FIRST_SCREEN } from '../../tests/e2e/window/screens.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);

// The map may follow the first screen by a moment: it waits for the page's word.
async function mapEvent(app, timeoutMs = 30_000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline; await sleep(50)) {
    const mapped = app.events.find((e) => e.event === 'window-mapped');
    if (mapped) return mapped;
  }
  throw new Error('the window never mapped');
}

async function once() {
  const profile = new Profile();
  const service = await FakeService.start();
  profile.writeSettings(FIRST_SCREEN.settings);
  const app = await WindowApp.start(profile, service.baseUrl);
  try {
    await app.waitFor(FIRST_SCREEN.ready);
    const mapped = await mapEvent(app);
    // The ready state may be drawn a frame later: wait for the paint entry itself.
    const page = await app.evaluate(`
      const found = () => performance.getEntriesByName('first-contentful-paint')[0];
      const paint = found() ?? await new Promise((resolve) => {
        new PerformanceObserver(() => found() && resolve(found())).observe({ type: 'paint', buffered: true });
        setTimeout(() => resolve(null), 20000);
      });
      return { origin: performance.timeOrigin, fcp: paint ? paint.startTime : null };`);
    if (process.env.BENCH_VERBOSE) console.log(`navigation began ${(page.origin - mapped.wall_ms).toFixed(0)} ms after the window mapped; paint ${page.fcp.toFixed(0)} ms after that`);
    return page.fcp === null ? null : page.origin + page.fcp - mapped.wall_ms;
  } finally {
    await app.close();
    await service.close();
    profile.remove();
  }
}

const figures = [];
for (let i = 0; i < RUNS; i++) figures.push(await once());
const known = figures.filter((f) => f !== null).sort((a, b) => a - b);
if (!known.length) {
  console.log('first paint: the web view reports no first-contentful-paint entry');
} else {
  const median = known[Math.floor(known.length / 2)];
  console.log(`first contentful paint after the window mapped: median ${median.toFixed(0)} ms over ${known.length} starts ` +
    `(${known.map((f) => f.toFixed(0)).join(', ')} ms; target < 300 ms)`);
}
