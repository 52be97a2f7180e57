// The Permissions screen: the asked-once flag and the empty list.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

test('Setup.PermissionsRequestOnceThenOpenSettingsAcrossReloads', () =>
  withApp(
    {
      settings: { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 },
      probes: { screen_capture_allowed: false },
    },
    async (h) => {
      // The start-up check finds the missing row and opens the screen.
      const button = h.page.locator('.vm-perm .vemto-btn--secondary');
      await button.waitFor();
      assert.equal(await button.innerText(), 'Request');
      await h.screenshot('setup-permissions-denied');
      await button.click();
      await h.bridge.waitForCall('request_screen_recording');
      await h.page.waitForFunction(() => localStorage.getItem('permPromptAsked') === '{"screen_recording":true}');
      await h.page.getByRole('button', { name: 'Open Settings →' }).waitFor();

      await h.page.reload();
      await h.page.getByRole('button', { name: 'Open Settings →' }).click();
      await h.bridge.waitForCall('open_permission_settings');
      assert.deepEqual(h.bridge.callsOf('open_permission_settings').map((c) => c.args), [{ which: 'screen_recording' }]);
      assert.equal(h.bridge.callsOf('request_screen_recording').length, 1);
    },
  ));

test('Setup.PermissionsWithNothingNeededSayTheSettingsAreReady', () =>
  withApp(
    {
      settings: {
        local_only: true,
        onboarding_completed: true,
        consented: true,
        capture_consent_version: 1,
        capture_screenshots: false,
      },
    },
    async (h) => {
      await h.page.locator('.nav-item', { hasText: 'Permissions' }).click();
      await h.page.getByRole('status').filter({ hasText: 'Your current capture settings are ready to use.' }).waitFor();
      await h.screenshot('setup-permissions-none-needed');
    },
  ));
