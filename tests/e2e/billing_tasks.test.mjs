// Tasks & time against the real binary and the billing model: filters, the task dialog under
// restricted projects, deleting only without logged time, and the task detail.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { saidDone } from './done_support.mjs';
import { answered, dialog, member, openScreen, tableRows, timeout, withBilling, project } from './support/billing_app.mjs';
import { solidPng } from './support/png.mjs';
const task = (id, title, patch = {}) => ({ id, title, project_id: null, assignee_id: null, logged_s: 0, status: 'open', ...patch });

const seeded = (b) => {
  b.members = [member('ann', 'Ann Lee'), member('own', 'Olga Owner', 'owner'), member('bob', 'Bob Stone')];
  b.projects = [
    project('old', 'Legacy', { archived: true }),
    project('web', 'Website'),
    project('sec', 'Security audit', { restricted: true, member_ids: ['ann'] }),
  ];
  b.tasks = [
    task('t1', 'Homepage', { project_id: 'web', assignee_id: 'ann', logged_s: 3900 }),
    task('t2', 'Invoices page', { assignee_id: 'bob', status: 'done', logged_s: 2700 }),
    task('t3', 'Pen test', { project_id: 'sec', logged_s: 0 }),
    task('t4', 'Port the old app', { project_id: 'old', assignee_id: 'bob', logged_s: 59 }),
  ];
};

const SHOTS = [0, 1, 2].map((i) => ({
  client_uuid: `0b6c6a4e-1d2f-4a3b-9c8d-7e6f5a4b3c2${i}`,
  ts: Date.UTC(2026, 2, 9, 9, i * 5) / 1000,
  width: 1280,
  height: 800,
  display_id: i,
  byte_size: 48_000,
}));

const select = (h, name) => h.page.locator('.vm-task-filters').getByLabel(name);
const titles = async (h) => (await tableRows(h)).map((row) => row[0]);

test('BillingTasks.FiltersNarrowTheListButNotTheOpenCount', { timeout }, () =>
  withBilling(seeded, async (h) => {
    await openScreen(h, 'Tasks & time');
    await h.page.locator('tbody tr').first().waitFor();
    assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Acme · 3 open');
    assert.deepEqual(await tableRows(h), [
      ['Homepage', 'Website', 'Ann Lee', '1h 05m', 'Open', 'View\nEdit'],
      ['Pen test', 'Security audit', 'Unassigned', '0m', 'Open', 'View\nEdit'],
      ['Port the old app', 'Legacy', 'Bob Stone', '0m', 'Open', 'View\nEdit'],
    ]);
    assert.deepEqual(await select(h, 'Project').locator('option').allInnerTexts(), [
      'All projects',
      'No project',
      'Legacy',
      'Website',
      'Security audit',
    ]);
    await h.screenshot('billing-tasks');

    await select(h, 'Status').selectOption({ label: 'All tasks' });
    await select(h, 'Project').selectOption({ label: 'No project' });
    assert.deepEqual(await titles(h), ['Invoices page']);
    await select(h, 'Project').selectOption({ label: 'All projects' });
    await select(h, 'Assignee').selectOption({ label: 'Unassigned' });
    assert.deepEqual(await titles(h), ['Pen test']);
    await select(h, 'Assignee').selectOption({ label: 'Bob Stone' });
    await select(h, 'Status').selectOption({ label: 'Done' });
    assert.deepEqual(await tableRows(h), [['Invoices page', 'No project', 'Bob Stone', '45m', 'Done', 'View\nEdit']]);
    await select(h, 'Project').selectOption({ label: 'Website' });
    assert.equal(await h.page.getByText('No tasks match these filters.').count(), 1);
    assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Acme · 3 open');
  }));

test('BillingTasks.ANewTaskStartsOnTheFirstOpenProjectWithTheOwnerAndRespectsRestrictedProjects', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Tasks & time');
    await h.page.getByRole('button', { name: 'New task' }).click();
    const dlg = dialog(h);
    assert.equal(await dlg.getByLabel('Project').inputValue(), 'web');
    assert.equal(await dlg.getByLabel('Assignee').inputValue(), 'own');
    assert.deepEqual(await dlg.getByLabel('Project').locator('option').allInnerTexts(), ['No project', 'Website', 'Security audit']);
    assert.equal(await dlg.getByLabel('Status').count(), 0);
    assert.equal(await dlg.getByRole('button', { name: 'Delete' }).count(), 0);

    await dlg.getByLabel('Assignee').selectOption('bob');
    await dlg.getByLabel('Project').selectOption('sec');
    assert.equal(await dlg.getByLabel('Assignee').inputValue(), '');
    assert.deepEqual(await dlg.getByLabel('Assignee').locator('option').allInnerTexts(), ['Unassigned', 'Ann Lee', 'Olga Owner']);
    assert.match(await dlg.innerText(), /Only people on this project are listed\./);
    await dlg.getByLabel('Assignee').selectOption('ann');
    await dlg.getByRole('button', { name: 'Save' }).click();
    assert.equal(await dlg.getByRole('alert').innerText(), 'Give the task a title.');
    await dlg.getByLabel('Task').fill('Threat model');
    await h.screenshot('billing-task-dialog-new');
    await dlg.getByRole('button', { name: 'Save' }).click();
    await dlg.waitFor({ state: 'detached' });
    assert.deepEqual(model.requestsOf('POST', 'tasks')[0].body, {
      project_id: 'sec',
      title: 'Threat model',
      status: 'open',
      assignee_id: 'ann',
    });
    await h.page.getByRole('cell', { name: 'Threat model', exact: true }).waitFor();
    assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Acme · 4 open');
  }));

