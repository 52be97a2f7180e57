// Members against the real binary: adding a member with a generated password, the created view,
// Copy read back from the clipboard, when the roster reloads, and the detail in place.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, USER_ID, openScreen, withAdmin } from './admin_support.mjs';
import { APP_ORIGIN } from './support/harness.mjs';

const OPTIONS = { timeout: 120_000 };

function seed(model) {
  model.addBusiness('Acme Studio', {
    id: ACME,
    roster: [
      { id: USER_ID, display_name: 'Olivia Owner', role: 'owner', email: 'owner@example.com' },
      { display_name: 'Cara Admin', role: 'admin', email: 'cara@example.com' },
      { display_name: 'Ann Lee', username: 'ann' },
      { display_name: 'Guest Person', role: 'viewer', username: 'guest' },
    ],
  });
}

const rosterLoads = (model) => model.requestsTo('GET', /^\/v1\/reports\/employees$/).length;

test('AdminMembers.AddAMemberAndHandOverTheCredentials', OPTIONS, () =>
  withAdmin({}, seed, async (h, model) => {
    await h.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: APP_ORIGIN });
    await openScreen(h, 'Members');
    const rows = h.page.locator('.vm-adminboard__table tbody tr');
    await rows.first().waitFor();
    assert.deepEqual(await rows.locator('.vemto-badge').filter({ hasNotText: 'You' }).allInnerTexts(), ['Owner', 'Admin', 'Employee', 'Employee']);
    await h.screenshot('admin-members');

    await h.page.getByRole('button', { name: 'Add member' }).click();
    const dialog = h.page.getByRole('dialog');
    const password = await dialog.locator('input[name="member_password"]').inputValue();
    assert.match(password, /^[abcdefghijkmnpqrstuvwxyz23456789]{10}$/);
    await h.screenshot('admin-add-member');
    // Closing without creating reloads nothing; the next opening has a fresh password.
    const loads = rosterLoads(model);
    await dialog.getByRole('button', { name: 'Cancel' }).last().click();
    await h.page.getByRole('button', { name: 'Add member' }).click();
    assert.notEqual(await dialog.locator('input[name="member_password"]').inputValue(), password);
    assert.equal(rosterLoads(model), loads);

    await dialog.locator('input[name="member_name"]').fill('  Jane Doe ');
    await dialog.locator('input[name="member_login"]').fill('ann');
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.getByRole('alert').waitFor();
    assert.equal(await dialog.getByRole('alert').innerText(), 'That username or email is already taken.');
    assert.equal(await dialog.locator('input[name="member_name"]').inputValue(), '  Jane Doe ');

    await dialog.locator('input[name="member_login"]').fill('Jane_Doe');
    const chosen = await dialog.locator('input[name="member_password"]').inputValue();
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.getByText('Member created').waitFor();
    const created = model.requestsTo('POST', /^\/v1\/employees$/).at(-1).body;
    assert.deepEqual(created, { username: 'Jane_Doe', password: chosen, display_name: 'Jane Doe', business_id: ACME });
    assert.equal(await dialog.locator('[data-cred="login"]').innerText(), 'Jane_Doe');
    assert.equal(await dialog.locator('[data-cred="password"]').innerText(), chosen);
    await h.screenshot('admin-member-created');

    await dialog.getByRole('button', { name: 'Copy' }).click();
    await dialog.getByRole('button', { name: 'Copied' }).waitFor();
    assert.equal(await h.page.evaluate(() => navigator.clipboard.readText()), `Jane_Doe / ${chosen}`);
    await dialog.getByRole('button', { name: 'Copy' }).waitFor({ timeout: 10_000 });
    assert.ok(!h.app.process.tail(400).includes(chosen), 'the password never reaches the logs');

    await dialog.getByRole('button', { name: 'Done' }).last().click();
    await rows.filter({ hasText: 'Jane Doe' }).waitFor();
    assert.equal(rosterLoads(model), loads + 1);
  }));

test('AdminMembers.TheDetailOpensInPlaceAndTheBusinessSwitchClosesIt', OPTIONS, () =>
  withAdmin(
    {},
    (model) => {
      seed(model);
      model.addBusiness('Beta Labs', { roster: [{ display_name: 'Zed Beta', username: 'zed' }] });
    },
    async (h) => {
      await openScreen(h, 'Members');
      await h.page.locator('.vm-adminboard__table tbody tr').filter({ hasText: 'Ann Lee' }).getByRole('button', { name: 'View' }).click();
      await h.page.locator('.vm-empdetail').waitFor();
      assert.equal(await h.page.locator('.app-titlebar-title').innerText(), 'VemtoTracking — Ann Lee');
      assert.equal(await h.page.locator('.vm-empdetail__crumb').innerText().then((t) => t.replace(/\s+/g, ' ')), 'Team overview Members Ann Lee');
      await h.page.locator('.vm-adshell__btn').click();
      await h.page.getByRole('menuitemradio', { name: /Beta Labs/ }).click();
      await h.page.locator('.vm-adminboard__table tbody tr').filter({ hasText: 'Zed Beta' }).waitFor();
      assert.equal(await h.page.locator('.vm-empdetail').count(), 0);
      assert.equal(await h.page.locator('.app-titlebar-title').innerText(), 'VemtoTracking — Members');
    },
  ));
