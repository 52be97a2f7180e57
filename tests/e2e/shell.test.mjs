// The application root and the shell against the real binary: the gates from real files, the
// navigation, default screen and title per mode and role, the pause pill with the tray, focus and
// policy refreshes, a workspace lost on the service, language and theme, the setup flag, sign-out,
// the storage notice and what the last quit could not keep.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

const FAMILY = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0a01';
const TEAM = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0a02';
const OTHER = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0a03';
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };

const member = (id, name, kind, role) => ({ id, name, kind, role });
const workspaceSession = (business, workspaces) => ({ business_id: business, workspaces });

async function shown(h) {
  await h.page.locator('.app .nav-item').first().waitFor();
}

const title = (h) => h.page.locator('.app-titlebar-title').innerText();
const navLabels = (h) => h.page.locator('.nav .nav-item').allInnerTexts();
const gate = (h) => h.page.locator('[data-gate]').getAttribute('data-gate');

test('Shell.PersonalModeOpensOnTheDashboardAndSendsNothing', () =>
  withApp({ settings: { local_only: true, ...done } }, async (h) => {
    await shown(h);
    assert.equal(await title(h), 'VemtoTracking — Dashboard');
    assert.deepEqual(await navLabels(h), [
      'Dashboard',
      'Activity',
      'Screenshots',
      'Browser',
      'Permissions',
      "What's new & feedback",
      'Settings',
    ]);
    assert.deepEqual(await h.page.locator('.nav-group__label').allTextContents(), ['Personal']);
    assert.match(await h.page.locator('.account-box').innerText(), /Local mode/);
    await h.page.getByRole('button', { name: 'Settings' }).click();
    assert.equal(await h.page.locator('.header h1').innerText(), 'Settings');
    assert.equal(await title(h), 'VemtoTracking — Settings');
    await h.page.getByRole('button', { name: 'Dashboard' }).click();
    await h.screenshot('shell-personal');
    assert.deepEqual(h.outsideRequests, []);
    // Settings reads the public privacy-app list, the one request personal mode makes.
    const requests = await h.service.requests();
    assert.deepEqual(requests.filter((r) => r.path !== '/v1/public/screenshot-privacy-apps'), []);
    assert.ok(requests.every((r) => !r.headers.some(([name]) => /^authorization$/i.test(name))));
  }));

test('Shell.FamilyMemberGetsTheGroupedNavigationAndAWorkingPausePill', () =>
  withApp(
    {
      settings: done,
      session: workspaceSession(FAMILY, [member(FAMILY, 'Home', 'family', 'employee'), member(TEAM, 'Acme', 'team', 'employee')]),
    },
    async (h) => {
      await shown(h);
      assert.equal(await title(h), 'VemtoTracking — Dashboard');
      assert.ok(!(await navLabels(h)).includes('Tasks'));
      // More than one workspace: the compact picker sits in the account box.
      assert.equal(await h.page.locator('.account-workspace select').inputValue(), FAMILY);

      // Recording starts once the page reports that setup is over.
      await h.page.locator('button.vm-trackpill.is-tracking').waitFor();
      await h.page.locator('button.vm-trackpill').click();
      await h.bridge.waitForCall('set_paused');
      await h.page.locator('button.vm-trackpill.is-paused').waitFor();
      await h.screenshot('shell-family-paused');

      // The tray follows the pause once it has rendered: its Start item resumes, and the process's
      // "tracking-state" event reaches the pill.
      assert.equal(await h.app.value('tracking_state'), 'paused');
      let start;
      for (let tries = 0; !start?.enabled; tries++) {
        assert.ok(tries < 100, 'the tray never offered Start');
        if (tries) await new Promise((resolve) => setTimeout(resolve, 100));
        const tray = await h.app.value('test:tray');
        start = tray.items.find((i) => i.label === 'Start');
        assert.equal(tray.items.find((i) => i.label === 'Stop')?.enabled, !start?.enabled, JSON.stringify(tray.items));
      }
      await h.app.value('test:tray_click', { id: start.id });
      await h.page.locator('button.vm-trackpill.is-tracking').waitFor();
      assert.notEqual(await h.app.value('tracking_state'), 'paused');
    },
  ));

test('Shell.TeamEmployeeGetsTheCompactNavigationWithTasksFirst', () =>
  withApp({ settings: done, session: workspaceSession(TEAM, [member(TEAM, 'Acme', 'team', 'employee')]) }, async (h) => {
    await shown(h);
    assert.equal(await title(h), 'VemtoTracking — Tasks');
    assert.equal(await h.page.locator('span.vm-trackpill').innerText(), 'Timer stopped');
    assert.equal(await h.page.locator('.lang-trigger').count(), 0);
    const more = h.page.locator('details.employee-more');
    assert.equal(await more.getAttribute('open'), null);
    await h.screenshot('shell-team-employee');
    await more.locator('summary').click();
    await more.getByRole('button', { name: 'Browser' }).click();
    assert.equal(await title(h), 'VemtoTracking — Browser');
    // Settings keeps the theme control even in the compact navigation.
    await h.page.getByRole('button', { name: 'Settings' }).click();
    assert.equal(await h.page.locator('.header .segmented').count(), 1);
    await h.screenshot('shell-team-employee-more');
  }));

