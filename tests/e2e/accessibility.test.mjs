// Every screen by keys alone, for each kind of person: the focus never falls to the page itself,
// no two buttons of one table share a name, and axe-core finds no missing name, role or invalid
// ARIA in the light and the dark theme. The set-up path too, whose steps give the focus to the
// heading of the step that follows.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { acmeWith, pageSettled, waitUntil, withAdmin } from './admin_support.mjs';
import { assertAccessible, focusIsLost, openWithAxe, reloadWithAxe, walkScreens } from './accessibility_support.mjs';
import { activity, at, personalAt, shot } from './personal_support.mjs';
import { member, project, withBilling } from './support/billing_app.mjs';
import { withApp } from './support/harness.mjs';
import { WORKSPACES, loginAnswer } from './setup_support.mjs';
import { start } from './work_timer_support.mjs';

const timeout = 300_000;
const headingFocused = (h) => h.page.evaluate(() => document.activeElement?.matches('h1, h2') ? document.activeElement.textContent : null);

async function focusComesToHeading(h, where) {
  for (let i = 0; i < 40; i++) {
    const text = await headingFocused(h);
    if (text) return text;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`${where}: the focus is not on the heading but on ${await h.page.evaluate(() => document.activeElement?.outerHTML.slice(0, 100))}`);
}

test('Accessibility.PersonalScreens', { timeout }, () =>
  withApp(
    personalAt(10, 30, {
      goto: false,
      seed: {
        capture: null,
        activity: [activity(at(9, 0), 'Code', 1200), activity(at(9, 30), 'Firefox', 600)],
        keystrokes: [{ ts_bucket: at(9, 0), count: 300 }, { ts_bucket: at(9, 30), count: 40 }],
        screenshots: [shot(at(9, 0)), shot(at(9, 30), 1)],
        visits: [{ ts: at(9, 10), url: 'https://example.com/a', page_title: 'A', browser: 'Firefox', duration_s: 60 }],
      },
    }),
    async (h) => {
      await openWithAxe(h);
      await h.page.locator('.app').waitFor();
      // A page built afresh puts the focus on its screen's heading.
      assert.equal(await focusComesToHeading(h, 'the first screen'), 'Dashboard');
      await walkScreens(h, 'personal', ['Dashboard', 'Activity', 'Screenshots', 'Browser', 'Permissions', 'Settings']);
    },
  ));

test('Accessibility.OwnerAdministrationScreens', { timeout }, () =>
  withAdmin(
    { goto: false },
    acmeWith('Ann Lee', 'Bob Stone'),
    async (h) => {
      await openWithAxe(h);
      await h.page.locator('.app').waitFor();
      await walkScreens(h, 'owner', ['Team overview', 'Members', 'Teams']);
      // A member's reports: the sidebar's and the path's navigations each have a name of their own.
      await h.page.getByRole('button', { name: 'Team overview', exact: true }).click();
      await h.page.locator('.vm-adminboard__table tbody tr').first().getByRole('button', { name: 'View' }).click();
      await h.page.locator('.vm-empdetail').waitFor();
      await waitUntil(() => h.bridge.calls.every((c) => c.done), 'the answers of the reports');
      await pageSettled(h);
      await assertAccessible(h, 'owner, a member\'s reports');
    },
  ));

test('Accessibility.OwnerBillingScreens', { timeout }, () =>
  withBilling(
    (b) => {
      b.members = [member('own', 'Olga Owner', 'owner'), member('ann', 'Ann Lee'), member('bob', 'Bob Stone')];
      b.projects = [project('web', 'Website'), project('app', 'App')];
      b.tasks = [
        { id: 't1', title: 'Homepage', project_id: 'web', assignee_id: 'ann', logged_s: 3900, status: 'open' },
        { id: 't2', title: 'Pricing', project_id: 'app', assignee_id: 'bob', logged_s: 0, status: 'open' },
      ];
    },
    async (h) => {
      await openWithAxe(h);
      await h.page.locator('.app').waitFor();
      await walkScreens(h, 'billing owner', ['Team overview', 'Projects', 'Tasks & time', 'Rates']);
    },
    { goto: false },
  ));

test('Accessibility.EmployeeWorkScreens', { timeout }, () =>
  start({}, async (h, { model }) => {
    model.task('Logo', { project_name: '' });
    await reloadWithAxe(h);
    await h.page.locator('.vm-timer').waitFor();
    await walkScreens(h, 'employee', ['Tasks', 'Invoices']);
  }));

// Welcome → sign-in → workspace choice → onboarding → the application, each step by Enter.
test('Accessibility.SetUpStepsByKeysGiveTheFocusToTheNextStepsHeading', { timeout }, () =>
  withApp({ goto: false }, async (h) => {
    await h.service.json('POST', '/v1/auth/login', 200, loginAnswer);
    await h.service.json('GET', '/v1/memberships', 200, { workspaces: WORKSPACES });
    await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: true });
    await openWithAxe(h);
    const card = h.page.locator('.persona-card:not(.focal)');
    await card.waitFor();
    await assertAccessible(h, 'welcome');
    await card.focus();
    await h.page.keyboard.press('Enter');
    await h.page.locator('input[name="identifier"]').fill('ana@example.test');
    await h.page.locator('input[name="password"]').fill('secret');
    await assertAccessible(h, 'sign-in');
    await h.page.locator('.auth-btn').focus();
    await h.page.keyboard.press('Enter');
    await h.page.locator('select[name="workspace"]').waitFor();
    assert.equal(await focusComesToHeading(h, 'workspace choice'), 'Choose a tracking workspace');
    await assertAccessible(h, 'workspace choice');
    await h.page.locator('select[name="workspace"]').selectOption(WORKSPACES[1].id);
    await h.page.locator('.auth-btn').focus();
    await h.page.keyboard.press('Enter');
    await h.page.locator('.onboarding-screen').waitFor();
    const steps = [];
    while (!(await h.page.locator('.app').count())) {
      steps.push(await focusComesToHeading(h, `onboarding step ${steps.length + 1}`));
      await assertAccessible(h, `onboarding step ${steps.length}`);
      const next = h.page.locator('.capture-next');
      await next.focus();
      const before = await h.page.locator('.login-title').first().textContent();
      await h.page.keyboard.press('Enter');
      await h.page.waitForFunction(
        (was) => document.querySelector('.app') || document.querySelector('.login-title')?.textContent !== was,
        before,
      );
    }
    assert.ok(steps.length >= 2, JSON.stringify(steps));
    assert.equal(await focusIsLost(h.page), false, 'the application: the focus is on the page itself');
    assert.ok(await focusComesToHeading(h, 'the application'));
  }));
