// Where the focus goes after an action, and the groups that are one Tab stop, by keys alone against
// the real binary: Start gives it to Stop and Stop back to the task's Start (the live region says
// what happened), "View →" and Back to the new screen's heading, a rebuilt page to its heading,
// a survey's Submit to the thanks, a busy Export back to itself, and no heading draws a frame; the
// report tabs, the survey's scales, the half-hour chips and the screenshot modes move with the
// arrows, Home and End.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { acmeWith, openScreen, withAdmin } from './admin_support.mjs';
import { focusComesTo, hasFocus } from './keyboard_support.mjs';
import { at, personalAt, shot } from './personal_support.mjs';
import { withApp } from './support/harness.mjs';
import { start, stopButton } from './work_timer_support.mjs';

const timeout = 180_000;

async function liveRegionSays(h, text) {
  await h.page.waitForFunction((t) => document.querySelector('[data-live-region]')?.textContent === t, text);
}

const heading = (h) => h.page.locator('h1[data-screen-heading]');
const tabStops = (group) => group.evaluate((el) => [...el.querySelectorAll('[tabindex="0"]')].map((b) => b.textContent.trim()));
const checked = (group, attribute) =>
  group.evaluate((el, a) => [...el.querySelectorAll(`[${a}="true"]`)].map((b) => b.textContent.trim()), attribute);

// Presses each key on the focused item of `group`; after each the focus and the choice are on the
// expected item, and it is the group's one Tab stop.
async function arrowWalk(h, group, attribute, steps) {
  for (const [key, expected] of steps) {
    await h.page.keyboard.press(key);
    const focused = await h.page.evaluate(() => document.activeElement?.textContent.trim());
    assert.equal(focused, expected, `the focus after ${key}`);
    assert.deepEqual(await checked(group, attribute), [expected], `the choice after ${key}`);
    assert.deepEqual(await tabStops(group), [expected], `the Tab stop after ${key}`);
  }
}

test('KeyboardFocus.StartGivesTheFocusToStopAndStopBackToTheTasksStart', { timeout }, () =>
  start({}, async (h, { homepage }) => {
    const rowStart = h.page.locator(`tr[data-task="${homepage.id}"]`).getByRole('button', { name: 'Start Homepage', exact: true });
    await rowStart.waitFor();
    await rowStart.focus();
    await h.page.keyboard.press('Enter');
    await stopButton(h).waitFor();
    await focusComesTo(stopButton(h), 'Start → Stop');
    await liveRegionSays(h, 'Timer running: Homepage');
    await h.screenshot('keyboard-focus-stop');
    await h.page.keyboard.press('Enter');
    await focusComesTo(rowStart, "Stop → the task's Start");
    await liveRegionSays(h, 'Timer stopped: Homepage');
  }));

test('KeyboardFocus.ViewAndBackGiveTheFocusToTheHeadingAndTheReportTabsAreOneTabStop', { timeout }, () =>
  withAdmin(
    {},
    acmeWith('Ann Lee'),
    async (h) => {
      const page = h.page;
      await openScreen(h, 'Team overview');
      const switcher = page.locator('.vm-adshell__btn');
      await switcher.focus();
      await page.keyboard.press('Enter');
      await page.getByRole('menu', { name: 'Businesses' }).waitFor();
      await page.keyboard.press('Escape');

      const view = page.getByRole('button', { name: 'View Ann Lee', exact: true });
      await view.focus();
      await page.keyboard.press('Enter');
      await page.locator('.vm-empdetail').waitFor();
      await focusComesTo(heading(h), 'View → the heading');
      assert.equal(await heading(h).innerText(), 'Ann Lee');
      await h.screenshot('keyboard-focus-heading');
      assert.equal(await page.getByLabel('Day', { exact: true }).count(), 1);

      const tabs = page.getByRole('tablist', { name: 'Reports' });
      assert.deepEqual(await tabStops(tabs), ['Activity']);
      await tabs.getByRole('tab', { name: 'Activity' }).focus();
      await arrowWalk(h, tabs, 'aria-selected', [
        ['ArrowRight', 'Keystrokes'],
        ['End', 'Screenshots'],
        ['ArrowRight', 'Screenshots'],
        ['Home', 'Activity'],
        ['ArrowLeft', 'Activity'],
      ]);
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('role')), null, 'Tab leaves the tabs');

      const modes = page.getByRole('tablist', { name: 'Date mode' });
      await modes.getByRole('tab', { name: 'Single day' }).focus();
      await arrowWalk(h, modes, 'aria-selected', [['ArrowRight', 'Date range']]);
      assert.deepEqual(
        [await page.getByLabel('From', { exact: true }).count(), await page.getByLabel('To', { exact: true }).count()],
        [1, 1],
      );

      await page.locator('.vm-empdetail__back').focus();
      await page.keyboard.press('Enter');
      await focusComesTo(heading(h), 'Back → the heading');
      assert.equal(await heading(h).innerText(), 'Members');
    },
  ));

const HOME = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0d01';
const survey = {
  id: 'm1',
  kind: 'survey',
  title: 'Two minutes?',
  repeat_days: 3,
  fields: [
    { id: 'stars', label: 'Rating', type: 'rating' },
    { id: 'nps', label: 'Recommend?', type: 'nps' },
  ],
};

