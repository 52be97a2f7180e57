// The settings screen against the real binary: the three capture layouts from real policies,
// every control saved through set_settings, the language with the tray, the skip list, and the
// CSV and JSON exports into a real folder.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

const HOME = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0b01';
const ACME = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0b02';
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const personal = { local_only: true, ...done };
const inWorkspace = (id, name, kind) => ({ business_id: id, workspaces: [{ id, name, kind, role: 'employee' }] });
const TIMEOUT = { timeout: 120_000 };

async function openSettings(h) {
  await h.page.locator('.app .nav-item').first().waitFor();
  await h.page.getByRole('button', { name: 'Settings', exact: true }).click();
  await h.page.locator('.vm-set').waitFor();
}

const row = (h, title) => h.page.locator('.vm-row').filter({ has: h.page.locator('.vm-row__title', { hasText: title }) });
const rowText = (h, title) => row(h, title).locator('.vm-row__control').innerText();
const settings = (h) => h.app.value('get_settings');

async function saved(h, predicate) {
  for (let i = 0; i < 100; i++) {
    const now = await settings(h);
    if (predicate(now)) return now;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`settings never matched: ${JSON.stringify(await settings(h))}`);
}

async function choose(h, title, option) {
  await row(h, title).locator('.vemto-select__btn').click();
  await h.page.getByRole('option', { name: option, exact: true }).click();
}

test('Settings.PersonalControlsSaveThroughTheProcess', TIMEOUT, () =>
  withApp({ settings: { ...personal, launch_on_login: false, screenshot_mode: 'privacy' } }, async (h) => {
    await openSettings(h);
    // The version comes from its own call: "…" until it answers.
    await row(h, 'Version').locator('.vm-row__control', { hasText: /^v 1\.7\.22$/ }).waitFor();
    await h.page.locator('.vm-row', { hasText: 'Ingest port' }).getByText(/127\.0\.0\.1 : \d+/).waitFor();
    assert.equal(await row(h, 'Start minimized').count(), 0);
    await h.screenshot('settings-personal');

    await row(h, 'Start at login').locator('.vemto-switch').click();
    await row(h, 'Start minimized').locator('.vemto-switch').click();
    await row(h, 'Hide from taskbar').locator('.vemto-switch').click();
    await row(h, 'Count keystrokes').locator('.vemto-switch').click();
    await row(h, 'Store domain only').locator('.vemto-switch').click();
    await choose(h, 'Screenshot interval', '10 min');
    await choose(h, 'Screenshot retention', '90 days');
    await choose(h, 'Idle threshold', '3 min');
    await h.page.getByRole('radio', { name: /^Normal/ }).click();
    assert.equal(await row(h, 'Skip apps').count(), 0);
    const after = await saved(h, (s) => s.screenshot_mode === 'normal');
    assert.deepEqual(
      [after.launch_on_login, after.launch_minimized, after.hide_dock, after.count_keystrokes, after.domain_only],
      [true, true, true, false, true],
    );
    assert.deepEqual(
      [after.screenshot_interval_s, after.screenshot_retention_days, after.idle_threshold_s],
      [600, 90, 180],
    );
    // Capture off hides its rows; the saved record follows.
    await row(h, 'Capture screenshots').locator('.vemto-switch').click();
    await saved(h, (s) => s.capture_screenshots === false);
    assert.equal(await row(h, 'Screenshot mode').count(), 0);
  }));

test('Settings.LanguageGoesToTheProcessAndTheTray', TIMEOUT, () =>
  withApp({ settings: personal }, async (h) => {
    await openSettings(h);
    const before = JSON.stringify((await h.app.value('test:tray')).items.map((i) => i.label));
    const from = h.bridge.calls.length;
    await choose(h, 'Display language', 'Français');
    const call = await h.bridge.waitForCall('set_locale', { fromSeq: from });
    assert.deepEqual(call.args, { locale: 'fr' });
    await h.page.locator('.vm-set__title', { hasText: /Général/i }).waitFor();
    const after = JSON.stringify((await h.app.value('test:tray')).items.map((i) => i.label));
    assert.notEqual(after, before);
    assert.equal((await settings(h)).locale, 'fr');
  }));

test('Settings.LockedWorkspaceShowsOnlyTheInterval', TIMEOUT, () =>
  withApp(
    {
      settings: done,
      session: inWorkspace(HOME, 'Home', 'family'),
      prepare: (h) =>
        h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: false, screenshot_interval_s: 90 }),
    },
    async (h) => {
      await openSettings(h);
      await h.page.getByText('Managed by your organization', { exact: false }).waitFor();
      await row(h, 'Screenshot interval').getByText('90 sec').waitFor();
      assert.equal(await row(h, 'Capture screenshots').count(), 0);
      assert.equal(await row(h, 'Idle threshold').count(), 0);
      assert.equal(await row(h, 'Store domain only').count(), 1);
      await h.page.locator('.vm-set__notice').scrollIntoViewIfNeeded();
      await h.screenshot('settings-locked');
    },
  ));

