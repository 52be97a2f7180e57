// The employee detail against the real binary: periods in the page's time zone, invalid dates,
// the activity timeline, key buckets and hosts, and the screenshot pages, thumbnails and viewer.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, callsAnswered, now, openScreen, pageSettled, waitUntil, withAdmin } from './admin_support.mjs';

const OPTIONS = { timeout: 180_000 };
const ANN = '3a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';
const utc = (h, m = 0, s = 0) => Date.UTC(2024, 2, 5, h, m, s) / 1000;

function seed(model, { screenshots = 55, hostile = false } = {}) {
  model.addBusiness('Acme Studio', {
    id: ACME,
    roster: [{ id: ANN, display_name: 'Ann Lee', email: 'ann@example.com', last_seen: now() - 60 }],
  });
  const apps = ['Code', 'Firefox', 'Slack', 'Terminal'];
  const samples = [];
  for (let i = 0; i < 40; i++) {
    samples.push({ ts: utc(9, 20) + i * 600, app_name: apps[i % 4], window_title: null, duration_s: 540 });
  }
  samples.push({ ts: utc(9, 0), app_name: 'Zero', window_title: null, duration_s: 0 });
  const shots = Array.from({ length: screenshots }, (_, i) => ({ ts: utc(9) + i * 300, display_id: i % 2 }));
  if (hostile) {
    shots[1].content_type = 'image/svg+xml';
    shots[1].bytes = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>');
    shots[2].content_type = 'image/png") , url(http://198.51.100.7/x';
  }
  model.setReports(ANN, {
    samples,
    breakdown: [
      { app_name: 'Terminal', duration_s: 5400 },
      { app_name: 'Code', duration_s: 9000 },
      { app_name: 'Firefox', duration_s: 5400 },
      { app_name: 'Slack', duration_s: 1800 },
    ],
    buckets: Array.from({ length: 16 }, (_, i) => ({ ts_bucket: utc(9) + i * 1800, count: 40 + ((i * 37) % 90) })),
    visits: [
      { ts: utc(10, 5), url: 'https://www.example.com/docs', page_title: 'Docs', browser: 'Chrome', duration_s: 120 },
      { ts: utc(11), url: 'not a url', page_title: null, browser: null, duration_s: 900 },
      { ts: utc(12), url: 'https://news.example.org/', page_title: 'News', browser: 'Firefox', duration_s: 300 },
    ],
    screenshots: shots,
  });
}

async function openAnn(h) {
  await openScreen(h, 'Team overview');
  await h.page.locator('.vm-adminboard__table tbody tr').first().getByRole('button', { name: 'View' }).click();
  await h.page.locator('.vm-empdetail').waitFor();
}

// Sets the single day and waits until its four reports arrived.
async function pickDay(h, day) {
  await h.page.locator('input[name="day"]').fill(day);
  await waitUntil(
    () => h.bridge.callsOf('admin_employee_screenshots').some((c) => c.args.period.from_date === day),
    `the reports of ${day}`,
  );
  for (const cmd of ['admin_employee_activity', 'admin_employee_keystrokes', 'admin_employee_browser', 'admin_employee_screenshots']) {
    await callsAnswered(h, cmd);
  }
}

const reportQueries = (model, kind) =>
  model.requestsTo('GET', new RegExp(`^/v1/reports/employees/${ANN}/${kind}$`)).map((r) => r.query);

test('AdminDetail.PeriodsInThePageTimeZoneAndInvalidDates', OPTIONS, () =>
  withAdmin({ timezone: 'America/New_York' }, (m) => seed(m, { screenshots: 0 }), async (h, model) => {
    await openAnn(h);
    assert.equal(await h.page.locator('.app-titlebar-title').innerText(), 'VemtoTracking — Ann Lee');
    // The spring-forward day lasts 23 hours in New York.
    await pickDay(h, '2024-03-10');
    const spring = reportQueries(model, 'activity').at(-1);
    assert.deepEqual(
      { ...spring },
      {
        business_id: ACME,
        from_date: '2024-03-10',
        to_date: '2024-03-10',
        timezone: 'America/New_York',
        from: String(Date.UTC(2024, 2, 10, 5) / 1000),
        to: String(Date.UTC(2024, 2, 11, 4) / 1000),
      },
    );
    assert.equal(reportQueries(model, 'screenshots').at(-1).limit, '50');

    await h.page.getByRole('tab', { name: 'Date range' }).click();
    await h.page.locator('input[name="from"]').fill('2024-01-31');
    await h.page.locator('input[name="to"]').fill('2024-02-01');
    const range = await waitUntil(
      () => reportQueries(model, 'keystrokes').find((q) => q.from_date === '2024-01-31' && q.to_date === '2024-02-01'),
      'the range report',
    );
    assert.equal(range.to, String(Date.UTC(2024, 1, 2, 5) / 1000));
    assert.equal(range.from, String(Date.UTC(2024, 0, 31, 5) / 1000));

    for (const cmd of ['admin_employee_activity', 'admin_employee_keystrokes', 'admin_employee_browser', 'admin_employee_screenshots']) {
      await callsAnswered(h, cmd);
    }
    const sent = model.log.length;
    await h.page.locator('input[name="from"]').fill('2024-02-03');
    await h.page.getByRole('alert').filter({ hasText: 'Start date is after end date.' }).waitFor();
    await h.page.locator('input[name="to"]').fill('');
    await pageSettled(h);
    assert.equal(await h.page.getByRole('alert').innerText(), 'Start date is after end date.');
    assert.equal(model.log.length, sent);
    await h.screenshot('admin-detail-invalid-dates');
  }));

