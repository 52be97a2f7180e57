// Team overview against the real binary: presence, totals and deltas, the edit rule, editing and
// removing a member, and a business switch while the old roster is still on its way.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, BETA, USER_ID, now, openScreen, pageSettled, withAdmin } from './admin_support.mjs';

const OPTIONS = { timeout: 120_000 };

function seedAcme(model) {
  const t = now();
  model.addBusiness('Acme Studio', {
    id: ACME,
    roster: [
      { id: USER_ID, display_name: 'Olivia Owner', role: 'owner', email: 'owner@example.com', last_seen: t - 30, active_today_s: 7200, active_yesterday_s: 3600, focus_pct_today: 80, screenshots_today: 5 },
      { display_name: 'ann lee', email: 'ann@example.com', last_seen: t - 250, active_today_s: 3725, active_yesterday_s: 0, focus_pct_today: 74, screenshots_today: 3, screenshots_yesterday: 12 },
      { display_name: 'Bob Stone', username: 'bob', last_seen: t - 900, active_today_s: 60, focus_pct_today: 59 },
      { display_name: 'Cara Admin', role: 'admin', email: 'cara@example.com', last_seen: t - 2000 },
      { display_name: 'Dan Locked', username: 'dan', can_manage_account: false, can_remove_membership: false },
      { display_name: 'Eve Keep', username: 'eve', can_manage_account: false },
    ],
  });
  model.addBusiness('Beta Labs', {
    id: BETA,
    roster: [{ display_name: 'Zed Beta', username: 'zed', last_seen: t - 10, active_today_s: 600 }],
  });
}

const rows = (h) => h.page.locator('.vm-adminboard__table tbody tr');
const tileTexts = (h) => h.page.locator('.vemto-stat').allInnerTexts();

test('AdminOverview.PresenceTotalsDeltasAndTheEditRule', OPTIONS, () =>
  withAdmin({}, seedAcme, async (h, model) => {
    await openScreen(h, 'Team overview');
    await rows(h).first().waitFor();
    assert.equal(await h.page.locator('.app-titlebar-title').innerText(), 'VemtoTracking — Team overview');
    assert.equal(await h.page.locator('.vm-adminboard > div > p.muted').innerText(), 'Acme Studio · 6 employees');
    const tiles = (await tileTexts(h)).map((t) => t.replace(/\s+/g, ' '));
    assert.match(tiles[0], /Recorded today 3:03 205% vs yesterday/);
    assert.match(tiles[1], /Active today 3 \/ 6 6 employees/);
    assert.match(tiles[2], /Avg focus 71% today/);
    assert.match(tiles[3], /Screenshots 8 −4 today/);
    const dots = await rows(h).locator('.vm-adminboard__dot').evaluateAll((els) => els.map((e) => e.className.split('--')[1]));
    assert.deepEqual(dots, ['active', 'active', 'idle', 'offline', 'offline', 'offline']);
    const editable = await rows(h).evaluateAll((trs) => trs.map((tr) => tr.innerText.includes('Edit')));
    assert.deepEqual(editable, [false, true, true, false, false, true]);
    assert.match(await rows(h).nth(0).innerText(), /You/);
    assert.equal(await rows(h).nth(4).locator('td').nth(2).innerText(), 'Never');
    const roster = model.requestsTo('GET', /^\/v1\/reports\/employees$/)[0];
    assert.equal(roster.query.business_id, ACME);
    assert.match(roster.query.day, /^\d{4}-\d{2}-\d{2}$/);
    assert.equal(roster.query.timezone, 'UTC');
    await h.screenshot('admin-overview');

    await h.page.locator('.vm-adshell__btn').click();
    await h.page.locator('.vm-adshell__menu').waitFor();
    await h.screenshot('admin-business-switcher');
  }));

