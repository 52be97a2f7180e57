// Tasks and Invoices against the real binary and a work-service model: create a task, log, edit
// and delete time, mark a task done; the invoice tiles, a delayed stale preview, a draft created,
// viewed and sent, another deleted; my details saved and the context reloaded. The model answers
// deletes 204 without a body, as the service does.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { saidDone } from './done_support.mjs';
import { withApp } from './support/harness.mjs';
import { WorkModel } from './support/work_model.mjs';

const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b6d';
const timeout = 180_000;
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const today = () => new Date().toISOString().slice(0, 10);

function start(role, seed, body, extra = {}) {
  const model = new WorkModel({ businessId: TEAM, role });
  seed(model);
  return withApp(
    {
      settings: done,
      session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
        await model.install(h.service);
      },
      ...extra,
    },
    (h) => body(h, model),
  );
}

const dialog = (h) => h.page.locator('.vemto-dlg');
const draft = (id, number) => ({
  id,
  number,
  period_from: '2026-03-01',
  period_to: '2026-03-31',
  issue_date: '2026-04-01',
  due_date: '2999-04-15',
  status: 'draft',
  currency: 'USD',
  lines: [],
  subtotal_cents: 0,
  tax_bp: 0,
  tax_cents: 0,
  total_cents: 0,
  notes: '',
  paid_at: null,
});

test('Work.TasksCreateLogEditDeleteAndDone', { timeout }, () =>
  start(
    'employee',
    (m) => {
      m.ctx.projects = [{ id: 'p-web', name: 'Web' }];
      m.task('Homepage', { project_id: 'p-web', project_name: 'Web', logged_s: 5400 });
      m.task('Logo', { assignee_id: 'someone-else', assignee_name: 'Bo', created_by: 'someone-else' });
    },
    async (h, model) => {
      await h.page.locator('tr[data-task]').first().waitFor();
      assert.deepEqual(await h.page.locator('tr[data-task] td:first-child').allInnerTexts(), ['Homepage']);
      await h.page.getByLabel('Show team tasks').check();
      assert.equal(await h.page.locator('tr[data-task]').count(), 2);
      // Back to the box by keyboard: the design's focus ring, not the browser's.
      await h.page.keyboard.press('Shift+Tab');
      await h.page.keyboard.press('Tab');
      const ring = await h.page.getByLabel('Show team tasks').evaluate((box) => {
        const style = getComputedStyle(box);
        return [document.activeElement === box, `${style.outlineStyle} ${style.outlineWidth} ${style.outlineOffset}`];
      });
      assert.deepEqual(ring, [true, 'solid 2px 2px']);
      await h.screenshot('work-tasks-idle');

      await h.page.getByRole('button', { name: 'New task' }).click();
      await dialog(h).locator('input').fill('Pricing page');
      await dialog(h).getByRole('button', { name: 'Create' }).click();
      await dialog(h).waitFor({ state: 'detached' });
      const created = model.ctx.tasks.find((t) => t.title === 'Pricing page');
      assert.equal(created.project_id, 'p-web');
      await h.page.waitForFunction((id) => document.querySelector('.vm-timer select')?.value === id, created.id);

      await h.page.getByRole('button', { name: 'Log time' }).click();
      await dialog(h).locator('select').selectOption({ label: 'Web · Pricing page' });
      await dialog(h).getByPlaceholder('1:30').fill('1,5');
      await dialog(h).getByPlaceholder('What did you work on?').fill('first draft');
      await dialog(h).getByRole('button', { name: 'Save' }).click();
      await dialog(h).waitFor({ state: 'detached' });
      const row = h.page.locator('tr[data-entry]');
      await row.first().waitFor();
      assert.deepEqual(model.entries.map((e) => [e.duration_s, e.note, e.day]), [[5400, 'first draft', today()]]);
      assert.match(await h.page.locator('.vm-task-head .muted').innerText(), /Today 1h 30m · This week 1h 30m/);

      await row.getByRole('button', { name: 'Edit' }).click();
      assert.equal(await dialog(h).getByPlaceholder('1:30').inputValue(), '1:30');
      await dialog(h).getByPlaceholder('1:30').fill('25');
      await dialog(h).getByRole('button', { name: 'Save' }).click();
      await dialog(h).getByText('Enter a duration like 1:30, 1.5 or 90m (up to 24 hours).').waitFor();
      await dialog(h).getByPlaceholder('1:30').fill('45m');
      await dialog(h).getByRole('button', { name: 'Save' }).click();
      await dialog(h).waitFor({ state: 'detached' });
      await h.page.getByText('Today 45m · This week 45m').waitFor();

      await row.getByRole('button', { name: 'Edit' }).click();
      await dialog(h).getByRole('button', { name: 'Delete' }).click();
      await h.page.getByRole('dialog', { name: 'Delete this time entry?' }).getByRole('button', { name: 'Delete' }).click();
      await dialog(h).waitFor({ state: 'detached' });
      await h.page.getByText('No time logged this week yet.').waitFor();
      assert.deepEqual(model.entries, []);
      await saidDone(h, 'Time entry deleted.');
      await h.screenshot('work-entry-deleted');

      await h.page.locator(`tr[data-task="${created.id}"]`).getByRole('button', { name: 'Done' }).click();
      await h.page.locator(`tr[data-task="${created.id}"]`).waitFor({ state: 'detached' });
      assert.equal(created.status, 'done');
    },
  ));