test('Settings.FamilyWithOverrideKeepsTheWorkspaceInterval', TIMEOUT, () =>
  withApp(
    {
      settings: { ...done, screenshot_interval_s: 300 },
      session: inWorkspace(HOME, 'Home', 'family'),
      prepare: (h) =>
        h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: true, screenshot_interval_s: 600 }),
    },
    async (h) => {
      await openSettings(h);
      await row(h, 'Screenshot interval').getByText('10 min').waitFor();
      assert.match(await row(h, 'Screenshot interval').innerText(), /Set by your workspace admin\./);
      await choose(h, 'Screenshot retention', '7 days');
      await saved(h, (s) => s.screenshot_retention_days === 7);
      // A stray interval in a saved record is set aside by the process: the stored one comes back.
      await h.app.value('set_settings', { value: { ...(await settings(h)), screenshot_interval_s: 60 } });
      assert.notEqual((await settings(h)).screenshot_interval_s, 60);
    },
  ));

test('Settings.TaskModeShowsTheWorkspaceRequirements', TIMEOUT, () =>
  withApp(
    {
      settings: done,
      session: inWorkspace(ACME, 'Acme', 'team'),
      prepare: (h) =>
        h.service.json('GET', '/v1/policy', 200, {
          managed: true,
          kind: 'team',
          require_screenshots: true,
          require_activity_counts: false,
          require_browser_urls: true,
          screenshot_interval_s: 600,
        }),
    },
    async (h) => {
      await h.page.locator('.app .nav-item').first().waitFor();
      await h.page.locator('details.employee-more summary').waitFor();
      await h.page.getByRole('button', { name: 'Settings', exact: true }).click();
      await row(h, 'Screenshot interval').getByText('10 min').waitFor();
      assert.equal(await rowText(h, 'Screenshots'), 'Required');
      assert.equal(await rowText(h, 'Keyboard activity counts'), 'Off');
      assert.equal(await rowText(h, 'Chrome URLs'), 'Required');
      assert.equal(await row(h, 'Store domain only').count(), 0);
      assert.equal(await h.page.getByText('Browser link').count(), 0);
      assert.equal(h.bridge.callsOf('browser_link').length + h.bridge.callsOf('privacy_apps').length, 0);
      await h.page.locator('.vm-set__notice').scrollIntoViewIfNeeded();
      await h.screenshot('settings-task-mode');
    },
  ));

test('Settings.SkipListAddsRemovesAndFillsByCategory', TIMEOUT, () =>
  withApp({ settings: { ...personal, screenshot_mode: 'normal', screenshot_skip_apps: [] } }, async (h) => {
    await openSettings(h);
    await h.bridge.waitForCall('privacy_apps');
    await h.page.getByRole('radio', { name: /^Privacy/ }).click();
    const filled = await saved(h, (s) => s.screenshot_mode === 'privacy' && s.screenshot_skip_apps.length > 0);
    const count = filled.screenshot_skip_apps.length;
    await row(h, 'Skip apps').locator('.vm-readonly', { hasText: `${count} apps` }).waitFor();

    await row(h, 'Skip apps').getByRole('button', { name: 'Manage…' }).click();
    const dialog = h.page.getByRole('dialog');
    const input = dialog.getByRole('textbox');
    assert.ok(await input.evaluate((el) => el === document.activeElement));
    await input.fill('  Scribble  ');
    await input.press('Enter');
    await saved(h, (s) => s.screenshot_skip_apps.at(-1) === 'Scribble');
    await input.fill('scribble');
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    assert.equal(await input.inputValue(), '');
    assert.equal((await settings(h)).screenshot_skip_apps.filter((a) => a.toLowerCase() === 'scribble').length, 1);
    await h.screenshot('settings-skip-list');

    // The first category: remove all of it, then a chip puts one app back.
    const firstHead = dialog.locator('.vm-skip__cathead').first();
    await firstHead.getByRole('button', { name: 'Remove all' }).click();
    await firstHead.getByRole('button', { name: 'Add all' }).waitFor();
    const chip = dialog.locator('.vm-skip__group').nth(1).getByRole('checkbox').first();
    const app = (await chip.innerText()).replace(/^\+\s*/, '');
    await chip.click();
    await saved(h, (s) => s.screenshot_skip_apps.at(-1) === app);
    await dialog.getByRole('button', { name: 'Remove Scribble' }).click();
    await saved(h, (s) => !s.screenshot_skip_apps.includes('Scribble'));
    await dialog.getByRole('button', { name: 'Done' }).click();
    assert.equal(await dialog.count(), 0);
  }));

