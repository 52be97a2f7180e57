// Main-thread time of the administration screens in Chromium (CDP TaskDuration between the click
// and the drawn result, so waiting for the process is not counted): the Team overview and the
// Members table with 1,000 people; the employee detail over a week of minute samples with its
// key buckets; one keystroke in the team editor's search over 1,000 candidates.
// Targets: tables < 100 ms, detail < 100 ms, search keystroke < 16 ms. Also reports how many
// thumbnails a screenshot page of 50 fetched before scrolling.
import { ACME, withAdmin } from '../../tests/e2e/admin_support.mjs';

const PEOPLE = Number(process.env.ADMIN_BENCH_PEOPLE ?? 1000);
const WEEK_START = Date.UTC(2024, 2, 4) / 1000;
const EMPLOYEE = '3a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';

function seed(model) {
  const roster = Array.from({ length: PEOPLE }, (_, i) => ({
    id: i === 0 ? EMPLOYEE : undefined,
    display_name: `Person ${i} Surname`,
    username: `person_${i}`,
    last_seen: Math.floor(Date.now() / 1000) - i * 7,
    active_today_s: i * 13,
    focus_pct_today: i % 100,
  }));
  model.addBusiness('Acme Studio', { id: ACME, roster });
  const apps = ['Code', 'Firefox', 'Slack', 'Terminal', 'Mail', 'Figma', 'Notes'];
  const samples = [];
  for (let day = 0; day < 7; day++) {
    for (let minute = 0; minute < 24 * 60; minute += 1) {
      if (minute % 60 > 50 || samples.length >= 10_000) continue;
      samples.push({ ts: WEEK_START + day * 86400 + minute * 60, app_name: apps[(minute >> 4) % 7], window_title: null, duration_s: 55 });
    }
  }
  const buckets = Array.from({ length: 7 * 48 }, (_, i) => ({ ts_bucket: WEEK_START + i * 1800, count: (i * 37) % 400 }));
  const breakdown = apps.map((app_name, i) => ({ app_name, duration_s: 10_000 + i * 1000 }));
  model.setReports(EMPLOYEE, {
    samples,
    breakdown,
    buckets,
    screenshots: Array.from({ length: 50 }, (_, i) => ({ ts: WEEK_START + i * 600 })),
  });
}

async function measure(results, what, target, h, action) {
  const ms = await mainThreadMs(h, action);
  console.log(`${what}: ${ms.toFixed(1)} ms main thread (target < ${target} ms)`);
  results.push(ms);
}

async function mainThreadMs(h, action) {
  const cdp = await h.context.newCDPSession(h.page);
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await task();
  await action();
  await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const ms = ((await task()) - before) * 1000;
  await cdp.detach();
  return ms;
}

await withAdmin({}, seed, async (h, model) => {
  await h.page.locator('.nav-group--admin').waitFor();
  const results = [];
  await measure(results, `Team overview, ${PEOPLE} people`, 100, h, async () => {
    await h.page.locator('.nav-group--admin .nav-item', { hasText: 'Team overview' }).click();
    await h.page.locator('.vm-adminboard__table tbody tr').nth(PEOPLE - 1).waitFor();
  });
  await measure(results, `Members, ${PEOPLE} people`, 100, h, async () => {
    await h.page.locator('.nav-group--admin .nav-item', { hasText: 'Members' }).click();
    await h.page.locator('.vm-members tbody tr').nth(PEOPLE - 1).waitFor();
  });
  await h.page.locator('.vm-members tbody tr').first().getByRole('button', { name: 'View' }).click();
  await h.page.locator('.vm-empdetail').waitFor();
  await h.page.getByRole('tab', { name: 'Date range' }).click();
  await h.page.locator('input[name="from"]').fill('2024-03-04');
  await measure(results, 'Employee detail, a week of minute samples', 100, h, async () => {
    await h.page.locator('input[name="to"]').fill('2024-03-10');
    await h.page.locator('.vm-empact-seg').first().waitFor();
    await h.page.getByText('Loading reports…').waitFor({ state: 'detached' });
  });
  const segments = await h.page.locator('.vm-empact-seg').count();
  await h.page.getByRole('tab', { name: 'Screenshots' }).click();
  await h.page.locator('.vm-shot img').first().waitFor();
  const thumbnails = model.requestsTo('GET', /^\/v1\/screenshots\//).length;

  await h.page.locator('.nav-group--admin .nav-item', { hasText: 'Teams' }).click();
  await h.page.getByRole('button', { name: 'Create team' }).click();
  const search = h.page.locator('input[name="member_search"]');
  const last = `person_${PEOPLE - 1}`;
  await search.fill(last.slice(0, -1));
  await measure(results, `Team editor search, one keystroke over ${PEOPLE}`, 16, h, async () => {
    await search.press(last.slice(-1));
    await h.page.locator('.vm-team-member').filter({ hasText: last }).first().waitFor();
  });
  console.log(`timeline segments drawn: ${segments}; thumbnails fetched of 50 before scrolling: ${thumbnails}`);
});