test('BillingTasks.EditingKeepsTheSavedAssigneeAndDeletesOnlyWithoutLoggedTime', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Tasks & time');
    const edit = (title) => h.page.getByRole('row', { name: new RegExp(title) }).getByRole('button', { name: 'Edit' });

    // An archived project stays on offer for the task already on it; its saved assignee stays
    // even under a restricted project.
    await edit('Port the old app').click();
    let dlg = dialog(h);
    assert.equal(await dlg.getByLabel('Project').inputValue(), 'old');
    assert.equal(await dlg.getByRole('button', { name: 'Delete' }).count(), 0);
    await dlg.getByLabel('Project').selectOption('sec');
    assert.equal(await dlg.getByLabel('Assignee').inputValue(), 'bob');
    await dlg.getByLabel('Project').selectOption('');
    await dlg.getByLabel('Assignee').selectOption('');
    await dlg.getByLabel('Status').selectOption('done');
    await h.screenshot('billing-task-dialog-edit');
    await dlg.getByRole('button', { name: 'Save' }).click();
    await dlg.waitFor({ state: 'detached' });
    assert.deepEqual(model.requestsOf('PUT', 'tasks/t4')[0].body, {
      id: 't4',
      project_id: '',
      title: 'Port the old app',
      status: 'done',
      assignee_id: null,
    });

    // Delete asks in the app's own dialog: its consequence, Cancel first, Escape cancels and the
    // focus goes back to Delete; only its own Delete deletes.
    await edit('Pen test').click();
    dlg = h.page.getByRole('dialog', { name: 'Edit task' });
    const deleteTask = dlg.getByRole('button', { name: 'Delete' });
    const ask = h.page.getByRole('dialog', { name: 'Delete this task?' });
    await deleteTask.focus();
    await h.page.keyboard.press('Enter');
    await ask.waitFor();
    assert.equal(await ask.getAttribute('aria-modal'), 'true');
    assert.equal(await ask.locator('p').innerText(), 'The task is deleted from the workspace for everyone. This cannot be undone.');
    assert.deepEqual(await ask.getByRole('button').allInnerTexts(), ['Cancel', 'Delete']);
    assert.equal(await ask.getByRole('button', { name: 'Cancel' }).evaluate((el) => el === document.activeElement), true);
    await h.screenshot('billing-task-confirm-delete');
    await h.page.setViewportSize({ width: 880, height: 600 });
    await h.screenshot('billing-task-confirm-delete-880x600');
    await h.page.keyboard.press('Escape');
    await ask.waitFor({ state: 'detached' });
    assert.equal(await deleteTask.evaluate((el) => el === document.activeElement), true, 'the focus is back on Delete');
    assert.equal(await dlg.count(), 1, 'Escape closed only the question');
    assert.equal(model.requestsOf('DELETE', 'tasks/t3').length, 0);
    await h.page.keyboard.press('Enter');
    await ask.getByRole('button', { name: 'Delete' }).click();
    await dlg.waitFor({ state: 'detached' });
    assert.equal(model.requestsOf('DELETE', 'tasks/t3').length, 1);
    // The service answered 204 without a body: the task is gone and the screen says it is done.
    await h.page.getByRole('cell', { name: 'Pen test', exact: true }).waitFor({ state: 'detached' });
    await saidDone(h, 'Task deleted.');
  }));