test('Settings.ExportsWriteRealFilesAndShowFailures', TIMEOUT, () => {
  const out = mkdtempSync(join(tmpdir(), 'orv-export-'));
  const now = Math.floor(Date.now() / 1000);
  return withApp(
    {
      settings: personal,
      seed: {
        capture: null,
        activity: [{ ts: now - 600, app_name: 'Editor', window_title: 'notes', pid: 1, duration_s: 60 }],
        keystrokes: [{ ts_bucket: now - 600, count: 12 }],
      },
    },
    async (h) => {
      await openSettings(h);
      // Cancelled: nothing runs.
      h.bridge.script('plugin:dialog|open', null);
      await h.page.getByRole('button', { name: 'Export as CSV' }).click();
      await h.bridge.waitForCall('plugin:dialog|open');
      assert.equal(h.bridge.callsOf('export_csv').length, 0);

      h.bridge.script('plugin:dialog|open', (args) => {
        assert.equal(args.title, 'Choose export folder');
        return out;
      });
      await h.page.getByRole('button', { name: 'Export as CSV' }).click();
      await h.page.getByText(`rows to ${out}`, { exact: false }).waitFor();
      assert.match(await h.page.locator('.vm-set__status').last().innerText(), /^Exported 4 file\(s\), 2 rows to /);
      assert.deepEqual(readdirSync(out).sort(), [
        'activity_sample.csv',
        'browser_visit.csv',
        'keystroke_bucket.csv',
        'screenshot.csv',
      ]);
      assert.match(readFileSync(join(out, 'activity_sample.csv'), 'utf8'), /Editor/);

      await h.page.getByRole('button', { name: 'Export as JSON' }).click();
      await h.page.getByText('Exported 1 file(s)', { exact: false }).waitFor();
      assert.ok(JSON.parse(readFileSync(join(out, 'orvalune_export.json'), 'utf8')));

      // A file where the folder should be: said in our words, the process's text as the detail.
      const notAFolder = join(out, 'plain-file');
      writeFileSync(notAFolder, 'x');
      h.bridge.script('plugin:dialog|open', notAFolder);
      await h.page.getByRole('button', { name: 'Export as JSON' }).click();
      const failure = h.page.getByRole('alert');
      await failure.filter({ hasText: 'Nothing was exported: cannot write to this folder. Choose another folder.' }).waitFor();
      assert.match(await failure.locator('.failure-notice__detail').innerText(), /^Details: .*plain-file/);
      assert.equal(await h.page.getByRole('button', { name: 'Export as CSV' }).isEnabled(), true);
    },
  ).finally(() => rmSync(out, { recursive: true, force: true }));
});

// A folder that refuses new files even to root (the kernel's own): the export says so in the
// person's language, the system's words only as the detail, and the focus is on the message.
const READ_ONLY_FOLDER = '/sys';
const NOT_WRITTEN = [
  ['en-US', 'Settings', 'Export as CSV', 'Nothing was exported: cannot write to this folder. Choose another folder.'],
  ['ru-RU', 'Настройки', 'Экспорт в CSV', 'Ничего не экспортировано: в эту папку нельзя записывать. Выберите другую папку.'],
  ['fr-FR', 'Réglages', 'Exporter en CSV', 'Rien n’a été exporté : impossible d’écrire dans ce dossier. Choisissez un autre dossier.'],
  ['ja-JP', '設定', 'CSV でエクスポート', '何もエクスポートされませんでした：このフォルダーに書き込めません。別のフォルダーを選んでください。'],
  ['uz-UZ', 'Sozlamalar', 'CSV sifatida eksport', 'Hech narsa eksport qilinmadi: bu jildga yozib bo‘lmaydi. Boshqa jildni tanlang.'],
];

for (const [locale, settingsName, exportName, sentence] of NOT_WRITTEN) {
  test(`Settings.AnExportIntoAReadOnlyFolderSaysSoIn_${locale}`, TIMEOUT, () =>
    withApp({ settings: personal, locale }, async (h) => {
      await h.page.locator('.app .nav-item').first().waitFor();
      await h.page.getByRole('button', { name: settingsName, exact: true }).click();
      await h.page.locator('.vm-set').waitFor();
      h.bridge.script('plugin:dialog|open', READ_ONLY_FOLDER);
      const button = h.page.getByRole('button', { name: exportName });
      await button.click();
      const failure = h.page.getByRole('alert').filter({ hasText: sentence });
      await failure.waitFor();
      assert.match(await failure.locator('.failure-notice__detail').innerText(), /\/sys\/\.activity_sample\.csv\..*\.tmp/);
      assert.equal(await failure.evaluate((el) => el === document.activeElement), true, 'the focus is on the message');
      assert.equal(await button.isEnabled(), true);
      if (locale === 'en-US' || locale === 'ja-JP') {
        await failure.scrollIntoViewIfNeeded();
        await h.screenshot(`settings-export-read-only-${locale}`);
        await h.page.setViewportSize({ width: 880, height: 600 });
        await failure.scrollIntoViewIfNeeded();
        await h.screenshot(`settings-export-read-only-${locale}-880x600`);
      }
    }),
  );
}
