// Rates against the real binary and the billing model: the current rate by UTC date, the rate
// dialog's currency and start date, saving, deleting a history record, and failures.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { saidDone } from './done_support.mjs';
import { dialog, member, openScreen, tableRows, timeout, utcDayOffset, utcToday, withBilling } from './support/billing_app.mjs';

const rate = (id, user_id, rate_cents, currency, effective_from) => ({ id, user_id, rate_cents, currency, effective_from });

const seeded = (b) => {
  b.currency = 'USD';
  b.members = [member('own', 'Olga Owner', 'owner'), member('ann', 'Ann Lee', 'admin'), member('bob', 'Bob Stone')];
  b.rates = [
    rate('r1', 'ann', 4000, 'EUR', '2001-05-01'),
    rate('r2', 'ann', 4550, 'EUR', utcDayOffset(-1)),
    rate('r3', 'ann', 9900, 'EUR', utcDayOffset(1)),
    rate('r4', 'bob', 2500, 'GBP', utcDayOffset(3)),
  ];
};

test('BillingRates.TheCurrentRateIsTheLatestStartOnOrBeforeTodayInUtc', { timeout }, () =>
  withBilling(seeded, async (h) => {
    await openScreen(h, 'Rates');
    await h.page.locator('tbody tr').first().waitFor();
    assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Acme · 1 of 3 people have a rate');
    assert.deepEqual(await tableRows(h), [
      ['Olga Owner', 'Owner', 'No rate', '—', 'Set rate'],
      ['Ann Lee', 'Admin', '€45.50/h', utcDayOffset(-1), 'Set rate'],
      ['Bob Stone', 'Employee', 'No rate', '—', 'Set rate'],
    ]);
    assert.equal(await h.page.getByRole('cell', { name: 'Ann Lee', exact: true }).getAttribute('title'), 'ann@acme.test');
    await h.screenshot('billing-rates');
  }, { timezone: 'Pacific/Kiritimati' }));

test('BillingRates.TheFirstRateStartsIn2000AndTheWorkspaceCurrencyIsPreselected', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Rates');
    await h.page.getByRole('row', { name: /Olga Owner/ }).getByRole('button', { name: 'Set rate' }).click();
    const dlg = dialog(h);
    assert.equal(await dlg.locator('.vemto-dlg__title').innerText(), 'Rate for Olga Owner');
    assert.equal(await dlg.getByLabel('Currency').inputValue(), 'USD');
    assert.equal(await dlg.getByLabel('Starting from').inputValue(), '2000-01-01');
    assert.equal(await dlg.getByText('History').count(), 0);
    await dlg.getByLabel('Per hour (USD)').fill('abc');
    await dlg.getByRole('button', { name: 'Save' }).click();
    assert.equal(await dlg.getByRole('alert').innerText(), 'Enter a valid amount.');
    await dlg.getByLabel('Per hour (USD)').fill('60.125');
    await dlg.getByLabel('Currency').selectOption('KZT');
    assert.equal(await dlg.getByLabel('Per hour (KZT)').count(), 1);
    await h.screenshot('billing-rate-dialog-first');
    await dlg.getByRole('button', { name: 'Save' }).click();
    await dlg.waitFor({ state: 'detached' });
    assert.deepEqual(model.requestsOf('POST', 'rates')[0].body, {
      user_id: 'own',
      rate_cents: 6013,
      currency: 'KZT',
      effective_from: '2000-01-01',
    });
    await h.page.getByText('Acme · 2 of 3 people have a rate').waitFor();
  }));

test('BillingRates.ACurrencyOutsideTheListMustBeChosenBeforeSaving', { timeout }, () =>
  withBilling(
    (b) => {
      seeded(b);
      b.rates.push(rate('r5', 'bob', 3000, 'GBP', '2010-01-01'));
    },
    async (h, model) => {
      await openScreen(h, 'Rates');
      await h.page.getByRole('row', { name: /Bob Stone/ }).getByRole('button', { name: 'Set rate' }).click();
      const dlg = dialog(h);
      assert.equal(await dlg.getByLabel('Per hour (GBP)').inputValue(), '30');
      assert.equal(await dlg.getByLabel('Currency').inputValue(), '');
      assert.equal(await dlg.getByLabel('Starting from').inputValue(), utcToday());
      assert.deepEqual(await dlg.locator('.vm-billing__history').allInnerTexts(), [
        `From ${utcDayOffset(3)}\n£25.00/h\nDelete`,
        'From 2010-01-01\n£30.00/h\nDelete',
      ]);
      await h.screenshot('billing-rate-dialog-history');
      await dlg.getByRole('button', { name: 'Save' }).click();
      assert.equal(await dlg.getByLabel('Currency').evaluate((el) => el.validity.valueMissing), true);
      await dlg.getByLabel('Currency').selectOption('EUR');
      await dlg.getByRole('button', { name: 'Save' }).click();
      await dlg.waitFor({ state: 'detached' });
      assert.deepEqual(model.requestsOf('POST', 'rates').map((r) => r.body), [
        { user_id: 'bob', rate_cents: 3000, currency: 'EUR', effective_from: utcToday() },
      ]);
    },
  ));

test('BillingRates.DeletingAHistoryRecordReloadsAndKeepsTheDialogOpen', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    await openScreen(h, 'Rates');
    await h.page.getByRole('row', { name: /Ann Lee/ }).getByRole('button', { name: 'Set rate' }).click();
    const dlg = dialog(h);
    assert.equal(await dlg.getByLabel('Currency').inputValue(), 'EUR');
    await dlg.getByLabel('Per hour (EUR)').fill('51');

    model.fail('DELETE', 'rates/r2', { status: 500, json: { error: 'ledger is locked' } });
    const history = dlg.locator('.vm-billing__history');
    await history.filter({ hasText: utcDayOffset(-1) }).getByRole('button', { name: 'Delete' }).click();
    await dlg.getByText('Details: ledger is locked').waitFor();
    assert.deepEqual(await dlg.locator('.failure-notice > span').allInnerTexts(), [
      'The rate was not deleted: the service had a problem. Try again in a moment.',
      'Details: ledger is locked',
    ]);
    await h.page.setViewportSize({ width: 880, height: 600 });
    await h.screenshot('billing-rate-delete-failed-880x600');

    await history.filter({ hasText: utcDayOffset(-1) }).getByRole('button', { name: 'Delete' }).click();
    await history.filter({ hasText: utcDayOffset(-1) }).waitFor({ state: 'detached' });
    assert.equal(await history.count(), 2);
    assert.equal(await dlg.getByLabel('Per hour (EUR)').inputValue(), '51');
    // Answered 204 without a body: done, said, and the focus on the dialog's heading.
    await saidDone(h, 'Rate deleted.');
    assert.deepEqual(await h.page.getByRole('row', { name: /Ann Lee/ }).locator('td').nth(3).innerText(), '2001-05-01');
  }));

test('BillingRates.AFailedLoadShowsTheServiceText', { timeout }, () =>
  withBilling(seeded, async (h, model) => {
    model.fail('GET', 'rates', { status: 503, json: { error: 'rates are being recalculated' } });
    await openScreen(h, 'Rates');
    await h.page.getByRole('alert').waitFor();
    assert.equal(await h.page.getByRole('alert').innerText(), 'rates are being recalculated');
  }));
