// Hostile texts from the service and the user against the real binary: a 4,000-character word in
// every name a screen shows stays inside its column (wrapped or cut) at 1040 × 720 and 880 × 600,
// a right-to-left override inside a name is isolated, a roster number beyond what the page can
// hold reads as a dash, and a task id that is not a UUID says why the timer did not start.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, now, openScreen, withAdmin } from './admin_support.mjs';
import { BIZ, member, project, openScreen as openBilling, withBilling } from './support/billing_app.mjs';
import { withApp } from './support/harness.mjs';
import { WorkModel } from './support/work_model.mjs';
import { PERSONAL, open as openPersonal } from './personal_support.mjs';

const timeout = 180_000;
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b6e';
// One word of 4,000 characters, each use with its own start so that the texts differ.
const long = (start) => `${start}${'Wunderbar'.repeat(444)}`.slice(0, 4000);
const RLO = '\u202Eevil.exe';
const SMALL = { width: 880, height: 600 };

// What sticks out of `root` sideways, a control that sticks out of the box that clips it, a
// scroller that scrolls sideways, and table rows taller than `maxRow` px; the first few, described.
function layoutFaults(h, root = 'main.main', maxRow = 180) {
  return h.page.evaluate(
    ([selector, limit]) => {
      const top = document.querySelector(selector);
      if (!top) return [`no ${selector}`];
      const faults = [];
      const name = (el) => `${el.tagName.toLowerCase()}${[...el.classList].map((c) => `.${c}`).join('')}`;
      if (document.documentElement.scrollWidth > innerWidth + 1) faults.push(`the page is ${document.documentElement.scrollWidth} px wide`);
      const control = (el) => ['BUTTON', 'SELECT', 'INPUT', 'TEXTAREA', 'A'].includes(el.tagName);
      const check = (el, edge, clipped) => {
        const style = getComputedStyle(el);
        const box = el.getBoundingClientRect();
        if ((!clipped || control(el)) && box.width > 0 && box.right > edge)
          faults.push(`${name(el)} ends at ${Math.round(box.right)} > ${Math.round(edge)}`);
        const scrolls = style.overflowX === 'auto' || style.overflowX === 'scroll';
        if (scrolls && el.scrollWidth > el.clientWidth + 1 && el.clientWidth > 0) {
          const inner = box.right + 1;
          const widest = [...el.querySelectorAll('*')].filter((c) => c.getBoundingClientRect().right > inner).pop();
          faults.push(`${name(el)} scrolls sideways to ${el.scrollWidth} px (${widest ? name(widest) : '?'})`);
        }
        if (el.tagName === 'TR' && box.height > limit) faults.push(`${name(el)} is ${Math.round(box.height)} px tall`);
        const clips = style.overflowX !== 'visible';
        for (const child of el.children) check(child, clips ? box.right + 1 : edge, clipped || clips);
      };
      check(top, top.getBoundingClientRect().right + 1, false);
      return faults.slice(0, 8);
    },
    [root, maxRow],
  );
}

// Checks `root` at the normal size and at 880 × 600, keeping a screenshot of each.
async function fitsAtBothSizes(h, name, root = 'main.main') {
  const normal = h.page.viewportSize();
  assert.deepEqual(await layoutFaults(h, root), [], `${name} at ${normal.width} × ${normal.height}`);
  await h.screenshot(`hostile-${name}`);
  await h.page.setViewportSize(SMALL);
  assert.deepEqual(await layoutFaults(h, root), [], `${name} at 880 × 600`);
  await h.screenshot(`hostile-${name}-880`);
  await h.page.setViewportSize(normal);
}

