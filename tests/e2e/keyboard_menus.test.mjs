// Every menu and design select by keys alone, against the real binary: Enter or ArrowDown opens
// and the list takes the focus at the current choice, the arrows move past disabled options and
// stop at the ends, Home and End jump, Enter or Space picks, Escape closes, and the focus is back
// on the button each time.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ACME, BETA, USER_ID, openScreen, withAdmin } from './admin_support.mjs';
import { withApp } from './support/harness.mjs';
import { pickByKeys, walkMenu } from './keyboard_support.mjs';

const timeout = 180_000;
const personal = { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 };
const settingsOf = (h) => h.app.value('get_settings');

async function eventually(probe, what) {
  for (let i = 0; i < 100; i++) {
    if (await probe()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`never: ${what}`);
}

test('KeyboardMenus.SettingsSelectsStatusMenuAndLanguageMenu', { timeout }, () =>
  withApp({ settings: { ...personal, screenshot_mode: 'normal' } }, async (h) => {
    const page = h.page;
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.locator('.vm-set').waitFor();
    // Named by its row and what it shows: "Idle threshold: 5 min".
    const select = (title) => page.getByRole('button', { name: new RegExp(`^${title}: `) });
    const selects = [
      ['Display language', null],
      ['Screenshot interval', { pick: '10 min', saved: (s) => s.screenshot_interval_s === 600 }],
      ['Screenshot retention', { pick: '90 days', saved: (s) => s.screenshot_retention_days === 90, key: ' ' }],
      ['Idle threshold', { pick: '3 min', saved: (s) => s.idle_threshold_s === 180 }],
    ];
    for (const [title, change] of selects) {
      const trigger = select(title);
      const current = (await trigger.innerText()).trim();
      const options = await walkMenu(h, title, trigger, current);
      if (!change) continue;
      await pickByKeys(h, trigger, options, change.pick, change.key);
      await eventually(async () => change.saved(await settingsOf(h)), `${title} saved as ${change.pick}`);
    }
    await page.setViewportSize({ width: 880, height: 600 });
    await select('Idle threshold').focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    await h.screenshot('keyboard-settings-select');
    await page.keyboard.press('Escape');

    // While tracking, Start is disabled: the menu passes over it.
    const status = page.locator('.tray-trigger');
    await page.locator('.tray-trigger[aria-label="Status: Tracking"]').waitFor();
    const actions = await walkMenu(h, 'Status menu', status);
    assert.deepEqual(actions, ['Stop tracking']);
    await status.focus();
    await page.keyboard.press('Enter');
    await h.screenshot('keyboard-status-menu');
    await page.keyboard.press('Escape');
    await pickByKeys(h, status, actions, 'Stop tracking');
    await page.locator('.tray-trigger[aria-label="Status: Paused"]').waitFor();

    const language = page.locator('.lang-trigger');
    const languages = await walkMenu(h, 'Language menu', language, '🇺🇸English');
    await pickByKeys(h, language, languages, '🇫🇷Français');
    await page.locator('.lang-label', { hasText: 'FR' }).waitFor();
  }));

test('KeyboardMenus.BusinessSwitcher', { timeout }, () =>
  withAdmin(
    {},
    (model) => {
      model.addBusiness('Acme Studio', {
        id: ACME,
        roster: [{ id: USER_ID, display_name: 'Olivia Owner', role: 'owner', email: 'owner@example.com' }],
      });
      model.addBusiness('Beta Labs', { id: BETA, roster: [{ display_name: 'Bea Beta', username: 'bea' }] });
    },
    async (h) => {
      await openScreen(h, 'Team overview');
      const trigger = h.page.locator('.vm-adshell__btn');
      await trigger.waitFor();
      const businesses = await walkMenu(h, 'Business switcher', trigger);
      assert.equal(businesses.length, 2);
      await trigger.focus();
      await h.page.keyboard.press('Enter');
      await h.page.keyboard.press('ArrowDown');
      await h.screenshot('keyboard-business-switcher');
      await h.page.keyboard.press('Escape');
      await pickByKeys(h, trigger, businesses, businesses[1]);
      await h.page.locator('.vm-adshell__btn', { hasText: 'Beta Labs' }).waitFor();
    },
  ));

// What a person sees of the keyboard focus at 880 × 600 in French and Japanese: a select opened
// with the keys and its pointed option, the status menu, and a dialog with its first field.
for (const locale of ['fr-FR', 'ja-JP']) {
  test(`KeyboardMenus.FocusIsVisibleAt880x600In${locale}`, { timeout }, () =>
    withApp({ settings: { ...personal, screenshot_mode: 'privacy', screenshot_skip_apps: ['Scribble'] }, locale }, async (h) => {
      const page = h.page;
      await page.setViewportSize({ width: 880, height: 600 });
      await page.locator('[data-nav="Settings"]').click();
      const selects = page.locator('.vm-set .vemto-select__btn');
      await selects.last().focus();
      await page.keyboard.press('Enter');
      await page.keyboard.press('End');
      await h.screenshot(`keyboard-select-${locale}`);
      await page.keyboard.press('Escape');

      const status = page.locator('.tray-trigger');
      await walkMenu(h, 'Status menu', status);
      await status.focus();
      await page.keyboard.press('ArrowDown');
      await h.screenshot(`keyboard-status-${locale}`);
      await page.keyboard.press('Escape');

      const manage = page.locator('.vm-row').filter({ has: page.locator('.vm-readonly') }).locator('.vemto-btn--sm');
      await manage.focus();
      await page.keyboard.press('Enter');
      await page.getByRole('dialog').waitFor();
      await page.keyboard.press('Shift+Tab');
      await h.screenshot(`keyboard-dialog-${locale}`);
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    }));
}
