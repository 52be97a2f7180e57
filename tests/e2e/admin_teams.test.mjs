// Teams against the real binary: a failed load and its retry, the order, the name and member
// limits, the search threshold, the three save failures, and delete after confirmation.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, USER_ID, openScreen, withAdmin } from './admin_support.mjs';

const OPTIONS = { timeout: 120_000 };
const ANN = '5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c01';
const BOB = '5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c02';

function seed(model, extra = 0) {
  model.addBusiness('Acme Studio', {
    id: ACME,
    roster: [
      { id: USER_ID, display_name: 'Olivia Owner', role: 'owner', email: 'owner@example.com' },
      { id: ANN, display_name: 'Ann Lee', email: 'ann@example.com', username: 'ann_lee' },
      { id: BOB, display_name: 'bob stone', username: 'bob' },
      ...Array.from({ length: extra }, (_, i) => ({ display_name: `Person ${i}`, username: `person_${i}` })),
    ],
  });
  model.addTeam(ACME, 'zeta', [ANN, USER_ID]);
  model.addTeam(ACME, 'Alpha', []);
  model.addTeam(ACME, 'beta', [BOB]);
}

const names = (h) => h.page.locator('.vm-teams tbody tr td:first-child').allInnerTexts();

test('AdminTeams.RetryOrderLimitsAndTheThreeSaveFailures', OPTIONS, () =>
  withAdmin({}, seed, async (h, model) => {
    model.fail('GET', /\/teams$/, { status: 503, json: { error: 'busy' } });
    await openScreen(h, 'Teams');
    await h.page.getByRole('alert').filter({ hasText: 'Could not load teams.' }).waitFor();
    await h.screenshot('admin-teams-failed');
    await h.page.getByRole('button', { name: 'Try again' }).click();
    await h.page.locator('.vm-teams tbody tr').first().waitFor();
    assert.deepEqual(await names(h), ['Alpha', 'beta', 'zeta']);
    // The row's actions end at the right edge of their column, under its right-aligned heading.
    const ends = await h.page.evaluate(() => {
      const right = (el) => Math.round(el.getBoundingClientRect().right - parseFloat(getComputedStyle(el).paddingRight));
      return [right(document.querySelector('main thead th:last-child')), right(document.querySelector('main tbody td:last-child'))];
    });
    const cell = await h.page.locator('main tbody tr').first().getByRole('button', { name: 'Delete · Alpha' }).evaluate((b) => Math.round(b.getBoundingClientRect().right));
    assert.deepEqual([ends[1], cell], [ends[0], ends[0]]);
    await h.screenshot('admin-teams');

    await h.page.getByRole('button', { name: 'Edit · zeta' }).click();
    const dialog = h.page.getByRole('dialog');
    // The owner is no candidate; the search shows only over eight candidates.
    assert.deepEqual(await dialog.locator('.vm-team-member > :nth-child(2)').allInnerTexts(), ['Ann Lee', 'bob stone']);
    assert.equal(await dialog.locator('input[name="member_search"]').count(), 0);
    assert.equal(await dialog.locator('input[value="' + ANN + '"]').isChecked(), true);
    await h.screenshot('admin-team-editor');

    const name = dialog.locator('input[name="team_name"]');
    await name.fill('x'.repeat(121));
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByText('Use at most 120 characters.').waitFor();
    await name.fill('beta');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByText('A team with this name already exists.').waitFor();

    // Ann leaves the business meanwhile: the editor reloads the people and drops her.
    model.rosters.set(ACME, model.roster(ACME).filter((e) => e.id !== ANN));
    await name.fill('Zeta crew');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByText('The workspace roster changed. Review the updated selection and save again.').waitFor();
    assert.deepEqual(model.requestsTo('PUT', /\/teams\//).at(-1).body.member_ids, [ANN]);
    assert.equal(await dialog.locator('input[name="member_ids"]').count(), 1);

    model.fail('PUT', /\/teams\//, { status: 500, json: { error: 'oops' } });
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByText('Could not save the team.').waitFor();
    assert.deepEqual(model.requestsTo('PUT', /\/teams\//).at(-1).body, { member_ids: [], name: 'Zeta crew' });

    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    await h.page.getByRole('status').filter({ hasText: 'Team saved.' }).waitFor();
    assert.deepEqual(await names(h), ['Alpha', 'beta', 'Zeta crew']);
  }));

test('AdminTeams.SearchOverNineCandidatesAndDeleteAfterConfirmation', OPTIONS, () =>
  withAdmin({}, (m) => seed(m, 7), async (h, model) => {
    await openScreen(h, 'Teams');
    await h.page.getByRole('button', { name: 'Create team' }).click();
    const dialog = h.page.getByRole('dialog');
    await dialog.locator('input[name="member_search"]').fill('ANN_L');
    assert.deepEqual(await dialog.locator('.vm-team-member > :nth-child(2)').allInnerTexts(), ['Ann Lee']);
    await dialog.locator('input[name="member_ids"]').check();
    await dialog.locator('input[name="member_search"]').press('Enter');
    assert.equal(model.requestsTo('POST', /\/teams$/).length, 0);
    await dialog.locator('input[name="member_search"]').fill('');
    await dialog.locator('input[name="team_name"]').fill('  ');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByText('Enter a team name.').waitFor();
    await dialog.getByText('1 selected').waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).last().click();

    const ask = h.page.getByRole('dialog', { name: 'Delete beta?' });
    await h.page.getByRole('button', { name: 'Delete · beta' }).click();
    await ask.getByRole('button', { name: 'Cancel' }).click();
    await ask.waitFor({ state: 'detached' });
    assert.equal(model.requestsTo('DELETE', /\/teams\//).length, 0);
    await h.page.getByRole('button', { name: 'Delete · beta' }).click();
    await ask.getByRole('button', { name: 'Delete' }).click();
    await h.page.getByRole('status').filter({ hasText: 'Team deleted.' }).waitFor();
    assert.deepEqual(await names(h), ['Alpha', 'zeta']);
  }));

test('AdminTeams.ALongCandidateListDrawsTheRowsNearItsViewAndKeepsChoices', OPTIONS, () =>
  withAdmin({}, (m) => seed(m, 300), async (h) => {
    await openScreen(h, 'Teams');
    await h.page.getByRole('button', { name: 'Create team' }).click();
    const dialog = h.page.getByRole('dialog');
    const list = dialog.locator('.vm-team-members__list');
    const drawn = list.locator('.vm-team-member');
    await drawn.first().waitFor();
    const count = await drawn.count();
    assert.ok(count > 3 && count < 60, `${count} of 302 candidates drawn`);

    // Name order: Ann Lee, bob stone, Person 0, Person 1, Person 10, … Person 99 last.
    await list.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    const last = list.locator('[data-row="301"]');
    await last.waitFor();
    assert.match(await last.innerText(), /^Person 99\b/);
    await last.locator('input').check();
    await dialog.getByRole('status').filter({ hasText: '1 selected' }).waitFor();
    await list.evaluate((el) => el.scrollTo(0, 0));
    await list.locator('[data-row="0"]').waitFor();
    // The focused choice stays drawn on its own; the rows between are not drawn.
    assert.equal(await last.locator('input').isChecked(), true);
    assert.ok((await drawn.count()) < 60);
    await last.locator('input').blur();
    await list.evaluate((el) => el.scrollTo(0, 1));
    await h.page.waitForFunction(() => !document.querySelector('.vm-team-members__list [data-row="301"]'));
    await list.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    assert.equal(await last.locator('input').isChecked(), true);

    await dialog.locator('input[name="member_search"]').fill('person_29');
    await drawn.filter({ hasText: 'Person 299' }).waitFor();
    assert.equal(await drawn.count(), 11);
    await dialog.locator('input[name="member_search"]').fill('');
    await list.evaluate((el) => el.scrollTo(0, 0));
    await list.locator('[data-row="0"] input').focus();
    for (let i = 0; i < 40; i++) await h.page.keyboard.press('Tab');
    assert.equal(await h.page.evaluate(() => document.activeElement.closest('[data-row]')?.dataset.row), '40');
    await h.screenshot('admin-team-editor-long-list');
  }));
