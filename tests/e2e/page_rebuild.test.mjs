// A page built again in the same run of the process (as after the closed window let its page go)
// finds what the person left: the start-up permission check is not run again, a dismissed notice
// stays dismissed, one left open stays open, and the page stays on the screen it had. While a
// required permission is missing, dismissed or not, the page keeps checking whether it came.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

const personalDone = { local_only: true, onboarding_completed: true, consented: true, capture_consent_version: 1 };

const currentScreen = (h) => h.page.locator('.nav-item[aria-current="page"]').innerText();

for (const [name, dismissed] of [
  ['Dismissed', true],
  ['LeftOpen', false],
]) {
  test(`PageRebuild.PermissionNotice${name}StaysSoAndThePageStaysOnItsScreen`, { timeout: 120_000 }, () =>
    withApp({ settings: personalDone, probes: { screen_capture_allowed: false } }, async (h) => {
      const notice = h.page.locator('.perm-notice');
      await notice.waitFor();
      assert.equal(await currentScreen(h), 'Permissions');
      if (dismissed) {
        await h.page.getByRole('button', { name: 'Dismiss' }).click();
        await notice.waitFor({ state: 'detached' });
      }
      await h.page.locator('.nav-item', { hasText: 'Activity' }).click();
      await h.page.locator('.vm-act').waitFor();
      // What the page kept has reached the process (a closed window lets its page go minutes later).
      const kept = dismissed ? 'dismissed' : 'notice';
      for (let from = 0; ; ) {
        const put = await h.bridge.waitForCall('page_memory_put', { fromSeq: from });
        if (put.args.name === 'permission-check' && put.args.value === kept) break;
        from = put.seq;
      }

      await h.page.reload();
      await h.page.locator('.vm-act').waitFor();
      // A start-up check run again would have moved to Permissions within a few calls' time.
      await h.page.waitForTimeout(1000);
      assert.equal(await currentScreen(h), 'Activity');
      assert.equal(await notice.count(), dismissed ? 0 : 1);
      await h.screenshot(`page-rebuild-notice-${name.toLowerCase()}`);
    }),
  );
}

test('PageRebuild.KeepsTheScrollAndTheOpenDialogWithWhatWasTyped', { timeout: 120_000 }, () =>
  withApp({ settings: personalDone }, async (h) => {
    await h.page.setViewportSize({ width: 880, height: 600 });
    await h.page.locator('.nav-item', { hasText: 'Settings' }).click();
    await h.page.locator('.vm-set').first().waitFor();
    // The click scrolls the list's button into view.
    await h.page.getByRole('button', { name: 'Manage…' }).click();
    const scrolled = await h.page.locator('.content').evaluate((box) => box.scrollTop);
    assert.ok(scrolled > 100, `scrolled to ${scrolled}`);
    const field = h.page.locator('.vm-skip input');
    await field.fill('Signal Desktop');
    for (let from = 0; ; ) {
      const put = await h.bridge.waitForCall('page_memory_put', { fromSeq: from });
      if (put.args.name === 'settings.skip-list-typed' && put.args.value?.value === 'Signal Desktop') break;
      from = put.seq;
    }

    await h.page.reload();
    await field.waitFor();
    assert.equal(await field.inputValue(), 'Signal Desktop');
    await h.page.waitForFunction((top) => document.querySelector('.content').scrollTop === top, scrolled);
    await h.screenshot('page-rebuild-dialog-kept');
    // Closed, the list and its text are forgotten: the next page built again opens none.
    const before = h.bridge.callsOf('page_memory_put').at(-1).seq;
    await h.page.keyboard.press('Escape');
    await field.waitFor({ state: 'detached' });
    for (let from = before; ; ) {
      const put = await h.bridge.waitForCall('page_memory_put', { fromSeq: from });
      if (put.args.name === 'settings.skip-list-open' && put.args.value?.value === false) break;
      from = put.seq;
    }
    await h.page.reload();
    await h.page.locator('.vm-set').first().waitFor();
    assert.equal(await field.count(), 0);
  }),
);
