// First start as a new user: welcome, "Just me", onboarding and consent, and saves that fail.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { settingsOf, text, stepLabel, SAVE_ERROR, waitForSettings } from './setup_support.mjs';

test('Setup.FirstStartJustMeWalksOnboardingIntoTheShell', () =>
  withApp({}, async (h) => {
    await h.page.locator('.persona-card.focal').waitFor();
    await h.screenshot('setup-welcome');
    await h.page.locator('.persona-card.focal').click();

    assert.equal(await stepLabel(h), 'STEP 1 OF 3');
    await h.screenshot('setup-onboarding-consent');
    await h.page.locator('.capture-next').click();
    assert.equal(await stepLabel(h), 'STEP 2 OF 3');
    assert.deepEqual(await h.page.locator('.capture-pips > *').evaluateAll((pips) => pips.map((p) => p.className)), [
      'pip done',
      'pip on',
      'pip',
    ]);
    await h.screenshot('setup-onboarding-capture');

    // Screenshots off drops the permissions step at once; on again brings it back.
    const shots = h.page.getByRole('switch', { name: 'Capture screenshots' });
    await shots.click();
    await h.page.getByText('Step 2 of 2', { exact: false }).waitFor();
    assert.equal(await text(h, '.capture-next'), 'Finish');
    assert.equal((await waitForSettings(h, (s) => s.capture_screenshots === false)).capture_screenshots, false);
    await shots.click();
    await h.page.getByText('Step 2 of 3', { exact: false }).waitFor();
    await h.page.locator('select[aria-label="Idle threshold"]').selectOption('180');
    await waitForSettings(h, (s) => s.idle_threshold_s === 180);

    await h.page.locator('.capture-next').click();
    // On X11 the screen-recording row is granted whenever screenshots are wanted.
    await h.page.locator('.perm-row', { hasText: 'Screen recording' }).locator('.perm-granted').waitFor();
    await h.screenshot('setup-onboarding-permissions');
    await h.page.locator('.capture-next').click();

    await h.page.locator('.app').waitFor();
    const saved = await waitForSettings(h, (s) => s.onboarding_completed === true);
    assert.equal(saved.local_only, true);
    assert.equal(saved.consented, true);
    assert.equal(saved.capture_consent_version, 1);
    await h.bridge.waitForCall('set_in_setup');
    const setupFlags = h.bridge.callsOf('set_in_setup').map((c) => c.args.inSetup);
    assert.equal(setupFlags.at(-1), false, JSON.stringify(setupFlags));
  }));

test('Setup.KeepingCaptureOffShowsTheNoticeWhoseReviewReturnsToOnboarding', () =>
  withApp({ settings: { local_only: true } }, async (h) => {
    await h.page.locator('.capture-skip').click();
    await h.page.getByText('Screenshots and keystroke counts are off.').waitFor();
    const saved = settingsOf(h);
    assert.deepEqual([saved.onboarding_completed, saved.consented, saved.capture_consent_version], [true, false, 1]);
    await h.page.getByRole('button', { name: 'Review capture consent' }).click();
    await h.page.locator('.onboarding-screen').waitFor();
    assert.equal(await stepLabel(h), 'STEP 1 OF 3');
  }));

test('Setup.FailedSavesShowTheMessageAndSucceedWhenTriedAgain', () =>
  withApp({}, async (h) => {
    await h.page.locator('.persona-card.focal').waitFor();
    const blocked = h.profile.blockFile('settings.json');
    await h.page.locator('.persona-card.focal').click();
    assert.equal(await text(h, '.login-error'), SAVE_ERROR);
    rmSync(blocked, { recursive: true });
    await h.page.locator('.persona-card.focal').click();
    await h.page.locator('.onboarding-screen').waitFor();

    h.profile.blockFile('settings.json');
    await h.page.locator('.capture-skip').click();
    assert.equal(await text(h, '.onboarding-screen .login-error'), SAVE_ERROR);
    await h.page.locator('.capture-next').click();
    await h.page.getByRole('switch', { name: 'Count keystrokes' }).click();
    await h.page.locator('.onboarding-screen .login-error').waitFor();
    rmSync(blocked, { recursive: true });
    await h.page.getByRole('switch', { name: 'Count keystrokes' }).click();
    await h.page.locator('.onboarding-screen .login-error').waitFor({ state: 'detached' });
    await h.page.locator('.onb-back').click();
    await h.page.locator('.capture-skip').click();
    await h.page.locator('.app').waitFor();
  }));