test('KeyboardFocus.SurveyIsNamedByItsTitleItsScalesAreRadioGroupsAndSubmitLeadsToTheThanks', { timeout }, () =>
  withApp(
    {
      settings: { onboarding_completed: true, capture_consent_version: 1, consented: true },
      session: { business_id: HOME, workspaces: [{ id: HOME, name: 'Home', kind: 'family', role: 'employee' }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: true });
        await h.service.json('GET', '/v1/messages', 200, { messages: [survey] });
        await h.service.json('POST', { prefix: '/v1/messages/' }, 200, {});
      },
    },
    async (h) => {
      const card = h.page.getByRole('dialog', { name: 'Two minutes?' });
      await card.waitFor();
      const stars = card.getByRole('radiogroup', { name: 'Rating' });
      assert.deepEqual(await tabStops(stars), ['★1']);
      await stars.getByRole('radio', { name: '1' }).focus();
      await arrowWalk(h, stars, 'aria-checked', [
        ['ArrowRight', '★2'],
        ['End', '★5'],
        ['ArrowUp', '★4'],
        ['Home', '★1'],
      ]);
      const nps = card.getByRole('radiogroup', { name: 'Recommend?' });
      await nps.getByRole('radio', { name: '0', exact: true }).focus();
      await arrowWalk(h, nps, 'aria-checked', [
        ['ArrowDown', '1'],
        ['End', '10'],
      ]);
      await h.screenshot('keyboard-focus-survey-scale');
      await card.getByRole('button', { name: 'Submit' }).focus();
      await h.page.keyboard.press('Enter');
      const thanks = h.page.getByRole('dialog', { name: 'Thanks for your feedback!' }).getByRole('heading');
      await thanks.waitFor();
      await focusComesTo(thanks, 'Submit → the thanks');
    },
  ));

test('KeyboardFocus.HalfHourChipsScreenshotModesAndThumbnailsAndARebuiltPage', { timeout }, () =>
  withApp(
    personalAt(10, 30, {
      settings: { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1, screenshot_mode: 'privacy' },
      seed: {
        capture: null,
        keystrokes: [
          { ts_bucket: at(9, 0), count: 300 },
          { ts_bucket: at(9, 30), count: 40 },
        ],
        screenshots: [shot(at(9, 0))],
      },
    }),
    async (h) => {
      const page = h.page;
      const status = page.locator('.tray-trigger');
      await status.focus();
      await page.keyboard.press('Enter');
      await page.getByRole('menu', { name: 'Status' }).waitFor();
      await page.keyboard.press('Escape');

      await page.locator('.nav-item', { hasText: 'Activity' }).click();
      const chips = page.locator('.vm-act-slots');
      await chips.waitFor();
      const [stop] = await tabStops(chips);
      await chips.locator('[tabindex="0"]').focus();
      const all = await chips.locator('button').allInnerTexts();
      await arrowWalk(h, chips, 'aria-pressed', [
        ['Home', all[0]],
        ['ArrowRight', all[1]],
        ['End', all.at(-1)],
        ['ArrowLeft', all.at(-2)],
      ]);
      assert.ok(stop);

      await page.locator('.nav-item', { hasText: 'Screenshots' }).click();
      const thumb = page.locator('.vm-shot[role="img"]').first();
      await thumb.waitFor();
      assert.match(await thumb.getAttribute('aria-label'), /· display 0$/);
      assert.equal(await thumb.getAttribute('aria-label'), await thumb.getAttribute('title'));
      await thumb.focus();
      assert.equal(await hasFocus(thumb), true);

      await page.locator('.nav-item', { hasText: 'Settings' }).click();
      const modes = page.getByRole('radiogroup', { name: 'Screenshot mode' });
      await modes.waitFor();
      assert.equal((await tabStops(modes)).length, 1);
      await modes.getByRole('radio', { checked: true }).focus();
      await page.keyboard.press('ArrowDown');
      assert.equal(await modes.getByRole('radio', { checked: true }).evaluate((el) => el === document.activeElement), true);
      await page.waitForFunction(() => document.querySelector('[data-live-region]')?.textContent === 'Settings saved');
      assert.equal((await h.app.value('get_settings')).screenshot_mode, 'normal');

      // A page built again puts the focus on its screen's heading.
      await page.reload();
      await page.locator('.vm-set').waitFor();
      await focusComesTo(heading(h), 'a rebuilt page: the heading');
    },
  ));

// A heading the focus is put on draws no frame, even after keys; an export by keys, whose button
// is disabled while it runs, leaves the focus on that button at the foot of Settings.
test('KeyboardFocus.HeadingsDrawNoFrameAndAnExportKeepsTheFocusOnItsButton', { timeout }, () => {
  const out = mkdtempSync(join(tmpdir(), 'orv-export-'));
  return withApp(personalAt(10, 30), async (h) => {
    await focusComesTo(heading(h), 'the first screen');
    const frame = () => heading(h).evaluate((el) => getComputedStyle(el).outlineStyle);
    assert.equal(await frame(), 'none', 'the first screen heading');
    const settings = h.page.locator('.nav-item[data-nav="Settings"]');
    await settings.focus();
    await h.page.keyboard.press('Enter');
    await h.page.locator('.vm-set').waitFor();
    // As the focus rule does after an action by keys.
    await heading(h).evaluate((el) => el.focus());
    assert.equal(await heading(h).evaluate((el) => el.matches(':focus-visible')), true);
    assert.equal(await frame(), 'none', 'the Settings heading after keys');

    h.bridge.script('plugin:dialog|open', out);
    const exportCsv = h.page.getByRole('button', { name: 'Export as CSV' });
    await exportCsv.focus();
    await h.page.keyboard.press('Enter');
    await h.page.getByText(`rows to ${out}`, { exact: false }).waitFor();
    await focusComesTo(exportCsv, 'the focus is back on Export as CSV');
  }).finally(() => rmSync(out, { recursive: true, force: true }));
});