test('BillingTasks.TheDetailShowsFiguresPerMemberAndEveryEntry', { timeout }, () =>
  withBilling(
    (b) => {
      seeded(b);
      b.details.t1 = {
        stats: [
          { user_id: 'ann', user_name: 'Ann Lee', seconds: 3000, keystrokes: 120, keystrokes_day: 480, shots: 4 },
          { user_id: 'bob', user_name: '<b>Bob</b>', seconds: 900, keystrokes: 0, keystrokes_day: 0, shots: 0 },
        ],
        shot_total: 4,
        screenshots: SHOTS,
        entries: [
          {
            id: 'e1',
            day: '2026-03-09',
            user_name: 'Ann Lee',
            note: 'Hero block\nand footer',
            duration_s: 3000,
            started_at: '2026-03-09T09:05:00.000Z',
            ended_at: '2026-03-09T09:55:00.000Z',
            invoice_number: 'INV-0007',
          },
          { id: 'e2', day: '2026-03-10', user_name: 'Bob', note: '', duration_s: 900, started_at: '2026-03-10T13:00:00.000Z' },
          { id: 'e3', day: '2026-03-11', user_name: 'Bob', note: '<img src=x onerror=alert(1)>', duration_s: 60 },
        ],
      };
    },
    async (h, model) => {
      await openScreen(h, 'Tasks & time');
      await h.page.getByRole('row', { name: /Homepage/ }).getByRole('button', { name: 'View' }).click();
      await h.page.locator('.vemto-stat').first().waitFor();
      assert.equal(await h.page.locator('.vm-adminboard__title').innerText(), 'Homepage');
      assert.equal(await h.page.locator('.vm-billing__facts').innerText(), 'Website · Ann Lee · Open');
      assert.deepEqual(
        await h.page.locator('.vemto-stat').evaluateAll((tiles) =>
          tiles.map((t) => [t.querySelector('.vemto-stat__value').textContent, t.querySelector('.vemto-stat__sub').textContent]),
        ),
        [
          ['1h 05m', '2 people'],
          ['25%', 'of their typing those days'],
          ['4', 'while the timer ran'],
          ['3', 'timer and manual'],
        ],
      );
      const [byMember, entries] = [h.page.locator('.vm-tbl').nth(0), h.page.locator('.vm-tbl').nth(1)];
      assert.deepEqual(await tableRows(h, byMember), [
        ['Ann Lee', '50m', '25%\n120 keystrokes', '4'],
        ['<b>Bob</b>', '15m', '—\n0 keystrokes', '0'],
      ]);
      assert.deepEqual(await tableRows(h, entries), [
        ['2026-03-09', 'Ann Lee\nHero block\nand footer', '50m', '09:05–09:55', 'INV-0007'],
        ['2026-03-10', 'Bob', '15m', '13:00', '—'],
        ['2026-03-11', 'Bob\n<img src=x onerror=alert(1)>', '1m', 'Manual', '—'],
      ]);
      assert.equal(await h.page.locator('.vm-billing img, .vm-billing b').count(), 0);
      assert.equal(model.requestsOf('GET', 'tasks/t1/detail')[0].query.tz, '0');
      await h.screenshot('billing-task-detail');

      // The screenshots of the task in the employee report's grid, without "Load more".
      const tiles = h.page.locator('.vm-shot');
      assert.equal(await tiles.count(), 3);
      assert.equal(await h.page.getByRole('button', { name: 'Load more' }).count(), 0);
      await tiles.last().scrollIntoViewIfNeeded();
      await tiles.locator('img').nth(2).waitFor();
      await h.screenshot('billing-task-detail-screenshots');
      await tiles.nth(1).click();
      const viewer = h.page.locator('.vm-lightbox');
      await viewer.locator('img').waitFor();
      assert.match(await viewer.innerText(), /2 \/ 3 · 09:05:00 · 1280×800 · Display 1/);
      await h.screenshot('billing-task-detail-viewer');
      await h.page.keyboard.press('Escape');
      await viewer.waitFor({ state: 'detached' });

      await h.page.getByRole('button', { name: 'All tasks' }).click();
      await h.page.getByRole('button', { name: 'New task' }).waitFor();
    },
    {
      prepare: (h) =>
        h.service.respond('GET', { prefix: '/v1/screenshots/' }, {
          status: 200,
          content_type: 'image/png',
          body_base64: solidPng(160, 100, [90, 120, 220]).toString('base64'),
        }),
    },
  ));

test('BillingTasks.ADetailLeftBeforeItsAnswerIgnoresTheAnswer', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Tasks & time');
    const held = model.hold('GET', 'tasks/t1/detail');
    await h.page.getByRole('row', { name: /Homepage/ }).getByRole('button', { name: 'View' }).click();
    await held.reached;
    assert.equal(await h.page.locator('.vm-billing p.muted').innerText(), 'Loading…');
    await h.page.getByRole('button', { name: 'All tasks' }).click();
    await h.page.getByRole('row', { name: /Pen test/ }).getByRole('button', { name: 'View' }).click();
    await h.page.getByText('No time logged on this task yet.').first().waitFor();
    held.release();
    await answered(h, 'tasks/t1/detail');
    assert.equal(await h.page.locator('.vm-adminboard__title').innerText(), 'Pen test');
  }));