// Where the name "\u202Eevil.exe" is shown: it must read "evil.exe" from left to right, and text
// after it in the same paragraph must not be drawn before it. Each fault, described.
function bidiFaults(h) {
  return h.page.evaluate(() => {
    const faults = [];
    const rect = (node, from, to) => {
      const range = document.createRange();
      range.setStart(node, from);
      range.setEnd(node, to);
      return range.getBoundingClientRect();
    };
    const walker = document.createTreeWalker(document.querySelector('main') ?? document.body, NodeFilter.SHOW_TEXT);
    let shown = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf('evil.exe');
      if (at === -1) continue;
      shown++;
      let block = node.parentElement;
      while (block.parentElement && getComputedStyle(block).display === 'inline') block = block.parentElement;
      const where = `${block.tagName.toLowerCase()}.${block.className}`;
      const first = rect(node, at, at + 1);
      const last = rect(node, at + 7, at + 8);
      if (first.width && last.width && last.left < first.left) faults.push(`"evil.exe" reads backwards in ${where}`);
      const rest = document.createRange();
      rest.setStart(node, at + 8);
      rest.setEnd(block, block.childNodes.length);
      const name = rect(node, at, at + 8);
      const before = [...rest.getClientRects()].filter(
        (r) => r.width > 0.5 && r.top < name.bottom && r.bottom > name.top && r.left < name.left - 0.5,
      );
      if (before.length) faults.push(`"${rest.toString().trim().slice(0, 30)}" drawn before the name in ${where}`);
    }
    if (!shown) faults.push('the name is not shown');
    return faults;
  });
}

