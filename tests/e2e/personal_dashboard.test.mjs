// The Dashboard against the real binary and rows seeded into the real store.
import assert from 'node:assert/strict';
import { renameSync, rmSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { activity, at, personalAt, shot } from './personal_support.mjs';

const texts = (h, selector) => h.page.locator(selector).allInnerTexts();
const tiles = (h) => h.page.locator('.vemto-stat');

test('Dashboard.DayAgainstThePreviousDay', { timeout: 120_000 }, () =>
  withApp(
    personalAt(17, 20, {
      seed: {
        capture: null,
        activity: [
          activity(at(8, 10), 'Code', 3600),
          activity(at(9, 10), 'Firefox', 2400),
          activity(at(12, 0), 'Code', 1800),
          activity(at(13, 0), 'Terminal', 1200),
          activity(at(15, 0), 'Firefox', 900),
          activity(at(9, 0, 0, -1), 'Code', 10_800),
          activity(at(18, 0, 0, -1), 'Code', 600), // after the previous day's span: not compared
        ],
        keystrokes: [
          { ts_bucket: at(8, 30), count: 1500 },
          { ts_bucket: at(12, 0), count: 500 },
          { ts_bucket: at(10, 0, 0, -1), count: 1000 },
        ],
        screenshots: [shot(at(9, 0)), shot(at(9, 0, 0, -1)), shot(at(10, 0, 0, -1)), shot(at(11, 0, 0, -1))],
      },
    }),
    async (h) => {
      await h.page.locator('.vm-byapp').waitFor();
      assert.equal(await h.page.locator('.dash-intro').innerText(), 'Here is your day · Tuesday, Dec 15');
      assert.deepEqual(await texts(h, '.vemto-stat__value'), ['2h 45m', 'Code', '2,000', '1']);
      assert.deepEqual(await texts(h, '.vemto-stat__delta'), ['8%', '1h\n30m', '100%', '-2']);
      const dirs = await h.page
        .locator('.vemto-stat__delta')
        .evaluateAll((els) => els.map((e) => e.className.replace('vemto-stat__delta vemto-stat__delta--', '')));
      assert.deepEqual(dirs, ['down', 'none', 'up', 'down']);
      assert.deepEqual(await texts(h, '.vemto-stat__sub'), ['vs yesterday', '55%', 'vs yesterday', 'vs yesterday']);
      assert.equal(await h.page.locator('.vemto-stat__chart svg').count(), 4);
      assert.equal(await tiles(h).first().getAttribute('class'), 'vemto-stat is-focal');

      assert.deepEqual(await texts(h, '.vm-timeline__axis span'), ['08:00', '10:00', '12:00', '14:00', '16:00', '18:00']);
      const segs = await h.page.locator('.vm-timeline__seg').evaluateAll((els) =>
        els.map((e) => ({ idle: e.classList.contains('idle'), title: e.title, bg: e.style.backgroundColor })),
      );
      // 10-hour axis, 48 slots of 750 s: the first slot holds 150 s of Code (idle), then five of Code.
      assert.deepEqual(segs.slice(0, 2), [
        { idle: true, title: 'Idle · 12m 30s', bg: '' },
        { idle: false, title: 'Code · 1h 2m', bg: 'var(--data-lavender)' },
      ]);
      assert.ok(segs.some((s) => s.idle && s.title.startsWith('Idle · ')));
      assert.ok(segs.some((s) => s.title.startsWith('Terminal') && s.bg === 'var(--data-sky)'));
      assert.deepEqual(await texts(h, '.vm-legend__item'), ['Code', 'Firefox', 'Terminal']);
      assert.deepEqual(await texts(h, '.vm-byapp__val'), ['1h 30m', '55m 0s', '20m 0s']);
      assert.equal(await h.page.locator('.vm-byapp__fill').first().evaluate((e) => e.style.width), '100%');

      // It keeps polling: the next round (the page's clock run on to it) asks again for both days.
      const seq = h.bridge.calls.length;
      await h.page.clock.runFor(3000);
      await h.bridge.waitForCall('dashboard_data', { fromSeq: seq });
      await h.screenshot('dashboard-day');
    },
  ));

// A Wayland desktop after an X11 day: the previous day's key buckets stay, but no figure is shown
// and no change against them.
test('Dashboard.KeyFiguresUnavailableOnThisDesktop', { timeout: 120_000 }, () =>
  withApp(
    personalAt(17, 20, {
      probes: { key_counting_available: false },
      seed: {
        capture: null,
        activity: [activity(at(8, 10), 'Code', 3600)],
        keystrokes: [
          { ts_bucket: at(8, 30), count: 1500 },
          { ts_bucket: at(10, 0, 0, -1), count: 1000 },
        ],
      },
    }),
    async (h) => {
      await h.page.locator('.vm-byapp').waitFor();
      const keys = tiles(h).nth(2);
      assert.equal(await keys.getAttribute('class'), 'vemto-stat is-muted');
      assert.equal(await keys.locator('.vemto-stat__value').innerText(), '—');
      assert.equal(await keys.locator('.vemto-stat__sub').innerText(), 'unavailable on this desktop');
      assert.equal(await keys.locator('.vemto-stat__delta').count(), 0);
      const colors = await Promise.all(
        ['.vemto-stat__value', '.vemto-stat__label'].map((s) => keys.locator(s).evaluate((e) => getComputedStyle(e).color)),
      );
      assert.equal(colors[0], colors[1], 'the missing figure is greyed like its label');
      await h.screenshot('dashboard-keys-unavailable');
      await h.page.setViewportSize({ width: 880, height: 600 });
      await h.screenshot('dashboard-keys-unavailable-880');
    },
  ));

test('Dashboard.EmptyDay', { timeout: 120_000 }, () =>
  withApp(personalAt(0, 10), async (h) => {
    await h.page.locator('.vemto-stat').first().waitFor();
    assert.deepEqual(await texts(h, '.vemto-stat__value'), ['0s', '—', '0', '0']);
    assert.equal(await h.page.locator('.vemto-stat__delta').count(), 0);
    assert.deepEqual(await texts(h, '.vemto-stat__sub'), ['today', 'today', 'today']);
    const dots = await h.page.locator('.vemto-stat__chart circle').evaluateAll((els) => els.map((e) => e.getAttribute('cy')));
    assert.deepEqual(dots, ['15', '15', '15', '15']);
    await h.page.getByText('No activity recorded yet today — use a few apps and this fills in.').waitFor();
    await h.page.getByText('Nothing tracked yet.').waitFor();
    await h.screenshot('dashboard-empty');
  }));

test('Dashboard.MoreAppsThanThePalette', { timeout: 120_000 }, () =>
  withApp(
    personalAt(11, 0, {
      seed: {
        capture: null,
        activity: 'ABCDEFGH'.split('').map((l, i) => activity(at(9, i * 7), `App ${l}`, 400 - i * 10)),
      },
    }),
    async (h) => {
      await h.page.locator('.vm-byapp').waitFor();
      assert.equal((await texts(h, '.vm-legend__item')).length, 6);
      assert.equal((await texts(h, '.vm-byapp__row')).length, 8);
      const colours = await h.page.locator('.vm-byapp__dot').evaluateAll((els) => els.map((e) => e.style.background));
      assert.deepEqual(colours.slice(5), ['var(--data-rose)', 'var(--data-lavender)', 'var(--data-mint)']);
      await h.screenshot('dashboard-many-apps');
    },
  ));

test('Dashboard.StoreThatCannotOpenShowsTheErrorThenRecovers', { timeout: 120_000 }, () =>
  withApp(
    personalAt(10, 0, {
      // A file where the personal store's folder belongs: the store cannot be created.
      prepare: async (h) => {
        const { directory } = await h.profile.seed({ capture: null, activity: [activity(at(9, 0), 'Code', 600)] });
        renameSync(directory, `${directory}.aside`);
        writeFileSync(directory, 'not a folder');
        h.storeDir = directory;
      },
    }),
    async (h) => {
      await h.page.getByText(/^Failed to load: /).waitFor();
      await h.screenshot('dashboard-failed');
      rmSync(h.storeDir);
      renameSync(`${h.storeDir}.aside`, h.storeDir);
      // The store retries the open after a few seconds; the screen recovers by itself.
      await h.page.locator('.vm-byapp__row', { hasText: 'Code' }).waitFor({ timeout: 30_000 });
      assert.equal(await h.page.getByText(/Failed to load/).count(), 0);
    },
  ));
