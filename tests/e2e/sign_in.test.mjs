// Sign-in, the workspace chooser and the onboarding of a workspace, against the fake service.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { text, WORKSPACES, loginAnswer, waitForSettings } from './setup_support.mjs';

test('Setup.SignInSaysRefusalsInWordsThenTheChooserLeadsToOnboarding', () =>
  withApp({}, async (h) => {
    await h.page.locator('.persona-card:not(.focal)').click();
    const identifier = h.page.locator('input[name="identifier"]');
    await identifier.waitFor();
    assert.equal(await identifier.evaluate((input) => input === document.activeElement), true);
    await h.screenshot('setup-sign-in');

    // Back and forth: the back link returns to the welcome screen.
    await h.page.locator('.welcome-back').click();
    await h.page.locator('.persona-card:not(.focal)').click();

    const refusal = { error: 'Invalid credentials <b>for</b> this account' };
    // The refusal is slow, so the second Enter falls while the first sign-in runs.
    await h.service.respond('POST', '/v1/auth/login', { status: 401, json: refusal, delay_ms: 1500 }, { once: true });
    await h.page.locator('input[name="identifier"]').fill('  ana@example.test \t');
    await h.page.locator('input[name="password"]').fill(' p w ');
    await h.page.locator('input[name="password"]').press('Enter');
    await h.page.locator('input[name="password"]').press('Enter');
    await h.page.locator('.auth-err').waitFor();
    const [call] = h.bridge.callsOf('login');
    assert.equal(h.bridge.callsOf('login').length, 1);
    // A wrong password is said in the person's words, not the service's answer.
    assert.ok(String(call.error).includes('<b>for</b>'));
    assert.equal(await text(h, '.auth-err span'), 'The email, username or password is wrong.');
    const [sent] = (await h.service.requests()).filter((r) => r.path === '/v1/auth/login');
    const body = JSON.parse(sent.body);
    assert.deepEqual([body.email, body.password], ['ana@example.test', ' p w ']);
    await h.screenshot('setup-sign-in-refused');

    // A dropped connection is said too, and the typed values stay.
    await h.service.respond('POST', '/v1/auth/login', { dropped: true }, { once: true });
    await h.page.locator('.auth-btn').click();
    await h.bridge.waitForCall('login', { fromSeq: call.seq });
    await h.page.locator('.auth-err').getByText('You were not signed in: the service could not be reached.', { exact: false }).waitFor();
    // Any other refusal is said in our words, with the service's own only as the detail.
    await h.service.json('POST', '/v1/auth/login', 403, { error: 'This account is <i>suspended</i>' }, { once: true });
    await h.page.locator('.auth-btn').click();
    await h.page.locator('.auth-err').getByText('Details: This account is <i>suspended</i>').waitFor();
    assert.equal(
      await text(h, '.auth-err__text > span'),
      'You were not signed in: the service refused the sign-in. Check the email or username. If it keeps happening, ask your workspace owner whether this account may sign in.',
    );
    assert.equal(await h.page.locator('input[name="password"]').inputValue(), ' p w ');

    // Signed in without a workspace: the empty list is refreshed at once and that fails.
    await h.service.json('POST', '/v1/auth/login', 200, loginAnswer, { once: true });
    await h.service.json('GET', '/v1/memberships', 200, { workspaces: [] }, { once: true });
    await h.service.json('GET', '/v1/memberships', 500, { error: 'down' }, { once: true });
    await h.page.locator('.auth-btn').click();
    await h.page.getByText('No tracking workspace is available.', { exact: false }).waitFor();
    assert.equal(h.bridge.callsOf('refresh_capture_workspaces').length, 1);
    await h.screenshot('setup-chooser-empty');

    await h.service.json('GET', '/v1/memberships', 200, { workspaces: WORKSPACES }, { once: true });
    await h.page.getByRole('button', { name: 'Refresh workspaces' }).click();
    await h.page.locator('select[name="workspace"]').waitFor();
    await h.screenshot('setup-chooser');

    // A refused choice shows the picker's own message; a good one leads to onboarding.
    await h.service.json('GET', '/v1/memberships', 200, { workspaces: [WORKSPACES[0]] }, { once: true });
    await h.page.locator('select[name="workspace"]').selectOption(WORKSPACES[1].id);
    await h.page.locator('.auth-btn').click();
    await h.page.getByText('Could not select this workspace.').waitFor();
    await h.service.json('GET', '/v1/memberships', 200, { workspaces: WORKSPACES }, { once: true });
    await h.page.locator('.auth-btn').click();
    await h.page.locator('.onboarding-screen').waitFor();
  }));