test('Hostile.TasksAndInvoicesKeepLongNamesInTheirColumns', { timeout }, () => {
  const model = new WorkModel({ businessId: TEAM, role: 'admin' });
  model.ctx.billing = { business_name: long('Business'), currency: 'USD', rate_cents: 6000, rate_currency: 'USD', my_details: long('Details') };
  model.ctx.projects = [{ id: 'p-long', name: long('Project') }];
  const task = model.task(long('Task'), { project_id: 'p-long', project_name: long('Project'), logged_s: 5400 });
  model.task(RLO, { assignee_id: 'other', assignee_name: long('Assignee'), created_by: 'other' });
  const day = new Date().toISOString().slice(0, 10);
  model.entries.push({ id: 'e-1', day, task_id: task.id, task_title: task.title, project_name: task.project_name, duration_s: 5400, source: 'manual', invoice_id: null, note: long('Note') });
  model.invoices.push({
    id: 'i-1', number: long('INV'), period_from: '2026-01-01', period_to: '2026-01-31', issue_date: '2026-02-01', due_date: '2999-02-14',
    total_cents: 120000, subtotal_cents: 120000, tax_bp: 0, tax_cents: 0, currency: 'USD', status: 'sent', paid_at: null,
    lines: [{ description: long('Line'), seconds: 7200, rate_cents: 6000, amount_cents: 12000 }],
    notes: long('Notes'), user_name: long('User'), user_login: long('login'), user_details: long('Address'),
  });
  return withApp(
    {
      settings: done,
      session: { business_id: TEAM, workspaces: [{ id: TEAM, name: long('Workspace'), kind: 'team', role: 'admin' }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
        await model.install(h.service);
      },
    },
    async (h) => {
      await h.page.getByRole('button', { name: 'Tasks', exact: true }).click();
      await h.page.locator('tr[data-task]').first().waitFor();
      await h.page.getByLabel('Show team tasks').check();
      await h.page.locator('tr[data-entry]').first().waitFor();
      await fitsAtBothSizes(h, 'tasks');
      assert.deepEqual(await bidiFaults(h), []);

      await h.page.getByRole('button', { name: 'Log time' }).click();
      await fitsAtBothSizes(h, 'log-time', '.vemto-dlg');
      await h.page.locator('.vemto-dlg').getByRole('button', { name: 'Cancel' }).last().click();

      await h.page.getByRole('button', { name: 'Invoices' }).click();
      await h.page.locator('tr[data-invoice]').first().waitFor();
      await fitsAtBothSizes(h, 'invoices');
      await h.page.locator('tr[data-invoice]').first().getByRole('button').first().click();
      await h.page.locator('.vm-invoice').waitFor();
      await fitsAtBothSizes(h, 'invoice');
    },
  );
});

test('Hostile.AdminScreensKeepLongNamesInTheirColumnsAndShowAnOddNumberAsADash', { timeout }, () => {
  const ANN = '3a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4e';
  const seed = (model) => {
    model.addBusiness(RLO, {
      id: ACME,
      roster: [
        { id: ANN, display_name: long('Ann'), email: `${long('ann')}@example.com`, last_seen: now() - 60, active_today_s: 7 },
        { display_name: RLO, username: RLO, active_today_s: 3600, focus_pct_today: 50 },
      ],
    });
    model.addTeam(ACME, long('Team'), [ANN]);
    const apps = [long('App'), RLO];
    model.setReports(ANN, {
      samples: apps.map((app_name, i) => ({ ts: now() - 3600 + i * 600, app_name, window_title: long('Window'), duration_s: 540 })),
      breakdown: apps.map((app_name) => ({ app_name, duration_s: 540 })),
      visits: [{ ts: now() - 600, url: `https://${long('site')}.example/${long('path')}`, page_title: long('Page'), browser: long('Browser'), duration_s: 120 }],
    });
  };
  return withAdmin({}, seed, async (h, model) => {
    // One number beyond what the page can hold: the roster still loads, with a dash for it.
    const body = JSON.stringify({ employees: model.roster(ACME) }).replace('"active_today_s":7,', '"active_today_s":1e21,');
    model.fail('GET', /^\/v1\/reports\/employees$/, { status: 200, body, content_type: 'application/json' }, { times: 50 });
    await openScreen(h, 'Team overview');
    const rows = h.page.locator('.vm-adminboard__table tbody tr');
    await rows.nth(1).waitFor();
    assert.equal(await rows.first().locator('td').nth(3).innerText(), '—');
    assert.equal(await rows.nth(1).locator('td').nth(3).innerText(), '1:00');
    assert.equal(await h.page.getByRole('alert').count(), 0);
    await fitsAtBothSizes(h, 'overview');
    assert.deepEqual(await bidiFaults(h), []);

    await openScreen(h, 'Members');
    await rows.nth(1).waitFor();
    await fitsAtBothSizes(h, 'members');
    assert.deepEqual(await bidiFaults(h), []);

    await openScreen(h, 'Teams');
    await h.page.locator('main tbody tr').first().waitFor();
    await fitsAtBothSizes(h, 'teams');
    await h.page.getByRole('button', { name: /^Edit/ }).first().click();
    await fitsAtBothSizes(h, 'team-editor', '[role="dialog"]');
    await h.page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).last().click();

    await openScreen(h, 'Members');
    await rows.first().getByRole('button', { name: 'View' }).click();
    await h.page.locator('.vm-empdetail').waitFor();
    await h.page.locator('.vm-empact-appbar').first().waitFor();
    await fitsAtBothSizes(h, 'detail');
    // The breadcrumb stays one line at 880 × 600: the long name is cut, "Team overview" is whole.
    const normal = h.page.viewportSize();
    await h.page.setViewportSize(SMALL);
    const crumb = await h.page.locator('.vm-empdetail__crumb').evaluate((el) => Math.round(el.getBoundingClientRect().height));
    await h.page.setViewportSize(normal);
    assert.ok(crumb < 24, `breadcrumb ${crumb} px tall`);
    await h.page.getByRole('tab', { name: /Browser/ }).click();
    await h.page.locator('.vm-empbrowser tbody tr').first().waitFor();
    await fitsAtBothSizes(h, 'detail-browser');
  });
});