test('AdminOverview.EditAndRemoveAMember', OPTIONS, () =>
  withAdmin({}, seedAcme, async (h, model) => {
    await openScreen(h, 'Team overview');
    const ann = rows(h).filter({ hasText: 'ann lee' });
    await ann.getByRole('button', { name: 'Edit' }).click();
    const dialog = h.page.getByRole('dialog');
    await h.screenshot('admin-edit-member');
    // A login another member has: the service says 409 and the dialog says so in its words.
    await dialog.locator('input[name="member_login"]').fill('BOB');
    await dialog.getByRole('button', { name: 'Save changes' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'That username or email is already taken.' }).waitFor();
    const refusedPatch = model.requestsTo('PATCH', /\/employees\//).at(-1);
    assert.deepEqual(refusedPatch.body, { email: '', username: 'bob' });

    await dialog.locator('input[name="member_login"]').fill('Ann.New@Example.com');
    await dialog.locator('input[name="member_name"]').fill('  Ann Lee  ');
    await dialog.getByRole('button', { name: 'Generate' }).click();
    const password = await dialog.locator('input[name="member_password"]').inputValue();
    assert.match(password, /^[abcdefghijkmnpqrstuvwxyz23456789]{10}$/);
    const rostersBefore = model.requestsTo('GET', /^\/v1\/reports\/employees$/).length;
    await dialog.getByRole('button', { name: 'Save changes' }).click();
    await dialog.waitFor({ state: 'detached' });
    const patch = model.requestsTo('PATCH', /\/employees\//).at(-1);
    assert.deepEqual(patch.body, { display_name: 'Ann Lee', email: 'Ann.New@Example.com', password, username: '' });
    await rows(h).filter({ hasText: 'Ann.New@Example.com' }).waitFor();
    assert.equal(model.requestsTo('GET', /^\/v1\/reports\/employees$/).length, rostersBefore + 1);
    assert.ok(!h.app.process.tail(200).includes(password), 'the password never reaches the logs');

    // Remove: refused first, then confirmed.
    const bob = rows(h).filter({ hasText: 'Bob Stone' });
    await bob.getByRole('button', { name: 'Edit' }).click();
    const ask = h.page.getByRole('dialog', { name: 'Remove Bob Stone?' });
    await dialog.getByRole('button', { name: 'Remove' }).click();
    assert.match(await ask.locator('p').innerText(), /^Their account/);
    await ask.getByRole('button', { name: 'Cancel' }).click();
    await ask.waitFor({ state: 'detached' });
    assert.equal(model.requestsTo('DELETE', /\/employees\//).length, 0);
    await dialog.getByRole('button', { name: 'Remove' }).click();
    await ask.getByRole('button', { name: 'Remove' }).click();
    await dialog.first().waitFor({ state: 'detached' });
    await bob.waitFor({ state: 'detached' });
    assert.equal(model.requestsTo('DELETE', /\/employees\//).length, 1);

    // A member who may only be removed shows the name alone.
    await rows(h).filter({ hasText: 'Eve Keep' }).getByRole('button', { name: 'Edit' }).click();
    assert.equal(await dialog.locator('input').count(), 0);
    assert.equal(await dialog.getByRole('button', { name: 'Save changes' }).count(), 0);
    await dialog.getByRole('button', { name: 'Cancel' }).last().click();
  }));

test('AdminOverview.AQuickBusinessSwitchNeverShowsTheOldRoster', OPTIONS, () =>
  withAdmin({}, seedAcme, async (h, model) => {
    const held = model.hold('GET', /^\/v1\/reports\/employees$/, { when: (r) => r.query.business_id === ACME });
    await openScreen(h, 'Team overview');
    await held.arrived;
    await h.page.locator('.vm-adshell__btn').click();
    await h.page.getByRole('menuitemradio', { name: /Beta Labs/ }).click();
    await rows(h).filter({ hasText: 'Zed Beta' }).waitFor();
    held.release();
    await h.bridge.waitForCall('admin_roster');
    for (const call of h.bridge.callsOf('admin_roster')) {
      while (!call.done) await new Promise((r) => setTimeout(r, 25));
    }
    await pageSettled(h);
    assert.equal(await rows(h).count(), 1);
    assert.equal(await h.page.locator('.vm-adminboard > div > p.muted').innerText(), 'Beta Labs · 1 employee');
    assert.match(await h.page.locator('.vm-adshell__btn').innerText(), /BL\s+Beta Labs/);
  }));

test('AdminOverview.ARosterFailureShowsItsTextOverEmptyTotalsAndOffersAnotherTry', OPTIONS, () =>
  withAdmin({}, seedAcme, async (h, model) => {
    model.fail('GET', /^\/v1\/reports\/employees$/, { status: 500, json: { error: 'database unavailable' } });
    await openScreen(h, 'Team overview');
    const alert = h.page.getByRole('alert');
    await alert.waitFor();
    assert.match(await alert.innerText(), /^backend returned 500 Internal Server Error: \{"error":"database unavailable"\}$/);
    // The failed read ends its loading; another try loads the roster.
    assert.equal(await h.page.locator('.vm-adminboard__table').innerText(), 'Try again');
    await h.screenshot('admin-overview-failed');
    await h.page.locator('.vm-adminboard__table').getByRole('button', { name: 'Try again' }).click();
    await h.page.locator('.vm-adminboard__table tbody tr').first().waitFor();
    assert.equal(await alert.count(), 0);
  }));

test('AdminOverview.ALongRosterDrawsTheRowsNearTheViewAndKeepsKeyboardAccess', OPTIONS, () =>
  withAdmin(
    {},
    (model) =>
      model.addBusiness('Acme Studio', {
        id: ACME,
        roster: Array.from({ length: 300 }, (_, i) => ({ display_name: `Person ${i}`, username: `p_${i}`, last_seen: now() - i })),
      }),
    async (h) => {
      await openScreen(h, 'Team overview');
      const drawn = h.page.locator('.vm-adminboard__table tbody tr[data-row]');
      await drawn.first().waitFor();
      const count = await drawn.count();
      assert.ok(count > 5 && count < 60, `${count} rows drawn`);
      const heights = await h.page.evaluate(() => ({
        row: document.querySelector('.vm-adminboard__table tbody tr[data-row]').getBoundingClientRect().height,
        table: document.querySelector('.vm-adminboard__table table').getBoundingClientRect().height,
      }));
      assert.ok(heights.table > 299 * heights.row, `table ${heights.table} px for rows of ${heights.row} px`);

      // Tab walks on past the rows drawn at first: each row has Edit and View.
      await drawn.first().getByRole('button', { name: 'Edit' }).focus();
      for (let i = 0; i < 2 * 40; i++) await h.page.keyboard.press('Tab');
      const focused = await h.page.evaluate(() => {
        const row = document.activeElement.closest('tr');
        const box = document.activeElement.getBoundingClientRect();
        return { row: row?.dataset.row, text: row?.innerText, shown: box.bottom <= window.innerHeight && box.top >= 0 };
      });
      assert.equal(focused.row, '40');
      assert.match(focused.text, /Person 40\b/);
      assert.ok(focused.shown, 'the focused button is scrolled into view');
      await h.page.keyboard.press('Shift+Tab');
      assert.match(await h.page.evaluate(() => document.activeElement.closest('tr').innerText), /Person 39\b/);

      await h.page.locator('.content').evaluate((el) => el.scrollTo(0, el.scrollHeight));
      const last = h.page.locator('.vm-adminboard__table tbody tr[data-row="299"]');
      await last.waitFor();
      assert.match(await last.innerText(), /Person 299\b/);
      // Row colours follow the row's place in the whole list, not in the drawn part.
      assert.equal(await last.locator('.vm-adminboard__avatar').evaluate((el) => el.style.color), 'var(--data-sky)');
      await h.screenshot('admin-overview-long-roster-end');
    },
  ));

// At the smallest window: a business name of 4,000 characters takes one line under the title (whole
// in its tooltip) on both roster screens, so the tiles stay on the first screen; a focus figure
// outside 0-100 shows as a dash and stays out of the average.
test('AdminOverview.ALongBusinessNameTakesOneLineAndOddFocusFiguresShowADash', OPTIONS, () => {
  const name = 'Acme Studio '.repeat(334).slice(0, 4000);
  return withAdmin(
    {},
    (model) =>
      model.addBusiness(name, {
        id: ACME,
        roster: [
          { display_name: 'Ann Lee', username: 'ann', focus_pct_today: 1e9 },
          { display_name: 'Bob Stone', username: 'bob', focus_pct_today: -5 },
          { display_name: 'Cy Low', username: 'cy', focus_pct_today: 60 },
          { display_name: 'Di High', username: 'di', focus_pct_today: 100 },
        ],
      }),
    async (h) => {
      await h.page.setViewportSize({ width: 880, height: 600 });
      await openScreen(h, 'Team overview');
      await rows(h).first().waitFor();
      const line = async () =>
        h.page.locator('.vm-adminboard__business').evaluate((p) => ({
          oneLine: p.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(p).fontSize),
          tooltip: p.querySelector('[title]')?.getAttribute('title'),
          count: p.lastElementChild.getBoundingClientRect().right <= p.getBoundingClientRect().right + 1,
        }));
      assert.deepEqual(await line(), { oneLine: true, tooltip: name, count: true });
      const tiles = await h.page.locator('.vm-adminboard__stats').boundingBox();
      assert.ok(tiles.y + tiles.height / 2 < 600, `the tiles start on the first screen (at ${tiles.y})`);
      assert.match((await tileTexts(h))[2].replace(/\s+/g, ' '), /Avg focus 80% today/);
      const focus = await rows(h).locator('.vm-adminboard__focus').allInnerTexts();
      assert.deepEqual(focus, ['—', '—', '60%', '100%']);
      await h.screenshot('admin-overview-long-business-name');

      await openScreen(h, 'Members');
      await h.page.locator('.vm-adminboard__table tbody tr').first().waitFor();
      assert.deepEqual(await line(), { oneLine: true, tooltip: name, count: true });
      await h.screenshot('admin-members-long-business-name');
    },
  );
});
