// Projects against the real binary and the billing model: the list's rates, access and status,
// and the project dialog's checks and bodies.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BIZ, dialog, member, openScreen, tableRows, timeout, withBilling, project } from './support/billing_app.mjs';

const seeded = (b) => {
  b.currency = 'EUR';
  b.members = [member('own', 'Olga Owner', 'owner'), member('ann', 'Ann Lee'), member('bob', 'Bob Stone', 'admin')];
  b.projects = [
    project('p1', 'Website', { rate_cents: 4550 }),
    project('p2', 'Support', { rate_cents: 9000, rate_overrides_members: true, restricted: true, member_ids: ['ann'] }),
    project('p3', '<i>Old</i> app', { archived: true, restricted: true, member_ids: ['ann', 'bob'] }),
  ];
};

test('BillingProjects.ListShowsFallbackOnlyRatesAccessAndStatus', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Projects');
    await h.page.locator('tbody tr').first().waitFor();
    assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Acme · 2 active projects');
    assert.deepEqual(await tableRows(h), [
      ['Website', '45.5 EUR\nFallback only', 'All members', 'Active', 'Edit'],
      ['Support', '90 EUR', '1 person', 'Active', 'Edit'],
      ['<i>Old</i> app', '—', '2 people', 'Archived', 'Edit'],
    ]);
    assert.equal(await h.page.locator('.vm-billing i').count(), 0);
    // Both of the screen's member reads ask for the UTC date.
    assert.match(model.requestsOf('GET', 'members')[0].query.today, /^\d{4}-\d{2}-\d{2}$/);
    await h.screenshot('billing-projects');
  }));

test('BillingProjects.NewProjectChecksItsInputsAndSendsTheAccessList', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Projects');
    await h.page.getByRole('button', { name: 'New project' }).click();
    const dlg = dialog(h);
    assert.equal(await dlg.getByRole('checkbox', { name: 'Archived' }).count(), 0);
    assert.equal(await dlg.locator('input').first().evaluate((el) => el === document.activeElement), true);

    await dlg.getByRole('button', { name: 'Save' }).click();
    assert.equal(await dlg.getByRole('alert').innerText(), 'Give it a name.');
    await dlg.getByLabel('Name').fill('Mobile');
    await dlg.getByLabel('Project rate per hour (EUR)').fill('abc');
    await dlg.getByRole('button', { name: 'Save' }).click();
    assert.equal(await dlg.getByRole('alert').innerText(), 'Enter the rate as a number, for example 45 or 45.50.');

    // A ticked override goes with the rate once the rate text is cleared.
    await dlg.getByLabel('Project rate per hour (EUR)').fill('45,50');
    await dlg.getByRole('checkbox', { name: /Use this rate for everyone/ }).check();
    await dlg.getByLabel('Project rate per hour (EUR)').fill('');
    assert.equal(await dlg.getByRole('checkbox', { name: /Use this rate for everyone/ }).count(), 0);

    await dlg.getByRole('radio', { name: /Only selected people/ }).click();
    assert.match(await dlg.innerText(), /Only you can work on this project until you pick someone\./);
    // The owner is never offered: they always have access.
    assert.deepEqual(await dlg.locator('.vm-access__list label').allInnerTexts(), [
      'Ann Lee ann@acme.test',
      'Bob Stone bob@acme.test',
    ]);
    await dlg.getByRole('checkbox', { name: /Bob Stone/ }).check();
    await dlg.getByRole('checkbox', { name: /Ann Lee/ }).check();
    await h.screenshot('billing-project-dialog');

    // A refusal keeps the dialog and its inputs.
    model.fail('POST', 'projects', { status: 409, json: { error: 'A project with that name exists.' } });
    await dlg.getByRole('button', { name: 'Save' }).click();
    await dlg.getByText('A project with that name exists.').waitFor();
    assert.equal(await dlg.getByLabel('Name').inputValue(), 'Mobile');

    await dlg.getByRole('button', { name: 'Save' }).click();
    await dlg.waitFor({ state: 'detached' });
    assert.deepEqual(model.requestsOf('POST', 'projects').at(-1).body, {
      name: 'Mobile',
      billable: true,
      rate_cents: null,
      rate_overrides_members: false,
      archived: false,
      restricted: true,
      member_ids: ['bob', 'ann'],
    });
    await h.page.getByRole('cell', { name: 'Mobile', exact: true }).waitFor();
    assert.deepEqual((await tableRows(h)).at(-1), ['Mobile', '—', '2 people', 'Active', 'Edit']);
  }));

test('BillingProjects.EditSavesByPutAndNoStaffHasItsHint', { timeout }, () =>
  withBilling(
    (b) => {
      b.currency = 'KZT';
      b.members = [member('own', 'Olga Owner', 'owner')];
      b.projects = [project('p/1', 'Website', { rate_cents: 1 })];
    },
    async (h, model) => {
      await openScreen(h, 'Projects');
      await h.page.getByRole('button', { name: 'Edit' }).click();
      const dlg = dialog(h);
      assert.equal(await dlg.getByLabel('Project rate per hour (KZT)').inputValue(), '0.01');
      await dlg.getByRole('radio', { name: /Only selected people/ }).click();
      assert.match(await dlg.innerText(), /No one to pick yet — invite people first\./);
      await dlg.getByLabel('Project rate per hour (KZT)').fill('1 200,505');
      await dlg.getByRole('checkbox', { name: /Use this rate for everyone/ }).check();
      await dlg.getByRole('checkbox', { name: 'Archived' }).check();
      await h.screenshot('billing-project-edit');
      await dlg.getByRole('button', { name: 'Save' }).click();
      await dlg.waitFor({ state: 'detached' });
      const [put] = model.requestsOf('PUT', 'projects/p/1');
      assert.equal(put.business, BIZ);
      assert.deepEqual(put.body, {
        id: 'p/1',
        name: 'Website',
        billable: true,
        rate_cents: 120051,
        rate_overrides_members: true,
        archived: true,
        restricted: true,
        member_ids: [],
      });
      await h.page.getByText('Acme · 0 active projects').waitFor();
    },
  ));

test('BillingProjects.AnUnreachableServiceShowsTheOfflineTextUntilASaveReloads', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    model.fail('GET', 'settings', { dropped: true });
    await openScreen(h, 'Projects');
    await h.page.getByRole('alert').waitFor();
    assert.equal(await h.page.getByRole('alert').innerText(), "Can't reach the server. Check your connection and try again.");
    assert.equal(await h.page.locator('tbody tr').count(), 0);
    await h.screenshot('billing-projects-failed');

    await h.page.getByRole('button', { name: 'New project' }).click();
    await dialog(h).getByLabel('Name').fill('Retry');
    await dialog(h).getByRole('button', { name: 'Save' }).click();
    await h.page.getByRole('cell', { name: 'Retry', exact: true }).waitFor();
    assert.equal(await h.page.getByRole('alert').count(), 0);
  }));