test('Shell.AdminGetsTheAdminGroupFromTheService', () =>
  withApp(
    {
      settings: done,
      session: workspaceSession(TEAM, [member(TEAM, 'Acme', 'team', 'employee'), member(OTHER, 'Beta', 'team', 'admin')]),
      prepare: (h) =>
        h.service.json('GET', '/v1/businesses/mine', 200, { businesses: [{ id: OTHER, name: 'Beta', kind: 'team' }] }),
    },
    async (h) => {
      await shown(h);
      await h.page.locator('.nav-group--admin').waitFor();
      assert.equal(await title(h), 'VemtoTracking — Dashboard');
      assert.deepEqual(await h.page.locator('.nav-group--admin .nav-item').allInnerTexts(), [
        'Team overview',
        'Members',
        'Teams',
        'Projects',
        'Tasks & time',
        'Rates',
      ]);
      assert.deepEqual(await h.page.locator('.nav-group--work .nav-item').allInnerTexts(), ['Tasks']);
      await h.screenshot('shell-admin');
    },
  ));

test('Shell.FocusAppliesThePolicyAndALostWorkspaceLeadsToTheChooser', () =>
  withApp({ settings: done, session: workspaceSession(FAMILY, [member(FAMILY, 'Home', 'family', 'employee')]) }, async (h) => {
    await shown(h);
    await h.bridge.waitForCall('apply_org_policy');
    const applied = () => h.bridge.callsOf('apply_org_policy').length;
    const before = applied();

    await h.app.value('test:window_event', { event: 'focus' });
    await h.bridge.waitForCall('refresh_capture_workspaces');
    assert.equal(applied(), before + 1);

    // The service now refuses the workspace: the next focus finds it gone.
    await h.service.json('GET', '/v1/policy', 403, { error: 'not a member' });
    await h.app.value('test:window_event', { event: 'focus' });
    await h.page.locator('[data-gate="chooser"]').waitFor();
  }));

test('Shell.LanguageIsDetectedReportedAndChangedWithTheTray', () =>
  withApp({ settings: { local_only: true, ...done }, locale: 'fr-FR' }, async (h) => {
    await shown(h);
    const first = await h.bridge.waitForCall('set_locale');
    assert.deepEqual(first.args, { locale: 'fr' });
    assert.equal(await h.page.evaluate(() => document.documentElement.lang), 'fr');
    await h.screenshot('shell-french');
    // "Configurer un compte" wraps in the account box: its lines start at the left, the arrow
    // right after the last word.
    const link = await h.page.locator('.account-link').evaluate((el) => {
      const rects = [];
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(node);
        rects.push(...[...range.getClientRects()].filter((r) => r.width > 0));
      }
      const box = el.getBoundingClientRect();
      const arrow = el.querySelector('svg').getBoundingClientRect();
      const last = rects.at(-1);
      return {
        lines: new Set(rects.map((r) => Math.round(r.top))).size,
        left: Math.round(Math.min(...rects.map((r) => r.left)) - box.left),
        gap: Math.round(arrow.left - last.right),
        arrowOnLastLine: arrow.top >= last.top && arrow.bottom <= last.bottom + 1,
      };
    });
    assert.deepEqual(link, { lines: 2, left: 0, gap: 4, arrowOnLastLine: true });

    const from = h.bridge.calls.length;
    await h.page.locator('.header .lang-trigger').click();
    await h.page.getByRole('option', { name: /Русский/ }).click();
    await h.bridge.waitForCall('set_locale', { fromSeq: from });
    await h.page.locator('.header h1', { hasText: /./ }).waitFor();
    assert.notEqual(await h.page.locator('.header h1').innerText(), 'Dashboard');
    const tray = await h.app.value('test:tray');
    assert.match(JSON.stringify(tray.items.map((i) => i.label)), /[А-Яа-я]/);
    assert.equal(await h.page.evaluate(() => localStorage.getItem('locale')), 'ru');
  }));

test('Shell.ThemesFollowTheSettingAndTheSystemLive', () =>
  withApp({ settings: { local_only: true, theme: 'system', ...done }, colorScheme: 'dark' }, async (h) => {
    await shown(h);
    const theme = () => h.page.evaluate(() => document.documentElement.dataset.theme);
    assert.equal(await theme(), 'dark');
    assert.equal(await h.page.locator('.header .segmented button.active').innerText(), 'System');
    await h.page.emulateMedia({ colorScheme: 'light' });
    await h.page.waitForFunction(() => document.documentElement.dataset.theme === 'light');

    await h.page.locator('.header .segmented button', { hasText: 'Dark' }).click();
    assert.equal(await theme(), 'dark');
    await h.bridge.waitForCall('set_settings');
    const saved = JSON.parse(readFileSync(h.profile.file('settings.json'), 'utf8'));
    assert.equal(saved.theme, 'Dark');
    await h.page.emulateMedia({ colorScheme: 'light' });
    assert.equal(await theme(), 'dark');
  }));