// The service's refusals other than a wrong password (a locked account behind a 500, too many
// tries, a refusal) in the person's language, the service's English only on the Details line, and
// the password field tied to the sentence without being marked wrong.
test('Setup.SignInRefusalsAreSaidInThePersonsLanguage', { timeout: 120_000 }, () =>
  withApp({}, async (h) => {
    await h.page.locator('.persona-card:not(.focal)').click();
    const password = h.page.locator('input[name="password"]');
    await password.fill('secret');
    const refuse = (status, error) => h.service.json('POST', '/v1/auth/login', status, { error }, { once: true });
    const said = async () => {
      await h.page.locator('.auth-btn:not([disabled])').waitFor();
      return h.page.evaluate(() => {
        const field = document.querySelector('input[name="password"]');
        const tied = document.getElementById(field.getAttribute('aria-describedby') ?? '');
        return {
          sentence: document.querySelector('.auth-err__text > span')?.textContent,
          detail: document.querySelector('.auth-err .failure-notice__detail')?.textContent ?? '',
          tied: tied?.textContent === document.querySelector('.auth-err__text > span')?.textContent,
          marked: field.getAttribute('aria-invalid'),
        };
      });
    };
    const cases = [
      ['English', 500, 'Account locked after too many attempts', 'You were not signed in: the account is locked after too many tries. Wait a while', 'Details: Account locked after too many attempts'],
      ['English', 429, 'Too many requests', 'You were not signed in: there were too many tries in a short time. Wait a few minutes', 'Details: Too many requests'],
      ['Русский', 500, 'Account locked after too many attempts', 'Вход не выполнен: аккаунт заблокирован после слишком многих попыток.', 'Подробности: Account locked after too many attempts'],
      ['Français', 403, 'Forbidden', 'La connexion n’a pas abouti : le service a refusé la connexion.', 'Détails : Forbidden'],
      ['日本語', 429, 'Too many requests', 'サインインできませんでした：短時間に試行が多すぎました。', '詳細：Too many requests'],
      ['O‘zbekcha', 500, 'Account locked after too many attempts', 'Tizimga kirilmadi: juda ko‘p urinishdan so‘ng hisob bloklangan.', 'Tafsilotlar: Account locked after too many attempts'],
    ];
    for (const [language, status, error, sentence, detail] of cases) {
      await h.page.locator('.welcome-lang .lang-trigger').click();
      await h.page.locator('.lang-opt', { hasText: language }).click();
      await refuse(status, error);
      const before = h.bridge.callsOf('login').at(-1)?.seq ?? 0;
      await h.page.locator('.auth-btn').click();
      await h.bridge.waitForCall('login', { fromSeq: before });
      const shown = await said();
      assert.ok(shown.sentence?.startsWith(sentence), `${language} ${status}: ${shown.sentence}`);
      assert.deepEqual({ detail: shown.detail, tied: shown.tied, marked: shown.marked }, { detail, tied: true, marked: null }, `${language} ${status}`);
    }
    await h.screenshot('setup-sign-in-locked-uz');
    await h.page.setViewportSize({ width: 880, height: 600 });
    await h.screenshot('setup-sign-in-locked-uz-880x600');
    // The longer sentence pushes the button down; the card scrolls to it.
    await h.page.locator('.auth-btn').scrollIntoViewIfNeeded();
    const bottom = await h.page.locator('.auth-btn').evaluate((b) => b.getBoundingClientRect().bottom <= innerHeight);
    assert.equal(bottom, true, 'Sign in can be scrolled into the window');
  }));

test('Setup.TaskModeOnboardingFollowsTheServedPolicyAndRecordsNoConsent', () =>
  withApp(
    {
      session: { business_id: WORKSPACES[0].id, workspaces: [WORKSPACES[0]] },
      prepare: (h) =>
        h.service.json('GET', '/v1/policy', 200, {
          managed: true,
          kind: 'team',
          require_screenshots: true,
          require_activity_counts: true,
          require_browser_urls: false,
          screenshot_interval_s: 600,
        }),
    },
    async (h) => {
      await h.page.locator('.onboarding-screen').waitFor();
      await h.page.getByText('Keyboard activity counts').waitFor();
      const titles = await h.page.locator('.capture-t').allInnerTexts();
      assert.deepEqual(titles, ['Screenshots', 'Keyboard activity counts', 'Activity time']);
      assert.equal(await h.page.locator('.capture-steps, .capture-skip').count(), 0);
      await h.screenshot('setup-onboarding-task-mode');
      await h.page.locator('.capture-next').click();
      const saved = await waitForSettings(h, (s) => s.onboarding_completed === true);
      assert.deepEqual([saved.consented, saved.capture_consent_version], [false, 1]);
    },
  ));

test('Setup.ManagedFamilyWithoutOverrideSkipsTheCaptureStep', () =>
  withApp(
    {
      session: { business_id: WORKSPACES[1].id, workspaces: [WORKSPACES[1]] },
      prepare: (h) =>
        h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: false, screenshot_interval_s: 300 }),
    },
    async (h) => {
      await h.page.getByText('Step 1 of 2', { exact: false }).waitFor();
      await h.page.locator('.capture-next').click();
      await h.page.locator('.perm-row').first().waitFor();
      assert.equal(await text(h, '.capture-next'), 'Finish');
    },
  ));