test('Hostile.BillingScreensKeepLongNamesInTheirColumns', { timeout }, () =>
  withBilling(
    (b) => {
      b.members = [member('ann', long('Ann')), member('rlo', RLO, 'owner')];
      b.members[0].login = `${long('login')}@acme.test`;
      b.projects = [project('web', long('Project')), project('rlo', RLO, { restricted: true, member_ids: ['ann'] })];
      b.tasks = [
        { id: 't1', title: long('Task'), project_id: 'web', assignee_id: 'ann', logged_s: 3900, status: 'open' },
        { id: 't2', title: RLO, project_id: 'rlo', assignee_id: 'rlo', logged_s: 60, status: 'open' },
      ];
    },
    async (h) => {
      await openBilling(h, 'Tasks & time');
      await h.page.locator('tbody tr').nth(1).waitFor();
      await fitsAtBothSizes(h, 'billing-tasks');
      await h.page.locator('tbody tr').first().getByRole('button', { name: /^Edit/ }).click();
      await fitsAtBothSizes(h, 'billing-task-dialog', '.vemto-dlg');
      await h.page.locator('.vemto-dlg').getByRole('button', { name: 'Cancel' }).last().click();
      await openBilling(h, 'Projects');
      await h.page.locator('tbody tr').nth(1).waitFor();
      await fitsAtBothSizes(h, 'billing-projects');
      await openBilling(h, 'Rates');
      await h.page.locator('tbody tr').first().waitFor();
      await fitsAtBothSizes(h, 'billing-rates');
    },
  ));

test('Hostile.PersonalScreensKeepLongApplicationsAndSitesInTheirColumns', { timeout }, () => {
  const ts = Math.floor(Date.now() / 1000) - 3600;
  return withApp(
    {
      settings: PERSONAL,
      seed: {
        capture: null,
        activity: [0, 1, 2].map((i) => ({ ts: ts + i * 60, app_name: i === 2 ? RLO : long(`App${i}`), window_title: long('Window'), pid: 1, duration_s: 60 })),
        visits: [{ ts, url: `https://${long('site')}.example/${long('path')}`, page_title: long('Page'), browser: 'Chrome', duration_s: 120 }],
      },
    },
    async (h) => {
      await h.page.locator('.vemto-stat').first().waitFor();
      await fitsAtBothSizes(h, 'dashboard');
      await openPersonal(h, 'Browser');
      await h.page.locator('main tbody tr').first().waitFor();
      await fitsAtBothSizes(h, 'browser');
    },
  );
});

test('Hostile.ATaskIdThatIsNoUuidSaysWhyTheTimerDidNotStart', { timeout }, () => {
  const model = new WorkModel({ businessId: TEAM });
  model.task('Imported', { id: 'legacy-42' });
  return withApp(
    {
      settings: done,
      session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'employee' }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, {
          managed: true, kind: 'team', screenshot_interval_s: 300,
          require_screenshots: false, require_activity_counts: false, require_browser_urls: false,
        });
        await model.install(h.service);
      },
    },
    async (h) => {
      await h.page.locator('.vm-timer select').selectOption({ label: 'Imported' });
      await h.page.locator('.vm-timer').getByRole('button', { name: 'Start' }).click();
      const start = await h.bridge.waitForCall('start_task_capture');
      assert.equal(start.error, 'invalid task ID');
      await h.page.getByText('Can’t start the timer: this task’s ID from the workspace isn’t valid.', { exact: false }).waitFor();
      assert.equal(await h.page.locator('dialog.timer-capture-gate').count(), 0);
      assert.equal(await h.page.locator('.vm-timer.is-running').count(), 0);
    },
  );
});

test('Hostile.AMessageWithLongWordsStaysInsideItsCard', { timeout }, () => {
  const HOME = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0d02';
  const options = [{ value: 'a', label: long('Option') }, { value: 'b', label: RLO }];
  return withApp(
    {
      settings: done,
      session: { business_id: HOME, workspaces: [{ id: HOME, name: 'Home', kind: 'family', role: 'employee' }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: true });
        await h.service.json('GET', '/v1/messages', 200, {
          messages: [
            {
              id: 'm1', kind: 'survey', title: long('Title'), body: `${long('Body')}\n\n${RLO} and more`, repeat_days: 3,
              fields: [
                { id: 'pick', label: long('Label'), type: 'select', options },
                { id: 'one', label: RLO, type: 'radio', options },
                { id: 'many', label: 'Many', type: 'checkbox', options },
              ],
            },
          ],
        });
        await h.service.json('POST', { prefix: '/v1/messages/' }, 200, {});
      },
    },
    async (h) => {
      await h.page.locator('.msg-card .msg-title').waitFor();
      await fitsAtBothSizes(h, 'message', '.msg-card');
    },
  );
});