test('Shell.SetupFlagIsSentOnceThenOnChange', () =>
  withApp({ settings: { local_only: true, ...done } }, async (h) => {
    await shown(h);
    await h.bridge.waitForCall('set_in_setup');
    const flags = () => h.bridge.callsOf('set_in_setup').map((c) => c.args.inSetup);
    await h.page.getByRole('button', { name: 'Dashboard' }).click();
    await h.page.locator('.header .segmented button', { hasText: 'Light' }).click();
    await h.bridge.waitForCall('set_settings');
    assert.deepEqual(flags(), [false]);

    // "Set up account" leaves personal mode: the page is in setup again, and onboarding reopens.
    await h.page.getByRole('button', { name: /Set up account/ }).click();
    await h.page.locator('[data-gate="login"]').waitFor();
    await h.bridge.waitForCall('set_in_setup', { fromSeq: h.bridge.callsOf('set_in_setup')[0].seq + 1 });
    assert.deepEqual(flags(), [false, true]);
  }));

test('Shell.SignOutKeepsTheSessionWhenLogoutFailsThenSucceeds', () =>
  withApp({ settings: done, session: workspaceSession(FAMILY, [member(FAMILY, 'Home', 'family', 'employee')]) }, async (h) => {
    await shown(h);
    const blocked = h.profile.blockFile('session.json');
    await h.page.getByRole('button', { name: 'Sign out' }).click();
    await h.page.getByRole('alert').filter({ hasText: 'Sign-out could not be saved' }).waitFor();
    assert.equal(await h.page.locator('.app').count(), 1);
    await h.screenshot('shell-sign-out-failed');

    rmSync(blocked, { recursive: true, force: true });
    const from = h.bridge.calls.at(-1).seq + 1;
    await h.page.getByRole('button', { name: 'Sign out' }).click();
    await h.page.locator('[data-gate="welcome"]').waitFor();
    // The next identity goes through onboarding again.
    const reset = await h.bridge.waitForCall('set_settings', { fromSeq: from });
    assert.equal(reset.args.value.onboarding_completed, false);
  }));

test('Shell.StorageNoticeShowsWhileTheStoreCannotBeOpened', () =>
  withApp(
    {
      settings: { local_only: true, ...done },
      prepare: (h) => {
        h.profile.blockFile('captures', 'personal', 'data.db');
      },
    },
    async (h) => {
      await shown(h);
      await h.page
        .getByRole('alert')
        .filter({ hasText: 'Local activity storage cannot be opened: what you record now is held in memory' })
        .waitFor();
      await h.screenshot('shell-storage-notice');
    },
  ));

// What the last quit kept in the login's runtime folder for the personal capture, as the process
// writes it: no rows left, and the span of those it could not keep.
function keptAtLastQuit(h, runtime, lost) {
  const capture = path.join(h.profile.appDataDir, 'captures', 'personal');
  const digest = createHash('sha256').update(capture).digest('hex').slice(0, 32);
  const folder = path.join(runtime, 'com.halvoric.vemtotracking');
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const file = path.join(folder, `held-rows-${digest}.json`);
  writeFileSync(file, JSON.stringify({ version: 1, lost, rows: [] }), { mode: 0o600 });
  return file;
}

test('Shell.WhatTheLastQuitCouldNotKeepIsSaidInThePersonsLanguageUntilClosed', () => {
  let kept = '';
  const options = {
    settings: { local_only: true, ...done },
    locale: 'fr-FR',
    prepare: (h) => {
      const runtime = path.join(h.profile.root, 'runtime');
      options.env = { XDG_RUNTIME_DIR: runtime };
      // 4 March 2024, 09:05 to 09:50 UTC.
      kept = keptAtLastQuit(h, runtime, { rows: 12, from: 1709543100, to: 1709545800 });
    },
  };
  return withApp(options, async (h) => {
    await shown(h);
    const notice = h.page.getByRole('alert').filter({ hasText: 'L’activité enregistrée de ' });
    await notice.waitFor();
    assert.match(await notice.innerText(), /de .*4 mars 09:05 à 09:50 est perdue : le disque ne l’a pas acceptée/);
    assert.equal(existsSync(kept), false, 'the kept file is read once');
    await h.screenshot('shell-lost-at-quit');
    await notice.getByRole('button', { name: 'Fermer l’avis d’activité perdue' }).click();
    await notice.waitFor({ state: 'detached' });
    // The page built again reads what the process kept: the closing must have reached it.
    for (let from = 0; ; ) {
      const put = await h.bridge.waitForCall('page_memory_put', { fromSeq: from });
      if (put.args.name === 'lost-at-quit-dismissed') break;
      from = put.seq;
    }
    await h.goto('/');
    await shown(h);
    assert.equal(await h.page.getByRole('alert').count(), 0);
  });
});
