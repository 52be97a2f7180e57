// A switch of administered business while the old business's answers are still on their way:
// the figures shown always belong to the business named in the switcher.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BIZ, OTHER_BIZ, answered, member, openScreen, switchBusiness, tableRows, timeout, withBilling, project } from './support/billing_app.mjs';

const seed = (model) => {
  Object.assign(model.business(BIZ), { members: [member('own', 'Olga Owner', 'owner')], projects: [project('a1', 'Acme site')] });
  Object.assign(model.business(OTHER_BIZ), {
    currency: 'EUR',
    members: [member('own', 'Olga Owner', 'owner'), member('zed', 'Zed Beta')],
    projects: [project('b1', 'Beta shop'), project('b2', 'Beta app')],
    tasks: [{ id: 'bt', title: 'Beta launch', project_id: 'b1', assignee_id: 'zed', logged_s: 120, status: 'open' }],
  });
};

test('BillingSwitch.ALateAnswerForTheOldBusinessIsDropped', { timeout }, () =>
  withBilling(
    () => undefined,
    async (h, model) => {
      seed(model);
      const held = model.hold('GET', 'projects', { business: BIZ });
      await openScreen(h, 'Projects');
      await held.reached;
      await switchBusiness(h, 'Beta');
      await h.page.getByRole('cell', { name: 'Beta shop', exact: true }).waitFor();
      held.release();
      await answered(h, 'projects', BIZ);
      assert.deepEqual((await tableRows(h)).map((row) => row[0]), ['Beta shop', 'Beta app']);
      assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Beta · 2 active projects');

      // The tasks screen of the new business, then back: a fresh load of the first one.
      await openScreen(h, 'Tasks & time');
      await h.page.getByRole('cell', { name: 'Beta launch', exact: true }).waitFor();
      await h.screenshot('billing-switch-beta-tasks');
      await switchBusiness(h, 'Acme');
      await h.page.getByText('No tasks match these filters.').waitFor();
      assert.equal(await h.page.locator('.vm-billing .muted').first().innerText(), 'Acme · 0 open');
      assert.deepEqual(
        model.requestsOf('GET', 'tasks').map((r) => r.business),
        [OTHER_BIZ, BIZ],
      );
    },
    { moreBusinesses: [{ id: OTHER_BIZ, name: 'Beta', kind: 'team' }] },
  ));
