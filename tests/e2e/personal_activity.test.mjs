// The Activity screen against the real binary and key counts seeded into the real store.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { at, open, personalAt } from './personal_support.mjs';

const slots = (h) => h.page.locator('.vm-act-slot').allInnerTexts();
const chosen = (h) => h.page.locator('.vm-act-slot.is-active').innerText();

// The scroll position that puts the bar at `position` (0 = first shown) in the chart's middle.
async function centredScroll(h, position) {
  return h.page.locator('.vm-act-chart').evaluate((box, r) => {
    const centre = 23.4 + r * 44.6 + 13;
    return Math.min(Math.max(0, centre - box.clientWidth / 2), box.scrollWidth - box.clientWidth);
  }, position);
}

// Once the chart's scroll has come to rest: where it is, and the hour labels its edges cut in two.
function restingChart(h) {
  return h.page.evaluate(async () => {
    const box = document.querySelector('.vm-act-chart');
    for (let last = -1; last !== box.scrollLeft; await new Promise((r) => setTimeout(r, 300))) last = box.scrollLeft;
    const { left, right } = box.getBoundingClientRect();
    const cut = [...box.querySelectorAll('.vm-act-axislbl')]
      .map((label) => ({ text: label.textContent, r: label.getBoundingClientRect() }))
      .filter(({ r }) => (r.left < left && r.right > left) || (r.left < right && r.right > right))
      .map(({ text }) => text);
    return { scrollLeft: box.scrollLeft, cut };
  });
}

// The chart rests with the bar centred, or moved by less than an hour label's width so that no
// label is cut at its edges.
async function waitForScroll(h, target) {
  const { scrollLeft, cut } = await restingChart(h);
  assert.ok(Math.abs(scrollLeft - target) <= 20, `scrolled to ${scrollLeft}, not near ${target}`);
  assert.deepEqual(cut, []);
}

test('Activity.KeyCountsAcrossTheDayWithAChosenBarKeptInView', { timeout: 120_000 }, () =>
  withApp(
    personalAt(23, 40, {
      seed: {
        capture: null,
        keystrokes: [
          { ts_bucket: at(0, 30), count: 5 },
          { ts_bucket: at(9, 30), count: 1200 },
          { ts_bucket: at(9, 45), count: 34 },
          { ts_bucket: at(23, 0), count: 7 },
          { ts_bucket: at(23, 30, 0, -1), count: 999 }, // the day before
        ],
      },
    }),
    async (h) => {
      await open(h, 'Activity');
      await h.page.locator('.vm-act-total__num').waitFor();
      assert.equal(await h.page.locator('.vm-act-total__num').innerText(), '1,246');
      assert.equal((await h.page.locator('.vm-act-badge').innerText()).trim(), 'Busiest window: 09:30');
      const all = await slots(h);
      assert.equal(all.length, 47); // 00:30 to 23:30
      assert.deepEqual([all[0], all.at(-1)], ['00:30', '23:30']);
      assert.equal((await h.page.locator('.vm-act-axislbl').allTextContents())[0], '01');
      const heights = await h.page.locator('.vm-act-bar').evaluateAll((rs) => rs.map((r) => Number(r.getAttribute('height'))));
      assert.deepEqual([heights[0], heights[1], heights[18]], [6, 3, 216]);

      // Without a choice the current half hour is selected and centred (scrolled to the end).
      assert.equal(await chosen(h), '23:30');
      await waitForScroll(h, await centredScroll(h, 46));
      await h.screenshot('activity-day');

      await h.page.locator('.vm-act-slot', { hasText: '09:30' }).click();
      await waitForScroll(h, await centredScroll(h, 18));
      assert.equal(await h.page.locator('.vm-note').innerText(), '09:30 · 1,234 keypresses');
      assert.equal(await h.page.locator('.vm-act-tip__txt').textContent(), '1,234');

      // Two more polls (the page's clock run on to each): the choice and the scroll stay.
      for (let poll = 0; poll < 2; poll += 1) {
        const from = h.bridge.calls.length;
        await h.page.clock.runFor(5000);
        await h.bridge.waitForCall('keystroke_buckets', { fromSeq: from });
      }
      assert.equal(await chosen(h), '09:30');
      await waitForScroll(h, await centredScroll(h, 18));
    },
  ));

test('Activity.TheScrolledChartCutsNoHourLabelAtAnyWindowWidth', { timeout: 180_000 }, () =>
  withApp(
    personalAt(23, 40, { seed: { capture: null, keystrokes: [{ ts_bucket: at(0, 30), count: 5 }] } }),
    async (h) => {
      // The edges meet the labels in every phase over two bars' worth of widths (2 × 44.6 px).
      const cut = [];
      for (let width = 880; width < 880 + 90; width += 3) {
        await h.page.setViewportSize({ width, height: 600 });
        await open(h, 'Dashboard');
        await open(h, 'Activity');
        await h.page.locator('.vm-act-axislbl').first().waitFor();
        const resting = await restingChart(h);
        if (resting.cut.length) cut.push(`${width} px: ${resting.cut}`);
      }
      assert.deepEqual(cut, []);
    },
  ));

test('Activity.JustAfterMidnightTheOnlyBarIsBusiestAndChosen', { timeout: 120_000 }, () =>
  withApp(personalAt(0, 3, { seed: { capture: null, keystrokes: [{ ts_bucket: at(0, 0), count: 12 }] } }), async (h) => {
    await open(h, 'Activity');
    await h.page.locator('.vm-act-total__num').waitFor();
    assert.deepEqual(await slots(h), ['00:00']);
    assert.equal(await chosen(h), '00:00');
    assert.equal((await h.page.locator('.vm-act-badge').innerText()).trim(), 'Busiest window: 00:00');
    assert.deepEqual(await h.page.locator('.vm-act-axislbl').allTextContents(), ['00']);
  }));

test('Activity.OnTheDayTheClocksGoForwardLabelsCountHalfHoursFromMidnight', { timeout: 120_000 }, () => {
  // 29 March 2026 in Berlin: 02:00 becomes 03:00. 05:10 local is 03:10 UTC.
  const utc = (hh, mm) => Date.UTC(2026, 2, 29, hh, mm) / 1000;
  return withApp(
    {
      ...personalAt(0, 0),
      clock: { time: utc(3, 10) * 1000 },
      seed: { capture: null, keystrokes: [{ ts_bucket: utc(1, 0), count: 50 }] },
    },
    async (h) => {
      await open(h, 'Activity');
      await h.page.locator('.vm-act-total__num').waitFor();
      // The fifth half hour since midnight starts at 03:00 on the clock but is labelled "02".
      assert.deepEqual(await slots(h), ['03:00', '03:30', '04:00', '04:30', '05:00']);
      assert.deepEqual(await h.page.locator('.vm-act-axislbl').allTextContents(), ['02', '03', '04']);
    },
  );
});

test('Activity.EmptyDayShowsOnlyTheNote', { timeout: 120_000 }, () =>
  withApp(personalAt(15, 0), async (h) => {
    await open(h, 'Activity');
    await h.page.getByText('No keypresses recorded yet today.', { exact: false }).waitFor();
    assert.equal(await h.page.locator('.vm-act-chart').count(), 0);
    await h.screenshot('activity-empty');
  }));