test('Work.InvoicesTilesAStalePreviewACreatedDraftViewedAndSent', { timeout }, () =>
  start(
    'admin',
    (m) => {
      m.ctx.billing = { business_name: 'Acme', currency: 'USD', rate_cents: 6000, rate_currency: 'USD', my_details: null };
      const task = m.task('Homepage');
      m.entries.push({ id: 'e-1', day: today(), task_id: task.id, task_title: 'Homepage', duration_s: 5400, source: 'timer', invoice_id: null, note: '' });
      m.invoices.push(
        { id: 'i-1', number: 'INV-0001', period_from: '2026-01-01', period_to: '2026-01-31', due_date: '2026-02-14', total_cents: 120000, currency: 'EUR', status: 'sent', paid_at: null },
        { id: 'i-2', number: 'INV-0002', period_from: '2026-02-01', period_to: '2026-02-28', due_date: '2999-03-14', total_cents: 4550, currency: 'USD', status: 'sent', paid_at: null },
      );
    },
    async (h, model) => {
      await h.page.getByRole('button', { name: 'Invoices' }).click();
      await h.page.locator('tr[data-invoice]').first().waitFor();
      assert.deepEqual(await h.page.locator('.vemto-stat__value').allInnerTexts(), ['$60.00', '€1,200.00 · $45.50', '$0.00', '0']);
      assert.deepEqual(await h.page.locator('tr[data-invoice] .pill').allInnerTexts(), ['Overdue', 'Sent']);
      await h.screenshot('work-invoices-list');

      model.delayNext('POST', 'invoices/preview', 1500);
      await h.page.getByRole('button', { name: 'New invoice' }).click();
      await dialog(h).getByPlaceholder('0').fill('7,5');
      await dialog(h).locator('tbody tr').last().getByText('$96.75').waitFor();
      // The delayed answer for the first inputs arrives last and must stay unused.
      const firstPreview = () =>
        h.bridge.callsOf('work_request').find((c) => c.args.path === '/v1/work/invoices/preview' && c.args.body.tax_bp === 0);
      while (!firstPreview()?.done) await new Promise((r) => setTimeout(r, 50));
      await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.equal(await dialog(h).locator('tbody tr').last().innerText(), 'Total due\t1:30\t$96.75');
      await h.screenshot('work-invoice-new');
      await dialog(h).getByRole('button', { name: 'Create draft' }).click();
      await h.page.getByText('Still a draft. Send it to the owner when it looks right.').waitFor();
      assert.equal(model.invoices.at(-1).tax_bp, 750);
      assert.match(await h.page.locator('.vm-invoice__addr').last().innerText(), /Acme\nAcme Ltd\nTax no\. 123/);
      await h.screenshot('work-invoice-view');

      await h.page.getByRole('button', { name: 'Send to the owner' }).click();
      await h.page.getByRole('dialog', { name: 'Submit this invoice?' }).getByRole('button', { name: 'Submit' }).click();
      await h.page.getByText('Still a draft.').waitFor({ state: 'detached' });
      assert.equal(model.invoices.at(-1).status, 'sent');
      await saidDone(h, 'Invoice submitted.');
      model.invoices.push(draft('i-9', 'INV-0009'));
      const back = h.page.getByRole('button', { name: 'Back to invoices' });
      assert.equal(await back.locator('svg').count(), 1, 'the back link has its arrow');
      await back.click();
      await h.page.locator('tr[data-invoice]').nth(3).waitFor();

      // A draft deleted (answered 204) leaves the list, and the screen says so.
      await h.page.locator('tr[data-invoice="i-9"]').getByRole('button').click();
      await h.page.getByText('Still a draft.').waitFor();
      await h.page.locator('.vm-task-head').getByRole('button', { name: 'Delete' }).click();
      await h.page.getByRole('dialog', { name: 'Delete this draft?' }).getByRole('button', { name: 'Delete' }).click();
      await h.page.locator('tr[data-invoice]').nth(2).waitFor();
      assert.equal(await h.page.locator('tr[data-invoice="i-9"]').count(), 0);
      assert.equal(model.invoices.some((i) => i.id === 'i-9'), false);
      await saidDone(h, 'Draft deleted.');
      await h.screenshot('work-draft-deleted');

      await h.page.getByRole('button', { name: 'My details' }).click();
      await dialog(h).locator('textarea').fill('Ana Example\nIBAN 0000');
      await dialog(h).getByRole('button', { name: 'Save' }).click();
      await dialog(h).waitFor({ state: 'detached' });
      assert.equal(model.ctx.billing.my_details, 'Ana Example\nIBAN 0000');
      await h.page.getByRole('button', { name: 'My details' }).click();
      await h.page.waitForFunction(() => document.querySelector('.vemto-dlg textarea')?.value === 'Ana Example\nIBAN 0000');
    },
  ));