test('AdminDetail.ASlowAnswerForOlderDatesNeverReplacesANewerOne', OPTIONS, () =>
  withAdmin({}, (m) => seed(m, { screenshots: 0 }), async (h, model) => {
    await openAnn(h);
    const slow = model.hold('GET', /\/activity$/, {
      when: (r) => r.query.from_date === '2024-03-04',
      response: { status: 200, json: { samples: [], breakdown: [{ app_name: 'Older', duration_s: 60 }] } },
    });
    await h.page.locator('input[name="day"]').fill('2024-03-04');
    await slow.arrived;
    await h.page.locator('input[name="day"]').fill('2024-03-05');
    await waitUntil(() => h.bridge.callsOf('admin_employee_activity').filter((c) => c.done).some((c) => c.args.period.from_date === '2024-03-05'), 'the newer report');
    slow.release();
    for (const cmd of ['admin_employee_activity', 'admin_employee_keystrokes', 'admin_employee_browser', 'admin_employee_screenshots']) {
      await callsAnswered(h, cmd);
    }
    assert.deepEqual((await h.page.locator('.vemto-stat__value').allInnerTexts()).slice(0, 2), ['6h 00m', 'Code']);
    assert.ok((await h.page.locator('.vm-empact-seg[data-kind="app"]').count()) > 0);
  }));

test('AdminDetail.ActivityKeystrokesAndBrowser', OPTIONS, () =>
  withAdmin({}, (m) => seed(m, { screenshots: 3 }), async (h) => {
    await openAnn(h);
    await pickDay(h, '2024-03-05');
    const values = await h.page.locator('.vemto-stat__value').allInnerTexts();
    assert.deepEqual(values.slice(0, 2), ['6h 00m', 'Code']);
    assert.match(values[2], /^\d{1,3}(,\d{3})*$/);
    assert.equal(values[3], '3');
    // 40 blocks of 9 minutes with 1-minute gaps alternate apps, so none merge; the span runs 09:00–16:00.
    assert.equal(await h.page.locator('.vm-empact-seg[data-kind="app"]').count(), 40);
    assert.equal(await h.page.locator('.vm-empact-seg[data-kind="before"]').count(), 1);
    assert.equal(await h.page.locator('.vm-empact-seg[data-kind="idle"]').count(), 39);
    assert.deepEqual(await h.page.locator('.vm-empact-axis span').allInnerTexts(), ['09:00', '11:00', '13:00', '15:00']);
    assert.deepEqual(await h.page.locator('.vm-empact-appbar__name').allInnerTexts(), ['Code', 'Terminal', 'Firefox', 'Slack']);
    // "2h 30m" beside "30m": the tracks still start and end in line.
    const tracks = await h.page.locator('.vm-empact-appbar__track').evaluateAll((ts) =>
      ts.map((t) => `${Math.round(t.getBoundingClientRect().left)}-${Math.round(t.getBoundingClientRect().right)}`),
    );
    assert.equal(new Set(tracks).size, 1, tracks.join(' '));
    await h.page.locator('.vm-empact-seg[data-kind="app"]').first().hover();
    assert.equal(await h.page.getByRole('tooltip').innerText(), 'Code · 9m');
    await h.screenshot('admin-detail-activity');

    await h.page.getByRole('tab', { name: 'Keystrokes' }).click();
    const chips = h.page.locator('.vm-empks-chip');
    assert.equal(await chips.count(), 16);
    assert.equal(await chips.last().getAttribute('aria-pressed'), 'true');
    await chips.first().click();
    assert.equal(await h.page.locator('.vm-empks-num').innerText(), '40');
    assert.equal(await h.page.locator('rect[opacity="0.18"]').count(), 15);
    await chips.nth(1).click();
    assert.equal(await h.page.locator('.vm-empks-num').innerText(), String(40 + 77));
    await h.screenshot('admin-detail-keystrokes');

    await h.page.getByRole('tab', { name: 'Browser' }).click();
    const cells = await h.page.locator('.vm-empbrowser tbody tr').evaluateAll((trs) =>
      trs.map((tr) => {
        const [site, ...rest] = [...tr.querySelectorAll('td')];
        const letter = site.querySelector('.vm-tbl__fav').textContent;
        return [letter, site.textContent.slice(letter.length), ...rest.map((td) => td.textContent)];
      }),
    );
    assert.deepEqual(cells, [
      ['N', 'not a url', '11:00', '15m', '—'],
      ['N', 'news.example.org', '12:00', '5m', 'Firefox'],
      ['E', 'example.com', '10:05', '2m', 'Chrome'],
    ]);
    // The letter is the 26 px badge beside the domain, as on the person's own Browser screen.
    const badge = await h.page.locator('.vm-empbrowser tbody tr').first().evaluate((tr) => {
      const [fav, name] = [tr.querySelector('.vm-tbl__fav'), tr.querySelector('.user-text')].map((el) => el.getBoundingClientRect());
      return { size: `${fav.width}×${fav.height}`, beside: fav.right < name.left && Math.abs(fav.top + fav.height / 2 - (name.top + name.height / 2)) < 2 };
    });
    assert.deepEqual(badge, { size: '26×26', beside: true });
    await h.screenshot('admin-detail-browser');
  }));

