// Main-thread time of the administration screens in Chromium against the real binary, from a
// trace of the renderer (bench/ui/main_thread_trace.mjs): the Team overview and the Members table
// with 1,000 people; the employee detail over a week of minute samples with its key buckets; one
// keystroke in the team editor's search over 1,000 candidates. The render (from the data's arrival
// to the drawn result) is what the targets are about: tables < 100 ms, detail < 100 ms, keystroke
// < 16 ms; the wait for the relayed service and the main thread spent before the data arrived are
// reported apart. Each figure is the median of RUNS. Also reports how many thumbnails a screenshot
// page of 50 fetched before scrolling.
import { ACME, withAdmin } from '../../tests/e2e/admin_support.mjs';
import { installArrivalMarks, traceAction } from './main_thread_trace.mjs';

const PEOPLE = Number(process.env.ADMIN_BENCH_PEOPLE ?? 1000);
const WEEK_START = Date.UTC(2024, 2, 4) / 1000;
const RUNS = Number(process.env.ADMIN_BENCH_RUNS ?? 5);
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

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const ms = (v) => `${v.toFixed(1)} ms`;

// Runs `once(run)` RUNS times and prints the medians of its traced figures.
async function measure(what, target, once) {
  const runs = [];
  for (let run = 0; run < RUNS; run++) runs.push(await once(run));
  const pick = (key) => median(runs.map((r) => r[key]));
  const renders = runs.map((r) => r.renderCpuMs).sort((a, b) => a - b);
  console.log(
    `${what}: render ${ms(pick('renderCpuMs'))} main-thread CPU (${ms(renders[0])}–${ms(renders.at(-1))}; ` +
      `${ms(pick('renderMs'))} busy, of it style/layout/paint ${ms(pick('renderLayoutMs'))}; wall ${ms(pick('renderWallMs'))}) ` +
      `(target < ${target} ms); before the data ${ms(pick('beforeDataCpuMs'))} CPU, ${ms(pick('beforeDataMs'))} busy, ` +
      `waiting ${ms(pick('waitMs'))}; action to drawn ${ms(pick('wallMs'))} wall`,
  );
}

const navTo = (h, label) => h.page.locator('.nav-group--admin .nav-item', { hasText: label }).click();
const rowsDrawn = (table) => `return document.querySelectorAll('${table} tbody tr').length > 0 && !document.querySelector('${table} .vm-adminboard__msg');`;

await withAdmin({}, seed, async (h, model) => {
  await h.page.locator('.nav-group--admin').waitFor();
  await installArrivalMarks(h.page);
  const screens = [
    ['Team overview', '.vm-adminboard__table'],
    ['Members', '.vm-members'],
  ];
  for (const [label, table] of screens) {
    await measure(`${label}, ${PEOPLE} people`, 100, async () => {
      await navTo(h, 'Teams');
      await h.page.getByRole('button', { name: 'Create team' }).waitFor();
      return traceAction(h, { awaited: ['admin_roster'], doneScript: rowsDrawn(table) }, () => navTo(h, label));
    });
  }
  const drawnRows = await h.page.locator('.vm-members tbody tr:not(.vm-rows-spacer)').count();

  await h.page.locator('.vm-members tbody tr').first().getByRole('button', { name: 'View' }).click();
  await h.page.locator('.vm-empdetail').waitFor();
  await h.page.getByRole('tab', { name: 'Date range' }).click();
  await h.page.locator('input[name="from"]').fill('2024-03-04');
  const detailDone = `return document.querySelector('.vm-empact-seg') && !document.querySelector('.vm-empdetail__panel > p.muted');`;
  await measure('Employee detail, a week of minute samples', 100, (run) =>
    traceAction(
      h,
      {
        awaited: ['admin_employee_activity', 'admin_employee_keystrokes', 'admin_employee_browser', 'admin_employee_screenshots'],
        doneScript: detailDone,
      },
      () => h.page.locator('input[name="to"]').fill(run % 2 ? '2024-03-11' : '2024-03-10'),
    ),
  );
  const segments = await h.page.locator('.vm-empact-seg').count();
  await h.page.getByRole('tab', { name: 'Screenshots' }).click();
  await h.page.locator('.vm-shot img').first().waitFor();
  const thumbnails = model.requestsTo('GET', /^\/v1\/screenshots\//).length;

  await navTo(h, 'Teams');
  await h.page.getByRole('button', { name: 'Create team' }).click();
  const search = h.page.locator('input[name="member_search"]');
  const last = `person_${PEOPLE - 1}`;
  const echoed = (text) => `return document.querySelector('input[name="member_search"]').value === ${JSON.stringify(text)};`;
  // The list is drawn in name order, and only near the view once it is long: it shows the
  // result once its first name is the first match.
  const collator = new Intl.Collator('en-US');
  const firstMatch = (key) =>
    model
      .roster(ACME)
      .filter((p) => [p.display_name, p.username, p.email].some((text) => text.toLowerCase().includes(key)))
      .map((p) => p.display_name)
      .sort(collator.compare)[0];
  const listed = (key) =>
    `return document.querySelector('.vm-team-member > .user-text:not(.vm-members__hint)')?.textContent === ${JSON.stringify(firstMatch(key))};`;
  // The last key of a name that leaves one match, and a first key over the whole list.
  const keystrokes = [
    [last.slice(0, -1), last.slice(-1), `last key of "${last}"`],
    ['', '7', 'first key "7"'],
  ];
  for (const [typed, key, what] of keystrokes) {
    for (const [result, done] of [
      ['input echoed', echoed(typed + key)],
      ['list shown', listed(typed + key)],
    ]) {
      await measure(`Team editor search over ${PEOPLE}, ${what}, ${result}`, 16, async () => {
        await search.fill(typed);
        await h.page.waitForFunction(new Function(listed(typed)));
        return traceAction(h, { doneScript: done }, () => search.press(key));
      });
    }
  }
  console.log(
    `rows drawn of ${PEOPLE}: ${drawnRows}; timeline segments drawn: ${segments}; thumbnails fetched of 50 before scrolling: ${thumbnails}`,
  );
});
