// Every dialog by keys alone, against the real binary: opened with Enter, the focus moves in,
// the page behind is inert, Tab and Shift+Tab go round inside, Escape cancels (not while saving)
// and the focus goes back to the opener; New task created with Enter hands the focus back too.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, USER_ID, now, openScreen as openAdmin, withAdmin } from './admin_support.mjs';
import { member, project, openScreen as openBilling, withBilling } from './support/billing_app.mjs';
import { withApp } from './support/harness.mjs';
import { WorkModel } from './support/work_model.mjs';
import { focusComesTo, hasFocus, paleDialogButtons, walkDialog } from './keyboard_support.mjs';
import { start as withTimer } from './work_timer_support.mjs';

const timeout = 180_000;
const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b6f';
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const ANN = '5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c11';

function withWork(body) {
  const model = new WorkModel({ businessId: TEAM, role: 'admin' });
  model.ctx.projects = [{ id: 'p-web', name: 'Web' }];
  model.ctx.billing = { business_name: 'Acme', currency: 'USD', rate_cents: 6000, rate_currency: 'USD', my_details: '' };
  const task = model.task('Homepage', { project_id: 'p-web', project_name: 'Web', logged_s: 5400 });
  const day = new Date().toISOString().slice(0, 10);
  model.entries.push({ id: 'e-1', day, task_id: task.id, task_title: task.title, project_name: 'Web', duration_s: 5400, source: 'manual', invoice_id: null, note: '' });
  return withApp(
    {
      settings: done,
      session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'admin' }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
        await model.install(h.service);
      },
    },
    (h) => body(h, model),
  );
}

async function openTasks(h) {
  await h.page.getByRole('button', { name: 'Tasks', exact: true }).click();
  await h.page.locator('tr[data-entry]').first().waitFor();
}

test('KeyboardDialogs.TasksAndInvoices', { timeout }, () =>
  withWork(async (h) => {
    await openTasks(h);
    const page = h.page;
    const rows = [
      ['New task', page.getByRole('button', { name: 'New task' })],
      ['Log time', page.getByRole('button', { name: 'Log time' })],
      ['Edit time', page.locator('tr[data-entry]').first().getByRole('button', { name: 'Edit' })],
    ];
    for (const [name, opener] of rows) await walkDialog(h, name, opener);
    // Delete asks first; the focused Cancel reads as a button, not as a disabled one.
    await rows[2][1].click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    const ask = page.getByRole('dialog', { name: 'Delete this time entry?' });
    await ask.waitFor();
    assert.ok(await hasFocus(ask.getByRole('button', { name: 'Cancel' })), 'Cancel has the focus');
    assert.deepEqual(await paleDialogButtons(h), []);
    await h.screenshot('keyboard-confirm-delete-entry');
    await page.keyboard.press('Escape');
    await ask.waitFor({ state: 'detached' });
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await h.page.getByRole('button', { name: 'Invoices' }).click();
    await h.page.getByText('No invoices yet').or(h.page.locator('tr[data-invoice]')).first().waitFor();
    for (const name of ['New invoice', 'My details']) await walkDialog(h, name, page.getByRole('button', { name }));
  }));

test('KeyboardDialogs.NewTaskByEnterHandsTheFocusBackAndEscapeWaitsForTheSave', { timeout }, () =>
  withWork(async (h, model) => {
    await openTasks(h);
    const opener = h.page.getByRole('button', { name: 'New task' });
    const dialog = h.page.getByRole('dialog');
    await opener.focus();
    await h.page.keyboard.press('Enter');
    await dialog.waitFor();
    // The first field has the focus: typing goes there, Enter creates.
    await h.page.keyboard.type('Pricing page');
    model.delayNext('POST', 'tasks', 1500);
    await h.page.keyboard.press('Enter');
    await dialog.getByRole('button', { name: 'Saving…' }).waitFor();
    await h.page.keyboard.press('Escape');
    assert.equal(await dialog.count(), 1, 'Escape closed the dialog while it saved');
    await dialog.waitFor({ state: 'detached' });
    assert.ok(model.ctx.tasks.some((t) => t.title === 'Pricing page'));
    await focusComesTo(opener, 'the focus is not back on New task');
    await h.screenshot('keyboard-new-task-focus-back');
  }));