test('AdminDetail.ScreenshotPagesThumbnailsAndTheViewer', OPTIONS, () =>
  withAdmin({}, (m) => seed(m, { hostile: true }), async (h, model) => {
    await openAnn(h);
    await pickDay(h, '2024-03-05');
    assert.equal((await h.page.locator('.vemto-stat__value').allInnerTexts())[3], '50+');
    await h.page.getByRole('tab', { name: 'Screenshots' }).click();
    const tiles = h.page.locator('.vm-shot');
    assert.equal(await tiles.count(), 50);
    await h.page.locator('.vm-shot img').first().waitFor();
    const fetched = () => model.requestsTo('GET', /^\/v1\/screenshots\//).length;
    // Only the tiles near the view are fetched.
    assert.ok(fetched() < 40, `fetched ${fetched()} thumbnails before scrolling`);
    // An SVG and a content type that would break out of a CSS url() keep the placeholder.
    const uuids = model.reports.get(ANN).screenshots.map((s) => s.client_uuid);
    await waitUntil(
      () => [1, 2].every((i) => h.bridge.callsOf('admin_screenshot_data').some((c) => c.args.clientUuid === uuids[i] && c.done)),
      'the two refused pictures',
    );
    await pageSettled(h);
    assert.equal(await tiles.nth(1).locator('img').count(), 0);
    assert.equal(await tiles.nth(2).locator('img').count(), 0);
    const styles = await tiles.evaluateAll((els) => els.map((e) => e.getAttribute('style') ?? ''));
    assert.ok(styles.every((style) => !style.includes('url(')), 'no tile draws through a CSS url()');
    await h.screenshot('admin-detail-screenshots');

    await h.page.getByRole('button', { name: 'Load more' }).click();
    await h.page.locator('.vm-shot').nth(54).waitFor();
    assert.equal(await h.page.getByRole('button', { name: 'Load more' }).count(), 0);
    assert.equal((await h.page.locator('.vemto-stat__value').allInnerTexts())[3], '55');
    assert.equal(reportQueries(model, 'screenshots').at(-1).offset, '50');
    await tiles.nth(54).scrollIntoViewIfNeeded();
    await tiles.nth(54).locator('img').waitFor();

    // The viewer: the first picture comes from the cache; the keys step within bounds.
    await tiles.nth(0).click();
    const viewer = h.page.locator('.vm-lightbox');
    await viewer.locator('img').waitFor();
    assert.equal(model.requestsTo('GET', new RegExp(`^/v1/screenshots/${uuids[0]}$`)).length, 1);
    assert.match(await viewer.locator('.vm-lightbox__cap').last().innerText(), /^1 \/ 55 · 09:00:00 · 1280×800 · Display 0 · [\d.,]+ (bytes|kB|MB)$/);
    assert.equal(await viewer.getByRole('button', { name: 'Previous' }).count(), 0);
    await h.page.keyboard.press('ArrowLeft');
    assert.match(await viewer.locator('.vm-lightbox__cap').last().innerText(), /^1 \/ 55/);
    await h.page.keyboard.press('ArrowRight');
    await viewer.locator('.vm-lightbox__cap').last().filter({ hasText: /^2 \/ 55/ }).waitFor();
    assert.equal(await viewer.locator('img').count(), 0); // the SVG never shows
    await h.page.keyboard.press('ArrowRight');
    await h.page.keyboard.press('ArrowRight');
    await viewer.locator('img').waitFor();
    await h.screenshot('admin-detail-viewer');
    await h.page.keyboard.press('Escape');
    await viewer.waitFor({ state: 'detached' });
    assert.deepEqual(h.outsideRequests, []);

    // Back to the members table without reloading the roster.
    const rosters = model.requestsTo('GET', /^\/v1\/reports\/employees$/).length;
    await h.page.getByRole('button', { name: 'Back', exact: true }).click();
    await h.page.locator('.vm-members').waitFor();
    assert.equal(await h.page.locator('.app-titlebar-title').innerText(), 'VemtoTracking — Members');
    assert.equal(model.requestsTo('GET', /^\/v1\/reports\/employees$/).length, rosters);
  }));