test('KeyboardDialogs.Administration', { timeout }, () =>
  withAdmin(
    {},
    (model) => {
      model.addBusiness('Acme Studio', {
        id: ACME,
        roster: [
          { id: USER_ID, display_name: 'Olivia Owner', role: 'owner', email: 'owner@example.com' },
          { id: ANN, display_name: 'Ann Lee', email: 'ann@example.com', username: 'ann_lee' },
        ],
      });
      model.addTeam(ACME, 'zeta', [ANN]);
      model.setReports(ANN, { screenshots: [{ ts: now() - 120 }, { ts: now() - 60 }] });
    },
    async (h) => {
      const page = h.page;
      await openAdmin(h, 'Team overview');
      const ann = page.locator('.vm-adminboard__table tbody tr').filter({ hasText: /ann lee/i });
      await walkDialog(h, 'Edit member', ann.getByRole('button', { name: 'Edit' }));
      await openAdmin(h, 'Members');
      await walkDialog(h, 'Add member', page.getByRole('button', { name: 'Add member' }));
      await openAdmin(h, 'Teams');
      await walkDialog(h, 'Create team', page.getByRole('button', { name: 'Create team' }));
      await walkDialog(h, 'Edit team', page.getByRole('button', { name: 'Edit · zeta' }));
      // The screenshot viewer, opened from a tile of the member's detail.
      await openAdmin(h, 'Team overview');
      await ann.getByRole('button', { name: 'View' }).click();
      await page.getByRole('tab', { name: 'Screenshots' }).click();
      const tile = page.locator('.vm-shot--clickable').first();
      await tile.waitFor();
      await walkDialog(h, 'Screenshot viewer', tile);
    },
  ));

test('KeyboardDialogs.Billing', { timeout }, () =>
  withBilling(
    (b) => {
      b.members = [member('ann', 'Ann Lee')];
      b.projects = [project('web', 'Web')];
      b.tasks = [{ id: 't1', title: 'Homepage', project_id: 'web', assignee_id: 'ann', logged_s: 3900, status: 'open' }];
    },
    async (h) => {
      const page = h.page;
      await openBilling(h, 'Tasks & time');
      await page.locator('tbody tr').first().waitFor();
      await walkDialog(h, 'Billing task', page.getByRole('button', { name: 'New task' }));
      await walkDialog(h, 'Edit billing task', page.locator('tbody tr').first().getByRole('button', { name: /^Edit/ }));
      await openBilling(h, 'Projects');
      await walkDialog(h, 'New project', page.getByRole('button', { name: 'New project' }));
      await openBilling(h, 'Rates');
      await walkDialog(h, 'Rate', page.getByRole('row', { name: /Ann Lee/ }).getByRole('button', { name: 'Set rate' }));
    },
  ));

test('KeyboardDialogs.SkipList', { timeout }, () =>
  withApp({ settings: { local_only: true, ...done, screenshot_mode: 'privacy', screenshot_skip_apps: ['Scribble'] } }, async (h) => {
    await h.page.getByRole('button', { name: 'Settings', exact: true }).click();
    const manage = h.page.getByRole('button', { name: 'Manage…' });
    await walkDialog(h, 'Skip list', manage);
    await h.screenshot('keyboard-skip-list');
  }));

test('KeyboardDialogs.TimerGate', { timeout }, () =>
  withTimer({ policy: { require_screenshots: true } }, async (h) => {
    const select = h.page.locator('.vm-timer select');
    await select.waitFor();
    await select.selectOption({ label: 'Homepage' });
    await walkDialog(h, 'Timer gate', h.page.locator('.vm-timer').getByRole('button', { name: 'Start' }));
  }));
